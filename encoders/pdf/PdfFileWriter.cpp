/*
 * Assembles a PDF file in memory and remembers where each object begins. The calls must run in
 * order: begin resets text and offsets, beginObject opens each object for the caller to fill, and
 * finish writes the table from the collected offsets.
 */
#include "encoders/pdf/PdfFileWriter.h"

#include "encoders/pdf/PdfFormat.h"

#include <cstdio>

void PdfFileWriter::begin(QByteArrayView version)
{
    m_text.clear();
    // The entry at index 0 makes the vector's size equal the next object number, so the first
    // object gets 1.
    m_offsets.assign(1, 0);
    // No line end is written here; the CR LF that beginObject puts first closes the header line.
    m_text.append("%PDF-").append(version);
}

int PdfFileWriter::beginObject(QByteArrayView markerLine)
{
    m_text.append("\r\n", 2);
    if (!markerLine.isEmpty())
        m_text.append(markerLine).append("\r\n", 2);
    const int number = int(m_offsets.size());
    // Taken after the CR LF and marker line, so the offset points at the first digit of "N 0 obj".
    m_offsets.push_back(qint64(m_text.size()));
    PdfFormat::appendInt(m_text, number);
    m_text.append(" 0 obj\r\n");
    return number;
}

void PdfFileWriter::appendBlock(const char *data, qsizetype size)
{
    if (m_text.capacity() - m_text.size() < size)
        m_text.reserve(qMax(m_text.capacity() * 2, m_text.size() + size + 4096));
    m_text.append(data, size);
}

void PdfFileWriter::finish(int catalogObject, int infoObject)
{
    const int size = int(m_offsets.size());
    m_text.append("\r\n", 2);
    const qint64 xrefOffset = qint64(m_text.size());
    if (m_text.capacity() < m_text.size() + qsizetype(size) * 20 + 200)
        m_text.reserve(m_text.size() + qsizetype(size) * 20 + 200);
    m_text.append("xref\r\n0 ").append(QByteArray::number(size)).append("\r\n");
    // Each entry is exactly 20 bytes: 10-digit offset, 5-digit generation,
    // "n" or "f", CR LF (7.5.4).
    m_text.append("0000000000 65535 f\r\n");
    char entry[32];
    for (int i = 1; i < size; ++i) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n\r\n", static_cast<long long>(m_offsets[size_t(i)]));
        m_text.append(entry, 20);
    }
    m_text.append("trailer\r\n<< /Size ").append(QByteArray::number(size)).append("\r\n");
    m_text.append("/Root ").append(QByteArray::number(catalogObject)).append(" 0 R\r\n");
    m_text.append("/Info ").append(QByteArray::number(infoObject)).append(" 0 R\r\n");
    m_text.append(">>\r\nstartxref\r\n").append(QByteArray::number(xrefOffset)).append("\r\n\r\n%%EOF\r\n");
}
