#pragma once

#include "database/schema/TriggersAside.h"
#include "editionimport/EditionImport.h"
#include "editionimport/copy/Writer.h"

#include <QHash>
#include <QSet>

// What the copy runs share: the step counter, progress, the readers of the
// server command and the find-or-add of payment terms and methods.
namespace EditionImport {

class RunState
{
public:
    RunState(ado::Connection &dest, const RunOptions &options) : dest(dest), options(options) { keys.destination = &dest; }

    bool server() const { return options.target == Target::ServerDatabase; }
    void beginStep(int number, const QString &text = {});
    // Called per row: reports progress every few hundred rows.
    void row();
    // A marked column: read through the text reader in the server command.
    QVariant text(const QVariant &v) const { return server() ? nzText(v) : v; }
    QVariant number(const QVariant &v) const { return server() ? nzNumber(v) : v; }
    // The key of the row of `table` whose `column` is the trimmed text,
    // added when missing; 0 for a blank text.
    int findOrAdd(const QString &table, const QString &column, const QVariant &text);
    // The company row: written onto the first destination row, or a new one.
    void writeCompany(const SourceTable &company, const QStringList &textColumns, const QStringList &plainColumns,
                      bool withAdmin);
    // A bar code belongs to one item only: an item about to be added whose
    // code an item of the destination holds (one brought over before it, or
    // one that was there) is written without it, and named in the run's
    // list of items left without their code (RunOptions).
    void keepBarCodeOnce(const TableWriter &items, DestRow &row);

    ado::Connection &dest;
    const RunOptions &options;
    KeyFinders keys;
    int step = 0;

private:
    qsizetype m_rows = 0;
    QHash<QString, int> m_found;
    QSet<QString> m_barCodes; // the destination's bar codes, case-folded
    bool m_barCodesRead = false;
};

// Runs body inside one transaction of the destination; any error becomes a
// RunError naming the step reached, with the transaction rolled back. The
// destination's document triggers are set aside meanwhile (`aside`: all of
// them for a copy that only adds rows; only the line checks for a merge that
// writes over stored documents, whose counters the triggers then raise).
void inTransaction(RunState &state, const std::function<void()> &body,
                   Schema::TriggersAside::Set aside = Schema::TriggersAside::Set::Documents);

}
