/*
 * Builds the query that selects the records of one kind for export, then runs the export of that
 * kind. selectionFor adapts the list's condition to the kind's column names, adds the status rule
 * for documents and returns SQL text with its bound values. The set opened from such a query
 * reaches run in Frame::documents; run passes documents to runDocumentExport, items to ExportItems
 * and customers or vendors to the walks here. The walks call the Frame's hooks without testing
 * them, so fillDefaultHooks has to come first. They also share modQuickBooks' customer and vendor
 * lists and its last status code, which they reset before each use.
 */
#include "accounting/ExportRun.h"

#include "core/DocumentKind.h"
#include "accounting/QbExport.h"
#include "accounting/modQuickBooks.h"
#include "platform/Dialogs.h"

#include <QRegularExpression>
#include <stdexcept>

namespace QbExportRun {

namespace {

const QString Lf = QStringLiteral("\n");

// One join serves the sales tables, which therefore need the same link columns (Customer,
// TermPkey, ShipMethod, TaxCodeCust, TaxCode).
QString salesSelect(const QString &table)
{
    QString s = QStringLiteral(
        "SELECT Invoice.*, Customer.FullName As CustomerName, PaymentTerms.PaymentTerm, SalesTaxCode.TaxCode As "
        "TaxCodeName, ShipMethod.ShippingMethod,ShipMethod.ListID As ShipMethodListID, Product.ProductCode as TaxName"
        " FROM ((((Invoice LEFT JOIN Customer ON Invoice.Customer = Customer.CustomerKey) LEFT JOIN PaymentTerms ON "
        "Invoice.TermPkey = PaymentTerms.PKey) LEFT JOIN ShipMethod ON Invoice.ShipMethod = ShipMethod.PKey) LEFT JOIN "
        "SalesTaxCode ON Invoice.TaxCodeCust = SalesTaxCode.PKey) LEFT JOIN Product ON Invoice.TaxCode = "
        "Product.ProductKey");
    // Replaces every occurrence, so no other table or column in the text above may contain
    // "Invoice". With "SOrder", "Invoice.TermPkey" becomes "SOrder.TermPkey" and "FROM
    // ((((Invoice" becomes "FROM ((((SOrder".
    s.replace(QStringLiteral("Invoice"), table);
    return s;
}

// " Where " and the condition, or nothing.
QString wherePart(const SqlCondition &condition, QVariantList *params)
{
    // An empty condition leaves params untouched, so the count of values still matches the count
    // of marks in the SQL.
    return condition.isEmpty() ? QString() : QStringLiteral(" Where") + condition.sql(params);
}

}

bool isDocumentKind(const QString &regim)
{
    // The comparison is case-sensitive: "invoice" is not a document kind.
    static const QStringList kinds = {QStringLiteral("Receiver"), QStringLiteral("POrder"),  QStringLiteral("Invoice"),
                                      QStringLiteral("Order"),    QStringLiteral("Estimate"), QStringLiteral("SalesReceipt")};
    return kinds.contains(regim);
}

bool exportsItems(const QString &regim)
{
    return regim == QLatin1String("Item") || isDocumentKind(regim);
}

bool testsStatus(const SqlCondition &condition)
{
    // Looks at the program text of the condition only, both as run and as shown. A bound value
    // that happens to contain "StatusName" does not count, so searching for that word as data is
    // not refused.
    for (const SqlCondition::Term &term : condition.terms())
        for (const SqlCondition::Piece &p : term)
            if (p.kind == SqlCondition::Piece::Sql
                && (p.sql.contains(QLatin1String("StatusName")) || p.shown.contains(QLatin1String("StatusName"))))
                return true;
    return false;
}

QString statusRefusal()
{
    return QStringLiteral("You can not use the filter with condition Status= because the system does export operations "
                          "with the default filter Status=Approved. Open the filter form an uncheck the filter "
                          "conditition Status");
}

// Builds a new condition with the status test in front; the one passed in stays as it was.
SqlCondition withStatusRule(const SqlCondition &condition)
{
    SqlCondition out;
    out.addSql(QStringLiteral("Status=0"));
    out.append(condition);
    return out;
}

// Rebuilds the condition term by term and assigns it at the end. Renaming "FullName" to
// "Vendor.FullName" changes "FullName=?" but leaves "Vendor.FullName=?" and "CustomerFullName=?"
// alone, so a second call does not qualify the name twice. Since the replacement goes through a
// regular expression, a backslash in `to` would be read as a group reference.
void renameColumn(SqlCondition &condition, const QString &column, const QString &to)
{
    // A whole name: not after a letter, digit, underscore or point (already
    // qualified), not before a letter, digit or underscore.
    const QRegularExpression name(QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(column)
                                  + QStringLiteral("(?!\\w)"));
    SqlCondition out;
    for (SqlCondition::Term term : condition.terms()) {
        for (SqlCondition::Piece &p : term)
            if (p.kind == SqlCondition::Piece::Sql) {
                p.sql.replace(name, to);
                // The shown text is changed only where the piece keeps one of its own.
                if (p.shownApart)
                    p.shown.replace(name, to);
            }
        out.addTerm(term);
    }
    condition = out;
}

Selection selectionFor(const QString &regim, const SqlCondition &listCondition)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    // A copy, because renameColumn changes its argument in place and the list's condition must
    // stay as the list gave it.
    SqlCondition c = listCondition;
    Selection s;
    if (documentKind == DocumentKind::Receiver) {
        // The list's condition uses common names such as InvNomer and FullName. They are mapped to
        // this table's own column, or qualified with the joined table they come from, before the
        // SQL is built.
        renameColumn(c, QStringLiteral("InvNomer"), QStringLiteral("ReceiverNomer"));
        renameColumn(c, QStringLiteral("FullName"), QStringLiteral("Vendor.FullName"));
        c = withStatusRule(c);
        s.sql = QStringLiteral("SELECT Receiver.*, Vendor.FullName As VendorName FROM Receiver LEFT JOIN Vendor ON "
                               "Receiver.Vendor = Vendor.VendorKey")
            + wherePart(c, &s.params);
    } else if (documentKind == DocumentKind::POrder) {
        renameColumn(c, QStringLiteral("InvNomer"), QStringLiteral("POrdNomer"));
        renameColumn(c, QStringLiteral("FullName"), QStringLiteral("Vendor.FullName"));
        c = withStatusRule(c);
        s.sql = QStringLiteral(
                    "SELECT POrder.*, Vendor.FullName As VendorName, PaymentTerms.PaymentTerm,ShipMethod.ShippingMethod,"
                    "ShipMethod.ListID As ShipMethodListID, Product.ProductCode as TaxName FROM (((POrder LEFT JOIN "
                    "Vendor ON POrder.Vendor = Vendor.VendorKey) LEFT JOIN PaymentTerms ON POrder.TermPkey = "
                    "PaymentTerms.PKey) LEFT JOIN ShipMethod ON POrder.ShipMethod = ShipMethod.PKey) LEFT JOIN Product "
                    "ON POrder.TaxCode = Product.ProductKey")
            + wherePart(c, &s.params);
    } else if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::Order
               || documentKind == DocumentKind::Estimate) {
        renameColumn(c, QStringLiteral("FullName"), QStringLiteral("Customer.FullName"));
        c = withStatusRule(c);
        // Only orders live in a table named differently from the kind; for invoices and estimates
        // the kind itself goes into the SQL as the table name.
        const QString table = documentKind == DocumentKind::Order ? QStringLiteral("SOrder") : regim;
        s.sql = salesSelect(table) + wherePart(c, &s.params);
    } else if (regim == QLatin1String("SalesReceipt")) {
        renameColumn(c, QStringLiteral("FullName"), QStringLiteral("Customer.FullName"));
        c = withStatusRule(c);
        // Sales receipts are read from Invoice and told apart by TxnType. The parentheses keep
        // that test over the whole condition: AND binds tighter than OR, so an OR in an
        // unbracketed condition could let in rows with another TxnType.
        s.sql = salesSelect(QStringLiteral("Invoice")) + QStringLiteral(" Where TxnType=1 and (") + c.sql(&s.params)
            + QStringLiteral(")");
    } else if (regim == QLatin1String("Item")) {
        // Items, customers and vendors get the list's condition as it is, without renaming or the
        // status rule.
        s.sql = QStringLiteral("Select * from Stock") + wherePart(c, &s.params);
    } else if (regim == QLatin1String("Customer")) {
        s.sql = QStringLiteral("select * from CustomerBalance0") + wherePart(c, &s.params);
    } else if (regim == QLatin1String("Vendor")) {
        s.sql = QStringLiteral("select * from VendorBalance0") + wherePart(c, &s.params);
    } else if (regim == QLatin1String("PaymentTerms")) {
        // The list's condition is ignored here: all payment terms are selected and params stays
        // empty.
        s.sql = QStringLiteral("select * from PaymentTerms");
    } else {
        throw std::invalid_argument(
            QStringLiteral("Records of the kind \"%1\" cannot be exported to the accounting package.").arg(regim).toStdString());
    }
    return s;
}

