#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <functional>

// Creation of missing items. Before a document or an item with components is
// saved, the item names on its lines are resolved to items; names the item
// list does not hold yet become inventory parts (kind 2) with the company's
// default price methods, when the user agrees. Lines the user declines keep
// no item and are saved as they are.
namespace Module1 {

// The answer of the shared question window: answ is true for Yes, cNotAsk is
// 1 when "Add records without question" was ticked with Yes.
struct YesNoAnswer
{
    bool answ = false;
    int cNotAsk = 0;
};
// Shows the question `Msg` modally. Until the question window installs
// itself, the question goes through the message-box seam (title "Yes or No",
// No by default) and the box has no check box.
using YesNoQuestion = std::function<YesNoAnswer(const QString &msg)>;
void setYesNoQuestion(YesNoQuestion question);
YesNoAnswer AskYesNoQuestion(const QString &msg);

// The question asked for a missing item (CR between the lines).
QString MissingItemQuestion(const QString &itemText, const QString &description);

// Resolves ProductKey of every line whose ProductCode (the typed item text)
// is not blank and whose ProductKey is 0, Null or below: an item of that
// FullName gives its key and InvDescription; otherwise the user is asked and
// a Yes inserts the item (ProductCode, ProductName and FullName the line's
// text; priceColumn of Product = the line's linePriceField; with codeFlag, a
// TxnLineID "nbr<code>" gives the new item's ProductCode in place of the
// text). The new item gets no ProductCode when another item has that code,
// also when another workstation gives the code away while the question
// waits. Errors are shown in a box without a title; the lines after the
// failing one stay unresolved.
void AddMissingProducts(const ado::RecordsetPtr &lines, const QString &priceColumn,
                        const QString &linePriceField, bool codeFlag);
// The same for the component lines of a group or assembly (FullName,
// COMPONENT, InvDescription); the new items get no price, method or tax flag.
// Errors show the errors of the shared connection.
void AddMissingComponents(const ado::RecordsetPtr &components);
// The key of the item of that name, created without asking when missing; 0
// on failure. An empty name takes the first 25 characters of the
// description, followed by "-1", "-2" … when that name is taken. The name
// comes back as the stored FullName.
int AddNewProduct(QString &name, const QString &description, double salesPrice, const QString &salesTax,
                  double listPrice, const QString &purchaseTax, double cost, int itemKind,
                  const QString &serial);

}
