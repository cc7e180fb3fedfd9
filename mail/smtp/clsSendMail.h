#pragma once
// clsSendMail: the program's own SMTP client (RFC 5321), with POP3 login
// before sending (RFC 1939), AUTH LOGIN (RFC 4954), STARTTLS (RFC 3207 and
// RFC 2595) and TLS from the first byte (RFC 8314), the mail exchanger lookup
// when no host is set, and the message layout of MimeText.h.
//
// Life of a send:
//   Send() checks the addresses and the other inputs (each failure a message
//   in the error list), connects (POP3 first when asked, then the SMTP
//   greeting, EHLO (HELO when the server refuses it), STARTTLS when offered,
//   AUTH LOGIN), sends the envelope, the
//   header, the body and the attachments, and ends with exactly one of
//   SendSuccesful and SendFailed (the messages, each followed by CR LF).
//   Status gives a line of progress text at each step, Progress the percent
//   of the estimated size sent.
//
// The replies of the server are read by the socket handlers while Send()
// waits: every wait runs the event loop (MailClock.h), so the window system
// stays live during a send. The handlers talk to the waits only through the
// flags below. A failure found in a handler is raised from the wait that
// notices it, never from inside the handler.
//
// A login (AUTH LOGIN, the POP3 password) goes only over an encrypted
// connection unless allowPlainLogin is set; the server's certificate is
// checked against the system's authorities and the host name.

#include "mail/smtp/MailClock.h"
#include "mail/smtp/MailHosts.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QSslSocket;

class clsSendMail : public QObject
{
    Q_OBJECT

public:
    // How the connection to the servers is secured.
    enum SecureMode {
        // Port 465: TLS from the start; any other port: STARTTLS when the
        // server offers it in its EHLO reply.
        SecureAutomatic = 0,
        // STARTTLS, and a failure when the server does not offer it.
        SecureStartTls = 1,
        // TLS from the start (SMTP port 465, POP3 port 995).
        SecureImplicitTls = 2,
        // Never encrypted.
        SecureNone = 3,
    };

    explicit clsSendMail(QObject *parent = nullptr);
    ~clsSendMail() override;

    // Properties, each a read and a write.
    bool AsHTML() const { return m_asHtml; }
    void setAsHTML(bool value) { m_asHtml = value; }
    QString Attachment() const { return joinList(m_attachPaths); }
    void setAttachment(const QString &value);
    QString BccRecipient() const { return joinList(m_bccList); }
    void setBccRecipient(const QString &value);
    QString CcDisplayName() const { return joinList(m_ccNames); }
    void setCcDisplayName(const QString &value) { m_ccNames = CleanList(splitList(value)); }
    QString CcRecipient() const { return joinList(m_ccList); }
    void setCcRecipient(const QString &value);
    int ConnectRetry() const { return m_connectRetry; }
    void setConnectRetry(int value);
    int ConnectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int value);
    QString ContentBase() const { return m_contentBase; }
    void setContentBase(const QString &value);
    QString Delimiter() const { return m_delimiter; }
    void setDelimiter(const QString &value);
    int EmailAddressValidation() const { return m_emailValidation; }
    void setEmailAddressValidation(int value);
    int EncodeType() const { return m_encodeType; }
    void setEncodeType(int value);
    QString from() const { return m_from; }
    void setFrom(const QString &value);
    QString FromDisplayName() const { return m_fromDisplayName; }
    void setFromDisplayName(const QString &value);
    int MaxRecipients() const { return m_maxRecipients; }
    void setMaxRecipients(int value);
    QString Message() const { return m_message; }
    void setMessage(const QString &value);
    int MessageTimeout() const { return m_messageTimeout; }
    void setMessageTimeout(int value);
    QString Password() const { return m_password; }
    void setPassword(const QString &value) { m_password = value; }
    bool PersistentSettings() const { return m_persistent; }
    void setPersistentSettings(bool value);
    int Priority() const { return m_priority; }
    void setPriority(int value);
    bool Receipt() const { return m_receipt; }
    void setReceipt(bool value) { m_receipt = value; }
    QString Recipient() const { return joinList(m_toList); }
    void setRecipient(const QString &value);
    QString RecipientDisplayName() const { return joinList(m_toNames); }
    void setRecipientDisplayName(const QString &value) { m_toNames = CleanList(splitList(value)); }
    QString ReplyToAddress() const { return m_replyTo; }
    void setReplyToAddress(const QString &value) { m_replyTo = value.trimmed(); }
    QString POP3Host() const { return m_pop3Host; }
    void setPOP3Host(const QString &value);
    QString SMTPHost() const { return m_smtpHost; }
    void setSMTPHost(const QString &value);
    int SMTPHostValidation() const { return m_hostValidation; }
    void setSMTPHostValidation(int value);
    int SMTPPort() const { return m_smtpPort; }
    void setSMTPPort(int value);
    QString Subject() const { return m_subject; }
    void setSubject(const QString &value) { m_subject = value; }
    bool UseAuthentication() const { return m_useAuthentication; }
    void setUseAuthentication(bool value);
    bool UsePopAuthentication() const { return m_usePopAuthentication; }
    void setUsePopAuthentication(bool value);
    QString UserName() const { return m_userName; }
    void setUserName(const QString &value);

    // Methods.
    bool Connect();
    void Disconnect();
    QString GetContentType(const QString &fileName, const QString &defaultType) const;
    QString GetIPAddress(const QString &host);
    QString GetIPHost() const;
    bool IsValidEmailAddress(const QString &address) const;
    QString MXQuery(const QString &domain);
    // The reachability test of a host: one ICMP echo (MailHosts::EchoTest).
    // address becomes the address that answered; dataSize is the size of
    // the data that came back ("32 bytes") and dataMatch whether it is the
    // data sent. Where the system allows no ICMP socket, a TCP connection to
    // the SMTP port stands in (the POP3 host's test connects to the POP3
    // port), dataSize says so and dataMatch is false, as no data travels.
    bool Ping(QString &address, QString &travelTime, QString &dataSize, bool &dataMatch);
    void Send();
    void Shutdown() {}
    QString DecodeBase64String(const QString &text) const;

    // Securing the connection (not kept among the persistent settings).
    SecureMode secureConnection() const { return m_secureMode; }
    void setSecureConnection(SecureMode mode) { m_secureMode = mode; }
    bool allowPlainLogin() const { return m_allowPlainLogin; }
    void setAllowPlainLogin(bool allow) { m_allowPlainLogin = allow; }
    // Authorities trusted besides the system's (a company's own server).
    void addTrustedCertificates(const QList<QSslCertificate> &certificates);

    // The clock of the waits, and the mail exchanger lookup (its resolver
    // settings and time limits); tests set both.
    void setClock(MailClock *clock);
    MailHosts::MxLookup &mxLookup() { return m_mx; }
    // The POP3 port when not secured from the start (110), for tests.
    void setPop3Port(quint16 port) { m_pop3Port = port; }
    // The messages gathered since the last failure, in the order added.
    QStringList errorList() const { return m_errorList; }

    // The application name under which the settings are kept.
    static QString settingsSection();

