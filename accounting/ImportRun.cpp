/*
 * Runs one import, chosen by its mode name, inside one outer transaction. For modes with records,
 * runMode first imports what the records refer to, then a Walk queries a kind, copies the answer
 * and imports record by record, each in a savepoint, asking the hooks in between whether to stop.
 * A stop is not an error: what was written is committed and the Outcome says stopped instead of
 * carrying a message. After an error the records finished earlier are committed too, and the
 * exception goes on to the caller.
 */
#include "accounting/ImportRun.h"

#include "accounting/ImportDb.h"
#include "accounting/QbImport.h"
#include "accounting/modQuickBooks.h"
#include "core/DocumentKind.h"
#include "core/FileRoutines.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Transaction.h"

namespace QbImportRun {

using namespace modQuickBooks;

// The comparison minds letter case: "Invoice" is a document mode, "invoice" is not.
bool isDocumentMode(const QString &regim)
{
    static const QStringList modes = {QStringLiteral("POrder"),     QStringLiteral("Receiver"),
                                      QStringLiteral("Invoice"),    QStringLiteral("SalesOrder"),
                                      QStringLiteral("SalesReceipt"), QStringLiteral("Estimate")};
    return modes.contains(regim);
}

// These are the modes that go through a Walk and so call the step, yield and stop hooks. The
// remaining list modes call none of them.
bool walksRecords(const QString &regim)
{
    return isDocumentMode(regim) || regim == QLatin1String("Customer") || regim == QLatin1String("Vendor")
        || regim == QLatin1String("Item");
}

// "Item", "US" and "main.qbw" give "Import Items from Quick Books-US, company-main.qbw".
// CustomerTax has its own wording because adding an "s" to the mode name would not read as a
// caption.
QString sessionCaption(const QString &regim, const QString &countryEdition, const QString &companyFile)
{
    const QString what = regim == QLatin1String("CustomerTax") ? QStringLiteral("Import Tax Codes")
                                                                : QStringLiteral("Import ") + regim + QStringLiteral("s");
    return what + QStringLiteral(" from Quick Books-") + countryEdition + QStringLiteral(", company-") + companyFile;
}

namespace {

// Use one Walk for a whole run: once a stop is asked for it stays stopped, and further walks
// return 0 without querying.
class Walk
{
public:
    Walk(const Hooks &hooks) : m_hooks(hooks) {}
    bool stopped() const { return m_stopped; }

