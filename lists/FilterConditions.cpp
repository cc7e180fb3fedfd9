/*
 * Turns the saved choices of a filter page into a SQL condition. load reads them from the page's
 * section of the settings, the caller adds statusName, which load and save leave out, and build
 * goes through the criteria in a fixed order. A criterion counts when it is ticked, filled in and
 * has a column on that page. Column names and operators enter the condition as SQL pieces, typed
 * values as pieces of their own kind. The statement page has a routine of its own with dates only,
 * and both rely on parseDate to read a date box.
 */
#include "lists/FilterConditions.h"

#include "core/CommandRights.h"
#include "core/Module1.h"
#include "platform/Ini.h"

#include <QDate>
#include <QLocale>
#include <QSet>

using Piece = SqlCondition::Piece;
using Term = SqlCondition::Term;

namespace {

QString readText(const QString &ini, const QString &page, const char *key, const QString &def = {})
{
    return modINI::ReadIniValue(ini, page, QString::fromLatin1(key), def);
}

// Any whole number but 0 counts as ticked, so "1" and "-1" both do. A word such as "True" does not
// convert, reads as 0 and leaves the box unticked.
bool readCheck(const QString &ini, const QString &page, const char *key)
{
    return readText(ini, page, key, QStringLiteral("0")).trimmed().toInt() != 0;
}

bool in(const QString &page, std::initializer_list<const char *> pages)
{
    for (const char *p : pages)
        if (page == QLatin1String(p))
            return true;
    return false;
}

const std::initializer_list<const char *> kProductPages = {"ProductList", "ProductListPOS", "ProductListReport",
                                                           "ProductListL", "ProductWListL"};
const std::initializer_list<const char *> kPartyItemPages = {"ProductList", "ProductListPOS", "ProductListReport",
                                                             "ProductListL", "ProductWListL", "CustomerList",
                                                             "CustomerListL", "VendorList", "VendorListL"};

// "=" and "Like" of a text criterion: column ='v' or column LIKE '%v%'.
Term equalOrLike(const QString &column, const QString &op, const QString &value)
{
    if (op == QLatin1String("="))
        return {SqlCondition::sqlPiece(column + QStringLiteral(" =")), SqlCondition::textPiece(value)};
    if (op == QLatin1String("Like"))
        return {SqlCondition::sqlPiece(column + QStringLiteral(" LIKE ")),
                SqlCondition::likePiece(QStringLiteral("%"), value, QStringLiteral("%"))};
    return {};
}

// A number as typed in the Total or Balance box: the program's decimal point
// or the system's; nothing else is a number.
bool toNumber(const QString &text, double *value)
{
    // The decimal point is tried first and the default locale only when that fails. With a comma
    // locale "1,5" therefore reads as 1.5 on the second try, while "1.234" is already taken as
    // 1.234 on the first and not as 1234.
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    if (!ok)
        *value = QLocale().toDouble(text.trimmed(), &ok);
    return ok;
}

const QStringList kComparisons = {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral("<>")};

Term comparison(const QString &lead, const QString &op, const QString &value)
{
    double number = 0;
    // op becomes part of the SQL text below, so it has to be one of kComparisons. An empty or
    // unreadable value also gives an empty term, so a typed "abc" does not turn into a comparison
    // with 0.
    if (!kComparisons.contains(op) || value.isEmpty() || !toNumber(value, &number))
        return {};
    return {SqlCondition::sqlPiece(lead + op), SqlCondition::numberPiece(value, number)};
}

QString mmddyy(const QDate &d)
{
    return d.toString(QStringLiteral("MM/dd/yy"));
}

}

