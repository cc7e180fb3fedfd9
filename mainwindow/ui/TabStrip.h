/*
 * Draws two tabs by hand and keeps two list widgets fitted beneath them. The strip does not switch
 * tabs itself: a press is passed to onPress in twips, and the selected field, set from outside,
 * decides which tab is drawn in front. Painting and layout both take the tab height from
 * tabHeight, so the lists stay clear of the tabs.
 */
#pragma once

#include "mainwindow/MainState.h"
#include "mainwindow/Navigation.h"

#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>

// The navigation column: a two-tab strip ("Actions", "Lists") drawn at its top
// over the two navigation lists.
class TabStrip : public QWidget
{
public:
    explicit TabStrip(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Tabbed"));
    }
    // Index of the tab in front, 0 or 1. It is a plain field, so a change shows only after the
    // widget is repainted.
    int selected = 0;
    std::function<void(int x, int y)> onPress;
    // Assigned from outside. A list set here gets its geometry at the next resize, not at once.
    QListWidget *lists[2] = {nullptr, nullptr};

    // In pixels: with 15 twips to a pixel, 400 twips come to 26, less 6 gives 20.
    static int tabHeight() { return 400 / MainState::TwipsPerPixel - 6; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        // Blue is in the high byte, so 0xC0FFFF means red 255, green 255 and blue 192, a pale
        // yellow.
        const QColor fill = Navigation::fromBgr(0xC0FFFF);
        const QColor shadow = Navigation::fromBgr(0x808080);
        const int w = width();
        const int h = height();
        const int th = tabHeight();
        // Area below the tabs.
        p.fillRect(0, th, w, h - th, fill);
        p.setPen(Qt::black);
        // A one-pixel outline is drawn one pixel larger than the size given, hence the 1 taken off
        // width and height.
        p.drawRect(0, th, w - 1, h - th - 1);
        p.setPen(shadow);
        p.drawLine(w - 2, th + 1, w - 2, h - 2);
        p.drawLine(1, h - 2, w - 2, h - 2);
        p.setPen(Qt::white);
        p.drawLine(1, th + 1, 1, h - 2);
        const int half = w / 2;
        for (int tab = 0; tab < 2; ++tab) {
            const int left = tab * half;
            // The second tab runs to the edge and takes the spare pixel of an odd width: at 201
            // the tabs cover 0 to 99 and 100 to 200.
            const int right = tab == 0 ? half - 1 : w - 1;
            const bool sel = tab == selected;
            // The tab that is not selected starts 3 pixels lower, so the selected one stands out.
            const int top = sel ? 0 : 3;
            QPainterPath path;
            path.moveTo(left, th);
            path.lineTo(left, top + 10);
            path.lineTo(left + 10, top);
            path.lineTo(right - 10, top);
            path.lineTo(right, top + 10);
            path.lineTo(right, th);
            p.fillPath(path, fill);
            p.setPen(Qt::black);
            p.drawPath(path);
            p.setPen(QPen(Qt::white, sel ? 2 : 1));
            p.drawLine(left + 1, th, left + 1, top + 10);
            p.drawLine(left + 1, top + 10, left + 10, top + 1);
            p.setPen(shadow);
            p.drawLine(right - 1, top + 10, right - 1, th);
            // Paints over the border under the selected tab, so that the tab and the area below
            // look like one piece.
            if (sel) {
                p.setPen(fill);
                p.drawLine(left + 2, th, right - 1, th);
            }
            QFont f = font();
            f.setPointSize(8);
            f.setBold(sel);
            p.setFont(f);
            p.setPen(sel ? QColor(Qt::black) : Navigation::fromBgr(0x404040));
            p.drawText(QPoint(left + 20, top + 6 + QFontMetrics(f).ascent()),
                       tab == 0 ? QStringLiteral("Actions") : QStringLiteral("Lists"));
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // The position is cut to whole pixels before it becomes twips: at 15 twips to a pixel,
        // 10.7 is reported as 150.
        if (onPress)
            onPress(int(e->position().x()) * MainState::TwipsPerPixel, int(e->position().y()) * MainState::TwipsPerPixel);
    }
    void resizeEvent(QResizeEvent *) override
    {
        // Lists: left 70 twips, the strip's width less 140 twips, 10 twips
        // shorter than the space below their top.
        const int top = tabHeight() + 4;
        // An entry may still be null when a resize arrives, and is then skipped.
        for (QListWidget *l : lists)
            if (l)
                l->setGeometry(70 / MainState::TwipsPerPixel, top, width() - 140 / MainState::TwipsPerPixel,
                               height() - top - 10 / MainState::TwipsPerPixel - 3);
    }
};

