/*
 * Builds the page of a document, statement or receipt, writes it to a file and opens the mail
 * dialog with that file attached. EmailDocument does the preparation and hands over to SendMail,
 * which fills the dialog and runs it; both turn exceptions into a message box and return false. At
 * start-up, registerMailCommands places these functions behind the callbacks of the editors and
 * the previews, so those reach mail without calling this code directly.
 */
#include "mail/ui/MailCommands.h"

#include "core/AppContext.h"
#include "core/DocumentKind.h"
#include "core/DocumentOutputs.h"
#include "core/Module1.h"
#include "mail/MailDispatch.h"
#include "mail/html/HtmlFile.h"
#include "mail/html/HtmlPages.h"
#include "mail/ui/SMTPmail.h"
#include "platform/Dialogs.h"
#include "rendering/ui/frmPreviewNew.h"
#include "platform/ado/Connection.h"

#include <QApplication>
#include <QPointer>

#include <exception>

namespace Module1 {

bool SendMail(const QString &to, const QString &body, const QString &subject, const QString &attachment, QWidget *owner,
              const QString &toName)
{
    // The window that asked for the mail: the dialog belongs to it and is
    // not opened once it has gone.
    const QPointer<QWidget> asker = owner ? owner : QApplication::activeWindow();
    // A null pointer alone is ambiguous: either there was no window to begin with, or it has since
    // been destroyed. This flag keeps the two apart, so a call without any window still gets its
    // dialog.
    const bool hadAsker = !asker.isNull();
    try {
        // No mail program can be driven through automation here: the
        // program's own client (or the mail program), with no wait before
        // the dialog.
        const QString refusal = MailDispatch::smtpRefusal();
        if (!refusal.isEmpty()) {
            Dialogs::MsgBox(refusal);
            return false;
        }
        const MailDispatch::SmtpLogin login = MailDispatch::companySmtpLogin();
        // Tested again after the calls above, because the pointer turns null as soon as the window
        // is destroyed.
        if (hadAsker && asker.isNull())
            return false;
        SMTPmail dialog(asker);
        // These fields are the dialog's input. Form_Load copies them into the controls, so they
        // have to be set before it is called.
        dialog.pbAttach = attachment;
        dialog.pbEmailFrom = Module1::CompanyEmail;
        dialog.pbFromName = Module1::CompanyName;
        dialog.Tobox = to;
        dialog.pbToName = toName;
        dialog.pbMailServer = Module1::CompanySMTP;
        dialog.pbAuthentication = login.use;
        // Without a login, both user and password stay empty, whatever the company settings hold.
        dialog.strAuthUser = login.use ? login.user : QString();
        dialog.strAuthPass = login.use ? login.password : QString();
        dialog.Mailtxt = body;
        dialog.Subjekt = subject;
        dialog.setWindowTitle(QStringLiteral("E-mail:") + subject);
        dialog.Form_Load();
        if (hadAsker && asker.isNull())
            return false;
        dialog.exec();
        // The result of exec would not do: the dialog also closes as accepted after a failed send,
        // and stays open after a hand-over to the mail program.
        return dialog.sent();
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
}

bool EmailDocument(const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                   const QList<qint64> &printKeys, QWidget *owner)
{
    // Every way out below has to restore this cursor, and before a message box opens, or the box
    // would appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // With no mail server set nothing can go out: say so before any
        // page is built or written.
        const QString refusal = MailDispatch::smtpRefusal();
        if (!refusal.isEmpty()) {
            QApplication::restoreOverrideCursor();
            Dialogs::MsgBox(refusal);
            return false;
        }
        QString page;
        const std::optional<DocumentKind> documentKind = documentKindFromName(kind);
        // A name that is no document kind leaves the optional empty, which equals neither value,
        // so "Customer" and "Vendor" reach the next test and all other names go to DocumentHtml.
        if (documentKind == DocumentKind::Payment || documentKind == DocumentKind::PaymentVen)
            page = PaymentReceiptHtml(kind, printKeys);
        else if (kind == QLatin1String("Customer") || kind == QLatin1String("Vendor"))
            page = StatementHtml(kind, dateFrom, dateTo, printKeys);
        else
            page = DocumentHtml(kind, printKeys);
        // A page that is blank, or a single character once trimmed, counts as not found.
        if (page.trimmed().size() < 2) {
            // Nothing to send: the user is told why rather than left waiting.
            QApplication::restoreOverrideCursor();
            // For a kind that mail serves, the empty page means the document is missing; for other
            // kinds it means that there is no such page to send.
            Dialogs::MsgBox(EmailPageServes(kind)
                                ? QStringLiteral("The %1 to send was not found. It may have been deleted on another "
                                                 "workstation; open the list again to see what is stored.")
                                      .arg(kind)
                                : QStringLiteral("A page of this kind (%1) cannot be sent by e-mail.").arg(kind),
                            Dialogs::Exclamation);
            return false;
        }
        // The key selects the party who gets the mail, while printKeys selects what is on the
        // page.
        const MailDispatch::Recipient recipient = MailDispatch::recipientOf(kind, int(key));
        const QString file = MailDispatch::pageFilePath(kind);
        QString error;
        // The writer's own error text is preferred; the general sentence covers an empty path and
        // a failure without a text.
        if (file.isEmpty() || !HtmlFile::write(file, page, &error))
            throw ado::Error(error.isEmpty() ? QStringLiteral("The page of %1 cannot be written.").arg(kind) : error);
        // Restored before the dialog opens, since SendMail returns only once the user has closed
        // it.
        QApplication::restoreOverrideCursor();
        const MailDispatch::MailTexts texts = MailDispatch::textsOf(kind, recipient.number, Module1::CompanyName);
        return SendMail(recipient.address, texts.body, texts.subject, file, owner, recipient.name);
    } catch (const std::exception &e) {
        // An exception from textsOf arrives after the cursor was already put back; restoring again
        // with no override cursor set does nothing.
        QApplication::restoreOverrideCursor();
        Dialogs::MsgBox(QString::fromUtf8(e.what()));
        return false;
    }
}

}

