#pragma once
// Records what a mail client reports during a send, and fills a client with
// the inputs most tests share.

#include "mail/smtp/clsSendMail.h"

#include <QList>
#include <QStringList>

namespace MailTest {

struct Recorder
{
    QStringList statuses;
    QStringList failures;
    QList<int> progress;
    int successes = 0;

    explicit Recorder(clsSendMail &client)
    {
        QObject::connect(&client, &clsSendMail::Status, &client, [this](const QString &s) { statuses << s; });
        QObject::connect(&client, &clsSendMail::SendFailed, &client, [this](const QString &s) { failures << s; });
        QObject::connect(&client, &clsSendMail::Progress, &client, [this](int p) { progress << p; });
        QObject::connect(&client, &clsSendMail::SendSuccesful, &client, [this] { ++successes; });
    }
    bool progressEndsAt100() const
    {
        for (int i = 1; i < progress.size(); ++i)
            if (progress[i] < progress[i - 1])
                return false;
        return !progress.isEmpty() && progress.last() == 100;
    }
};

// A sender, a recipient, a subject and a text that pass every check, for
// the SMTP server on port of 127.0.0.1.
inline void fillBasics(clsSendMail &c, quint16 port)
{
    c.setSMTPHost(QStringLiteral("127.0.0.1"));
    c.setSMTPPort(port);
    c.setFrom(QStringLiteral("shop@tarvik.example.com"));
    c.setRecipient(QStringLiteral("ann@customer.example.com"));
    c.setSubject(QStringLiteral("Invoice 1001"));
    c.setMessage(QStringLiteral("Dear Ann,\nplease find the invoice attached.\n"));
}

// AUTH LOGIN as "shop" with the password.
inline void useLogin(clsSendMail &c, const QString &password, bool allowPlain)
{
    c.setUseAuthentication(true);
    c.setUserName(QStringLiteral("shop"));
    c.setPassword(password);
    c.setAllowPlainLogin(allowPlain);
}

}
