#include "items/ItemSearch.h"

#include "core/DocumentKind.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "database/views/ViewCatalogue.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QLocale>
#include <cmath>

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

// The location sums of the server text and of the database-file text.
QString serverLocationJoins()
{
    return QStringLiteral(
        "(Stock left Join (SELECT ProductKey, Sum(ToDayReceiv) AS SumReceiv from ReceiverDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocReceiv ON Stock.CustomerKey = LocReceiv.ProductKey) "
        " left Join (SELECT ProductKey, Sum(Quantity) AS SumInvoice from InvoiceDetail Where (Status = 0 Or Status is null) And Warehouse =? GROUP BY ProductKey) As LocInvoice ON Stock.CustomerKey = LocInvoice.ProductKey");
}

QString fileLocationJoins()
{
    return QStringLiteral(
        "(Stock left Join [SELECT ProductKey, Sum(ToDayReceiv) AS SumReceiv from ReceiverDetail Where (Status = 0 Or IsNull(Status)) And Warehouse =? GROUP BY ProductKey]. As LocReceiv ON Stock.CustomerKey = LocReceiv.ProductKey) "
        " left Join [SELECT ProductKey, Sum(Quantity) AS SumInvoice from InvoiceDetail Where (Status = 0 Or IsNull(Status)) And Warehouse =? GROUP BY ProductKey]. As LocInvoice ON Stock.CustomerKey = LocInvoice.ProductKey");
}

const QString serverOnLocation = QStringLiteral("isnull(LocReceiv.SumReceiv,0)-isnull(LocInvoice.SumInvoice,0)");
const QString fileOnLocation = QStringLiteral(
    "iif(isnull(LocReceiv.SumReceiv),0,LocReceiv.SumReceiv)-iif(isnull(LocInvoice.SumInvoice),0,LocInvoice.SumInvoice)");

// The price of the item's latest line: SQLite takes the bare column from the
// row that gives the maximum, so the last line is found whatever order the
// planner reads the lines in (an aggregate of the last value read would
// depend on the index it walks).
const QString fileLastPrice = QStringLiteral(
    "[SELECT InvoiceDetail.ProductKey, InvoiceDetail.UnitPrice AS %1, Max(InvoiceDetail.InvDetKey) AS LastLine FROM InvoiceDetail LEFT JOIN Invoice ON InvoiceDetail.InvNomer = Invoice.InvNomer WHERE %2 GROUP BY InvoiceDetail.ProductKey].");

