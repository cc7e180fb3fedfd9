#pragma once

#include "rendering/TemplatePreview.h"

#include <QString>

#include <array>
#include <optional>

// One reader of a document for output. The printed page (template and fixed
// layouts), the e-mailed HTML page and the document file all read a
// document through it, by kind ("Invoice", "Order", "POrder" ...) and key,
// so that they show the same header, party, address lines, lines, totals
// and payments; each keeps only its own formatting.
//
// Each part is read once, when first asked for, on the shared connection.
// The queries are those of TemplateQueries: the record row of the kind with
// its joined names (terms, ship via, tax agencies, location, currency), the
// party row, the company row, the line rows in their stored order and the
// amount paid on the document.
//
// The balance due is what is still owed: the total less the payments applied
// to the document, as the editor, the lists and the views show it. The row's
// stored BalanceDue is written only when the document itself is saved, so a
// payment saved later in the payment window leaves it behind; the header
// therefore carries the open balance in its BalanceDue column, and every
// output (fixed and template pages, print, PDF, HTML page, e-mail) prints
// that.
namespace Rendering {

class DocumentReader
{
public:
    DocumentReader(const QString &kind, qint64 key);

    const QString &kind() const { return m_kind; }
    qint64 key() const { return m_key; }

    // The document's row; no row when the document does not exist.
    const DataSource &header() const;
    bool exists() const { return header().hasRow(); }
    // A header value by column name; Null when absent.
    QVariant value(const QString &column) const { return header().value(0, column); }
    double amount(const QString &column) const;
    // The document number's text ("" for kinds without one).
    QString number() const;

    // The customer or vendor row the document names (empty for kinds
    // without a party).
    const DataSource &party() const;
    // The party's name as the pages print it: its company name, or its full
    // name where the company name is blank ("" without a party row).
    QString partyName() const;
    // The company row.
    const DataSource &company() const;
    // The document's lines, in the order they were entered.
    const DataSource &lines() const;
    // The amounts paid on the document (first row "Paid"); not open for
    // kinds without payments.
    const DataSource &payments() const;
    // The paid amount: 0 without payments.
    double paid() const;
    // The open balance: the total less the paid amount at the amount
    // decimals, for the kinds whose payments lower it (invoices, sales
    // orders, purchase orders, item receipts); the stored value for any
    // other kind (a sales receipt owes nothing).
    double balanceDue() const;

    // The five bill-to and ship-to lines as stored on the document: the
    // lines the editor shows, the printed page and the HTML page print. An
    // item receipt keeps no bill-to lines of its own: its bill-to lines are
    // its vendor's whole address (lines 1 to 4, city, state, postal code and
    // country) packed into five, as an invoice packs a customer's; all ""
    // without a vendor row.
    std::array<QString, 5> billTo() const;
    std::array<QString, 5> shipTo() const;

private:
    bool paymentsLowerBalance() const;
    std::array<QString, 5> addressLines(const QString &prefix) const;

    QString m_kind;
    qint64 m_key = 0;
    mutable std::optional<DataSource> m_header, m_party, m_company, m_lines, m_payments;
};

// What a payment's page prints as its kind of payment: the kind the payment
// row keeps (PaymentKind) where it holds one, else the name of its payment
// method (PaymentMethod, a key of table PaymentMethod), read on the shared
// connection; "" when it has neither.
QString PaymentKindText(const QVariant &paymentKind, const QVariant &paymentMethod);

}
