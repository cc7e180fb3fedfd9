#include "rendering/ExchangeFile.h"

#include "core/NumberRange.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/RecordsetXml.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>
#include <QXmlStreamReader>

namespace Exchange {

ado::RecordsetPtr DocumentFile::rowset(const QString &element) const
{
    for (const auto &p : rowsets)
        if (p.first == element)
            return p.second;
    return {};
}

namespace {

// Skips the rest of the element the reader stands in.
void skipRest(QXmlStreamReader &in)
{
    int depth = 1;
    while (depth > 0 && !in.atEnd()) {
        const auto t = in.readNext();
        if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndElement)
            --depth;
    }
}

QString documentTypeMessage()
{
    return QStringLiteral("This file declares a document type. Document files never do, and such a file "
                          "may make the program read other files, so it is not read.");
}

ReadOutcome readRoot(QXmlStreamReader &in, DocumentFile &out, QString *why)
{
    // Children of the root: Time, and elements whose first child is a rowset.
    while (!in.atEnd()) {
        const auto t = in.readNext();
        if (t == QXmlStreamReader::EndElement)
            return ReadOutcome::Read; // the root's end
        if (t == QXmlStreamReader::DTD) {
            if (why)
                *why = documentTypeMessage();
            return ReadOutcome::DocumentType;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        const QString name = in.name().toString();
        if (name == QLatin1String("Time")) {
            if (!out.hasTime) {
                out.hasTime = true;
                const QXmlStreamAttributes a = in.attributes();
                out.document = a.value(QStringLiteral("Document")).toString();
                out.fromCompany = a.value(QStringLiteral("FromCompany")).toString();
                out.emailCompany = a.value(QStringLiteral("EmailCompany")).toString();
                out.toCompany = a.value(QStringLiteral("ToCompany")).toString();
            }
            skipRest(in);
            continue;
        }
        // The element's first child element.
        bool first = true;
        while (!in.atEnd()) {
            const auto c = in.readNext();
            if (c == QXmlStreamReader::EndElement)
                break;
            if (c != QXmlStreamReader::StartElement)
                continue;
            if (first && in.name() == u"xml")
                out.rowsets << qMakePair(name, ado::readRowsetXml(in));
            else
                skipRest(in);
            first = false;
        }
    }
    return in.hasError() ? ReadOutcome::Unreadable : ReadOutcome::Read;
}

// Every number of the rowsets must be one a document can hold (see
// NumberRange.h); the message names the element, the field and the value.
ReadOutcome checkNumbers(const DocumentFile &file, QString *why)
{
    for (const auto &[element, rs] : file.rowsets) {
        if (!rs || rs->RecordCount() <= 0)
            continue;
        // The rowset reader gives numbers only to fields of a number type.
        QList<int> numbers;
        for (int i = 0; i < rs->fieldCount(); ++i)
            switch (rs->fieldType(i)) {
            case ado::adSingle:
            case ado::adDouble:
            case ado::adCurrency:
            case ado::adNumeric: numbers << i; break;
            default: break;
            }
        if (numbers.isEmpty())
            continue;
        for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
            for (const int i : std::as_const(numbers)) {
                const QVariant v = rs->value(i);
                if (!NumberRange::refused(v))
                    continue;
                if (why)
                    *why = QStringLiteral("The field %1 of %2 holds %3, which is not a usable amount or quantity. "
                                          "The file was not loaded.")
                               .arg(rs->fieldName(i), element, NumberRange::shown(v));
                return ReadOutcome::BadNumber;
            }
        }
        rs->MoveFirst();
    }
    return ReadOutcome::Read;
}

// A read-only view of a device that ends after `cap` bytes and one more.
class CappedDevice : public QIODevice
{
public:
    CappedDevice(QIODevice &source, qint64 cap) : m_source(source), m_cap(cap) {}
    bool isSequential() const override { return true; }
    // Reads what is left (up to the cap); true when the source holds more than the cap.
    bool drainOver()
    {
        char piece[16384];
        while (m_read <= m_cap && readData(piece, sizeof piece) > 0) {
        }
        return m_read > m_cap;
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 room = m_cap + 1 - m_read;
        if (room <= 0)
            return 0;
        const qint64 n = m_source.read(data, qMin(maxSize, room));
        if (n > 0)
            m_read += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    qint64 m_cap;
    qint64 m_read = 0;
};

ReadOutcome readStream(QXmlStreamReader &in, DocumentFile &out, QString *why)
{
    out = DocumentFile{};
    try {
        while (!in.atEnd()) {
            const auto t = in.readNext();
            if (t == QXmlStreamReader::DTD) {
                if (why)
                    *why = documentTypeMessage();
                return ReadOutcome::DocumentType;
            }
            if (t == QXmlStreamReader::StartElement && in.name() == u"TarvikInventory") {
                const ReadOutcome o = readRoot(in, out, why);
                if (o != ReadOutcome::Read)
                    return o;
                // The rest must still be well-formed XML.
                while (!in.atEnd())
                    if (in.readNext() == QXmlStreamReader::DTD)
                        return ReadOutcome::DocumentType;
                return in.hasError() ? ReadOutcome::Unreadable : checkNumbers(out, why);
            }
        }
    } catch (const ado::Error &) {
        return ReadOutcome::Unreadable;
    }
    return ReadOutcome::Unreadable;
}

}

ReadOutcome readDocumentText(const QByteArray &xml, DocumentFile &out, QString *why)
{
    if (xml.size() > MaxDocumentFileBytes) {
        if (why)
            *why = QStringLiteral("This file is too large to be a document file (%1 bytes; at most %2 bytes are read).")
                       .arg(xml.size())
                       .arg(MaxDocumentFileBytes);
        return ReadOutcome::TooLarge;
    }
    QXmlStreamReader in(xml);
    return readStream(in, out, why);
}

ReadOutcome readDocumentFile(const QString &path, DocumentFile &out, QString *why)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > MaxDocumentFileBytes) {
        if (why)
            *why = QStringLiteral("This file is too large to be a document file (%1; at most %2 are read).")
                       .arg(QLocale(QLocale::English).formattedDataSize(info.size()),
                            QLocale(QLocale::English).formattedDataSize(MaxDocumentFileBytes));
        return ReadOutcome::TooLarge;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::Unreadable;
    // The reader takes the file a piece at a time (no copy of the whole file
    // in memory), through a device that ends after the cap and one byte more:
    // a file that grows while it is read, or a device without a size, is
    // still refused as too large, whatever the reading made of it.
    CappedDevice capped(file, MaxDocumentFileBytes);
    capped.open(QIODevice::ReadOnly);
    QXmlStreamReader in(&capped);
    DocumentFile read;
    const ReadOutcome outcome = readStream(in, read, why);
    if (capped.drainOver()) {
        if (why)
            *why = QStringLiteral("This file is too large to be a document file (%1 bytes; at most %2 bytes are read).")
                       .arg(MaxDocumentFileBytes + 1)
                       .arg(MaxDocumentFileBytes);
        return ReadOutcome::TooLarge;
    }
    out = std::move(read);
    return outcome;
}

}