// Replaces only the hooks that are empty, so afterwards each can be called without a test; calling
// an empty std::function would throw. The log hooks keep the pointer `log`, so the string has to
// outlive their use. With a null `log`, lines are dropped.
void fillDefaultHooks(Frame &frame, QString *log)
{
    if (!frame.begin)
        frame.begin = [](qsizetype) {};
    if (!frame.step)
        frame.step = [] {};
    if (!frame.yield)
        frame.yield = [] {};
    if (!frame.stopRequested)
        frame.stopRequested = [] { return false; };
    if (!frame.prependLog)
        frame.prependLog = [log](const QString &line) {
            // With "A" in the log, adding "B" gives "B", a line break, then "A"; the first line
            // gets no trailing break.
            if (log)
                *log = log->isEmpty() ? line : line + Lf + *log;
        };
    if (!frame.setLog)
        frame.setLog = [log](const QString &text) {
            if (log)
                *log = text;
        };
    if (!frame.message)
        frame.message = [](const QString &text) { Dialogs::MsgBox(text, Dialogs::OkOnly, QString()); };
    if (!frame.askYesNo)
        frame.askYesNo = [](const QString &text) {
            // No is the default button, so pressing Enter at once does not confirm.
            return Dialogs::MsgBox(text, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2,
                                   QStringLiteral("Export"))
                == Dialogs::Yes;
        };
}

