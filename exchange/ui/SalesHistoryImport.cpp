/*
 * Takes a marketplace sales-history file from the open dialog to imported orders. The chosen file
 * is decoded and cut down to its useful part, which is both saved as a working copy and handed to
 * Marketplace::SalesImport. That object calls back through its env functions for questions, rates
 * and progress, and some of these go on to the replaceable functions in windows(). The import runs
 * inside a single call, so the wait cursor, status line and progress window are set up around it
 * and cleared afterwards.
 */
#include "exchange/ui/SalesHistoryImport.h"

#include "core/DocumentChanges.h"
#include "core/EditorRequests.h"
#include "core/ExchangeRate.h"
#include "core/StatusLineText.h"
#include "exchange/MarketplaceImport.h"
#include "exchange/ui/frmImportReport.h"
#include "items/ui/frmNewProduct.h"
#include "core/CommandRegistry.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"
#include "workorders/ui/frmOrderGroup.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <memory>
#include <stdexcept>

namespace SalesHistoryImport {

namespace {

// Blue as a stored colour number (blue-green-red).
constexpr int kStatusBlue = 0xFF0000;

// Override cursors form a stack in Qt, so one restore may only uncover another; the loop empties
// it. Nothing here sets the wait cursor again, so after a question the pointer stays normal for
// the rest of the run.
void restorePointer()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

// The file's text: UTF-8 (with or without a byte order mark), else Windows-1252.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the actual decoding, so hasError() means something only after
    // this line. A byte E9 followed by a plain letter is valid Windows-1252 but broken UTF-8, and
    // sends the file to the fallback below.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    // Reached when this Qt build has no Windows-1252 converter. Latin-1 accepts any byte but
    // differs from 80 to 9F, where the euro sign, for example, becomes a control character.
    return QString::fromLatin1(bytes);
}

Windows defaults()
{
    Windows w;
    // Fills group and prefix even after a cancel, so the caller must test the result before using
    // them.
    w.orderGroup = [](QWidget *owner, QString &group, QString &prefix) {
        frmOrderGroup dialog(owner);
        dialog.exec();
        group = dialog.pbGroup;
        prefix = dialog.pbPrefix;
        return dialog.pbOK;
    };
    w.newItem = [](QWidget *owner, const QString &itemText) {
        restorePointer();
        frmNewProduct dialog(owner);
        dialog.ItemName = itemText;
        dialog.exec();
        return dialog.pbOK;
    };
    w.editAssembly = [](QWidget *, int key) {
        ProduDetRequest r;
        r.key = key;
        r.pbNew = false;
        CommandRegistry::instance().openEditor(r);
    };
    w.report = [](QWidget *owner, const QString &headline, const QStringList &lines) {
        frmImportReport dialog(headline, lines, owner);
        dialog.exec();
    };
    w.rate = [](const QString &code, const QDate &date) {
        return Marketplace::DownloadRate(code, date, Module1::ExchangeRateService());
    };
    return w;
}

}

// Built on the first call and shared from then on; a function replaced through the reference stays
// replaced for later runs.
Windows &windows()
{
    static Windows w = defaults();
    return w;
}