    // Queries a kind and imports every record of the collection the answer
    // fills; gives the count of records written.
    template <class R, class F>
    int walk(int kind, bool dated, const DateChoice &dates, KeyedCollection<R> QbCollections::*collection, F importOne,
             const std::function<void(const QString &)> &afterParse = {})
    {
        if (m_stopped)
            return 0;
        QString response;
        // The range is passed only for a kind that takes dates and when the user did not choose
        // all transactions; otherwise both texts go in empty.
        const bool useDates = dated && !dates.allTransactions;
        if (!QueryAndParse(kind, useDates ? dates.from : QString(), useDates ? dates.to : QString(), &response))
            return 0;
        if (afterParse)
            afterParse(response);
        // The walk holds the records, whatever the imports query meanwhile.
        const KeyedCollection<R> records = Collections.*collection;
        // Keeps everything the answer filled, not just the walked records, so that document and
        // component lines can be put back before each record.
        const auto lines = Collections;
        // The lines of the documents look up the same items again and again.
        QbImportDb::ItemCache items;
        int count = 0;
        for (const auto &record : records) {
            if (m_hooks.step)
                m_hooks.step(records.count());
            if (m_hooks.stopRequested && m_hooks.stopRequested()) {
                m_stopped = true;
                break;
            }
            if (m_hooks.yield)
                m_hooks.yield();
            // Asked again because the stop may come during yield; without this check one more
            // record would be written after it.
            if (m_hooks.stopRequested && m_hooks.stopRequested()) {
                m_stopped = true;
                break;
            }
            // The document imports read their lines from the collections.
            Collections = lines;
            // Opened after both stop checks, so a stop does not cut a record in half. If the
            // import throws, the commit is skipped and the record is undone.
            ado::Transaction one(QbImportDb::connection());
            const int result = importOne(*record);
            one.commit();
            // Skipped records do not count: of 10 records, 7 already current (-1) and 1 without a
            // name (0), the walk reports 2.
            if (result > 0)
                ++count;
        }
        Collections = QbCollections();
        return count;
    }

private:
    // Held by reference, so the hooks must outlive the Walk.
    const Hooks &m_hooks;
    bool m_stopped = false;
};

// Keeping the answer on disk is a side task. A failure is shown and goes no further, since an
// exception here would end the run before the first item.
void writeItemFile(const QString &response)
{
    try {
        Module1::WriteTextFile(ProgramFolder::path() + QStringLiteral("/item.xml"), response);
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QStringLiteral("The answer could not be kept in item.xml: ") + QString::fromUtf8(e.what()));
    }
}

Outcome runMode(const QString &regim, const DateChoice &dates, const Hooks &hooks)
{
    // Empty for a name that is no document kind. An empty optional equals none of the kinds below,
    // so those branches are simply passed over.
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    Outcome out;
    Walk w(hooks);
    // Called after the preliminary imports, so progress covers only the records of the mode
    // itself.
    const auto begin = [&] {
        if (hooks.walkBegins)
            hooks.walkBegins();
    };
    // Call this after the last walk of a mode, because it reads whether that walk was stopped. A
    // stopped run gets no message.
    const auto finish = [&](const QString &message) {
        out.stopped = w.stopped();
        if (!out.stopped)
            out.message = message;
    };
    // Customers and items come first so that the documents can refer to them. The hooks are not
    // asked during these two imports, so a stop takes effect only once the walk begins.
    const auto salesMode = [&](int kind, const QString &kindText, const QString &what,
                               const std::function<void(const QString &)> &afterParse) {
        ImportAllCustomers();
        ImportAllItems();
        begin();
        const int n = w.walk(kind, true, dates, &QbCollections::colSalesDocs,
                             [&](const cInvoice &d) { return ImportSalesDocument(d, kindText); }, afterParse);
        finish(QStringLiteral("Program has imported ") + QString::number(n) + what);
    };

    if (regim == QLatin1String("Customer")) {
        ImportTerms(false);
        ImportTaxCodeList(false);
        ImportCustomerTypes(false);
        ImportJobTypes(false);
        begin();
        // The false means the date choice is not applied: customers, vendors and items are queried
        // whole.
        const int n = w.walk(0, false, dates, &QbCollections::colCustomers, ImportCustomer);
        finish(QStringLiteral("The program has imported ") + QString::number(n) + QStringLiteral(" customers from QuickBooks"));
    } else if (regim == QLatin1String("Vendor")) {
        ImportTerms(false);
        ImportVendorTypes(false);
        begin();
        const int n = w.walk(2, false, dates, &QbCollections::colVendors, ImportVendor);
        finish(QStringLiteral("The program has imported ") + QString::number(n) + QStringLiteral(" vendors from QuickBooks"));
    } else if (regim == QLatin1String("Item")) {
        ImportTaxCodeList(false);
        // The accounts have to be there before the walk, since ImportItem looks up the income,
        // asset and cost accounts of each item.
        ImportAccountsForItems();
        begin();
        const int n = w.walk(4, false, dates, &QbCollections::colItems, ImportItem, writeItemFile);
        finish(QStringLiteral("The program has imported ") + QString::number(n) + QStringLiteral(" items from QuickBooks"));
    } else if (regim == QLatin1String("PaymentTerms")) {
        // From here to VendorType a mode is a single call with true, where the preliminary imports
        // pass false. The Outcome stays empty, without a message.
        ImportTerms(true);
    } else if (regim == QLatin1String("Accounts")) {
        ImportAccounts(true);
    } else if (regim == QLatin1String("CustomerTax")) {
        ImportTaxCodeList(true);
    } else if (regim == QLatin1String("PaymentMethod")) {
        ImportPaymentMethods(true);
    } else if (regim == QLatin1String("Comments")) {
        ImportCustomerMessages(true);
    } else if (regim == QLatin1String("ShipVia")) {
        ImportShipMethods(true);
    } else if (regim == QLatin1String("CustomerType")) {
        ImportCustomerTypes(true);
    } else if (regim == QLatin1String("JobType")) {
        ImportJobTypes(true);
    } else if (regim == QLatin1String("VendorType")) {
        ImportVendorTypes(true);
    } else if (documentKind == DocumentKind::Invoice) {
        salesMode(8, QString(), QStringLiteral(" invoices from QuickBooks"), {});
    } else if (regim == QLatin1String("SalesReceipt")) {
        salesMode(44, QStringLiteral("SalesReceipt"), QStringLiteral(" sales receipts from QuickBooks"), {});
    } else if (regim == QLatin1String("SalesOrder")) {
        salesMode(25, QStringLiteral("SOrder"), QStringLiteral(" sales orders from QuickBooks"), {});
    } else if (documentKind == DocumentKind::Estimate) {
        salesMode(32, QStringLiteral("Estimate"), QStringLiteral(" estimates orders from QuickBooks"),
                  [&](const QString &response) {
                      if (hooks.showResponse)
                          hooks.showResponse(response);
                  });
    } else if (documentKind == DocumentKind::POrder) {
        ImportAllVendors();
        ImportAllItems();
        begin();
        const int n = w.walk(22, true, dates, &QbCollections::colPurchaseOrders, ImportPurchaseOrder);
        finish(QStringLiteral("Program has imported ") + QString::number(n) + QStringLiteral(" purchase orders from QuickBooks"));
    } else if (documentKind == DocumentKind::Receiver) {
        ImportAllVendors();
        ImportAllItems();
        begin();
        const auto receiver = [](const cInvoice &d) { return ImportReceiverDocument(d, false); };
        // The three walks fill the same colBills one after another, which works because each walk
        // empties Collections at its end. A stop during the receipts makes the other two return 0
        // at once.
        const int receipts = w.walk(36, false, dates, &QbCollections::colBills, receiver);
        const int bills = w.walk(20, true, dates, &QbCollections::colBills, receiver);
        const int adjustments = w.walk(40, true, dates, &QbCollections::colBills,
                                       [](const cInvoice &d) { return ImportReceiverDocument(d, true); });
        finish(QStringLiteral("Program has imported ") + QString::number(receipts) + QStringLiteral(" item receipts ")
               + QStringLiteral(" and ") + QString::number(bills) + QStringLiteral(" bills ") + QStringLiteral(" and ")
               + QString::number(adjustments) + QStringLiteral(" adjustments from QuickBooks"));
    }
    return out;
}

}

