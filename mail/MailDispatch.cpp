/*
 * Gathers what sending a document or statement by mail needs: the recipient, the subject and body,
 * the page file, the login, and the link or command line for a mail program. recipientOf turns a
 * document kind and key into an address, a name and a number, and that number and kind are what
 * textsOf builds its wording from. Login data comes from two places, the Company table and the
 * SendEmail section of an ini file, and both can hold a password enciphered with the same settings
 * key. Nothing here sends a message itself; OpenMailtoLink hands a link to the desktop.
 */
#include "mail/MailDispatch.h"

#include "core/Encryption.h"
#include "core/Module1.h"
#include "core/modFunctions.h"
#include "platform/Desktop.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/Connection.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QUrlQuery>

#include <stdexcept>

namespace Module1 {

namespace {

// Plain ASCII letters and digits, dot, underscore and hyphen; any other character ends the address
// on that side.
bool addressCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'.'
        || u == u'_' || u == u'-';
}

}

QString ExtractEmailAddress(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0 || at == 0 || at == text.size() - 1)
        return {};
    qsizetype end = at + 1;
    while (end < text.size() && addressCharacter(text.at(end)))
        ++end;
    qsizetype start = at;
    while (start > 0 && addressCharacter(text.at(start - 1)))
        --start;
    // start .. end - 1 holds the address; a lone "@" is not one.
    if (end - start < 2)
        return {};
    return text.mid(start, end - start);
}

QUrl MailtoLink(const QString &address, const QString &subject, const QString &body)
{
    QString to = address;
    // The prefix is dropped in any letter case, since the scheme is set separately and would
    // otherwise appear twice.
    if (to.left(7).toLower() == QLatin1String("mailto:"))
        to = to.mid(7);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(to);
    QUrlQuery query;
    // Subject and body are encoded before they enter the query, so their own "&" or "=" cannot
    // split it: "A & B" becomes "A%20%26%20B". Empty ones are left out altogether.
    if (!subject.isEmpty())
        query.addQueryItem(QStringLiteral("subject"), QString::fromLatin1(QUrl::toPercentEncoding(subject)));
    if (!body.isEmpty())
        query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(body)));
    if (!query.isEmpty())
        url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void OpenMailtoLink(const QString &address, const QString &subject, const QString &body)
{
    ShellOpen(MailtoLink(address, subject, body));
}

}

