/*
 * Turns opening stock into a receipt: a Receiver header and one ReceiverDetail row per line, tied
 * together by the receipt number. receiveStaged gathers the staged items as lines, hands them to
 * write and then clears their staging, all under its own transaction. write opens no transaction,
 * so a caller that needs header and lines to stand or fall together must hold one.
 */
#include "items/InitialReceiving.h"

#include "core/Lookups.h"
#include "core/Module1.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

#include <QDate>
#include <QHash>

namespace InitialReceiving {

QString write(const QList<Line> &lines)
{
    // Leaves before a receipt number is asked for, so an empty list takes no number and writes no
    // header.
    if (lines.isEmpty())
        return {};
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    // Amounts are stored at the company's amount decimals (two until the
    // company's settings are read).
    const int decimals = Module1::AmountDecimals > 0 ? Module1::AmountDecimals : 2;
    QList<double> extensions;
    double total = 0;
    for (const Line &l : lines) {
        // Each extension is rounded before it is summed, so the header agrees with the amounts
        // stored on the lines: at two decimals, 2.5 units at 1.25 make 3.125 and count as 3.12,
        // the even neighbour.
        const double e = Money::roundHalfEven(l.receivPrice * l.quantity, decimals);
        extensions << e;
        total += e;
    }
    // Rounded once more because a sum of doubles can carry a tiny binary remainder, as 0.1 + 0.2
    // does.
    total = Money::roundHalfEven(total, decimals);
    const QString number = Module1::NextReceiverNumber();
    const QDate today = QDate::currentDate();
    conn->Execute(QStringLiteral("INSERT INTO Receiver (Date, DateReceived, ReceiverNomer, KeyCode, SubTotal, Total) "
                                 "VALUES (?,?,?,?,?,?)"),
                  {today, today, number, KeyCode, total, total});
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        conn->Execute(QStringLiteral("INSERT INTO ReceiverDetail (ProductKey, ReceiverNomer, ProductCode, Description, "
                                     "Taxable, ToDayReceiv, UnitPrice, Costs, ReceivPrice, Extention, Warehouse) "
                                     "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                      {l.productKey, number, l.productCode, l.description, QStringLiteral("Y"), l.quantity, l.unitPrice,
                       l.cost, l.receivPrice, extensions[i], l.warehouse});
    }
    return number;
}

int stagedCount()
{
    // The same condition as the select in receiveStaged, so the count equals the lines it would
    // write; negative stock counts too.
    return Module1::RequireConnection()
        ->scalar(QStringLiteral("select count(*) from Product where Stock<>0 And Batch=?"), {StagedBatch})
        .toInt();
}

QString receiveStaged()
{
    const ado::ConnectionPtr &conn = Module1::RequireConnection();
    ado::Transaction transaction(*conn);
    const ado::QueryResult r = conn->query(
        QStringLiteral("select ProductKey, ProductName, PODescription, Stock, SalesPrice, YourCost, ListPrice, ListId "
                       "from Product where Stock<>0 And Batch=? order by ProductKey"),
        {StagedBatch});
    QList<Line> lines;
    QHash<QString, int> locations;
    for (int i = 0; i < r.rows; ++i) {
        Line l;
        l.productKey = Module1::NzDouble(r.value(i, 0)) > 0 ? int(Module1::NzDouble(r.value(i, 0))) : 0;
        l.productCode = Module1::NzText(r.value(i, 1)).toString();
        l.description = Module1::NzText(r.value(i, 2)).toString();
        l.quantity = Module1::NzDouble(r.value(i, 3));
        l.unitPrice = Module1::NzDouble(r.value(i, 4));
        l.cost = Module1::NzDouble(r.value(i, 5));
        l.receivPrice = Module1::NzDouble(r.value(i, 6));
        const QString location = Module1::NzText(r.value(i, 7)).toString().trimmed();
        if (!location.isEmpty()) {
            // Each distinct location name is looked up once. A failed look-up is kept as well: its
            // key of 0 or less stays in the hash and gives warehouse 1 to each item with that
            // name.
            auto it = locations.constFind(location);
            if (it == locations.constEnd())
                it = locations.insert(location, Module1::FindWarehouseKeyByName(location, false));
            l.warehouse = *it > 0 ? *it : 1;
        }
        lines << l;
    }
    const QString number = write(lines);
    // Clears by the keys just received, not by Batch: a staged item with Stock 0 was not selected
    // and keeps its Batch.
    for (const Line &l : std::as_const(lines))
        conn->Execute(QStringLiteral("UPDATE Product SET Stock=0, Batch=0 WHERE ProductKey=?"), {l.productKey});
    transaction.commit();
    return number;
}

}
