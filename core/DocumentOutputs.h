#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// What a document editor does with its document's page through the folders
// above it: the page of a document through its layout template, written as
// an HTML file, and sent by e-mail. The mail folder registers the routines
// at start-up (registerMailCommands); the editors call the functions below,
// so they never include the mail folder.
struct DocumentOutputs
{
    // The page of a sales document (invoice, order, estimate …) or of a
    // purchase document through the template of templateKey; "" when there
    // is nothing to show.
    using Page = std::function<QString(qint64 templateKey, const QString &kind, qint64 documentKey)>;
    Page salesPage;
    Page purchasePage;
    // The file a document's page is written to before it is attached.
    std::function<QString(const QString &kind)> mailPageFile;
    // Writes a page as an HTML file; false with *error set when it fails.
    std::function<bool(const QString &path, const QString &page, QString *error)> writePage;
    // Why no mail can be sent now (no mail server set …); "" when it can.
    std::function<QString()> mailRefusal;
    // One message with one attachment through the mail send dialog; true when it went out.
    std::function<bool(const QString &to, const QString &body, const QString &subject, const QString &attachment,
                       QWidget *owner, const QString &toName)>
        sendMail;
    // The page of printKeys of a kind sent to the party of key; true when it went out.
    std::function<bool(const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                       const QList<qint64> &printKeys, QWidget *owner)>
        emailDocument;
};

// The registered routines of the current context. A routine nobody
// registered is an error: the page functions throw std::runtime_error, the
// others tell the user and return false.
namespace DocumentOutput {
QString salesPage(qint64 templateKey, const QString &kind, qint64 documentKey);
QString purchasePage(qint64 templateKey, const QString &kind, qint64 documentKey);
QString mailPageFile(const QString &kind);
bool writePage(const QString &path, const QString &page, QString *error);
// Why no mail can be sent now; "" when it can (or nobody registered a check).
QString mailRefusal();
bool sendMail(const QString &to, const QString &body, const QString &subject, const QString &attachment,
              QWidget *owner = nullptr, const QString &toName = QString());
bool emailDocument(const QString &kind, qint64 key, const QString &dateFrom, const QString &dateTo,
                   const QList<qint64> &printKeys, QWidget *owner = nullptr);
}
