/*
 * Builds the drop-down lists and the digit pad of a line editor as hidden children of one window,
 * and turns mouse and key input on the lists into two signals. selectByKey searches the keys that
 * fill stored, so fill comes first and open last. While a list is open, the click connections and
 * the event filter report a row through chosen, or closed when it goes away without a choice.
 * Choosing does not hide the list here; it stays open until the receiver hides it or the focus
 * leaves.
 */
#include "sales/ui/LinePickLists.h"

#include "items/PickList.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>

namespace {

QListWidget *makeList(QWidget *window, const QString &name)
{
    auto *l = new QListWidget(window);
    l->setObjectName(name);
    l->setAccessibleName(name);
    l->setFrameShape(QFrame::Box);
    l->hide();
    return l;
}

}

// The window becomes the Qt parent of this object, the lists and the pad, so it deletes them and
// no destructor has to.
LinePickLists::LinePickLists(QWidget *window) : QObject(window), m_window(window)
{
    List1 = makeList(window, QStringLiteral("List1"));
    ListSerial = makeList(window, QStringLiteral("ListSerial"));
    ListWarranty = makeList(window, QStringLiteral("ListWarranty"));
    ListWarehouse = makeList(window, QStringLiteral("ListWarehouse"));
    ListVendor = makeList(window, QStringLiteral("ListVendor"));
    ListAllocated = makeList(window, QStringLiteral("ListAllocated"));
    // chosen reports a row number, so the order of these texts matters: Yes is 0 and No is 1,
    // while in ListAllocated the blank entry is 0, Shipped 1, Part.Shipped 2 and Cancelled 3.
    List1->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    ListAllocated->addItems({QString(), QStringLiteral("Shipped"), QStringLiteral("Part.Shipped"), QStringLiteral("Cancelled")});

    // Tax and order status choose on a click; the others on a double click.
    for (QListWidget *l : {List1, ListAllocated})
        connect(l, &QListWidget::itemClicked, this, [this, l](QListWidgetItem *i) { emit chosen(l, l->row(i)); });
    for (QListWidget *l : {ListSerial, ListWarranty, ListWarehouse, ListVendor})
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l](QListWidgetItem *i) { emit chosen(l, l->row(i)); });
    for (QListWidget *l : {List1, ListSerial, ListWarranty, ListWarehouse, ListVendor, ListAllocated})
        l->installEventFilter(this);

    // The digit pad.
    frmDigit = new QFrame(window);
    frmDigit->setObjectName(QStringLiteral("frmDigit"));
    frmDigit->setFrameShape(QFrame::Panel);
    frmDigit->setFrameShadow(QFrame::Raised);
    frmDigit->setAutoFillBackground(true);
    auto *g = new QGridLayout(frmDigit);
    g->setContentsMargins(3, 3, 3, 3);
    g->setSpacing(2);
    static const char *const captions[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+/-"};
    // The index equals the digit for 0 to 9; 10 is the point and 11 the sign. With NoFocus a press
    // leaves the keyboard focus where it was, and with autoDefault off Enter in a dialog does not
    // press a pad button.
    for (int i = 0; i < 12; ++i) {
        cmdDig[i] = new QPushButton(QLatin1String(captions[i]), frmDigit);
        cmdDig[i]->setObjectName(QStringLiteral("cmdDig(%1)").arg(i));
        cmdDig[i]->setAutoDefault(false);
        cmdDig[i]->setFocusPolicy(Qt::NoFocus);
        cmdDig[i]->setFixedSize(34, 30);
    }
    // Keypad order: 7 8 9 / 4 5 6 / 1 2 3 / 0 . sign
    const int order[12] = {7, 8, 9, 4, 5, 6, 1, 2, 3, 0, 10, 11};
    // Position i lands in row i / 3, column i % 3: i = 4 puts digit 5 in row 1, column 1, and i =
    // 9 puts 0 in row 3, column 0.
    for (int i = 0; i < 12; ++i)
        g->addWidget(cmdDig[order[i]], i / 3, i % 3);
    cmdDigOK = new QPushButton(QStringLiteral("OK"), frmDigit);
    cmdDigOK->setObjectName(QStringLiteral("cmdDigOK"));
    cmdDigOK->setAutoDefault(false);
    cmdDigOK->setFocusPolicy(Qt::NoFocus);
    g->addWidget(cmdDigOK, 4, 0, 1, 3);
    frmDigit->adjustSize();
    frmDigit->hide();

    cmdDigits = new QPushButton(QStringLiteral(";;;"), window);
    cmdDigits->setObjectName(QStringLiteral("cmdDigits"));
    cmdDigits->setAutoDefault(false);
    cmdDigits->setFocusPolicy(Qt::NoFocus);
    cmdDigits->setToolTip(QStringLiteral("Digit pad"));
    cmdDigits->setAutoFillBackground(true);
    // Must follow the creation of cmdDigits, whose palette it changes.
    setPadOpenColour(false);
    cmdDigits->hide();
}

