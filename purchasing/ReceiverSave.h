#pragma once

#include <QList>
#include <QString>
#include <functional>

// The save of an item receipt (and of an adjustment opened in the receipt
// editor). Order of work:
//
//   1. checks that can refuse: connection, rights, number given, number not
//      reserved, number not another receipt's, numeric boxes;
//   2. the questions: items missing from the item list, and whether the
//      payments of the receipt's purchase order move to the receipt;
//   3. one transaction: header (a new row's key from the insert), lines by
//      position over the stored rows of the number as loaded, LastNum (new
//      receipts), the log row, the moved payments, the items' preferred
//      vendor, vendor price, cost and sales prices (UpdateItemCostsAndPrices);
//   4. the reload of the stored receipt.
//
// A refusal or a failure in 3 leaves the database as it was and the open
// receipt as the user left it. The unique index on ReceiverNomer stops two
// workstations from storing one number twice: the later save is refused.
// Inside the transaction, with the purchase order's lines locked on a server
// (a database file is under its write lock), what other receipts received
// of each order line is read again: when another workstation received more
// of a line since this receipt was filled, so that a quantity that fitted
// what was still to receive no longer fits, the save is refused. A quantity
// typed above what the window showed as still to receive is stored as typed.
namespace Purchasing {

class ReceiverDocument;

struct ReceiverSaveRequest
{
    QString numberText;
    // Header boxes bound to a numeric column: caption of its label, text, column.
    struct Box
    {
        QString caption;
        QString text;
        QString column;
    };
    QList<Box> boxes;
};

class ReceiverSave
{
public:
    explicit ReceiverSave(ReceiverDocument &doc);

    enum class Outcome { Saved, Refused, Failed };

    // Label captions, tax defaults, grid widths and geometry.
    std::function<void()> storeSettings;
    // Resolves the lines' item texts to items (missing items, with consent).
    std::function<void()> addMissingProducts;
    // Reloads the receipt after the save; the default runs Form_Load.
    std::function<void()> reload;

    // Any error ends in the save's own message: before the document is
    // stored the save failed and nothing of it was written; once stored, the
    // save stands and the message says that reading it back failed.
    Outcome run(const ReceiverSaveRequest &request);

    // After a refusal: 1 the number box, 2 + n the numeric box n; -1 none.
    int focusBox = -1;
    QString logText;
    QString paymentQuestion;
    // Items whose price could not be computed (they keep their prices).
    QStringList priceNotes;

    // The item list after a saved receipt: vendor price (home currency),
    // preferred vendor, cost from the layers and the sales prices by their
    // methods. Runs inside the save's transaction.
    void UpdateItemCostsAndPrices();

private:
    Outcome runSteps(const ReceiverSaveRequest &request);
    bool refuse(const QString &text, const QString &title, int focus);
    void writeReceipt(const QString &oldNumber, bool movePayments);
    // The refusal for an order line that another receipt has received
    // meanwhile beyond what this one can still take; empty when none.
    QString overtakenOrderLines();

    ReceiverDocument &m_doc;
    bool m_stored = false; // the writes of this save are committed
};

}
