#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <exception>

// Data access in the manner the rest of the program expects of ADO: a shared
// connection, client-side recordsets held wholly in memory, field values as
// QVariant. An invalid QVariant is Null; an empty QString is an empty text.
namespace ado {

// Field types, with the numeric codes callers test.
enum DataType {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adBigInt = 20,
    adNumeric = 131,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adLongVarBinary = 205,
};

enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum ObjectState { adStateClosed = 0, adStateOpen = 1, adStateConnecting = 2, adStateExecuting = 4 };
enum PositionEnum { adPosUnknown = -1, adPosBOF = -2, adPosEOF = -3 };
enum FilterGroup { adFilterNone = 0, adFilterPendingRecords = 1 };
enum EditMode { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2, adEditDelete = 4 };
enum SearchDirection { adSearchForward = 1, adSearchBackward = -1 };

// Which engine a connection runs on.
enum class Engine { None, SQLite, PostgreSQL };

// The number of every error the engines report (0x80004005, "unspecified
// failure"): callers tell errors apart by their text and SQL state.
inline constexpr int kUnspecifiedError = -2147467259;

// One error of a failed statement or open.
struct ErrorItem
{
    int Number = 0;
    QString Description;
    QString Source;
    QString SQLState;
};

// Raised by every failing data-access call; the error also stays in the
// connection's error collection until the next statement succeeds.
class Error : public std::exception
{
public:
    Error(QString description, QString source = QStringLiteral("Data access"), int number = kUnspecifiedError)
        : m_item{number, std::move(description), std::move(source), {}}, m_what(m_item.Description.toUtf8()) {}
    explicit Error(ErrorItem item) : m_item(std::move(item)), m_what(m_item.Description.toUtf8()) {}
    const char *what() const noexcept override { return m_what.constData(); }
    QString description() const { return m_item.Description; }
    QString source() const { return m_item.Source; }
    int number() const { return m_item.Number; }
    const ErrorItem &item() const { return m_item; }

private:
    ErrorItem m_item;
    QByteArray m_what;
};

// The error of an operation on a connection or recordset that is not open.
inline Error closedObjectError(const QString &source)
{
    return Error(QStringLiteral("Operation is not allowed when the object is closed."), source, 3704);
}

// Field types that hold numbers (yes/no counts as 0 or -1) and texts.
inline bool isNumericType(int type)
{
    return type == adSmallInt || type == adInteger || type == adSingle || type == adDouble || type == adCurrency
        || type == adBigInt || type == adNumeric || type == adBoolean;
}

inline bool isTextType(int type)
{
    return type == adVarWChar || type == adVarChar || type == adLongVarWChar || type == adLongVarChar || type == adBSTR;
}

inline bool isNull(const QVariant &v) { return !v.isValid(); }

}
