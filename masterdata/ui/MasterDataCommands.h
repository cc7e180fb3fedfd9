#pragma once

class AppContext;
class CommandRegistry;

#include <QString>

class QWidget;

// The record editors of the master data as the rest of the program reaches
// them: the customer and vendor editor registered as "CustDet" in the main
// window's command table, and every record editor registered as the editor
// of the "<Add new>" entry of its lists (customers, vendors, customer, vendor
// and job types, sales tax codes, payment terms and methods, locations and
// shipping methods). Start-up calls it once.
void registerMasterDataCommands(CommandRegistry &registry, AppContext &context);

namespace MasterDataUi {

// What the customer and vendor editor hands back when it closes.
struct PartyEditorResult
{
    bool pbNeedSave = false;
    int pbInvKey = 0;
    QString pbInvNomer;
};
// Creates a customer or vendor editor (regim "Customer" or "Vendor"), shows
// it modally and reads its results; key -1 (or pbNew) for a new record.
PartyEditorResult openPartyEditor(QWidget *owner, const QString &regim, int key, bool pbNew);

// The customer, vendor or item picker (regim "Customer", "Vendor" or
// "Product") shown modally on currentKey: the chosen key, or -1 with *ok
// false when nothing was chosen. parentMode is the picker's pbParent.
int pickRecord(QWidget *owner, const QString &regim, int currentKey, const QString &parentMode, bool *ok);

}
