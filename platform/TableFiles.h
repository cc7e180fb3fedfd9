#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <vector>

// Tables read from files: comma-separated text and the sheets of
// spreadsheet workbooks (.xls through libfreexl, .xlsx from its zip
// entries). Each gives named columns and rows of values: a text, a number
// (double, spreadsheets only) or Null for an empty cell.
namespace TableFiles {

struct Table
{
    QStringList columns;
    QList<QVariantList> rows; // every row has columns.size() values
};

// Files larger than this, and workbook parts that unpack larger, are not read.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;

// Comma-separated text read a record at a time, allocating little. A field
// is a view: into the text itself, or, when it is joined from pieces (a
// doubled quote, text after a closing quote), into the reader's own buffer,
// which the next record reuses. A view is valid until the next call of
// next() (and while the text lives); a caller makes a string only of what it
// keeps.
//
// Fields in double quotes may hold commas, line breaks (CR, LF or CR LF end
// a record outside quotes) and doubled quotes; a quote inside an unquoted
// field is kept as it is. A line with nothing on it is no record. An empty
// field not in quotes is Null. A leading apostrophe that csvCellText put
// before a formula-like text is taken off.
class CsvReader
{
public:
    // The text must outlive the reader.
    explicit CsvReader(QStringView text) : m_text(text) {}

    // Moves to the next record; false at the end of the text, or when the
    // text ends inside a quoted field (failed() tells).
    bool next();
    bool failed() const { return m_failed; }

    qsizetype fieldCount() const { return qsizetype(m_fields.size()); }
    // The field's text; empty past the record's last field.
    QStringView field(qsizetype i) const
    {
        if (i < 0 || i >= fieldCount())
            return {};
        const Field &f = m_fields[size_t(i)];
        return QStringView(f.joined ? QStringView(m_joined) : m_text).sliced(f.begin, f.size);
    }
    // True for an empty field that was not in quotes, and past the last field.
    bool isNull(qsizetype i) const
    {
        return i < 0 || i >= fieldCount() || (m_fields[size_t(i)].size == 0 && !m_fields[size_t(i)].quoted);
    }

    // The text of a file's bytes: UTF-8 (a byte order mark is dropped) or,
    // when they are no UTF-8, Windows-1252.
    static QString decode(QByteArrayView bytes);

private:
    struct Field
    {
        qsizetype begin = 0;
        qsizetype size = 0;
        bool joined = false; // in m_joined, not in the text
        bool quoted = false;
    };
    bool readRecord();

    QStringView m_text;
    qsizetype m_pos = 0;
    std::vector<Field> m_fields;
    QString m_joined;
    bool m_failed = false;
};

// Comma-separated text. With header, the first line names the columns,
// verbatim (blanks included; an empty name becomes F<n>); without, the
// first line is data and the columns are F1, F2, ... Fields in double
// quotes may hold commas, line breaks and doubled quotes. UTF-8 (with or
// without a byte order mark) or else Windows-1252. An empty field is Null.
bool readCsv(const QString &path, bool header, Table &out, QString *error = nullptr);
bool readCsvText(const QByteArray &bytes, bool header, Table &out, QString *error = nullptr);

// A text cell as every comma-separated file of the program writes it. Text
// that a spreadsheet would take for a formula (it begins with =, +, -, @, a
// tab or a carriage return) gets a leading apostrophe, the usual mark of
// "text, not a formula"; so does text that already begins with apostrophes
// before such a character, so that reading gives back exactly what was
// written. A plain number ("-5", "+1.25", "-2e3") is left as it is.
QString csvCellText(const QString &text);
// The reverse, applied by readCsv and readCsvText to every field: one
// leading apostrophe is taken from a field that csvCellText marked.
QString csvCellValue(const QString &field);
// The same as a view: the field without its mark, or the field itself.
QStringView csvCellValue(QStringView field);

// The sheet names of a workbook, in workbook order (empty on failure).
QStringList sheetNames(const QString &path, QString *error = nullptr);
// A sheet: its first row names the columns, the rest are the rows.
bool readSheet(const QString &path, const QString &sheet, Table &out, QString *error = nullptr);

}