// Must run before an editor or preview uses these callbacks. The lambdas capture nothing, so they
// depend on no object's lifetime.
void registerMailCommands(CommandRegistry &registry, AppContext &context)
{
    // The document editors' pages and mail, which they reach through the context.
    DocumentOutputs &outputs = context.outputs;
    outputs.salesPage = [](qint64 templateKey, const QString &kind, qint64 documentKey) {
        return Module1::SalesDocumentHtml(templateKey, kind, documentKey);
    };
    outputs.purchasePage = [](qint64 templateKey, const QString &kind, qint64 documentKey) {
        return Module1::POrderHtml(templateKey, kind, documentKey);
    };
    outputs.mailPageFile = [](const QString &kind) { return MailDispatch::pageFilePath(kind); };
    outputs.writePage = [](const QString &path, const QString &page, QString *error) {
        return HtmlFile::write(path, page, error);
    };
    outputs.mailRefusal = [] { return MailDispatch::smtpRefusal(); };
    outputs.sendMail = [](const QString &to, const QString &body, const QString &subject, const QString &attachment,
                          QWidget *owner, const QString &toName) {
        return Module1::SendMail(to, body, subject, attachment, owner, toName);
    };
    outputs.emailDocument = [](const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                               const QList<qint64> &printKeys, QWidget *owner) {
        return Module1::EmailDocument(kind, key, dateFrom, dateTo, printKeys, owner);
    };
    // The previews hold 32-bit keys, which are widened here. The first key also picks the
    // recipient: keys 7 and 8 print both pages but mail them to the party of 7, and an empty list
    // gives key 0. No owner is passed, so SendMail uses the active window.
    Rendering::frmPreviewNew::emailDocument() = [](const QString &kind, const QList<qint32> &keys, const QString &from,
                                                   const QString &to) {
        Module1::EmailDocument(kind, keys.value(0), from, to, QList<qint64>(keys.begin(), keys.end()));
    };
    Rendering::frmPreviewNew::emailServes() = [](const QString &kind) { return Module1::EmailPageServes(kind); };
    // Taken by reference so that the assignments below change the exporter the previews share and
    // not a copy.
    auto &html = Rendering::frmPreviewNew::htmlExporter();
    html.page = [](const QString &kind, const QList<qint32> &keys, const QString &from, const QString &to) {
        return Module1::FixedLayoutHtml(kind, QList<qint64>(keys.begin(), keys.end()), from, to);
    };
    html.write = [](const QString &path, const QString &page, QString *error) {
        return HtmlFile::write(path, page, error);
    };
}
