/*
 * Runs the client side of an SMTP session over one QSslSocket, with an optional POP3 login before
 * it, and keeps the settings such a session needs. ConnectToServer and its helpers clear a flag,
 * send a command and then sit in WaitForFlag; meanwhile the socket's slots, above all handleReply,
 * set that flag and wake m_waker. Failures gather as texts in m_errorList, and RaiseFailure sends
 * them out as one SendFailed signal, sets m_aborted and closes the socket. A connect goes through
 * POP3 login, TCP or TLS connect, greeting, EHLO or HELO, STARTTLS and AUTH LOGIN, in that order.
 * The property setters record a bad value as an error text instead of returning a result.
 */
#include "mail/smtp/clsSendMail.h"

#include "mail/smtp/MimeText.h"
#include "platform/UserStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>

#include <algorithm>
#include <cstdlib>

namespace {

// These texts are also keys: addError skips a text already listed and removeError deletes by equal
// text, so a check must set and clear its error with the same constant.
const QString kNoAttachment = QStringLiteral("The file you tried to attach does not exist");
const QString kBadSender = QStringLiteral("Incorrect Sender E-mail Address");
const QString kBadRecipient = QStringLiteral("Incorrect Recipient E-mail Address");
const QString kBadCc = QStringLiteral("Incorrect Cc: Recipient E-mail Address");
const QString kBadBcc = QStringLiteral("Incorrect Bcc: Recipient E-mail Address");
const QString kBadPort = QStringLiteral("Incorrect Remote Port");
const QString kBadSmtpHost = QStringLiteral("Incorrect SMTP Host Name");
const QString kBadPopHost = QStringLiteral("Incorrect  POP3 Host Name");
const QString kTimeout = QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request");
const QString kPlainLogin =
    QStringLiteral("The connection to the server is not encrypted, so the login was not sent");
const QString kNoStartTls = QStringLiteral("The SMTP Host does not offer an encrypted connection (STARTTLS)");
const QString kUntrusted = QStringLiteral("The server's certificate is not trusted: ");
// RFC 5321 4.5.3.1.5 allows reply lines of 512 octets; servers keep the whole
// of a reply (an EHLO list) to a few hundred more. A server past these limits
// is broken or hostile, and its reply is not read on.
constexpr qsizetype kMaxReplyLine = 2048;
constexpr qsizetype kMaxReply = 16384;
// %1 takes the limit that was passed, 2048 for a single line or 16384 for a whole reply.
const QString kReplyTooLong = QStringLiteral("The mail server's reply is too long (over %1 bytes); the connection was closed");

// Settings values: numbers as earlier versions of the settings store wrote
// them, which they still read (a blank before a number that is not negative), Booleans as "-1" and "0".
QString storedNumber(int value)
{
    return value >= 0 ? QLatin1Char(' ') + QString::number(value) : QString::number(value);
}

// The blank that storedNumber puts in front is trimmed, so " 25" gives 25. A text that is not a
// number, or an empty one, gives 0 and not the caller's default.
int storedInt(const QString &text)
{
    return int(text.trimmed().toLongLong());
}

// True for "true" in any case and for a number other than 0: "-1" is true, " 0" is false, and a
// word such as "yes" converts to 0 and is false.
bool storedBool(const QString &text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (!t.isEmpty() && t.toLongLong() != 0);
}

QString storedBoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

}

clsSendMail::clsSendMail(QObject *parent)
    : QObject(parent), m_socket(new QSslSocket(this))
{
    // With implicit TLS the TCP connection alone is not enough; onEncrypted sets m_connected then,
    // once the handshake is done.
    QObject::connect(m_socket, &QSslSocket::connected, this, [this] {
        if (!m_implicitTls) {
            m_connected = true;
            m_waker.wake();
        }
    });
    QObject::connect(m_socket, &QSslSocket::encrypted, this, &clsSendMail::onEncrypted);
    QObject::connect(m_socket, &QSslSocket::disconnected, this, [this] {
        m_connected = false;
        m_waker.wake();
    });
    QObject::connect(m_socket, &QSslSocket::readyRead, this, &clsSendMail::onDataArrival);
    QObject::connect(m_socket, &QSslSocket::bytesWritten, this, &clsSendMail::onSendProgress);
    QObject::connect(m_socket, &QSslSocket::errorOccurred, this, &clsSendMail::onSocketError);
    QObject::connect(m_socket, &QSslSocket::sslErrors, this, &clsSendMail::onSslErrors);

    // The switch is read first, because the other values are loaded only when it is on. They go
    // straight into the members and not through the setters, so no host lookup or address check
    // runs during construction.
    m_persistent = storedBool(ReadPersistentSetting(QStringLiteral("PersistentSettings"), QStringLiteral("0")));
    if (m_persistent) {
        // The default stands in for a missing key only; a stored text that is not a number comes
        // back as 0.
        const auto num = [this](const char *key, int def) {
            return storedInt(ReadPersistentSetting(QString::fromLatin1(key), QString::number(def)));
        };
        const auto flag = [this](const char *key) {
            return storedBool(ReadPersistentSetting(QString::fromLatin1(key), QStringLiteral("0")));
        };
        m_from = ReadPersistentSetting(QStringLiteral("From"), {});
        m_fromDisplayName = ReadPersistentSetting(QStringLiteral("FromDisplayName"), {});
        m_pop3Host = ReadPersistentSetting(QStringLiteral("Pop3Host"), {});
        m_smtpHost = ReadPersistentSetting(QStringLiteral("RemoteHost"), {});
        m_smtpPort = num("RemotePort", 25);
        m_hostValidation = num("SMTPHostValidation", 3);
        m_emailValidation = num("EmailValidation", 1);
        m_connectTimeout = num("ConnectTimeout", 40);
        m_messageTimeout = num("MessageTimeout", 60);
        m_connectRetry = num("ConnectRetry", 4);
        m_encodeType = num("EncodeType", 0);
        m_userName = ReadPersistentSetting(QStringLiteral("Username"), {});
        m_useAuthentication = flag("UseAuthentication");
        m_usePopAuthentication = flag("UsePopAuthentication");
        m_maxRecipients = num("MaxRecipients", 100);
    }
    // A limit of zero or less cannot be used to divide up recipients, so it falls back to 100,
    // whether it was stored or not.
    if (m_maxRecipients <= 0)
        m_maxRecipients = 100;
    m_timeZoneText = MimeText::TimeZoneText(QDateTime::currentDateTime().offsetFromUtc());
}

