#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class NoticesAfterTyping;
class frmPOS;

// The entry dialog of the point-of-sale window, "Enter by Cod", in three
// uses: a code typed or scanned with a quantity, codes scanned without one
// (ShowQuantity off), and the quantity of a receipt line ("Edit Receipt",
// pbEdit). It adds items through the window's GetItem and AddItem.
class frmEnterItem : public QDialog
{
    Q_OBJECT
public:
    explicit frmEnterItem(frmPOS *pos);

    bool pbEdit = false;
    double pbQty = 0;
    QString pbItem;
    QString pbDescr;
    bool pbModif = false;
    // Closed by "Print Receipt F4": the window runs its receipt command.
    bool receiptAsked = false;

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdPlus_Click();
    void cmdMinus_Click();
    void scanEntered();
    // Leaving the code box: the item of the code, or "Not found!".
    void codeLeft();
    bool scanning() const { return m_scanning; }

    QLabel *lblCod, *lblQty, *lblFullName, *lblDescription;
    QLineEdit *txtCod, *txtQty, *Text2;
    QPushButton *cmdOK, *cmdCancel, *cmdPlus, *cmdMinusQty, *cmdDigits, *cmdReceipt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Escape is the Cancel button.
    void reject() override { cmdCancel_Click(); }

private:
    void clearEntry();
    void askReceipt();
    void setNameColor(const QColor &color);

    frmPOS *m_pos;
    // The stock check of an item added here shows what it found in this
    // dialog's notice strip while the dialog is open in its entry use
    // (frmPOS::setEntryNotices).
    NoticesAfterTyping *m_notices;
    double mDefaultQty = 1;
    int mProductKey = 0;
    bool mActivated = false;
    bool mAskQty = false;
    bool m_scanning = false;
    QString mLastFocus;
};

// A number pad: digits and a point, OK and Cancel.
class frmDigits : public QDialog
{
    Q_OBJECT
public:
    explicit frmDigits(QWidget *parent = nullptr);
    double pbValue = 0;
    bool pbOK = false;
    void digit(int index); // 0 to 9 the digits, 10 the point
    void cmdOK_Click();
    QPushButton *cmdDigit[11];
    QPushButton *cmdOK, *cmdCancel;
    QLabel *lblDigits;

private:
    QString mDigits;
};

// The tender dialog "Total": the total, the payment typed and the change.
class frmTotalPOS : public QDialog
{
    Q_OBJECT
public:
    explicit frmTotalPOS(QWidget *parent = nullptr);
    bool pbOK = false;
    double pbPayment = 0;
    double pbChange = 0;

    QLineEdit *txtTotal, *txtPayment, *txtChange;
    QPushButton *cmdPrint, *cmdClose;

    void paymentChanged();
    void cmdPrint_Click();

protected:
    void done(int result) override;
};
