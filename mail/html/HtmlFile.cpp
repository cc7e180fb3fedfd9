/*
 * Turns a page text into the bytes of a Windows code page and saves them. write takes the code
 * page from the page's own charset text, encodes the page plus CR LF and replaces the file through
 * QSaveFile. Each encode call has its own encoder, whose cache keeps the bytes of every non-ASCII
 * character already met.
 */
#include "mail/html/HtmlFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace HtmlFile {

namespace {

// Encodes code points one at a time and checks each by decoding it back, so
// that a "best fit" substitute of the converter (Ā written as A) counts as
// not held, as does the converter's own substitution character.
class HtmlCodePageEncoder
{
public:
    // A name without a converter raises no error here; bytesOf then writes a reference for each
    // non-ASCII character.
    explicit HtmlCodePageEncoder(int codePage)
        : m_name(QByteArray("windows-") + QByteArray::number(codePage))
    {
    }

    QByteArray encode(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size() + text.size() / 8);
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            // ASCII is copied as it stands, so markup never reaches the converter.
            if (c < 0x80) {
                out.append(char(c));
                continue;
            }
            char32_t cp = c;
            qsizetype len = 1;
            // The units D83D DE00 are joined to code point 128512 with len 2.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
                len = 2;
            }
            out.append(bytesOf(cp, QStringView(text).mid(i, len)));
            i += len - 1;
        }
        return out;
    }

private:
    QByteArray bytesOf(char32_t cp, QStringView chars)
    {
        auto it = m_cache.constFind(cp);
        if (it != m_cache.constEnd())
            return *it;
        QByteArray bytes;
        QStringEncoder enc(m_name.constData(), QStringConverter::Flag::Stateless);
        QStringDecoder dec(m_name.constData(), QStringConverter::Flag::Stateless);
        // The converters are new for each code point, so no error flag carries over from an
        // earlier one.
        if (enc.isValid() && dec.isValid() && !QChar::isSurrogate(cp)) {
            const QByteArray b = enc.encode(chars);
            if (!enc.hasError() && !b.isEmpty()) {
                const QString back = dec.decode(b);
                if (!dec.hasError() && back == chars)
                    bytes = b;
            }
        }
        // In 1252, Ā (U+0100) fails the round trip and becomes &#256;.
        if (bytes.isEmpty())
            bytes = "&#" + QByteArray::number(quint32(cp)) + ';';
        m_cache.insert(cp, bytes);
        return bytes;
    }

    QByteArray m_name;
    QHash<char32_t, QByteArray> m_cache;
};

}

QByteArray encode(const QString &text, int codePage)
{
    HtmlCodePageEncoder e(codePage);
    return e.encode(text);
}

int declaredCodePage(const QString &page)
{
    // The first match anywhere in the text decides, and the match is case-sensitive.
    static const QRegularExpression re(QStringLiteral("charset=windows-(\\d+)"));
    const auto m = re.match(page);
    return m.hasMatch() ? m.captured(1).toInt() : 1252;
}

bool write(const QString &path, const QString &page, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The result is not tested here because QSaveFile remembers a write error and commit then
    // fails.
    f.write(encode(page + QStringLiteral("\r\n"), declaredCodePage(page)));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}