// Closing an open session sends QUIT and can hold up destruction for about two seconds while its
// answer is awaited.
clsSendMail::~clsSendMail()
{
    if (!socketClosed())
        CloseConnection();
}

QString clsSendMail::settingsSection()
{
    return QStringLiteral("SendMail/") + UserStore::SettingsSection;
}

// ---------------------------------------------------------------- lists

QStringList clsSendMail::splitList(const QString &text) const
{
    // QString::split would return one empty entry for an empty text; here that must be an empty
    // list. Empty parts inside a text are kept, so "a;;b" gives three entries.
    if (text.isEmpty())
        return {};
    return text.split(m_delimiter.isEmpty() ? QStringLiteral(";") : m_delimiter);
}

QStringList clsSendMail::CleanList(const QStringList &list)
{
    QStringList out;
    for (QString entry : list) {
        entry = entry.trimmed();
        // trimmed() has cleaned only the ends; this takes CR LF pairs and tabs out of the middle,
        // as a folded list has them.
        entry.remove(QLatin1String("\r\n"));
        entry.remove(QLatin1Char('\t'));
        out << entry;
    }
    return out;
}

// Drops the error left by the former value, then adds it again at the first bad entry. An empty
// list passes, and a validation setting other than 1 turns the check off. The error is only noted
// here; it goes out with the next RaiseFailure.
void clsSendMail::ValidateAddressList(const QString &list, const QString &message)
{
    removeError(message);
    if (m_emailValidation != 1 || list.isEmpty())
        return;
    for (const QString &entry : splitList(list)) {
        if (!MailHosts::IsValidEmailAddress(entry)) {
            addError(message);
            return;
        }
    }
}

// ---------------------------------------------------------------- errors

void clsSendMail::addError(const QString &text)
{
    // A condition met several times is reported once.
    if (!m_errorList.contains(text))
        m_errorList << text;
}

void clsSendMail::removeError(const QString &text)
{
    m_errorList.removeAll(text);
}

// Reports the gathered errors and ends the session. The list and m_failurePending are cleared
// before the signal, so that a slot which comes back into this object, or the queued flushFailure,
// does not report the same errors again.
void clsSendMail::RaiseFailure()
{
    QString explanation;
    for (const QString &m : std::as_const(m_errorList))
        explanation += m + QLatin1String("\r\n");
    m_failurePending = false;
    m_errorList.clear();
    m_aborted = true;
    emit SendFailed(explanation);
    if (!socketClosed())
        CloseConnection();
    // Set a second time because a slot of SendFailed, or an event run while closing, may have
    // started something that cleared it.
    m_aborted = true;
}

void clsSendMail::ReportTimeout()
{
    addError(kTimeout);
    RaiseFailure();
}

// The way for socket slots to fail: RaiseFailure closes the socket and runs events, which must not
// happen inside the socket's own signal. m_aborted is set at once, while the report waits for the
// event loop or for the next flushFailure in WaitForFlag, whichever comes first. Further failures
// before then join the same report.
void clsSendMail::queueFailure(const QString &text)
{
    addError(text);
    m_aborted = true;
    if (!m_failurePending) {
        m_failurePending = true;
        QMetaObject::invokeMethod(this, &clsSendMail::flushFailure, Qt::QueuedConnection);
    }
    m_waker.wake();
}

// Does nothing when the failure was already raised, so the queued call and the direct calls can
// both happen in either order.
void clsSendMail::flushFailure()
{
    if (m_failurePending)
        RaiseFailure();
}

// ---------------------------------------------------------------- settings

QString clsSendMail::ReadPersistentSetting(const QString &key, const QString &defaultValue) const
{
    return UserStore::GetSetting(settingsSection(), key, defaultValue);
}

// Setters call this without asking whether settings are kept; with m_persistent off nothing is
// written.
void clsSendMail::SavePersistentSetting(const QString &key, const QString &value)
{
    if (m_persistent)
        UserStore::SaveSetting(settingsSection(), key, value);
}

void clsSendMail::saveNumber(const QString &key, int value)
{
    SavePersistentSetting(key, storedNumber(value));
}

// ---------------------------------------------------------------- properties

