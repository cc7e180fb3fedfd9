/*
 * Writes a Recordset as an XML rowset and reads one back. Both directions share the namespace
 * names, the type mapping and the column name escaping. Writing declares the columns first and
 * then emits a row element per record, leaving Null fields out. Reading collects the column
 * declarations, fixes the column layout at the first row, and sends each declared value through
 * CellValueReader into the cell store. The finished result is then moved into a new Recordset.
 */
#include "platform/ado/RecordsetXml.h"

#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QStringEncoder>

#include <charconv>
#include <climits>
#include <vector>

namespace ado {

namespace {

const QString nsS = QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882");
const QString nsDt = QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882");
const QString nsRs = QStringLiteral("urn:schemas-microsoft-com:rowset");
// Refers to the schema element by its id, so it must stay "#" plus the id that writeRowsetXml
// gives s:Schema.
const QString nsZ = QStringLiteral("#RowsetSchema");

// The format's data type of a field type, its byte length (0: none) and
// whether it is fixed.
struct XmlType
{
    QString name;
    int length;
};

// Field types without a case of their own are written as "string". That covers the text types,
// whose length is the defined size. A size of 0 or less becomes 2147483647, the largest length the
// reader's toInt still accepts.
XmlType xmlType(int type, int definedSize)
{
    switch (type) {
    case adSmallInt: return {QStringLiteral("i2"), 2};
    case adInteger: return {QStringLiteral("int"), 4};
    case adBigInt: return {QStringLiteral("i8"), 8};
    case adSingle: return {QStringLiteral("r4"), 4};
    case adDouble: return {QStringLiteral("float"), 8};
    case adCurrency: return {QStringLiteral("i8"), 8};
    case adNumeric: return {QStringLiteral("number"), 19};
    case adDate: return {QStringLiteral("dateTime"), 16};
    case adBoolean: return {QStringLiteral("boolean"), 2};
    case adLongVarBinary: return {QStringLiteral("bin.hex"), definedSize > 0 ? definedSize : 2147483647};
    default: break;
    }
    return {QStringLiteral("string"), definedSize > 0 ? definedSize : 2147483647};
}

// Maps more names than xmlType writes, so rowsets from other writers can be read. Prefix tests
// catch families of names: "fixed.14.4" becomes adNumeric, and "dateTime" as well as "date"
// becomes adDate. An unknown name falls back to text, which can hold any value.
int fieldType(const QString &xml)
{
    const QString t = xml.toLower();
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("ui1") || t == QLatin1String("ui2"))
        return adSmallInt;
    if (t == QLatin1String("int") || t == QLatin1String("i4") || t == QLatin1String("ui4"))
        return adInteger;
    if (t == QLatin1String("i8") || t == QLatin1String("ui8"))
        return adBigInt;
    if (t == QLatin1String("r4"))
        return adSingle;
    if (t == QLatin1String("float") || t == QLatin1String("r8"))
        return adDouble;
    if (t == QLatin1String("number") || t.startsWith(QLatin1String("fixed")))
        return adNumeric;
    if (t.startsWith(QLatin1String("date")) || t.startsWith(QLatin1String("time")))
        return adDate;
    if (t == QLatin1String("boolean"))
        return adBoolean;
    if (t.startsWith(QLatin1String("bin")))
        return adLongVarBinary;
    return adVarWChar;
}

// The caller must have sorted out Nulls beforehand, because a Null would come out here as ordinary
// text such as "False" or "0".
QString valueText(const QVariant &v, int type)
{
    switch (type) {
    case adDate: {
        const QDateTime dt = v.toDateTime();
        // The form has no fraction of a second. A value that does not convert to a date keeps its
        // own text instead of becoming empty.
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : v.toString();
    }
    case adBoolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case adSingle:
    case adDouble:
    case adNumeric:
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. Large values
    // take the exponent form, so 1e20 becomes "1e+20".
    case adCurrency: return QString::number(v.toDouble(), 'g', 15);
    case adLongVarBinary: return QString::fromLatin1(v.toByteArray().toHex());
    default: break;
    }
    // Types without a case above are written by what the variant actually holds, so a double or a
    // date in such a field gets the same form as in a typed one.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    return v.toString();
}

// Text that cannot be read as the wanted type is returned unchanged as a string, which leaves the
// decision to the field conversion that put applies afterwards. Booleans are the exception:
// whatever is not recognised as true is false, including empty text.
QVariant valueOf(QStringView text, int type)
{
    bool ok = false;
    switch (type) {
    case adSmallInt:
    case adInteger: {
        const int n = text.trimmed().toInt(&ok);
        return ok ? QVariant(n) : QVariant(text.toString());
    }
    case adBigInt: {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(text.toString());
    }
    case adSingle:
    case adDouble:
    case adNumeric:
    case adCurrency: {
        const double d = text.trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text.toString());
    }
    case adDate: {
        const QString t = text.trimmed().toString();
        // Tries the forms from the most to the least detailed. If neither date and time form fits,
        // the first ten characters are taken as a date at midnight, so "2024-03-05" becomes
        // 2024-03-05 00:00.
        QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(t, Qt::ISODate);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        // Rebuilding from date and time drops any zone or offset without shifting the clock:
        // "2024-03-05T10:00:00Z" stays 10:00.
        return dt.isValid() ? QVariant(QDateTime(dt.date(), dt.time())) : QVariant(text.toString());
    }
    case adBoolean: {
        const QStringView t = text.trimmed();
        return QVariant(t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
                        || t == QLatin1String("-1"));
    }
    case adLongVarBinary: return QByteArray::fromHex(text.toLatin1());
    default: break;
    }
    return text.toString();
}