// A missing key gives an empty text, an unticked box, "<>" for cmbStatusRMA and -1 for cmbStatus.
// statusName stays null here and has to be looked up from cmbStatus before build can use the
// status.
FilterChoices FilterChoices::load(const QString &ini, const QString &page)
{
    FilterChoices c;
    c.chkLocation = readCheck(ini, page, "chkLocation");
    c.cmbLocation = readText(ini, page, "cmbLocation");
    c.txtLocation = readText(ini, page, "txtLocation");
    c.chkDate = readCheck(ini, page, "chkDate");
    c.txtDateFrom = readText(ini, page, "txtDateFrom");
    c.txtDateTo = readText(ini, page, "txtDateTo");
    c.chkDatePaid = readCheck(ini, page, "chkDatePaid");
    c.txtDatePaidFrom = readText(ini, page, "txtDatePaidFrom");
    c.txtDatePaidTo = readText(ini, page, "txtDatePaidTo");
    c.chkNumber = readCheck(ini, page, "chkNumber");
    c.txtNumberFrom = readText(ini, page, "txtNumberFrom");
    c.txtNumber = readText(ini, page, "txtNumber");
    c.chkName = readCheck(ini, page, "chkName");
    c.cmbName = readText(ini, page, "cmbName");
    c.txtName = readText(ini, page, "txtName");
    c.chkTotal = readCheck(ini, page, "chkTotal");
    c.cmbTotal = readText(ini, page, "cmbTotal");
    c.txtTotal = readText(ini, page, "txtTotal");
    c.chkBalance = readCheck(ini, page, "chkBalance");
    c.cmbBalance = readText(ini, page, "cmbBalance");
    c.txtBalance = readText(ini, page, "txtBalance");
    c.chkGroup = readCheck(ini, page, "chkGroup");
    c.txtGroup = readText(ini, page, "txtGroup");
    c.cmbGroup = readText(ini, page, "cmbGroup");
    c.chkStatus = readCheck(ini, page, "chkStatus");
    c.cmbStatusRMA = readText(ini, page, "cmbStatusRMA", QStringLiteral("<>"));
    c.chkItem = readCheck(ini, page, "chkItem");
    c.cmbItem = readText(ini, page, "cmbItem");
    c.txtItem = readText(ini, page, "txtItem");
    c.chkAddress = readCheck(ini, page, "chkAddress");
    c.txtAddress = readText(ini, page, "txtAddress");
    c.chkPrefVendor = readCheck(ini, page, "chkPrefVendor");
    c.cmbPrefVendor = readText(ini, page, "cmbPrefVendor");
    bool ok = false;
    c.cmbStatus = readText(ini, page, "cmbStatus", QStringLiteral("-1")).trimmed().toInt(&ok);
    // A text that is no number converts to 0, which would select the first status in the list. The
    // ok test turns it into -1, no choice, and the lower limit does the same for a value like -5.
    if (!ok || c.cmbStatus < -1)
        c.cmbStatus = -1;
    return c;
}

// Each key here matches one that load reads, so a new choice needs a line in both. statusName is
// not written, since it follows from cmbStatus.
void FilterChoices::save(const QString &ini, const QString &page) const
{
    auto w = [&](const char *key, const QString &value) { modINI::WriteIniValue(ini, page, QString::fromLatin1(key), value); };
    auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    w("chkDate", b(chkDate));
    w("txtDateFrom", txtDateFrom);
    w("txtDateTo", txtDateTo);
    w("chkDatePaid", b(chkDatePaid));
    w("txtDatePaidFrom", txtDatePaidFrom);
    w("txtDatePaidTo", txtDatePaidTo);
    w("chkNumber", b(chkNumber));
    w("txtNumberFrom", txtNumberFrom);
    w("txtNumber", txtNumber);
    w("chkName", b(chkName));
    w("cmbName", cmbName);
    w("cmbLocation", cmbLocation);
    w("chkLocation", b(chkLocation));
    w("txtName", txtName);
    w("txtLocation", txtLocation);
    w("chkTotal", b(chkTotal));
    w("cmbTotal", cmbTotal);
    w("txtTotal", txtTotal);
    w("chkBalance", b(chkBalance));
    w("cmbBalance", cmbBalance);
    w("txtBalance", txtBalance);
    w("chkGroup", b(chkGroup));
    w("txtGroup", txtGroup);
    w("cmbGroup", cmbGroup);
    w("chkStatus", b(chkStatus));
    w("cmbStatus", QString::number(cmbStatus));
    w("cmbStatusRMA", cmbStatusRMA);
    w("chkItem", b(chkItem));
    w("cmbItem", cmbItem);
    w("txtItem", txtItem);
    w("chkPrefVendor", b(chkPrefVendor));
    w("cmbPrefVendor", cmbPrefVendor);
    w("chkAddress", b(chkAddress));
    w("txtAddress", txtAddress);
}