void clsSendMail::setAttachment(const QString &value)
{
    // Blank parts are dropped after trimming, so "a.txt; ;b.txt" leaves two paths.
    m_attachPaths = splitList(value);
    for (QString &p : m_attachPaths)
        p = p.trimmed();
    m_attachPaths.removeAll(QString());
    m_attachCount = int(m_attachPaths.size());
    m_attachBytes = 0;
    m_attachNameChars = 0;
    m_attachNames.clear();
    // The error belongs to the former list; it is cleared before the new paths are checked and
    // comes back at the first one that is not a file.
    removeError(kNoAttachment);
    for (const QString &path : std::as_const(m_attachPaths)) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            addError(kNoAttachment);
            break;
        }
        const QString name = MimeText::fileNameOfPath(path);
        m_attachNames << name;
        m_attachBytes += info.size();
        m_attachNameChars += int(name.size());
    }
    // Fresh flags, one for each path, so that none from the former attachment list carries over.
    m_attachEmbedded = QList<bool>(m_attachCount, false);
}

void clsSendMail::setRecipient(const QString &value)
{
    // The list is kept even when an address in it is bad; the error text is what marks it. The
    // same holds for Cc and Bcc.
    m_toList = CleanList(splitList(value));
    ValidateAddressList(joinList(m_toList), kBadRecipient);
}

void clsSendMail::setCcRecipient(const QString &value)
{
    m_ccList = CleanList(splitList(value));
    ValidateAddressList(joinList(m_ccList), kBadCc);
}

void clsSendMail::setBccRecipient(const QString &value)
{
    m_bccList = CleanList(splitList(value));
    ValidateAddressList(joinList(m_bccList), kBadBcc);
}

void clsSendMail::setConnectRetry(int value)
{
    if (value >= 1 && value <= 20)
        m_connectRetry = value;
    saveNumber(QStringLiteral("ConnectRetry"), value);
}

void clsSendMail::setConnectTimeout(int value)
{
    if (value >= 1 && value <= 120)
        m_connectTimeout = value;
    saveNumber(QStringLiteral("ConnectTimeout"), value);
}

void clsSendMail::setContentBase(const QString &value)
{
    m_contentBase = MimeText::NormalizeContentBase(value);
}

void clsSendMail::setDelimiter(const QString &value)
{
    // Only the first character counts, so ", " gives ",", and an empty value keeps the present
    // delimiter. Address and attachment lists are split when they are set, so the delimiter has to
    // be set before them.
    if (!value.isEmpty())
        m_delimiter = value.left(1);
}

void clsSendMail::setEmailAddressValidation(int value)
{
    m_emailValidation = value;
    saveNumber(QStringLiteral("EmailValidation"), value);
}

void clsSendMail::setEncodeType(int value)
{
    m_encodeType = value;
    saveNumber(QStringLiteral("EncodeType"), value);
}

void clsSendMail::setFrom(const QString &value)
{
    m_from = value.trimmed();
    // A bad address is noted as an error but still kept and stored.
    ValidateAddressList(m_from, kBadSender);
    SavePersistentSetting(QStringLiteral("From"), m_from);
}

void clsSendMail::setFromDisplayName(const QString &value)
{
    m_fromDisplayName = value.trimmed();
    SavePersistentSetting(QStringLiteral("FromDisplayName"), m_fromDisplayName);
}

void clsSendMail::setMaxRecipients(int value)
{
    // The sign is dropped: -50 becomes 50.
    m_maxRecipients = std::abs(value);
    SavePersistentSetting(QStringLiteral("MaxRecipients"), QString::number(m_maxRecipients));
}

void clsSendMail::setMessage(const QString &value)
{
    // The text is brought to its line rules once, here, and m_eightBit is worked out from the
    // result. Characters from 127 up count, the same limit that header texts use for encoded
    // words.
    m_message = MimeText::NormalizeBody(value);
    m_eightBit = std::any_of(m_message.cbegin(), m_message.cend(), [](QChar c) { return c.unicode() > 126; });
}

void clsSendMail::setMessageTimeout(int value)
{
    m_messageTimeout = std::abs(value);
    saveNumber(QStringLiteral("MessageTimeout"), m_messageTimeout);
}

// The member is set first because SavePersistentSetting writes only while it is on. Turning it off
// stops later saves and writes nothing itself.
void clsSendMail::setPersistentSettings(bool value)
{
    m_persistent = value;
    if (value)
        SavePersistentSetting(QStringLiteral("PersistentSettings"), storedBoolText(true));
}

// The words exist for 1, 3 and 5; another number is kept while the word stays as it was.
void clsSendMail::setPriority(int value)
{
    m_priority = value;
    if (value == 1)
        m_priorityWord = QStringLiteral("High");
    else if (value == 3)
        m_priorityWord = QStringLiteral("Normal");
    else if (value == 5)
        m_priorityWord = QStringLiteral("Low");
}

// Checks a host by the chosen rule: 1 looks at the spelling only, 2 contacts the host on the given
// port, 3 looks its name up, and another value accepts it unseen. Rules 2 and 3 use the network
// and so can take time inside a setter.
bool clsSendMail::hostPasses(QString &host, quint16 port)
{
    switch (m_hostValidation) {
    case 1:
        return MailHosts::IsValidHostSyntax(host);
    case 2: {
        const MailHosts::Echo echo = MailHosts::EchoTest(host, port, *m_clock);
        if (!echo.ok)
            return false;
        // The caller's host is replaced by the address that answered, and the setters then keep
        // and store that address.
        host = echo.address;
        return true;
    }
    case 3:
        return !MailHosts::GetIPAddress(host, *m_clock).isEmpty();
    default:
        return true;
    }
}

