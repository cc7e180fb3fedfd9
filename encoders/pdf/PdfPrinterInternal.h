#pragma once

// Small helpers shared by the parts of the PDF writer.
#include "encoders/pdf/PdfFormat.h"

#include <QByteArray>

#include <string>

namespace PdfPrinterInternal {

// A number with two decimals: coordinates, sizes, line widths.
inline QByteArray num2(double v)
{
    return PdfFormat::fixed(v, 2);
}

// "N 0 R", a reference to object N.
inline QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// One line of the file text, ended by CR LF.
inline void line(QByteArray &out, QByteArrayView text)
{
    out.append(text).append("\r\n", 2);
}

// The three components of a colour operator, each c/255 with three decimals.
inline QByteArray colorComponents(int r, int g, int b)
{
    std::string out;
    PdfFormat::appendFixed(out, r / 255.0, 3);
    out.push_back(' ');
    PdfFormat::appendFixed(out, g / 255.0, 3);
    out.push_back(' ');
    PdfFormat::appendFixed(out, b / 255.0, 3);
    return QByteArray(out.data(), qsizetype(out.size()));
}

}  // namespace PdfPrinterInternal
