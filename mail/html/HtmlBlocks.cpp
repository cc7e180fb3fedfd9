/*
 * Turns stored values and print settings into the text pieces of an HTML page. A page builder
 * appends them in a set order: head, then for each table tableStart, its rows and documentEnd, and
 * pageEnd last. Rows runs its query when it is constructed and hands out values by row and column;
 * the value functions turn those into text, with blank or missing input giving an empty text or
 * zero. Decimals come from the Module1 settings and date forms from the default locale, so the
 * same record can print differently under other settings.
 */
#include "mail/html/HtmlBlocks.h"

#include "core/Money.h"

#include "core/AppState.h"
#include "core/Module1.h"
#include "platform/Ini.h"
#include "statements/PrintSettings.h"

#include <QLocale>
#include <QTime>

#include <cmath>

namespace Module1 {

QString HtmlFontText(const QString &text, int group, const QString &kind)
{
    return HtmlPage::readFontMarkup(group, kind, PrintSettings::defaultFile()).wrap(text);
}

int CharsetCodePage(int charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 1252;
    }
}

// The first line with the asked index decides, and later ones are not read. For index 5 the line
// "scrHead,check,5,1,Color" returns true with caption "Color"; a fourth field other than "1"
// returns false but still sets the caption.
bool ScreenTemplateCheck(int index, const QStringList &lines, QString &caption)
{
    // "scrHead,check" alone has 13 characters, so a line of ten or fewer cannot match and is not
    // split.
    for (const QString &line : lines) {
        if (line.size() <= 10)
            continue;
        const QStringList f = line.split(u',');
        if (f.size() < 4 || f[0] != QLatin1String("scrHead") || f[1] != QLatin1String("check"))
            continue;
        bool ok = false;
        // An index field that is not a number counts as 0, so such a line answers for index 0.
        int n = f[2].toInt(&ok);
        if (!ok)
            n = 0;
        if (n != index)
            continue;
        caption = (f.size() >= 5 && !f[4].trimmed().isEmpty()) ? f[4] : QString();
        return f[3] == QLatin1String("1");
    }
    return false;
}

}