void clsSendMail::setPOP3Host(const QString &value)
{
    // An empty host skips the check and is not saved, which allows the host to be cleared. A host
    // that fails leaves the former one in place.
    QString host = value;
    host.remove(QChar(0));
    if (!host.isEmpty()) {
        // The same port choice as in popBeforeSmtp, so that the test reaches the service the login
        // will use.
        const quint16 port = m_secureMode == SecureImplicitTls ? 995 : m_pop3Port;
        if (!hostPasses(host, port)) {
            addError(kBadPopHost);
            return;
        }
        SavePersistentSetting(QStringLiteral("Pop3Host"), host);
        removeError(kBadPopHost);
    }
    m_pop3Host = host;
}

void clsSendMail::setSMTPHost(const QString &value)
{
    QString host = value;
    host.remove(QChar(0));
    if (!host.isEmpty()) {
        // Under rule 2 the host is tried on the port set at this moment, so setSMTPPort has to
        // come before this call.
        if (!hostPasses(host, quint16(m_smtpPort))) {
            addError(kBadSmtpHost);
            return;
        }
        SavePersistentSetting(QStringLiteral("RemoteHost"), host);
        removeError(kBadSmtpHost);
    }
    m_smtpHost = host;
}

void clsSendMail::setSMTPHostValidation(int value)
{
    m_hostValidation = value;
    saveNumber(QStringLiteral("SMTPHostValidation"), value);
    // The present host is judged again by the new rule; if it fails, it stays and the error is
    // added.
    if (!m_smtpHost.isEmpty())
        setSMTPHost(m_smtpHost);
}

void clsSendMail::setSMTPPort(int value)
{
    // A refused port leaves the former one in use. The range also keeps the later casts to quint16
    // from cutting the number.
    if (value < 1 || value > 65535) {
        addError(kBadPort);
        return;
    }
    m_smtpPort = value;
    saveNumber(QStringLiteral("RemotePort"), value);
    removeError(kBadPort);
}

void clsSendMail::setUseAuthentication(bool value)
{
    m_useAuthentication = value;
    SavePersistentSetting(QStringLiteral("UseAuthentication"), storedBoolText(value));
}

void clsSendMail::setUsePopAuthentication(bool value)
{
    m_usePopAuthentication = value;
    SavePersistentSetting(QStringLiteral("UsePopAuthentication"), storedBoolText(value));
}

void clsSendMail::setUserName(const QString &value)
{
    m_userName = value;
    SavePersistentSetting(QStringLiteral("Username"), value);
}

void clsSendMail::addTrustedCertificates(const QList<QSslCertificate> &certificates)
{
    // The configuration is a copy, so it has to be written back. The certificates are added to
    // those already there and count for handshakes that start afterwards, so call this before
    // connecting.
    QSslConfiguration config = m_socket->sslConfiguration();
    config.addCaCertificates(certificates);
    m_socket->setSslConfiguration(config);
}

void clsSendMail::setClock(MailClock *clock)
{
    // A null clock selects the default one. Only the pointer is kept, so the clock must outlive
    // its use here; m_mx gets the same one, so that MX queries and session waits measure time
    // alike.
    m_clock = clock ? clock : &defaultMailClock();
    m_mx.clock = m_clock;
}

// ---------------------------------------------------------------- methods

QString clsSendMail::GetContentType(const QString &fileName, const QString &defaultType) const
{
    return MimeText::GetContentType(fileName, defaultType);
}

QString clsSendMail::GetIPAddress(const QString &host)
{
    return MailHosts::GetIPAddress(host, *m_clock);
}

QString clsSendMail::GetIPHost() const
{
    return MailHosts::GetIPHost();
}

bool clsSendMail::IsValidEmailAddress(const QString &address) const
{
    return MailHosts::IsValidEmailAddress(address);
}

QString clsSendMail::DecodeBase64String(const QString &text) const
{
    return MimeText::DecodeBase64String(text);
}

// A failed query is told through Status alone and returns an empty host; no error text is added.
// ConnectToServer turns the empty result into a failure.
QString clsSendMail::MXQuery(const QString &domainIn)
{
    const QString domain = domainIn.trimmed();
    emit Status(domain.isEmpty() ? QStringLiteral("Performing MX Query")
                                 : QStringLiteral("Performing MX Query, Domain: ") + domain);
    QString error;
    const QString host = m_mx.QueryMX(domain, &error);
    if (!error.isEmpty()) {
        emit Status(error);
        return {};
    }
    return host;
}

bool clsSendMail::Ping(QString &address, QString &travelTime, QString &dataSize, bool &dataMatch)
{
    // The address is replaced whenever the test found one, even if the test as a whole failed.
    const MailHosts::Echo echo = MailHosts::EchoTest(address, quint16(m_smtpPort), *m_clock);
    if (!echo.address.isEmpty())
        address = echo.address;
    travelTime = echo.travelTime;
    dataSize = echo.dataSize;
    dataMatch = echo.dataMatch;
    return echo.ok;
}

bool clsSendMail::Connect()
{
    // m_keepOpen stays set until Disconnect. m_busy lets onSocketError treat a server that hangs
    // up during the dialogue as a failure rather than an ordinary close.
    m_keepOpen = true;
    m_busy = true;
    const bool ok = ConnectToServer();
    // A failure queued in the last step is raised before returning, so the caller has its
    // SendFailed by the time it sees the result.
    flushFailure();
    m_busy = false;
    return ok;
}

