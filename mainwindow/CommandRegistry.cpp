#include "mainwindow/CommandRegistry.h"

CommandRegistry &CommandRegistry::instance()
{
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::clear()
{
    m_editors.clear();
    m_panels.clear();
    m_commands.clear();
}

const QList<CommandRegistry::Known> &CommandRegistry::known()
{
    static const QList<Known> table = {
        // Editors opened by the Create New commands.
        {"Invoice", 6, "sales document editor (invoice, sales receipt, sales order, estimate)"},
        {"POrder", 7, "purchase order editor"},
        {"Receiver", 7, "item receipt editor"},
        {"Payment", 8, "customer and vendor payment editor"},
        {"CustomerRMA", 8, "RMA ticket window"},
        {"InvoiceO", 9, "work order and transfer editor"},
        {"CustDet", 5, "customer and vendor editor"},
        {"ProduDet", 4, "item editor"},
        // Panels of the client area.
        {"CustomerList1", 5, "master record lists"},
        {"InvoiceList1", 10, "document lists"},
        {"ReportListDin", 16, "report wizard"},
        {"Overview", 3, "overview dashboard"},
        // Plain commands.
        {"Company", 5, "company editor (Our Company, Company options, Company & Locations editor)"},
        {"frmPOS", 9, "point of sale"},
        {"frmPOSOption", 9, "point-of-sale options"},
        {"frmTemplateList", 11, "layout template list"},
        {"frmRangeEntry", 4, "range entry of items"},
        {"frmMainOptions", 3, "navigation captions editor"},
        {"mnuFileNew", 2, "new database file"},
        {"mnuNewSQL", 2, "new server database"},
        {"mnuAccess7", 2, "open database file"},
        {"mnuSQL7", 2, "open server database"},
        {"mnuBackupFile", 2, "back up the database file"},
        {"mnuBackupSQL", 2, "back up the server database"},
        {"mnuRestoreFile", 2, "restore the database file"},
        {"mnuRestoreSQL", 2, "restore the server database"},
        {"mnuCorrect", 2, "Correct Datadase"},
        {"mnuUpgrade", 2, "Update old Database"},
        {"mnuSecurity", 2, "users and administrator password"},
        {"mnuLogout", 2, "logout and login"},
        {"mnuImportMorva", 19, "edition import into a database file"},
        {"mnuImportMorlenMSSQL", 19, "edition import into a server database"},
        {"mnuImportPelkinFile", 19, "edition import into a database file"},
        {"mnuImportPelkinSQL", 19, "edition import into a server database"},
        {"mnuImportTarvikToSqlDb", 19, "edition import into a server database"},
        {"mnuGetRate", 1, "exchange-rate download"},
        {"mnuFormsFont", 1, "forms font (user font state and font dialog)"},
        {"mnuPageSetup", 1, "printer setup (common dialog control)"},
    };
    return table;
}

int CommandRegistry::subsystemOf(const QString &name)
{
    for (const Known &k : known())
        if (k.name == name)
            return k.subsystem;
    return 0;
}
