#pragma once
// The text rules of an Internet mail message as the mail client writes it:
// base64 (RFC 2045 6.8) and the client's uuencode lines, header words
// (RFC 2047), the body's line rules (RFC 5321 4.5.2 and 4.5.3.1.6), the Date
// value (RFC 5322 3.3), the Message-ID, the boundary text (RFC 2046 5.1.1),
// content types, and pictures of an HTML text turned into references to the
// message's own parts (RFC 2392).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace MimeText {

// The character set a text goes out in: ISO-8859-1 when every character fits
// it, windows-1252 for the few more characters that code page has (the euro
// sign, typographic quotes), UTF-8 for any other text.
QString charsetFor(const QString &text);
QByteArray encodeInCharset(const QString &text, const QString &charset);

// The bytes of a text in the program's single-byte code page (windows-1252);
// a character without a byte there becomes "?".
QByteArray ansiBytes(const QString &text);

// Base64 with CR LF after every 76 characters and at the end.
QByteArray EncodeBase64Bytes(const QByteArray &bytes);
// Base64 of the text's single-byte form, on one line; empty for an empty text.
QString EncodeBase64Text(const QString &text);
// One character per decoded byte; empty when a character is outside the
// base64 alphabet (a blank included).
QString DecodeBase64String(const QString &text);
// One uuencode line (no line break) of up to 45 bytes; empty for 64 or more.
QByteArray UUEncodeLine(const QByteArray &bytes);

// A header value: a text with a character above 126 or a control character
// (CR and LF included) becomes encoded words of 42 characters each, joined by
// CR LF and a tab; a plain text is returned as it is, or as a quoted string
// (QuotedString) when quote is true.
QString EncodeHeaderText(const QString &text, bool quote);
// Whether a header text needs encoded words (see EncodeHeaderText).
bool NeedsEncodedWords(const QString &text);
// The text in double quotes, with backslashes and double quotes escaped.
QString QuotedString(const QString &text);
// A parameter value (a file name in name= and filename=): a quoted string,
// holding one encoded word when the text needs encoding.
QString EncodeParameterText(const QString &text);

// The message text with every line break as CR LF, a "." doubled at the start
// of a line, and lines longer than 998 characters broken after their last blank
// (or after 998 characters when there is none).
QString NormalizeBody(const QString &text);

// The offset from UTC as a sign and four digits: +0200, -0500, +0530, -0330.
QString TimeZoneText(int offsetSeconds);
// "Sun, 5 Jan 2025 09:03:07 +0200" for a local time.
QString BuildDateText(const QDateTime &local);
// "----_=_NextPart_000_" + day number and time of day in hexadecimal.
QString BuildBoundary(const QDateTime &local);
// The UTC time to the millisecond, ".", 20 random characters, "@" and host.
QString BuildMessageId(const QDateTime &utc, const QString &host);

// A base address with forward slashes, "http://" in front and "/" at the end.
QString NormalizeContentBase(const QString &value);

// The content type of a file name's extension, or defaultType.
QString GetContentType(const QString &fileName, const QString &defaultType);

// Turns each reference of an HTML text's tags to an attachment's file name
// into "cid:" and the name; embedded gets one flag per name. True when any
// attachment is referred to.
bool EmbedAttachments(QString &message, const QStringList &fileNames, QList<bool> &embedded);

// A file name from a path written with "/" or "\".
QString fileNameOfPath(const QString &path);

}
