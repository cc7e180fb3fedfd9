#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Lexical helpers of the PDF file format (ISO 32000-1, 7.3): numbers, literal
// strings, text strings and the single-byte text encoding of the standard fonts.
namespace PdfFormat {

// A real number with exactly `decimals` decimals, "." as separator, no grouping,
// a leading "-" only when the written value is not zero.
void appendFixed(std::string &out, double value, int decimals);
QByteArray fixed(double value, int decimals);
// A whole number in decimal.
void appendInt(std::string &out, long long value);
void appendInt(QByteArray &out, long long value);

// The shortest decimal text that reads back as the same double ("595.28", "842").
void appendShortest(std::string &out, double value);
void appendShortest(QByteArray &out, double value);
QByteArray shortest(double value);

// Windows-1252, the byte encoding of WinAnsiEncoding (ISO 32000-1, D.2) for the
// characters it has; every other character becomes "?".
QByteArray toWinAnsi(QStringView text);
// One character's Windows-1252 code, or 0 when it has none.
unsigned char winAnsiCode(char16_t c);

// Escapes a byte string for a literal string (7.3.4.2): "\" , "(" and ")" get a
// backslash in front; nothing else changes.
void appendEscaped(std::string &out, QByteArrayView bytes);
void appendEscaped(QByteArray &out, QByteArrayView bytes);
QByteArray escaped(QByteArrayView bytes);

// A text string (7.9.2.2) for the document information and outline titles:
// a literal string when the text is plain printable ASCII, otherwise UTF-16BE
// with its byte order mark written as a hexadecimal string.
QByteArray textString(QStringView text);

}  // namespace PdfFormat