namespace FilterConditions {

// A missing recordset and one without rows both return an empty text, and build handles them
// alike. Two matching lines of one invoice put its number in twice, which makes no difference to
// an IN test.
QString InvoiceNumbersWithItem(const QString &item)
{
    QString list;
    const ado::RecordsetPtr rs = Module1::OpenRS(
        QStringLiteral("SELECT  InvNomer FROM InvoiceDetail WHERE (Status=0 or Status IS null) AND ProductCode Like ?"),
        {QLatin1Char('%') + item + QLatin1Char('%')});
    if (!rs)
        return list;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString n = Module1::NzText(rs->value(0)).toString();
        if (n.trimmed().isEmpty())
            continue;
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QLatin1Char('\'') + n + QLatin1Char('\'');
    }
    return list;
}

// The formats are tried in turn and the first that fits wins. A text that fits none comes back as
// an invalid date, on which the callers skip their bound.
QDate parseDate(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    // Takes the date from a longer text with a time behind it: "2024-03-05 10:30" is cut to
    // "2024-03-05".
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QLocale().toDate(t, QLocale::ShortFormat);
    // A year below 100 is moved into a century: 24 becomes 2024, 49 becomes 2049 and 50 becomes
    // 1950. This stands before the last two formats, so it does not touch what they read.
    if (d.isValid() && d.year() < 100)
        d = d.addYears(d.year() < 50 ? 2000 : 1900);
    if (!d.isValid())
        d = QLocale().toDate(t, QLocale::LongFormat);
    // Month first is the last resort. Where the system's short date is dd/MM/yyyy, 03/05/2024 has
    // already been read as 3 May above.
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    return d;
}

