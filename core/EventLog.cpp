#include "core/EventLog.h"

#include "core/Session.h"
#include "core/Module1.h"
#include "platform/Dialogs.h"

#include <QDateTime>

namespace Module1 {

void Writelog(const QString &kind, const QString &number, const QString &action)
{
    if (CurrentUserName.isEmpty())
        CurrentUserName = QStringLiteral("admin");

    // Whole seconds, as the log viewer shows them.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));

    const QVariantList params{kind, number.left(250), action, CurrentUserName, CurrentUserKey, now};
    bool savepoint = false;
    try {
        RequireConnection();
        // Inside a document's save a failed row must not spoil the save's
        // transaction (the server aborts a transaction at its first error).
        if (mConn->transactionDepth() > 0) {
            mConn->BeginTrans();
            savepoint = true;
        }
        mConn->Execute(QStringLiteral("Insert Into LogEvent (DocType,DocNumber,UserAction,UserName,UserKey,DateEdit) "
                                      "Values(?,?,?,?,?,?)"),
                       params);
        if (savepoint)
            mConn->CommitTrans();
    } catch (const std::exception &e) {
        if (savepoint) {
            try {
                mConn->RollbackTrans();
            } catch (...) {
            }
        }
        const auto *adoError = dynamic_cast<const ado::Error *>(&e);
        Dialogs::MsgBox(adoError ? adoError->description() : QString::fromUtf8(e.what()), Dialogs::Information,
                        QStringLiteral("Writelog"));
    }
}

}
