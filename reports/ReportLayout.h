#pragma once

#include "reports/ReportFonts.h"
#include "reports/ReportQuery.h"

#include <QHash>
#include <QString>

// The two report layouts (grouped and flat) as plain values, and the placing
// of the shown columns, totals, group header, rules and filter line on them.
// Positions and sizes are twips. Painting reads the placed layout
// (reports/ReportPages.h); tests read it without painting.
namespace Reports {

struct LayoutControl
{
    enum Kind { Label, TextBox, Sum, Line };
    Kind kind = Label;
    QString section;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 240;
    bool visible = true;
    int alignment = 0; // 0 left, 1 right, 2 centre
    QString caption;
    QString dataField;
    QString dataMember;
    QString format;    // number format of a text box or sum ("###,##0.00", "#0.####")
    ReportFont font;
};

struct ReportLayout
{
    bool grouped = false;
    // Section heights: Section4 (report header), PageHeader, GroupHeader,
    // Detail, GroupFooter, Section3 (page footer), ReportFooter.
    QHash<QString, double> sections;
    QHash<QString, LayoutControl> controls;

    LayoutControl &operator[](const QString &name) { return controls[name]; }
    const LayoutControl &at(const QString &name) const;
    double section(const QString &name) const { return sections.value(name); }

    // The layouts as designed.
    static ReportLayout flatDesign();
    static ReportLayout groupedDesign();
};

// The number formats the placing gives the columns.
struct ReportFormats
{
    QString amount = QStringLiteral("###,##0.00");
    QString price = QStringLiteral("###,##0.00");
    QString quantity = QStringLiteral("###,##0.##");
    // The program's formats (as the windows show money and quantities).
    static ReportFormats program();
};

// The placing routines, one call per shown column or total.
class ReportPlacement
{
public:
    ReportFonts fonts = ReportFonts::design();
    ReportFormats formats;

    void PlaceFlatColumn(ReportLayout &layout, int n, const QString &column, int width, const QString &caption,
                         const QString &type) const;
    void PlaceGroupedColumn(ReportLayout &layout, int n, const QString &column, int width, const QString &caption,
                            const QString &type) const;
    void PlaceFlatTotal(ReportLayout &layout, int n, int r, const QString &column) const;
    void PlaceGroupedTotal(ReportLayout &layout, int n, int r, const QString &column) const;

private:
    void placeColumn(ReportLayout &layout, int n, const QString &column, int width, const QString &caption,
                     const QString &type) const;
};

enum class PageOrientation { Portrait, Landscape, TooWide };

// The page a report of right edge R needs on a printable area W × H
// (portrait twips): portrait when R + 1000 fits across W, landscape when
// R + 500 fits across H, otherwise too wide (landscape for the workbook,
// which has no page).
PageOrientation chooseOrientation(double right, double width, double height, bool toWorkbook);

inline const QString TooManyColumns = QStringLiteral("Too many columns");

// One shown column of a placed report.
struct PlacedColumn
{
    QString column;
    QString caption;
    QString type;
    bool summed = false;
    int total = 0; // total number (1 …) when summed
};

// What the run puts on the page besides the rows.
struct ReportTexts
{
    QString header;
    QString comments;
    QString filterText;
    QString locationName; // the location report's chosen location ("" for none)
    bool printFilter = false;
};

// A whole placed report: the layout in use and the shown columns.
struct PlacedReport
{
    ReportLayout layout;
    std::vector<PlacedColumn> columns;
    bool grouped = false;
    QString groupColumn;
    QString groupCaption;
    // Left plus width of the last shown column (0 when none is shown).
    double rightEdge = 0;
};

// Places every shown slot on the layout the grouping asks for: columns,
// totals, group header, rules, filter line and spare controls.
PlacedReport placeReport(const ReportSetup &setup, const QueryPlan &plan, const ReportPlacement &placement,
                         const ReportTexts &texts);

}
