/*
 * Appends page drawing text to one growing byte string. Most methods return the object itself, so
 * a line is chained from pieces and closed by endLine, while line writes text and ending in one
 * step. Number formatting is left to PdfFormat.
 */
#include "encoders/pdf/PdfContentStream.h"

#include "encoders/pdf/PdfFormat.h"

PdfContentStream &PdfContentStream::line(QByteArrayView text)
{
    m_bytes.append(text.data(), size_t(text.size()));
    m_bytes.append("\r\n", 2);
    return *this;
}

PdfContentStream &PdfContentStream::add(QByteArrayView text)
{
    m_bytes.append(text.data(), size_t(text.size()));
    return *this;
}

PdfContentStream &PdfContentStream::add(char c)
{
    m_bytes.push_back(c);
    return *this;
}

PdfContentStream &PdfContentStream::num(double value, int decimals)
{
    PdfFormat::appendFixed(m_bytes, value, decimals);
    return *this;
}

PdfContentStream &PdfContentStream::integer(long long value)
{
    PdfFormat::appendInt(m_bytes, value);
    return *this;
}

PdfContentStream &PdfContentStream::endLine()
{
    m_bytes.append("\r\n", 2);
    return *this;
}

void PdfContentStream::moveTo(double x, double y)
{
    // The operands come before the operator: moveTo(10, 20.5) appends "10.00 20.50 m" and CR LF.
    num(x).add(' ').num(y).add(" m").endLine();
}

void PdfContentStream::lineTo(double x, double y)
{
    num(x).add(' ').num(y).add(" l").endLine();
}

void PdfContentStream::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    num(x1).add(' ').num(y1).add(' ').num(x2).add(' ').num(y2).add(' ').num(x3).add(' ').num(y3).add(" c").endLine();
}