void clsSendMail::Disconnect()
{
    m_keepOpen = false;
    CloseConnection();
}

// ---------------------------------------------------------------- socket

bool clsSendMail::socketConnected() const
{
    // This is the state of the TCP connection; with TLS it can be true before the handshake ends,
    // which is why m_encrypted is checked as well.
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

// Not the opposite of socketConnected: while looking up, connecting or closing, both are false.
bool clsSendMail::socketClosed() const
{
    return m_socket->state() == QAbstractSocket::UnconnectedState;
}

// Waits until a slot sets the flag, which is passed by reference so that the change is seen here.
// Returns false when time runs out or the session is aborted. The flag is looked at before
// m_aborted, so true can come back from an aborted session, and callers test m_aborted as well.
bool clsSendMail::WaitForFlag(const bool &flag, int seconds, bool reportTimeout)
{
    // No time means failure at once, without a timeout report and even if the flag is already set.
    if (seconds <= 0)
        return false;
    const qint64 deadline = m_clock->nowMs() + qint64(seconds) * 1000;
    for (;;) {
        // Failures queued by slots are raised here, outside the socket's signals, on each round.
        flushFailure();
        if (flag)
            return true;
        if (m_clock->nowMs() >= deadline) {
            if (reportTimeout)
                ReportTimeout();
            return false;
        }
        if (m_aborted)
            return false;
        MailWait::yieldSlice(&m_waker);
    }
}

// Bytes go out as given; the caller adds the line end. sendLine adds CR LF and turns the text into
// single bytes, with "?" for a character that has none.
void clsSendMail::sendText(const QByteArray &bytes)
{
    m_socket->write(bytes);
}

void clsSendMail::sendLine(const QString &line)
{
    sendText(MimeText::ansiBytes(line) + "\r\n");
}

void clsSendMail::onDataArrival()
{
    // After an overflow further data is read and thrown away until openSocket clears the flag for
    // a new connection.
    if (m_replyOverflow) {
        m_socket->readAll();
        return;
    }
    m_readBuffer.append(m_socket->readAll());
    if (!socketConnected()) {
        m_readBuffer.clear();
        return;
    }
    const auto overflow = [this](qsizetype limit) {
        // The flag goes up before abort(), so that data delivered from here on is dropped and not
        // parsed.
        m_replyOverflow = true;
        m_readBuffer.clear();
        m_socket->abort();
        queueFailure(kReplyTooLong.arg(limit));
    };
    // A reply is complete with its last line: in SMTP the line whose fourth
    // character is not "-" (RFC 5321 4.2.1), in POP3 the first line.
    for (;;) {
        // end is the offset just past the last whole line looked at. For "250-a", "250 b", each
        // with CR LF, the first line has "-" in fourth place and moves end to 7; the second
        // completes the reply with end at 14.
        qsizetype end = 0;
        bool complete = false;
        while (true) {
            const qsizetype lf = m_readBuffer.indexOf('\n', end);
            if (lf < 0)
                break;
            // The length is counted up to the LF, a CR included.
            if (lf - end > kMaxReplyLine)
                return overflow(kMaxReplyLine);
            const QByteArray line = m_readBuffer.mid(end, lf - end);
            end = lf + 1;
            if (end > kMaxReply)
                return overflow(kMaxReply);
            // A line of fewer than four characters has no place for the "-", so it ends the reply
            // too.
            if (m_popPhase || line.size() < 4 || line[3] != '-') {
                complete = true;
                break;
            }
        }
        if (!complete) {
            // The line still open, and the reply so far, are held to the same limits.
            if (m_readBuffer.size() - end > kMaxReplyLine)
                return overflow(kMaxReplyLine);
            if (m_readBuffer.size() > kMaxReply)
                return overflow(kMaxReply);
            return;
        }
        // The reply leaves the buffer before it is handled, because handleReply may clear the
        // buffer when TLS starts. Replies that arrived together are then taken one after another.
        const QByteArray reply = m_readBuffer.left(end);
        m_readBuffer.remove(0, end);
        handleReply(reply);
        m_waker.wake();
        if (m_readBuffer.isEmpty())
            return;
    }
}

void clsSendMail::handleReply(const QByteArray &replyBytes)
{
    const QString reply = QString::fromLatin1(replyBytes);
    // Three characters are enough for both protocols: "250", "+OK", and "-ER" for POP3's "-ERR".
    const QString code = reply.left(3).toUpper();
    if (m_closing) {
        // Replies still on their way when QUIT went out (to commands of a
        // dialogue that has already failed) change nothing.
        m_replyReceived = true;
        // The flag is still set, since CloseConnection waits for it after QUIT.
        return;
    }
    if (m_startTlsSent) {
        // RFC 3207 4: after "220" the client starts the TLS handshake; whatever
        // the server wrote after that reply in plain text is dropped.
        m_startTlsSent = false;
        if (code == QLatin1String("220")) {
            m_readBuffer.clear();
            // m_replyReceived stays false here: startTls waits for m_encrypted, which onEncrypted
            // sets after the handshake.
            m_socket->startClientEncryption();
        } else {
            queueFailure(reply);
        }
        return;
    }
    if (m_ehloSent) {
        // RFC 5321 4.1.4: a server that does not know EHLO answers it with a
        // 5yz code; the client then greets with HELO.
        m_ehloSent = false;
        // Other answers go on to the general handling below: "250" is read for its offers, and a
        // temporary refusal such as "421" becomes a failure.
        if (code.startsWith(QLatin1Char('5'))) {
            m_ehloRefused = true;
            m_replyReceived = true;
            return;
        }
    }
    if (code == QLatin1String("220") || code == QLatin1String("221") || code == QLatin1String("251")) {
        m_replyReceived = true;
    } else if (code == QLatin1String("250")) {
        m_replyReceived = true;
        if (reply.contains(QLatin1String("auth"), Qt::CaseInsensitive)
            && reply.contains(QLatin1String("login"), Qt::CaseInsensitive))
            m_authLoginOffered = true;
        // "250-STARTTLS" with its CR: mid(4) skips code and separator, and trimmed() removes the
        // CR. The whole rest of the line must match, so the word inside a longer line does not
        // count.
        for (const QString &line : reply.split(QLatin1Char('\n')))
            if (line.mid(4).trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
                m_startTlsOffered = true;
    } else if (code == QLatin1String("235")) {
        // Only the wait for the login ends here; m_replyReceived is left alone.
        m_authAccepted = true;
    } else if (code == QLatin1String("334")) {
        // User name and password are sent only as answers within an AUTH LOGIN dialogue that this
        // client began.
        if (!m_authSent)
            return;
        QString challenge = reply.mid(3).trimmed();
        challenge.remove(QLatin1String("\r\n"));
        // Servers word the challenges differently ("Username:", "User Name"):
        // compared without blanks and case.
        QString decoded = MimeText::DecodeBase64String(challenge).toLower();
        // "User Name:" and "Username:" both come out as "username:".
        decoded.remove(QLatin1Char(' '));
        if (decoded.contains(QLatin1String("username"))) {
            if (!m_userName.isEmpty())
                sendText(MimeText::EncodeBase64Text(m_userName).toLatin1() + "\r\n");
        } else if (decoded.contains(QLatin1String("password"))) {
            if (!m_password.isEmpty())
                sendText(MimeText::EncodeBase64Text(m_password).toLatin1() + "\r\n");
        } else {
            // An unknown challenge gets no login data; "*" on its own line cancels the exchange
            // (RFC 4954 4).
            sendText("\r\n*\r\n");
        }
    } else if (code == QLatin1String("354")) {
        m_dataReady = true;
    } else if (code == QLatin1String("211") || code == QLatin1String("214")) {
        // help and status replies: nothing to do
    } else if (code == QLatin1String("+OK")) {
        // After STLS the step stays at 0 and nothing is sent yet; onEncrypted goes on with USER
        // when the connection is secured.
        if (m_popStlsSent) {
            m_popStlsSent = false;
            m_readBuffer.clear();
            m_socket->startClientEncryption();
            return;
        }
        // Each "+OK" answers the former step and releases the next: the greeting brings USER, then
        // PASS, then QUIT. The answer to QUIT sets m_pop3Done, so the login counts as done only
        // after PASS was accepted.
        switch (m_pop3Step) {
        case 0:
            // The user name must not go out before TLS when it is wanted; a server that refuses
            // STLS answers "-ERR" and the login fails.
            if (m_popWantsStls && !m_encrypted) {
                m_popStlsSent = true;
                sendText("STLS\r\n");
                return;
            }
            sendText("USER " + m_userName.toUtf8() + "\r\n");
            ++m_pop3Step;
            break;
        case 1:
            sendText("PASS " + m_password.toUtf8() + "\r\n");
            ++m_pop3Step;
            break;
        case 2:
            sendText("QUIT\r\n");
            ++m_pop3Step;
            break;
        default:
            m_pop3Done = true;
            m_pop3Step = 0;
            break;
        }
    } else if (code == QLatin1String("-ER")) {
        m_pop3Done = false;
        m_pop3Step = 0;
        queueFailure(reply);
    } else {
        // Codes not listed above, the 4yz and 5yz refusals among them, fail the session with the
        // server's own words as the error text.
        queueFailure(reply);
    }
}

void clsSendMail::onEncrypted()
{
    m_encrypted = true;
    if (m_implicitTls)
        m_connected = true;
    // POP3 after STLS: the login goes on over the secured connection.
    if (m_popPhase && m_popWantsStls && m_pop3Step == 0) {
        // A server sends no new greeting after STLS, so no "+OK" would bring on this step. Step 1
        // makes the next "+OK" send the password.
        sendText("USER " + m_userName.toUtf8() + "\r\n");
        m_pop3Step = 1;
    }
    m_waker.wake();
}

// Nothing tells the socket to ignore the errors, so the handshake fails after this. m_sslErrorSeen
// keeps onSocketError from reporting that failure a second time.
void clsSendMail::onSslErrors()
{
    QStringList texts;
    for (const QSslError &e : m_socket->sslHandshakeErrors())
        texts << e.errorString();
    m_sslErrorSeen = true;
    queueFailure(kUntrusted + texts.join(QLatin1String("; ")));
}

void clsSendMail::onSocketError()
{
    const auto error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        m_connected = false;
        // A server that hangs up is a failure only in the middle of a dialogue; after our own
        // close, an earlier failure or a finished POP3 login it is expected.
        if (m_busy && !m_closing && !m_aborted && !(m_popPhase && m_pop3Done))
            queueFailure(m_socket->errorString());
        m_waker.wake();
        return;
    }
    if (m_closing || (m_sslErrorSeen && error == QAbstractSocket::SslHandshakeFailedError))
        return;
    queueFailure(m_socket->errorString());
}

void clsSendMail::onSendProgress(qint64 bytes)
{
    m_progressSeen = true;
    m_bytesSent += bytes;
    int percent = 0;
    // Half the size is added to round to the nearest percent: 1250 of 2000 bytes gives (125000 +
    // 1000) / 2000 = 63. The size is an estimate and may be passed, hence the cap at 100; without
    // an estimate the value stays 0.
    if (m_estimatedSize > 0)
        percent = int(std::min<qint64>(100, (m_bytesSent * 100 + m_estimatedSize / 2) / m_estimatedSize));
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        if (socketConnected())
            emit Progress(percent);
    }
    // Under TLS, bytes may have left the plain buffer and still wait in encrypted form, so both
    // buffers are counted.
    m_bytesPending = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    m_waker.wake();
}

