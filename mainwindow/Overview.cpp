#include "mainwindow/Overview.h"

#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"

#include <QHash>

namespace {

QString iniFile() { return ProgramFolder::file(QStringLiteral("Kestrova.ini")); }
Overview *g_current = nullptr;

}

QString Overview::settingKey(Grid grid)
{
    switch (grid) {
    case Reorder: return QStringLiteral("ShowReorder");
    case Bills: return QStringLiteral("ShowBills");
    case SalesOrders: return QStringLiteral("ShowSalesOrders");
    case Invoices: return QStringLiteral("ShowInvoices");
    }
    return {};
}

bool Overview::isShown(Grid grid)
{
    return modINI::ReadIniValue(iniFile(), QStringLiteral("Overview"), settingKey(grid), QStringLiteral("True"))
               .compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void Overview::setShown(Grid grid, bool shown)
{
    modINI::WriteIniValue(iniFile(), QStringLiteral("Overview"), settingKey(grid),
                          shown ? QStringLiteral("True") : QStringLiteral("False"));
}

QString Overview::query(Grid grid, int dbKind)
{
    const bool server = dbKind == 2;
    switch (grid) {
    case Reorder:
        return server
            ? QStringLiteral("Select ItemName,ListPrice,(case when Reorder>=0 then Reorder else (MinQuantity-OnHand-OnOrdered) end) As Reord,PrefVendor,PODescription,OnHand,OnOrdered from ReorderReport where (OnHand+OnOrdered) < MinQuantity and MinQuantity > 0 Order by PrefVendor,ItemName")
            : QStringLiteral("Select ItemName,ListPrice,iif(Reorder>=0,Reorder,MinQuantity-OnHand-OnOrdered) As Reord,PrefVendor,PODescription,OnHand,OnOrdered from ReorderReport where (OnHand+OnOrdered) < MinQuantity and MinQuantity > 0  Order by PrefVendor,ItemName");
    case Bills:
        return QStringLiteral("Select InvKey,InvNomer,Date,FullName,BalanceDue from ReceivPay where BalanceDue>0.02 and Status=0 and TxnType=0 Order by Date");
    case SalesOrders:
        return server
            ? QStringLiteral("SELECT InvKey, InvNomer, Date, FullName, Total-isnull(Sold,0) AS Allocated from SOrderReport2"
                             " Where (Status = 0 and Total-isnull(Sold,0) > 0.02 )  ORDER BY Date,InvNomer")
            : QStringLiteral("SELECT InvKey, InvNomer, Date, FullName, Total-iif(isnull(Sold),0,Sold) AS Allocated from SOrderReport2"
                             " Where (Status = 0 and (Total-iif(isnull(Sold),0,Sold)) > 0.02 and DateShip is null)  ORDER BY Date,InvNomer");
    case Invoices:
        return QStringLiteral("Select InvKey,InvNomer,Date,CustomerName,BalanceDue from InvPay where BalanceDue>0.02   Order by Date");
    }
    return {};
}

QString Overview::invoicesFromOrdersQuery()
{
    return QStringLiteral("Select InvKey,InvNomer,OrdNomer,Total from Invoice Where OrdNomer Like '%,%'");
}

void Overview::ShowOverview()
{
    setCurrent(this);
    if (Module1::ConnString.isEmpty() && !Module1::mConn)
        return;
    for (int g = 0; g < 4; ++g) {
        const Grid grid = Grid(g);
        if (!isShown(grid)) {
            rs[g].reset();
            continue;
        }
        auto r = ado::Recordset::create();
        r->Open(query(grid, Module1::DbKind), Module1::mConn, ado::adOpenStatic,
                grid == SalesOrders ? ado::adLockBatchOptimistic : ado::adLockReadOnly);
        if (grid == SalesOrders && !r->EOF_()) {
            auto invoices = ado::Recordset::create();
            invoices->Open(invoicesFromOrdersQuery(), Module1::mConn, ado::adOpenStatic, ado::adLockBatchOptimistic);
            removeCoveredOrders(*r, *invoices);
            if (r->RecordCount() > 0)
                r->MoveFirst();
        }
        rs[g] = r;
    }
}

void Overview::requery(Grid grid)
{
    if (!rs[grid])
        return;
    auto r = ado::Recordset::create();
    r->Open(query(grid, Module1::DbKind), Module1::mConn, ado::adOpenStatic,
            grid == SalesOrders ? ado::adLockBatchOptimistic : ado::adLockReadOnly);
    rs[grid] = r;
}

void Overview::removeCoveredOrders(ado::Recordset &orders, ado::Recordset &invoices)
{
    if (invoices.RecordCount() == 0 || orders.RecordCount() == 0)
        return;
    // The orders by number, in row order, so that each invoice finds the
    // first row of its order without walking the whole list.
    QHash<QString, QList<QVariant>> rowsOf;
    for (orders.MoveFirst(); !orders.EOF_(); orders.MoveNext())
        rowsOf[Module1::NzText(orders.value(QStringLiteral("InvNomer"))).toString()].append(orders.Bookmark());
    for (invoices.MoveFirst(); !invoices.EOF_(); invoices.MoveNext()) {
        try {
            const QStringList parts = Module1::NzText(invoices.value(QStringLiteral("OrdNomer"))).toString().split(QLatin1Char(','));
            if (parts.size() < 2 || parts.at(1).isEmpty())
                continue;
            auto found = rowsOf.find(parts.at(1));
            if (found == rowsOf.end() || found->isEmpty())
                continue;
            orders.setBookmark(found->first());
            const double total = modFunctions::ToDoubleOrZero(invoices.value(QStringLiteral("Total")));
            if (total >= Module1::NzDouble(orders.value(QStringLiteral("Allocated")))) {
                orders.Delete();
                found->removeFirst();
            }
        } catch (const std::exception &) {
            // one invoice that cannot be matched is skipped
        }
    }
}

QString Overview::nextSort(const QString &currentSort, const QString &field)
{
    return currentSort == field + QStringLiteral(" ASC") ? field + QStringLiteral(" DESC") : field + QStringLiteral(" ASC");
}

Overview *Overview::current() { return g_current; }
void Overview::setCurrent(Overview *overview) { g_current = overview; }
