#pragma once

#include "core/DocumentRevision.h"
#include "items/SaveStockCheck.h"

#include <QList>
#include <QString>
#include <functional>

// The save of a sales document: the checks and their refusals, then the
// header, the lines, the number record and the log row written in one
// transaction, then the follow-ups (order payments, cancelled documents,
// item costs) and the reload. A refusal or a failure writes nothing of the
// document and leaves the open document as it was.
namespace Sales {

class SalesDocument;

// What the window holds beside the document when Save runs.
struct SaveRequest
{
    QString numberText;   // the number box
    QString customerText; // the customer number box
    // Header boxes 3 to 20 bound to a column: index, label caption, text, column.
    struct Box
    {
        int index = 0;
        QString caption;
        QString text;
        QString column;
    };
    QList<Box> boxes;
    bool locationBlank = false;   // the location combo shows no text
    bool salesOrderBlank = true;  // the sales-order box is blank
};

class SalesSave
{
public:
    explicit SalesSave(SalesDocument &doc);

    enum class Outcome { Saved, Refused, Failed };

    // ---- hooks ------------------------------------------------------------
    // A question (Yes/No, No by default); false when not set.
    std::function<bool(const QString &text, const QString &title)> ask;
    // Shown before the checks that can refuse (tax defaults, grid widths, geometry).
    std::function<void()> storeSettings;
    // Resolves the lines' item texts to items (missing items, with consent).
    std::function<void()> addMissingProducts;
    // The work orders made for the document (number, key), to be opened.
    std::function<void(const QList<QPair<QString, int>> &workOrders)> relatedWorkOrders;
    // Reloads the document after the save; the default runs Form_Load.
    std::function<void()> reload;

    // Any error ends in the save's own message: before the document is
    // stored the save failed and nothing of it was written; once stored, the
    // save stands and the message says that reading it back failed.
    Outcome run(const SaveRequest &request);

    // After a refusal: the box to give the focus (1 the number box, -2 the
    // customer box, another index that box; -1 none).
    int focusBox = -1;
    // After a save that replaced the program's proposed number because
    // another document had taken it: the number the document got ("" else).
    QString renumbered;
    // The change-log text of the last save.
    QString logText;
    // The question about an order's payments when it was asked in this save.
    QString paymentQuestion;

    // The kind word of the messages.
    static QString kindWord(const QString &regim);

private:
    Outcome runSteps(const SaveRequest &request);
    bool refuse(const QString &text, const QString &title, int focus);
    // False, after the message, when a line or the header holds a number that
    // is not finite or beyond any amount or quantity.
    bool numbersUsable();
    void writeDocument(const QString &oldNumber);
    void remapOrderLineLinks(const QList<int> &storedKeys, const QList<int> &newKeys);
    void afterSave();
    // The document as the editor loaded it, with its counters.
    DocumentRevision::Loaded loadedDocument() const;

    SalesDocument &m_doc;
    bool m_stored = false; // the writes of this save are committed
    // With the stock check on, what the document's stored lines took out of
    // each place before the writes and what the lines written take out,
    // tallied by writeDocument from the rows it reads and writes.
    bool m_tallyStock = false;
    SaveStockCheck::Check::Taken m_storedTaken;
    SaveStockCheck::Check::Taken m_writtenTaken;
    // Run by writeDocument once both are tallied, before it writes the lines.
    std::function<void()> m_linesTallied;
};

}