// ---------------------------------------------------------------- connecting

bool clsSendMail::openSocket(const QString &host, quint16 port, bool implicitTls)
{
    // Set before connecting, because the slots for connected and encrypted decide by it when
    // m_connected may turn true.
    m_implicitTls = implicitTls;
    m_encrypted = false;
    m_sslErrorSeen = false;
    m_replyOverflow = false;
    m_readBuffer.clear();
    // A further attempt follows only a wait that ran out. A socket error, such as a refused
    // connection, sets m_aborted and ends the loop.
    for (int attempt = 0; attempt < m_connectRetry; ++attempt) {
        if (socketConnected() && (!implicitTls || m_encrypted)) {
            m_connected = true;
            break;
        }
        m_connected = false;
        // A socket that is still connecting is left to go on, and this round just waits for it.
        if (socketClosed()) {
            if (implicitTls)
                m_socket->connectToHostEncrypted(host, port);
            else
                m_socket->connectToHost(host, port);
        }
        if (WaitForFlag(m_connected, m_connectTimeout, false))
            break;
        if (m_aborted)
            return false;
        // Drops the attempt that hangs, so that the next round finds a closed socket and connects
        // afresh.
        m_socket->abort();
        MailWait::letEventsRun();
    }
    // Also reached when the attempts are used up without a connection. The callers notice the
    // missing greeting or login and report the timeout themselves.
    return true;
}

