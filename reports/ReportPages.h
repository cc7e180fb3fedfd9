#pragma once

#include "rendering/PageModel.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QMarginsF>
#include <QRectF>

#include <memory>

// The banded report: a placed layout filled with the rows of a run and laid
// out page by page into the preview's page model. Bands: the report header
// on the first page, the page header on every page, per group its header,
// rows and footer, and the report footer with the totals and comments. A band
// that would reach into the page footer moves to the next page.
namespace Reports {

// A number in a format of the "###,##0.00" / "#0.####" kind: group separators
// when the format has a ",", at least as many decimals as zeros after the
// point and at most as many as zeros and "#" together.
QString formatReportNumber(double value, const QString &format);
// A value as a text box with that format shows it.
QString reportValueText(const QVariant &value, const QString &type, const QString &format);

// The margins, in twips inside the printable area (both rectangles in twips,
// the printable one inside the paper), that keep a report Twips::sheetMargin
// from every edge of the sheet: what the printer's own margin lacks. The left
// margin shrinks where a report of reportWidth would pass the printable
// area's right edge.
QMarginsF reportMargins(const QRectF &paper, const QRectF &printable, double reportWidth);

// Pages the report on pages of width × height twips (the printable area),
// inside the margins given. The lists are cleared and given a page source
// that lays out each page's texts and rules when the page is painted,
// printed or exported; the source keeps report and data, and per page only
// where that page starts (the band and the sums so far). state gets the page
// size, margins and count.
void renderReport(std::shared_ptr<const PlacedReport> report, std::shared_ptr<const ReportData> data, double width,
                  double height, const QDate &printed, Rendering::PageLists &lists, Rendering::PageState &state,
                  const QMarginsF &margins = {});

}
