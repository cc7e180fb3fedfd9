#pragma once

#include "reports/ReportLayout.h"

#include <QDate>
#include <QString>

// The report as a spreadsheet workbook: the header, date, location and
// filter at the top, the captions in row 4, then the rows (with group
// headings and subtotals on a grouped report) and a total row. Sums are
// written as formulas with their computed results, so the sheet shows them
// before the spreadsheet program recalculates.
namespace Reports {

// A formula in R1C1 notation written in cell (row, column), both counted
// from 1, in A1 notation: "=SUM(R[-3]C:R[-1]C)" in C8 gives "=SUM(C5:C7)",
// "=SUM(R8C3,R12C3)" gives "=SUM($C$8,$C$12)".
QString r1c1ToA1(const QString &formula, int row, int column);
// The column letters of a column counted from 1 (1 "A", 27 "AA").
QString columnLetters(int column);

struct WorkbookReport
{
    const PlacedReport *report = nullptr;
    const ReportData *data = nullptr;
    ReportFonts fonts;
    ReportTexts texts;
    bool location = false; // the location report: "Location:  " and its name in row 2
    QDate today;
    QString amountFormat = QStringLiteral("###,##0.00");
};

// Writes the workbook to path. False with *error set to the failure's
// description, a blank and the stage of a grouped report reached (the
// grouping caption while a group's rows are written, "before subtotal",
// "after subtotal", "before total", "after total").
bool writeReportWorkbook(const QString &path, const WorkbookReport &input, QString *error);

}
