/*
 * Splits a response into tokens, one per call, and checks along the way that it is well-formed.
 * next() first settles what an earlier call left behind (a stop, or the end still owed by an
 * empty-element tag), then passes the position to the reader for the markup or text found there;
 * on success a reader moves the position past what it took. The stack of open names pairs the tags
 * and tells whether the position is inside the root element. Faults go through fail(), which ends
 * the reading for good, so a caller loops until atEnd() and then asks hasError().
 */
#include "accounting/qbxml/ResponseTokenizer.h"

#include <array>

namespace modQuickBooks {

namespace {

// ASCII characters that may start a name, and that may stand in one.
constexpr quint8 TokNameStart = 1;
// A character may carry both bits. A letter has 3 and a digit only this one, so a digit can
// continue a name but not begin it.
constexpr quint8 TokNameChar = 2;

// Indexed by the character itself, so the index must be below 128; the users test that first.
// Entries not set here stay 0 and end a name.
constexpr std::array<quint8, 128> tokAsciiClasses = [] {
    std::array<quint8, 128> t{};
    for (int c = 'A'; c <= 'Z'; ++c)
        t[size_t(c)] = TokNameStart | TokNameChar;
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = TokNameStart | TokNameChar;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = TokNameChar;
    t[size_t('_')] = TokNameStart | TokNameChar;
    t[size_t(':')] = TokNameStart | TokNameChar;
    t[size_t('-')] = TokNameChar;
    t[size_t('.')] = TokNameChar;
    return t;
}();

// Only these four count as blanks. A no-break space, for example, is ordinary text and makes a
// text non-blank.
constexpr bool tokIsBlank(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

// The length is compared first, so the loop cannot run past end when less text is left than it
// looks for.
bool tokStartsWith(const char16_t *p, const char16_t *end, QStringView what)
{
    if (end - p < what.size())
        return false;
    for (qsizetype i = 0; i < what.size(); ++i)
        if (p[i] != what[i].unicode())
            return false;
    return true;
}

// Judges the number of a character reference, where a surrogate such as 0xD800 can be spelled out
// in digits. charLength() judges the UTF-16 units of the text itself.
bool tokIsXmlCodePoint(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A code point above 0xFFFF takes two units: 0x1F600 is appended as 0xD83D, 0xDE00. The caller has
// already checked that c is a valid character.
void tokAppendCodePoint(QString &out, char32_t c)
{
    if (c < 0x10000) {
        out += QChar(char16_t(c));
    } else {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    }
}

}

// m_begin stays in front of a byte-order mark, so the mark counts as a column in error positions
// on the first line.
ResponseTokenizer::ResponseTokenizer(QStringView text)
    : m_begin(text.utf16()), m_end(text.utf16() + text.size()), m_pos(text.utf16())
{
    // A byte-order mark may lead the text.
    if (m_pos != m_end && *m_pos == 0xFEFF)
        ++m_pos;
    m_open.reserve(16);
    m_attributes.reserve(8);
}

// Every refusal ends here. m_atEnd makes later calls of next() repeat Invalid, and an owed
// EndElement is dropped so that it cannot follow the error. Only the place is kept; line and
// column are worked out when asked for.
ResponseTokenizer::Token ResponseTokenizer::fail(const QString &message, const char16_t *at)
{
    m_error = message;
    m_errorAt = at;
    m_atEnd = true;
    m_pendingEnd = false;
    return m_token = Token::Invalid;
}

qsizetype ResponseTokenizer::lineNumber() const
{
    // Without an error there is no place to report, and 0 cannot be mistaken for a line, since
    // lines count from 1.
    if (!m_errorAt)
        return 0;
    qsizetype line = 1;
    for (const char16_t *p = m_begin; p < m_errorAt; ++p)
        if (*p == u'\n' || (*p == u'\r' && (p + 1 == m_end || p[1] != u'\n')))
            ++line;
    return line;
}

qsizetype ResponseTokenizer::columnNumber() const
{
    if (!m_errorAt)
        return 0;
    // Walks back to the character after the last line end. The result counts UTF-16 units, so a
    // surrogate pair earlier in the line adds 2.
    const char16_t *p = m_errorAt;
    while (p > m_begin && p[-1] != u'\n' && p[-1] != u'\r')
        --p;
    return m_errorAt - p + 1;
}

// The caller must make sure that p is not at the end, since *p is read at once.
int ResponseTokenizer::charLength(const char16_t *p) const
{
    const char16_t c = *p;
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r' ? 1 : 0;
    if (c < 0xD800)
        return 1;
    // A high surrogate is good only with a low one right behind it; the pair is taken as one
    // character of length 2. A low surrogate met on its own is refused below.
    if (c < 0xDC00)
        return p + 1 < m_end && p[1] >= 0xDC00 && p[1] < 0xE000 ? 2 : 0;
    if (c < 0xE000)
        return 0;
    return c >= 0xFFFE ? 0 : 1;
}

bool ResponseTokenizer::skipBlanks()
{
    const char16_t *start = m_pos;
    while (m_pos != m_end && tokIsBlank(*m_pos))
        ++m_pos;
    return m_pos != start;
}

// Moves m_pos and sets name only on success, so after a failure the caller still stands where the
// name should have begun.
bool ResponseTokenizer::readName(QStringView &name)
{
    const char16_t *start = m_pos;
    const char16_t *p = m_pos;
    bool first = true;
    while (p != m_end) {
        const char16_t c = *p;
        if (c < 0x80) {
            const quint8 cls = tokAsciiClasses[c];
            // The first character needs the start bit and later ones the other: "a2" is read
            // whole, while "2a" fails at once.
            if (!(cls & (first ? TokNameStart : TokNameChar)))
                break;
            ++p;
        } else {
            // Characters beyond ASCII: any XML character that is not a blank
            // or markup may stand in a name.
            const int n = charLength(p);
            // A character XML does not allow ends the name rather than failing here; the caller
            // then finds it in place of the blank, "=" or ">" it expects.
            if (n == 0)
                break;
            p += n;
        }
        first = false;
    }
    if (p == start)
        return false;
    name = QStringView(start, p);
    m_pos = p;
    return true;
}

// Used for text and for attribute values alike. On failure the error is already set through
// fail(), so callers only have to return m_token.
bool ResponseTokenizer::readReference(const char16_t *&p, QString &out)
{
    // Errors point at the "&" itself, which is one before p.
    const char16_t *at = p - 1;
    if (p != m_end && *p == u'#') {
        ++p;
        // Only a small x marks hexadecimal. After a capital X the number is read as decimal, and
        // the X is refused as a non-digit.
        const bool hex = p != m_end && *p == u'x';
        if (hex)
            ++p;
        char32_t value = 0;
        const char16_t *digits = p;
        while (p != m_end && *p != u';') {
            const char16_t c = *p;
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0) {
                fail(QStringLiteral("A character reference holds something other than digits."), at);
                return false;
            }
            value = value * (hex ? 16 : 10) + char32_t(d);
            // Tested after each digit, so the value never grows enough to overflow 32 bits however
            // many digits follow. "&#x41;" goes 4, then 4 * 16 + 1 = 65, which is "A".
            if (value > 0x10FFFF) {
                fail(QStringLiteral("A character reference names no character."), at);
                return false;
            }
            ++p;
        }
        // Also catches a reference without digits, such as "&#;", and numbers like 0 or a
        // surrogate that lie below the limit but are no XML characters.
        if (p == m_end || p == digits || !tokIsXmlCodePoint(value)) {
            fail(p == m_end ? QStringLiteral("A character reference is not closed with \";\".")
                            : QStringLiteral("A character reference names a character XML does not allow."),
                 at);
            return false;
        }
        ++p;
        tokAppendCodePoint(out, value);
        return true;
    }
    // readName() works on m_pos, so the position is lent to it and put back; the caller decides
    // when to move on.
    const char16_t *saved = m_pos;
    m_pos = p;
    QStringView name;
    const bool named = readName(name);
    p = m_pos;
    m_pos = saved;
    if (!named || p == m_end || *p != u';') {
        fail(QStringLiteral("An \"&\" does not start a reference; write it as \"&amp;\"."), at);
        return false;
    }
    ++p;
    if (name == u"amp")
        out += QLatin1Char('&');
    else if (name == u"lt")
        out += QLatin1Char('<');
    else if (name == u"gt")
        out += QLatin1Char('>');
    else if (name == u"quot")
        out += QLatin1Char('"');
    else if (name == u"apos")
        out += QLatin1Char('\'');
    else {
        fail(QStringLiteral("The response refers to the entity \"%1\", which is not read.").arg(name), at);
        return false;
    }
    return true;
}

bool ResponseTokenizer::isWhitespace() const
{
    return m_token == Token::Characters && m_textIsBlank;
}

// Values are decoded on each call, not when the tag is read. The attributes stay until the next
// start tag is read, so they can still be asked for at the tokens in between.
QString ResponseTokenizer::attribute(QStringView name) const
{
    for (const Attribute &a : m_attributes) {
        if (a.name != name)
            continue;
        if (a.plain)
            return a.raw.toString();
        QString out;
        out.reserve(a.raw.size());
        const char16_t *p = a.raw.utf16();
        const char16_t *end = p + a.raw.size();
        while (p != end) {
            const char16_t c = *p++;
            if (c == u'&') {
                // Checked when the tag was read, so it cannot fail here.
                const_cast<ResponseTokenizer *>(this)->readReference(p, out);
            } else if (c == u'\r') {
                // CR LF gives one space, not two. A line end written as a reference, such as
                // "&#10;", took the branch above and stays a line end.
                out += QLatin1Char(' ');
                if (p != end && *p == u'\n')
                    ++p;
            } else if (c == u'\n' || c == u'\t') {
                out += QLatin1Char(' ');
            } else {
                out += QChar(c);
            }
        }
        // A null string means that the attribute is missing, so a value that was found must not be
        // null.
        if (out.isNull())
            out = QLatin1String("");
        return out;
    }
    return {};
}

bool ResponseTokenizer::readXmlDeclaration()
{
    // m_pos stands after "<?xml" and a blank.
    const auto bad = [this] {
        fail(QStringLiteral("The XML declaration at the start of the response is malformed."));
        return false;
    };
    // Reads one name="value" pair of the declaration. The value may hold only ASCII name
    // characters; an empty one passes here and is refused by the checks on each name.
    const auto pseudoAttribute = [this](QStringView &name, QStringView &value) {
        if (!readName(name))
            return false;
        skipBlanks();
        if (m_pos == m_end || *m_pos != u'=')
            return false;
        ++m_pos;
        skipBlanks();
        if (m_pos == m_end || (*m_pos != u'"' && *m_pos != u'\''))
            return false;
        const char16_t quote = *m_pos++;
        const char16_t *start = m_pos;
        while (m_pos != m_end && *m_pos != quote) {
            const char16_t c = *m_pos;
            if (c >= 0x80 || !(tokAsciiClasses[c] & TokNameChar))
                return false;
            ++m_pos;
        }
        if (m_pos == m_end)
            return false;
        value = QStringView(start, m_pos);
        ++m_pos;
        return true;
    };
    QStringView name, value;
    skipBlanks();
    // version must come first. At least three characters are asked for, so "1." is refused, while
    // "1.0" and "1.1" pass with the digit check below.
    if (!pseudoAttribute(name, value) || name != u"version" || !value.startsWith(u"1.") || value.size() < 3)
        return bad();
    for (qsizetype i = 2; i < value.size(); ++i)
        if (value[i] < u'0' || value[i] > u'9')
            return bad();
    // The stage only rises, which enforces the order: encoding after standalone, or either of them
    // twice, is refused.
    int stage = 0; // 1 after encoding, 2 after standalone
    for (;;) {
        const bool blank = skipBlanks();
        if (tokStartsWith(m_pos, m_end, u"?>")) {
            m_pos += 2;
            return true;
        }
        // The blank is required between pairs but not before "?>", which is why it is looked at
        // only here.
        if (!blank || !pseudoAttribute(name, value))
            return bad();
        if (name == u"encoding" && stage == 0) {
            if (value.isEmpty() || !((value[0] >= u'A' && value[0] <= u'Z') || (value[0] >= u'a' && value[0] <= u'z')))
                return bad();
            stage = 1;
        } else if (name == u"standalone" && stage < 2) {
            if (value != u"yes" && value != u"no")
                return bad();
            stage = 2;
        } else {
            return bad();
        }
    }
}

ResponseTokenizer::Token ResponseTokenizer::next()
{
    // An error repeats for ever. A normal end, and a document type declaration too, is followed by
    // EndDocument on each further call.
    if (m_atEnd)
        return m_token = (m_token == Token::Invalid ? Token::Invalid : Token::EndDocument);
    // "<a/>" gives StartElement and then, from here, EndElement. m_name still holds the name of
    // the tag, and nothing is popped because such a tag was never pushed.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        if (m_open.empty())
            m_rootClosed = true;
        return m_token = Token::EndElement;
    }
    // Tried only before the first token. The blank after "<?xml" tells the declaration from an
    // instruction such as "<?xml-stylesheet", and the length test keeps m_pos[5] inside the text.
    if (m_token == Token::NoToken && tokStartsWith(m_pos, m_end, u"<?xml") && m_end - m_pos > 5 && tokIsBlank(m_pos[5])) {
        m_pos += 6;
        if (!readXmlDeclaration())
            return m_token;
    }
    if (m_open.empty()) {
        // Before and after the root element: blanks, comments and
        // processing instructions only.
        skipBlanks();
        if (m_pos == m_end) {
            if (!m_rootClosed)
                return fail(m_seenRoot ? QStringLiteral("The response ends before its root element is complete.")
                                       : QStringLiteral("The response holds no element."));
            m_atEnd = true;
            return m_token = Token::EndDocument;
        }
        if (*m_pos != u'<')
            return fail(m_rootClosed ? QStringLiteral("Text follows the end of the root element.")
                                     : QStringLiteral("The response does not start with an element."));
        return readMarkup();
    }
    // m_open.back() is the innermost element still open, so the message names the one whose end
    // tag was due next.
    if (m_pos == m_end)
        return fail(QStringLiteral("The response ends inside the element <%1>.").arg(m_open.back()));
    return *m_pos == u'<' ? readMarkup() : readText();
}

ResponseTokenizer::Token ResponseTokenizer::readMarkup()
{
    // m_pos stands on '<'.
    const char16_t *p = m_pos + 1;
    if (p == m_end)
        return fail(QStringLiteral("The response ends inside a tag."));
    switch (*p) {
    case u'/':
        return readEndTag();
    case u'?':
        return readProcessingInstruction();
    case u'!':
        if (tokStartsWith(p, m_end, u"!--"))
            return readComment();
        if (tokStartsWith(p, m_end, u"![CDATA[")) {
            if (m_open.empty())
                return fail(QStringLiteral("A CDATA section stands outside the root element."));
            return readCData();
        }
        // Stops the reading without an error: hasError() stays false, so the caller has to look
        // for the DTD token itself.
        if (tokStartsWith(p, m_end, u"!DOCTYPE")) {
            m_atEnd = true;
            return m_token = Token::DTD;
        }
        return fail(QStringLiteral("The response holds a declaration that is not read."));
    default:
        return readStartTag();
    }
}

ResponseTokenizer::Token ResponseTokenizer::readStartTag()
{
    const char16_t *tag = m_pos;
    if (m_rootClosed)
        return fail(QStringLiteral("A second root element follows the end of the first."));
    ++m_pos;
    if (!readName(m_name))
        return fail(QStringLiteral("A \"<\" does not start a tag; write it as \"&lt;\"."), tag);
    // Cleared only after the name was read, and before the first attribute, so the duplicate check
    // sees this tag alone.
    m_attributes.clear();
    for (;;) {
        const bool blank = skipBlanks();
        if (m_pos == m_end)
            return fail(QStringLiteral("The response ends inside the tag <%1>.").arg(m_name), tag);
        if (*m_pos == u'>') {
            ++m_pos;
            m_open.push_back(m_name);
            break;
        }
        // The "/" must be followed directly by ">". The element is not pushed on m_open;
        // m_pendingEnd makes the next call close it.
        if (*m_pos == u'/') {
            if (m_pos + 1 == m_end || m_pos[1] != u'>')
                return fail(QStringLiteral("The tag <%1> is malformed.").arg(m_name));
            m_pos += 2;
            m_pendingEnd = true;
            break;
        }
        Attribute a;
        // Attributes must be separated by blanks: a="1"b="2" is refused although both could be
        // read.
        if (!blank || !readName(a.name))
            return fail(QStringLiteral("The tag <%1> is malformed.").arg(m_name));
        skipBlanks();
        if (m_pos == m_end || *m_pos != u'=')
            return fail(QStringLiteral("The attribute \"%1\" has no value.").arg(a.name));
        ++m_pos;
        skipBlanks();
        if (m_pos == m_end || (*m_pos != u'"' && *m_pos != u'\''))
            return fail(QStringLiteral("The value of the attribute \"%1\" is not quoted.").arg(a.name));
        const char16_t quote = *m_pos++;
        const char16_t *start = m_pos;
        while (m_pos != m_end && *m_pos != quote) {
            const char16_t c = *m_pos;
            if (c == u'<')
                return fail(QStringLiteral("The value of the attribute \"%1\" holds a \"<\".").arg(a.name));
            if (c == u'&') {
                ++m_pos;
                // The reference is expanded only to check it, and the result is thrown away.
                // attribute() relies on this check when it expands the value later.
                QString scratch;
                const char16_t *p = m_pos;
                if (!readReference(p, scratch))
                    return m_token;
                m_pos = p;
                a.plain = false;
                continue;
            }
            // These characters are allowed but have to read as spaces, so the value can no longer
            // be handed out as written.
            if (c == u'\t' || c == u'\n' || c == u'\r')
                a.plain = false;
            const int n = charLength(m_pos);
            if (n == 0)
                return fail(QStringLiteral("The response holds a character XML does not allow."));
            m_pos += n;
        }
        if (m_pos == m_end)
            return fail(QStringLiteral("The response ends inside the tag <%1>.").arg(m_name), tag);
        a.raw = QStringView(start, m_pos);
        ++m_pos;
        // Names are compared as written, prefix included, before the new attribute joins the list.
        for (const Attribute &other : m_attributes)
            if (other.name == a.name)
                return fail(QStringLiteral("The tag <%1> gives the attribute \"%2\" twice.").arg(m_name, a.name), tag);
        m_attributes.push_back(a);
    }
    m_seenRoot = true;
    return m_token = Token::StartElement;
}

ResponseTokenizer::Token ResponseTokenizer::readEndTag()
{
    const char16_t *tag = m_pos;
    m_pos += 2;
    QStringView name;
    // The name must follow "</" directly; blanks are accepted only after it, as in "</a >".
    if (!readName(name))
        return fail(QStringLiteral("An end tag lacks its name."), tag);
    skipBlanks();
    if (m_pos == m_end || *m_pos != u'>')
        return fail(QStringLiteral("The end tag </%1> is malformed.").arg(name), tag);
    ++m_pos;
    if (m_open.empty())
        return fail(QStringLiteral("The end tag </%1> closes no element.").arg(name), tag);
    if (m_open.back() != name)
        return fail(QStringLiteral("The end tag </%1> does not match the start tag <%2>.").arg(name, m_open.back()), tag);
    m_open.pop_back();
    if (m_open.empty())
        m_rootClosed = true;
    m_name = name;
    return m_token = Token::EndElement;
}

// Handles the common case without a copy, and goes over to a buffer at the first character whose
// result differs from what is written. The check for blanks carries over from one loop to the
// other.
ResponseTokenizer::Token ResponseTokenizer::readText()
{
    const char16_t *start = m_pos;
    const char16_t *p = m_pos;
    bool blank = true;
    // Plain text is handed out as a view of the response; a reference or a
    // carriage return makes a copy.
    for (;;) {
        // The end of the input also closes the text. The text is delivered first, and the next
        // call reports the element left open.
        if (p == m_end || *p == u'<') {
            m_text = QStringView(start, p);
            m_textIsBlank = blank;
            m_pos = p;
            return m_token = Token::Characters;
        }
        const char16_t c = *p;
        if (c > u' ' && c < 0xD800 && c != u'&' && c != u']') {
            blank = false;
            ++p;
        } else if (c == u' ' || c == u'\n' || c == u'\t') {
            ++p;
        } else if (c == u']') {
            if (m_end - p >= 3 && p[1] == u']' && p[2] == u'>')
                return fail(QStringLiteral("The text holds \"]]>\"."), p);
            blank = false;
            ++p;
        } else if (c >= 0xD800) {
            const int n = charLength(p);
            if (n == 0)
                return fail(QStringLiteral("The response holds a character XML does not allow."), p);
            blank = false;
            p += n;
        } else if (c == u'&' || c == u'\r') {
            break;
        } else {
            return fail(QStringLiteral("The response holds a character XML does not allow."), p);
        }
    }
    // The part already scanned is copied first; the second loop goes on from p. The other buffer
    // keeps the previous copied text alive for one more token.
    QString &buffer = freshBuffer();
    buffer.append(QStringView(start, p));
    while (p != m_end && *p != u'<') {
        const char16_t c = *p;
        if (c == u'&') {
            ++p;
            if (!readReference(p, buffer))
                return m_token;
            // Even a reference to a space makes the text non-blank, so "&#32;" is not taken for
            // layout.
            blank = false;
        } else if (c == u'\r') {
            buffer += QLatin1Char('\n');
            ++p;
            if (p != m_end && *p == u'\n')
                ++p;
        } else if (c == u']' && m_end - p >= 3 && p[1] == u']' && p[2] == u'>') {
            return fail(QStringLiteral("The text holds \"]]>\"."), p);
        } else {
            const int n = charLength(p);
            if (n == 0)
                return fail(QStringLiteral("The response holds a character XML does not allow."), p);
            if (!tokIsBlank(c))
                blank = false;
            buffer.append(QStringView(p, n));
            p += n;
        }
    }
    m_text = buffer;
    m_textIsBlank = blank;
    m_pos = p;
    return m_token = Token::Characters;
}

ResponseTokenizer::Token ResponseTokenizer::readComment()
{
    const char16_t *at = m_pos;
    // Skips "<!--", so its dashes cannot serve as part of the closing mark: "<!-->" is not a
    // complete comment.
    const char16_t *p = m_pos + 4;
    while (p != m_end) {
        if (*p == u'-' && p + 1 != m_end && p[1] == u'-') {
            // Two dashes may only close the comment, so one that ends in "--->" is refused as
            // well.
            if (p + 2 == m_end || p[2] != u'>')
                return fail(QStringLiteral("A comment holds \"--\"."), p);
            m_pos = p + 3;
            return m_token = Token::Comment;
        }
        const int n = charLength(p);
        if (n == 0)
            return fail(QStringLiteral("The response holds a character XML does not allow."), p);
        p += n;
    }
    return fail(QStringLiteral("A comment is not closed."), at);
}

ResponseTokenizer::Token ResponseTokenizer::readCData()
{
    const char16_t *at = m_pos;
    // Skips the nine characters of "<![CDATA[".
    const char16_t *start = m_pos + 9;
    const char16_t *p = start;
    bool carriageReturn = false;
    while (p != m_end) {
        if (*p == u']' && m_end - p >= 3 && p[1] == u']' && p[2] == u'>') {
            m_pos = p + 3;
            // A section counts as deliberate text even when it is empty or holds only blanks.
            m_textIsBlank = false;
            if (!carriageReturn) {
                m_text = QStringView(start, p);
            } else {
                QString &buffer = freshBuffer();
                for (const char16_t *q = start; q != p; ++q) {
                    if (*q == u'\r') {
                        buffer += QLatin1Char('\n');
                        // The bound is the end of the section, so only an LF that belongs to it is
                        // swallowed with the CR.
                        if (q + 1 != p && q[1] == u'\n')
                            ++q;
                    } else {
                        buffer += QChar(*q);
                    }
                }
                m_text = buffer;
            }
            return m_token = Token::Characters;
        }
        const int n = charLength(p);
        if (n == 0)
            return fail(QStringLiteral("The response holds a character XML does not allow."), p);
        if (*p == u'\r')
            carriageReturn = true;
        p += n;
    }
    return fail(QStringLiteral("A CDATA section is not closed."), at);
}

ResponseTokenizer::Token ResponseTokenizer::readProcessingInstruction()
{
    const char16_t *at = m_pos;
    m_pos += 2;
    QStringView target;
    if (!readName(target))
        return fail(QStringLiteral("A processing instruction lacks its name."), at);
    // Refused in any mix of capitals. A proper declaration at the start never gets here, because
    // next() has read it already.
    if (target.compare(u"xml", Qt::CaseInsensitive) == 0)
        return fail(QStringLiteral("An XML declaration stands only at the start of the response."), at);
    const bool blank = skipBlanks();
    const char16_t *p = m_pos;
    while (p != m_end) {
        if (*p == u'?' && p + 1 != m_end && p[1] == u'>') {
            // "<?name?>" needs no blank, but content does: "<?name!x?>" leaves the loop and is
            // refused below.
            if (p != m_pos && !blank)
                break;
            m_pos = p + 2;
            return m_token = Token::ProcessingInstruction;
        }
        const int n = charLength(p);
        if (n == 0)
            return fail(QStringLiteral("The response holds a character XML does not allow."), p);
        p += n;
    }
    return fail(QStringLiteral("A processing instruction is malformed or not closed."), at);
}

}
