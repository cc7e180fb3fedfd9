/*
 * Puts a scripted accounting package behind AccountingProcessor's factory, so that code asking for
 * a request processor gets one that answers from memory. Apart from authPreferences(), a
 * processor's calls first pass through ScriptedPackage::enter, which logs them and throws any
 * failure queued for that kind of call. After that the connection or ticket is checked where the
 * call needs one, and the package's shared state is read or changed. Processors also share a flag
 * with the package that tells them when it is gone.
 */
#include "testsupport/ScriptedAccounting.h"

#include <QFile>
#include <QRegularExpression>

namespace TestSupport {

using AccountingProcessor::Error;

class ScriptedProcessor : public AccountingProcessor::RequestProcessor, public AccountingProcessor::AuthPreferences
{
public:
    // Holds the package by reference but the flag by shared ownership, so the flag can still be
    // read after the package is destroyed.
    ScriptedProcessor(ScriptedPackage &package, std::shared_ptr<bool> alive)
        : m_package(package), m_alive(std::move(alive))
    {
        ++m_package.m_live;
    }
    ~ScriptedProcessor() override
    {
        if (*m_alive)
            --m_package.m_live;
    }

    QString typeName() const override
    {
        enter(ScriptedPackage::Call::TypeName, QStringLiteral("typeName()"));
        return m_package.typeName;
    }
    AccountingProcessor::AuthPreferences &authPreferences() override { return *this; }
    void putAuthFlags(qint32 flags) override
    {
        // Flags are noted only once enter() returns: a call scripted to fail is logged but leaves
        // no flags behind.
        enter(ScriptedPackage::Call::PutAuthFlags, QStringLiteral("putAuthFlags(%1)").arg(flags));
        m_package.m_authFlags << flags;
    }
    void openConnection(const QString &appId, const QString &appName) override
    {
        enter(ScriptedPackage::Call::OpenConnection,
                        QStringLiteral("openConnection(%1,%2)").arg(appId, appName));
        m_package.m_connectionOpen = true;
    }
    void closeConnection() override
    {
        enter(ScriptedPackage::Call::CloseConnection, QStringLiteral("closeConnection()"));
        m_package.m_connectionOpen = false;
    }
    QString beginSession(const QString &companyFile, int fileMode) override
    {
        enter(ScriptedPackage::Call::BeginSession,
                        QStringLiteral("beginSession(%1,%2)").arg(companyFile).arg(fileMode));
        // Comes after enter(), so a failure scripted for this call wins over the missing
        // connection.
        if (!m_package.m_connectionOpen)
            throw Error(-2147220472, QStringLiteral("No connection is open."));
        m_package.m_sessionOpen = true;
        return m_package.ticket;
    }
    void endSession(const QString &ticket) override
    {
        enter(ScriptedPackage::Call::EndSession, QStringLiteral("endSession(%1)").arg(ticket));
        checkTicket(ticket);
        m_package.m_sessionOpen = false;
    }
    QString currentCompanyFileName(const QString &ticket) override
    {
        enter(ScriptedPackage::Call::CompanyFileName, QStringLiteral("currentCompanyFileName(%1)").arg(ticket));
        checkTicket(ticket);
        return m_package.companyFile;
    }
    QStringList versionsForSession(const QString &ticket) override
    {
        enter(ScriptedPackage::Call::Versions, QStringLiteral("versionsForSession(%1)").arg(ticket));
        checkTicket(ticket);
        return m_package.versions;
    }
    QString processRequest(const QString &ticket, const QString &request) override
    {
        enter(ScriptedPackage::Call::ProcessRequest, QStringLiteral("processRequest(%1)").arg(ticket));
        checkTicket(ticket);
        // Kept as sent, IDs unmasked, and before the answer is looked up, so a request without an
        // answer is recorded too; one with a bad ticket is not.
        m_package.m_requests << request;
        return m_package.answer(request);
    }

private:
    // A processor that outlives its package fails every call, as a processor
    // whose package has quit does.
    void enter(ScriptedPackage::Call call, const QString &logged) const
    {
        // Must come before any use of m_package, whose reference dangles once the flag is false.
        if (!*m_alive)
            throw Error(-2147220458, QStringLiteral("The scripted package is no longer running."));
        m_package.enter(call, logged);
    }
    void checkTicket(const QString &ticket) const
    {
        if (!m_package.m_sessionOpen || ticket != m_package.ticket)
            throw Error(-2147220469, QStringLiteral("The ticket parameter is invalid."));
    }
    ScriptedPackage &m_package;
    std::shared_ptr<bool> m_alive;
};

ScriptedPackage::ScriptedPackage() : m_alive(std::make_shared<bool>(true))
{
    AccountingProcessor::setFactory([this](const QString &id) -> std::unique_ptr<AccountingProcessor::RequestProcessor> {
        // A failure queued for Create is thrown here, before a processor exists, so the live count
        // stays unchanged.
        enter(Call::Create, QStringLiteral("create(%1)").arg(id));
        return std::make_unique<ScriptedProcessor>(*this, m_alive);
    });
}

ScriptedPackage::~ScriptedPackage()
{
    *m_alive = false;
    // The factory's lambda holds this package's address and must not outlast it.
    AccountingProcessor::setFactory({});
}

// Queues `times` copies, each used up by one call of that kind, in the order queued. With times =
// 2 the next two such calls throw and the third goes through; zero queues nothing.
void ScriptedPackage::fail(Call call, qint32 number, const QString &description, int times)
{
    for (int i = 0; i < times; ++i)
        m_failures[int(call)].append(Error(number, description));
}

void ScriptedPackage::addExchange(const QString &request, const QString &response)
{
    m_exchanges.append({maskMessageSetIds(request), response});
}

void ScriptedPackage::addExchangeFiles(const QString &folder, const QString &name)
{
    auto read = [&](const QString &suffix) {
        QFile f(folder + QLatin1Char('/') + name + suffix);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(-1, QStringLiteral("Missing recorded exchange ") + f.fileName());
        return QString::fromUtf8(f.readAll());
    };
    // Both files are read before anything is added, so a missing one leaves the exchanges as they
    // were. The request is trimmed, but incoming ones are not: outer blanks there prevent a match.
    addExchange(read(QStringLiteral(".request.xml")).trimmed(), read(QStringLiteral(".response.xml")));
}

// Gives every message set ID the same value, so newMessageSetID="A1" and newMessageSetID="B2"
// compare equal. All other text must match exactly.
QString ScriptedPackage::maskMessageSetIds(const QString &text)
{
    static const QRegularExpression id(QStringLiteral("newMessageSetID=\"[^\"]*\""));
    QString out = text;
    return out.replace(id, QStringLiteral("newMessageSetID=\"X00000000T000000\""));
}

void ScriptedPackage::enter(Call call, const QString &logged)
{
    // Logged before the throw, so failed calls appear in the log as well.
    m_calls << logged;
    QList<Error> &pending = m_failures[int(call)];
    if (!pending.isEmpty())
        throw pending.takeFirst();
}

// Tries recorded exchanges, then the queue, then the responder. Exchanges are not used up: a
// repeated request gets the same response, and the first of two equal ones wins. Queued answers
// serve once each.
QString ScriptedPackage::answer(const QString &request)
{
    if (!m_exchanges.isEmpty()) {
        const QString masked = maskMessageSetIds(request);
        for (const auto &exchange : std::as_const(m_exchanges))
            if (exchange.first == masked)
                return exchange.second;
    }
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    if (responder)
        return responder(request);
    throw Error(-2147220445, QStringLiteral("The scripted package has no answer for this request."));
}

}
