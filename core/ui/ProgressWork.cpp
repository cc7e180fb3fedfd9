/*
 * Runs a function on a worker thread while a local event loop keeps the calling thread's windows
 * alive. The worker stores its counts in shared atomics, which a timer reads every 100 ms, and
 * posts changed texts to the dialog. Cancelling only sets a flag that the next report returns, so
 * the work itself has to stop on it.
 */
#include "core/ui/ProgressWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <memory>

#include <atomic>
#include <exception>

namespace ProgressWork {

bool run(QWidget *parent, const QString &title, const std::function<void(const Report &)> &work, QString *error,
         bool cancellable)
{
    QProgressDialog dialog(title, cancellable ? QObject::tr("Cancel") : QString(), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("frmProgress"));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(300);
    // Reaching the maximum would otherwise reset and hide the dialog while the work may still be
    // running.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumWidth(420);
    if (!cancellable)
        dialog.setCancelButton(nullptr);
    QPointer<QProgressDialog> guard(&dialog);

    std::atomic_bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancelled = true; });

    // The latest report, shown by the dialog at its own pace.
    struct Shared
    {
        std::atomic<qint64> done{0}, total{0};
        QString text;
        QAtomicInt dirty = 0;
    };
    auto shared = std::make_shared<Shared>();
    QString failure;
    bool ok = true;

    QThread *thread = QThread::create([&, shared] {
        const Report report = [&, shared](qint64 done, qint64 total, const QString &text) {
            shared->done = done;
            shared->total = total;
            // Only the worker reads and writes this copy of the text, so it needs no lock.
            if (shared->text != text) {
                // Texts change rarely: hand them over through the event loop.
                QMetaObject::invokeMethod(
                    guard.data(), [guard, text] { if (guard) guard->setLabelText(text); }, Qt::QueuedConnection);
                shared->text = text;
            }
            return !cancelled.load();
        };
        // An exception that left the thread function would end the program, so it is kept as text
        // for the caller.
        try {
            work(report);
        } catch (const std::exception &e) {
            ok = false;
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
            failure = QStringLiteral("Unexpected error");
        }
    });
    QEventLoop loop;
    // The quit is queued to this thread, so even work that ends before exec is entered still ends
    // the loop.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer *tick = new QTimer(&dialog);
    QObject::connect(tick, &QTimer::timeout, &dialog, [&, shared] {
        const qint64 total = shared->total;
        if (total <= 0) {
            dialog.setMaximum(0);
        } else {
            // Progress is shown in thousandths: 5 done of 20 gives 250.
            dialog.setMaximum(1000);
            dialog.setValue(int(qMin<qint64>(1000, shared->done * 1000 / total)));
        }
    });
    tick->start(100);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    dialog.show();
    loop.exec();
    // The worker must have ended before the thread is deleted and before ok and failure are read.
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    dialog.close();
    if (!ok && error)
        *error = failure;
    return ok;
}

}