namespace {

// The walk of the listed customers or vendors: each the package lacks is
// added. Always from the first row of the set, so that a second Export in
// the same dialog sends what the first left.
template <class Find, class Export>
int partyWalk(Frame &frame, Find lacks, Export exportOne, End *end)
{
    int added = 0;
    const ado::RecordsetPtr &rs = frame.documents;
    // A missing or closed set counts as zero rows. begin is still called with 0, so the progress
    // display is set up in that case too.
    const qsizetype total = rs && rs->State() != 0 ? rs->RecordCount() : 0;
    frame.begin(total);
    if (total == 0)
        return 0;
    // Reached only with rows present, since moving to the first row of an empty ADO set is an
    // error.
    rs->MoveFirst();
    while (!rs->EOF_()) {
        frame.step();
        // Stop is looked at before the record is handled. A click taken in by the yield below is
        // therefore noticed at the top of the next pass, and the current record is still finished.
        if (frame.stopRequested()) {
            *end = End::Stopped;
            break;
        }
        frame.yield();
        const QVariant name = rs->Fields(QStringLiteral("FullName")).Value();
        const QString fullName = name.isNull() ? QString() : name.toString();
        // The key is read and the export tried only if the package lacks the name; a failed export
        // is not counted. Of three rows, one known, one failing and one sent, the result is 1.
        if (lacks(fullName) && exportOne(rs->Fields(QStringLiteral("CustomerKey")).Value().toInt()))
            ++added;
        rs->MoveNext();
    }
    return added;
}

}