namespace HtmlPage {

// One percentage per table column, left to right. The colspans in the rows count on exactly seven
// columns, so a change here must keep that number.
const std::array<int, 7> kDocumentWidths = {12, 20, 15, 6, 9, 9, 11};
const std::array<int, 7> kStatementWidths = {12, 12, 31, 15, 15, 15, 1};
const std::array<int, 7> kPaymentWidths = {10, 10, 12, 12, 12, 10, 12};

QString escape(const QString &text)
{
    // Looks for the first character that needs escaping. Text without one is returned as it is,
    // sharing its data instead of building a new string.
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'&' || c == u'<' || c == u'>' || c == u'"')
            break;
    }
    if (i == n)
        return text;
    QString out;
    out.reserve(n + 16);
    out.append(QStringView(text).left(i));
    // Goes over the source once, so the ampersand of a reference just written is not escaped
    // again. Passing already escaped text in does escape it twice.
    for (; i < n; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

int htmlFontSize(const QString &sizeText)
{
    // Traced: "12" gives 3.6 and size 4, "5" gives 1.5 and size 2, "15" gives 4.5 and size 4,
    // since a tie goes to the even number.
    const double lead = PrintSettings::leadingNumber(sizeText);
    const float single = float(lead * 0.3);
    return int(std::nearbyint(single)); // the default rounding mode: half to even
}

FontMarkup readFontMarkup(int group, const QString &kind, const QString &settingsFile)
{
    // The key is the group and the property run together, such as Font2Bold in the section named
    // after the kind.
    const QString k = QStringLiteral("Font") + QString::number(group);
    auto read = [&](const char *what, const QString &def) {
        return modINI::ReadIniValue(settingsFile, kind, k + QLatin1String(what), def);
    };
    const QString f = QStringLiteral("False");
    const bool bold = PrintSettings::readFlag(read("Bold", f));
    const bool italic = PrintSettings::readFlag(read("Italic", f));
    const bool strike = PrintSettings::readFlag(read("Strikethru", f));
    const bool underline = PrintSettings::readFlag(read("Underline", f));
    const QString name = read("Name", QStringLiteral("Arial"));
    const int size = htmlFontSize(read("Size", QStringLiteral("12")));

    FontMarkup m;
    if (bold)
        m.open += QLatin1String("<B>");
    if (italic)
        m.open += QLatin1String("<I>");
    if (underline)
        m.open += QLatin1String("<U>");
    if (strike)
        m.open += QLatin1String("<S>");
    // The name sits inside a quoted attribute, so a quotation mark in it must be escaped.
    // plainNumber puts a space before the size, which HTML accepts after the equals sign.
    m.open += QLatin1String("<FONT FACE=\"") + escape(name) + QLatin1String("\" SIZE=") + plainNumber(size)
              + QLatin1String(">");
    // Closes in the reverse order of opening, with bold outermost, so the tags nest properly. A
    // new style has to be added in both sequences.
    m.close = QStringLiteral("</FONT>");
    if (strike)
        m.close += QLatin1String("</S>");
    if (underline)
        m.close += QLatin1String("</U>");
    if (italic)
        m.close += QLatin1String("</I>");
    if (bold)
        m.close += QLatin1String("</B>");
    return m;
}

Fonts::Fonts(const QString &kind)
{
    const QString file = PrintSettings::defaultFile();
    // Groups count from 1 and the array from 0. The call operator subtracts 1 without a range
    // check, so callers must pass 1 to 6.
    for (int k = 1; k <= 6; ++k)
        m_groups[k - 1] = readFontMarkup(k, kind, file);
}

QString head()
{
    return head(Module1::FontCharset);
}

QString head(int charset)
{
    // This only declares the code page; the string itself is still Unicode. Whoever turns the page
    // into bytes must use the code page of the same charset, or letters outside ASCII show
    // wrongly.
    return QStringLiteral("<html>\r\n<head>\r\n<title></title>\r\n</head>\r\n"
                          "<META content=\"text/html; charset=windows-")
           + QString::number(Module1::CharsetCodePage(charset))
           + QStringLiteral("\" http-equiv=Content-Type><body>\r\n");
}

QString tableStart(const std::array<int, 7> &w)
{
    QString t = QStringLiteral("<TABLE border=0   WIDTH=100%>\r\n<TR>");
    for (int i = 0; i < 7; ++i) {
        t += QLatin1String("<TH WIDTH=") + QString::number(w[size_t(i)]) + QLatin1String("%>");
        if (i == 4)
            t += QLatin1String("\r\n");
        t += QLatin1String("</TH>");
    }
    t += QLatin1String("</TR>\r\n");
    return t;
}

QString separatorPlain(int colspan)
{
    // arg replaces only the %1 marker. The percent sign of the width is followed by a space, so it
    // stays.
    return QStringLiteral("<TR><TD colspan=%1 nowrap><HR width=100% size=2></TD></TR>\r\n").arg(colspan);
}

QString separatorSpaced(int colspan)
{
    return QStringLiteral("<TR ><TD colspan=%1 nowrap ><HR width=100% size=2></TD></TR>\r\n").arg(colspan);
}

QString separatorTop(int colspan, bool closeRow)
{
    // With closeRow false the row is left open, and the next piece must begin a row of its own;
    // HTML then ends the open one by itself.
    return QStringLiteral("<TR ><TD colspan=%1 nowrap CELLPADDING=0 valign=top ><HR width=100% size=2></TD>")
               .arg(colspan)
           + (closeRow ? QStringLiteral("</TR>\r\n") : QStringLiteral("\r\n"));
}

QString documentEnd()
{
    return QStringLiteral("<TR><TD height=50></TD></TR><TR></TR></TABLE>\r\n");
}

QString pageEnd()
{
    return QStringLiteral("</body>\r\n</html>");
}

double number(const QVariant &v)
{
    return Module1::NzDouble(v);
}

QString textValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Only a wholly blank text becomes empty; otherwise outer spaces are kept, and trimmedText is
    // the one that removes them.
    QString t = v.typeId() == QMetaType::QString ? v.toString() : v.toString();
    if (t.trimmed().isEmpty())
        return {};
    return t;
}

