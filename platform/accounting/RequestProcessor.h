#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

// The accounting package's XML request processor: the object through which the
// program opens a connection and a session with the package and hands it one
// request text at a time. Only the calls the accounting link makes are here.
//
// The package and its processor run on its own desktop platform only; on this
// one no processor is installed, and create() fails as an object that cannot
// be created (error 429). Tests install a factory of their own.
namespace AccountingProcessor {

// An error the processor raises: its number (an HRESULT or a runtime error
// number, signed) and its description.
class Error : public std::exception
{
public:
    Error(qint32 number, QString description);
    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint32 m_number;
    QString m_description;
    QByteArray m_what;
};

// The number create() raises when no processor is registered under the name.
inline constexpr qint32 CannotCreateObject = 429;

// The authorisation preferences of processors that take them.
class AuthPreferences
{
public:
    virtual ~AuthPreferences() = default;
    virtual void putAuthFlags(qint32 flags) = 0;
};

// One processor object. Every call may throw Error.
class RequestProcessor
{
public:
    virtual ~RequestProcessor() = default;

    // The name of the object's interface type ("IRequestProcessor4" for
    // processors that accept authorisation preferences).
    virtual QString typeName() const = 0;
    // Only for processors whose typeName() is "IRequestProcessor4".
    virtual AuthPreferences &authPreferences() = 0;

    virtual void openConnection(const QString &appId, const QString &appName) = 0;
    virtual void closeConnection() = 0;
    // Returns the session ticket.
    virtual QString beginSession(const QString &companyFile, int fileMode) = 0;
    virtual void endSession(const QString &ticket) = 0;

    virtual QString currentCompanyFileName(const QString &ticket) = 0;
    // The request versions the session accepts, oldest first.
    virtual QStringList versionsForSession(const QString &ticket) = 0;
    // Hands over one request text and returns the package's response text.
    virtual QString processRequest(const QString &ticket, const QString &request) = 0;
};

using Factory = std::function<std::unique_ptr<RequestProcessor>(const QString &programmaticId)>;

// Creates the processor registered under the programmatic identifier; throws
// Error when none can be created.
std::unique_ptr<RequestProcessor> create(const QString &programmaticId);

// Installs what create() uses (an empty function restores the default, which
// fails with CannotCreateObject).
void setFactory(Factory factory);

}