// Logs in to the POP3 server and out again, for mail hosts that accept mail from an address that
// has just done so. False means the failure has already been reported.
bool clsSendMail::popBeforeSmtp()
{
    emit Status(QStringLiteral("Connecting to POP3 Server (") + m_pop3Host + QStringLiteral(")..."));
    m_aborted = false;
    m_connected = false;
    m_pop3Done = false;
    m_pop3Step = 0;
    m_popStlsSent = false;
    if (m_pop3Host.isEmpty()) {
        addError(kBadPopHost);
        RaiseFailure();
        return false;
    }
    const bool implicitTls = m_secureMode == SecureImplicitTls;
    // STLS is used when the mode demands it, or in the automatic mode when a plain login is not
    // allowed. Automatic with plain logins allowed therefore sends the login without STLS.
    m_popWantsStls = !implicitTls && m_secureMode != SecureNone
                     && (m_secureMode == SecureStartTls || !m_allowPlainLogin);
    // Refused before connecting, since neither encryption nor a plain login is permitted.
    if (m_secureMode == SecureNone && !m_allowPlainLogin) {
        addError(kPlainLogin);
        RaiseFailure();
        return false;
    }
    // From here to the close, onDataArrival takes each line as a whole reply, by POP3's rule.
    m_popPhase = true;
    const quint16 port = implicitTls ? 995 : m_pop3Port;
    bool ok = openSocket(m_pop3Host, port, implicitTls);
    if (ok && !m_aborted)
        WaitForFlag(m_pop3Done, m_connectTimeout, false);
    // The result is taken before closing, while events can still change the member. m_closing then
    // keeps the end of this connection from counting as an error.
    const bool done = m_pop3Done;
    m_closing = true;
    m_socket->close();
    MailWait::letEventsRun();
    m_closing = false;
    m_popPhase = false;
    // A failure queued during the login is raised now, before m_aborted and the result are judged.
    flushFailure();
    if (!ok || m_aborted)
        return false;
    if (!done) {
        ReportTimeout();
        return false;
    }
    emit Status(QStringLiteral("POP3 Authentication Successful..."));
    return true;
}

// Without an offer from the server, the session goes on unencrypted unless TLS is required. With
// an offer, a handshake that fails ends the session in both cases.
bool clsSendMail::startTls(bool required)
{
    if (!m_startTlsOffered) {
        if (!required)
            return true;
        addError(kNoStartTls);
        RaiseFailure();
        return false;
    }
    emit Status(QStringLiteral("Securing Connection..."));
    // The flag goes up before the command, so that the next "220" is read as the go-ahead for TLS
    // and not as a greeting.
    m_startTlsSent = true;
    sendText("STARTTLS\r\n");
    if (!WaitForFlag(m_encrypted, m_connectTimeout, true))
        return false;
    if (m_aborted)
        return false;
    // RFC 3207 4.2: what the server said before TLS is forgotten; greet again.
    m_replyReceived = false;
    m_authLoginOffered = false;
    m_startTlsOffered = false;
    QString domain = m_from.mid(m_from.indexOf(QLatin1Char('@')) + 1);
    sendLine(QStringLiteral("EHLO ") + domain);
    // The new answer fills in the login offer again, which ConnectToServer reads next.
    return WaitForFlag(m_replyReceived, m_connectTimeout, true) && !m_aborted;
}

