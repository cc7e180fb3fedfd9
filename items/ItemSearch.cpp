#include "items/ItemSearch.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/SqlCondition.h"
#include "core/modFunctions.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace ItemSearch {

namespace {

QString iniFile() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }
const QString companyForm = QStringLiteral("CompanyForm");
const QString productFormN = QStringLiteral("ProductFormN");

bool isOne(const QString &key)
{
    return modINI::ReadIniValue(iniFile(), companyForm, key, QStringLiteral("1")).trimmed() == QLatin1String("1");
}

bool isPurchase(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind == DocumentKind::POrder || documentKind == DocumentKind::Receiver;
}

bool isWorkOrder(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind == DocumentKind::WorkOrder || documentKind == DocumentKind::Transfer;
}

// The picker at a location reads one row per item straight from Product,
// each item's quantity there and its last prices as sums and look-ups of
// that item's own lines (seeked through the line tables' item indexes). The
// rows then come in name order through the item name index as they are
// worked out, so the first screenful does not wait for the stock of every
// item at the location (a join of grouped sums totals every line first).
// The columns are those of the Stock view the picker shows, under the same
// names; the row count and values are the same as the joined form's: the
// grouped sums have one row per item, and a missing sum counts 0.
QString locationQuantity(const char *table, const char *column)
{
    return QStringLiteral("coalesce((SELECT Sum(%1.%2) FROM %1 WHERE %1.ProductKey=Product.ProductKey "
                          "AND (%1.Status=0 OR %1.Status IS NULL) AND %1.Warehouse=?),0)")
        .arg(QLatin1String(table), QLatin1String(column));
}

// The unit price of the item's latest line (highest line key) among the
// lines the condition keeps.
QString lastPriceOfItem(const QString &condition)
{
    return QStringLiteral("(SELECT InvoiceDetail.UnitPrice FROM InvoiceDetail INNER JOIN Invoice ON InvoiceDetail.InvNomer=Invoice.InvNomer "
                          "WHERE InvoiceDetail.ProductKey=Product.ProductKey AND ")
        + condition + QStringLiteral(" ORDER BY InvoiceDetail.InvDetKey DESC LIMIT 1)");
}

// The items at a location as a derived table named Stock; with prices, the
// last prices too (the customer's when customer is set).
QString locationSource(bool server, bool prices, bool customer)
{
    QString s = QStringLiteral("(SELECT Product.ProductKey AS CustomerKey, Product.FullName, Product.InvDescription AS CompanyName, "
                               "Product.PODescription, Product.KeyCode, Product.SalesPrice, Product.SalesPrice2, Product.SalesPrice3, "
                               "Product.SalesPrice4, Product.ListPrice, Product.YourCost, ")
        + locationQuantity("ReceiverDetail", "ToDayReceiv") + QLatin1Char('-') + locationQuantity("InvoiceDetail", "Quantity")
        + QStringLiteral(" AS On_Location");
    // The server takes the lines of invoices and sales receipts with status
    // 0, as its last-price views do; a database file the lines of invoices,
    // or for the customer's price the lines of any of the customer's
    // documents, of any status.
    if (prices) {
        if (customer)
            s += QStringLiteral(", ")
                + lastPriceOfItem(server ? QStringLiteral("Invoice.TxnType<=1 AND InvoiceDetail.Status=0 AND Invoice.Customer=?")
                                         : QStringLiteral("Invoice.Customer=?"))
                + QStringLiteral(" AS LastPrice");
        s += QStringLiteral(", ")
            + lastPriceOfItem(server ? QStringLiteral("Invoice.TxnType<=1 AND InvoiceDetail.Status=0") : QStringLiteral("Invoice.TxnType=0"))
            + QStringLiteral(" AS LastPrice2");
    }
    return s + QStringLiteral(" FROM Product) AS Stock");
}

QString priceColumn(int code)
{
    switch (code) {
    case 1: return QStringLiteral("ListPrice");
    case 2: return QStringLiteral("YourCost");
    case 3: return QStringLiteral("SalesPrice");
    case 4: return QStringLiteral("SalesPrice2");
    case 5: return QStringLiteral("SalesPrice3");
    case 6: return QStringLiteral("SalesPrice4");
    case 7: return QStringLiteral("LastPrice2");
    case 8: return QStringLiteral("LastPrice");
    default: return QStringLiteral("SalesPrice");
    }
}

