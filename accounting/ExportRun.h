#pragma once

#include "core/EditorRequests.h"
#include "core/SqlCondition.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariantList>
#include <functional>

// The export dialog's work without its window: the selection of the records a
// list hands over, and the runs of the Export button.
//
//   load:  condition (structured, values bound) → selection query → document set
//   run:   by kind: items (report mode), customer or vendor walk, a document
//          run inside the frame below, or nothing (payment terms)
//
// A document run (purchase orders, item receipts, sales documents) gets the
// Frame: the document set, the edition and account names, and the hooks
// through which it moves the progress bar, looks at Stop, writes the log and
// asks the user.

namespace QbExportRun {

// ----- the selection ---------------------------------------------------------------------------------------------

// "Receiver", "POrder", "Invoice", "Order", "Estimate", "SalesReceipt".
bool isDocumentKind(const QString &regim);
// The kinds whose runs send items: the account boxes are shown and filled.
bool exportsItems(const QString &regim);
// True when the condition tests the status column (StatusName): the dialog
// refuses to load, as it exports approved documents only.
bool testsStatus(const SqlCondition &condition);
// The message of that refusal.
QString statusRefusal();

// The documents' condition: an empty one becomes "Status=0", any other
// "Status=0 AND" it.
SqlCondition withStatusRule(const SqlCondition &condition);
// Renames a column of the condition's program text, whole names only: never
// inside a value, never a longer name or an already qualified one.
void renameColumn(SqlCondition &condition, const QString &column, const QString &to);

struct Selection
{
    QString sql;            // "?" for every value
    QVariantList params;
};
// The query of the kind's records for the list's condition; throws
// std::invalid_argument for a kind that has none.
Selection selectionFor(const QString &regim, const SqlCondition &condition);

// ----- the runs ---------------------------------------------------------------------------------------------------

struct Frame
{
    // The document set of the dialog (opened at load; the runs read it).
    ado::RecordsetPtr documents;
    // The list's condition (the item list export's filter).
    SqlCondition condition;
    // The edition number (0 none, 1 Pro, 2 Premier, 3 Simple Start) and the
    // three account names, as the dialog's boxes hold them now. The item
    // export may replace the names for the items after one whose own account
    // the package knows.
    int edition = 0;
    QString incomeAccount;
    QString cogsAccount;
    QString assetAccount;

    // A document run begins: Stop shown and Export hidden, the bar shown at
    // the left edge, its step computed from `total` (0 rows: step 0).
    std::function<void(qsizetype total)> begin;
    // The top of each document: widen the bar by the step.
    std::function<void()> step;
    // Lets the window system run; Stop may be clicked then.
    std::function<void()> yield;
    // True once Stop was clicked.
    std::function<bool()> stopRequested;
    // A line in front of the log (the newest on top).
    std::function<void(const QString &line)> prependLog;
    // The whole log.
    std::function<void(const QString &text)> setLog;
    // An OK box without title.
    std::function<void(const QString &text)> message;
    // A Yes/No box (No the default); true for Yes.
    std::function<bool(const QString &text)> askYesNo;

    // The text of the last line query the run built, shown after an error
    // ("" before the first).
    QString lastQuery;
};

// How a run ended.
enum class End {
    Normal,     // done (the summary was shown)
    Early,      // an account box was empty, the item export failed, or the user said No
    Stopped,    // Stop was clicked
};

// The run of the Export button for the kind. Errors of the run pass to the
// caller, which ends it through the error end (the error and frame.lastQuery).
End run(const QString &regim, Frame &frame);

// The document runs ("Receiver", "POrder", "Invoice", "Order", "Estimate",
// "SalesReceipt").
End runDocumentExport(const QString &regim, Frame &frame);

// The helpers of the document runs.
// Fills the hooks the caller left empty: log into `log`, boxes through Dialogs.
void fillDefaultHooks(Frame &frame, QString *log = nullptr);
// The customer and vendor walks: the count ("   Added n customers" goes to the
// log, "  Added n customers" to the box; vendors the other way round).
int customerWalk(Frame &frame);
int vendorWalk(Frame &frame);

}
