/*
 * Builds a request in one string through a QXmlStreamWriter: the constructor opens the two outer
 * elements, the caller adds elements and attributes, and finish() closes the rest and returns the
 * text. A count of open elements ties start(), end() and finish() together. Values pass through
 * xmlSafe() or numberText() first, while element and attribute names go to the writer as given.
 */
#include "accounting/qbxml/RequestWriter.h"

#include <cmath>

namespace modQuickBooks {

RequestWriter::RequestWriter(const QString &messageSetId) : m_out(&m_text)
{
    // Room for a request of a record, so that the text is not copied as it grows.
    m_text.reserve(512);
    m_out.setAutoFormatting(false);
    m_out.writeStartElement(QStringLiteral("QBXML"));
    m_out.writeStartElement(QStringLiteral("QBXMLMsgsRq"));
    m_open = 2;
    m_out.writeAttribute(QStringLiteral("onError"), QStringLiteral("continueOnError"));
    if (!messageSetId.isEmpty())
        m_out.writeAttribute(QStringLiteral("newMessageSetID"), xmlSafe(messageSetId));
}

void RequestWriter::start(const QString &element)
{
    m_out.writeStartElement(element);
    ++m_open;
}

void RequestWriter::attribute(const QString &name, const QString &value)
{
    m_out.writeAttribute(name, xmlSafe(value));
}

void RequestWriter::end()
{
    // The two elements of the constructor count as well, so a surplus end() closes those; with
    // nothing open the call is ignored.
    if (m_open > 0) {
        m_out.writeEndElement();
        --m_open;
    }
}

void RequestWriter::text(const QString &element, const QString &value)
{
    m_out.writeTextElement(element, xmlSafe(value));
}

void RequestWriter::number(const QString &element, double value, int decimals)
{
    m_out.writeTextElement(element, numberText(value, decimals));
}

QString RequestWriter::finish()
{
    while (m_open > 0)
        end();
    return m_text;
}

QString RequestWriter::xmlSafe(const QString &text)
{
    auto allowed = [](char32_t c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
            || (c >= 0x10000 && c <= 0x10FFFF);
    };
    bool clean = true;
    for (QChar c : text) {
        // A coarse test: it also trips on tabs, line breaks and valid surrogate pairs, which the
        // loop below then keeps.
        if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() >= 0xFFFE) {
            clean = false;
            break;
        }
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            out += c;
        }
    }
    return out;
}

QString RequestWriter::numberText(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    QString s = QString::number(value, 'f', decimals);
    // Without this test, 100 written with 0 decimals would shrink to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // -0.000001 with 5 decimals becomes -0.00000 and is trimmed to -0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

}
