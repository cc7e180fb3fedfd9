#pragma once

#include <QList>
#include <QString>
#include <functional>

// The save of a purchase order: the checks and their refusals (which write
// nothing), then the header, the lines by position over the stored lines of
// the order's number, the last number and the log row in one transaction,
// then the reload. A failure rolls everything back and leaves the open order
// as it was, so the user can correct it and save again.
namespace Purchasing {

class POrderDocument;

// What the window holds beside the document when Save runs.
struct POrderSaveRequest
{
    QString numberText; // the number box (1)
    QString vendorText; // the vendor number box
    // Header boxes 1 to 17 bound to a column: index, label caption, text, column.
    struct Box
    {
        int index = 0;
        QString caption;
        QString text;
        QString column;
    };
    QList<Box> boxes;
};

class POrderSave
{
public:
    explicit POrderSave(POrderDocument &doc);

    enum class Outcome { Saved, Refused, Failed };

    // Stores the grid widths and the window's place (before the checks).
    std::function<void()> storeSettings;
    // Resolves the lines' item texts to items (missing items, with consent).
    std::function<void()> addMissingProducts;
    // Reloads the order after the save; the default runs Form_Load.
    std::function<void()> reload;
    // The Template option of the window ("True"/"False" in the settings).
    bool templateChosen = false;

    // Any error ends in the save's own message: before the document is
    // stored the save failed and nothing of it was written; once stored, the
    // save stands and the message says that reading it back failed.
    Outcome run(const POrderSaveRequest &request);

    // After a refusal: the box to give the focus (1 the number box, another
    // index that box; -1 none).
    int focusBox = -1;
    // The change-log text of the last save.
    QString logText;

    // True for a line that holds nothing: no item, blank code and
    // description, quantity 0. Such lines are not stored.
    static bool emptyLine(const POrderDocument &doc, int row);

private:
    Outcome runSteps(const POrderSaveRequest &request);
    bool refuse(const QString &text, const QString &title, int focus);
    void writeOrder(const QString &oldNumber, const QList<int> &rows);

    POrderDocument &m_doc;
    bool m_stored = false; // the writes of this save are committed
};

}
