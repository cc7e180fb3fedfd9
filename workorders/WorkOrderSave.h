#pragma once

#include <QList>
#include <QString>
#include <functional>

// The save of a work order or a transfer. Order of work:
//
//   1. checks that can refuse, before anything is written: connection,
//      rights (whatever button or key ran the save), number given, the
//      assembly named with a build quantity above 0 (work order), source and
//      destination locations (transfer), number not another document's,
//      numeric boxes;
//   2. the questions: items missing from the item list, and whether a
//      composition that differs from the assembly's bill of materials
//      replaces it — asked before the transaction so that no question waits
//      while the database is held;
//   3. one transaction: the 'm' row of a work order (inserted once, then
//      updated; its key from the insert goes into the header's OrdKey), the
//      header (a new row's key from the insert), the lines by position over
//      the rows stored under the number as loaded, the log row, the
//      assembly's cost and prices, the bill of materials, the 't' rows of a
//      transfer by position, LastNum for a new document;
//   4. the reload of the stored document and the lists told.
//
// A refusal or a failure in 3 leaves the database as it was. Every value
// reaches the database as a bound parameter.
namespace WorkOrders {

class WorkOrderDocument;

struct WorkOrderSaveRequest
{
    QString numberText;
    // The source location combo is shown and its text is blank.
    bool sourceLocationBlank = false;
    // Header boxes bound to a numeric column: caption of its label, text, column.
    struct Box
    {
        QString caption;
        QString text;
        QString column;
    };
    QList<Box> boxes;
};

class WorkOrderSave
{
public:
    explicit WorkOrderSave(WorkOrderDocument &doc);

    enum class Outcome { Saved, Refused, Failed };

    // Label captions, tax defaults, grid widths and geometry.
    std::function<void()> storeSettings;
    // Resolves the lines' item texts to items (missing items, with consent).
    std::function<void()> addMissingProducts;
    // Reloads the document after the save; the default runs Form_Load.
    std::function<void()> reload;

    // Any error ends in the save's own message: before the document is
    // stored the save failed and nothing of it was written; once stored, the
    // save stands and the message says that reading it back failed.
    Outcome run(const WorkOrderSaveRequest &request);

    // After a refusal, the control to focus: 1 the number box, 2 the
    // assembly code box, 3 the quantity box, 4 the source location, 5 the
    // destination, 10 + n the numeric box n; -1 none.
    int focusBox = -1;
    QString logText;
    // The bill of materials was written.
    bool compositionSaved = false;

    static const QString compositionQuestion;

private:
    Outcome runSteps(const WorkOrderSaveRequest &request);
    bool refuse(const QString &text, const QString &title, int focus);
    void write(const QString &oldNumber, bool writeComposition);

    WorkOrderDocument &m_doc;
    bool m_stored = false; // the writes of this save are committed
};

}
