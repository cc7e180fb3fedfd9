#pragma once

#include <QString>
#include <functional>

// One import of the import dialog, without the window: the mode's list
// imports, then the walk of the mode's records with a step per record, each in
// a savepoint of the run's one transaction.
//
//   lists (silent) → query (dated in the document modes) → walk → count message
//
// A record that fails rolls back alone; what was imported before it is
// committed and the error passes to the caller, which shows it and closes.
// A stop between two records commits what was done and shows no message.
namespace QbImportRun {

// "POrder", "Receiver", "Invoice", "SalesOrder", "SalesReceipt", "Estimate".
bool isDocumentMode(const QString &regim);
// The modes that walk records with the progress bar and Stop.
bool walksRecords(const QString &regim);
// The session line of the dialog.
QString sessionCaption(const QString &regim, const QString &countryEdition, const QString &companyFile);

struct Hooks
{
    // The list imports are done: the walk begins (the bar shows).
    std::function<void()> walkBegins;
    // One more record of `total`: widen the bar.
    std::function<void(qsizetype total)> step;
    // Lets the window system run; Stop may be clicked then.
    std::function<void()> yield;
    // True once Stop was clicked.
    std::function<bool()> stopRequested;
    // The estimate mode shows the raw answer.
    std::function<void(const QString &)> showResponse;
};

struct Outcome
{
    bool stopped = false;
    // The count message ("" for modes without one, or after a stop).
    QString message;
};

struct DateChoice
{
    bool allTransactions = true;
    QString from;
    QString to;
};

// Runs the mode; throws the error of a record that failed (after committing
// what came before it).
Outcome run(const QString &regim, const DateChoice &dates, const Hooks &hooks);

}
