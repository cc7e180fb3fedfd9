#pragma once

#include <QString>
#include <functional>

class QWidget;

// Long work (backups, restores, new databases) runs on a worker thread while
// a progress dialog shows how far it is; the windows keep repainting and the
// program stays responsive, but the user cannot start another command until
// the work ends. The work must not touch widgets or the shared connection.
namespace ProgressWork {

// Tells the dialog the stage and how far it is (total 0: not known). Returns
// false once the user has cancelled (where cancelling is offered).
using Report = std::function<bool(qint64 done, qint64 total, const QString &text)>;

// Runs work(report) and returns when it has finished. Exceptions of the work
// are caught and their description returned in *error (when given); the
// return value is false then.
bool run(QWidget *parent, const QString &title, const std::function<void(const Report &)> &work,
         QString *error = nullptr, bool cancellable = false);

}