signals:
    void SendSuccesful();
    void SendFailed(const QString &explanation);
    void Status(const QString &text);
    void Progress(int percent);

private:
    // Lists.
    QStringList splitList(const QString &text) const;
    QString joinList(const QStringList &list) const { return list.join(m_delimiter); }
    static QStringList CleanList(const QStringList &list);
    void ValidateAddressList(const QString &list, const QString &message);
    bool hostPasses(QString &host, quint16 port);

    // Error list.
    void addError(const QString &text);
    void removeError(const QString &text);
    void RaiseFailure();
    void ReportTimeout();
    void queueFailure(const QString &text);
    void flushFailure();

    // Settings.
    QString ReadPersistentSetting(const QString &key, const QString &defaultValue) const;
    void SavePersistentSetting(const QString &key, const QString &value);
    void saveNumber(const QString &key, int value);

    // Connection.
    bool ConnectToServer();
    bool popBeforeSmtp();
    bool openSocket(const QString &host, quint16 port, bool implicitTls);
    bool startTls(bool again);
    void CloseConnection();
    bool socketConnected() const;
    bool socketClosed() const;
    bool WaitForFlag(const bool &flag, int seconds, bool reportTimeout);
    void sendText(const QByteArray &bytes);
    void sendLine(const QString &line);

    // Socket handlers.
    void onDataArrival();
    void handleReply(const QByteArray &reply);
    void onSendProgress(qint64 bytes);
    void onSocketError();
    void onEncrypted();
    void onSslErrors();

    // Message.
    qint64 EstimateMessageSize() const;
    QString addressValue(const QStringList &addresses, const QStringList &names) const;
    QString senderText() const;
    bool SendFileData(const QString &path, int mode);
    void sendOneMessage();

    // Properties.
    bool m_asHtml = false;
    QStringList m_attachPaths, m_attachNames;
    QList<bool> m_attachEmbedded;
    int m_attachCount = 0;
    qint64 m_attachBytes = 0;
    int m_attachNameChars = 0;
    QStringList m_toList, m_toNames, m_ccList, m_ccNames, m_bccList;
    int m_connectRetry = 4;
    int m_connectTimeout = 40;
    QString m_contentBase;
    QString m_delimiter = QStringLiteral(";");
    int m_emailValidation = 1;
    int m_encodeType = 0;
    QString m_from, m_fromDisplayName;
    int m_maxRecipients = 100;
    QString m_message;
    bool m_eightBit = false;
    int m_messageTimeout = 60;
    QString m_password;
    bool m_persistent = false;
    int m_priority = 3;
    QString m_priorityWord;
    bool m_receipt = false;
    QString m_replyTo;
    QString m_pop3Host, m_smtpHost;
    int m_hostValidation = 3;
    int m_smtpPort = 25;
    QString m_subject;
    bool m_useAuthentication = false;
    bool m_usePopAuthentication = false;
    QString m_userName;
    SecureMode m_secureMode = SecureAutomatic;
    bool m_allowPlainLogin = false;
    quint16 m_pop3Port = 110;

    // State of one exchange.
    QStringList m_errorList;
    bool m_replyReceived = false, m_dataReady = false, m_authLoginOffered = false, m_authAccepted = false;
    bool m_startTlsOffered = false, m_startTlsSent = false, m_encrypted = false, m_implicitTls = false;
    bool m_connected = false, m_aborted = false, m_keepOpen = false, m_failurePending = false;
    bool m_popPhase = false, m_popStlsSent = false, m_popWantsStls = false, m_pop3Done = false;
    bool m_authSent = false, m_closing = false, m_busy = false, m_sslErrorSeen = false;
    bool m_ehloSent = false, m_ehloRefused = false, m_replyOverflow = false;
    int m_pop3Step = 0;
    qint64 m_bytesSent = 0, m_bytesPending = 0, m_estimatedSize = 0;
    bool m_progressSeen = false;
    int m_lastPercent = 0;
    QString m_timeZoneText;
    QByteArray m_readBuffer;
    QString m_bodyCharset = QStringLiteral("iso-8859-1");

    QSslSocket *m_socket = nullptr;
    MailWaker m_waker;
    MailClock *m_clock = &defaultMailClock();
    MailHosts::MxLookup m_mx;
};
