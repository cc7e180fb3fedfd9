/*
 * Turns wheel events on hooked grids into scrolling by rows. Each slot holds at most one filter,
 * installed on its grid's viewport. The filter passes the wheel delta to rowsFor, which keeps the
 * remainder in the shared total, and moves the vertical scroll bar by the rows returned.
 */
#include "core/ui/MouseWheel.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <array>

namespace MouseWheel {

namespace {

int total = 0;

class Filter : public QObject
{
public:
    QPointer<QAbstractItemView> grid;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || !grid || watched != grid->viewport())
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int rows = rowsFor(wheel->angleDelta().y());
        if (rows != 0) {
            QScrollBar *bar = grid->verticalScrollBar();
            // The bar counts rows in per-item mode and pixels otherwise, so a row is then worth
            // the height of row 0; an empty grid hints -1, which is raised to 1.
            const int step = grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                 ? 1
                                 : qMax(1, grid->sizeHintForRow(0));
            bar->setValue(bar->value() + rows * step);
        }
        // Consumed even when no whole notch is reached, so that the view does not also scroll in
        // its own way.
        return true;
    }
};

std::array<Filter *, SlotCount> &hookSlots()
{
    static std::array<Filter *, SlotCount> s{};
    return s;
}

void unhook(Slot slot)
{
    Filter *&f = hookSlots()[slot];
    if (!f)
        return;
    // The grid may be destroyed already; the filter has no parent, so it is deleted here either
    // way.
    if (f->grid)
        f->grid->viewport()->removeEventFilter(f);
    delete f;
    f = nullptr;
}

}

int rowsFor(int delta)
{
    total += delta;
    // From a total of 0, three deltas of 50 return 0, 0 and -3 and leave 30; a total of -150
    // returns 3 and leaves -30.
    const int notches = total / 120; // toward zero
    total -= notches * 120;
    return -3 * notches;
}

void resetTotal()
{
    total = 0;
}

void Hook(Slot slot, QAbstractItemView *grid)
{
    if (slot < 0 || slot >= SlotCount || !grid)
        return;
    unhook(slot);
    auto *f = new Filter;
    f->grid = grid;
    grid->viewport()->installEventFilter(f);
    hookSlots()[slot] = f;
}

void HookListGrid(const char *kind, QAbstractItemView *grid)
{
    static const QHash<QByteArray, Slot> byKind = {
        {"Invoice", InvoiceListGrid}, {"SaleReceipt", SaleReceiptListGrid}, {"Order", OrderListGrid},
        {"Estimate", EstimateListGrid}, {"WorkOrder", WorkOrderListGrid}, {"Transfer", TransferListGrid},
        {"POrder", POrderListGrid}, {"Receiver", ReceiverListGrid}, {"Adjustment", AdjustmentListGrid},
        {"Payment", PaymentListGrid}, {"PaymentVen", PaymentVenListGrid}, {"CustomerRMA", CustomerRMAListGrid},
        {"Customer", CustomerListGrid}, {"Vendor", VendorListGrid}, {"Product", ProductListGrid}};
    const auto it = byKind.constFind(QByteArray(kind));
    if (it != byKind.constEnd())
        Hook(*it, grid);
}

void UnhookAllGrids()
{
    for (int s = 0; s < SlotCount; ++s)
        unhook(Slot(s));
}

}
