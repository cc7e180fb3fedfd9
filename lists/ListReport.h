#pragma once

#include "platform/ado/Recordset.h"
#include "rendering/PageModel.h"

#include <QList>
#include <QString>

// The list report of the document list: the rows of the list as the load left
// them, on paper, as a flat report of five bands (report header with the
// title, page header with the column captions and the page number, one detail
// line a row, a rule at each page's foot, and the report footer with the
// sums). The design is a value: the kind's adjustments change captions,
// fields, places and visibility; laying out turns it and the rows into the
// preview's page elements.
namespace ListReport {

enum class ControlKind { Label, Field, Sum, Line, Frame, PageNumber };

struct Control
{
    QString name;
    ControlKind kind = ControlKind::Label;
    QString text;       // a label's caption
    QString field;      // the column a field shows or a sum adds up
    int left = 0;       // twips within the band
    int top = 0;
    int width = 0;      // lines: their length across; vertical lines 0
    int height = 0;     // vertical lines: their length down
    int alignment = 0;  // 0 left, 1 right, 2 centred
    QString format;     // "0.00" or "MM.dd.yy"; empty: the value as text
    bool visible = true;
};

struct Band
{
    QString name;
    int height = 0;
    QList<Control> controls;
};

struct Design
{
    Band reportHeader; // Section4
    Band pageHeader;   // Section2
    Band detail;       // Section1
    Band pageFooter;   // Section3
    Band reportFooter; // Section5

    // The control of that name in any band; null when there is none.
    Control *control(const QString &name);
    const Control *control(const QString &name) const;
    QList<const Band *> bands() const { return {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter}; }
};

// The design of the list of kind regim (the list's regim: "Invoice",
// "Transfer" ...), titled with the list window's caption.
Design designFor(const QString &regim, const QString &title);

// The columns the shown fields and sums of the design read.
QStringList fieldsRead(const Design &design);

// A value as a field of the given format shows it.
QString formatValue(const QVariant &value, const QString &format);

// Lays the rows out into pages of the page state's size and margins (pages
// from 1). Returns false with the reason, and lays out nothing, when the rows
// lack a column the design shows.
bool layOut(const Design &design, const ado::RecordsetPtr &rows, Rendering::PageLists &lists,
            Rendering::PageState &state, QString *why);

}
