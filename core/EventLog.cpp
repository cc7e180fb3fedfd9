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

}

void Writelog(const QString &kind, const QString &number, const QString &action)
{
    if (CurrentUserName.isEmpty())
        CurrentUserName = QStringLiteral("admin");
    try {
        ado::Connection &c = *RequireConnection();
        // Inside a transaction a failed row must not spoil it (the server
        // aborts a transaction at its first error).
        std::optional<ado::Transaction> savepoint;
        if (c.transactionDepth() > 0)
            savepoint.emplace(c);
        insertLogRow(c, kind, number, action);
        if (savepoint)
            savepoint->commit();
    } catch (const std::exception &e) {
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(adoError ? adoError->description() : QString::fromUtf8(e.what()), Dialogs::Information,
                        QStringLiteral("Writelog"));
    }
}

void writeLogRow(const QString &kind, const QString &number, const QString &action)
{
    insertLogRow(*RequireConnection(), kind, number, action);
}

}
