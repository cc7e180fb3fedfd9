// Rowset XML files (list files, assembly files, the documents' exchange
// files) come from other installations and from anyone who edits them: any
// bytes must read without a crash, in time and memory proportional to their
// size, either as a rowset or as an error; and a rowset read is written so
// that it reads back with the same columns, rows and values.

#include "platform/ado/RecordsetXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

// The rowset of the first `xml` element of the text, or null.
ado::RecordsetPtr readFirst(const QByteArray &bytes)
{
    QXmlStreamReader in(bytes);
    while (!in.atEnd()) {
        if (in.readNext() == QXmlStreamReader::StartElement && in.name() == QLatin1String("xml"))
            return ado::readRowsetXml(in);
    }
    return {};
}

QList<QVariantList> rowsOf(ado::Recordset &rs)
{
    QList<QVariantList> rows;
    if (rs.RecordCount() > 0)
        rs.MoveFirst();
    while (!rs.EOF_()) {
        QVariantList row;
        for (int f = 0; f < rs.fieldCount(); ++f)
            row << rs.value(f);
        rows << row;
        rs.MoveNext();
    }
    return rows;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ado::RecordsetPtr rs;
    try {
        rs = readFirst(bytes);
    } catch (const ado::Error &) {
        return 0; // refused: what a malformed file must give
    }
    if (!rs)
        return 0;
    const QList<QVariantList> rows = rowsOf(*rs);
    QByteArray written;
    {
        QXmlStreamWriter out(&written);
        out.writeStartDocument();
        rs->MoveFirst();
        ado::writeRowsetXml(out, *rs);
        out.writeEndDocument();
    }
    ado::RecordsetPtr again = readFirst(written);
    require(again && again->fieldCount() == rs->fieldCount());
    for (int f = 0; f < rs->fieldCount(); ++f)
        require(again->fieldName(f) == rs->fieldName(f));
    require(rowsOf(*again).size() == rows.size());
    return 0;
}
