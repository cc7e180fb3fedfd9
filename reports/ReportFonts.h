#pragma once

#include <QString>

// The seven fonts that dress a report on paper and in the workbook. They are
// not stored: every report choice brings back the design fonts.
namespace Reports {

struct ReportFont
{
    QString name = QStringLiteral("Arial");
    double size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int charset = 0;

    friend bool operator==(const ReportFont &, const ReportFont &) = default;
};

struct ReportFonts
{
    ReportFont header;        // report title; workbook row 1
    ReportFont filter;        // filter line, date, comments; workbook rows 2 and 3
    ReportFont columnHeader;  // column captions
    ReportFont pageNumber;    // "Page" and the page number
    ReportFont data;          // the column values
    ReportFont group;         // group caption and value
    ReportFont total;         // totals, subtotals and their captions

    // The design fonts of the report layouts (all Arial).
    static ReportFonts design()
    {
        ReportFonts f;
        f.header = {QStringLiteral("Arial"), 14, true};
        f.filter = {QStringLiteral("Arial"), 9, false};
        f.columnHeader = {QStringLiteral("Arial"), 9, true};
        f.pageNumber = {QStringLiteral("Arial"), 9, false};
        f.data = {QStringLiteral("Arial"), 8, false};
        f.group = {QStringLiteral("Arial"), 10, true};
        f.total = {QStringLiteral("Arial"), 9, true};
        return f;
    }
    // The design fonts; the column header, page number, data, group and total
    // fonts take the program's character set.
    static ReportFonts reset(int charset)
    {
        ReportFonts f = design();
        for (ReportFont *p : {&f.columnHeader, &f.pageNumber, &f.data, &f.group, &f.total})
            p->charset = charset;
        return f;
    }

    friend bool operator==(const ReportFonts &, const ReportFonts &) = default;
};

}
