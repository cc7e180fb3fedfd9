#pragma once
// Records what a mail client reports during a send.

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

}