double number(const QVariant &v)
{
    return Module1::NzDouble(v);
}

}

// ---- price list ------------------------------------------------------------

PriceSettings PriceSettings::read()
{
    PriceSettings s;
    const QString file = iniFile();
    for (int i = 0; i < 5; ++i)
        s.PriceName[i] = modINI::ReadIniValue(file, companyForm, QStringLiteral("PriceName") + QString::number(i), s.PriceName[i]);
    s.ShowVendorPrice = isOne(QStringLiteral("ShowVendorPrice"));
    s.ShowSalesPrice = isOne(QStringLiteral("ShowSalesPrice"));
    s.ShowSalesPrice2 = isOne(QStringLiteral("ShowSalesPrice2"));
    s.ShowSalesPrice3 = isOne(QStringLiteral("ShowSalesPrice3"));
    s.ShowSalesPrice4 = isOne(QStringLiteral("ShowSalesPrice4"));
    s.ShowSalesPricePO = isOne(QStringLiteral("ShowSalesPricePO"));
    return s;
}

QList<PriceEntry> priceEntries(const QString &regim, const PriceSettings &s, int invoiceCustomer)
{
    QList<PriceEntry> e;
    if (isPurchase(regim)) {
        if (s.ShowSalesPricePO)
            e.append({1, s.PriceName[0]});
        e.append({2, QStringLiteral("Cost")});
    } else if (isWorkOrder(regim)) {
        if (s.ShowVendorPrice)
            e.append({1, QStringLiteral("Vendor Price")});
        e.append({2, QStringLiteral("Cost")});
        if (s.ShowSalesPrice)
            e.append({3, s.PriceName[1]});
        if (s.ShowSalesPrice2)
            e.append({4, s.PriceName[2]});
        if (s.ShowSalesPrice3)
            e.append({5, s.PriceName[3]});
        if (s.ShowSalesPrice4)
            e.append({6, s.PriceName[4]});
    } else {
        if (s.ShowSalesPrice)
            e.append({3, s.PriceName[1]});
        if (s.ShowSalesPrice2)
            e.append({4, s.PriceName[2]});
        if (s.ShowSalesPrice3)
            e.append({5, s.PriceName[3]});
        if (s.ShowSalesPrice4) {
            e.append({6, s.PriceName[4]});
            e.append({7, QStringLiteral("Last Price")});
            if (invoiceCustomer > 0)
                e.append({8, QStringLiteral("Cust.Last Price")});
        }
    }
    return e;
}

QString priceToolTip(int code, int invoiceCustomer)
{
    if (code != 7)
        return {};
    return invoiceCustomer > 0 ? QStringLiteral("Prices from last invoices of the selected customer")
                               : QStringLiteral("Prices from last invoices");
}

// ---- filters -------------------------------------------------------------------

bool Filters::anyText() const
{
    return !item.trimmed().isEmpty() || !description.trimmed().isEmpty() || !department.trimmed().isEmpty();
}

Filters readSavedFilters(const QString &regim)
{
    const QString file = iniFile();
    Filters f;
    f.item = modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("Item"), {});
    f.description = modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("Description"), {});
    f.department = modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("Department"), {});
    f.option = modFunctions::ToLongOrZero(modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("Option"), QStringLiteral("0")));
    f.priceIndex = modFunctions::ToLongOrZero(modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("Prices"), QStringLiteral("0")));
    f.onHand = modINI::ReadIniValue(file, productFormN, regim + QStringLiteral("OnHand"), QStringLiteral("0")).trimmed() == QLatin1String("1");
    return f;
}

void writeSavedFilters(const QString &regim, const Filters &f)
{
    const QString file = iniFile();
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("Item"), f.item);
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("Description"), f.description);
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("Department"), f.department);
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("Option"), QString::number(f.option));
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("Prices"), QString::number(f.priceIndex));
    modINI::WriteIniValue(file, productFormN, regim + QStringLiteral("OnHand"), f.onHand ? QStringLiteral("1") : QStringLiteral("0"));
}

