#pragma once

#include "accounting/qbxml/QbCollections.h"
#include "accounting/qbxml/ResponseReader.h"
#include "platform/accounting/RequestProcessor.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

// The link with the accounting package: the one session with its request
// processor, the request envelope and its sending, the query requests, and the
// reading of responses into the record collections below.
//
// Life of a session (everything on the user-interface thread):
//   no connection --StartQuickBooksSession--> session open --EndQuickBooksSession--> no connection
// StartQuickBooksSession creates the processor, opens the connection and
// begins the session; any failure on the way is shown, the connection is
// closed again and the state stays "no connection". "Connected" means
// QbRequestProcessor is set. The import and export dialogs hold the session
// while they are open; being modal, their sessions never overlap.
//
// One exchange: build the body (RequestWriter, or BuildQueryRequest for
// queries), AddQbxmlProlog with GetHostQbxmlVersion, SendRequest, then
// ParseQueryResponse (queries) or CheckResponseStatus (add and change requests).
namespace modQuickBooks {

// ----- state of the session and of the last responses ---------------------------------------------------------

// The request processor while a connection exists.
inline std::unique_ptr<AccountingProcessor::RequestProcessor> QbRequestProcessor;
// The ticket of the open session.
inline QString QbTicket;

// The records of the last answers, one collection per kind of record. Each
// parse of a query kind replaces that kind's collections; the import and
// export runs read them, add placeholder records and release them.
inline QbCollections Collections;
inline auto &colCustomers = Collections.colCustomers;
inline auto &colVendors = Collections.colVendors;
inline auto &colItems = Collections.colItems;
inline auto &colItemComponents = Collections.colItemComponents;
inline auto &colShipMethods = Collections.colShipMethods;
inline auto &colCustomerMsgs = Collections.colCustomerMsgs;
inline auto &colCustomerTypes = Collections.colCustomerTypes;
inline auto &colJobTypes = Collections.colJobTypes;
inline auto &colVendorTypes = Collections.colVendorTypes;
inline auto &colTerms = Collections.colTerms;
inline auto &colPaymentMethods = Collections.colPaymentMethods;
inline auto &colSalesTaxCodes = Collections.colSalesTaxCodes;
inline auto &colAccounts = Collections.colAccounts;
inline auto &colSalesDocs = Collections.colSalesDocs;
inline auto &colSalesDocLines = Collections.colSalesDocLines;
inline auto &colPurchaseOrders = Collections.colPurchaseOrders;
inline auto &colPurchaseOrderLines = Collections.colPurchaseOrderLines;
inline auto &colBills = Collections.colBills;
inline auto &colBillLines = Collections.colBillLines;

// The status code at which the last parse stopped (1: the query found
// nothing). A parse that reads everything leaves it as it was.
inline qint32 QbLastStatusCode = 0;

// Caps on the responses read.
inline ReadLimits Limits;

// The clock (request dates, message-set identifiers) and the random numbers
// (fallback keys); an empty function restores the system's.
void setClock(std::function<QDateTime()> clock);
QDateTime currentDateTime();
void setRandomSource(RandomSource random);
double randomFraction();

// ----- session ---------------------------------------------------------------------------------------------------

inline const QString ProcessorProgrammaticId = QStringLiteral("QBXMLRP2.RequestProcessor");
inline constexpr qint32 ErrorNotRunning = qint32(0x80040416);
inline constexpr qint32 ErrorSingleUser = qint32(0x80040422);

// Opens the connection and the session; False (after a message) when it cannot.
bool StartQuickBooksSession();
// Ends the session and the connection, if any; never reports anything.
void EndQuickBooksSession();
// The company file open in the package; "" without a connection. An error of
// the processor passes to the caller (AccountingProcessor::Error).
QString GetCompanyFileName();
// "Canadian" or "US"; "" without a connection.
QString GetCountryEdition();

// ----- envelope, transport, status -------------------------------------------------------------------------------

// The request version of the session: the last the processor offers; "" after
// a message when it cannot tell.
QString GetHostQbxmlVersion(AccountingProcessor::RequestProcessor *processor, const QString &ticket);
// The whole request text: the XML declaration, CR LF, the version line, the body.
QString AddQbxmlProlog(const QString &version, const QString &body);
// "X" and the present date and time as yyyymmdd "T" hhmmss.
QString NewMessageSetId();
// Hands the request to the package; True with its answer in `response`. On a
// failure the request is saved in "test.xml" of the program folder, the error
// is shown and False is returned.
bool SendRequest(const QString &request, QString &response);
// A short description of a request for error messages: the text of the
// request from its first element to the first closing tag, without brackets.
QString RequestElementName(const QString &request);
// The first `fieldName` of the records in the answer to request `requestName`
// (without "Rq"), "" when there is none or the package refused the request.
QString CheckResponseStatus(const QString &response, const QString &requestName, const QString &fieldName);

// Thrown by ParseQbDateTime for a text that holds no complete date and time.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &text);
};
// A date-time text of the package (yyyy-mm-ddThh:nn:ss, any time-zone suffix
// ignored) as the date and time written, in any locale.
QDateTime ParseQbDateTime(const QString &text);

// ----- queries ---------------------------------------------------------------------------------------------------

// The request text of a query kind. Kinds with a date range complete a range
// given by one end (ToDate today, FromDate "1900-01-01"), in the caller's
// variables too. A kind outside the vocabulary gives an empty message set.
QString BuildQueryRequest(int kind, QString &FromDate, QString &ToDate, const QString &Ref = {});
// Fetches the package's accounts into colAccounts; a failed exchange leaves it.
void LoadAccounts();

// ----- responses -------------------------------------------------------------------------------------------------

// Reads the answer to a query of the kind into the collections. True when
// every response element of the kind had status "0" and all was read.
bool ParseQueryResponse(const QString &response, int kind);

template <class T>
QString UniqueCollectionKey(const KeyedCollection<T> &collection, const QString &key)
{
    return UniqueCollectionKey(collection, key, RandomSource(randomFraction));
}

}
