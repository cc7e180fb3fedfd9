/*
 * Tracks which items of the list menu are visible, their captions and their marks, without
 * touching a menu itself. The constructor sets the state that holds before a list is chosen. At
 * each switch SetMenusForList clears the per-list items and lets the registered list kind turn on
 * what it offers, while the sticky items carry their state over. panelCommand looks up, in the
 * same registry entry, the command behind an item.
 */
#include "mainwindow/MenuState.h"

#include "core/CommandRegistry.h"
#include "core/Session.h"

namespace {
// Per-list items that the reset hides at every switch.
const QStringList resetHidden = {
    "mnuListMenu", "mnuSep", "mnuExportCsv", "mnuImportCsv", "mnuViewInvoice", "mnuReport", "mnuFonts",
    "mnuOverview", "mnuImportExcel", "mnuBulkAssemblies", "mnuImportQB", "mnuExportQB", "mnuExportXML",
    "mnuImportXML", "mnuImportIAI", "mnuReplicateItem", "mnuRangeEntry", "mnuExportUPS",
    "mnuImportOsCommerce", "mnuCopy", "mnuCopyAddress", "mnuImportAssemblyXML", "mnuExportAssemblyXML",
    "mnuMergeItems", "mnuMergeCustomers", "mnuUpdateProductCodes",
};
// Items outside the reset: they keep the visibility they last had.
const QStringList sticky = {
    "mnuLNew", "mnuLEdit", "mnuLDelete", "mnuLFind", "mnuCustomerData", "mnuPrintInvoice",
    "mnuPrintList", "mnuPrintSetup",
};
}

MenuState::MenuState()
{
    for (const QString &n : resetHidden)
        m_visible.insert(n, false);
    for (const QString &n : sticky)
        m_visible.insert(n, true);
    // These lines override what the two loops have just set, so they must come after them. Items
    // of resetHidden shown here, such as mnuCopy, stay visible only until the first
    // SetMenusForList; mnuPrintSetup is sticky, so that reset leaves it hidden.
    m_visible.insert(QStringLiteral("mnuViewInvoice"), true);
    m_visible.insert(QStringLiteral("mnuPrintSetup"), false);
    m_visible.insert(QStringLiteral("mnuImportIAI"), true);
    m_visible.insert(QStringLiteral("mnuExportXML"), true);
    m_visible.insert(QStringLiteral("mnuExportAssemblyXML"), true);
    m_visible.insert(QStringLiteral("mnuImportAssemblyXML"), true);
    m_visible.insert(QStringLiteral("mnuImportExcel"), true);
    m_visible.insert(QStringLiteral("mnuExportQB"), true);
    m_visible.insert(QStringLiteral("mnuImportQB"), true);
    m_visible.insert(QStringLiteral("mnuBulkAssemblies"), true);
    m_visible.insert(QStringLiteral("mnuCopy"), true);
    m_visible.insert(QStringLiteral("mnuCopyAddress"), true);

    // The "&" marks the letter that the menu underlines as its access key.
    const QList<QPair<const char *, const char *>> captions = {
        {"mnuListMenu", "&Invoices"}, {"mnuLNew", "&New"}, {"mnuLEdit", "&Edit"}, {"mnuLDelete", "&Delete"},
        {"mnuLFind", "&Find"}, {"mnuReplicateItem", "Replicate Item"}, {"mnuMergeItems", "Merge Items"},
        {"mnuMergeCustomers", "Merge Customers"}, {"mnuRangeEntry", "Range Entry"},
        {"mnuCustomerData", "C&ustomer Data"}, {"mnuCopy", "Copy"}, {"mnuCopyAddress", "Copy address"},
        {"mnuViewInvoice", "&View Invoice"}, {"mnuPrintInvoice", "&Print Invoice"},
        {"mnuPrintList", "Print &List"}, {"mnuPrintSetup", "Print &Setup"},
        {"mnuExportCsv", "E&xport to csv"}, {"mnuImportCsv", "&Import from csv"},
        {"mnuUpdateProductCodes", "Update Product codes from csv"}, {"mnuImportIAI", "Import from IAI csv file"},
        {"mnuExportXML", "Export to XML"}, {"mnuImportXML", "Import from XML"},
        {"mnuExportAssemblyXML", "Export assemblies to xml"}, {"mnuImportAssemblyXML", "Import assemblies from xml"},
        {"mnuImportExcel", "I&mport from Excel"}, {"mnuExportQB", "Expo&rt to QuickBooks"},
        {"mnuImportQB", "Import from &QuickBooks"}, {"mnuImportOsCommerce", "Import from osCommerce"},
        {"mnuExportUPS", "Export to UPS WorldShip"}, {"mnuBulkAssemblies", "Bulk creation of assemblies"},
        {"mnuReport", "Report"}, {"mnuFonts", "Fonts"}, {"mnuOverview", "Overvie&w"},
    };
    for (const auto &c : captions)
        m_caption.insert(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
}

const QStringList &MenuState::governedItems()
{
    static const QStringList all = resetHidden + sticky;
    return all;
}

void MenuState::SetMenusForList(ListKind::Kind kind, const Module1::UserRights &rights)
{
    for (const QString &n : resetHidden)
        m_visible.insert(n, false);
    // This is the one caption put back at each switch, so wording set for one list does not carry
    // over to the next. It also replaces the constructor's "&Import from csv" from the first
    // switch on.
    m_caption.insert(QStringLiteral("mnuImportCsv"), QStringLiteral("Import from csv file"));
    m_marked.clear();
    // The kind's own folder says what its list offers.
    const CommandRegistry::ListKindInfo *info = CommandRegistry::instance().listKind(kind);
    // For a kind that is not registered or has no menus function, the reset above is the whole
    // result: the per-list items stay hidden and the sticky ones keep their state.
    if (info && info->menus) {
        ListMenus menus(m_visible, m_caption, m_marked, rights);
        info->menus(menus);
    }
}

QString MenuState::panelCommand(const QString &item, ListKind::Kind kind)
{
    const CommandRegistry::ListKindInfo *info = CommandRegistry::instance().listKind(kind);
    // The result is empty both for an unregistered kind and for an item the kind gives no command.
    return info ? info->panelCommands.value(item) : QString();
}
