#pragma once

#include <QByteArray>
#include <QString>

#include <string>

#include <vector>

// The file text of a PDF document and its cross-reference table (ISO 32000-1,
// 7.5): objects are appended complete, in the order of their numbers, each
// after one CR LF; the byte offset of each object line is kept for the
// cross-reference table.
class PdfFileWriter
{
public:
    // Starts the file text with the header line "%PDF-<version>" (7.5.2).
    void begin(QByteArrayView version);
    const QByteArray &text() const { return m_text; }
    QByteArray &text() { return m_text; }
    // Appends a block of bytes, growing the file text geometrically so that
    // appending page after page stays linear.
    void appendBlock(const char *data, qsizetype size);
    int lastObjectNumber() const { return int(m_offsets.size()) - 1; }

    // Starts the next object: CR LF, an optional marker line, then the object
    // line "N 0 obj". Returns N. The caller appends the rest of the object.
    int beginObject(QByteArrayView markerLine = {});

    // Appends the cross-reference table, the trailer, "startxref" and the
    // end-of-file marker (7.5.4, 7.5.5).
    void finish(int catalogObject, int infoObject);

private:
    QByteArray m_text;
    std::vector<qint64> m_offsets{0};  // index 0: the free head of the list
};
