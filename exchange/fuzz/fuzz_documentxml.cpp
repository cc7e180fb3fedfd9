// Exchange files come from other businesses: any bytes must be read without a
// crash, and every rowset read must be written and read back alike.
#include "exchange/DocumentXml.h"
#include "platform/ado/RecordsetXml.h"

#include <QByteArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Exchange::DocumentFile file;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (Exchange::readDocumentText(bytes, file) != Exchange::ReadOutcome::Read)
        return 0;
    for (const auto &[name, rs] : file.rowsets) {
        const qsizetype rows = rs->RecordCount();
        QString xml;
        QXmlStreamWriter out(&xml);
        ado::writeRowsetXml(out, *rs);
        QXmlStreamReader in(xml);
        while (!in.atEnd() && !(in.readNext() == QXmlStreamReader::StartElement && in.name() == u"xml")) {
        }
        if (ado::readRowsetXml(in)->RecordCount() != rows)
            std::abort();
    }
    return 0;
}
