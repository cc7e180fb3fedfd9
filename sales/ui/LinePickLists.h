#pragma once

#include <QObject>
#include <QRect>

class PickList;
class QFrame;
class QListWidget;
class QPushButton;
class QWidget;

// The small lists that open over the line grid of a sales document under
// the current cell (Tax, Serial, Warranty, Location, Vendor, order Status),
// and the on-screen digit pad of the quantity and price cells. The lists are
// children of the editor window, hidden between uses. A choice is reported
// through `chosen`; Enter chooses the current entry, F4 hides a list (and
// Escape hides List1, ListWarehouse and ListAllocated), and a list that
// loses the focus hides itself.
class LinePickLists : public QObject
{
    Q_OBJECT
public:
    explicit LinePickLists(QWidget *window);

    QListWidget *List1;
    QListWidget *ListSerial;
    QListWidget *ListWarranty;
    QListWidget *ListWarehouse;
    QListWidget *ListVendor;
    QListWidget *ListAllocated;

    QFrame *frmDigit;
    QPushButton *cmdDig[12];
    QPushButton *cmdDigOK;
    QPushButton *cmdDigits;

    // Copies a pick list's entries (texts and keys) into a list box.
    static void fill(QListWidget *list, const PickList &entries);
    // Selects the entry whose key is `key`; the first entry when none has it.
    static void selectByKey(QListWidget *list, int key);
    // Opens a list at `area` (window coordinates), in front, with the focus.
    void open(QListWidget *list, const QRect &area);
    void hideAll();
    bool anyOpen() const;

    // The digit-pad button's two colours.
    void setPadOpenColour(bool open);

signals:
    // An entry was chosen (click, double click or Enter as the list takes it).
    void chosen(QListWidget *list, int entry);
    // A list closed without a choice (F4, Escape or the focus left it).
    void closed(QListWidget *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    bool m_choosing = false;
};
