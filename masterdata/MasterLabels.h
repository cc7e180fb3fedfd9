#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace MasterData {

// A row of a master record list as the label command reads it.
struct LabelRow
{
    qint32 key = 0;        // CustomerKey (the vendor's or item's key in those lists)
    QString fullName;      // FullName
    double onHand = 1;     // On_Hand in the item list, else 1
};

// What the label command hands to the label preview.
struct LabelJob
{
    QString kind;          // "Product", "CustomerLabel" or "VendorLabel"
    QList<qint32> PrintKeys;
    QStringList PrintNumbers;
    QList<double> PrintQuantities;
};

// The label kind of a list kind: "Product" for the item list, the kind and
// "Label" for customers and vendors; empty for the lists without labels.
QString labelKind(const QString &regim);

// The labels of the selected rows (in the order they were selected), or of
// the current row when none is selected (currentRow -1: none). A selected
// row outside 0 … rowCount − 1 keeps the entry 0, "" and 0. Each item gets
// its quantity on hand as its label count, customers and vendors 1.
LabelJob labelJob(const QString &regim, const QList<int> &selectedRows, int currentRow, int rowCount,
                  const std::function<LabelRow(int row)> &rowAt);

// What the label wizard shows for a row of the item, customer or vendor
// list: for an item its code, its sales description and its price with two
// decimals; for a customer or vendor its number, its company name over its
// four billing address lines (CR LF between lines) and its phone number in
// place of the price. Read by key, bound; found false when the row is gone.
struct BarcodeLabelInputs
{
    bool found = false;
    QString code, description, price;
};
BarcodeLabelInputs barcodeLabelInputs(const QString &regim, qint32 key);

}
