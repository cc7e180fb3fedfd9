#pragma once

#include "platform/ado/Connection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

// The pieces every HTML page of documents, statements and payment receipts is
// built from: the page head declaring the Windows code page of the user font,
// one borderless full-width table per document opened by a row of seven width
// cells, separator rows holding a rule, font markup taken from the kind's
// print settings, the value forms, and the fixed ends. Lines break with CR LF
// only where the pieces place them; a finished page ends in "</html>".
//
// Every text that goes between tags is escaped (& < > "), so a value typed
// into a record shows as typed and never as markup.
namespace Module1 {

// text wrapped in the font markup of group (1 to 6) of the kind's print
// settings, read from Kestrova.ini on every call.
QString HtmlFontText(const QString &text, int group, const QString &kind);
// The Windows code page of a font charset (1252 for any charset not listed).
int CharsetCodePage(int charset);
// True when the first check line of index in lines is on; caption then takes
// that line's caption. False, caption untouched, when no line has the index.
bool ScreenTemplateCheck(int index, const QStringList &lines, QString &caption);

}

namespace HtmlPage {

// & < > " as character references.
QString escape(const QString &text);

// One font group of a kind as markup around a text.
struct FontMarkup
{
    QString open;  // "<B>…<FONT FACE=… SIZE= n>"
    QString close; // "</FONT>…</B>"
    QString wrap(const QString &text) const { return open + escape(text) + close; }
};
FontMarkup readFontMarkup(int group, const QString &kind, const QString &settingsFile);

// The six groups of a kind, read once for one page build.
class Fonts
{
public:
    explicit Fonts(const QString &kind);
    // F<group>(text)
    QString operator()(int group, const QString &text) const { return m_groups[group - 1].wrap(text); }

private:
    std::array<FontMarkup, 6> m_groups;
};

// HTML size of a stored point size: its leading number times 0.3 in single
// precision, rounded half to even.
int htmlFontSize(const QString &sizeText);

// Fixed pieces.
QString head(); // for Module1::FontCharset
QString head(int charset);
QString tableStart(const std::array<int, 7> &widths);
QString separatorPlain(int colspan = 7);
QString separatorSpaced(int colspan = 7);
QString separatorTop(int colspan = 7, bool closeRow = true);
QString documentEnd();
QString pageEnd();

extern const std::array<int, 7> kDocumentWidths;
extern const std::array<int, 7> kStatementWidths;
extern const std::array<int, 7> kPaymentWidths;

// Value forms.
QString textValue(const QVariant &v);        // Null or blank → ""
QString trimmedText(const QVariant &v);
QString dateValue(const QVariant &v);        // short date, and the time when not midnight
QString shortDate(const QVariant &v);        // short date only
QString money(double v);                     // the amount format of the company
QString money(const QVariant &v);            // Null → ""
QString unitPrice(double v);
QString unitPrice(const QVariant &v);
QString taxRate(const QVariant &v);          // "0.000" + " %"
QString plainNumber(double v);               // " 2", " .5", "-1"
double number(const QVariant &v);            // Null or blank → 0
QDateTime dateTimeOf(const QVariant &v);     // invalid when none
QDate dateOf(const QVariant &v);             // the day alone; ISO text is read without a time zone

// The rows of one query, with columns found by name ignoring case.
class Rows
{
public:
    Rows() = default;
    Rows(const QString &sql, const QVariantList &params = {});
    bool isEmpty() const { return m_count == 0; }
    qsizetype count() const { return m_count; }
    // Null (invalid QVariant) for a missing column or row.
    QVariant value(qsizetype row, const QString &column) const;
    QVariant first(const QString &column) const { return value(0, column); }
    int column(const QString &name) const;
    QVariant at(qsizetype row, int column) const;

private:
    std::shared_ptr<ado::QueryResult> m_result;
    QHash<QString, int> m_columns;
    qsizetype m_count = 0;
};

}