bool searchAtOpening(const Filters &saved, int productCount)
{
    return saved.anyText() || productCount < 200;
}

// ---- queries ---------------------------------------------------------------------

Query buildQuery(const Filters &f, int location, int invoiceCustomer, ado::Engine engine)
{
    const bool server = engine == ado::Engine::PostgreSQL;
    Query q;
    QStringList filter;
    QVariantList filterParams;
    QVariantList locationParams;

    if (location == 0) {
        q.count = QStringLiteral("select Count(*) as RecCount from Stock");
        q.rows = QStringLiteral("select Stock.* from Stock");
        if (f.onHand)
            filter << QStringLiteral("On_Hand <> 0");
    } else {
        locationParams = {location, location};
        q.count = QStringLiteral("select Count(*) as RecCount from ") + locationSource(server, false, false);
        q.rows = QStringLiteral("select Stock.* from ") + locationSource(server, true, invoiceCustomer > 0);
        if (f.onHand)
            filter << QStringLiteral("On_Location <> 0");
    }

    const QString like = QStringLiteral(" Like ? ESCAPE '\\'");
    if (!f.item.trimmed().isEmpty()) {
        const QString text = SqlCondition::likeLiteral(f.item);
        filter << QStringLiteral("FullName") + like;
        switch (f.option) {
        case AnyPart: filterParams << QLatin1Char('%') + text + QLatin1Char('%'); break;
        case EndOfCode: filterParams << QLatin1Char('%') + text; break;
        default: filterParams << text + QLatin1Char('%'); break;
        }
    }
    if (!f.description.trimmed().isEmpty()) {
        filter << QStringLiteral("CompanyName") + like;
        filterParams << QLatin1Char('%') + SqlCondition::likeLiteral(f.description) + QLatin1Char('%');
    }
    if (!f.department.trimmed().isEmpty()) {
        filter << QStringLiteral("KeyCode") + like;
        filterParams << QLatin1Char('%') + SqlCondition::likeLiteral(f.department) + QLatin1Char('%');
    }

    // The whole list of every item: the items are counted, and the rows read
    // item by item from the items in name order (then key order, among equal
    // names), through the name index: the first rows come before the other
    // items are summed. A bare FullName would name the vendor's too: the
    // order is by column position (the name is the second column, the key
    // the first).
    const bool everyItem = location == 0 && filter.isEmpty();
    QString byItem;
    if (everyItem) {
        const ModuleSQL::StockByItem stock = ModuleSQL::stockByItem(server);
        byItem = QStringLiteral("select ") + stock.columns + QStringLiteral(" from ") + stock.from;
        q.count = QStringLiteral("select Count(*) as RecCount from Product");
        q.rows = byItem;
    }
    const QString where = filter.isEmpty() ? QString() : QStringLiteral(" Where ") + filter.join(QStringLiteral(" And "));
    q.count += where;
    const QString head = q.rows;
    // The rows at a location come in name order and, among equal names, in
    // key order: the order the name index gives, and the order pages of them
    // can be read in.
    q.rows += where
        + (everyItem        ? QStringLiteral(" Order by 2, 1")
               : location != 0 ? QStringLiteral(" Order by FullName, CustomerKey")
                               : QStringLiteral(" Order by FullName"));
    q.countParams = locationParams + filterParams;
    q.rowsParams = locationParams;
    if (location != 0 && invoiceCustomer > 0)
        q.rowsParams << invoiceCustomer;
    q.rowsParams += filterParams;
    // A server gives a statement's whole result at once: the rows at a
    // location, each item's worked out on its own, are read a page at a time
    // instead, each page after the name and key of the last row read.
    // Each page of every item is first taken from the items alone, in the
    // order of the name index, and only its items are then summed: the
    // server need not work out every item's sums to order them.
    const ModuleSQL::StockByItem stock = ModuleSQL::stockByItem(server);
    const qsizetype items = stock.from.indexOf(QLatin1String("Product "));
    if (server && everyItem && items >= 0) {
        const auto page = [&](const QString &after) {
            QString from = stock.from;
            from.replace(items, 7, QStringLiteral("(SELECT * FROM Product") + after
                                       + QStringLiteral(" Order by FullName, ProductKey Limit ?) AS Product"));
            return QStringLiteral("select ") + stock.columns + QStringLiteral(" from ") + from
                + QStringLiteral(" Order by Product.FullName, Product.ProductKey");
        };
        q.firstPage = page(QString());
        q.nextPage = page(QStringLiteral(" Where (FullName > ? Or (FullName = ? And ProductKey > ?))"));
    }
    if (server && location != 0) {
        q.firstPage = head + where + QStringLiteral(" Order by FullName, CustomerKey Limit ?");
        q.nextPage = head + (where.isEmpty() ? QStringLiteral(" Where ") : where + QStringLiteral(" And "))
            + QStringLiteral("(FullName > ? Or (FullName = ? And CustomerKey > ?)) Order by FullName, CustomerKey Limit ?");
    }
    return q;
}

