#pragma once

#include <QString>

// What the item picker hands to the open document editor of its kind: the
// sales editors take the price caption, code and shown price as well; the
// purchase, receipt, work-order and transfer editors take the first four.
struct AddItemRequest
{
    int productKey = 0;
    bool withoutFind = true;  // false: raise the quantity of a line of the same item first
    double quantity = 1;
    QString priceCaption;
    int priceCode = 0;        // 0 when no price entry is selected
    double shownPrice = 0;
    bool withPrice = false;   // the six-argument form of the sales editors
};

// A document editor that accepts items from the picker. AddItem returns true
// when it added a line or raised one.
class ItemReceiver
{
public:
    virtual ~ItemReceiver() = default;
    virtual bool AddItem(const AddItemRequest &request) = 0;
};
