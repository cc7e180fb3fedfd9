/*
 * Turns report rows into comma-separated UTF-8 bytes and puts them on disk. csvText builds the
 * whole text in memory, while the writeCsvFile that takes rows sends it out in pieces; both go
 * through appendCaptions and appendRow and close with the same blank line, so they must stay in
 * step to give the same bytes. Both writers use QSaveFile, so the target changes only when commit
 * succeeds.
 */
#include "reports/ReportCsv.h"

#include "core/TextRoutines.h"
#include "platform/TableFiles.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>
#include <QTime>

#include <charconv>

namespace Reports {

QString cellText(const QVariant &value)
{
    // Must come before the switch: a Null that still carries a number type would otherwise convert
    // to 0 and print as a figure.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        const QString day = dt.date().toString(Module1::DateFormat(true));
        // A time of exactly midnight counts as "date only", so 14:30 adds " 14:30:00" to the day
        // but 00:00 adds nothing.
        return dt.time() == QTime(0, 0) ? day : day + QLatin1Char(' ') + dt.time().toString(QStringLiteral("hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(Module1::DateFormat(true));
    case QMetaType::Double:
    case QMetaType::Float: {
        char buffer[64];
        // to_chars ignores the locale, so the decimal sign is a point. Fifteen significant digits
        // hide binary rounding: 0.1 + 0.2 gives 0.3, and 1234.50 gives 1234.5. The longest result
        // is far below 64 characters. No terminating zero is written, so r.ptr marks the end.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble(), std::chars_format::general, 15);
        return QString::fromLatin1(buffer, r.ptr - buffer);
    }
    default:
        return value.toString();
    }
}

QString csvField(const QString &value)
{
    // Text that a spreadsheet would run as a formula is marked as text.
    const QString text = TableFiles::csvCellText(value);
    // The formula mark is already in the text here, so it lands inside the quotes. 5" pipe, steel
    // becomes "5"" pipe, steel".
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') {
            QString quoted = text;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            return QLatin1Char('"') + quoted + QLatin1Char('"');
        }
    }
    return text;
}

namespace {

// Appends one field in UTF-8, quoted when it must be.
void appendField(QByteArray &out, const QByteArray &text)
{
    bool quote = false;
    // Looking at single bytes is enough: in UTF-8 the bytes of a multi-byte character are all
    // above 127 and never equal one of these four.
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// Appends one cell: numbers straight into the buffer (as cellText writes
// them), every other value through its text.
void appendCell(QByteArray &out, const QVariant &value)
{
    // Numbers hold no comma, quote or line break, so they skip quoting and the formula mark; -5
    // stays a plain -5.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value.toDouble(), std::chars_format::general, 15);
        out.append(buffer, r.ptr - buffer);
        return;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    default:
        // Text that a spreadsheet would run as a formula is marked as text.
        appendField(out, TableFiles::csvCellText(cellText(value)).toUtf8());
    }
}

void appendCaptions(QByteArray &out, const QStringList &captions)
{
    for (qsizetype i = 0; i < captions.size(); ++i) {
        if (i > 0)
            out += ',';
        appendField(out, captions[i].toUtf8());
    }
    out += "\r\n";
}

// The column count comes from the result, not from the captions, so the caller must pass captions
// in the same number and order.
void appendRow(QByteArray &out, const ado::QueryResult &rows, qsizetype r, int columns)
{
    for (int c = 0; c < columns; ++c) {
        if (c > 0)
            out += ',';
        appendCell(out, rows.value(r, c));
    }
    out += "\r\n";
}

}

QByteArray csvText(const QStringList &captions, const ado::QueryResult &rows)
{
    QByteArray out;
    appendCaptions(out, captions);
    const int columns = int(rows.columns.size());
    for (qsizetype r = 0; r < rows.rows; ++r)
        appendRow(out, rows, r, columns);
    out += "\r\n";
    return out;
}

bool writeCsvFile(const QString &path, const QStringList &captions, const ado::QueryResult &rows, QString *error)
{
    QSaveFile file(path);
    // The error text is taken first because cancelWriting sets an error of its own.
    auto fail = [&] {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    };
    // Opened without the Text flag, so the CR LF pairs reach the file untranslated.
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // Written a piece at a time, so a large report never stands whole in memory.
    constexpr qsizetype piece = 1 << 20;
    QByteArray out;
    out.reserve(piece + 4096);
    appendCaptions(out, captions);
    const int columns = int(rows.columns.size());
    for (qsizetype r = 0; r < rows.rows; ++r) {
        appendRow(out, rows, r, columns);
        // Checked after a whole row, so the buffer can pass the limit by one row; the extra 4096
        // bytes reserved usually absorb that.
        if (out.size() >= piece) {
            if (file.write(out) != out.size())
                return fail();
            // Empties the buffer but keeps its capacity for the next piece.
            out.resize(0);
        }
    }
    out += "\r\n";
    if (file.write(out) != out.size())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool writeCsvFile(const QString &path, const QByteArray &text, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(text) != text.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}
