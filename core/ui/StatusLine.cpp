/*
 * A status line of two coloured panels on a full-size background: the left one shows a text that
 * callers set, the right one the current date. The geometry is worked out in twips from the
 * control's pixel size, in the constructor and again on each resize. Font changes make the parent
 * layout ask for the size hint again.
 */
#include "core/ui/StatusLine.h"

#include "core/TextRoutines.h"
#include "core/Twips.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace {

QFrame *panel(QWidget *parent, const char *name, const QColor &color)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    // Without this a child frame would not paint the Window colour of its palette.
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, color);
    frame->setPalette(pal);
    return frame;
}

QRect twipsRect(double left, double top, double width, double height)
{
    // A control smaller than its margins would give negative sizes; they become 0.
    return QRect(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(std::max(0.0, width)),
                 Twips::toPixels(std::max(0.0, height)));
}

}

StatusLine::StatusLine(QWidget *parent)
    : QWidget(parent)
{
    const QColor grey = colorFromStored(0x00E0E0E0);
    const QColor yellow = colorFromStored(0x00C0FFFF);
    // Created first, so that the two panels, as later siblings, are stacked above it; it covers
    // the whole control.
    Shape1 = panel(this, "Shape1", grey);
    Picture1 = panel(this, "Picture1", yellow);
    Label1 = new QLabel(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Picture2 = panel(this, "Picture2", yellow);
    Label2 = new QLabel(Picture2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    layoutParts();
}

QString StatusLine::Stext() const
{
    return Label1->text();
}

void StatusLine::setStext(const QString &text)
{
    Label1->setText(text);
}

void StatusLine::setFtext(bool bold)
{
    QFont f = Label1->font();
    f.setBold(bold);
    Label1->setFont(f);
    // Bold text may need another height, and sizeHint measures the label's own font.
    updateGeometry();
}

void StatusLine::setStextColor(qint32 color)
{
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, colorFromStored(color));
    Label1->setPalette(pal);
}

QSize StatusLine::sizeHint() const
{
    const int text = std::max(fontMetrics().height(), Label1->fontMetrics().height());
    // The label is 100 twips lower than the control; each of its edges may
    // round a pixel away.
    return QSize(Twips::toPixels(9000), std::max(Twips::toPixels(315), text + Twips::toPixels(100) + 2));
}

QSize StatusLine::minimumSizeHint() const
{
    // A width of 0 lets the window become narrower than the hint, while the full text height is
    // kept.
    return QSize(0, sizeHint().height());
}

void StatusLine::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void StatusLine::layoutParts()
{
    const double w = Twips::fromPixels(width());
    const double h = Twips::fromPixels(height());

    Shape1->setGeometry(twipsRect(0, 0, w, h));

    const QRect p1 = twipsRect(30, 30, 0.75 * w, h - 60);
    Picture1->setGeometry(p1);
    const double p1Width = 0.75 * w;
    const double p1Height = std::max(0.0, h - 60);
    // The text keeps inside its panel, 60 twips from either edge.
    Label1->setGeometry(twipsRect(60, 20, std::max(0.0, p1Width - 120), p1Height - 40));

    // A strip as wide as the control is high stays free at the right. With w 9000 and h 315 the
    // first panel is 6750 wide, the second starts at 6810 and is 1875 wide.
    const double p2Left = 30 + p1Width + 30;
    const double p2Width = std::max(0.0, w - p2Left - h);
    Picture2->setGeometry(twipsRect(p2Left, 30, p2Width, h - 60));
    Label2->setGeometry(twipsRect(0, 20, p2Width, p1Height - 40));
    Label2->setText(QDate::currentDate().toString(Module1::DateFormat(false)));
}

#include "moc_StatusLine.cpp"
