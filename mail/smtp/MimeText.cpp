/*
 * Builds the text pieces of a mail message: base64 and uuencoded data, header values, body lines,
 * dates, boundaries, message identifiers and content types. Header text passes through one chain:
 * NeedsEncodedWords decides whether it can stay plain, charsetFor picks a charset for the whole
 * text, and encodeInCharset makes the bytes that go into the encoded words. The body takes another
 * way, through NormalizeBody, which settles line ends, line length and leading dots together. The
 * functions keep no state between calls; EmbedAttachments changes the message it is given.
 */
#include "mail/smtp/MimeText.h"

#include "platform/text/Windows1252.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char *const kMimeDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMimeMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// uuChars: value 0 is "`", values 1 to 63 the character of code 32 + value.
char uuChar(int value)
{
    // 32 + 0 would be a blank, so zero has a character of its own. Value 33 gives code 65, "A".
    return value == 0 ? '`' : char(32 + value);
}

bool hasCharAbove126(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() > 126)
            return true;
    return false;
}

}

namespace MimeText {

// Prefers a charset of one byte per character: "é" stays in iso-8859-1, a euro sign moves the
// whole text to windows-1252, and a single character outside that, such as a Cyrillic letter,
// moves it to utf-8.
QString charsetFor(const QString &text)
{
    bool latin1 = true;
    for (const QChar c : text) {
        if (c.unicode() <= 0xFF)
            continue;
        latin1 = false;
        if (Windows1252::toByte(c.unicode()) < 0)
            return QStringLiteral("utf-8");
    }
    return latin1 ? QStringLiteral("iso-8859-1") : QStringLiteral("windows-1252");
}

// Expects a name as charsetFor spells it, in lower case. Any name other than the two tested here
// is written as windows-1252.
QByteArray encodeInCharset(const QString &text, const QString &charset)
{
    if (charset == QLatin1String("utf-8"))
        return text.toUtf8();
    if (charset == QLatin1String("iso-8859-1"))
        return text.toLatin1();
    return ansiBytes(text);
}

QByteArray ansiBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = Windows1252::toByte(c.unicode());
        // One byte per UTF-16 unit, with "?" for a unit that has no byte, so the output is as long
        // as the text.
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QByteArray EncodeBase64Bytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray plain = bytes.toBase64();
    QByteArray out;
    // 60 bytes make 80 characters of base64, written as lines of 76 and 4 with a CR LF after each,
    // 84 in all. The last line gets its CR LF too, which the extra 4 leaves room for.
    out.reserve(plain.size() + plain.size() / 76 * 2 + 4);
    for (qsizetype at = 0; at < plain.size(); at += 76) {
        out.append(plain.constData() + at, std::min<qsizetype>(76, plain.size() - at));
        out.append("\r\n", 2);
    }
    return out;
}

QString EncodeBase64Text(const QString &text)
{
    // One unbroken line, unlike EncodeBase64Bytes, so it can stand inside a command or header.
    return QString::fromLatin1(ansiBytes(text).toBase64());
}

// Decodes groups of four characters into three bytes, each returned as the character of the same
// code. A character outside the alphabet makes the whole result empty, and that includes line
// breaks, so the text has to be a single line.
QString DecodeBase64String(const QString &text)
{
    QString out;
    for (qsizetype at = 0; at < text.size(); at += 4) {
        int values[4] = {0, 0, 0, 0};
        int count = 0; // characters of the group before its end
        bool ended = false;
        for (int i = 0; i < 4 && at + i < text.size(); ++i) {
            const QChar c = text[at + i];
            if (c == QLatin1Char('=')) {
                ended = true;
                break;
            }
            // strchr() also finds the closing NUL of the alphabet, so character 0 is ruled out
            // first. Characters from 128 up are ruled out because the cast to char could turn them
            // into a letter of the alphabet.
            const char *hit = c.unicode() < 128 && c.unicode() != 0
                                  ? std::strchr(kBase64Alphabet, char(c.unicode()))
                                  : nullptr;
            if (!hit)
                return {};
            values[i] = int(hit - kBase64Alphabet);
            ++count;
        }
        // "TWFu" has the values 19, 22, 5 and 46, which give 77, 97 and 110: "Man".
        const int bytes[3] = {(values[0] << 2) | (values[1] >> 4), ((values[1] & 15) << 4) | (values[2] >> 2),
                              ((values[2] & 3) << 6) | values[3]};
        // n characters carry n - 1 whole bytes: "TWE=" has three before its end and gives two
        // bytes, and a lone character gives none.
        for (int i = 0; i < count - 1; ++i)
            out.append(QChar(bytes[i] & 0xFF));
        if (ended)
            break;
    }
    return out;
}