// Sends the customer types, reads the package's customers into colCustomers, then adds the listed
// ones not found there. The list has to be complete before the walk, because the look-up in it
// decides what is sent.
int customerWalk(Frame &frame)
{
    using namespace modQuickBooks;
    ExportCustomerTypes();
    colCustomers.clear();
    QString from, to, response;
    // Without the package's list every listed record would be sent as new.
    if (!SendRequest(BuildQueryRequest(0, from, to), response))
        throw std::runtime_error("The accounting package's customers could not be read.");
    // Reset first, so that a 1 left by an earlier request cannot pass for the answer to this one.
    QbLastStatusCode = 0;
    if (!ParseQueryResponse(response, 0)) {
        // A failed parse with status 1 is taken as an empty list, and every listed customer then
        // counts as lacking. Any other status ends the run before a customer is sent.
        if (QbLastStatusCode != 1)
            throw std::runtime_error("The accounting package's customers could not be read.");
        colCustomers.clear();
    }
    End end = End::Normal;
    const int n = partyWalk(
        frame, [](const QString &name) { return Module1::FindByFullName(colCustomers, name) == 0; },
        [](int key) { return ExportCustomer(key); }, &end);
    frame.setLog(QStringLiteral("   Added %1 customers").arg(n));
    frame.message(QStringLiteral("  Added %1 customers").arg(n));
    return n;
}

// Follows the same steps as customerWalk, with query kind 2 instead of 0, and looks names up with
// FindByName in colVendors.
int vendorWalk(Frame &frame)
{
    using namespace modQuickBooks;
    ExportVendorTypes();
    colVendors.clear();
    QString from, to, response;
    // Without the package's list every listed record would be sent as new.
    if (!SendRequest(BuildQueryRequest(2, from, to), response))
        throw std::runtime_error("The accounting package's vendors could not be read.");
    QbLastStatusCode = 0;
    if (!ParseQueryResponse(response, 2)) {
        if (QbLastStatusCode != 1)
            throw std::runtime_error("The accounting package's vendors could not be read.");
        colVendors.clear();
    }
    End end = End::Normal;
    const int n = partyWalk(
        frame, [](const QString &name) { return Module1::FindByName(colVendors, name) == 0; },
        [](int key) { return ExportVendor(key); }, &end);
    frame.setLog(QStringLiteral("  Added %1 vendors").arg(n));
    frame.message(QStringLiteral("   Added %1 vendors").arg(n));
    return n;
}

End run(const QString &regim, Frame &frame)
{
    fillDefaultHooks(frame);
    // Cleared so that an error in this run is not shown with a query of the previous one.
    frame.lastQuery.clear();
    frame.setLog(QString());
    if (isDocumentKind(regim))
        return runDocumentExport(regim, frame);
    if (regim == QLatin1String("Item")) {
        bool stopped = false;
        const QString text = modQuickBooks::ExportItems(frame.condition, true, frame.incomeAccount, frame.cogsAccount,
                                                        frame.assetAccount, frame.edition, false, &stopped);
        // Only the log is cut to 30000 characters; the test for "Error" below uses the full text.
        frame.setLog(text.left(30000));
        // A stopped item export also ends as Early, not as Stopped.
        return text == QLatin1String("Error") || stopped ? End::Early : End::Normal;
    }
    if (regim == QLatin1String("Customer")) {
        customerWalk(frame);
        return End::Normal;
    }
    if (regim == QLatin1String("Vendor")) {
        vendorWalk(frame);
        return End::Normal;
    }
    // Payment terms: nothing is sent.
    return End::Normal;
}

}
