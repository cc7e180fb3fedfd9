#pragma once

// Allocation status of sales-order lines. Each invoice line that fills an
// order line points to it (InvoiceDetail.OrdDetKey = OrderDetail.InvDetKey);
// the order line keeps its state in OrderDetail.AllocStatus:
//
//   ''  ──invoiced in part──▶ 'Part.Shipped' ──invoiced in full──▶ 'Shipped'
//    ▲                             │  ▲                                │
//    └──── no invoice line of ─────┘  └──── linked quantity falls ─────┘
//          its item any more               below the ordered quantity
//
// 'Cancelled' is set by the order editor and kept unless a rule above
// applies; a Null state is never compared equal to anything and so never
// changed (its links are still repaired).
namespace Module1 {

// Brings the states of one sales order (SOrder.InvKey) into line with the
// invoice lines that fill it and repairs links broken by a change of an order
// line's item. Each UPDATE runs on its own; nothing is wrapped in a
// transaction. Running it twice in a row changes nothing the second time.
void RefreshOrderShipStatus(int orderKey);

}