// ---- rows -----------------------------------------------------------------------------

qint64 readCount(const Query &query)
{
    return Module1::mConn->scalar(query.count, query.countParams).toLongLong();
}

RowReader::RowReader(const Query &query, const QString &regim, int location, int priceCode, int priceDecimals,
                     qsizetype firstRows)
    : m_query(query), m_rows(ado::Recordset::create()), m_priceCode(priceCode), m_priceDecimals(priceDecimals)
{
    m_paged = firstRows > 0 && !query.firstPage.isEmpty();
    if (m_paged) {
        readPage(firstRows);
    } else {
        if (firstRows > 0)
            m_rows->setInitialFetchSize(firstRows);
        m_rows->Open(query.rows, Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, query.rowsParams);
    }
    const auto col = [&](const QString &name) { return m_rows->fieldIndex(name); };
    m_key = col(QStringLiteral("CustomerKey"));
    m_name = col(QStringLiteral("FullName"));
    m_description = col(QStringLiteral("CompanyName"));
    m_poDescription = isPurchase(regim) ? col(QStringLiteral("PODescription")) : -1;
    m_quantity = col(location != 0 ? QStringLiteral("On_Location") : QStringLiteral("On_Hand"));
    m_price = col(priceColumn(priceCode));
    m_department = col(QStringLiteral("KeyCode"));
}

RowReader::~RowReader() = default;

void RowReader::readPage(qsizetype size)
{
    QVariantList params = m_query.rowsParams;
    const bool first = !m_afterRow;
    if (!first)
        params << m_lastName << m_lastName << m_lastKey;
    params << size;
    auto page = ado::Recordset::create();
    page->Open(first ? m_query.firstPage : m_query.nextPage, Module1::mConn, ado::adOpenForwardOnly, ado::adLockReadOnly, params);
    const qsizetype rows = page->fetchedCount();
    m_pagesDone = rows < size;
    if (rows > 0) {
        const int name = page->fieldIndex(QStringLiteral("FullName"));
        const int key = page->fieldIndex(QStringLiteral("CustomerKey"));
        m_lastName = page->valueAt(rows - 1, name).toString();
        m_lastKey = page->valueAt(rows - 1, key);
        m_afterRow = true;
    }
    m_rows = page;
    m_next = 0;
}

bool RowReader::atEnd() const
{
    return m_next >= m_rows->fetchedCount() && !m_rows->isFetching() && (!m_paged || m_pagesDone);
}

Row RowReader::rowAt(qsizetype i) const
{
    const auto value = [&](int c) { return c >= 0 ? m_rows->valueAt(i, c) : QVariant(); };
    Row row;
    row.productKey = value(m_key).toInt();
    row.fullName = value(m_name).toString();
    if (m_poDescription >= 0)
        row.description = value(m_poDescription).toString();
    if (row.description.isEmpty())
        row.description = value(m_description).toString();
    row.onHand = number(value(m_quantity));
    if (m_price >= 0) {
        const double v = number(value(m_price));
        if (m_priceCode == 0) {
            row.priceValue = v;
            row.price = QString::number(v);
        } else {
            const double scale = std::pow(10.0, m_priceDecimals);
            row.priceValue = std::round(v * scale) / scale;
            row.price = QString::number(row.priceValue, 'f', m_priceDecimals);
        }
    }
    row.department = value(m_department).toString();
    return row;
}

