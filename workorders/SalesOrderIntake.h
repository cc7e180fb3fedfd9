#pragma once

#include <QString>

namespace WorkOrders {

class WorkOrderDocument;

// Copies a sales order into the open work order or transfer (not saved): the
// customer, the order's number appended to OrdNomer, the header texts that
// are still blank, shipping and discount added, and one line per order line
// carrying the order line's key in OrdDetKey. A transfer also records the
// order's key in OrdKey; a work order keeps OrdKey (its built assembly's
// stock row). False when no order has that key (the company name becomes
// one blank, as when the order is gone). Engine errors are thrown; what was
// copied until then stays in the document.
bool takeInSalesOrder(WorkOrderDocument &doc, int orderKey);

}