QByteArray UUEncodeLine(const QByteArray &bytes)
{
    const qsizetype n = bytes.size();
    // The length has to fit in one character: 64 would come out as code 96, the same character
    // that stands for 0.
    if (n >= 64)
        return {};
    QByteArray out;
    out.append(uuChar(int(n)));
    for (qsizetype at = 0; at < n; at += 3) {
        const int inGroup = int(std::min<qsizetype>(3, n - at));
        const quint8 b0 = quint8(bytes[at]);
        const quint8 b1 = inGroup > 1 ? quint8(bytes[at + 1]) : 0;
        const quint8 b2 = inGroup > 2 ? quint8(bytes[at + 2]) : 0;
        // Three bytes are cut into four values of 6 bits. "Cat" (67, 97, 116) gives 16, 54, 5 and
        // 52, written "0V%T" after the length character "#".
        const int v[4] = {b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63};
        // One byte needs two characters and two bytes need three; "=" then fills the group up to
        // four.
        for (int i = 0; i < inGroup + 1; ++i)
            out.append(uuChar(v[i]));
        if (inGroup == 1)
            out.append("==");
        else if (inGroup == 2)
            out.append("=");
    }
    return out;
}

QString QuotedString(const QString &text)
{
    // RFC 5322 3.2.4: inside a quoted string a backslash and a double quote
    // are written after a backslash.
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// DEL, code 127, counts as well, while a tab is the one control character that may stay.
bool NeedsEncodedWords(const QString &text)
{
    // Characters beyond ASCII, and control characters: a line break written
    // as it is would end the header line and start another.
    for (const QChar c : text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return true;
    return false;
}

QString EncodeParameterText(const QString &text)
{
    if (!NeedsEncodedWords(text))
        return QuotedString(text);
    // One encoded word inside the quotes: how mail programs write a file name
    // beyond ASCII, and what they read back.
    const QString charset = charsetFor(text);
    // Base64 and the charset names contain neither a quote nor a backslash, so nothing here needs
    // escaping.
    return QLatin1Char('"') + QStringLiteral("=?") + charset.toUpper() + QStringLiteral("?B?")
        + QString::fromLatin1(encodeInCharset(text, charset).toBase64()) + QStringLiteral("?=\"");
}

QString EncodeHeaderText(const QString &text, bool quote)
{
    if (!NeedsEncodedWords(text))
        return quote ? QuotedString(text) : text;
    // RFC 2047 section 4.1: "B" encoded words, one per piece of 42 characters
    // (at most 75 characters a word), each on a line of its own.
    const QString charset = charsetFor(text);
    const QString prefix = QStringLiteral("=?") + charset.toUpper() + QStringLiteral("?B?");
    QStringList words;
    qsizetype at = 0;
    while (at < text.size()) {
        // In a one-byte charset 42 characters become 56 of base64. With the 17 of
        // "=?WINDOWS-1252?B?" before and "?=" after, that makes 75. When a surrogate pair would be
        // split, the piece shrinks to 41 and the pair starts the next word, so the loop still
        // moves on.
        qsizetype take = std::min<qsizetype>(42, text.size() - at);
        // A character outside the basic plane stays whole in one word.
        if (at + take < text.size() && text[at + take - 1].isHighSurrogate())
            --take;
        const QByteArray bytes = encodeInCharset(text.mid(at, take), charset);
        words << prefix + QString::fromLatin1(bytes.toBase64()) + QStringLiteral("?=");
        at += take;
    }
    // The tab marks the next line as a continuation of the same header. Readers drop the white
    // space between neighbouring encoded words, so the text joins up without a gap.
    return words.join(QStringLiteral("\r\n\t"));
}

QString NormalizeBody(const QString &text)
{
    if (text.isEmpty())
        return text;
    // SMTP carries lines ending in CR LF only (RFC 5321 2.3.8): breaks written
    // as CR LF, CR or LF alike become CR LF.
    QString unified = text;
    // CR LF has to go first: replacing single CRs before it would turn each CR LF into two line
    // breaks.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = unified.split(QLatin1Char('\n'));
    QStringList out;
    out.reserve(lines.size());
    const auto stuffed = [](const QString &line) {
        // RFC 5321 4.5.2: a line that begins with "." gets one more.
        return line.startsWith(QLatin1Char('.')) ? QLatin1Char('.') + line : line;
    };
    for (const QString &line : lines) {
        // The first piece gets its extra dot here, before the length is measured, and first keeps
        // it from getting another one below. Later pieces begin lines of their own, so each is
        // checked for a leading dot when it is written.
        QString rest = stuffed(line);
        bool first = true;
        // RFC 5321 4.5.3.1.6: at most 998 characters a line.
        while (rest.size() > 998) {
            // Cuts after the last blank among the first 998 characters: a blank at index 900 gives
            // a piece of 901 that keeps it, so no text is lost. Without a blank the cut falls at
            // 998.
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), 997);
            const qsizetype cut = blank >= 0 ? blank + 1 : 998;
            out << (first ? rest.left(cut) : stuffed(rest.left(cut)));
            rest = rest.mid(cut);
            first = false;
        }
        out << (first ? rest : stuffed(rest));
    }
    return out.join(QLatin1String("\r\n"));
}

