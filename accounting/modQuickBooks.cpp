/*
 * Carries the conversation with QuickBooks: it opens and closes the session, wraps and sends
 * request texts, and turns the answers into records, field values or message boxes.
 * QbRequestProcessor and QbTicket are set by StartQuickBooksSession and used by the calls that
 * follow, until EndQuickBooksSession drops the processor. An answer from SendRequest goes either
 * to ParseQueryResponse, which fills the shared Collections, or to CheckResponseStatus, which
 * returns one field. Processor errors are mostly caught here and shown, so callers test a Boolean
 * or an empty text; GetCompanyFileName and GetCountryEdition let them through.
 */
#include "accounting/modQuickBooks.h"

#include "core/AppState.h"
#include "core/FileRoutines.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QRandomGenerator>

namespace modQuickBooks {

namespace {

// The static inside the function is constructed at first use, so the clock can be set even while
// other static objects are still being initialized. The reference lets setClock() replace it in
// place.
std::function<QDateTime()> &clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// Kept the same way as the clock; while it is empty, randomFraction() uses the system generator.
RandomSource &randomFunction()
{
    static RandomSource random;
    return random;
}

const QString CrLf = QStringLiteral("\r\n");

}

void setClock(std::function<QDateTime()> clock)
{
    clockFunction() = std::move(clock);
}

QDateTime currentDateTime()
{
    // The stored function is looked up at each call, so a change by setClock() takes effect at
    // once.
    const auto &clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setRandomSource(RandomSource random)
{
    randomFunction() = std::move(random);
}

double randomFraction()
{
    const auto &random = randomFunction();
    // The system generator gives values from 0 up to but not including 1.
    return random ? random() : QRandomGenerator::global()->generateDouble();
}

// ----- session ---------------------------------------------------------------------------------------------------

bool StartQuickBooksSession()
{
    using AccountingProcessor::Error;
    try {
        QbRequestProcessor = AccountingProcessor::create(ProcessorProgrammaticId);
        // The authorization flags are set only on a processor that reports this interface name,
        // and before the connection is opened.
        if (QbRequestProcessor->typeName() == QLatin1String("IRequestProcessor4"))
            QbRequestProcessor->authPreferences().putAuthFlags(15);
        QbRequestProcessor->openConnection(QStringLiteral("SimpleQuery"), QStringLiteral("RO Roderavu Radizizu Vav"));
        QbTicket = QbRequestProcessor->beginSession(QString(), 2);
        return true;
    } catch (const Error &e) {
        // The codes are compared as signed 32-bit numbers, which is why the constants in the
        // header are cast to qint32.
        if (e.number() == ErrorNotRunning) {
            Dialogs::MsgBox(QStringLiteral("You must have QuickBooks running with the company") + CrLf
                                + QStringLiteral("file open to use this program."),
                            Dialogs::OkOnly, Module1::AppTitle);
        } else if (e.number() == ErrorSingleUser) {
            Dialogs::MsgBox(QStringLiteral("This QuickBooks company file is open in single user mode and") + CrLf
                                + QStringLiteral("another application is already accessing it.  Please exit the") + CrLf
                                + QStringLiteral("other application and run this application again."),
                            Dialogs::OkOnly, Module1::AppTitle);
        } else {
            // The number appears signed and in hexadecimal: 0x80040408 shows as -2147220472
            // (80040408). The cast to quint32 gives the unsigned digits. The description is
            // appended after the arg() calls, so a percent sign in it is not taken for a
            // placeholder.
            Dialogs::MsgBox(QStringLiteral("Unable to connect to QuickBooks, HRESULT = %1 (%2) ")
                                    .arg(e.number())
                                    .arg(QString::number(quint32(e.number()), 16).toUpper())
                                + CrLf + CrLf + e.description(),
                            Dialogs::Information, QStringLiteral("StartQuickBooksSession"));
        }
    }
    // Only a failed start gets here, since success returned inside the try. The connection may be
    // open without a session, so it is closed but no session is ended. Dropping the processor
    // restores "no connection", which the other functions test for.
    if (QbRequestProcessor) {
        try {
            QbRequestProcessor->closeConnection();
        } catch (const Error &e) {
            // The connection may never have opened; the processor goes all the same.
            qWarning("Accounting link: closing the connection failed: %s", e.what());
        }
        QbRequestProcessor.reset();
    }
    return false;
}

void EndQuickBooksSession()
{
    // A second call, or one after a failed start, finds no processor and does nothing.
    if (!QbRequestProcessor)
        return;
    try {
        // The session ends before its connection closes, as the ticket belongs to that connection.
        QbRequestProcessor->endSession(QbTicket);
        QbRequestProcessor->closeConnection();
    } catch (const AccountingProcessor::Error &e) {
        // Closing down stops at the first failure and tells the user
        // nothing; the connection goes with the processor.
        qWarning("Accounting link: closing the session failed: %s", e.what());
    }
    // This stands outside the try so that the processor goes after a failure too. QbTicket keeps
    // its old text; the processor pointer is what tells whether a session exists.
    QbRequestProcessor.reset();
}

QString GetCompanyFileName()
{
    if (!QbRequestProcessor)
        return {};
    return QbRequestProcessor->currentCompanyFileName(QbTicket);
}

QString GetCountryEdition()
{
    if (!QbRequestProcessor)
        return {};
    const QStringList versions = QbRequestProcessor->versionsForSession(QbTicket);
    // One entry decides: a list holding "CA2.0" means Canadian, and any other list, even an empty
    // one, gives "US".
    return versions.contains(QStringLiteral("CA2.0")) ? QStringLiteral("Canadian") : QStringLiteral("US");
}

// ----- envelope, transport, status -------------------------------------------------------------------------------

QString GetHostQbxmlVersion(AccountingProcessor::RequestProcessor *processor, const QString &ticket)
{
    try {
        // Errors thrown here land in the catch below, so a missing processor or an empty list ends
        // in a message and "" just as a failing call does.
        if (!processor)
            throw AccountingProcessor::Error(91, QStringLiteral("There is no open session with the accounting package."));
        const QStringList versions = processor->versionsForSession(ticket);
        // This test has to precede last(), which must not be called on an empty list.
        if (versions.isEmpty())
            throw AccountingProcessor::Error(9, QStringLiteral("The accounting package offers no request version "
                                                               "for this session."));
        return versions.last();
    } catch (const AccountingProcessor::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::OkOnly, Module1::AppTitle);
        return {};
    }
}

QString AddQbxmlProlog(const QString &version, const QString &body)
{
    bool isNumber = false;
    const double value = version.trimmed().toDouble(&isNumber);
    isNumber = isNumber && std::isfinite(value);
    QString line;
    // "13.0" is a number from 2 up and "CA3.0" is no number; both are declared as they stand.
    if (!isNumber || value >= 2) {
        QString quoted = version;
        // The ampersand is replaced first; otherwise the one in a fresh &quot; would be escaped
        // again.
        quoted.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
        quoted.replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
        line = QStringLiteral("<?qbxml version=\"%1\"?>").arg(quoted);
    } else if (version == QLatin1String("1.0")) {
        line = QStringLiteral("<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.0//EN'>");
    } else if (version == QLatin1String("1.1")) {
        line = QStringLiteral("<!DOCTYPE QBXML PUBLIC '-//INTUIT//DTD QBXML QBD 1.1//EN' "
                              "'http://developer.intuit.com'>");
    } else {
        line = QStringLiteral("<?qbxml version=\"7.0\"?>");
    }
    return QStringLiteral("<?xml version=\"1.0\"?>") + CrLf + line + body;
}

QString NewMessageSetId()
{
    // The quoted T is literal: 5 March 2024, 14:07:09 gives "X20240305T140709". The resolution is
    // one second.
    return QStringLiteral("X") + currentDateTime().toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
}

bool SendRequest(const QString &request, QString &response)
{
    try {
        if (!QbRequestProcessor)
            throw AccountingProcessor::Error(91, QStringLiteral("There is no open session with the accounting package."));
        // `response` is assigned only when the call returns; after an error it still holds what
        // the caller passed in, and that is written to test.xml behind the request.
        response = QbRequestProcessor->processRequest(QbTicket, request);
        return true;
    } catch (const AccountingProcessor::Error &e) {
        QString message = e.description() + QStringLiteral(" : ") + RequestElementName(request);
        try {
            // A failure to write the file must not hide the first error, so its text is added to
            // the same message.
            Module1::WriteTextFile(ProgramFolder::file(QStringLiteral("test.xml")), request + CrLf + CrLf + response);
        } catch (const std::exception &writeError) {
            message += CrLf + CrLf + QStringLiteral("The request could not be kept in test.xml: ")
                + QString::fromStdString(writeError.what());
        }
        Dialogs::MsgBox(message, Dialogs::OkOnly, Module1::AppTitle);
        return false;
    }
}

QString RequestElementName(const QString &request)
{
    if (request.trimmed().isEmpty())
        return {};
    const qsizetype at = request.indexOf(QLatin1String("continueOnError"));
    if (at < 0)
        return {};
    QString name;
    // The attribute name has 15 characters; 17 also skips the quote and bracket after it. From
    // continueOnError"><AccountQueryRq></AccountQueryRq> the loop gathers "AccountQueryRq" and
    // stops at the slash. A text without a slash gives "".
    for (qsizetype i = at + 17; i < request.size(); ++i) {
        const QChar c = request.at(i);
        if (c == QLatin1Char('/'))
            return name;
        if (c != QLatin1Char('<') && c != QLatin1Char('>'))
            name += c;
    }
    return {};
}

QString CheckResponseStatus(const QString &response, const QString &requestName, const QString &fieldName)
{
    // So short a text counts as no answer and gives "" without a message.
    if (response.size() <= 9)
        return {};
    const AddResponseResult r = readAddResponse(response, requestName, fieldName, Limits);
    switch (r.outcome) {
    case AddResponseResult::LoadFailed:
        Dialogs::MsgBox(QStringLiteral("loadXML failed, reason: ") + r.reason, Dialogs::Exclamation,
                        QStringLiteral("Error"));
        return {};
    case AddResponseResult::NoResponseElement:
        Dialogs::MsgBox(r.reason, Dialogs::Exclamation, QStringLiteral("Error"));
        return {};
    case AddResponseResult::Read:
        break;
    }
    // A warning is shown but the field is still returned, because the request was carried out. An
    // error returns "". Other severities pass without a message.
    if (r.status.code != QLatin1String("0")) {
        if (r.status.severity == QLatin1String("Warning")) {
            Dialogs::MsgBox(r.status.message, Dialogs::Exclamation,
                            QStringLiteral("Warning from QuickBooks"));
        } else if (r.status.severity == QLatin1String("Error")) {
            Dialogs::MsgBox(r.status.message.isEmpty()
                                ? QStringLiteral("The accounting package refused the request (status %1).")
                                      .arg(r.status.code)
                                : r.status.message,
                            Dialogs::Exclamation, QStringLiteral("Error from QuickBooks"));
            return {};
        }
    }
    return r.fieldValue;
}

ConversionError::ConversionError(const QString &text)
    : std::runtime_error(QStringLiteral("\"%1\" is not a date and time of the accounting package.")
                             .arg(text)
                             .toStdString())
{
}

// Reads the parts at fixed positions: "2024-03-05T14:07:09-08:00" gives 2024, 3, 5, 14, 7 and 9,
// and everything from position 19 on is ignored. The separators between the parts are not
// examined.
QDateTime ParseQbDateTime(const QString &text)
{
    auto part = [&](int from, int length, bool *ok) {
        const QString piece = text.mid(from, length);
        // mid() returns a shorter piece at the end of the text, so the size test catches a cut-off
        // date.
        bool digits = piece.size() == length;
        for (QChar c : piece)
            digits = digits && c.isDigit() && c.unicode() < 0x80;
        *ok = *ok && digits;
        return digits ? piece.toInt() : 0;
    };
    bool ok = true;
    const int year = part(0, 4, &ok);
    const int month = part(5, 2, &ok);
    const int day = part(8, 2, &ok);
    const int hour = part(11, 2, &ok);
    const int minute = part(14, 2, &ok);
    const int second = part(17, 2, &ok);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits alone are not enough: month 13, 30 February or hour 24 fail here.
    if (!ok || !date.isValid() || !time.isValid())
        throw ConversionError(text);
    return QDateTime(date, time);
}

// ----- responses -------------------------------------------------------------------------------------------------

bool ParseQueryResponse(const QString &response, int kind)
{
    // Passing randomFraction rather than the stored function keeps the reader on whatever source
    // setRandomSource() last put in place.
    const QueryReadResult r = readQueryResponse(response, kind, Collections, Limits, RandomSource(randomFraction));
    switch (r.outcome) {
    case ReadOutcome::Read:
        return true;
    case ReadOutcome::LoadFailed:
        Dialogs::MsgBox(QStringLiteral("loadXML failed, reason: ") + r.reason, Dialogs::Exclamation,
                        QStringLiteral("Error"));
        return false;
    case ReadOutcome::StatusStopped: {
        // Nothing found is an ordinary result, so there is no message; the caller tells it from an
        // error by QbLastStatusCode being 1.
        if (r.status.code == QLatin1String("1")) {
            QbLastStatusCode = 1;
            return false;
        }
        bool isNumber = false;
        const qint32 code = r.status.code.trimmed().toInt(&isNumber);
        // Code "500" is stored as 500, and a code that is no number as 0.
        QbLastStatusCode = isNumber ? code : 0;
        Dialogs::MsgBox(r.status.message.isEmpty()
                            ? QStringLiteral("The accounting package answered with status %1 and no message.")
                                  .arg(r.status.code.isEmpty() ? QStringLiteral("(none)") : r.status.code)
                            : r.status.message,
                        Dialogs::Exclamation, QStringLiteral("Error from QuickBooks"));
        return false;
    }
    // As with a text that cannot be loaded, QbLastStatusCode keeps its earlier value, so it
    // describes this answer only after a status stop.
    case ReadOutcome::Failed:
        Dialogs::MsgBox(r.reason, Dialogs::Exclamation, QStringLiteral("Error"));
        return false;
    }
    return false;
}

}
