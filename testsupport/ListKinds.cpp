#include "testsupport/ListKinds.h"

// A build of the lower layers only (TRO_TOP_LAYER, the sanitizer run) has
// none of these windows; the tests it builds read no list kinds.
#ifndef TRO_PARTIAL_TREE
#include "accounting/ui/AccountingListKinds.h"
#include "core/CommandRegistry.h"
#include "items/ui/ItemsListKinds.h"
#include "mainwindow/ui/MainListKinds.h"
#include "masterdata/ui/MasterDataListKinds.h"
#include "payments/ui/PaymentsListKinds.h"
#include "pos/ui/PosListKinds.h"
#include "purchasing/ui/PurchasingListKinds.h"
#include "reports/ui/ReportsListKinds.h"
#include "sales/ui/SalesListKinds.h"
#include "workorders/ui/WorkOrdersListKinds.h"
#endif

namespace TestSupport {

void registerListKinds()
{
#ifndef TRO_PARTIAL_TREE
    CommandRegistry &registry = CommandRegistry::instance();
    registerMainListKinds(registry);
    registerItemsListKinds(registry);
    registerMasterDataListKinds(registry);
    registerSalesListKinds(registry);
    registerPurchasingListKinds(registry);
    registerPaymentsListKinds(registry);
    registerWorkOrdersListKinds(registry);
    registerPosListKinds(registry);
    registerReportsListKinds(registry);
    registerAccountingListKinds(registry);
#endif
}

}