// The blocks for date, number, name, total, balance and group share one pattern: test the tick,
// pick the column from the page, add the term only if a column was found. A page missing from a
// block ignores that choice, even when it is ticked in the settings. c is not const because the
// Number block fills in an empty upper bound.
SqlCondition build(const QString &page, FilterChoices &c, const ItemLookup &lookup)
{
    SqlCondition out;
    // The prefix is empty on the other pages, so shared branches can put P before a column for all
    // of them and only ProductList gets Stock.FullName instead of FullName.
    const QString P = page == QLatin1String("ProductList") ? QStringLiteral("Stock.") : QString();
    const bool productPage = in(page, kProductPages);

    // Location
    if (c.chkLocation && !c.txtLocation.isEmpty() && !c.cmbLocation.isEmpty()) {
        if (page == QLatin1String("TransferList"))
            out.addTerm(equalOrLike(QStringLiteral("Warehouse.FullName"), c.cmbLocation, c.txtLocation));
        else if (productPage)
            out.addTerm(equalOrLike(P + QStringLiteral("IType"), c.cmbLocation, c.txtLocation));
    }

    // Date paid
    if (c.chkDatePaid && in(page, {"PaymentList", "PaymentVenList"})) {
        const QDate from = parseDate(c.txtDatePaidFrom);
        if (from.isValid())
            out.addTerm({SqlCondition::sqlPiece(QStringLiteral("DatePaid >= ")), SqlCondition::datePiece(mmddyy(from), from)});
        const QDate to = parseDate(c.txtDatePaidTo);
        if (to.isValid())
            out.addTerm({SqlCondition::sqlPiece(QStringLiteral("DatePaid <= ")), SqlCondition::datePiece(mmddyy(to), to)});
    }

    // Date
    if (c.chkDate) {
        QString column;
        if (in(page, {"InvoiceList", "OrderList", "POrderList", "ReceiverList", "PaymentList", "PaymentVenList",
                      "EstimateList", "SaleReceiptList", "WorkOrderList", "TransferList", "AdjustmentList"}))
            column = QStringLiteral("Date");
        else if (page == QLatin1String("CustomerRMA"))
            column = QStringLiteral("IssuedDate");
        if (!column.isEmpty()) {
            const QDate from = parseDate(c.txtDateFrom);
            if (from.isValid())
                out.addTerm({SqlCondition::sqlPiece(column + QStringLiteral(" >= ")), SqlCondition::datePiece(c.txtDateFrom, from)});
            const QDate to = parseDate(c.txtDateTo);
            if (to.isValid())
                out.addTerm({SqlCondition::sqlPiece(column + QStringLiteral(" <= ")), SqlCondition::datePiece(c.txtDateTo, to)});
        }
    }

    // Number
    if (c.chkNumber && !c.txtNumberFrom.isEmpty()) {
        // The nines take the place of a missing upper bound, since BETWEEN needs two values. The
        // lower box has no such default: when it is empty the whole block is skipped, whatever the
        // upper box holds.
        if (c.txtNumber.trimmed().isEmpty())
            c.txtNumber = QStringLiteral("999999999999999");
        QString column;
        if (in(page, kPartyItemPages))
            column = P + QStringLiteral("FullName");
        else if (in(page, {"InvoiceList", "OrderList", "EstimateList", "SaleReceiptList", "WorkOrderList", "TransferList",
                           "CustomerRMA", "POrderList", "ReceiverList"}))
            column = QStringLiteral("InvNomer");
        else if (page == QLatin1String("AdjustmentList"))
            column = QStringLiteral("ReceiverNomer");
        else if (in(page, {"PaymentList", "PaymentVenList"}))
            column = QStringLiteral("InvNomer"); // the payment lists' views name the payment number so
        if (!column.isEmpty())
            out.addTerm({SqlCondition::sqlPiece(column + QStringLiteral("  Between ")), SqlCondition::textPiece(c.txtNumberFrom),
                         SqlCondition::sqlPiece(QStringLiteral(" AND ")), SqlCondition::textPiece(c.txtNumber)});
    }

    // Name
    if (c.chkName && !c.txtName.isEmpty() && !c.cmbName.isEmpty()) {
        // ProductListReport is matched by the first list and tests FullName, unlike the other item
        // pages, which test CompanyName. Moving it to the second list would change the column it
        // filters.
        QString column;
        if (in(page, {"InvoiceList", "OrderList", "ReceiverList", "PaymentList", "PaymentVenList", "ProductListReport",
                      "EstimateList", "SaleReceiptList", "CustomerRMA"}))
            column = QStringLiteral("FullName");
        else if (in(page, {"ProductList", "ProductListL", "ProductWListL", "ProductListPOS"}))
            column = P + QStringLiteral("CompanyName");
        else if (page == QLatin1String("POrderList"))
            column = QStringLiteral("VendorName");
        else if (in(page, {"CustomerList", "CustomerListL", "VendorList", "VendorListL"}))
            column = QStringLiteral("CompanyName");
        else if (page == QLatin1String("WorkOrderList"))
            column = QStringLiteral("ProductCode");
        else if (page == QLatin1String("TransferList"))
            column = QStringLiteral("WarehouseN.FullName");
        else if (page == QLatin1String("AdjustmentList"))
            column = QStringLiteral("Warehouse.FullName");
        if (!column.isEmpty())
            out.addTerm(equalOrLike(column, c.cmbName, c.txtName));
    }

    // Item, lists of items, customers and vendors
    if (c.chkItem && in(page, kPartyItemPages) && !c.txtItem.isEmpty() && !c.cmbItem.isEmpty()) {
        // Builds the test for one name, so that a single entry and each part of a list go through
        // the same operators. With AB typed, "Like" searches %AB%, "Like begin" AB% and "Like end"
        // %AB.
        auto one = [&](const QString &n) -> Term {
            const QString col = P + QStringLiteral("FullName");
            if (c.cmbItem == QLatin1String("="))
                return {SqlCondition::sqlPiece(col + QStringLiteral(" =")), SqlCondition::textPiece(n)};
            if (c.cmbItem == QLatin1String("Like"))
                return {SqlCondition::sqlPiece(col + QStringLiteral(" LIKE ")), SqlCondition::likePiece(QStringLiteral("%"), n, QStringLiteral("%"))};
            if (c.cmbItem == QLatin1String("Like begin"))
                return {SqlCondition::sqlPiece(col + QStringLiteral(" LIKE ")), SqlCondition::likePiece({}, n, QStringLiteral("%"))};
            if (c.cmbItem == QLatin1String("Like end"))
                return {SqlCondition::sqlPiece(col + QStringLiteral(" LIKE ")), SqlCondition::likePiece(QStringLiteral("%"), n, {})};
            return {};
        };
        if (!c.txtItem.contains(QLatin1Char(','))) {
            out.addTerm(one(c.txtItem));
        } else if (!one(QString()).isEmpty()) {
            // The call with an empty name above only asks whether the operator is known. For an
            // unknown one each part would be an empty term, leaving brackets and ORs with nothing
            // between them.
            Term group{SqlCondition::sqlPiece(QStringLiteral("( "))};
            const QStringList parts = c.txtItem.split(QLatin1Char(','));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // With "=" and A1,B2 the term reads ( FullName ='A1' OR FullName ='B2'). The
                // brackets keep the ORs apart from the other terms of the condition, and the parts
                // are used as split, without trimming.
                if (i > 0)
                    group.append(SqlCondition::sqlPiece(QStringLiteral(" OR ")));
                group.append(one(parts[i]));
            }
            group.append(SqlCondition::sqlPiece(QStringLiteral(")")));
            out.addTerm(group);
        }
    }

    // Total
    if (c.chkTotal) {
        QString lead;
        if (in(page, {"InvoiceList", "OrderList", "POrderList", "ReceiverList", "PaymentList", "PaymentVenList",
                      "EstimateList", "SaleReceiptList", "TransferList", "AdjustmentList"}))
            lead = QStringLiteral("Total ");
        else if (page == QLatin1String("WorkOrderList"))
            lead = QStringLiteral("ToDayReceiv ");
        else if (productPage)
            lead = P + QStringLiteral("On_Hand ");
        if (!lead.isEmpty())
            out.addTerm(comparison(lead, c.cmbTotal, c.txtTotal));
    }

    // Balance
    if (c.chkBalance) {
        // On four of the item pages this choice tests SalesPrice, and on ProductWListL YourCost,
        // though its keys in the settings say Balance.
        QString lead;
        if (in(page, {"InvoiceList", "OrderList", "WorkOrderList", "POrderList", "ReceiverList", "CustomerList",
                      "VendorList", "CustomerListL", "VendorListL"}))
            lead = QStringLiteral("BalanceDue ");
        else if (in(page, {"ProductList", "ProductListPOS", "ProductListReport", "ProductListL"}))
            lead = P + QStringLiteral("SalesPrice  ");
        else if (page == QLatin1String("ProductWListL") && CommandRights::priceShown(CommandRights::Price::Cost))
            // The cost only for a user who may see it: a saved choice on it
            // is dropped for the others.
            lead = QStringLiteral("YourCost  ");
        if (!lead.isEmpty())
            out.addTerm(comparison(lead, c.cmbBalance, c.txtBalance));
    }

    // Group
    if (c.chkGroup && !c.txtGroup.isEmpty() && !c.cmbGroup.isEmpty()) {
        QString column;
        if (in(page, {"OrderList", "POrderList", "ReceiverList", "PaymentList", "PaymentVenList", "CustomerList",
                      "VendorList", "ProductList", "ProductListPOS", "ProductListReport", "AdjustmentList",
                      "ProductListL", "CustomerListL", "VendorListL", "ProductWListL"}))
            column = P + QStringLiteral("KeyCode");
        else if (page == QLatin1String("CustomerRMA"))
            column = QStringLiteral("CustomerRMA.KeyCode");
        else if (in(page, {"InvoiceList", "SaleReceiptList", "WorkOrderList", "TransferList"}))
            column = QStringLiteral("Invoice.KeyCode");
        else if (page == QLatin1String("EstimateList"))
            column = QStringLiteral("Estimate.KeyCode");
        if (!column.isEmpty())
            out.addTerm(equalOrLike(column, c.cmbGroup, c.txtGroup));
    }

    // Status
    // Only the document lists have a status column (a choice kept in the
    // settings of a customer, vendor or item page names none).
    if (c.chkStatus && c.cmbStatus >= 0 && !c.statusName.isNull() && !in(page, kPartyItemPages)) {
        // statusName is tested for null and not for empty: null means the saved position has no
        // name, and the choice is dropped, while an empty name that is not null is still compared.
        if (page != QLatin1String("CustomerRMA")) {
            out.addTerm({SqlCondition::sqlPiece(QStringLiteral("StatusName =")), SqlCondition::textPiece(c.statusName)});
        } else {
            // This operator comes from the settings and is joined to the SQL text, so only "=" and
            // "<>" pass. Any other value adds no term.
            const QString op = c.cmbStatusRMA.trimmed();
            if (op == QLatin1String("=") || op == QLatin1String("<>"))
                out.addTerm({SqlCondition::sqlPiece(QStringLiteral("StatusName ") + op), SqlCondition::textPiece(c.statusName)});
        }
    }

    // Preferred vendor
    // Only the item lists carry the preferred vendor.
    if (c.chkPrefVendor && !c.cmbPrefVendor.isEmpty() && productPage)
        out.addTerm({SqlCondition::sqlPiece(QStringLiteral("Vendor_Name =")), SqlCondition::textPiece(c.cmbPrefVendor)});

    // Address
    if (c.chkAddress && page == QLatin1String("InvoiceList") && !c.txtAddress.trimmed().isEmpty()) {
        // Every entry but the first brings its own OR, so the loop below can append them without
        // counting. A new column must be added behind the first in the same form. The one text is
        // searched in billing and shipping address, phone and email alike.
        static const char *const columns[] = {"BillAddress1 Like ", " OR BillAddress2 Like ", " OR BillAddress3 Like ",
                                              " OR BillAddress4 Like ", " OR BillAddress5 Like ", " OR ShipTo1 Like ",
                                              " OR ShipTo2 Like ", " OR ShipTo3 Like ", " OR ShipTo4  Like ",
                                              " OR ShipTo5 Like ", " OR Phone1  Like ", " OR Email Like ",
                                              " OR Phone2 Like "};
        Term group{SqlCondition::sqlPiece(QStringLiteral("("))};
        for (const char *col : columns) {
            group.append(SqlCondition::sqlPiece(QString::fromLatin1(col)));
            group.append(SqlCondition::likePiece(QStringLiteral("%"), c.txtAddress, QStringLiteral("%")));
        }
        group.append(SqlCondition::sqlPiece(QStringLiteral(")")));
        out.addTerm(group);
    }

    // Item, invoice numbers
    if (c.chkItem && page == QLatin1String("InvoiceList") && !c.txtItem.trimmed().isEmpty()) {
        const QString item = c.txtItem.trimmed();
        QString list = lookup ? lookup(item) : QString();
        // An IN list may not be empty in standard SQL, so a single entry '--' fills it. Leaving
        // the term out instead would drop the criterion and let every invoice through when the
        // item is on none.
        if (list.isEmpty())
            list = QStringLiteral("'--'");
        out.addTerm({SqlCondition::sqlPiece(QStringLiteral("InvNomer in ")), SqlCondition::itemNumbersPiece(item, list)});
    }
    return out;
}

// Each output is written through its pointer as soon as its box holds a date, so both pointers
// have to point to a text. With 2024-03-01 and an empty second box the condition holds Date >=
// alone and pbDateFrom becomes 03/01/24.
SqlCondition buildStatement(const QString &dateFrom, const QString &dateTo, QString *pbDateFrom, QString *pbDateTo)
{
    SqlCondition out;
    const QDate from = parseDate(dateFrom);
    if (from.isValid()) {
        const QString m = mmddyy(from);
        out.addTerm({SqlCondition::sqlPiece(QStringLiteral("Date >= ")), SqlCondition::datePiece(m, from)});
        *pbDateFrom = m;
    }
    const QDate to = parseDate(dateTo);
    if (to.isValid()) {
        const QString m = mmddyy(to);
        out.addTerm({SqlCondition::sqlPiece(QStringLiteral("Date <= ")), SqlCondition::datePiece(m, to)});
        *pbDateTo = m;
    }
    return out;
}

}
