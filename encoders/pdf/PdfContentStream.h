#pragma once

#include <QByteArray>

#include <string>

// The content stream of one page (ISO 32000-1, 7.8.2), built line by line:
// every line ends with CR LF. Numbers are written with a fixed number of
// decimals (coordinates and sizes with 2).
class PdfContentStream
{
public:
    std::string &bytes() { return m_bytes; }
    const std::string &bytes() const { return m_bytes; }
    qsizetype size() const { return qsizetype(m_bytes.size()); }
    // Empties the stream, keeping its memory for the next page.
    void clear() { m_bytes.clear(); }
    void reserve(qsizetype n) { m_bytes.reserve(size_t(n)); }

    // A whole line as given.
    PdfContentStream &line(QByteArrayView text);
    // Pieces of the line being built, then its end.
    PdfContentStream &add(QByteArrayView text);
    PdfContentStream &add(char c);
    PdfContentStream &num(double value, int decimals = 2);
    PdfContentStream &integer(long long value);
    PdfContentStream &endLine();

    // Path construction (8.5.2): "x y m", "x y l", "x1 y1 x2 y2 x3 y3 c".
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);

private:
    std::string m_bytes;
};
