#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A pull tokenizer for the accounting package's response texts, which arrive
// as UTF-16 text. It checks that the text is well-formed XML 1.0 and reads it
// without copying: names and most texts are views into the response.
//
// It reads only what a response can hold: elements, attributes, text with the
// five predefined entities and character references, CDATA sections,
// comments, processing instructions and the XML declaration. A document type
// declaration is reported (so that the caller refuses it) and never read, so
// no entity is ever declared; a reference to any other entity stops the text
// with an error. Characters XML does not allow (control characters, lone
// surrogates, U+FFFE and U+FFFF) stop it too.
//
// Line ends are normalised as XML asks: CR LF and a lone CR read as LF in
// text, and every line end or tab in an attribute value reads as a space.
namespace modQuickBooks {

class ResponseTokenizer
{
public:
    enum class Token { NoToken, StartElement, EndElement, Characters, Comment, ProcessingInstruction, DTD,
                       EndDocument, Invalid };

    // The text must outlive the tokenizer: names and texts point into it.
    explicit ResponseTokenizer(QStringView text);

    Token next();
    // True once the end of the document or an error has been reached.
    bool atEnd() const { return m_atEnd; }
    bool hasError() const { return m_token == Token::Invalid; }
    Token token() const { return m_token; }

    // The element name of StartElement and EndElement (the qualified name, as
    // written).
    QStringView name() const { return m_name; }
    // The text of Characters: valid until the second Characters token after it.
    QStringView text() const { return m_text; }
    // True when the Characters token is made only of blanks and line ends
    // written as such (no reference, no CDATA section).
    bool isWhitespace() const;
    // The value of an attribute of the current start tag; a null string when
    // the tag has no such attribute.
    QString attribute(QStringView name) const;

    // Why the text was refused, and where: line and column from 1.
    const QString &errorString() const { return m_error; }
    qsizetype lineNumber() const;
    qsizetype columnNumber() const;

private:
    struct Attribute
    {
        QStringView name;
        QStringView raw;   // as written between the quotes
        bool plain = true; // no reference or blank to normalise
    };

    Token fail(const QString &message, const char16_t *at);
    Token fail(const QString &message) { return fail(message, m_pos); }
    Token readMarkup();
    Token readStartTag();
    Token readEndTag();
    Token readText();
    Token readComment();
    Token readCData();
    Token readProcessingInstruction();
    bool readXmlDeclaration();
    bool readName(QStringView &name);
    bool skipBlanks();
    // Checks one character (or surrogate pair) at p; its length, 0 when it is
    // not an XML character.
    int charLength(const char16_t *p) const;
    // Appends the reference at p (just after '&') to out; p moves past ';'.
    bool readReference(const char16_t *&p, QString &out);

    const char16_t *m_begin;
    const char16_t *m_end;
    const char16_t *m_pos;
    const char16_t *m_errorAt = nullptr;
    Token m_token = Token::NoToken;
    bool m_atEnd = false;
    bool m_seenRoot = false;
    bool m_rootClosed = false;
    bool m_pendingEnd = false; // an empty-element tag owes its EndElement
    bool m_textIsBlank = false;
    mutable int m_blankState = 0; // 0 unknown, 1 blank, 2 not
    QStringView m_name;
    QStringView m_text;
    // Copied texts go to the two buffers in turn.
    QString m_buffers[2];
    int m_bufferIndex = 0;
    QString &freshBuffer()
    {
        m_bufferIndex ^= 1;
        m_buffers[m_bufferIndex].clear();
        return m_buffers[m_bufferIndex];
    }
    std::vector<QStringView> m_open;
    std::vector<Attribute> m_attributes;
    QString m_error;
};

}
