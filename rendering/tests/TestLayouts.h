/*
 * Builds a layout text by chained calls, each of which appends one comma-separated record and
 * returns the builder. Element numbers run through the whole text, whatever the band or kind of
 * element, while a main record takes no number. The records follow a document,Invoice line that
 * starts the text, and text joins them, so a Text passes wherever a QString is expected.
 */
#pragma once
// Print layout texts for the renderer tests, written record by record in the
// database form (fields numbered as the renderers read them).

#include <QString>
#include <QStringList>

namespace TestLayouts {

// One layout text: records joined with CR LF.
class Text
{
public:
    Text &main(const QString &band, int height, int width = 11000)
    {
        m_records << QStringLiteral("main,%1,%2,%3,-2147483635,").arg(band).arg(height).arg(width);
        return *this;
    }
    // band: "picHead", "picItemHead", "picItem", "picFooter".
    Text &label(const QString &band, int top, int left, int height, int width, const QString &text,
                int size = 8, int back = -2147483643)
    {
        // The caption goes in last, so a percent sequence in it is not taken for a marker of a
        // later arg call. Values are not quoted: a comma in one would add a field.
        m_records << QStringLiteral("%1,label,%2,%3,%4,%5,%6,%7,0,norm,norm,Arial,%8,%9,,0,data,norm,0")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width).arg(back).arg(size)
                         .arg(text);
        return *this;
    }
    Text &field(const QString &band, int top, int left, int height, int width, const QString &source,
                const QString &format = {}, int size = 8)
    {
        // The source stands in the record twice, first without its first character and then whole:
        // cPartyName gives PartyName,cPartyName. The three texts go in with one arg call, so
        // markers inside them are left alone.
        m_records << QStringLiteral("%1,field,%2,%3,%4,%5,%6,-2147483643,0,norm,norm,Arial,%7,%8,%9,0,%10,norm,0")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width).arg(size)
                         .arg(source.mid(1), source, format);
        return *this;
    }
    // A line inside its box from (x1, y1) to (x2, y2).
    Text &line(const QString &band, int top, int left, int height, int width, int x1, int y1, int x2, int y2)
    {
        m_records << QStringLiteral("%1,line,%2,%3,%4,%5,%6,%7,%8,%9,%10,1,2,0,")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width)
                         .arg(x1).arg(y1).arg(x2).arg(y2);
        return *this;
    }
    Text &shape(const QString &band, int top, int left, int height, int width, int shapeCode = 0)
    {
        m_records << QStringLiteral("%1,shape,%2,%3,%4,%5,%6,16777215,1,255,%7,1,3,0,")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width).arg(shapeCode);
        return *this;
    }
    Text &image(const QString &band, int top, int left, int height, int width, const QString &tag)
    {
        m_records << QStringLiteral("%1,image,%2,%3,%4,%5,%6,%7")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width).arg(tag);
        return *this;
    }
    Text &barcode(const QString &band, int top, int left, int height, int width, const QString &source,
                  const QString &code)
    {
        m_records << QStringLiteral("%1,barcode,%2,%3,%4,%5,%6,0,Arial,8,norm,norm,norm,norm,%7,Code128,,50,%8,Code,0")
                         .arg(band).arg(++m_index).arg(top).arg(left).arg(height).arg(width).arg(source, code);
        return *this;
    }
    // The last record gets a CR LF too, which join alone would not give.
    QString text() const { return m_records.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
    operator QString() const { return text(); }

private:
    QStringList m_records{QStringLiteral("document,Invoice")};
    int m_index = 0;
};

}