// Puts a value read as text into its cell as the field of its type holds
// it: whole numbers, numbers and texts directly (numbers read from their
// ASCII digits without a QVariant), anything else and any number text the
// quick reading does not take through valueOf and the field's conversion.
class CellValueReader
{
public:
    void put(CellStore &cells, qsizetype row, int col, QStringView text, int type)
    {
        switch (type) {
        case adSmallInt:
        case adInteger:
        case adBigInt: {
            qint64 n = 0;
            // The order of the tests matters: ascii fills the buffer that readWhole parses, and n
            // is meaningful only once that succeeded. A number outside the int range, such as
            // 3000000000 in an adInteger field, is not stored here but goes on to the conversion
            // below.
            if (ascii(text) && readWhole(n) && (type == adBigInt || (n >= INT_MIN && n <= INT_MAX))) {
                cells.setInt(row, col, n);
                return;
            }
            break;
        }
        case adSingle:
        case adDouble:
        case adNumeric:
        case adCurrency: {
            double d = 0;
            if (ascii(text) && readNumber(d)) {
                cells.setDouble(row, col, d);
                return;
            }
            break;
        }
        case adVarWChar:
        case adVarChar:
        case adLongVarWChar:
        case adLongVarChar:
        case adBSTR:
            // Text is stored as it stands, with its leading and trailing blanks; only the number
            // paths trim.
            putText(cells, row, col, text);
            return;
        default: break;
        }
        cells.set(row, col, Recordset::converted(valueOf(text, type), type));
    }

private:
    // The text narrowed into m_ascii, trimmed; false when it holds anything
    // but ASCII or is too long for a number.
    bool ascii(QStringView text)
    {
        text = text.trimmed();
        if (text.isEmpty() || text.size() > qsizetype(sizeof m_ascii))
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 0x80)
                return false;
            m_ascii[i] = char(c);
        }
        m_length = text.size();
        return true;
    }
    bool readWhole(qint64 &n) const
    {
        const char *end = m_ascii + m_length;
        const auto [p, ec] = std::from_chars(m_ascii, end, n);
        // The whole text must be used up: "12abc" stops early and is refused, as is a number too
        // large for 64 bits. A leading plus sign is refused too, since from_chars does not take
        // one; valueOf then reads it.
        return ec == std::errc() && p == end;
    }
    // Plain decimal and exponent forms; infinities, NaN and hexadecimal
    // forms are left to the slow path, which reads them as it always did.
    bool readNumber(double &d) const
    {
        // A plus sign is not in the accepted set, so an exponent such as "1e+20", the form
        // valueText writes, goes through valueOf.
        for (qsizetype i = 0; i < m_length; ++i) {
            const char c = m_ascii[i];
            if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E'))
                return false;
        }
        const char *end = m_ascii + m_length;
        const auto [p, ec] = std::from_chars(m_ascii, end, d, std::chars_format::general);
        return ec == std::errc() && p == end;
    }
    void putText(CellStore &cells, qsizetype row, int col, QStringView text)
    {
        const qsizetype n = text.size();
        // requiredSpace gives an upper bound, so the real length comes from the end pointer that
        // the encoder returns. The vector keeps its capacity between cells, and its bytes are good
        // only until the next text overwrites them.
        m_utf8.resize(size_t(m_encoder.requiredSpace(n)));
        char *end = m_encoder.appendToBuffer(m_utf8.data(), text);
        cells.setText(row, col, m_utf8.data(), qsizetype(end - m_utf8.data()));
    }

    // Holds m_length characters without a closing zero, so it must be read by length.
    char m_ascii[64];
    qsizetype m_length = 0;
    std::vector<char> m_utf8;
    // Being stateless, the encoder carries nothing from one cell to the next, such as half of a
    // surrogate pair at the end of a text.
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// A name of the format: by namespace when the reader resolved one, else by prefix.
bool isElement(const QXmlStreamReader &in, const QString &ns, const QString &prefix, QStringView local)
{
    if (in.name() != local)
        return false;
    // A resolved namespace decides alone, whatever the prefix, and its letter case does not
    // matter.
    if (!in.namespaceUri().isEmpty())
        return in.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0;
    // Without a namespace, an element that has no prefix at all is accepted too.
    return in.prefix() == prefix || in.prefix().isEmpty();
}