QString trimmedText(const QVariant &v)
{
    return textValue(v).trimmed();
}

QDateTime dateTimeOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    default: break;
    }
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return {};
    // Nineteen characters cover date and time to the second, so fractions and a zone suffix are
    // cut off and the time is taken as local. The ISO form with a "T" is tried next, then the day
    // alone at midnight.
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid())
        d = QDateTime::fromString(t.left(19), Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            d = QDateTime(day, QTime(0, 0));
    }
    return d;
}

QDate dateOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Takes the day straight from the first ten characters, without a QDateTime, because midnight
    // may not exist in local time on a day when the clocks change.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return d;
    }
    return dateTimeOf(v).date();
}

QString shortDate(const QVariant &v)
{
    const QDate d = dateOf(v);
    if (!d.isValid())
        return {};
    return QLocale().toString(d, QLocale::ShortFormat);
}

QString dateValue(const QVariant &v)
{
    const QDateTime d = dateTimeOf(v);
    if (!d.isValid())
        return {};
    QString t = QLocale().toString(d.date(), QLocale::ShortFormat);
    if (d.time() != QTime(0, 0))
        t += u' ' + QLocale().toString(d.time(), QLocale::ShortFormat);
    return t;
}

namespace {

QString fixedDecimals(double v, int decimals, bool grouped)
{
    return Money::text(v, decimals, QLocale(), grouped);
}

}

QString money(double v)
{
    return fixedDecimals(v, qMax(0, Module1::AmountDecimals), true);
}

QString money(const QVariant &v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    // A stored 0 gets here and prints as an amount, while a blank value has already returned
    // empty. Callers that want a blank shown as zero convert with number() first.
    return money(number(v));
}

QString unitPrice(double v)
{
    return fixedDecimals(v, qMax(0, Module1::PriceDecimals), true);
}

QString unitPrice(const QVariant &v)
{
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return {};
    return unitPrice(number(v));
}

QString taxRate(const QVariant &v)
{
    return fixedDecimals(number(v), 3, false) + QStringLiteral(" %");
}

QString plainNumber(double v)
{
    if (v == 0)
        return QStringLiteral(" 0");
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 comes out as " .3". The
    // sign is put back at the end, with a space in its place for positive values.
    QString t = QString::number(std::fabs(v), 'g', 15);
    if (t.contains(u'e')) {
        // 1.5e+16 → 1.5E+16, as the number text of the settings files.
        t = t.toUpper();
        const qsizetype e = t.indexOf(u'E');
        QString mant = t.left(e);
        QString exp = t.mid(e + 1);
        const QChar sign = exp[0];
        exp = exp.mid(1);
        // Drops leading zeros of the exponent but keeps two digits, so 1E-05 stays as it is.
        while (exp.size() > 2 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        t = mant + u'E' + sign + exp;
    }
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    return (v < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + t;
}

Rows::Rows(const QString &sql, const QVariantList &params)
{
    // The result is held by a shared pointer, so copying a Rows shares the data instead of running
    // the query again.
    m_result = std::make_shared<ado::QueryResult>(Module1::RequireConnection()->query(sql, params));
    m_count = m_result->rows;
    for (int i = 0; i < int(m_result->columns.size()); ++i) {
        const QString key = m_result->columns[size_t(i)].name.toLower();
        // When two columns have the same name the first one is found by name; a later one can be
        // reached only by its index.
        if (!m_columns.contains(key))
            m_columns.insert(key, i);
    }
}

int Rows::column(const QString &name) const
{
    return m_columns.value(name.toLower(), -1);
}

QVariant Rows::at(qsizetype row, int c) const
{
    // column() returns -1 for an unknown name and this check turns it into an invalid value, so
    // callers can look up indexes once before a loop and pass them on untested.
    if (!m_result || c < 0 || row < 0 || row >= m_count)
        return {};
    return m_result->value(row, c);
}

QVariant Rows::value(qsizetype row, const QString &name) const
{
    return at(row, column(name));
}

}
