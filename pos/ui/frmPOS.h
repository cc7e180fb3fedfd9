#pragma once

#include "pos/PosLayout.h"
#include "pos/PosReceipt.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QTimer;
class PosItemModel;
class PosLineModel;
class frmEnterItem;
class NoticesAfterTyping;

// "Point of Sale": sale after sale by scanner and keypad. The rules live in
// Pos::PosReceipt (the item list, the lines, the totals, the save) and
// Pos::PosLayout (where the regions go); the window shows them and maps keys,
// buttons and the two dividers onto them.
class frmPOS : public QDialog
{
    Q_OBJECT
public:
    explicit frmPOS(QWidget *parent = nullptr);
    ~frmPOS() override;

    Pos::PosReceipt doc;
    int &pbInvKey = doc.pbInvKey;
    bool &pbNew = doc.pbNew;
    QString &pbInvNomer = doc.pbInvNomer;
    double &mQty = doc.mQty;
    QString mFocusName;

    // Opens the window's data; false when the connection is lost or the
    // settings cannot be read (the box was shown).
    bool Form_Load();

    void AddItem(double &quantity, int &key);
    QString GetItem(const QString &code, int &key, QString &description);
    void TotalSum();
    void cmdReceipt_Click();
    void changeLineQuantity();
    void jumpToDepartment(bool resort);
    void findItem();
    void cmdRangeEntry_Click();
    void cmdSelect1_Click();
    void cmdLogout_Click();
    void chkEnterForm_Click();
    // The entry dialog, in its entry use, passes its notices while it is
    // open, so that the stock check of an item it adds shows in the dialog
    // the user types into; closing, it passes none, and what still waits
    // moves to the window's own strip.
    void setEntryNotices(NoticesAfterTyping *notices);

    // The tender dialog: total text in; true with payment and change when
    // confirmed. Tests replace it.
    std::function<bool(const QString &total, double &payment, double &change)> tender;
    // The print or preview of a saved receipt. Tests may replace it.
    std::function<void(int invKey, const QString &number)> printReceipt;

    // Controls, named as the window's parts.
    QFrame *Frame1, *Frame2, *Frame3;
    QWidget *frmNavigator1, *frmNavigator2, *frmNavigator3;
    QWidget *picDivider1, *picDivider2;
    QLabel *lblDepartment, *StatusLine1;
    QListWidget *lstDepartmernt;
    QPushButton *cmdUp1, *cmdDown1, *cmdSelect1, *cmdFind, *cmdReceipt, *cmdLogout;
    QCheckBox *chkEnterForm;
    QTableView *DataGrid1, *DataGrid2;
    QPushButton *cmdUp2, *cmdDown2, *cmdSelect2, *cmdMinus, *cmdUp3, *cmdDown3, *cmdSelect3;
    QLabel *lblDiscountName, *lblDiscount, *lblTaxname, *lblTax, *lblTotal;
    QLineEdit *txtCustomNomer, *txtComments;
    QPushButton *cmdCustomer, *cmdRangeEntry;

    Pos::PosLayout layoutBoxes;
    void arrange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void applyLayout();
    void showTotals();
    void applyFonts();
    void customerLeft();
    void cmdCustomer_Click();
    void NewReceipt();
    void addCurrent(double sign);
    void moveRow(QTableView *grid, int step);
    int firstItemColumn() const;
    void focusIn(QObject *watched);
    void focusOut(QObject *watched);
    void setGridColor(QTableView *grid, bool focused);
    void saveWindowState();
    bool confirmDiscard();
    bool receiptAllowed(const QString &title);
    void showWaitingNotices();

    PosItemModel *m_items = nullptr;
    PosLineModel *m_lines = nullptr;
    // What the stock check of a line found, shown in the window's notice
    // strip and in one box before the tender (a child of the window), or in
    // the open entry dialog's (m_entryNotices) for an item added there.
    NoticesAfterTyping *m_lineNotices = nullptr;
    QPointer<NoticesAfterTyping> m_entryNotices;
    // The receipt's lineNotices: a notice told goes to the entry dialog's
    // strip while it is open, else to the window's; a withdrawal, and lines
    // that move, reach both.
    class ReceiptNotices : public LineNotices
    {
    public:
        explicit ReceiptNotices(frmPOS &pos) : m_pos(pos) {}
        void tell(int row, Check check, const QString &item, const QString &text, int style, const QString &title) override;
        void withdraw(int row, Check check) override;
        void linesInserted(int row, int count) override;
        void linesRemoved(int row, int count) override;
        void withdrawAll() override;

    private:
        template <class F>
        void both(F f);
        frmPOS &m_pos;
    };
    ReceiptNotices m_receiptNotices{*this};
    bool m_loaded = false;
    bool m_closing = false;
    bool m_dragging = false;
    bool m_entryOpen = false;
    int m_sales = 0;
    int m_dragStart = 0;
    QString m_customerText;
    std::function<void()> m_savedEndProgram;
};