int columnOf(const ado::QueryResult &r, const QString &name)
{
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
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

QString likeLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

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
        const QString joins = server ? serverLocationJoins() : fileLocationJoins();
        const QString onLocation = server ? serverOnLocation : fileOnLocation;
        q.count = QStringLiteral("select Count(*) as RecCount from ") + joins;
        if (invoiceCustomer > 0) {
            if (server)
                q.rows = QStringLiteral("select Stock.*,") + onLocation
                    + QStringLiteral(" As On_Location, LSale.LastPrice,LastSalePrice2.LastPrice As LastPrice2   from ((")
                    + joins
                    + QStringLiteral(") left join (SELECT ProductKey,LastPrice FROM LastCustomerSalePrice2 WHERE Customer=?) As LSale  ON  Stock.CustomerKey=LSale.ProductKey)"
                                     " left join LastSalePrice2 ON  Stock.CustomerKey=LastSalePrice2.ProductKey");
            else
                q.rows = QStringLiteral("select Stock.*,") + onLocation
                    + QStringLiteral(" As On_Location, LSale.LastPrice,LSale2.LastPrice2   from ((") + joins
                    + QStringLiteral(") left join ") + fileLastPrice.arg(QStringLiteral("LastPrice"), QStringLiteral("Invoice.Customer=?"))
                    + QStringLiteral(" As LSale ON  Stock.CustomerKey=LSale.ProductKey) left join ")
                    + fileLastPrice.arg(QStringLiteral("LastPrice2"), QStringLiteral("Invoice.TxnType=0"))
                    + QStringLiteral(" As LSale2 ON  Stock.CustomerKey=LSale2.ProductKey");
        } else {
            if (server)
                q.rows = QStringLiteral("select Stock.*,") + onLocation
                    + QStringLiteral(" As On_Location, LastSalePrice2.LastPrice As LastPrice2 from (") + joins
                    + QStringLiteral(") left join LastSalePrice2  ON  Stock.CustomerKey=LastSalePrice2.ProductKey");
            else
                q.rows = QStringLiteral("select Stock.*,") + onLocation
                    + QStringLiteral(" As On_Location, LSale.LastPrice As LastPrice2 from (") + joins
                    + QStringLiteral(") left join ") + fileLastPrice.arg(QStringLiteral("LastPrice"), QStringLiteral("Invoice.TxnType=0"))
                    + QStringLiteral(" As LSale ON  Stock.CustomerKey=LSale.ProductKey");
        }
        if (f.onHand)
            filter << QLatin1Char('(') + onLocation + QStringLiteral(") <> 0");
    }

    const QString like = QStringLiteral(" Like ? ESCAPE '\\'");
    if (!f.item.trimmed().isEmpty()) {
        const QString text = likeLiteral(f.item);
        filter << QStringLiteral("FullName") + like;
        switch (f.option) {
        case AnyPart: filterParams << QLatin1Char('%') + text + QLatin1Char('%'); break;
        case EndOfCode: filterParams << QLatin1Char('%') + text; break;
        default: filterParams << text + QLatin1Char('%'); break;
        }
    }
    if (!f.description.trimmed().isEmpty()) {
        filter << QStringLiteral("CompanyName") + like;
        filterParams << QLatin1Char('%') + likeLiteral(f.description) + QLatin1Char('%');
    }
    if (!f.department.trimmed().isEmpty()) {
        filter << QStringLiteral("KeyCode") + like;
        filterParams << QLatin1Char('%') + likeLiteral(f.department) + QLatin1Char('%');
    }

    // The whole list of every item: the items are counted, and the rows read
    // through the select made for reading every item.
    if (location == 0 && filter.isEmpty()) {
        q.count = QStringLiteral("select Count(*) as RecCount from Product");
        q.rows = QStringLiteral("select Stock.* from ") + ModuleSQL::wholeStockSource(server);
    }
    const QString where = filter.isEmpty() ? QString() : QStringLiteral(" Where ") + filter.join(QStringLiteral(" And "));
    q.count += where;
    q.rows += where + QStringLiteral(" Order by FullName");
    q.countParams = locationParams + filterParams;
    q.rowsParams = locationParams;
    if (location != 0 && invoiceCustomer > 0)
        q.rowsParams << invoiceCustomer;
    q.rowsParams += filterParams;
    return q;
}

// ---- rows -----------------------------------------------------------------------------

qint64 readCount(const Query &query)
{
    return Module1::mConn->scalar(query.count, query.countParams).toLongLong();
}

std::vector<Row> readRows(const Query &query, const QString &regim, int location, int priceCode, int priceDecimals)
{
    const ado::QueryResult r = Module1::mConn->query(query.rows, query.rowsParams);
    const int cKey = columnOf(r, QStringLiteral("CustomerKey"));
    const int cName = columnOf(r, QStringLiteral("FullName"));
    const int cDescription = columnOf(r, QStringLiteral("CompanyName"));
    const int cPODescription = isPurchase(regim) ? columnOf(r, QStringLiteral("PODescription")) : -1;
    const int cQty = columnOf(r, location != 0 ? QStringLiteral("On_Location") : QStringLiteral("On_Hand"));
    const int cPrice = columnOf(r, priceColumn(priceCode));
    const int cDepartment = columnOf(r, QStringLiteral("KeyCode"));
    std::vector<Row> rows;
    rows.reserve(size_t(r.rows));
    for (qsizetype i = 0; i < r.rows; ++i) {
        Row row;
        row.productKey = cKey >= 0 ? r.value(i, cKey).toInt() : 0;
        row.fullName = cName >= 0 ? r.value(i, cName).toString() : QString();
        if (cPODescription >= 0)
            row.description = r.value(i, cPODescription).toString();
        if (row.description.isEmpty() && cDescription >= 0)
            row.description = r.value(i, cDescription).toString();
        row.onHand = cQty >= 0 ? number(r.value(i, cQty)) : 0;
        if (cPrice >= 0) {
            const double v = number(r.value(i, cPrice));
            if (priceCode == 0) {
                row.priceValue = v;
                row.price = QString::number(v);
            } else {
                const double scale = std::pow(10.0, priceDecimals);
                row.priceValue = std::round(v * scale) / scale;
                row.price = QString::number(row.priceValue, 'f', priceDecimals);
            }
        }
        row.department = cDepartment >= 0 ? r.value(i, cDepartment).toString() : QString();
        rows.push_back(std::move(row));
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
    return QString::number(rows) + QStringLiteral(" records - ") + QString::number(std::round(elapsedMs / 100.0) / 10.0)
        + QStringLiteral("sec.");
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
