#pragma once

class QAbstractItemView;

// Wheel scrolling of the data grids: one notch (a wheel delta of 120) scrolls
// the grid three rows, toward its first row for a forward turn; smaller deltas
// of precision wheels add up until they make a notch. The running total is
// shared by every grid hooked. Each hooked grid scrolls itself.
namespace MouseWheel {

// The slots of the grids that are hooked: installing a slot again replaces
// what it held (the document editors share one slot: the editor loaded last).
enum Slot {
    DocumentGrid,
    MainGrid1, MainGrid2, MainGrid3, MainGrid4,
    InvoiceListGrid, SaleReceiptListGrid, OrderListGrid, EstimateListGrid, WorkOrderListGrid,
    TransferListGrid, POrderListGrid, ReceiverListGrid, AdjustmentListGrid, PaymentListGrid,
    PaymentVenListGrid, CustomerRMAListGrid,
    CustomerListGrid, VendorListGrid, ProductListGrid,
    PickerGrid, DocumentPickerGrid,
    SlotCount
};

void Hook(Slot slot, QAbstractItemView *grid);
inline void HookDocumentGrid(QAbstractItemView *g) { Hook(DocumentGrid, g); }
inline void HookMainGrid1(QAbstractItemView *g) { Hook(MainGrid1, g); }
inline void HookMainGrid2(QAbstractItemView *g) { Hook(MainGrid2, g); }
inline void HookMainGrid3(QAbstractItemView *g) { Hook(MainGrid3, g); }
inline void HookMainGrid4(QAbstractItemView *g) { Hook(MainGrid4, g); }
inline void HookPickerGrid(QAbstractItemView *g) { Hook(PickerGrid, g); }
inline void HookDocumentPickerGrid(QAbstractItemView *g) { Hook(DocumentPickerGrid, g); }
// The list grids by document or record kind ("Invoice", "POrder", "Customer" …).
void HookListGrid(const char *kind, QAbstractItemView *grid);

// Removes every hook (the main window, when it unloads).
void UnhookAllGrids();

// Adds a wheel delta to the shared total and returns the rows to scroll
// (-3 per whole notch forward), keeping the remainder.
int rowsFor(int delta);
// Clears the shared total (tests).
void resetTotal();

}
