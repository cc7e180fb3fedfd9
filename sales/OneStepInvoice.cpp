/*
 * Turns a sales order, with further orders combined into it, into an invoice, and makes work
 * orders for the assemblies on its lines. CreateInvoiceFromSOrder drives the run: it refuses an
 * order that is already invoiced, asks about work orders, then writes header, lines and work
 * orders in one transaction and checks the stock before the commit. The payment and the look at
 * the notes come after the commit. The batch flags keep the user's answers from one order to the
 * next, so a caller starting a new batch resets them first. The current date, the date separator
 * and two optional hooks come from oneStepEnvironment.
 */
#include "sales/OneStepInvoice.h"
#include "items/SaveStockCheck.h"
#include "platform/ado/Transaction.h"

#include "core/Module1.h"
#include "core/Numbering.h"
#include "core/Session.h"
#include "core/TextRoutines.h"
#include "core/modFunctions.h"
#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Recordset.h"
#include "sales/PayInFull.h"
#include "sales/SalesValues.h"
#include "templates/store/TemplateStore.h"

#include <QDateTime>
#include <QHash>

namespace Module1 {

namespace {

const QString crlf = QStringLiteral("\r\n");

// The component rows of an assembly.
const QString componentQuery = QStringLiteral(
    "SELECT ProductSet.Pkey, ProductSet.Component, Product.ProductKey, Product.ProductCode, Product.FullName, "
    "Product.YourCost, Product.InvDescription, Product.ProdType, ProductSet.Quantity, ProductSet.ProductGroup "
    "FROM ProductSet LEFT JOIN Product ON ProductSet.Component = Product.ProductKey "
    "WHERE ProductSet.ProductGroup=? ORDER BY ProductSet.Pkey");

// The text of `value` with `addition` after `separator` when both are not blank.
QString joined(const QString &value, const QString &separator, const QString &addition)
{
    // A blank value takes the addition without the separator: "A" and "B" with a space give "A B",
    // while an empty value and "B" give just "B".
    if (addition.isEmpty())
        return value;
    return value.trimmed().isEmpty() ? value + addition : value + separator + addition;
}

// Passes the name of the step to the hook, if one is set. The calls in this code stand before the
// commit of their transaction, so an exception thrown by the hook stops the work before it is
// committed.
void checkpoint(const QString &step)
{
    if (oneStepEnvironment().checkpoint)
        oneStepEnvironment().checkpoint(step);
}

QString alreadyInvoicedText(const QString &invoice, const QString &order)
{
    return QStringLiteral("You already have the invoice #") + invoice + QStringLiteral(" for the Sales Order #") + order;
}

// The order lines that are assemblies now (an item that became one counts).
bool hasAssemblyLines(const ado::ConnectionPtr &conn, const QString &where, const QVariantList &params)
{
    // The caller's condition may hold an OR, so it stands in parentheses; without them the test
    // for kind 12 would apply only to its last part.
    return NzDouble(conn->scalar(QStringLiteral("SELECT count(*) FROM OrderDetail LEFT JOIN Product ON "
                                                "OrderDetail.ProductKey=Product.ProductKey WHERE (")
                                     + where + QStringLiteral(") AND Product.ProdType=12"),
                                 params))
        > 0;
}

}

OneStepEnvironment &oneStepEnvironment()
{
    // One object for the whole process, returned by reference, so a replaced function stays in
    // force for later calls. The last two members start empty and are tested before use.
    static OneStepEnvironment env{[] { return QDate::currentDate(); }, [] { return DateSeparator(); }, {}, {}};
    return env;
}

QString MonthlyInvoiceNumber(const QDate &date, const QString &separator, int running)
{
    // Year 24, month 05, separator "-" and running number 7 give "24-05/00007". Padding does not
    // cut, so a running number above 99999 keeps all its digits.
    return date.toString(QStringLiteral("yy")) + separator + date.toString(QStringLiteral("MM")) + QLatin1Char('/')
        + QString::number(running).rightJustified(5, u'0');
}

int SalesOrderCustomer(int orderKey)
{
    // invoicesFromOrders takes a result of 0 or less as no customer: such an order is not offered
    // for combining but still gets an invoice of its own.
    return int(NzDouble(RequireConnection()->scalar(QStringLiteral("select Customer from SOrder where InvKey=?"), {orderKey})));
}

QString SalesOrderNumber(int orderKey)
{
    // An empty result makes CreateInvoiceFromSOrder pass over the key, which also drops pieces of
    // the key list that convert to zero.
    if (orderKey <= 0)
        return {};
    return NzText(RequireConnection()->scalar(QStringLiteral("select InvNomer from SOrder where InvKey=?"), {orderKey}))
        .toString();
}

QString FindInvoiceForOrder(const QString &orderNumber)
{
    // An empty number must stop here: the pattern would match widely, and an invoice with an empty
    // order list splits into one empty piece that would count as a match.
    const QString wanted = orderNumber.trimmed();
    if (wanted.isEmpty())
        return {};
    // The pattern only narrows the rows read; the numbers are compared whole.
    QString escaped = wanted;
    // The backslash is doubled first; done later, it would also double the backslashes put before
    // % and _. An order "A_1" becomes "A\_1", so the underscore matches only itself.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    ado::Recordset r;
    r.Open(QStringLiteral("select InvKey, InvNomer, OrdNomer from Invoice where OrdNomer like ? escape '\\' "
                          "Order by InvKey"),
           RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly,
           {QLatin1Char('%') + escaped + QLatin1Char('%')});
    // For order "12" the pattern also reads an invoice for "112", whose single piece differs and
    // is passed over; "7,12" splits into "7" and "12" and matches. Rows come in key order, so the
    // invoice with the lowest key is the one returned.
    for (; !r.EOF_(); r.MoveNext()) {
        const QStringList numbers = NzText(r.value(u"OrdNomer")).toString().split(QLatin1Char(','));
        for (const QString &n : numbers)
            if (n.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
                return NzText(r.value(u"InvNomer")).toString();
    }
    return {};
}

int ShipMethodTemplate(int shipMethodKey)
{
    // 0 tells CreateInvoiceFromSOrder that the shipping method has no template of its own, and it
    // then takes the general invoice template.
    if (shipMethodKey <= 0)
        return 0;
    return int(NzDouble(RequireConnection()->scalar(QStringLiteral("Select TemplateKey from ShipMethod Where PKey=?"),
                                                    {shipMethodKey})));
}

QString AssemblyComponentsText(int itemKey, double quantity)
{
    ado::Recordset r;
    r.Open(componentQuery, RequireConnection(), ado::adOpenForwardOnly, ado::adLockReadOnly, {itemKey});
    QString out;
    for (; !r.EOF_(); r.MoveNext()) {
        // The stored quantity is per assembly: 2 assemblies with 4 of a part described as "Bolt"
        // give the line "Bolt---8". Parts without a positive quantity or a description are left
        // out of the text, though AddNewWorkOrder still writes lines for them.
        const double q = NzDouble(r.value(u"Quantity"));
        const QString description = NzText(r.value(u"InvDescription")).toString();
        if (q > 0 && !description.trimmed().isEmpty())
            out += description + QStringLiteral("---") + QString::number(quantity * q, 'g', 15) + crlf;
    }
    return out;
}

// Writes a head in Invoice (TxnType 2, where a sales invoice has 0), a line in InvoiceDetail for
// each component, and one line in ReceiverDetail for the finished assembly, tied to the head
// through its OrdKey. Returns the head's key. It returns 0 when there is nothing to build or a
// step fails, and workOrderNumber is then left as the caller passed it.
int AddNewWorkOrder(int itemKey, QString &workOrderNumber, double quantity, const QDate &date,
                    const QString &invoiceNumber, const QString &group, const QString &serial, int location)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    if (location <= 0)
        location = 1;
    // Everything of one work order is written together or not at all (a
    // savepoint when the caller holds a transaction).
    try {
        ado::Transaction transaction(*conn);
        ado::Recordset parts;
        parts.Open(componentQuery, conn, ado::adOpenStatic, ado::adLockReadOnly, {itemKey});
        ado::Recordset item;
        item.Open(QStringLiteral("select * from Product where ProductKey=?"), conn, ado::adOpenStatic,
                  ado::adLockReadOnly, {itemKey});
        // Tested before a number is reserved, so an item without components or without a product
        // row does not use one up.
        if (parts.RecordCount() == 0 || item.EOF_()) {
            transaction.commit();
            return 0;
        }
        const QString number = ReserveWorkOrderNumber();
        if (number.trimmed().isEmpty()) {
            transaction.commit();
            return 0;
        }
        const QDateTime day(date, QTime(0, 0));
        ado::RecordsetPtr head = ado::Recordset::create();
        head->Open(QStringLiteral("select * from Invoice where InvNomer=?"), conn, ado::adOpenStatic,
                   ado::adLockBatchOptimistic, {number});
        // The head row is expected to exist once its number is reserved, so it is opened and
        // filled in, not added. When it cannot be found, the exception leads to the handler below
        // and the result is 0.
        if (head->EOF_())
            throw ado::Error(QStringLiteral("The work order number ") + number + QStringLiteral(" was not stored."));
        head->setValue(u"InvNomer", number);
        head->setValue(u"Date", day);

        ado::Recordset lines;
        lines.Open(QStringLiteral("select * from InvoiceDetail where InvNomer=?"), conn, ado::adOpenStatic,
                   ado::adLockBatchOptimistic, {number});
        double sum = 0;
        for (; !parts.EOF_(); parts.MoveNext()) {
            // Three assemblies with 2 of a part at a cost of 1.25 need 6 of it, and the line's
            // extension is 7.5 before rounding.
            const double q = quantity * NzDouble(parts.value(u"Quantity"));
            const double price = NzDouble(parts.value(u"YourCost"));
            lines.AddNew();
            lines.setValue(u"InvNomer", number);
            lines.setValue(u"ProductKey", parts.value(u"ProductKey"));
            lines.setValue(u"ProductCode", parts.value(u"FullName"));
            lines.setValue(u"Description", parts.value(u"InvDescription"));
            lines.setValue(u"UnitPrice", price);
            lines.setValue(u"Quantity", q);
            const double extension = modFunctions::RoundHalfEven(q * price, AmountDecimals);
            lines.setValue(u"Extention", extension);
            lines.setValue(u"Warehouse", location);
            lines.setValue(u"Taxable", QStringLiteral("Y"));
            lines.setValue(u"ItemType", parts.value(u"ProdType"));
            lines.Update();
            // The rounded extensions are added, not the raw products, so the head's total agrees
            // with its lines.
            sum += extension;
        }
        // Adding doubles can leave a tiny binary remainder even when each amount was rounded, so
        // the sum is rounded once more.
        sum = modFunctions::RoundHalfEven(sum, AmountDecimals);
        head->setValue(u"SubTotal", sum);
        head->setValue(u"Total", sum);
        head->setValue(u"BalanceDue", sum);
        head->setValue(u"KeyCode", group);
        head->setValue(u"TxnType", 2);
        head->setValue(u"Status", 0);
        head->setValue(u"Warehouse", location);
        head->setValue(u"UserKey", CurrentUserKey);
        head->setValue(u"DateEdit", QDateTime::currentDateTime());
        head->setValue(u"TemplateKey", FindTemplateKeyByFormName(QStringLiteral("WorkOrder")));
        head->setValue(u"CurrKey", 1);
        head->setValue(u"ExchangeRate", 1);
        head->setValue(u"Notes", QStringLiteral("Invoice:") + invoiceNumber);

        // The built assembly: a receipt line "m" of kind 12.
        const double cost = NzDouble(item.value(u"YourCost"));
        ado::Recordset built;
        built.Open(QStringLiteral("select * from ReceiverDetail where RecDetKey=0"), conn, ado::adOpenStatic,
                   ado::adLockBatchOptimistic);
        // This recordset serves only to add the new row; nothing that the query might return is
        // used.
        built.AddNew();
        built.setValue(u"ProductKey", itemKey);
        built.setValue(u"ProductCode", item.value(u"FullName"));
        built.setValue(u"Description", item.value(u"InvDescription"));
        built.setValue(u"ToDayReceiv", quantity);
        built.setValue(u"UnitPrice", cost);
        built.setValue(u"TxnLineID", modFunctions::NewTickId());
        built.setValue(u"Serial", serial);
        built.setValue(u"Costs", cost);
        built.setValue(u"ReceivPrice", cost);
        built.setValue(u"Warehouse", location);
        built.setValue(u"ReceiverNomer", QStringLiteral("m"));
        built.setValue(u"Status", 0);
        built.setValue(u"ItemType", 12);
        built.Update();
        // The saving order matters from here on. The receipt line goes first because the head
        // stores its RecDetKey, then the head, whose InvKey the component lines need.
        built.UpdateBatch();
        head->setValue(u"OrdKey", built.value(u"RecDetKey"));
        head->UpdateBatch();
        const QVariant key = head->value(u"InvKey");
        // The component lines are still held in the batch at this point, so each can be given the
        // head's key before UpdateBatch sends them.
        for (lines.MoveFirst(); !lines.EOF_(); lines.MoveNext())
            lines.setValue(u"InvKey", key);
        lines.UpdateBatch();
        checkpoint(QStringLiteral("work order"));
        transaction.commit();
        // Handed out only after the commit, so the caller never holds the number of a work order
        // that was not written.
        workOrderNumber = number;
        return int(NzDouble(key));
    } catch (const std::exception &e) {
        // The exception ends here and does not reach CreateInvoiceFromSOrder, which reads the 0 as
        // no work order and goes on with the invoice.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("AddNewWorkOrder"));
        return 0;
    }
}

// On entry combined holds the SOrder keys of the further orders, separated by commas; on return it
// holds the quoted numbers of those that were taken. invoiceNumber is set only once the invoice is
// committed. The result is the new InvKey, or 0 when the order does not exist, already has an
// invoice or lacks stock. Database errors leave as exceptions, which invoicesFromOrders catches.
int CreateInvoiceFromSOrder(int orderKey, QString &invoiceNumber, QString &combined)
{
    const ado::ConnectionPtr &conn = RequireConnection();
    OneStepEnvironment &env = oneStepEnvironment();
    ado::Recordset order;
    order.Open(QStringLiteral("select * from SOrder where InvKey=?"), conn, ado::adOpenStatic, ado::adLockReadOnly,
               {orderKey});
    if (order.EOF_())
        return 0;
    const QString mainNumber = NzText(order.value(u"InvNomer")).toString();

    // Further orders combined into this invoice.
    static const char *const summed[] = {"SubTotal", "Total", "Discount", "Tax", "Tax2", "Shipping", "Fee"};
    QHash<QString, double> sums;
    QStringList quotedNumbers, plainNumbers, statements, notes;
    if (!combined.trimmed().isEmpty()) {
        // The keys are split off before the text is cleared, because the same string carries the
        // result back.
        const QStringList keys = combined.split(QLatin1Char(','));
        combined.clear();
        for (const QString &k : keys) {
            const QString number = SalesOrderNumber(modFunctions::ToLongOrZero(k.trimmed()));
            if (number.isEmpty())
                continue;
            const QString invoice = FindInvoiceForOrder(number);
            if (!invoice.isEmpty()) {
                Dialogs::MsgBox(alreadyInvoicedText(invoice, number), Dialogs::OkOnly);
                continue;
            }
            if (number == mainNumber || plainNumbers.contains(number))
                continue; // an order is taken once
            ado::Recordset other;
            other.Open(QStringLiteral("select * from SOrder where InvNomer=?"), conn, ado::adOpenStatic,
                       ado::adLockReadOnly, {number});
            if (other.EOF_())
                continue;
            // Two lists are kept: the quoted numbers go back to the caller, the plain ones serve
            // as query parameters and for the invoice's own list of orders.
            quotedNumbers << QLatin1Char('\'') + SqlQuote(number) + QLatin1Char('\'');
            plainNumbers << number;
            // Each order's amount is rounded before it is added, so the sums are built from
            // amounts at the invoice's precision.
            for (const char *c : summed)
                sums[QLatin1String(c)] +=
                    modFunctions::RoundHalfEven(NzDouble(other.value(QString(QLatin1String(c)))), AmountDecimals);
            const QString statement = NzText(other.value(u"Statement")).toString();
            if (!statement.trimmed().isEmpty())
                statements << statement;
            const QString note = NzText(other.value(u"Note2")).toString();
            if (!note.trimmed().isEmpty())
                notes << note;
        }
        combined = quotedNumbers.join(QLatin1Char(','));
    }

    // The main order is looked at after the further ones, so combined has already been rewritten
    // when this returns 0.
    const QString invoiced = FindInvoiceForOrder(mainNumber);
    if (!invoiced.isEmpty()) {
        Dialogs::MsgBox(alreadyInvoicedText(invoiced, mainNumber), Dialogs::OkOnly);
        return 0;
    }

    // The lines of every order taken, oldest line first.
    QString where = QStringLiteral("OrderDetail.InvNomer=?");
    QVariantList params{mainNumber};
    if (!plainNumbers.isEmpty()) {
        where += QStringLiteral(" OR OrderDetail.InvNomer IN (")
            + QStringList(plainNumbers.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        for (const QString &n : plainNumbers)
            params << n;
    }
    // The assembly question is asked before anything is written, so that no
    // transaction waits on the user.
    if (!BatchWorkOrdersAsked && hasAssemblyLines(conn, where, params)) {
        BatchWorkOrdersWanted = AskYesNo(
            QStringLiteral("You have assemblies in sales order. Do you want to create Work Orders for all assemblies?"),
            QStringLiteral("Yes or not"));
        BatchWorkOrdersAsked = true;
    }

    // Read once, so the month in the number and the dates on the invoice agree even if the day
    // changes during the run.
    const QDate today = env.today();
    const QDateTime todayValue(today, QTime(0, 0));
    int newKey = 0;
    int lastWorkOrder = 0;
    bool review = false;
    QString number;
    {
        ado::Transaction transaction(*conn);
        // Asked again under the transaction: on a database file it holds the
        // write lock, so no other workstation invoices the order in between.
        const QString meanwhile = FindInvoiceForOrder(mainNumber);
        if (!meanwhile.isEmpty()) {
            transaction.rollback();
            Dialogs::MsgBox(alreadyInvoicedText(meanwhile, mainNumber), Dialogs::OkOnly);
            return 0;
        }
        // The number: the month's newest invoice by key, plus one, skipping
        // numbers that others hold; a row left by an earlier import of the
        // same order (same TxnID) is reused.
        const QString month = today.toString(QStringLiteral("yy")) + env.dateSeparator()
            + today.toString(QStringLiteral("MM")) + QLatin1Char('/');
        int n = 0;
        {
            ado::Recordset last;
            last.Open(QStringLiteral("select InvNomer from Invoice where InvNomer like ? Order by InvKey desc"), conn,
                      ado::adOpenForwardOnly, ado::adLockReadOnly, {month + QLatin1Char('%')});
            // If the newest number of the month is "24-05/00012", its last five characters give 12
            // and the first number tried is 13. In a month without invoices n stays 0 and the
            // first is 00001.
            if (!last.EOF_())
                n = modFunctions::ToLongOrZero(NzText(last.value(0)).toString().right(5));
        }
        const QString txnId = NzText(order.value(u"TxnID")).toString().trimmed();
        ado::RecordsetPtr inv;
        for (;;) {
            number = MonthlyInvoiceNumber(today, env.dateSeparator(), ++n);
            inv = ado::Recordset::create();
            inv->Open(QStringLiteral("select * from Invoice where InvNomer=?"), conn, ado::adOpenStatic,
                      ado::adLockBatchOptimistic, {number});
            if (inv->EOF_()) {
                inv->AddNew();
                inv->setValue(u"TxnType", 0);
                inv->setValue(u"Status", 0);
                break;
            }
            // If 00013 belongs to another document, the loop goes on to 00014. An empty TxnID must
            // not count as equal, or an unrelated row without one would be overwritten.
            if (!txnId.isEmpty() && NzText(inv->value(u"TxnID")).toString().trimmed() == txnId)
                break;
        }

        // Header: the order's columns by position, then the invoice's own values.
        inv->setValue(u"InvNomer", number);
        for (int i = 0; i < inv->fieldCount(); ++i) {
            // The position only chooses which invoice columns are filled; the value comes from the
            // order's column of the same name. A column the order does not have keeps its value.
            // The assignments below replace some of these copies and so must come after them.
            if ((i >= 2 && i <= 20) || (i >= 31 && i <= 48)) {
                const int from = order.fieldIndex(inv->fieldName(i));
                if (from >= 0)
                    inv->setValue(i, order.value(from));
            }
        }
        inv->setValue(u"Date", todayValue);
        // The due date never falls before the invoice's own date: an order
        // taken earlier is due from the day it is invoiced.
        const QVariant ordered = order.value(u"Date");
        // With today the 14th, an order dated the 10th gives the 14th, and one dated the 20th
        // keeps the 20th. A missing order date also gives today.
        const bool orderedLater = !ordered.isNull() && ordered.toDateTime().date() > today;
        inv->setValue(u"DateRequired", orderedLater ? ordered : QVariant(todayValue));
        inv->setValue(u"DateEdit", QDateTime::currentDateTime());
        inv->setValue(u"DateShip", todayValue);
        inv->setValue(u"OrdKey", orderKey);
        // This is the list FindInvoiceForOrder splits at the commas, for example "101,102". The
        // numbers must stay unquoted, or the further orders would no longer be recognised as
        // invoiced.
        inv->setValue(u"OrdNomer", plainNumbers.isEmpty() ? mainNumber
                                                          : mainNumber + QLatin1Char(',') + plainNumbers.join(QLatin1Char(',')));
        for (const char *c : {"KeyCode", "Warehouse", "ItemLocation", "CurrKey", "ExchangeRate", "Statement", "Note2",
                              "Fee", "TxnID", "PricesIncTax", "CalcTax", "CalcTax2", "TaxRate", "TaxRate2",
                              "ShippingIncTax"})
            inv->setValue(QString(QLatin1String(c)), order.value(QString(QLatin1String(c))));
        int templateKey = ShipMethodTemplate(int(NzDouble(order.value(u"ShipMethod"))));
        if (templateKey == 0)
            templateKey = FindTemplateKeyByFormName(QStringLiteral("Invoice"));
        inv->setValue(u"TemplateKey", templateKey);
        inv->setValue(u"UserKey", CurrentUserKey);
        if (!plainNumbers.isEmpty()) {
            // Adds to what the row already holds, so it must run once and after the header copy: a
            // Total of 100 there and 50 in the sums give 150.
            for (const char *c : summed)
                inv->setValue(QString(QLatin1String(c)), NzDouble(inv->value(QString(QLatin1String(c)))) + sums.value(QString(QLatin1String(c))));
            const QString statement = NzText(inv->value(u"Statement")).toString();
            const QString list = statements.join(QLatin1Char(' '));
            // Lengths of 20 and 19 make 39, and with the joining space the text fills 40
            // characters in Statement. At 20 and 20 the further statements go to Note2 instead,
            // ahead of the further orders' notes.
            if (statement.size() + list.size() < 40)
                inv->setValue(u"Statement", joined(statement, QStringLiteral(" "), list));
            else
                inv->setValue(u"Note2", joined(NzText(inv->value(u"Note2")).toString(), crlf, list));
            inv->setValue(u"Note2", joined(NzText(inv->value(u"Note2")).toString(), crlf, notes.join(crlf)));
        }
        // Comes after the header copy so that the current salesperson replaces the order's.
        if (RightAssignSalesPerson)
            inv->setValue(u"Salesperson", CurrentSalesperson);
        inv->Update();
        inv->UpdateBatch();
        // Only the main order gets its ship date here; invoicesFromOrders sets it for the joined
        // orders after this function returns.
        conn->Execute(QStringLiteral("update SOrder set DateShip=? where InvKey=?"), {todayValue, orderKey});
        // The key can be read only after the header is saved, and the lines below need it.
        newKey = int(NzDouble(inv->value(u"InvKey")));
        if (newKey <= 0)
            throw ado::Error(QStringLiteral("Problem with saving the Invoice ") + number);
        checkpoint(QStringLiteral("header"));

        const QString statement = NzText(inv->value(u"Statement")).toString();
        const QString note2 = NzText(inv->value(u"Note2")).toString();
        // A Note2 that contains the payment service's transaction address does not count as a note
        // for the user to look at, but a filled Statement still does.
        review = !statement.trimmed().isEmpty()
            || (!note2.trimmed().isEmpty() && !note2.contains(PaymentServiceTransactionAddress, Qt::CaseInsensitive));

        // With negative stock refused, the stock the invoice and the work
        // orders made for it take out is checked once they are written,
        // before the commit, net of what lines stored under the number had
        // taken.
        SaveStockCheck::Check stock(SaveStockCheck::negativeStockRefused(), QStringLiteral("invoice"));
        QList<SaveStockCheck::Rows> stockRows{SaveStockCheck::issues(QStringLiteral("InvNomer = ?"), QVariantList{number})};
        // Has to run before the line loop, which overwrites or deletes the rows whose earlier
        // quantities are read here.
        stock.readStored(*conn, stockRows);

        // Lines: the order lines overwrite the lines stored under the number
        // in order; the item's current kind replaces the line's.
        ado::Recordset stored;
        stored.Open(QStringLiteral("select * from InvoiceDetail where InvNomer=? Order by InvDetKey"), conn,
                    ado::adOpenStatic, ado::adLockBatchOptimistic, {number});
        ado::Recordset lines;
        lines.Open(QStringLiteral("select * from OrderDetail where ") + where + QStringLiteral(" Order by InvDetKey"),
                   conn, ado::adOpenStatic, ado::adLockReadOnly, params);
        // Kinds are held by InvDetKey because the line recordset carries only OrderDetail's own
        // columns.
        QHash<qint64, QVariant> kinds;
        {
            ado::Recordset k;
            k.Open(QStringLiteral("Select OrderDetail.InvDetKey, Product.ProdType, Product.ProductKey AS Found "
                                  "from OrderDetail Left Join Product On OrderDetail.ProductKey=Product.ProductKey "
                                  "Where ")
                       + where,
                   conn, ado::adOpenForwardOnly, ado::adLockReadOnly, params);
            for (; !k.EOF_(); k.MoveNext())
                kinds.insert(qint64(NzDouble(k.value(0))), k.value(1));
        }
        QString comments = NzText(inv->value(u"Comments")).toString();
        const QString commentsBefore = comments;
        if (stored.RecordCount() > 0)
            stored.MoveFirst();
        for (; !lines.EOF_(); lines.MoveNext()) {
            const qint64 lineKey = qint64(NzDouble(lines.value(u"InvDetKey")));
            QVariant itemType = lines.value(u"ItemType");
            if (kinds.contains(lineKey))
                itemType = kinds.value(lineKey);
            // Past the last stored row a new one is added. With 1 stored row and 3 order lines,
            // the first is overwritten and two are added; with 3 stored and 2 order lines, the
            // third is left for the delete loop below.
            if (stored.EOF_())
                stored.AddNew();
            // Columns are matched by name, and column 0 is left alone. The second bound covers a
            // table with fewer columns.
            for (int i = 1; i <= 20 && i < stored.fieldCount(); ++i) {
                const QString name = stored.fieldName(i);
                if (name.compare(QLatin1String("ItemType"), Qt::CaseInsensitive) == 0) {
                    stored.setValue(i, itemType);
                    continue;
                }
                const int from = lines.fieldIndex(name);
                if (from >= 0)
                    stored.setValue(i, lines.value(from));
            }
            // Set after the copy, so that an InvNomer taken from the order line gives way to the
            // invoice's number. OrdDetKey keeps the way back to the order line.
            stored.setValue(u"InvNomer", number);
            stored.setValue(u"OrdDetKey", lines.value(u"InvDetKey"));
            stored.setValue(u"InvKey", newKey);
            stored.Update();

            const int productKey = int(NzDouble(lines.value(u"ProductKey")));
            const double quantity = NzDouble(lines.value(u"Quantity"));
            // Builds only for kind 12 with an item and a quantity other than zero, and only when
            // the user said Yes for the batch.
            if (int(NzDouble(itemType)) == 12 && quantity != 0 && productKey > 0 && BatchWorkOrdersWanted) {
                // The assembly is built where the invoice sells it from: the
                // line's location (its own when the order keeps locations
                // per line), else the order's, else the company's own.
                int location = int(NzDouble(lines.value(u"Warehouse")));
                // If the order has no location either, AddNewWorkOrder falls back to 1.
                if (location <= 0)
                    location = int(NzDouble(order.value(u"Warehouse")));
                QString workOrderNumber;
                const int wo = AddNewWorkOrder(productKey, workOrderNumber, quantity, today, number,
                                               NzText(inv->value(u"KeyCode")).toString(), QString(), location);
                if (wo > 0) {
                    lastWorkOrder = wo;
                    // A work order moves stock both ways: its components go out under its own
                    // number, and the finished assembly comes in through the receipt line that the
                    // head's OrdKey points to. Both are listed so that the check sees the built
                    // assemblies along with those the invoice sells.
                    stockRows << SaveStockCheck::issues(QStringLiteral("InvNomer = ?"), QVariantList{workOrderNumber})
                              << SaveStockCheck::receipts(
                                     QStringLiteral("RecDetKey = (SELECT OrdKey FROM Invoice WHERE InvKey = ?) AND "
                                                    "ReceiverNomer = 'm'"),
                                     QVariantList{wo});
                }
                comments += QStringLiteral("Assembly - ") + NzText(lines.value(u"Description")).toString()
                    + QStringLiteral(":") + crlf + AssemblyComponentsText(productKey, quantity);
            }
            stored.MoveNext();
        }
        while (!stored.EOF_()) {
            stored.Delete();
            stored.MoveNext();
        }
        stored.UpdateBatch();
        checkpoint(QStringLiteral("lines"));
        // The header was saved before the lines to obtain its key, so text gathered in the loop
        // needs a second save, made only when something was added.
        if (comments != commentsBefore && !comments.trimmed().isEmpty()) {
            inv->setValue(u"Comments", comments);
            inv->Update();
            inv->UpdateBatch();
        }
        const QString shortStock = stock.verify(*conn, stockRows);
        if (!shortStock.isEmpty()) {
            // Takes back the header, the order's ship date, the lines and the work orders
            // together, since the work orders were written inside this transaction. The message
            // follows the rollback, so no lock is held while the user reads it.
            transaction.rollback();
            Dialogs::MsgBox(QStringLiteral("Sales order #%1 was not invoiced. ").arg(mainNumber) + shortStock,
                            Dialogs::Information, SaveStockCheck::title());
            return 0;
        }
        transaction.commit();
    }
    // The early returns above leave the caller's number untouched.
    invoiceNumber = number;

    // Asked once for the batch, and only after a commit, so the first invoice already exists when
    // the question appears.
    if (!BatchPaymentsAsked) {
        BatchPaymentsWanted = AskYesNo(QStringLiteral(" Do you want to create Payments for all invoices?"),
                                       QStringLiteral("Yes or not"));
        BatchPaymentsAsked = true;
    }
    // The invoice is already committed, so it stands whether or not a payment gets written.
    if (BatchPaymentsWanted)
        PayInvoiceInFull(newKey, NzText(order.value(u"Signature")).toString());

    // Without a review hook the question is not asked. The hook receives the key of the last work
    // order made, or 0 if there was none.
    if (review && env.review
        && AskYesNo(QStringLiteral("You have notes in the sale order #") + mainNumber
                        + QStringLiteral(".Do you need to update invoice for this order?"),
                    QStringLiteral("Yes or not")))
        env.review(newKey, lastWorkOrder);
    return newKey;
}

}
