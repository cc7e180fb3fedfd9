#include "exchange/MarketplaceFile.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <stdexcept>

namespace {

const QStringList requiredColumns = {
    QStringLiteral("Dispatch Date "), QStringLiteral("User ID"), QStringLiteral("Buyer Full name"),
    QStringLiteral("Buyer Email"), QStringLiteral("Buyer Phone Number"), QStringLiteral("Buyer Address 1"),
    QStringLiteral("Buyer Address 2"), QStringLiteral("Buyer Town/City"), QStringLiteral("Buyer Country"),
    QStringLiteral("Item Number"), QStringLiteral("Item Title"), QStringLiteral("Quantity"),
    QStringLiteral("Sale Price"), QStringLiteral("Postage and Packaging"), QStringLiteral("Total Price"),
    QStringLiteral("Payment Method"), QStringLiteral("Sale Date"), QStringLiteral("Paid on Date"),
    QStringLiteral("PayPal Transaction ID"), QStringLiteral("Transaction ID"), QStringLiteral("Order ID"),
    QStringLiteral("Notes to yourself"), QStringLiteral("Insurance"), QStringLiteral("Cash on delivery fee"),
    QStringLiteral("Checkout Date"), QStringLiteral("Invoice Date"), QStringLiteral("Invoice number")};

}

namespace Module1 {

QString DecodeXmlEntities(const QString &text)
{
    // Every entity begins with "&": most texts have none.
    if (!text.contains(u'&'))
        return text;
    QString s = text;
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return s;
}

QString DoubleInnerQuotes(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c != u'"' || i == 0 || i == n - 1)
            continue;
        const QChar before = text.at(i - 1), after = text.at(i + 1);
        if (before != u',' && after != u',' && before != u'\n' && after != u'\r')
            out += c;
    }
    return out;
}

}

namespace Module {

namespace {

// A number written with a decimal comma, as a shop outside the English-speaking
// markets writes its amounts ("3,50", "1.234,50"): one or two decimals after
// the comma, points (if any) grouping the whole part by threes. The reading
// with a decimal point takes no such text (its comma groups hold three
// digits), so "1,500" stays fifteen hundred.
Marketplace::NumberText readDecimalComma(const QString &text, double &out)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+|\\d{1,3}(\\.\\d{3})+),\\d{1,2}$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return Marketplace::NumberText::None;
    QString c = t;
    c.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double d = QLocale::c().toDouble(c, &ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > Marketplace::LargestNumber)
        return Marketplace::NumberText::OutOfRange;
    out = d;
    return Marketplace::NumberText::Number;
}

// A currency symbol is letters, signs and blanks: a digit or a sign of the
// number before the place where a number reads means that place holds only
// the end of the text ("£0x1p1024" would read as 1024, "-£5.00" as +5).
bool isSymbol(QStringView text)
{
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == u'+' || c == u'-'; });
}

}

double MoneyTextToNumber(const QString &source, QString *symbol, bool *ok)
{
    const QString text = Marketplace::PlainMinus(source);
    if (ok)
        *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A number (after blanks) begins with a digit, a sign or a point:
        // other places cannot begin one, so they are not tried.
        const QChar c = text.at(i);
        if (!(c.isDigit() || c.isSpace() || c == u'+' || c == u'-' || c == u'.'))
            continue;
        double d = 0;
        const QString rest = text.mid(i);
        Marketplace::NumberText read = Marketplace::ReadNumberText(rest, d);
        if (read == Marketplace::NumberText::None)
            read = readDecimalComma(rest, d);
        if (read == Marketplace::NumberText::None)
            continue;
        if (symbol)
            *symbol = text.left(i);
        // A number too large is refused, not read again from a later place
        // as a smaller one; so is a number after digits or a sign.
        if (read == Marketplace::NumberText::OutOfRange || !isSymbol(QStringView(text).left(i))) {
            if (ok)
                *ok = false;
            return 0;
        }
        return d;
    }
    // "NaN", "inf", "-Infinity" … after the symbol: no amount, but the
    // spellings of a number that is not finite, which a number reader (and a
    // spreadsheet that wrote the file) takes for one.
    static const QRegularExpression notFinite(QStringLiteral("^[+-]?(nan(\\([0-9a-z_]*\\))?|inf(inity)?)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!(c.isSpace() || c == u'+' || c == u'-' || c.toLower() == u'n' || c.toLower() == u'i'))
            continue;
        if (c.isLetter() && i > 0 && text.at(i - 1).isLetter())
            continue; // inside a word ("Banana", "info")
        if (notFinite.match(QStringView(text).mid(i).trimmed()).hasMatch()) {
            if (symbol)
                *symbol = text.left(i);
            if (ok)
                *ok = false;
            return 0;
        }
    }
    if (symbol)
        *symbol = text;
    // A text that no place reads as a number ("£∞", a spreadsheet's "#NUM!",
    // "12.50 approx.") is no amount: refused rather than taken for 0. Only a
    // blank text is no amount at all and reads as 0.
    if (ok && !text.trimmed().isEmpty())
        *ok = false;
    return 0;
}

}