namespace MailDispatch {

namespace {

// One statement for each document kind. recipientOf reads the result by position, so every
// statement must select the number, the address and the name in that order. Customer and Vendor
// have no number and select an empty text to keep the positions. The left joins still return a
// document's number when its party is not found.
struct RecipientQuery
{
    const char *kind;
    const char *sql;
    bool hasNumber;
};

// One row by its key, the party through a left join.
const RecipientQuery recipientQueries[] = {
    {"Invoice", "select Invoice.InvNomer, Customer.Email, Customer.FullName from Invoice left join Customer on Invoice.Customer = "
                "Customer.CustomerKey where Invoice.InvKey = ?", true},
    {"Order", "select SOrder.InvNomer, Customer.Email, Customer.FullName from SOrder left join Customer on SOrder.Customer = "
              "Customer.CustomerKey where SOrder.InvKey = ?", true},
    {"POrder", "select POrder.POrdNomer, Vendor.Email, Vendor.FullName from POrder left join Vendor on POrder.Vendor = "
               "Vendor.VendorKey where POrder.POrdKey = ?", true},
    {"Receiver", "select Receiver.ReceiverNomer, Vendor.Email, Vendor.FullName from Receiver left join Vendor on Receiver.Vendor = "
                 "Vendor.VendorKey where Receiver.ReceiverKey = ?", true},
    // Work orders and transfers are kept with the invoices; the customer is
    // the one the work order or transfer is for.
    {"WorkOrder", "select Invoice.InvNomer, Customer.Email, Customer.FullName from Invoice left join Customer on Invoice.Customer = "
                  "Customer.CustomerKey where Invoice.InvKey = ?", true},
    {"Transfer", "select Invoice.InvNomer, Customer.Email, Customer.FullName from Invoice left join Customer on Invoice.Customer = "
                 "Customer.CustomerKey where Invoice.InvKey = ?", true},
    {"Payment", "select Payment.PaymentNomer, Customer.Email, Customer.FullName from Payment left join Customer on Payment.Customer = "
                "Customer.CustomerKey where Payment.PaymentKey = ?", true},
    {"PaymentVen", "select PaymentVen.PaymentNomer, Vendor.Email, Vendor.FullName from PaymentVen left join Vendor on "
                   "PaymentVen.Customer = Vendor.VendorKey where PaymentVen.PaymentKey = ?", true},
    {"Customer", "select '' as Nomer, Email, FullName from Customer where CustomerKey = ?", false},
    {"Vendor", "select '' as Nomer, Email, FullName from Vendor where VendorKey = ?", false},
};

QString percentEscaped(QString value)
{
    // The percent sign has to go first, or the "%" of a fresh "%27" would be escaped again to
    // "%2527". "Don't 5%" becomes "Don%27t 5%25".
    value.replace(QLatin1Char('%'), QLatin1String("%25"));
    value.replace(QLatin1Char('\''), QLatin1String("%27"));
    return value;
}

const QString mailSection = QStringLiteral("SendEmail");

}

// Looks the kind up in the table and runs its statement with the key. A key of zero or less, an
// unknown kind and a key without a row all return the Recipient as it was created, so callers have
// to be ready for one without an address.
Recipient recipientOf(const QString &kind, int key)
{
    Recipient r;
    if (key <= 0)
        return r;
    for (const RecipientQuery &q : recipientQueries) {
        if (kind != QLatin1String(q.kind))
            continue;
        const ado::QueryResult row = Module1::RequireConnection()->query(QString::fromLatin1(q.sql), {key});
        if (row.rows > 0) {
            r.address = Module1::NzText(row.value(0, 1)).toString();
            r.name = Module1::NzText(row.value(0, 2)).toString().trimmed();
            if (q.hasNumber)
                r.number = Module1::NzText(row.value(0, 0)).toString();
        }
        break;
    }
    return r;
}

// An Invoice numbered 1042 gets the subject "Invoice # 1042" and the body "Invoice # 1042 from"
// followed by the company name. Customer and Vendor get a statement subject without a number.
MailTexts textsOf(const QString &kind, const QString &number, const QString &companyName)
{
    MailTexts t;
    const bool statement = kind == QLatin1String("Customer") || kind == QLatin1String("Vendor");
    t.subject = statement ? QStringLiteral("Statement ") : kind + QStringLiteral(" # ") + number;
    t.body = kind + QStringLiteral(" # ") + number + QStringLiteral(" from ") + companyName;
    return t;
}

QString pageFilePath(const QString &kind)
{
    // The kind becomes a file name, so only letters and digits are let through and no folder
    // separator or dot can get in. Other kinds give an empty path, which the caller has to check
    // for.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!word.match(kind).hasMatch())
        return {};
    return ProgramFolder::userFile(kind + QStringLiteral(".htm"));
}

void writePageFile(const QString &path, const QByteArray &page)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failure
    // leaves an existing page as it was. It also remembers a failed write and then refuses the
    // commit, which is why the two writes are not checked one by one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()).toStdString());
    file.write(page);
    file.write("\r\n");
    if (!file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString()).toStdString());
}

// Returns the message to show when mail cannot go out by SMTP, or an empty string when a company
// row exists and CompanySMTP is filled in.
QString smtpRefusal()
{
    const ado::QueryResult company = Module1::RequireConnection()->query(QStringLiteral("select CompanyName from Company"));
    if (company.rows == 0)
        return QStringLiteral("Note the SMTP server in settings of the  your Company");
    if (Module1::CompanySMTP.trimmed().isEmpty())
        return QStringLiteral("Note the SMTP in settings of the  your Company");
    return {};
}

