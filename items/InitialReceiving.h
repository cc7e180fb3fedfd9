#pragma once

#include <QList>
#include <QString>

// The opening stock of new items as one item receipt, "Initial receiving":
// a Receiver row under the next receipt number, dated today, with one line
// per item and the lines' extensions as its subtotal and total. The
// multi-entry item editor, the table import and the XML item import all
// write it here.
namespace InitialReceiving {

inline const QString KeyCode = QStringLiteral("Initial receiving");

// Items added from a spreadsheet wait for their receiving with this Batch.
constexpr int StagedBatch = -99;

struct Line
{
    int productKey = 0;
    QString productCode; // the item's ProductName
    QString description; // its PODescription
    double quantity = 0;
    double unitPrice = 0;
    double cost = 0;
    double receivPrice = 0;
    int warehouse = 1;
};

// Writes the receipt and its lines (nothing when lines is empty) and returns
// its number ("" for none). Runs inside the caller's transaction; throws
// ado::Error on a failed write.
QString write(const QList<Line> &lines);

// Items staged for their initial receiving: Batch -99 and Stock other than 0.
int stagedCount();

// Receives every staged item at its staged location (the location whose
// FullName is the item's ListId trimmed; 1 when blank or unknown) and sets
// its Stock and Batch back to 0, all in one transaction. Returns the
// receipt's number, "" when nothing was staged. Throws ado::Error; the
// database is then as it was.
QString receiveStaged();

}