namespace Marketplace {

QString PlainMinus(const QString &text)
{
    // The minus signs of typesetting and of East Asian text: the minus sign,
    // the hyphen, the small and the full-width hyphen-minus.
    static constexpr char16_t minuses[] = {u'\u2212', u'\u2010', u'\uFE63', u'\uFF0D'};
    const auto isMinus = [](QChar c) { return std::find(std::begin(minuses), std::end(minuses), c.unicode()) != std::end(minuses); };
    if (std::none_of(text.begin(), text.end(), isMinus))
        return text;
    QString out = text;
    for (QChar &c : out)
        if (isMinus(c))
            c = u'-';
    return out;
}

NumberText ReadNumberText(const QString &source, double &out)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?((\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = PlainMinus(source).trimmed();
    if (!number.match(t).hasMatch())
        return NumberText::None;
    bool ok = false;
    const double d = QLocale::c().toDouble(QString(t).remove(u','), &ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > LargestNumber)
        return NumberText::OutOfRange;
    out = d;
    return NumberText::Number;
}

QString UsefulPart(const QString &text)
{
    qsizetype at = text.indexOf(HeaderText);
    if (at < 0)
        return {};
    // A quoted header keeps its opening quotation mark.
    if (at > 0 && text.at(at - 1) == u'"')
        --at;
    return Module1::DoubleInnerQuotes(text.mid(at));
}

static QDate readDateText(const QString &t);

QDate ReadDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // A file repeats its few dates on every row: each text is parsed once.
    thread_local QHash<QString, QDate> seen;
    if (const auto it = seen.constFind(t); it != seen.constEnd())
        return *it;
    if (seen.size() > 4096)
        seen.clear();
    const QDate d = readDateText(t);
    seen.insert(t, d);
    return d;
}

static QDate readDateText(const QString &t)
{
    static const char *const formats[] = {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy",
                                          "d-MMM-yy", "dd-MMM-yy", "d-MMM-yyyy", "dd-MMM-yyyy", "MMM-dd-yy",
                                          "MMM-d-yy", "MMM-dd-yyyy", "d MMM yyyy", "dd MMM yyyy", "dd.MM.yyyy"};
    const QLocale c = QLocale::c();
    for (const char *f : formats) {
        QDate d = c.toDate(t, QString::fromLatin1(f));
        if (d.isValid()) {
            // Two-digit years are of this century.
            if (QString::fromLatin1(f).count(u'y') == 2 && d.year() < 2000)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

void SalesRows::append(const TableFiles::CsvReader &record, qsizetype from)
{
    const qsizetype count = record.fieldCount();
    const QChar *text = m_text.constData();
    for (qsizetype i = from; i < count; ++i) {
        const QStringView f = record.field(i);
        Span c;
        c.size = quint32(f.size());
        // A cell of the text itself, or one the reader joined from pieces.
        const bool inText = f.data() >= text && f.data() + f.size() <= text + m_text.size();
        c.joined = !inText;
        if (inText) {
            c.begin = quint32(f.data() - text);
        } else {
            c.begin = quint32(m_joined.size());
            m_joined.append(f);
        }
        m_cells.push_back(c);
    }
    m_rowStart.push_back(quint32(m_cells.size()));
}

SalesHistory ReadSalesHistory(const QString &csvText, const QString &prefix)
{
    SalesHistory h;
    // Cells are found by 31-bit places in the text.
    if (csvText.size() >= (qsizetype(1) << 31))
        throw std::runtime_error("The file is too large to be read.");
    h.rows.setText(csvText);
    // A text that begins with a byte order mark reads without it, as a file does.
    QStringView text(csvText);
    if (text.startsWith(QChar(0xFEFF)))
        text = text.sliced(1);
    TableFiles::CsvReader reader(text);
    qsizetype width = 0;
    QStringList names;
    if (reader.next()) {
        width = reader.fieldCount();
        for (qsizetype i = 0; i < width; ++i)
            names << reader.field(i).toString();
    }
    while (reader.next()) {
        width = std::max(width, reader.fieldCount());
        h.rows.append(reader, 0);
    }
    if (reader.failed())
        throw std::runtime_error("The file ends inside a quoted field.");
    // Every row as wide as the widest; a column without a name is named as a
    // table of the file names it.
    while (names.size() < width)
        names << QString();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isEmpty())
            names[i] = QStringLiteral("F%1").arg(i + 1);
    h.columnNames = names;
    for (int i = 0; i < names.size(); ++i)
        if (!h.columns.contains(names.at(i)))
            h.columns.insert(names.at(i), i);
    if (names.size() < 2 || names.first() != HeaderText)
        throw std::runtime_error("It's not a sales history file");
    for (const QString &c : requiredColumns)
        if (!h.columns.contains(c))
            throw std::runtime_error(QStringLiteral("The file has no column \"%1\".").arg(c).toStdString());

    const int dispatched = h.columns.value(QStringLiteral("Dispatch Date "));
    const int count = int(h.rows.rowCount());
    QString previous;
    for (int i = 0; i < count; ++i) {
        QString number = prefix;
        number += h.rows.cell(i, 0).trimmed();
        const QStringView sent = h.rows.cell(i, dispatched).trimmed();
        if ((!sent.isEmpty() && ReadDate(sent.toString()).isValid()) || number.isEmpty() || number == prefix
            || h.rows.cell(i, 1).trimmed() == QLatin1String("record(s) downloaded")
            || number.contains(QStringLiteral("Seller ID:")))
            continue;
        if (number != previous || h.orders.isEmpty()) {
            if (!h.orders.isEmpty())
                h.orders.last().rowsSeen = i + 1;
            h.orders.append(OrderRows{number, {}, count});
        }
        h.orders.last().rows << i;
        previous = number;
    }
    return h;
}

}