// The login sits in Company columns whose names say something else: DefaultEmail is the switch,
// PaymentTerm the user name and Type the password. Without a row, or with the switch off, the
// SmtpLogin is returned as created.
SmtpLogin companySmtpLogin()
{
    SmtpLogin login;
    const ado::QueryResult company = Module1::RequireConnection()->query(
        QStringLiteral("select DefaultEmail, PaymentTerm, Type from Company"));
    if (company.rows == 0 || !Module1::NzBool(company.value(0, 0)))
        return login;
    login.use = true;
    login.user = Module1::NzText(company.value(0, 1)).toString();
    const QString stored = Module1::NzText(company.value(0, 2)).toString();
    // The company options keep the password enciphered; a row written before
    // they did holds it as typed.
    const bool enciphered = stored.startsWith(QLatin1Char('!')) && stored.endsWith(QLatin1Char('>'));
    login.password = enciphered ? Module1::DecipherSetting(stored, Encryption::SettingsKey()) : stored;
    return login;
}

QStringList ThunderbirdArguments(const QString &address, const QString &subject, const QString &body,
                                 const QString &attachment)
{
    const auto field = [](const char *name, const QString &value) {
        return QLatin1String(name) + QStringLiteral("='") + percentEscaped(value) + QLatin1Char('\'');
    };
    return {QStringLiteral("-compose"),
            field("to", address) + QLatin1Char(',') + field("subject", subject) + QLatin1Char(',')
                + field("body", body) + QLatin1Char(',') + field("attachment", attachment)};
}

QString mailOptionsFile()
{
    return ProgramFolder::file(QStringLiteral("Quillorest.ini"));
}

// Missing keys fall back to port 25, empty texts and switches that are off. The switches differ:
// any number but 0 turns the two authentication options on, while AllowPlainLogin has to be
// exactly 1.
MailOptions readMailOptions()
{
    const QString file = mailOptionsFile();
    const auto read = [&file](const char *key, const QString &fallback) {
        return modINI::ReadIniValue(file, mailSection, QLatin1String(key), fallback);
    };
    MailOptions o;
    o.SMTP = read("SMTP", QString());
    o.Port = read("Port", QStringLiteral("25"));
    o.Authentication = modFunctions::ToLongOrZero(read("Authentication", QStringLiteral("0"))) != 0;
    o.POPAuthentication = modFunctions::ToLongOrZero(read("POPAuthentication", QStringLiteral("0"))) != 0;
    o.UserName = read("UserName", QString());
    o.POP3 = read("POP3", QString());
    o.password = Module1::DecipherSetting(read("Pw", QString()), Encryption::SettingsKey());
    o.allowPlainLogin = modFunctions::ToLongOrZero(read("AllowPlainLogin", QStringLiteral("0"))) == 1;
    return o;
}

// Writes the switches as 1 or 0, which readMailOptions reads back the same way. AllowPlainLogin is
// not written, so a save does not carry a change of allowPlainLogin into the file.
void writeMailOptions(const MailOptions &o)
{
    const QString file = mailOptionsFile();
    const auto write = [&file](const char *key, const QString &value) {
        modINI::WriteIniValue(file, mailSection, QLatin1String(key), value);
    };
    write("SMTP", o.SMTP);
    write("Port", o.Port);
    write("Authentication", o.Authentication ? QStringLiteral("1") : QStringLiteral("0"));
    write("POPAuthentication", o.POPAuthentication ? QStringLiteral("1") : QStringLiteral("0"));
    write("UserName", o.UserName);
    write("POP3", o.POP3);
    // Key name and settings key must match those in readMailOptions, or the password cannot be
    // read back.
    modINI::WriteIniSecret(file, mailSection, QStringLiteral("Pw"),
                           Module1::EncipherSetting(o.password, Encryption::SettingsKey()));
}

}
