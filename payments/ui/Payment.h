#pragma once

#include "payments/PaymentDocument.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class PaymentLineModel;

// The payment editor in its four modes ("Payment", "PaymentOrd",
// "PaymentVen", "PaymentVenOrd"). A thin window over
// Payments::PaymentDocument: the header boxes write the header row, the
// grid is a model over the lines, Save runs Payments::PaymentSave, and Print,
// Preview and E-mail hand the stored payment to the previews and the mail.
// Callers set the public members, run Form_Load and exec, and read
// pbNeedSave, pbPaymentKey, pbPaymentNomer and pbNew afterwards.
class Payment : public QDialog
{
    Q_OBJECT
public:
    explicit Payment(QWidget *parent = nullptr);
    ~Payment() override;

    Payments::PaymentDocument doc;
    QString &pbRegim = doc.pbRegim;
    QString &pbPaymentKey = doc.pbPaymentKey;
    bool &pbNew = doc.pbNew;
    QString &pbPaymentNomer = doc.pbPaymentNomer;
    int &pbCustomer = doc.pbCustomer;
    int &pbInvKey = doc.pbInvKey;
    int &pbCurrKey = doc.pbCurrKey;
    QString &pbGroup = doc.pbGroup;
    bool &pbNeedSave = doc.pbNeedSave;

    // The party picker (customer or vendor list): the chosen key, or -1.
    std::function<int(QWidget *owner, const QString &regim, int currentKey)> partyPicker;
    // The document picker of the documents list (regim "Invoice" or
    // "Receiver") and the orders list ("Order" or "POrder"): the chosen
    // key, or -1. party -1 or 0 lists the documents of every party.
    std::function<int(QWidget *owner, const QString &regim, int party)> documentPicker;

    // ---- controls (named as the window's controls) ---------------------------
    QMenuBar *menuBar;
    QMenu *mnuEdit;
    QAction *mnuSave, *mnuPageOptions, *mnuPreview, *mnuPrint, *mnuEmail, *mnuClose;
    QAction *mnuCustomerList, *mnuNewItem, *mnuInvoiceList, *mnuOrderList, *mnuDelete, *mnuOverview, *mnuNotepad,
        *mnuCalculator;
    QFrame *Frame1, *Frame2, *Frame3, *Picture1;
    QComboBox *cmbStatus, *cmbTemplate, *cmbPaymentMethod, *cmbCurrency, *cmbGroup;
    QRadioButton *optSimple, *optTemplate;
    QPushButton *cmdUpdate, *cmdPrint, *cmdPreview, *cmdEmail, *cmdOptions, *cmdTemplate, *cmdClose;
    QLabel *lblCaption, *Label1;
    QMap<int, QLabel *> lblLabels;
    QMap<int, QLineEdit *> txtFields;
    QLineEdit *txtCustomNomer, *txtCompanyName;
    QPushButton *cmdCustomer, *cmdCalendarPaid, *cmdCalendar;
    QPushButton *cmdOrder, *cmdDelete, *cmdAdd, *cmdProduct;
    QTableView *grdDataGrid;
    QStatusBar *StatusBar1;

    bool Form_Load();
    void SetChanged(bool changed);
    void SetInitialFocus(bool force);

    // ---- commands ---------------------------------------------------------------
    void cmdUpdate_Click();
    void cmdCustomer_Click();
    void cmdProduct_Click();
    void cmdOrder_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdPreview_Click();
    void cmdEmail_Click();
    void cmdOptions_Click();
    void cmdTemplate_Click();
    void mnuPageOptions_Click();
    void ApplyScreenTemplate();
    void SaveCaptions();
    void LoadCaptions();
    void SetupGridColumns();

    int currentLine() const;
    void setCurrentLine(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void showHeader();
    void showTotals();
    void showParty();
    void partyBoxLeft();
    void colourStatus();
    void headerBoxLeft(int index);
    void refreshGrid(int row);
    void sizeGridColumns();
    void pickDate(int index);
    void templateChosen();
    bool templateSelected() const;
    bool screenOptionsAvailable() const;
    int selectedTemplateKey() const;
    void report(const QString &text, const QString &title = QString());
    void F2();

    PaymentLineModel *m_model = nullptr;
    QString m_typedMethod;
    QString m_partyShown; // what the party box showed before the user typed
    int m_templateIndexOnFocus = -1;
    bool m_closing = false;
    bool m_focusSet = false;
};