// Returns the first attribute that fits, or a null string if there is none. An attribute without a
// namespace matches even when ns is given, so both dt:type and a plain type are found.
QString attribute(const QXmlStreamAttributes &attrs, QStringView local, const QString &ns = {})
{
    for (const QXmlStreamAttribute &a : attrs) {
        if (a.name() != local)
            continue;
        if (ns.isEmpty() || a.namespaceUri().isEmpty() || a.namespaceUri().compare(ns, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    }
    return {};
}

// The XML name of a column: names that are not valid XML names have each
// offending character written as _xHHHH_.
QString encodeName(const QString &name)
{
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Digits, dots and hyphens are valid in an XML name but not at its start. "Unit Price"
        // becomes "Unit_x0020_Price", and "1st" becomes "_x0031_st".
        const bool ok = c.isLetter() || c == u'_' || (i > 0 && (c.isDigit() || c == u'.' || c == u'-'));
        out += ok ? QString(c)
                  : QStringLiteral("_x") + QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper()
                + QLatin1Char('_');
    }
    return out;
}

// Undoes encodeName. An underscore that does not begin a complete escape with a readable
// hexadecimal code is kept as an ordinary character.
QString decodeName(const QString &name)
{
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        // An escape is seven characters long, so its closing underscore sits at i + 6. In
        // "Unit_x0020_Price" it starts at 4 and ends at 10; adding 6 lands on that underscore and
        // the loop step moves past it.
        if (name[i] == u'_' && i + 6 < name.size() && name[i + 1] == u'x' && name[i + 6] == u'_') {
            bool ok = false;
            const ushort code = name.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

}

// Moves the cursor of rs through the records and leaves it at the end, so a caller that needs its
// position must save it first. The prefixes are written as literal text in the names, which is why
// they must match the xmlns attributes given here.
void writeRowsetXml(QXmlStreamWriter &out, Recordset &rs)
{
    out.writeStartElement(QStringLiteral("xml"));
    out.writeAttribute(QStringLiteral("xmlns:s"), nsS);
    out.writeAttribute(QStringLiteral("xmlns:dt"), nsDt);
    out.writeAttribute(QStringLiteral("xmlns:rs"), nsRs);
    out.writeAttribute(QStringLiteral("xmlns:z"), nsZ);
    out.writeStartElement(QStringLiteral("s:Schema"));
    out.writeAttribute(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    out.writeStartElement(QStringLiteral("s:ElementType"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("row"));
    out.writeAttribute(QStringLiteral("content"), QStringLiteral("eltOnly"));
    // The encoded names are kept for the rows: an attribute of z:row must be spelled exactly like
    // its declaration, or the reader skips the value.
    QStringList names;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const QString name = encodeName(rs.fieldName(f));
        names << name;
        const XmlType t = xmlType(rs.fieldType(f), rs.fieldSize(f));
        out.writeStartElement(QStringLiteral("s:AttributeType"));
        out.writeAttribute(QStringLiteral("name"), name);
        // The real name is added only if encoding changed it; the reader prefers it over decoding
        // the XML name.
        if (name != rs.fieldName(f))
            out.writeAttribute(QStringLiteral("rs:name"), rs.fieldName(f));
        out.writeAttribute(QStringLiteral("rs:number"), QString::number(f + 1));
        out.writeAttribute(QStringLiteral("rs:nullable"), QStringLiteral("true"));
        out.writeStartElement(QStringLiteral("s:datatype"));
        out.writeAttribute(QStringLiteral("dt:type"), t.name);
        out.writeAttribute(QStringLiteral("dt:maxLength"), QString::number(t.length));
        out.writeAttribute(QStringLiteral("rs:maybenull"), QStringLiteral("true"));
        out.writeEndElement();
        out.writeEndElement();
    }
    // An empty element still takes attributes until the next element is written, so its type has
    // to follow at once. The same holds for z:row below.
    out.writeEmptyElement(QStringLiteral("s:extends"));
    out.writeAttribute(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    out.writeEndElement(); // s:ElementType
    out.writeEndElement(); // s:Schema
    out.writeStartElement(QStringLiteral("rs:data"));
    // With no records the cursor is not touched, and rs:data is written empty.
    if (rs.RecordCount() > 0) {
        for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
            out.writeEmptyElement(QStringLiteral("z:row"));
            for (int f = 0; f < rs.fieldCount(); ++f) {
                const QVariant v = rs.value(f);
                // Leaving the attribute out is how a Null is expressed. An empty text is written
                // as an empty attribute and so stays distinct from Null.
                if (isNull(v) || v.isNull())
                    continue;
                out.writeAttribute(names[f], valueText(v, rs.fieldType(f)));
            }
        }
    }
    out.writeEndElement(); // rs:data
    out.writeEndElement(); // xml
}

// Works in two phases: declarations gather in columns until the first row, or the end of the
// rowset, turns them into the layout of result. A column declared after that point is not added.
RecordsetPtr readRowsetXml(QXmlStreamReader &in)
{
    struct Column
    {
        // The spelling used by the row attributes, and the key for finding the column; name is
        // what the Recordset shows.
        QString xmlName;
        QString name;
        int type = adVarWChar;
        int size = 0;
    };
    QList<Column> columns;
    // The rows go straight into the cells of the rowset's result, each value
    // converted from its text as its field converts it, without a QVariant
    // for numbers and texts.
    QueryResult result;
    // Guards the layout, which must be fixed exactly once, since building it also resets the
    // cells.
    bool opened = false;
    // Column of each declared XML name, and of each attribute position of the
    // row read last: rows written by one writer name their values in the same
    // order, so a value's column is nearly always found by its position.
    QHash<QString, int> byXmlName;
    // types, names and result.columns share one index, the column number in the cell store.
    // byPosition holds such indexes as well, with -1 for a position not yet known.
    QList<int> types;
    QList<QString> names;
    QList<int> byPosition;
    const auto openRowset = [&] {
        opened = true;
        for (const Column &c : columns) {
            // The first declaration of an XML name wins. A repeated one gets no column, because a
            // row could not tell the two apart.
            if (byXmlName.contains(c.xmlName))
                continue;
            byXmlName.insert(c.xmlName, int(types.size()));
            types << c.type;
            names << c.xmlName;
            ColumnInfo info;
            info.name = c.name;
            info.type = c.type;
            info.definedSize = c.size;
            result.columns.push_back(std::move(info));
        }
        // The cell store must know its width before the first row is appended.
        result.cells.reset(int(result.columns.size()));
    };
    // One reader serves the whole rowset, so its buffers are reused from cell to cell.
    CellValueReader values;
    // Starts at 1 for the xml element whose start tag the caller has already read. It reaches 0 at
    // the matching end tag, which leaves the reader there and untouched beyond it.
    int depth = 1;
    // Points to the column whose AttributeType element is open, so that a datatype inside it can
    // complete the entry; null outside such an element.
    Column *current = nullptr;
    while (depth > 0 && !in.atEnd()) {
        const QXmlStreamReader::TokenType token = in.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (isElement(in, nsS, QStringLiteral("s"), u"AttributeType"))
                current = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (isElement(in, nsZ, QStringLiteral("z"), u"row")) {
            // The schema comes before the data: the columns are known.
            if (!opened)
                openRowset();
            const QXmlStreamAttributes attrs = in.attributes();
            // A field the row gives no value is Null.
            const qsizetype row = result.cells.appendRow();
            result.rows = result.cells.rowCount();
            for (qsizetype k = 0; k < attrs.size(); ++k) {
                const QStringView name = attrs[k].name();
                int column = -1;
                // The remembered column is used only if its name still fits. Say the columns are
                // ID, Name and City, and a row lacks Name: City now sits at position 1, where Name
                // was remembered, so the hash finds column 2 and position 1 is updated. The next
                // full row corrects it again.
                if (k < byPosition.size() && byPosition[k] >= 0 && names[byPosition[k]] == name) {
                    column = byPosition[k];
                } else {
                    const auto it = byXmlName.constFind(name.toString());
                    if (it == byXmlName.constEnd())
                        continue; // a value without a declared column
                    column = *it;
                    // Positions skipped because of undeclared values are filled with -1, which the
                    // test above rejects.
                    if (byPosition.size() <= k)
                        byPosition.resize(k + 1, -1);
                    byPosition[k] = column;
                }
                values.put(result.cells, row, column, attrs[k].value(), types[column]);
            }
            continue;
        }
        const QXmlStreamAttributes attrs = in.attributes();
        if (isElement(in, nsS, QStringLiteral("s"), u"AttributeType")) {
            Column c;
            QString original;
            for (const QXmlStreamAttribute &a : attrs) {
                // Two attributes can share the local name: the plain one is the XML name, the one
                // in the rs namespace the original column name. They are told apart by prefix or
                // namespace, not by order.
                if (a.name() != u"name")
                    continue;
                if (a.prefix().isEmpty() && a.namespaceUri().isEmpty())
                    c.xmlName = a.value().toString();
                else if (a.prefix() == u"rs" || a.namespaceUri() == nsRs)
                    original = a.value().toString();
            }
            c.name = original.isEmpty() ? decodeName(c.xmlName) : original;
            // The type may stand on the AttributeType itself or on a datatype inside it. The inner
            // one is read later and replaces this one; with neither, the column stays text.
            const QString type = attribute(attrs, u"type", nsDt);
            if (!type.isEmpty())
                c.type = fieldType(type);
            if (c.xmlName.isEmpty())
                throw Error(QStringLiteral("A column of the rowset has no name."), QStringLiteral("Rowset XML"));
            columns << c;
            // Taken after the append, because growing the list may move its entries.
            current = &columns.last();
        } else if (current && isElement(in, nsS, QStringLiteral("s"), u"datatype")) {
            const QString type = attribute(attrs, u"type", nsDt);
            if (!type.isEmpty())
                current->type = fieldType(type);
            // A missing or unreadable length gives 0.
            current->size = attribute(attrs, u"maxLength", nsDt).toInt();
        }
    }
    // The loop also ends when the XML is broken or cut off, so this test must come before the
    // result is used.
    if (in.hasError())
        throw Error(in.errorString(), QStringLiteral("Rowset XML"));
    // A rowset without rows still gets its columns.
    if (!opened)
        openRowset();
    RecordsetPtr rs = Recordset::create();
    rs->openRows(std::move(result));
    return rs;
}

}
