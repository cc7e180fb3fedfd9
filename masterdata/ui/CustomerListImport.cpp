// The master list's hand-over to the table import: the file, the kind's
// destination columns, the key column; afterwards the list is read again.
#include "masterdata/ui/CustomerList1.h"

#include "core/CommandRights.h"

#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/Sound.h"

#include <QApplication>
#include <QFileInfo>

namespace {

// Shared by the customer and the vendor import, so each name must exist in both tables. The pieces
// join into one string without separators: every piece but the last needs its closing comma, and
// the whole must not begin or end with one.
const char *const customerColumns =
    "CompanyName,FirstName,LastName,Contact,BillingAddress1,BillingAddress2,BillingAddress3,BillingAddress4,"
    "BillingCity,BillingState,BillingCountry,BillingPostalCode,ShippAddress1,ShippAddress2,ShippAddress3,"
    "ShippAddress4,ShippCity,ShippState,ShippCountry,ShippPostalCode,Phone1,Phone2,Email,Comments,Salesperson,"
    "FullName,TemplateKey";

// The update's counterpart, also shared by both tables. handover() puts the key, number, name,
// type and payment term in front, so those are left out here to avoid selecting them twice.
const char *const updateColumns =
    "BillingAddress1,BillingAddress2,BillingAddress3,BillingAddress4,BillingCity,BillingState,BillingCountry,"
    "BillingPostalCode,ShippAddress1,ShippAddress2,ShippAddress3,ShippAddress4,ShippCity,ShippState,ShippCountry,"
    "ShippPostalCode,Phone1,Phone2,Email,PrintNotesInv,PrintNotesSt,Comments,Hold,Salesperson,KeyCode,Web,FirstName,"
    "LastName,Fax,Contact,AltContact,FullName";

// Filled by position in handover(), so the order counts: the query for the destination columns,
// the start of the query that looks up one row, and the key column's name.
struct Handover
{
    QString sql, seek, key;
};

// What the import (update false) or the spreadsheet update hands over for a
// kind. The update queries lead with the table's key so that changed rows
// can be written back.
Handover handover(const QString &kind, bool update)
{
    // The lookup query ends just after an opening quote; whoever uses it must add the value and
    // the closing quote. For number 1001 the end becomes CustomNomer='1001'.
    if (kind == QLatin1String("Customer"))
        return {update ? QStringLiteral("SELECT CustomerKey,CustomNomer,CompanyName,CustomerType,PaymentTerm,")
                             + QLatin1String(updateColumns) + QStringLiteral(" FROM Customer")
                       : QStringLiteral("SELECT CustomerKey,CustomNomer,") + QLatin1String(customerColumns)
                             + QStringLiteral(" FROM Customer"),
                QStringLiteral("SELECT CustomerKey,CustomNomer from Customer Where CustomNomer='"),
                QStringLiteral("CustomNomer")};
    // Built like the customer entry, but the type column is called Type here, not CustomerType.
    if (kind == QLatin1String("Vendor"))
        return {update ? QStringLiteral("SELECT VendorKey,VendorNomer,CompanyName,Type,PaymentTerm,")
                             + QLatin1String(updateColumns) + QStringLiteral(" FROM Vendor")
                       : QStringLiteral("SELECT VendorKey,VendorNomer,") + QLatin1String(customerColumns)
                             + QStringLiteral(" FROM Vendor"),
                QStringLiteral("SELECT VendorKey,VendorNomer from Vendor Where VendorNomer='"),
                QStringLiteral("VendorNomer")};
    // Reached by any kind that is neither Customer nor Vendor, not just Product. Callers must
    // check with importKind() first, or an unknown kind would be given the product table.
    return {update ? QStringLiteral("SELECT ProductKey,ProductCode,ProductName,FullName,InvDescription,PODescription,"
                                    "StorageLoc,YourCost,ListPrice,Adjust,BarCode,SalesPrice,HoldSales,Weight,KeyCode,"
                                    "TaxInv,TaxPo,NonStock,NonDepleting,MaxQuantity,MinQuantity,TargetQuantity,Comments,"
                                    "Serial,ProdType,Stock,ListId,Batch FROM Product")
                   : QStringLiteral("Select ProductKey,ProductName,InvDescription,PODescription,ProductCode,ListPrice,"
                                    "YourCost,SalesPrice,SalesPrice2,SalesPrice3,SalesPrice4,Weight,KeyCode,TaxInv,TaxPo,"
                                    "MaxQuantity,MinQuantity,TargetQuantity,Serial ,Adjust ,BarCode , StorageLoc ,"
                                    "ProdType,FullName,TemplateKey from Product"),
            QStringLiteral("SELECT ProductKey,ProductCode from Product Where ProductCode='"),
            QStringLiteral("ProductName")};
}

// Opens the table import on the file for the list's kind: an import of new
// rows, or an update of the rows the file names.
void openTableImport(QWidget *owner, const QString &kind, const QString &path, bool update)
{
    const Handover h = handover(kind, update);
    TableImportRequest r;
    r.owner = owner;
    r.pbSQLstring = h.sql;
    r.pbSQLseek = h.seek;
    r.pbKeyField = h.key;
    r.pbRegim = kind;
    // The request takes the mode as a number: 1 for an update, 0 for an import.
    r.pbUpdXls = update ? 1 : 0;
    r.pbFileName = path;
    // The registry finds the editor by the type of the request. Callers refresh the list as soon
    // as this returns, so rows written later would not be seen until the next refresh.
    CommandRegistry::instance().openEditor(r);
}

// Guards handover(), whose last branch accepts anything. A kind added here needs its own branch
// there.
bool importKind(const QString &kind)
{
    return kind == QLatin1String("Customer") || kind == QLatin1String("Vendor") || kind == QLatin1String("Product");
}

}

