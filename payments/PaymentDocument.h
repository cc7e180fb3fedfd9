#pragma once

#include "platform/ado/Recordset.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

// One open customer or vendor payment without any window: the header row
// `rs`, the lines that apply it to the party's documents, the guard flags,
// the totals and the ways a document reaches a line (the caller's document,
// the documents list, the orders list, a line added by hand). The editor
// window shows it and forwards its controls' events here; PaymentSave
// writes it.
//
// Road of a payment:
//   opened (new: next number, today, one empty line; or the stored rows)
//   → documents applied to lines (the whole open balance by default, in the
//     payment's currency) → CalculateTotals (Total = Σ applied,
//     PaidAmount = Total + Deposit) → saved in one transaction → reloaded.
// No balance is stored: the balance views subtract the live payment lines
// (Status 0 or none) from each document's total, at the payment's rate over
// the document's rate for invoices, receipts and purchase orders, and as
// they stand for sales orders.
namespace Payments {

// Positions of a line's fields; the grid shows them by position.
namespace PayCol {
enum : int {
    PayDetKey = 0, PaymentNomer, InvKey, Payment, InvNomer, Date, BalanceDue, PaidAmount, Notes, OldPaid, Status, Count
};
}

// The number under which a new payment reads its (absent) lines.
inline const QString PaymentPlaceholder = QStringLiteral("novayanakladnaya");
inline const QString ConnectedText = QStringLiteral("This payment is already connected to the invoices");

// "PaymentVen" and "PaymentVenOrd" are vendor modes; every other mode is a
// customer mode.
bool isVendorMode(const QString &regim);
QString headerTableOf(const QString &regim);
QString lineTableOf(const QString &regim);

// The line set's query, with one ? for the payment number.
QString paymentLineQuery(const QString &regim);

class PaymentDocument
{
public:
    using Line = QVector<QVariant>; // PayCol::Count fields

    // ---- public members of the editor ------------------------------------
    QString pbRegim = QStringLiteral("Payment");
    QString pbPaymentKey = QStringLiteral("-1");
    bool pbNew = true;
    QString pbPaymentNomer;
    int pbCustomer = -1;
    int pbInvKey = -1;
    int pbCurrKey = 0;
    QString pbGroup;
    bool pbNeedSave = false;

    ado::RecordsetPtr rs; // header row

    // ---- hooks the window (or a test) sets -----------------------------------
    std::function<void(const QString &text, const QString &title)> message;
    std::function<void(bool changed)> changedState;

    // ---- state ------------------------------------------------------------------
    bool FormReady = false;
    bool EditsTracked = false;
    bool GridReady = false;
    bool changed = false;
    bool numberLocked = false; // LockNumber of the settings
    // The number the program proposed to a new document, and whether the
    // user typed into the number box since: an untouched proposal that
    // another workstation takes meanwhile is replaced by the next free one.
    QString proposedNumber;
    bool numberTyped = false;
    // The open balance (in the document's currency, as its balance view
    // counts it) of each document applied since the payment was loaded, by
    // "kind:key": the save checks it again.
    QHash<QString, double> appliedBalances;
    bool saveAllowed = true;   // the user's rights allow the save
    bool partyLocked = false;  // the party button and box are disabled
    bool headerNew = true;     // the header row is not stored yet
    QString statusText;        // the status line
    QString partyText;         // the party box
    QString companyName;       // the company box

    bool vendor() const { return isVendorMode(pbRegim); }
    // pbPaymentKey as a whole number; -1 when it is none.
    qint64 paymentKey() const;

    // Loads the payment the public members describe; false when the
    // connection is lost. A failing query raises ado::Error.
    bool Form_Load();
    void SetChanged(bool value);

    // ---- header -----------------------------------------------------------------
    QVariant header(const QString &column) const;
    void setHeader(const QString &column, const QVariant &value);
    double headerNumber(const QString &column) const;
    QString headerText(const QString &column) const;
    double exchangeRate() const; // 1 for 0
    // A currency chosen in the currency combo: its key and rate; line
    // amounts stay as they are.
    void currencyChosen(int currencyKey);
    // A party chosen in the picker (key > 0).
    bool partyChosen(int key);
    // The party a text typed into the party box names: the customer (vendor
    // in the vendor modes) whose number it is, else whose name it is; 0 for
    // none.
    int partyNamed(const QString &text) const;
    // The deposit (credit) box changed.
    void depositChanged(double deposit);

    // ---- lines ------------------------------------------------------------------
    int lineCount() const { return int(m_lines.size()); }
    QVariant lineValue(int row, int column) const;
    double lineNumber(int row, int column) const;
    QString lineText(int row, int column) const;
    void setLineValue(int row, int column, const QVariant &value);
    const QList<Line> &lines() const { return m_lines; }
    // The stored line keys as loaded (the save deletes those no longer held).
    const QList<qint64> &storedKeys() const { return m_storedKeys; }
    // A line without document at the end carrying the payment's number; its row.
    int addLine();
    // Deletes the line at row; the row to stand on after (-1 for none).
    int deleteLine(int row);
    bool lineHasDocument(int row) const;

    // Applies the document of pbInvKey to the first line (a new payment).
    bool applyCallerDocument();
    // A document chosen in the documents list (invoices, item receipts) or
    // the orders list (sales orders, purchase orders) for the line at row
    // (past the end: a new line). The row that received it, -1 when the
    // document is not found.
    int documentChosen(int row, int key);
    int orderChosen(int row, int key);
    // After a cell edit on row (and after either list).
    void afterEdit(int row);
    // F2: the line to put the focus on, or -1 when a line should be added.
    int lineForF2(int currentRow) const;

    void CalculateTotals();

    // The applied amount that settles a document's balance in this payment:
    // balance × document rate / payment rate, except sales orders whose
    // balance view does not convert.
    double settlingAmount(double balance, double documentRate, bool convert) const;

private:
    enum class Source { Invoice, Order };
    int applyDocument(int row, int key, Source source, bool takeParty);
    void lockParty(bool locked);

    QList<Line> m_lines;
    QList<qint64> m_storedKeys;
};

}

namespace Payments {

// The live documents a payment can be applied to, for the plain chooser:
// regim "Invoice" (invoices), "Receiver" (item receipts), "Order" (sales
// orders), "POrder" (purchase orders); of one party when party > 0, the
// newest first, at most `limit`. Columns: InvKey, InvNomer, Date, Party,
// Total, BalanceDue.
ado::QueryResult payableDocuments(const QString &regim, int party, int limit = 10000);

}
