#pragma once

#include "rendering/PageModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <optional>

namespace Rendering {

// The font of a text record as painting and printing draw it: the family
// without surrounding blanks (the default family when blank), the size in
// points, and the four styles.
QFont FontOf(const PageText &text);

// Text widths in twips, measured with the fonts the painter uses at a
// resolution of 1440 dots per inch (one dot per twip), so that a width does not
// depend on the screen the program runs on. Keeps a current font, as a drawing
// surface does: a blank name or a size of 0 leaves that part of the font as it
// was.
class TextMeasure
{
public:
    TextMeasure();

    // Bold and italic always; the family unless blank; the size when above 0.
    void setFont(const QString &family, float sizePoints, bool bold, bool italic);
    QFont font() const { return m_font; }

    // Width of the text in the current font, in twips.
    double width(const QString &text);
    // True when the text surely fits the width without measuring it: its
    // length times the widest character of the font is not above it.
    bool surelyFits(const QString &text, double width);

private:
    const QFontMetricsF &metrics();

    QFont m_font;
    std::optional<QFontMetricsF> m_current;
    double m_maxWidth = -1;
    QHash<QString, QFontMetricsF> m_cache;
};

}