std::vector<Row> RowReader::next(qsizetype count)
{
    std::vector<Row> rows;
    while (qsizetype(rows.size()) < count) {
        const qsizetype wanted = count - qsizetype(rows.size());
        if (m_next >= m_rows->fetchedCount() && !m_rows->isFetching()) {
            if (!m_paged || m_pagesDone)
                break;
            readPage(std::max(wanted, pageSize));
            continue;
        }
        if (m_next + wanted > m_rows->fetchedCount() && m_rows->isFetching())
            m_rows->fetchMore(m_next + wanted - m_rows->fetchedCount());
        const qsizetype end = std::min(m_rows->fetchedCount(), m_next + wanted);
        for (qsizetype i = m_next; i < end; ++i)
            rows.push_back(rowAt(i));
        m_next = end;
        if (!m_paged)
            break;
    }
    return rows;
}

std::vector<Row> readRows(const Query &query, const QString &regim, int location, int priceCode, int priceDecimals)
{
    RowReader reader(query, regim, location, priceCode, priceDecimals);
    std::vector<Row> rows;
    while (!reader.atEnd()) {
        std::vector<Row> more = reader.next(4096);
        rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return rows;
}

QString tooManyQuestion(qint64 count)
{
    return QStringLiteral("Do you really want to see ") + QString::number(count)
        + QStringLiteral(" items in this list? Try to use another filter.");
}

QString recordLabel(qsizetype rows, qint64 elapsedMs)
{
    return QString::number(rows) + QStringLiteral(" records - ")
        + QString::number(std::round(elapsedMs / 100.0) / 10.0, 'f', 1) + QStringLiteral("sec.");
}

QString enterCaption(int ticked)
{
    if (ticked <= 0)
        return QStringLiteral("&Enter ");
    return QStringLiteral("&Enter ") + QString::number(ticked) + QStringLiteral(" item") + (ticked == 1 ? QString() : QStringLiteral("s"));
}

QString rowKey(int productKey)
{
    return QString::number(productKey) + QLatin1Char('_');
}

int keyOfRow(const QString &key)
{
    return modFunctions::ToLongOrZero(QString(key).remove(QLatin1Char('_')));
}

// ---- hand-over ---------------------------------------------------------------------------

bool passesPrice(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    return documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt
        || documentKind == DocumentKind::Estimate || documentKind == DocumentKind::Order;
}

QString editorReference(const QString &regim)
{
    const std::optional<DocumentKind> documentKind = documentKindFromName(regim);
    if (documentKind == DocumentKind::Invoice || documentKind == DocumentKind::SaleReceipt)
        return QStringLiteral("ActiveInvoiceEditor");
    if (documentKind == DocumentKind::Estimate)
        return QStringLiteral("ActiveEstimateEditor");
    if (documentKind == DocumentKind::Order)
        return QStringLiteral("ActiveOrderEditor");
    if (isWorkOrder(regim))
        return QStringLiteral("ActiveWorkOrderEditor");
    if (documentKind == DocumentKind::Receiver)
        return QStringLiteral("ActiveReceiverEditor");
    if (documentKind == DocumentKind::POrder)
        return QStringLiteral("ActivePOrderEditor");
    return {};
}

QList<bool> handOver(ItemReceiver *receiver, const QString &regim, const QList<Pick> &picks, double quantity,
                     const QString &priceCaption, int priceCode, bool withoutFind)
{
    QList<bool> taken;
    for (const Pick &p : picks) {
        const int key = keyOfRow(p.key);
        if (key < 1 || !receiver || editorReference(regim).isEmpty()) {
            taken << false;
            continue;
        }
        AddItemRequest request;
        request.productKey = key;
        request.withoutFind = withoutFind;
        request.quantity = quantity;
        request.priceCaption = priceCaption;
        request.withPrice = passesPrice(regim);
        if (request.withPrice) {
            request.priceCode = priceCode;
            request.shownPrice = p.shownPrice;
        }
        taken << receiver->AddItem(request);
    }
    return taken;
}

}
