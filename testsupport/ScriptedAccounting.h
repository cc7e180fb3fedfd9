#pragma once

#include "platform/accounting/RequestProcessor.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace TestSupport {

// A stand-in for the accounting package behind its request processor. While it
// lives, AccountingProcessor::create() hands out processors that talk to it.
// It answers requests from recorded exchanges (matched with their message-set
// identifiers masked), from a queue of responses, or from a function; it fails
// chosen calls with chosen errors; and it records every call and request.
class ScriptedPackage
{
public:
    enum class Call {
        Create, TypeName, PutAuthFlags, OpenConnection, CloseConnection, BeginSession, EndSession,
        CompanyFileName, Versions, ProcessRequest
    };

    ScriptedPackage();
    ~ScriptedPackage();
    ScriptedPackage(const ScriptedPackage &) = delete;
    ScriptedPackage &operator=(const ScriptedPackage &) = delete;

    // What the package is.
    QString typeName = QStringLiteral("IRequestProcessor4");
    QStringList versions = {QStringLiteral("1.0"), QStringLiteral("2.0"), QStringLiteral("13.0")};
    QString companyFile = QStringLiteral("C:\\Company\\Shop.qbw");
    QString ticket = QStringLiteral("{ticket-1}");

    // The next `times` calls of that kind raise the error.
    void fail(Call call, qint32 number, const QString &description, int times = 1);

    // A recorded exchange: a request that, once its message-set identifier is
    // masked, equals `request` is answered with `response`.
    void addExchange(const QString &request, const QString &response);
    // Loads <name>.request.xml and <name>.response.xml from a folder.
    void addExchangeFiles(const QString &folder, const QString &name);
    // Answers for requests that match no exchange, first in first out.
    void queueResponse(const QString &response) { m_queue.append(response); }
    // Answers every other request.
    std::function<QString(const QString &request)> responder;

    // The calls made, in order, as "name(arguments)".
    const QStringList &calls() const { return m_calls; }
    // The request texts received, in order.
    const QStringList &requests() const { return m_requests; }
    QList<qint32> authFlags() const { return m_authFlags; }
    bool connectionOpen() const { return m_connectionOpen; }
    bool sessionOpen() const { return m_sessionOpen; }
    // Processor objects created and not yet released.
    int liveProcessors() const { return m_live; }
    void clearLog() { m_calls.clear(); m_requests.clear(); }

    // The text with every newMessageSetID attribute value replaced by X00000000T000000.
    static QString maskMessageSetIds(const QString &text);

private:
    friend class ScriptedProcessor;
    void enter(Call call, const QString &logged);
    QString answer(const QString &request);

    QHash<int, QList<AccountingProcessor::Error>> m_failures;
    QList<QPair<QString, QString>> m_exchanges;
    QStringList m_queue;
    QStringList m_calls;
    QStringList m_requests;
    QList<qint32> m_authFlags;
    bool m_connectionOpen = false;
    bool m_sessionOpen = false;
    int m_live = 0;
    std::shared_ptr<bool> m_alive;
};

}
