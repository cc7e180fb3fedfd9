#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Tells the open windows that documents of a kind were saved, deleted or
// converted, so that the lists of that kind show them without a Refresh.
// The kinds are the document list kinds ("Invoice", "Order", "Estimate",
// "SaleReceipt", "POrder", "Receiver", "Adjustment", "Payment",
// "PaymentVen", "WorkOrder", "Transfer", "CustomerRMA") and the master
// records ("Product", "Customer", "Vendor", and a reference list's table
// such as "PaymentTerms" or "SalesTaxCode"). Any editor emits
// through notify(); a list connects to changed() and reloads when the kind
// is its own. Everything runs on the window thread.
class DocumentChanges : public QObject
{
    Q_OBJECT
public:
    static DocumentChanges &instance();
    // Documents of these kinds changed (each kind is signalled once).
    static void notify(const QStringList &kinds);
    static void notify(const QString &kind) { notify(QStringList{kind}); }
    // A new document of `kind` was stored under `key` (told after notify):
    // the lists of the kind make it their current row.
    static void added(const QString &kind, qint64 key);

signals:
    void changed(const QString &kind);
    void documentAdded(const QString &kind, qint64 key);

private:
    DocumentChanges() = default;
};
