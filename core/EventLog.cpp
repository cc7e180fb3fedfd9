#include "core/EventLog.h"
#include "platform/ado/Transaction.h"

#include "core/Session.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"

#include <QDateTime>
#include <optional>

namespace Module1 {

namespace {

void insertLogRow(ado::Connection &c, const QString &kind, const QString &number, const QString &action)
{
    if (CurrentUserName.isEmpty())
        CurrentUserName = QStringLiteral("admin");

    // Whole seconds, as the log viewer shows them.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    c.Execute(QStringLiteral("Insert Into LogEvent (DocType,DocNumber,UserAction,UserName,UserKey,DateEdit) "
                             "Values(?,?,?,?,?,?)"),
              {kind, number.left(250), action, CurrentUserName, CurrentUserKey, now});
}

void showFailure(const QString &description)
{
    Dialogs::MsgBox(description, Dialogs::Information, QStringLiteral("Writelog"));
}

// A statement the user cancelled, or a connection that is gone: the work
// around the row cannot go on either.
bool stopsTheWork(const ado::Error &e)
{
    const QString state = e.item().SQLState;
    return state == QLatin1String("57014") || state.startsWith(QLatin1String("08"));
}

// Writes the row. A row that fails is undone alone and its description is
// shown, after the commit when inside a transaction. What stops the work
// around it is thrown: the user cancelled the row's statement, the
// connection is gone, or the savepoint itself could not be set or undone.
void writeRow(ado::Connection &c, const QString &kind, const QString &number, const QString &action)
{
    // Inside a transaction a failed row must not spoil it (the server
    // aborts a transaction at its first error): a savepoint of its own.
    std::optional<ado::Transaction> savepoint;
    if (c.transactionDepth() > 0)
        savepoint.emplace(c);
    try {
        insertLogRow(c, kind, number, action);
    } catch (const ado::Error &e) {
        if (stopsTheWork(e))
            throw;
        if (savepoint)
            savepoint->rollback();
        c.clearErrors();
        const QString description = e.description();
        c.afterCommit([description] { showFailure(description); });
        return;
    }
    if (savepoint)
        savepoint->commit();
}

}

void Writelog(const QString &kind, const QString &number, const QString &action)
{
    if (CurrentUserName.isEmpty())
        CurrentUserName = QStringLiteral("admin");
    try {
        writeRow(*RequireConnection(), kind, number, action);
    } catch (const std::exception &e) {
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        showFailure(adoError ? adoError->description() : QString::fromUtf8(e.what()));
    }
}

void writeLogRow(const QString &kind, const QString &number, const QString &action)
{
    writeRow(*RequireConnection(), kind, number, action);
}

}
