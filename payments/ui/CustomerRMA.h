#pragma once

#include "core/EditorRequests.h"
#include "payments/RmaTicket.h"

#include <QDialog>
#include <functional>

class CommandRegistry;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;

// "New RMA transaction": the kind of document to make from a ticket.
// pbOption (1 to 11) is preselected; pbTransaction is the option chosen,
// 0 for OK without a choice and -1 after Cancel.
class frmRMAtransaction : public QDialog
{
    Q_OBJECT
public:
    explicit frmRMAtransaction(QWidget *parent = nullptr);

    int pbOption = 1;
    int pbTransaction = -1;

    QRadioButton *optTransaction[Rma::kindCount + 1] = {};
    QPushButton *OKButton, *CancelButton;

    // Selects pbOption and shows the dialog modally.
    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose();
};

// "Return Merchandise Authorization  Ticket": one ticket, its linked
// documents and the items the customer returned.
class CustomerRMA : public QDialog
{
    Q_OBJECT
public:
    explicit CustomerRMA(QWidget *parent = nullptr);

    QString pbRegim = QStringLiteral("CustomerRMA");
    int pbInvKey = -1;
    bool pbNew = true;
    int pbCustomer = -1;
    QString pbInvNomer;
    bool pbNeedSave = false;

    // Where the documents made from the ticket open (the program's registry
    // unless a caller sets another).
    CommandRegistry *registry = nullptr;
    // The customer picker: the key chosen, or a value below 1 for none.
    std::function<int(QWidget *owner, int currentKey)> customerPicker;
    // The "New RMA transaction" dialog; the option chosen (see frmRMAtransaction).
    std::function<int(QWidget *owner, int preselected)> transactionPicker;

    QLineEdit *txtNumber, *txtCustomer, *txtGroup, *txtFirstName, *txtLastName, *txtPurchaseInvoice, *txtOpenedBy,
        *txtClosedBy, *txtShip1, *txtShip2, *txtCity, *txtState, *txtZip, *txtCountry;
    QLineEdit *txtIssued, *txtClosed, *txtPurchased;
    QPushButton *cmdIssued, *cmdClosed, *cmdPurchased, *cmdCustomer;
    QComboBox *cmbStatus, *cmbWarehouse;
    QCheckBox *chkWarranty;
    QPlainTextEdit *txtComments;
    QPushButton *cmdPrint, *cmdUpdate, *cmdClose, *cmdTemplate;
    QPushButton *cmdNewTransaction, *cmdEditTransaction, *cmdRemove, *cmdDeleteTransaction;
    QTableView *grdDataGrid, *grdReturned;
    QGroupBox *fraHeader, *fraComments;
    QLabel *lblStatus;

    // Reads the ticket (a new one when pbInvKey is -1 or no row has it) and
    // lays the window out; false (with the error shown) when it failed.
    bool Form_Load();
    void SetChanged(bool flag);
    bool isChanged() const;
    // Save: true when the ticket and its links were written.
    bool cmdUpdate_Click();
    void cmdNewTransaction_Click();
    void cmdEditTransaction_Click();
    void cmdRemove_Click();
    void cmdDeleteTransaction_Click();
    void cmdCustomer_Click();
    void cmdPrint_Click();

    const Rma::Ticket &ticket() const { return m_ticket; }
    const QList<Rma::Link> &links() const { return m_links; }
    // The link the grid's current row shows; -1 for none.
    int currentLink() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildWindow();
    void showTicket();
    void readBoxes();
    void showLinks(int current = 0);
    void showReturned();
    void refreshLinkFacts();
    void statusChosen();
    void warehouseChosen();
    void pickDate(QLineEdit *box);
    void applyRights();
    // Opens a document editor by name; its pbNeedSave.
    bool openEditor(const QString &editor, DocumentRequest request, DocumentRequest::Saved &saved);

    Rma::Ticket m_ticket;
    QList<Rma::Link> m_links;
    QStandardItemModel *m_linkModel, *m_returnedModel;
    bool m_ready = false;   // TicketFormReady
    bool m_changed = false;
    bool m_closing = false;
    int m_lastOption = 1;
};