bool clsSendMail::ConnectToServer()
{
    // An open connection is used again as it stands, with no new greeting or login.
    if (socketConnected() && !m_popPhase)
        return true;
    if (!socketClosed()) {
        m_socket->abort();
        MailWait::letEventsRun();
    }
    if (m_smtpHost.isEmpty()) {
        // The host found stays in m_smtpHost, so later connects do not ask again.
        m_smtpHost = MXQuery(QString());
        if (m_smtpHost.isEmpty()) {
            addError(kBadSmtpHost);
            RaiseFailure();
            return false;
        }
    }
    if (m_usePopAuthentication && !popBeforeSmtp())
        return false;

    // The reset stands after the POP3 login, which uses some of the same flags, and before the
    // connect, since the greeting may arrive while openSocket is still waiting.
    m_replyReceived = m_dataReady = m_authLoginOffered = m_authAccepted = false;
    m_startTlsOffered = m_startTlsSent = m_authSent = false;
    m_aborted = m_connected = false;
    if (!socketClosed()) {
        m_socket->abort();
        MailWait::letEventsRun();
    }
    // In the automatic mode port 465 means TLS from the first byte; on other ports STARTTLS is
    // tried later.
    const bool implicitTls = m_secureMode == SecureImplicitTls
                             || (m_secureMode == SecureAutomatic && m_smtpPort == 465);
    emit Status(QStringLiteral("Connecting to SMTP Server (") + m_smtpHost + QStringLiteral(")..."));
    if (!openSocket(m_smtpHost, quint16(m_smtpPort), implicitTls))
        return false;

    // Waits for the "220" greeting. The flag is not cleared first, because the greeting may
    // already be in.
    WaitForFlag(m_replyReceived, m_connectTimeout, false);
    if (m_aborted)
        return false;
    if (!(socketConnected() && m_replyReceived && m_connected)) {
        ReportTimeout();
        return false;
    }

    emit Status(QStringLiteral("Initializing Communications..."));
    // Always EHLO, so that the server can offer STARTTLS whether or not a
    // login follows; a server that refuses EHLO is greeted with HELO.
    m_replyReceived = false;
    m_ehloRefused = false;
    // Raised only around this one command, so that a 5yz reply to a later command is a failure and
    // not taken for a server without EHLO.
    m_ehloSent = true;
    const qsizetype at = m_from.indexOf(QLatin1Char('@'));
    const QString domain = at >= 0 ? m_from.mid(at + 1) : m_from;
    sendLine(QStringLiteral("EHLO ") + domain);
    const bool greeted = WaitForFlag(m_replyReceived, m_connectTimeout, true);
    m_ehloSent = false;
    if (!greeted || m_aborted)
        return false;
    if (m_ehloRefused) {
        m_replyReceived = false;
        sendLine(QStringLiteral("HELO ") + domain);
        if (!WaitForFlag(m_replyReceived, m_connectTimeout, true) || m_aborted)
            return false;
    }

    // This comes before the login, so that user name and password go over the secured connection
    // whenever there is one.
    if (!m_encrypted && m_secureMode != SecureNone && !startTls(m_secureMode == SecureStartTls))
        return false;

    if (!m_useAuthentication)
        return true;
    // A server that offers no login is sent none, encrypted or not.
    if (!m_authLoginOffered) {
        emit Status(QStringLiteral("Login Not Supported by Host, Continuing..."));
        return true;
    }
    // A login was asked for and offered, but may not be sent in the clear; the connect fails here,
    // before AUTH LOGIN goes out.
    if (!m_encrypted && !m_allowPlainLogin) {
        addError(kPlainLogin);
        RaiseFailure();
        return false;
    }
    emit Status(QStringLiteral("Sending Login Authentication..."));
    m_authSent = true;
    // SASL mechanism names are upper case (RFC 4422 3.1); servers that compare
    // them exactly refuse "Login".
    sendText("AUTH LOGIN\r\n");
    // handleReply answers the server's challenges during this wait. The limit is five seconds,
    // whatever the connect timeout is. Clearing m_authSent afterwards makes a late challenge go
    // unanswered.
    const bool accepted = WaitForFlag(m_authAccepted, 5, false);
    m_authSent = false;
    if (accepted && !m_aborted) {
        emit Status(QStringLiteral("Host Login OK!"));
        return true;
    }
    // A login the server did not accept in time ends the send with this
    // status alone; the connection stays open until the next close. The
    // caller tells the user from the missing SendSuccesful.
    emit Status(QStringLiteral("Host Login Failed!"));
    m_aborted = true;
    return false;
}

void clsSendMail::CloseConnection()
{
    if (socketClosed())
        return;
    // Set before anything is sent, so that late replies and the server hanging up do not start a
    // new failure.
    m_closing = true;
    emit Status(QStringLiteral("Closing Connection..."));
    if (socketConnected()) {
        m_replyReceived = false;
        sendText("QUIT\r\n");
        const bool keepAborted = m_aborted;
        m_aborted = false;
        // Waits at most two seconds, and less if the server answers or hangs up first.
        MailWait::waitUntil(*m_clock, &m_waker, 2000, [this] { return m_replyReceived || !socketConnected(); });
        m_aborted = keepAborted;
    }
    m_socket->close();
    // Lets the signals of the close arrive while m_closing is still set.
    MailWait::letEventsRun();
    m_closing = false;
}

#include "moc_clsSendMail.cpp"