QString TimeZoneText(int offsetSeconds)
{
    // Sign and size are handled apart, since dividing a negative number would put a minus into
    // both halves: -12600 seconds are -210 minutes, written "-0330". Zero gets a plus sign.
    const int minutes = offsetSeconds / 60;
    const int magnitude = std::abs(minutes);
    return QStringLiteral("%1%2%3")
        .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

QString BuildDateText(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and % 7 moves Sunday to index 0. The
    // date has to be valid, because month() is 0 for an invalid one and the index would fall
    // before the table.
    return QStringLiteral("%1, %2 %3 %4 %5 %6")
        .arg(QLatin1String(kMimeDayNames[d.dayOfWeek() % 7]))
        .arg(d.day())
        .arg(QLatin1String(kMimeMonthNames[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.toString(QStringLiteral("HH:mm:ss")))
        .arg(TimeZoneText(local.offsetFromUtc()));
}

QString BuildBoundary(const QDateTime &local)
{
    const qint64 day = local.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay();
    // The time as a fraction of the day in units of 1/100000000: noon is 50000000, written
    // "02FAF080". A millisecond is about 1.16 units, so different milliseconds of a day give
    // different boundaries, but two calls within the same one give the same.
    const auto fraction = qint64(std::llround(local.time().msecsSinceStartOfDay() / 86400000.0 * 100000000.0));
    return QStringLiteral("----_=_NextPart_000_%1.%2")
        .arg(QString::number(day, 16).toUpper(), 8, QLatin1Char('0'))
        .arg(QString::number(fraction, 16).toUpper(), 8, QLatin1Char('0'));
}

QString BuildMessageId(const QDateTime &utc, const QString &host)
{
    // The time is written as it is handed in, without conversion, so the caller passes UTC. These
    // 17 digits and the 20 random characters together keep identifiers apart.
    QString id = utc.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('.');
    // The first 61 characters of the base64 alphabet: letters and the digits 0 to 8.
    for (int i = 0; i < 20; ++i)
        id.append(QLatin1Char(kBase64Alphabet[QRandomGenerator::global()->bounded(61)]));
    return id + QLatin1Char('@') + host;
}

QString NormalizeContentBase(const QString &value)
{
    if (value.isEmpty())
        return value;
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!out.contains(QLatin1String("http://"), Qt::CaseInsensitive))
        out.prepend(QLatin1String("http://"));
    if (!out.endsWith(QLatin1Char('/')))
        out.append(QLatin1Char('/'));
    return out;
}

QString GetContentType(const QString &fileName, const QString &defaultType)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return defaultType;
    const QString extension = fileName.mid(dot);
    if (extension.size() < 2)
        return defaultType;
    static const QMimeDatabase db;
    // The lookup sees only the last extension behind a neutral name, so "a.tar.gz" is judged by
    // ".gz" and the rest of the file name has no influence.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("x") + extension);
    // The database answers with its default type when it does not know the extension; the caller's
    // own default is used instead.
    if (types.isEmpty() || types.first().isDefault())
        return defaultType;
    return types.first().name();
}

// Turns references to attached files inside HTML tags into "cid:" references and marks in
// embedded, by the same index, which files were found. With the name "logo.gif",
// src="pics/logo.gif" becomes src="cid:logo.gif": the folder is dropped and the name takes the
// spelling of the list.
bool EmbedAttachments(QString &message, const QStringList &fileNames, QList<bool> &embedded)
{
    embedded = QList<bool>(fileNames.size(), false);
    bool any = false;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        const QString &name = fileNames[i];
        // An empty name would match everywhere without moving the search on, and the loop would
        // not end.
        if (name.isEmpty())
            continue;
        qsizetype from = 0;
        for (;;) {
            const qsizetype p = message.indexOf(name, from, Qt::CaseInsensitive);
            if (p < 0)
                break;
            // The name counts only between a "<" and the first ">" after it, with a "=" between
            // that "<" and the name. The same name in plain text is left as it is.
            const qsizetype a = message.lastIndexOf(QLatin1Char('<'), p);
            const qsizetype b = a >= 0 ? message.indexOf(QLatin1Char('>'), a) : -1;
            const qsizetype e = message.lastIndexOf(QLatin1Char('='), p);
            if (a >= 0 && b >= 0 && a < p && p < b && e > a) {
                // Inside a tag: the attribute value from its opening quote (or
                // from the "=" when it has none) up to the name becomes "cid:".
                const qsizetype q = message.indexOf(QLatin1Char('"'), e);
                const qsizetype keep = (q > e && q < p) ? q + 1 : e + 1;
                message = message.left(keep) + QLatin1String("cid:") + name + message.mid(p + name.size());
                embedded[i] = true;
                any = true;
                // Goes on behind the "cid:" (4 characters) and the name just written, so the
                // replacement is not found again.
                from = keep + 4 + name.size();
            } else {
                from = p + name.size();
            }
        }
    }
    return any;
}

QString fileNameOfPath(const QString &path)
{
    // The later of the two separators counts. Without either, both are -1 and the whole text is
    // returned; a path that ends in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}
