#include "items/OrderAllocation.h"

#include "core/Module1.h"
#include "items/StockSql.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace Module1 {

namespace {

const QString kShipped = QStringLiteral("Shipped");
const QString kPartShipped = QStringLiteral("Part.Shipped");

// Comparisons as SQL makes them: a Null state equals nothing and differs
// from nothing. States compare without case, as the database does.
bool stateIs(const QVariant &state, const QString &text)
{
    return state.isValid() && state.toString().compare(text, Qt::CaseInsensitive) == 0;
}
bool stateIsNot(const QVariant &state, const QString &text)
{
    return state.isValid() && state.toString().compare(text, Qt::CaseInsensitive) != 0;
}

struct Row
{
    int invDetKey = 0;       // the linked invoice line, 0 when none
    double invQty = 0;
    QVariant invProductKey;  // Null when no invoice line is linked
    int ordProductKey = 0;
    double ordQty = 0;
    QVariant allocStatus;
    int ordInvDetKey = 0;    // the order line

    bool sameItem() const { return invProductKey.isValid() && int(NzDouble(invProductKey)) == ordProductKey; }
};

}

void RefreshOrderShipStatus(int orderKey)
{
    std::vector<Row> rows;
    {
        auto rs = StockSql::openShared(QStringLiteral(
            "SELECT InvoiceDetail.InvDetKey,InvoiceDetail.Quantity as InvQty,InvoiceDetail.OrdDetKey,"
            "InvoiceDetail.ProductKey as InvProductKey,OrderDetail.ProductKey as OrdProductKey,"
            "OrderDetail.Quantity as OrdQty,OrderDetail.AllocStatus,OrderDetail.InvDetKey As OrdInvDetKey"
            " FROM (( SOrder Left join OrderDetail On OrderDetail.InvNomer=SOrder.InvNomer )"
            " Left join InvoiceDetail ON OrderDetail.InvDetKey = InvoiceDetail.OrdDetKey)"
            " Left join Invoice ON InvoiceDetail.InvNomer=Invoice.InvNomer"
            " WHERE SOrder.InvKey=? ORDER BY OrderDetail.InvDetKey, InvoiceDetail.InvDetKey"),
            {orderKey});
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QVariant ordLine = rs->Fields(QStringLiteral("OrdInvDetKey")).Value();
            if (!ordLine.isValid())
                continue; // an order without lines
            Row r;
            r.invDetKey = int(NzDouble(rs->Fields(QStringLiteral("InvDetKey"))));
            r.invQty = NzDouble(rs->Fields(QStringLiteral("InvQty")));
            r.invProductKey = rs->Fields(QStringLiteral("InvProductKey")).Value();
            r.ordProductKey = int(NzDouble(rs->Fields(QStringLiteral("OrdProductKey"))));
            r.ordQty = NzDouble(rs->Fields(QStringLiteral("OrdQty")));
            r.allocStatus = rs->Fields(QStringLiteral("AllocStatus")).Value();
            r.ordInvDetKey = int(NzDouble(ordLine));
            rows.push_back(r);
        }
    }

    // What the invoice lines of its own item deliver to each order line, all
    // linked lines together: an order line of 10 filled by two lines of 5 is
    // shipped in full.
    QHash<int, double> filled;
    for (const Row &r : rows)
        if (r.sameItem())
            filled[r.ordInvDetKey] += r.invQty;

    QHash<int, QString> written;  // order line -> state set in this run
    QSet<int> claimed;            // invoice lines re-linked in this run
    auto setState = [&](const Row &r, const QString &state) {
        auto it = written.constFind(r.ordInvDetKey);
        if (it != written.cend() && *it == state)
            return;
        StockSql::execute(QStringLiteral("Update OrderDetail Set AllocStatus=? Where InvDetKey=?"),
                          {state, r.ordInvDetKey});
        written.insert(r.ordInvDetKey, state);
    };

    // The rows are judged on the states read at the start.
    for (const Row &r : rows) {
        if (r.sameItem()) {
            const double qty = filled.value(r.ordInvDetKey);
            if (qty >= r.ordQty && stateIsNot(r.allocStatus, kShipped))
                setState(r, kShipped);
            else if (qty < r.ordQty && stateIsNot(r.allocStatus, kPartShipped))
                setState(r, kPartShipped);
            continue;
        }
        // No linked line of the order line's item: look for an invoice line of
        // that item linked to another line of this order whose item differs
        // (the order line's item was changed after invoicing). Lines already
        // linked to a line of their own item stay where they are.
        const Row *found = nullptr;
        for (const Row &f : rows) {
            if (f.invDetKey > 0 && !f.sameItem() && f.invProductKey.isValid()
                && int(NzDouble(f.invProductKey)) == r.ordProductKey && !claimed.contains(f.invDetKey)) {
                found = &f;
                break;
            }
        }
        if (found) {
            QString state;
            if (found->invQty >= r.ordQty)
                state = kShipped;
            else if (found->invQty > 0)
                state = kPartShipped;
            if (!state.isEmpty() && stateIsNot(r.allocStatus, state))
                setState(r, state);
            StockSql::execute(QStringLiteral("Update InvoiceDetail Set OrdDetKey=? Where InvDetKey=?"),
                              {r.ordInvDetKey, found->invDetKey});
            claimed.insert(found->invDetKey);
        } else {
            if (stateIs(r.allocStatus, kPartShipped) || stateIs(r.allocStatus, kShipped))
                setState(r, QString());
            if (r.invDetKey > 0 && !claimed.contains(r.invDetKey))
                StockSql::execute(QStringLiteral("Update InvoiceDetail Set OrdDetKey=0 Where InvDetKey=?"),
                                  {r.invDetKey});
        }
    }
}

}