void CustomerList1::mnuImport_Click()
{
    if (!importKind(regim) || !CommandRights::listCommandAllowed(regim, QStringLiteral("mnuImport_Click")))
        return;
    try {
        const QString path = Dialogs::GetOpenFileName(
            QStringLiteral("Import Table '") + regim + QStringLiteral("' from .csv file"),
            QStringLiteral("Excel Files (*.csv);;Text Files (*.txt);;All Files (*)"),
            ProgramFolder::file(QStringLiteral("List") + regim));
        if (path.isEmpty())
            return;
        // Asked before anything opens, with No as the default button, because the import adds rows
        // to the database.
        if (Dialogs::MsgBox(QStringLiteral("Are you sure you want to append records to the database?"),
                            Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import"))
            != Dialogs::Yes)
            return;
        openTableImport(this, regim, path, false);
        // Removes every wait pointer the import may have left, however many are stacked, before
        // the list is read again.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        cmdRefresh_Click();
    } catch (const std::exception &e) {
        Sound::Beep();
        // Done before the box opens, since an import stopped by an exception may not have restored
        // its own pointer.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}

void CustomerList1::mnuUpdateXls()
{
    if (!importKind(regim) || !CommandRights::listCommandAllowed(regim, QStringLiteral("mnuUpdateXls")))
        return;
    try {
        const QString ini = ProgramFolder::file(QStringLiteral("Kestrova.ini"));
        // Each kind has its own section, for example UpdateExcelVendor, so the lists remember
        // their files separately.
        const QString section = QStringLiteral("UpdateExcel") + regim;
        // Empty when no file has been remembered yet; the dialog then starts at "List" plus the
        // kind in the program folder.
        const QString remembered = modINI::ReadIniValue(ini, section, QStringLiteral("File"), QString());
        const QString path = Dialogs::GetOpenFileName(
            QStringLiteral("Update Table '") + regim + QStringLiteral("' from .xls file"),
            QStringLiteral("Excel Files (*.xls *.xlsx);;All Files (*)"),
            remembered.isEmpty() ? ProgramFolder::file(QStringLiteral("List") + regim) : remembered);
        // A path that does not exist stops here, before it could replace the remembered one.
        if (path.isEmpty() || !QFileInfo::exists(path))
            return;
        // Stored before the update runs, so the same file is offered again even when the update
        // fails.
        modINI::WriteIniValue(ini, section, QStringLiteral("File"), path);
        // True selects the update queries, which include the table's key, and sets the update flag
        // in the request.
        openTableImport(this, regim, path, true);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        cmdRefresh_Click();
    } catch (const std::exception &e) {
        Sound::Beep();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly, QStringLiteral("Error Message"));
    }
}
