/*
 * Reads tables from CSV text and from .xls and .xlsx workbooks into one Table of column names and
 * equally wide rows. CSV goes through CsvReader record by record; a workbook goes to freexl, or to
 * libzip and an XML reader, chosen by its first bytes. Each route gathers rows of variants, null
 * standing for a cell without a value, and hands them to finish(), which alone fills the Table, so
 * a failed read leaves the caller's Table as it was. csvCellText and csvCellValue add and remove
 * the apostrophe that marks formula-like text as plain text.
 */
#include "platform/TableFiles.h"
#include "platform/ZipArchive.h"

#include "platform/text/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

namespace TableFiles {

namespace {

// Returns false in every case, so that a reader can report and leave in one statement; a null
// error drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Empty and duplicate names are replaced as a driver would name them.
void nameColumns(QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isEmpty())
            names[i] = QStringLiteral("F%1").arg(i + 1);
}

// Rows of one table: all padded to the width of the widest.
void finish(Table &out, QList<QVariantList> &&rows, bool header)
{
    // The header row counts towards the width as well. A header of Name, Price above a row of
    // three cells gives the columns Name, Price and F3, and shorter rows get nulls at their end.
    int width = 0;
    for (const QVariantList &r : rows)
        width = std::max(width, int(r.size()));
    out.columns.clear();
    out.rows.clear();
    if (header && !rows.isEmpty()) {
        const QVariantList first = rows.takeFirst();
        for (int c = 0; c < width; ++c) {
            const QVariant v = c < first.size() ? first[c] : QVariant();
            out.columns << (v.isNull() ? QString() : v.toString());
        }
    } else {
        // Without a header each name starts empty, and nameColumns turns them into F1, F2 and so
        // on.
        for (int c = 0; c < width; ++c)
            out.columns << QString();
    }
    nameColumns(out.columns);
    for (QVariantList &r : rows)
        while (r.size() < width)
            r << QVariant();
    out.rows = std::move(rows);
}

}

