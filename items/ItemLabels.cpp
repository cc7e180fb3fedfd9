/*
 * Reads one item's label texts, works out where a label sits on the sheet and paints it. LabelOf
 * supplies the Label that PaintLabel draws into a rectangle such as LabelRect returns, both in
 * points. JobOf only gathers the key and count for printing and reads nothing from the database.
 */
#include "items/ItemLabels.h"

#include "core/Module1.h"
#include "encoders/barcode/clsBarCode.h"
#include "items/ProductEditor.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace ItemLabels {

Label LabelOf(int productKey)
{
    Label l;
    if (!Module1::mConn || productKey <= 0)
        return l;
    const ado::QueryResult r = Module1::mConn->query(
        QStringLiteral("select ProductName, ProductCode, InvDescription, SalesPrice from Product where ProductKey=?"),
        {productKey});
    if (r.rows == 0)
        return l;
    l.code = r.value(0, 0).toString();
    l.barData = r.value(0, 1).toString().trimmed();
    if (l.barData.isEmpty())
        l.barData = l.code;
    l.description = r.value(0, 2).toString();
    // The C locale keeps a decimal point and no group separators whatever the user's settings:
    // 1234.5 becomes 1234.50.
    l.price = QLocale::c().toString(Module1::NzDouble(r.value(0, 3)), 'f', 2);
    return l;
}

PrintJob JobOf(int productKey, const QString &itemCode, double onHand)
{
    PrintJob job;
    if (itemCode.isEmpty())
        return job;
    job.PrintKeys << productKey;
    job.PrintQuantities << LabelCount(onHand);
    return job;
}

QRectF LabelRect(int n, const QSizeF &page)
{
    // 2⅝" × 1" labels, 1/8" apart across, centred on the page.
    const double w = 2.625 * 72, h = 72, gap = 9;
    const double left = (page.width() - (Columns * w + (Columns - 1) * gap)) / 2;
    const double top = (page.height() - Rows * h) / 2;
    const int i = n % PerPage;
    // On a letter page (612 × 792) left is 13.5 and top is 36, so label 4 falls in column 1, row
    // 1, at 211.5, 108. Label 30 takes the place of label 0 again; turning the page is up to the
    // caller.
    return QRectF(left + (i % Columns) * (w + gap), top + (i / Columns) * h, w, h);
}

bool PaintLabel(QPainter &p, const QRectF &rect, const Label &label)
{
    const QRectF inner = rect.adjusted(6, 4, -6, -4);
    QFont font(QStringLiteral("Helvetica"));
    // A pixel size counts in the painter's units, here points, so the text scales with the label
    // and not with the device's resolution.
    font.setPixelSize(8);
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double line = fm.height();

    p.setPen(Qt::black);
    p.drawText(QRectF(inner.left(), inner.top(), inner.width() * 0.65, line), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(label.code, Qt::ElideRight, inner.width() * 0.65));
    p.drawText(QRectF(inner.left(), inner.top(), inner.width(), line), Qt::AlignRight | Qt::AlignVCenter,
               label.price);

    clsBarCode encoder;
    const QString pattern = encoder.BarEncode(label.barData, clsBarCode::Code128, true, false);
    const bool encoded = !encoder.failed();
    // One text line is kept free above the bars and two below, for the bar code's text and the
    // description.
    const QRectF bars(inner.left(), inner.top() + line + 1, inner.width(), inner.height() - 3 * line - 2);
    if (encoded && !pattern.isEmpty()) {
        // The pattern holds one character per module, and the modules share the full width: 100
        // characters across 177 points give 1.77 each.
        const double module = bars.width() / pattern.size();
        // An outline would widen the bars into the gaps. The pen is set back afterwards because
        // text is drawn with it.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (int i = 0; i < pattern.size(); ++i)
            if (pattern[i] == u'1')
                p.drawRect(QRectF(bars.left() + i * module, bars.top(), module, bars.height()));
        p.setPen(Qt::black);
    }
    p.drawText(QRectF(inner.left(), bars.bottom(), inner.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
               encoded ? encoder.pbDataCode : label.barData);
    // simplified() turns line breaks into spaces, so a description of several lines fits the
    // single line left for it.
    p.drawText(QRectF(inner.left(), bars.bottom() + line, inner.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(label.description.simplified(), Qt::ElideRight, inner.width()));
    return encoded;
}

}