Outcome run(const QString &regim, const DateChoice &dates, const Hooks &hooks)
{
    // An unknown mode leaves with an empty Outcome before any transaction is opened.
    if (!walksRecords(regim) && !QStringList{QStringLiteral("PaymentTerms"), QStringLiteral("Accounts"),
                                             QStringLiteral("CustomerTax"), QStringLiteral("PaymentMethod"),
                                             QStringLiteral("Comments"), QStringLiteral("ShipVia"),
                                             QStringLiteral("CustomerType"), QStringLiteral("JobType"),
                                             QStringLiteral("VendorType")}
                                    .contains(regim))
        return {};
    // The savepoints of the records nest in this one, so nothing they commit is final until it
    // commits as well.
    ado::Transaction transaction(QbImportDb::connection());
    Outcome out;
    try {
        out = runMode(regim, dates, hooks);
    } catch (const std::exception &e) {
        // The record that failed has rolled back; what came before it stays.
        const QString failure = QString::fromUtf8(e.what());
        try {
            transaction.commit();
        } catch (const std::exception &commitError) {
            // Joins both messages, as the cause of the first failure would otherwise be lost
            // behind the commit error.
            throw ado::Error(failure + QStringLiteral("\n\nWhat was imported before could not be kept either: ")
                             + QString::fromUtf8(commitError.what()));
        }
        // The exception left the walk before its own reset, so the parsed data is dropped here.
        // The plain throw then passes on the original exception with its type unchanged.
        Collections = QbCollections();
        throw;
    }
    // A stopped run gets here too, so the records written before the stop are kept.
    transaction.commit();
    return out;
}

}
