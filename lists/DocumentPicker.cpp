/*
 * Builds, for one document kind at a time, the query, the grid columns, the sort order and the
 * deletion behind a list that documents are picked from. kind() holds the settings the rest leans
 * on: statement() takes the query and kind condition from it, columns() the party caption. A List
 * gathers a filter, a party and a sort text, and only open() turns them into rows. The sort column
 * and direction are kept in the settings file under the kind's list name, so headClick() changes
 * just those, and ApplySortKey() has to run before open() for the new order to reach the query.
 */
#include "lists/DocumentPicker.h"

#include "core/Module1.h"
#include "lists/FilterSettings.h"


namespace DocumentPicker {


// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList &regims()
{
    static const QStringList r = {documentKindName(DocumentKind::Invoice), documentKindName(DocumentKind::Estimate),
                                  documentKindName(DocumentKind::Order), documentKindName(DocumentKind::POrder),
                                  documentKindName(DocumentKind::Receiver)};
    return r;
}

// The comparison is case-sensitive. Ask here first where an unlisted name is possible, because
// kind() throws for one.
bool isKind(const QString &regim)
{
    return regims().contains(regim);
}

// The position in this list ties an entry to its column: entry n sorts by the index at place n of
// Kind::sortEntries. Adding or moving an entry here means changing the twelve numbers of every
// kind in step.
const QList<SortEntry> &sortMenu()
{
    static const QList<SortEntry> m = {
        {"mnuByNumber", "B&y Invoice Number"}, {"mnuByDate", "By Invoice &Date"}, {"mnuByCustomer", "By C&ustomer"},
        {"mnuByBalance", "By &Balance"},       {"mnuByTotal", "By &Total"},       {"mnuByPaid", "By &Paid"},
        {"mnuByGroup", "By &Group"},           {"mnuBySaleOrder", "By Sale &Order"}, {"mnuBySold", "By &Sold"},
        {"mnuBySumbuying", "By Sum buyin&g"},  {"mnuBySumSale", "By Sum Sal&e"},  {"mnuByGroup2", "By &Group"},
    };
    return m;
}

Kind kind(const QString &regim)
{
    Kind k;
    k.regim = regim;
    const QString customerData = QStringLiteral("C&ustomer Data");
    const QString vendorBalance = QStringLiteral("Vendor Balance");
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    if (documentKind == DocumentKind::Invoice) {
        // The values follow the field order of Kind and stop at sortEntries, so a field inserted
        // in the struct shifts everything after it. In the last list "By Balance", the fourth menu
        // entry, maps to column 5, and -1 marks an entry this kind does not have.
        k = {regim, QStringLiteral("InvoiceList"), QStringLiteral("Invoices"), 1018, QStringLiteral("Customer"),
             QStringLiteral("Invoices"), QStringLiteral("&View Invoice"), QStringLiteral("&Print Invoice"), customerData,
             QStringLiteral("Data"), QStringLiteral("select * from InvPay2"), QStringLiteral("TxnType=0 "),
             Module1::Right::InvoiceList, Module1::Right::InvoiceNew, Module1::Right::InvoiceEdit,
             QStringLiteral("Invoice"), QStringLiteral("Invoice"), QStringLiteral("InvoiceList"),
             {1, 2, 4, 5, 6, 7, 8, 9, -1, -1, 11, 12}};
    } else if (documentKind == DocumentKind::Estimate) {
        // The left join keeps an estimate whose customer row is missing, with an empty FullName.
        // The three empty strings near the end mean that this kind has no editor, balance table or
        // balance mode.
        k = {regim, QStringLiteral("EstimateList"), QStringLiteral("Estimates"), 1015, QStringLiteral("Customer"),
             QStringLiteral("Estimates"), QStringLiteral("View Estimate"), QStringLiteral("Print Estimate"), customerData,
             QStringLiteral("Data"),
             QStringLiteral("SELECT Estimate.InvKey, Estimate.InvNomer, Estimate.Date, Estimate.Customer, Customer.FullName, "
                            "Estimate.Total,Estimate.KeyCode,Estimate.Status FROM Estimate LEFT JOIN Customer ON "
                            "Estimate.Customer = Customer.CustomerKey"),
             QString(), Module1::Right::EstimateList, Module1::Right::EstimateNew, Module1::Right::EstimateEdit,
             QString(), QString(), QString(), {1, 2, -1, -1, -1, -1, -1, -1, -1, -1, 11, 12}};
    } else if (documentKind == DocumentKind::Order) {
        k = {regim, QStringLiteral("OrderList"), QStringLiteral("Orders"), 1015, QStringLiteral("Customer"),
             QStringLiteral("Orders"), QStringLiteral("View Order"), QStringLiteral("Print Order"), customerData,
             QStringLiteral("Data"), QStringLiteral("select * from OrderSale"), QString(), Module1::Right::OrderList,
             Module1::Right::OrderNew, Module1::Right::SOrderEdit, QStringLiteral("Invoice"), QStringLiteral("SOrder"),
             QStringLiteral("SOrderList"), {1, 2, 3, 4, 5, 6, 7, 9, 10, -1, 11, 12}};
    } else if (documentKind == DocumentKind::POrder) {
        k = {regim, QStringLiteral("POrderList"), QStringLiteral("Purchase Orders"), 1007, QStringLiteral("Vendor"),
             QStringLiteral("POrders"), QStringLiteral("View POrder"), QStringLiteral("Print POrder"), vendorBalance,
             vendorBalance, QStringLiteral("select * from POrderPay"), QString(), Module1::Right::POrderList,
             Module1::Right::POrderNew, Module1::Right::POrderEdit, QStringLiteral("POrder"), QStringLiteral("POrder"),
             QStringLiteral("POrderList"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    } else if (documentKind == DocumentKind::Receiver) {
        // "By Total", the fifth menu entry, maps to column 5 here, the index that ApplySortKey()
        // treats specially for this kind.
        k = {regim, QStringLiteral("ReceiverList"), QStringLiteral("Receivers List"), 1012, QStringLiteral("Vendor"),
             QStringLiteral("Receiving"), QStringLiteral("View Receiving"), QStringLiteral("Print Receiving"),
             vendorBalance, vendorBalance, QStringLiteral("select * from ReceivPay"), QString(),
             Module1::Right::ReceiveList, Module1::Right::ReceiveNew, Module1::Right::ReceivingEdit,
             QStringLiteral("Receiver"), QStringLiteral("Receiver"), QStringLiteral("ReceiverList"),
             {1, 2, 3, 4, 5, 6, 7, 9, 10, -1, 11, 12}};
    } else {
        // Reached both by a name that is no document kind at all and by a real kind outside the
        // five above.
        throw ado::Error(QStringLiteral("The document picker does not list documents of kind ") + regim + QLatin1Char('.'));
    }
    // The lists above leave this field out, so until here it holds its default, Invoice, whatever
    // the kind.
    k.documentKind = *documentKind;
    return k;
}

// Builds the display text and the parameterized SQL side by side, so a change to one form needs
// the same change in the other. For orders with party 42, no condition and the sort "Date Desc",
// the text ends in "Where Status=0 And  Customer=42 Order by Date Desc", while the SQL has
// "Customer=?" and params holds 42.
Statement statement(const QString &regim, int party, const SqlCondition &filter, const QString &sortText)
{
    const Kind k = kind(regim);
    // Works on a copy, so the kind condition never piles up in the caller's filter over repeated
    // loads.
    SqlCondition condition = filter;
    if (!k.kindCondition.isEmpty())
        condition.addSql(k.kindCondition);
    Statement s;
    QVariantList params;
    const QString conditionSql = condition.sql(&params);
    // Without a party no status test is added, so documents of every status are listed unless the
    // filter narrows them; with a party only those with Status=0 are.
    if (party < 1) {
        s.text = k.query;
        s.sql = k.query;
        if (!condition.isEmpty()) {
            s.text += QStringLiteral(" Where ") + condition.text(FilterSettings::serverDatabase());
            s.sql += QStringLiteral(" Where ") + conditionSql;
        }
    } else {
        const QString head = k.documentKind == DocumentKind::Invoice ? QStringLiteral(" Where TxnType=0 And Status=0 And Customer=")
                                                               : QStringLiteral(" Where Status=0 And  Customer=");
        s.text = k.query + head + QString::number(party);
        s.sql = k.query + head + QStringLiteral("?");
        // The party's placeholder stands before those of the condition, so its value has to go in
        // first; the condition's values follow below.
        s.params << party;
        if (!condition.isEmpty()) {
            s.text += QStringLiteral(" And") + condition.text(FilterSettings::serverDatabase());
            s.sql += QStringLiteral(" And") + conditionSql;
        }
    }
    s.params += params;
    // The sort text becomes part of the SQL as it stands, since a column name cannot be a bound
    // value. When it is empty the rows come in whatever order the server gives.
    if (!sortText.isEmpty()) {
        s.text += QStringLiteral(" Order by ") + sortText;
        s.sql += QStringLiteral(" Order by ") + sortText;
    }
    return s;
}

// Gives one column per field, in the same order, by running each name through a chain of
// independent tests. A later match overwrites what an earlier one set, so the order of the tests
// matters: "OrdNomer" first gets the kind's number caption, then "Sale Order #".
QList<RecordsetModel::Column> columns(const QString &regim, const QStringList &fields, bool refresh)
{
    const Kind k = kind(regim);
    QList<RecordsetModel::Column> out;
    for (const QString &f : fields) {
        RecordsetModel::Column c;
        c.caption = f;
        c.widthTwips = 1000;
        // is() compares the whole name and has() looks for a part of it, both ignoring case.
        auto is = [&](const char *s) { return f.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
        auto has = [&](const char *s) { return f.contains(QLatin1String(s), Qt::CaseInsensitive); };
        // KeyCode is kept out because it is a visible column, captioned "Group" further down;
        // other key fields, such as InvKey, are hidden.
        if (has("Key") && !is("KeyCode")) {
            c.hidden = true;
            c.widthTwips = 200;
            c.caption = QStringLiteral("Key");
        }
        // No later test clears the hidden flag. SubTotal also matches the "Total" test below and
        // takes its caption and format, yet stays hidden.
        if (has("Tax") || is("Discount") || is("DateEdit") || is("UserName") || is("SubTotal") || is("Shipping")
            || is("Customer"))
            c.hidden = true;
        if (is("ExchangeRate")) {
            c.caption = QStringLiteral("Exch.rate");
            c.alignment = Qt::AlignRight;
        }
        if (has("Nomer")) {
            c.caption = regim + QStringLiteral(" #");
            if (is("CustomNomer"))
                c.caption = k.partyCaption == QLatin1String("Vendor") ? QStringLiteral("Vendor #") : QStringLiteral("Customer #");
        }
        if (is("OrdNomer")) {
            c.widthTwips = 1200;
            c.caption = QStringLiteral("Sale Order #");
        }
        if (has("Name") || has("Descrip")) {
            // Tested first, so after a save even CompanyName and StatusName get the party
            // description caption, for example "Customer Description"; their own captions apply
            // only on a load.
            if (refresh) {
                c.widthTwips = 2500;
                c.caption = k.partyCaption + QStringLiteral(" Description");
            } else if (is("CompanyName")) {
                c.widthTwips = 1500;
                c.caption = QStringLiteral("Company Name");
            } else if (is("StatusName")) {
                c.widthTwips = 800;
                c.caption = QStringLiteral("Status");
            } else {
                c.widthTwips = 1500;
                c.caption = k.partyCaption;
            }
        }
        // Hidden on a load only; the refresh rules leave both columns showing.
        if (!refresh && (is("TxnType") || is("Status")))
            c.hidden = true;
        if (has("Date")) {
            c.widthTwips = 1000;
            c.format = RecordsetModel::Date;
            c.caption = is("DateRequired") ? QStringLiteral("Date Req.") : is("DatePaid") ? QStringLiteral("DatePaid")
                                                                                         : QStringLiteral("Date");
        }
        if (has("VendorInv")) {
            c.widthTwips = 1500;
            c.caption = QStringLiteral("Vendor Invoice");
        }
        if (has("Price") || has("Cost")) {
            c.alignment = Qt::AlignRight;
            // The same price or cost field is formatted as an amount after a save and as a price
            // on a load.
            c.format = refresh ? RecordsetModel::Amount : RecordsetModel::Price;
        }
        if (has("Balan")) {
            c.caption = QStringLiteral("Balance");
            c.alignment = Qt::AlignRight;
            c.format = RecordsetModel::Amount;
        }
        if (has("Sum") || is("On_Hand"))
            c.alignment = Qt::AlignRight;
        if (has("KeyCode")) {
            c.widthTwips = 900;
            c.caption = QStringLiteral("Group");
        }
        if (has("Total")) {
            c.caption = QStringLiteral("Total");
            c.alignment = Qt::AlignRight;
            c.format = RecordsetModel::Amount;
        }
        if (is("Paid") || is("Sold") || is("Received")) {
            c.alignment = Qt::AlignRight;
            c.format = RecordsetModel::Amount;
        }
        if (is("Deposit")) {
            c.caption = QStringLiteral("Deposit");
            c.alignment = Qt::AlignRight;
            c.format = RecordsetModel::Amount;
        }
        if (!refresh && is("ListID"))
            c.hidden = true;
        out.append(c);
    }
    return out;
}

// Looks the kind up in a small table and lets the shared payment listing build the message from
// that kind's view. Estimates have no entry, so they give an empty string without touching the
// database.
QString paymentsRefusal(const QString &regim, int key)
{
    struct Check
    {
        const char *regim, *view, *sentence;
    };
    static const Check checks[] = {
        {"Invoice", "PaymentDetaili", "You can not delete this invoice. You should at first delete appropriate Payments:"},
        {"Order", "PaymentDetailo", "You can not delete this order. You should at first delete appropriate Payments:"},
        {"POrder", "PaymentDetailVeno",
         "You can not delete this Purchase order. You should at first delete appropriate Payments:"},
        {"Receiver", "PaymentDetailVenR",
         "You can not delete this Receiving List. You should at first delete appropriate Payments:"},
    };
    for (const Check &c : checks)
        if (regim == QLatin1String(c.regim))
            return DocumentDelete::paymentLines(QString::fromLatin1(c.sentence), *Module1::RequireConnection(),
                                                QString::fromLatin1(c.view), key);
    return {};
}

// There are three results to tell apart: a filled refusal means payments stopped it, deleted means
// it went through, and neither means the shared deletion ended with another outcome.
DeleteResult deleteDocument(const QString &regim, int key, const QString &number, const DocumentDelete::Dialog &dialog)
{
    DeleteResult result;
    // Payments refuse the deletion here, before the shared deletion could
    // offer to delete them.
    result.refusal = paymentsRefusal(regim, key);
    if (!result.refusal.isEmpty())
        return result;
    DocumentDelete::Row row;
    row.regim = regim;
    row.key = key;
    row.number = number;
    result.deleted = DocumentDelete::run(*Module1::RequireConnection(), row, dialog) == DocumentDelete::Outcome::Deleted;
    return result;
}

// Throws for a kind the picker does not list, so an existing List always has valid settings.
List::List(const QString &regim)
    : m_kind(DocumentPicker::kind(regim))
{
}

// Replaces the whole filter, including one given through setFilter(), and leaves the loaded rows
// alone until the next open().
void List::loadSavedFilter()
{
    m_filter = FilterSettings::rebuild(m_kind.listName);
    // The invoice page's condition names the invoice table; the picker reads its view.
    if (m_kind.documentKind == DocumentKind::Invoice)
        m_filter.replaceInSql(QStringLiteral("Invoice."), QString());
}

ListPaging::SortSettings List::sortSettings() const
{
    return {FilterSettings::iniFile(), m_kind.listName};
}

bool List::descending() const
{
    // Any stored value other than "Asc" counts as descending, which matches headClick(), where any
    // such value flips to "Asc".
    return sortSettings().sortOrder() != QLatin1String("Asc");
}

// An index outside the grid's fields is still stored, but the sort field stays as it was.
void List::ApplySortKey(int index, const QStringList &gridFields)
{
    sortSettings().setSortKey(index);
    // A fallback for when the grid has no fields yet: the sort becomes "Total", or "Total Desc"
    // when descending. If the grid does have a field at index 5, the next test replaces it.
    if (m_kind.documentKind == DocumentKind::Receiver && index == 5)
        m_sortField = QStringLiteral("Total");
    if (index >= 0 && index < gridFields.size())
        m_sortField = gridFields.at(index);
    // Rebuilt from the bare field name each time, so " Desc" is never added twice.
    m_sort = m_sortField;
    if (!m_sort.isEmpty() && descending())
        m_sort += QStringLiteral(" Desc");
}

// Moving to another column keeps the stored direction.
void List::headClick(int column)
{
    const ListPaging::SortSettings s = sortSettings();
    if (column == s.sortKey())
        s.setSortOrder(s.sortOrder() == QLatin1String("Asc") ? QStringLiteral("Desc") : QStringLiteral("Asc"));
    else
        s.setSortKey(column);
}

void List::open()
{
    // The standing condition joins a copy, so filter() goes on returning only the filter's own
    // part.
    SqlCondition condition = m_filter;
    condition.append(standing);
    m_statement = statement(m_kind.regim, party, condition, m_sort);
    auto rs = ado::Recordset::create();
    rs->Open(m_statement.sql, Module1::RequireConnection(), ado::adOpenKeyset, ado::adLockBatchOptimistic,
             m_statement.params);
    // A disconnected copy: rows the picker deletes leave it without a write.
    rs->setActiveConnection(nullptr);
    // Assigned last, so when the query throws the previous rows stay in place, although
    // lastStatement() already returns the failed statement.
    m_rs = rs;
}

}
