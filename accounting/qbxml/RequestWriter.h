#pragma once

#include <QString>
#include <QXmlStreamWriter>

namespace modQuickBooks {

// Writes the body of a request: the root element "QBXML", its "QBXMLMsgsRq"
// and what the caller puts inside. Markup is written by the XML writer, so a
// value can never change the request's structure: markup characters are
// escaped, and characters that XML cannot carry at all (control characters
// other than tab, line feed and carriage return, unpaired surrogates) are left
// out. No blanks or line breaks are added between elements. Numbers are
// written with a decimal point whatever the user's locale.
class RequestWriter
{
public:
    // Opens QBXML and QBXMLMsgsRq with onError "continueOnError" and, when
    // messageSetId is not empty, newMessageSetID after it.
    explicit RequestWriter(const QString &messageSetId = {});

    void start(const QString &element);
    // An attribute of the element just started.
    void attribute(const QString &name, const QString &value);
    void end();
    // A leaf element holding the text.
    void text(const QString &element, const QString &value);
    // A leaf element holding a number with at most `decimals` decimals and no
    // thousands separator, trailing zeros dropped ("12.5", "3").
    void number(const QString &element, double value, int decimals = 5);

    // Closes what is open and returns the body text.
    QString finish();

    // The text with the characters XML cannot carry left out.
    static QString xmlSafe(const QString &text);
    // The number as number() writes it.
    static QString numberText(double value, int decimals = 5);

private:
    QString m_text;
    QXmlStreamWriter m_out;
    int m_open = 0;
};

}
