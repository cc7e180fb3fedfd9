/*
 * Builds QFont objects from text records and measures strings in twips with a current font.
 * setFont drops the metrics and the widest-character width derived from them, but only when some
 * part of the font differs. The next width or surelyFits call gets them back through metrics,
 * which keeps one QFontMetricsF per font key, so returning to an earlier font costs a lookup.
 */
#include "rendering/TextMeasure.h"

#include "platform/Fonts.h"

#include <QImage>

namespace Rendering {

namespace {

// One dot per twip: 1440 dots per inch is 56,693 dots per metre.
const QImage &twipSurface()
{
    static const QImage surface = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(56693);
        image.setDotsPerMeterY(56693);
        return image;
    }();
    return surface;
}

}

QFont FontOf(const PageText &text)
{
    QFont f;
    const QString family = text.FontName.trimmed();
    if (!family.isEmpty())
        f.setFamily(Fonts::family(family));
    if (text.FontSize > 0)
        f.setPointSizeF(text.FontSize);
    f.setBold(text.Bold);
    f.setItalic(text.Italic);
    f.setUnderline(text.Underline);
    f.setStrikeOut(text.Strikethrough);
    return f;
}

TextMeasure::TextMeasure()
{
    // A drawing surface starts with an 8-point font of the default family.
    m_font.setPointSizeF(8);
}

void TextMeasure::setFont(const QString &family, float sizePoints, bool bold, bool italic)
{
    const QString name = family.trimmed().isEmpty() ? QString() : Fonts::family(family.trimmed());
    const bool sameFamily = name.isEmpty() || name == m_font.family();
    const bool sameSize = sizePoints <= 0 || qreal(sizePoints) == m_font.pointSizeF();
    if (sameFamily && sameSize && bold == m_font.bold() && italic == m_font.italic())
        return;
    if (!sameFamily)
        m_font.setFamily(name);
    if (!sameSize)
        m_font.setPointSizeF(sizePoints);
    m_font.setBold(bold);
    m_font.setItalic(italic);
    m_current.reset();
    m_maxWidth = -1;
}

const QFontMetricsF &TextMeasure::metrics()
{
    if (!m_current) {
        const QString key = m_font.key();
        auto it = m_cache.constFind(key);
        if (it == m_cache.constEnd())
            it = m_cache.insert(key, QFontMetricsF(m_font, &twipSurface()));
        // Copied out of the hash, so the returned reference does not depend on entries that a
        // later insert may move.
        m_current.emplace(*it);
    }
    return *m_current;
}

bool TextMeasure::surelyFits(const QString &text, double width)
{
    // -1 marks the width as not yet asked for since the last font change. With a widest character
    // of 200 twips, 10 characters pass at 2000 or more.
    if (m_maxWidth < 0)
        m_maxWidth = metrics().maxWidth();
    return double(text.size()) * m_maxWidth <= width;
}

double TextMeasure::width(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return metrics().horizontalAdvance(text);
}

}
