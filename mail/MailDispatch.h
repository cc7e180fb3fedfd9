#pragma once

#include "platform/MailProgram.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// What every e-mail of a document goes through: the recipient and number of
// the document, the texts of the message, the page file that travels as its
// attachment, the checks before the program's own mail client is used, the
// mail program's compose command, and the mail options file.
namespace Module1 {

// The address inside a text such as "Bob <bob@example.com>": the run of
// letters (A–Z, a–z), digits, ".", "_" and "-" on both sides of the first
// "@". "" when there is no "@", or nothing follows it.
QString ExtractEmailAddress(const QString &text);

// The mailto: link of an address with a subject and a body (the address
// gets the "mailto:" prefix unless it has one in any case).
QUrl MailtoLink(const QString &address, const QString &subject, const QString &body);
// Opens MailtoLink with the desktop's mail program; errors are ignored.
void OpenMailtoLink(const QString &address, const QString &subject, const QString &body);

}

namespace MailDispatch {

// The address and the document number that go with a kind's key.
struct Recipient
{
    QString address;
    QString number;
    QString name; // the party's name (FullName), for the recipient's display name
};
// Reads the document (or the customer or vendor) and its party; a kind the
// mail does not serve, a key of 0 or less, or a missing row give empty texts.
Recipient recipientOf(const QString &kind, int key);

struct MailTexts
{
    QString subject;
    QString body;
};
// "Invoice # 1001" / "Invoice # 1001 from Acme"; for a statement (kinds
// "Customer" and "Vendor") the subject is "Statement ".
MailTexts textsOf(const QString &kind, const QString &number, const QString &companyName);

// The page file of a kind in the user's own folder: "<kind>.htm". A kind is a
// plain word: anything else is refused with an empty path.
QString pageFilePath(const QString &kind);
// Writes the bytes of a page (already in its code page) followed by CR LF,
// replacing an earlier file at once; throws std::runtime_error on failure.
void writePageFile(const QString &path, const QByteArray &page);

// Before the program's own mail client is used: the message that stops the
// send when there is no company row or no SMTP server; "" to go on.
QString smtpRefusal();

// The server login that the company options hold ("Use authentication" with
// the user name and the password); the password is kept enciphered in the
// row and comes back deciphered.
struct SmtpLogin
{
    bool use = false;
    QString user;
    QString password;
};
SmtpLogin companySmtpLogin();

// The compose command of the mail program as its argument list:
// "-compose", then to='…',subject='…',body='…',attachment='…'. A value is
// put in apostrophes, so commas inside it stay in it; an apostrophe or a
// percent sign inside a value is written as %27 or %25.
QStringList ThunderbirdArguments(const QString &address, const QString &subject, const QString &body,
                                 const QString &attachment);

// The mail options file Quillorest.ini, section SendEmail.
struct MailOptions
{
    QString SMTP;
    QString Port = QStringLiteral("25");
    bool Authentication = false;
    bool POPAuthentication = false;
    QString UserName;
    QString POP3;
    QString password; // deciphered
    // A login may go over an unencrypted connection (key AllowPlainLogin,
    // "1"; not shown by the options dialog, off unless set by hand).
    bool allowPlainLogin = false;
};
QString mailOptionsFile();
MailOptions readMailOptions();
// Writes the seven keys in their order; the password enciphered.
void writeMailOptions(const MailOptions &options);

}