void LinePickLists::setPadOpenColour(bool open)
{
    QPalette p = cmdDigits->palette();
    p.setColor(QPalette::Button, open ? QColor(255, 192, 192) : QColor(192, 192, 255));
    cmdDigits->setPalette(p);
}

// Earlier items are dropped first. Each new item is appended to and owned by the list, with its
// key under Qt::UserRole, where selectByKey looks.
void LinePickLists::fill(QListWidget *list, const PickList &entries)
{
    list->clear();
    for (const PickList::Entry &e : entries.entries()) {
        auto *item = new QListWidgetItem(e.text, list);
        item->setData(Qt::UserRole, e.data);
    }
}

// Key 0 means no key: it matches nothing and falls through to the first row. The first of several
// equal keys wins, and an empty list is left alone.
void LinePickLists::selectByKey(QListWidget *list, int key)
{
    for (int i = 0; i < list->count(); ++i) {
        const QVariant d = list->item(i)->data(Qt::UserRole);
        if (d.isValid() && d.toInt() == key && key != 0) {
            list->setCurrentRow(i);
            return;
        }
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void LinePickLists::open(QListWidget *list, const QRect &area)
{
    QRect r = area;
    // Keep the list inside the window.
    if (r.right() > m_window->width())
        r.moveRight(m_window->width() - 2);
    if (r.left() < 0)
        r.moveLeft(0);
    // Flips the list above the area when it would run past the bottom. With a window 600 high and
    // an area at top 500, height 120, the bottom is 619, so it moves to 498 and the top to 379.
    if (r.bottom() > m_window->height())
        r.moveBottom(area.top() - 2 - 0);
    list->setGeometry(r);
    list->show();
    list->raise();
    list->setFocus();
}

void LinePickLists::hideAll()
{
    for (QListWidget *l : {List1, ListSerial, ListWarranty, ListWarehouse, ListVendor, ListAllocated})
        l->hide();
}

bool LinePickLists::anyOpen() const
{
    for (QListWidget *l : {List1, ListSerial, ListWarranty, ListWarehouse, ListVendor, ListAllocated})
        if (l->isVisible())
            return true;
    return false;
}

// Returning true stops a key from reaching the list or its parents. Enter is swallowed even when
// no row is current, but then nothing is chosen.
bool LinePickLists::eventFilter(QObject *watched, QEvent *event)
{
    auto *list = qobject_cast<QListWidget *>(watched);
    if (!list)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (list->currentRow() >= 0)
                emit chosen(list, list->currentRow());
            return true;
        }
        const bool escapes = list == List1 || list == ListWarehouse || list == ListAllocated;
        if (key == Qt::Key_F4 || (key == Qt::Key_Escape && escapes)) {
            list->hide();
            emit closed(list);
            return true;
        }
        if (key == Qt::Key_Escape)
            return true; // the other lists keep Escape from closing the editor
    } else if (event->type() == QEvent::FocusOut && list->isVisible()) {
        // The visibility test above keeps an already hidden list from reporting closed here.
        list->hide();
        emit closed(list);
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_LinePickLists.cpp"
