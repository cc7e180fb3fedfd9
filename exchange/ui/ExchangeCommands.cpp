/*
 * Registers a handler for each of two import requests, so callers can start them through the
 * registry without knowing the windows. Each handler answers whether its import ended with a count
 * above zero.
 */
#include "exchange/ui/ExchangeCommands.h"

#include "core/CommandRegistry.h"
#include "core/EditorRequests.h"
#include "exchange/ui/SalesHistoryImport.h"
#include "exchange/ui/frmImport.h"

void registerExchangeCommands(CommandRegistry &registry, AppContext &)
{
    registry.registerEditor<TableImportRequest>([](const TableImportRequest &r) {
        frmImport w(r.owner);
        w.pbSQLstring = r.pbSQLstring;
        w.pbSQLseek = r.pbSQLseek;
        w.pbKeyField = r.pbKeyField;
        w.pbRegim = r.pbRegim;
        w.pbUpdXls = r.pbUpdXls;
        w.pbFileName = r.pbFileName;
        // Must follow the copies above: the update title is built from pbRegim.
        if (r.pbUpdXls == 1)
            w.setUpdateLook();
        if (w.Form_Load())
            w.exec();
        return w.pbAdd > 0;
    });
    registry.registerEditor<SalesHistoryImportRequest>([](const SalesHistoryImportRequest &r) {
        return SalesHistoryImport::run(r.owner, r.pbRegim) > 0;
    });
}