int run(QWidget *owner, const QString &kind)
{
    int imported = 0;
    try {
        const QString path = Dialogs::GetOpenFileName(
            QStringLiteral("Import Table '") + kind + QStringLiteral("' from .csv file"),
            QStringLiteral("Excel Files (*.csv);;Text Files (*.txt);;All Files (*)"),
            ProgramFolder::file(QStringLiteral("SalesHistory.csv")));
        if (path.isEmpty() || !QFileInfo::exists(path))
            return 0;
        // No is the default button, so pressing Enter appends nothing.
        if (Dialogs::MsgBox(QStringLiteral("Are you sure you want append records to the database?"),
                            Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2, QStringLiteral("Import"))
            != Dialogs::Yes)
            return 0;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("The file %1 cannot be read: %2").arg(path, in.errorString()).toStdString());
        const QString useful = Marketplace::UsefulPart(decode(in.readAll()));
        if (useful.isEmpty()) {
            Dialogs::MsgBox(Marketplace::NotSalesHistory, Dialogs::OkOnly);
            return 0;
        }
        // The working copy stays beside the file.
        const QFileInfo info(path);
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // failed or short write leaves an earlier copy untouched. The copy is UTF-8 whatever the
        // encoding of the source.
        QSaveFile copy(info.dir().filePath(Marketplace::WorkingCopyName(info.fileName())));
        const QByteArray bytes = useful.toUtf8();
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
            throw std::runtime_error(
                QStringLiteral("The working copy %1 cannot be written: %2").arg(copy.fileName(), copy.errorString()).toStdString());

        // The status line shows the run and gets its text back, in black
        // and normal weight, however the command ends.
        const QString keptStatus = Module1::StatusLineText();
        // Set before the order-group question so that cancelling there also restores the line. It
        // fires when the try block is left: after the closing report, or before the outer catch
        // shows its message.
        const auto restoreStatus = qScopeGuard([keptStatus] { Module1::ShowStatusText(keptStatus, 0, false); });
        Marketplace::SalesImport im;
        if (!windows().orderGroup(owner, im.group, im.prefix))
            return 0;
        im.readSettings();
        im.env.askDuplicate = [](const QString &question) {
            restorePointer();
            return Dialogs::MsgBox(question, Dialogs::YesNo | Dialogs::Question | Dialogs::DefaultButton2) == Dialogs::Yes;
        };
        // These two look up windows() at each call, while the rate function is copied once, before
        // the run.
        im.env.askNewItem = [owner](const QString &text) { return windows().newItem(owner, text); };
        im.env.editAssembly = [owner](int key) { windows().editAssembly(owner, key); };
        im.env.notice = [](const QString &text) { Dialogs::MsgBox(text, Dialogs::OkOnly); };
        im.env.rate = windows().rate;
        std::unique_ptr<QProgressDialog> progress;
        im.env.progress = [&progress, owner](int row, int count) {
            const QString text = QStringLiteral("Import Sales order %1 from %2 to database Wait").arg(row).arg(count);
            Module1::ShowStatusText(text, kStatusBlue, true);
            if (!progress) {
                // Created on the first callback, when the count is known. The null button text
                // leaves out the Cancel button, so the run can't be stopped from here.
                progress = std::make_unique<QProgressDialog>(QString(), QString(), 0, count, owner);
                progress->setWindowTitle(QStringLiteral("Import"));
                progress->setWindowModality(Qt::WindowModal);
                progress->setMinimumDuration(500);
            }
            progress->setLabelText(text);
            progress->setValue(row);
            // Lets the windows repaint while clicks and keys wait in the queue, so no command can
            // start in the middle of a row.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Marketplace::Result result;
        try {
            result = im.run(useful);
        } catch (const std::exception &e) {
            // The pointer and the modal progress window go first, or they would get in the way of
            // the message. The exception ends here, so the closing steps below still run, with
            // result as it was before the call.
            restorePointer();
            progress.reset();
            const auto *a = dynamic_cast<const ado::Error *>(&e);
            Dialogs::MsgBox((a ? a->description() + QStringLiteral(" - ") + a->source() : QString::fromUtf8(e.what())),
                            Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("ReadCSVEbaySales"));
        }
        restorePointer();
        progress.reset();
        imported = result.imported;
        if (imported > 0)
            DocumentChanges::notify(QStringLiteral("Order"));
        const QString headline = QString::number(result.imported) + QStringLiteral(" sales orders  have been imported");
        if (result.rejected.isEmpty()) {
            Dialogs::MsgBox(headline, Dialogs::OkOnly);
        } else {
            QStringList lines;
            for (const Marketplace::Rejected &r : std::as_const(result.rejected))
                lines << u'#' + r.number + QStringLiteral(": ") + r.reason;
            windows().report(owner, headline, lines);
        }
    } catch (const std::exception &e) {
        // Also reached by failures before the wait cursor was set; an empty cursor stack is
        // harmless.
        restorePointer();
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly | Dialogs::Critical, QStringLiteral("Import CSV"));
    }
    return imported;
}

}
