#include "items/ItemCosts.h"

#include "core/Module1.h"
#include "items/StockSql.h"

#include <vector>

namespace Module1 {

namespace {

struct Layer
{
    double quantity = 0;
    double cost = 0;
};

// The layers in receipt-date order; two layers of one date follow the order
// of their first receipt line.
std::vector<Layer> readLayers(int productKey)
{
    // Landed costs are stored in each receipt's currency; a layer counts in
    // the home currency (the receipt's price times its rate), so that
    // receipts in different currencies compare and average alike.
    auto rs = StockSql::open(QStringLiteral(
        "SELECT Sum(ReceiverDetail.ToDayReceiv) AS SumReceiv, ReceiverDetail.Costs * (CASE WHEN Receiver.CurrKey > 1"
        " AND Receiver.ExchangeRate <> 0 THEN Receiver.ExchangeRate ELSE 1 END) AS Costs, Receiver.Date"
        " FROM ReceiverDetail LEFT JOIN Receiver ON ReceiverDetail.ReceiverNomer = Receiver.ReceiverNomer"
        " Where (ReceiverDetail.ProductKey = ? And Receiver.Status = 0)"
        " GROUP BY ReceiverDetail.Costs * (CASE WHEN Receiver.CurrKey > 1 AND Receiver.ExchangeRate <> 0"
        " THEN Receiver.ExchangeRate ELSE 1 END), Receiver.Date"
        " ORDER BY Receiver.Date, Min(ReceiverDetail.RecDetKey)"),
        {productKey});
    std::vector<Layer> layers;
    for (; !rs->EOF_(); rs->MoveNext())
        layers.push_back({NzDouble(rs->Fields(QStringLiteral("SumReceiv"))),
                          NzDouble(rs->Fields(QStringLiteral("Costs")))});
    return layers;
}

// Issued so far: live lines of invoices, sales receipts and work orders.
double issuedQuantity(int productKey)
{
    auto rs = StockSql::open(QStringLiteral("Select Sum_Quantity from SalePr where ProductKey=?"), {productKey});
    return rs->EOF_() ? 0 : NzDouble(rs->Fields(QStringLiteral("Sum_Quantity")));
}

}

double FifoCostOfQuantity(int productKey, double quantity)
{
    const std::vector<Layer> layers = readLayers(productKey);
    if (layers.empty())
        return 0;
    const double issued = issuedQuantity(productKey);
    const double q = quantity;
    double total = 0;
    double cost = 0;
    for (size_t i = 0; i < layers.size(); ++i) {
        cost = layers[i].cost;
        total += layers[i].quantity;
        if (issued < total) {
            // The first layer not used up by earlier issues.
            if (total > issued + q)
                return cost;
            double available = total - issued;
            double value = available * cost;
            for (size_t j = i + 1; j < layers.size(); ++j) {
                cost = layers[j].cost;
                const double l = layers[j].quantity;
                available += l;
                if (q <= available) {
                    value += (q - (available - l)) * cost;
                    break;
                }
                value += l * cost;
            }
            return q == 0 ? cost : value / q;
        }
    }
    // Everything received has been issued: the last-received cost.
    return cost;
}

double FifoCostOnHand(int productKey)
{
    const std::vector<Layer> layers = readLayers(productKey);
    if (layers.empty())
        return 0;
    const double issued = issuedQuantity(productKey);
    double total = 0, remaining = 0, value = 0;
    for (const Layer &l : layers) {
        total += l.quantity;
        if (issued < total) {
            if (remaining == 0) {
                remaining = total - issued;
                value = remaining * l.cost;
            } else {
                remaining += l.quantity;
                value += l.quantity * l.cost;
            }
        }
    }
    return remaining == 0 ? 0 : value / remaining;
}

std::optional<double> CostAfterSave(int productKey, CostRefresh kind)
{
    auto company = StockSql::open(QStringLiteral("select TaxRate, TaxInv from Company"));
    const double method = company->EOF_() ? 0 : NzDouble(company->Fields(QStringLiteral("TaxRate")));
    const bool afterSales = !company->EOF_() && NzBool(company->Fields(QStringLiteral("TaxInv")));
    if (kind == CostRefresh::AfterReceipt)
        return method != 0 ? FifoCostOfQuantity(productKey, 0) : FifoCostOnHand(productKey);
    if (method > 0 && afterSales)
        return FifoCostOfQuantity(productKey, 0);
    return std::nullopt;
}

QMap<int, double> RefreshItemCosts(const QList<int> &productKeys, CostRefresh kind)
{
    QMap<int, double> written;
    for (int key : productKeys) {
        if (key <= 0 || written.contains(key))
            continue;
        const std::optional<double> cost = CostAfterSave(key, kind);
        if (!cost)
            return written; // the company asks for no refresh after this kind of save
        StockSql::execute(QStringLiteral("UPDATE Product SET YourCost = ? WHERE ProductKey = ?"), {*cost, key});
        written.insert(key, *cost);
    }
    return written;
}

}
