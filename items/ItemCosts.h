#pragma once

#include <QList>
#include <QMap>
#include <optional>

// Item costs from receipt layers. A layer is the quantity an item received
// at one unit cost on one receipt date (approved receipts and adjustments
// only; built assemblies and transfer destinations have no header and form
// no layer). Issues so far (view SalePr) use the layers up first in first out.
namespace Module1 {

// Unit cost of `quantity` units taken next from the layers after what was
// already issued. Quantity 0 gives the cost of the layer the next unit leaves
// from; the last layer's cost when every layer is used up; 0 without layers.
// Units beyond the layers count at cost 0.
double FifoCostOfQuantity(int productKey, double quantity);
// Average unit cost of what is still on hand when every issue so far was
// taken first in first out; 0 when nothing is on hand or there are no layers.
double FifoCostOnHand(int productKey);

// Which document was saved, for the refresh of item costs.
enum class CostRefresh { AfterReceipt, AfterSale };

// The cost an item gets after a save, as the company's options ask
// (Company.TaxRate: 0 average, otherwise first in first out; Company.TaxInv:
// refresh after sales too). After a receipt: FIFO cost of the next unit, or
// the average cost on hand. After a sale: the FIFO cost of the next unit, and
// only when the method is FIFO and the refresh is asked for; nothing otherwise.
std::optional<double> CostAfterSave(int productKey, CostRefresh kind);
// Writes Product.YourCost of each item (once per item) with CostAfterSave and
// returns the costs written. The sales prices that follow from the cost are
// the price calculation's business.
QMap<int, double> RefreshItemCosts(const QList<int> &productKeys, CostRefresh kind);

}