namespace {

// The first characters for which csvCellText puts an apostrophe before a text; tab and carriage
// return count as well as the visible signs.
bool formulaStart(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// True for a number written plainly: an optional sign, digits with at most
// one decimal point, an optional exponent.
bool plainNumber(QStringView t)
{
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        // isDigit() also accepts the digits of other scripts, so the code limit keeps this to 0 to
        // 9.
        if (t[i].isDigit() && t[i].unicode() < 128)
            ++digits;
        else if (t[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    // A sign or a point alone is no number, so "-" and "." fail here while "+.5" goes on.
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        const qsizetype start = i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        if (i == start)
            return false;
    }
    // Anything left over makes it no number: "-12.5e3" is used up and passes, "-1+2" stops at the
    // second sign and fails.
    return i == n;
}

// True when the text, after any leading apostrophes, begins with a
// character that starts a formula and is no plain number.
bool formulaLike(QStringView t)
{
    qsizetype i = 0;
    while (i < t.size() && t[i] == u'\'')
        ++i;
    if (i >= t.size() || !formulaStart(t[i]))
        return false;
    // After an apostrophe even a number counts: "-5" gives false, but "'-5" gives true, so that
    // csvCellText marks a text which already looks marked.
    return i > 0 || !plainNumber(t);
}

}

// Texts that need no mark come back unchanged, negative numbers among them. "=A1" becomes "'=A1",
// and "'=A1" becomes "''=A1", so that csvCellValue, which takes off one apostrophe, returns
// exactly what was given.
QString csvCellText(const QString &text)
{
    if (text.isEmpty() || !formulaLike(text))
        return text;
    return QLatin1Char('\'') + text;
}

// Takes off an apostrophe only where csvCellText would have put it: "'=A1" gives "=A1", while
// "'hello" and "'-5" keep theirs. Both functions must go on using the same formulaLike test or
// texts would change on their way through a file.
QString csvCellValue(const QString &field)
{
    if (field.size() > 1 && field[0] == u'\'' && formulaLike(QStringView(field).sliced(1)))
        return field.mid(1);
    return field;
}

// The same rule without copying the text; readRecord uses it to see whether an apostrophe has to
// go. Keep it in step with the QString form.
QStringView csvCellValue(QStringView field)
{
    if (field.size() > 1 && field[0] == u'\'' && formulaLike(field.sliced(1)))
        return field.sliced(1);
    return field;
}

QString CsvReader::decode(QByteArrayView bytes)
{
    // The byte order mark goes before decoding, otherwise it would stick to the first field and
    // spoil the first column's name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return Windows1252::decodeUtf8OrWindows1252(bytes);
}

bool CsvReader::next()
{
    // A line holding just a comma has two fields and so remains a record, even with both empty.
    while (readRecord()) {
        // A line with nothing on it is no record.
        if (!(m_fields.size() == 1 && isNull(0)))
            return true;
    }
    return false;
}

// One line of the text (a quoted field may run over several), blank or not;
// false at the end of the text or when it ends inside quotes.
bool CsvReader::readRecord()
{
    m_fields.clear();
    m_joined.clear();
    const char16_t *t = m_text.utf16();
    const qsizetype n = m_text.size();
    qsizetype i = m_pos;
    // After a failure each further call ends here, so no record follows a broken one.
    if (i >= n || m_failed)
        return false;
    // Ends a field's run of characters [from, to): most fields are one run,
    // a view into the text; a field of several runs is joined in m_joined.
    auto addRun = [&](Field &f, bool &hasRun, qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        if (!hasRun) {
            f.begin = from;
            f.size = to - from;
            hasRun = true;
            return;
        }
        if (!f.joined) {
            // The start is kept as an offset, not a pointer, because m_joined may move in memory
            // as it grows. One field is built at a time, so its runs lie next to each other in
            // m_joined.
            const qsizetype at = m_joined.size();
            m_joined.append(m_text.sliced(f.begin, f.size));
            f.begin = at;
            f.joined = true;
        }
        m_joined.append(m_text.sliced(from, to - from));
        f.size = m_joined.size() - f.begin;
    };
    // Up to the next comma or line break: inside an unquoted field, or after
    // a quoted field's closing quote, a quote is an ordinary character.
    auto plainEnd = [&](qsizetype from) {
        // The text "ab"cd, therefore gives abcd: the quoted run ab and the plain run cd after it
        // are joined.
        while (from < n && t[from] != u',' && t[from] != u'\n' && t[from] != u'\r')
            ++from;
        return from;
    };
    for (;;) {
        Field f;
        bool hasRun = false;
        bool started = false; // the field holds a character or an opening quote
        if (i < n && t[i] == u'"') {
            f.quoted = started = true;
            qsizetype from = ++i;
            for (;;) {
                while (i < n && t[i] != u'"')
                    ++i;
                if (i >= n) {
                    // The text ends inside the quotes.
                    m_pos = n;
                    // Lets the caller tell broken text from its regular end, as next() returns
                    // false for both.
                    m_failed = true;
                    m_fields.clear();
                    return false;
                }
                // In "a""b" the first run is a with one quote, the second quote is stepped over,
                // and the run b follows, which joins to a"b.
                if (i + 1 < n && t[i + 1] == u'"') {
                    // A doubled quote stands for one: the run ends after it.
                    addRun(f, hasRun, from, i + 1);
                    i += 2;
                    from = i;
                    continue;
                }
                addRun(f, hasRun, from, i);
                ++i;
                break;
            }
            const qsizetype end = plainEnd(i);
            addRun(f, hasRun, i, end);
            i = end;
        } else {
            const qsizetype end = plainEnd(i);
            addRun(f, hasRun, i, end);
            started = end > i;
            i = end;
        }
        if (f.size > 0) {
            const QStringView v = QStringView(f.joined ? QStringView(m_joined) : m_text).sliced(f.begin, f.size);
            // A shorter result means that the mark of csvCellText is there. Moving the start by
            // one is enough for a view and for a joined field alike, and must wait until the field
            // is complete, since addRun works out the size from the start.
            if (v.front() == u'\'' && csvCellValue(v).size() < v.size()) {
                ++f.begin;
                --f.size;
            }
        }
        if (i >= n) {
            m_pos = n;
            // The last line without a line break: a record when it holds
            // anything.
            if (!started && m_fields.empty())
                return false;
            // A text that ends in a comma still gets its last, empty field: "a," gives two.
            m_fields.push_back(f);
            return true;
        }
        m_fields.push_back(f);
        if (t[i] == u',') {
            ++i;
            continue;
        }
        // A line break: CR LF counts as one.
        if (t[i] == u'\r' && i + 1 < n && t[i + 1] == u'\n')
            ++i;
        // The next call starts after the line break. A CR without LF ends a line too.
        m_pos = i + 1;
        return true;
    }
}

bool readCsvText(const QByteArray &bytes, bool header, Table &out, QString *error)
{
    if (bytes.size() > MaxFileBytes)
        return fail(error, QStringLiteral("The file is too large to be read (more than %1 MB).").arg(MaxFileBytes >> 20));
    const QString text = CsvReader::decode(bytes);
    CsvReader reader(text);
    QList<QVariantList> rows;
    qsizetype width = 0;
    while (reader.next()) {
        const qsizetype count = reader.fieldCount();
        QVariantList row;
        row.reserve(std::max(width, count));
        // Each field is copied into a string of its own, because reading the next record clears
        // the fields and the joined text.
        for (qsizetype i = 0; i < count; ++i)
            row << (reader.isNull(i) ? QVariant() : QVariant(reader.field(i).toString()));
        width = std::max(width, count);
        rows << std::move(row);
    }
    // Asked only after the loop, which ends the same way for broken text; the rows read so far are
    // then dropped.
    if (reader.failed())
        return fail(error, QStringLiteral("The file ends inside a quoted field."));
    finish(out, std::move(rows), header);
    return true;
}

bool readCsv(const QString &path, bool header, Table &out, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("The file %1 cannot be opened: %2").arg(QFileInfo(path).fileName(), f.errorString()));
    // Checked before reading, so that a huge file is not brought into memory; readCsvText checks
    // again for callers that hand it bytes. The shift by 20 turns bytes into MB for the message.
    if (f.size() > MaxFileBytes)
        return fail(error, QStringLiteral("The file is too large to be read (more than %1 MB).").arg(MaxFileBytes >> 20));
    return readCsvText(f.readAll(), header, out, error);
}

// ---- .xls ---------------------------------------------------------------------------

namespace {

// Owns the freexl handle, so that every return from a reader closes the workbook.
struct Xls
{
    const void *handle = nullptr;
    ~Xls()
    {
        if (handle)
            freexl_close(handle);
    }
};

// The content decides, not the file's extension: these four bytes begin a zip archive, which is
// what an .xlsx file is. A file that cannot be opened gives false, and openXls then reports it.
bool isZip(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

bool openXls(const QString &path, Xls &x, QString *error)
{
    if (freexl_open(QFile::encodeName(path).constData(), &x.handle) != FREEXL_OK) {
        // Leaves the destructor nothing to close after a failed open.
        x.handle = nullptr;
        return fail(error, QStringLiteral("The file %1 is not a workbook that can be read.").arg(QFileInfo(path).fileName()));
    }
    return true;
}

QStringList xlsSheets(Xls &x)
{
    QStringList names;
    unsigned int count = 0;
    if (freexl_get_info(x.handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    for (unsigned short i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(x.handle, i, &name) == FREEXL_OK && name)
            names << QString::fromUtf8(name);
    }
    return names;
}

bool readXlsSheet(const QString &path, const QString &sheet, Table &out, QString *error)
{
    Xls x;
    if (!openXls(path, x, error))
        return false;
    // The sheet must be made the active one first, because the calls for the dimensions and the
    // cells below name no sheet and work on the active one.
    const int index = int(xlsSheets(x).indexOf(sheet));
    if (index < 0 || freexl_select_active_worksheet(x.handle, static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(error, QStringLiteral("The workbook has no sheet %1.").arg(sheet));
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (freexl_worksheet_dimensions(x.handle, &rowCount, &columnCount) != FREEXL_OK)
        return fail(error, QStringLiteral("The sheet %1 cannot be read.").arg(sheet));
    QList<QVariantList> rows;
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(x.handle, r, c, &cell) != FREEXL_OK) {
                // A null holds the place of a cell that cannot be read, so that the cells after it
                // stay in their columns.
                row << QVariant();
                continue;
            }
            switch (cell.type) {
            // Whole numbers are widened to double, the type readXlsxSheet gives numbers as well.
            case FREEXL_CELL_INT: row << QVariant(double(cell.value.int_value)); break;
            case FREEXL_CELL_DOUBLE: row << QVariant(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                // An empty text becomes null, so that a row of such cells counts as empty when the
                // end of the sheet is trimmed.
                row << (cell.value.text_value && *cell.value.text_value ? QVariant(QString::fromUtf8(cell.value.text_value))
                                                                        : QVariant());
                break;
            default: row << QVariant(); break;
            }
        }
        rows << row;
    }
    // Rows empty to the end of the sheet are no rows.
    while (!rows.isEmpty() && std::all_of(rows.last().cbegin(), rows.last().cend(), [](const QVariant &v) { return v.isNull(); }))
        rows.removeLast();
    finish(out, std::move(rows), true);
    return true;
}

// ---- .xlsx --------------------------------------------------------------------------

struct Zip
{
    ZipArchive archive;
    // An entry's bytes; false when missing, unreadable or too large.
    bool entry(const QString &name, QByteArray &out) const
    {
        zip_t *za = archive.get();
        const zip_int64_t i = zip_name_locate(za, name.toUtf8().constData(), 0);
        if (i < 0)
            return false;
        zip_stat_t st;
        // The size is used only when libzip marks it as known, and it is limited before the buffer
        // is made, so that an entry claiming a huge size takes no memory.
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || st.size > zip_uint64_t(MaxFileBytes))
            return false;
        const ZipEntry f(zip_fopen_index(za, zip_uint64_t(i), 0));
        if (!f)
            return false;
        out.resize(qsizetype(st.size));
        const zip_int64_t got = zip_fread(f.get(), out.data(), st.size);
        // A short read counts as a failure, as the rest of the buffer would hold no data of the
        // entry.
        return got == zip_int64_t(st.size);
    }
};

bool openXlsx(const QString &path, Zip &z, QString *error)
{
    int code = 0;
    z.archive.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!z.archive)
        return fail(error, QStringLiteral("The file %1 is not a workbook that can be read.").arg(QFileInfo(path).fileName()));
    return true;
}

// The workbook's sheets: name and the path of its part.
QList<QPair<QString, QString>> xlsxSheets(const Zip &z)
{
    QList<QPair<QString, QString>> sheets;
    QByteArray workbook, rels;
    if (!z.entry(QStringLiteral("xl/workbook.xml"), workbook))
        return sheets;
    // Maps a relationship's Id to a path inside the archive. "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "/xl/worksheets/sheet1.xml" just loses its slash, because
    // entry names are looked up without one.
    QHash<QString, QString> targets;
    if (z.entry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader in(rels);
        while (!in.atEnd())
            if (in.readNext() == QXmlStreamReader::StartElement && in.name() == u"Relationship") {
                QString target = in.attributes().value(QStringLiteral("Target")).toString();
                if (target.startsWith(QLatin1Char('/')))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                targets.insert(in.attributes().value(QStringLiteral("Id")).toString(), target);
            }
    }
    QXmlStreamReader in(workbook);
    int n = 0;
    while (!in.atEnd())
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == u"sheet") {
            ++n;
            QString id;
            // Compares the name without its prefix, which finds r:id whatever prefix the workbook
            // binds; sheetId is another name and does not match.
            for (const QXmlStreamAttribute &a : in.attributes())
                if (a.name() == u"id")
                    id = a.value().toString();
            // Without a matching relationship the path is taken from the sheet's position: the
            // second sheet gives xl/worksheets/sheet2.xml.
            sheets << qMakePair(in.attributes().value(QStringLiteral("name")).toString(),
                                targets.value(id, QStringLiteral("xl/worksheets/sheet%1.xml").arg(n)));
        }
    return sheets;
}

// The text of an element (the reader on its start), with the text of its
// <t> children for rich text.
QString innerText(QXmlStreamReader &in)
{
    QString text;
    // Counts the element the reader already stands on, so the loop ends at its end tag. Two rich
    // text runs holding "ab" and "c" give "abc".
    int depth = 1;
    while (depth > 0 && !in.atEnd()) {
        const auto t = in.readNext();
        if (t == QXmlStreamReader::StartElement) {
            // Phonetic runs are no part of the text.
            if (in.name() == u"rPh") {
                // Reads past the end tag as well, so the depth must not be raised for this
                // element.
                in.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        } else if (t == QXmlStreamReader::Characters) {
            text += in.text();
        }
    }
    return text;
}

// "BC12" -> 54 (0-based column of the letters).
int columnOf(QStringView ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (ch < QLatin1Char('A') || ch > QLatin1Char('Z'))
            break;
        // The letters count from A = 1 to Z = 26, with no zero: B gives 2, then C gives 2 * 26 + 3
        // = 55, and the final subtraction makes it 54.
        c = c * 26 + (ch.unicode() - 'A' + 1);
        // Tested after each letter, so a long run of letters cannot overflow the number.
        if (c > 16384)
            return -1;
    }
    // A reference that is missing or starts with no capital letter gives -1, and the caller then
    // puts the cell after the row's last one.
    return c - 1;
}

bool readXlsxSheet(const QString &path, const QString &sheet, Table &out, QString *error)
{
    Zip z;
    if (!openXlsx(path, z, error))
        return false;
    // Stays empty when no sheet has the name; if several had it, the last would count.
    QString part;
    for (const auto &s : xlsxSheets(z))
        if (s.first == sheet)
            part = s.second;
    QByteArray xml;
    if (part.isEmpty() || !z.entry(part, xml))
        return fail(error, QStringLiteral("The workbook has no sheet %1.").arg(sheet));
    QStringList shared;
    QByteArray sst;
    // A workbook may lack this part, as cells can hold their texts themselves. The list keeps the
    // order of the si elements, because cells refer to a text by its position.
    if (z.entry(QStringLiteral("xl/sharedStrings.xml"), sst)) {
        QXmlStreamReader in(sst);
        while (!in.atEnd())
            if (in.readNext() == QXmlStreamReader::StartElement && in.name() == u"si")
                shared << innerText(in);
        // The loop also ends at an XML error, so this check tells a complete list from one that
        // was cut off.
        if (in.hasError())
            return fail(error, QStringLiteral("The workbook's texts cannot be read: ") + in.errorString());
    }
    QList<QVariantList> rows;
    QXmlStreamReader in(xml);
    int rowIndex = -1;
    while (!in.atEnd()) {
        if (in.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (in.name() == u"row") {
            bool ok = false;
            const int r = in.attributes().value(QStringLiteral("r")).toInt(&ok) - 1;
            // Row numbers may leave gaps but may not go back. After index 1, a row numbered 5 gets
            // index 4; one with no number, or one that does not lead forward, gets the next index.
            rowIndex = ok && r > rowIndex ? r : rowIndex + 1;
            if (rowIndex > 1048576)
                return fail(error, QStringLiteral("The sheet %1 has too many rows.").arg(sheet));
            // Fills the gaps with empty rows, so that an index in rows is the row's index in the
            // sheet.
            while (rows.size() <= rowIndex)
                rows << QVariantList();
        } else if (in.name() == u"c" && rowIndex >= 0) {
            const QXmlStreamAttributes a = in.attributes();
            const QString type = a.value(QStringLiteral("t")).toString();
            int column = columnOf(a.value(QStringLiteral("r")));
            // The reference holds while the cell is read, because rows grows only at a row
            // element.
            QVariantList &row = rows[rowIndex];
            if (column < 0)
                column = int(row.size());
            QVariant value;
            QString v;
            bool hasV = false;
            // Runs to the cell's own end tag. readElementText and innerText read past the end tags
            // of v and is, so those leave the depth alone; other children, such as a formula, are
            // counted and their text is passed over.
            int depth = 1;
            while (depth > 0 && !in.atEnd()) {
                const auto t = in.readNext();
                if (t == QXmlStreamReader::StartElement) {
                    if (in.name() == u"v") {
                        v = in.readElementText();
                        hasV = true;
                    } else if (in.name() == u"is") {
                        v = innerText(in);
                        hasV = true;
                    } else {
                        ++depth;
                    }
                } else if (t == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            if (hasV) {
                if (type == QLatin1String("s")) {
                    // The value of such a cell is a position in the shared texts; one outside the
                    // list gives null.
                    const int i = v.toInt();
                    value = i >= 0 && i < shared.size() ? QVariant(shared[i]) : QVariant();
                } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr")
                           || type == QLatin1String("e")) {
                    value = v;
                } else if (type == QLatin1String("b")) {
                    // True and false become the numbers 1 and 0.
                    value = double(v.toInt());
                } else {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    // A value that is no number is kept as text rather than lost.
                    value = ok ? QVariant(d) : QVariant(v);
                }
                if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
                    value = QVariant();
            }
            // Cells without content may be left out of the file: a row with only A and D gets
            // nulls for B and C.
            while (row.size() <= column)
                row << QVariant();
            row[column] = value;
        }
    }
    // Checked before the rows are used, since a damaged sheet would otherwise pass for a shorter
    // one.
    if (in.hasError())
        return fail(error, QStringLiteral("The sheet %1 cannot be read: %2").arg(sheet, in.errorString()));
    // Also removes filler rows at the end, which hold no cells at all; empty rows between filled
    // ones stay.
    while (!rows.isEmpty() && std::all_of(rows.last().cbegin(), rows.last().cend(), [](const QVariant &v) { return v.isNull(); }))
        rows.removeLast();
    // The first row gives the column names; finish() pads the others, which end at their last
    // stored cell.
    finish(out, std::move(rows), true);
    return true;
}

}

QStringList sheetNames(const QString &path, QString *error)
{
    if (QFileInfo(path).size() > MaxFileBytes) {
        fail(error, QStringLiteral("The file is too large to be read (more than %1 MB).").arg(MaxFileBytes >> 20));
        return {};
    }
    if (isZip(path)) {
        Zip z;
        if (!openXlsx(path, z, error))
            return {};
        QStringList names;
        for (const auto &s : xlsxSheets(z))
            names << s.first;
        // Any zip archive gets this far, so one that lists no sheets is reported as no workbook.
        if (names.isEmpty())
            fail(error, QStringLiteral("The file %1 is not a workbook that can be read.").arg(QFileInfo(path).fileName()));
        return names;
    }
    Xls x;
    if (!openXls(path, x, error))
        return {};
    return xlsSheets(x);
}

bool readSheet(const QString &path, const QString &sheet, Table &out, QString *error)
{
    // Limits the file as it lies on the disk; Zip::entry limits each unpacked part separately,
    // since a small archive can hold large ones.
    if (QFileInfo(path).size() > MaxFileBytes)
        return fail(error, QStringLiteral("The file is too large to be read (more than %1 MB).").arg(MaxFileBytes >> 20));
    return isZip(path) ? readXlsxSheet(path, sheet, out, error) : readXlsSheet(path, sheet, out, error);
}

}
