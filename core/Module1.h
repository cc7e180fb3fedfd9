#pragma once

#include "core/AppState.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>
#include <functional>

// The one shared database connection, the routines that open and check it,
// and the small recordset, value, question and waiting routines every window uses.
namespace Module1 {

// ---- shared state ---------------------------------------------------------

inline ado::ConnectionPtr mConn;      // none until OpenConnection opens it
inline QString ConnString;            // the configured connection string ("" = none)
inline QString ConfigConnString;      // the string as configured, kept at each open
inline ado::Engine DbKind = ado::Engine::None; // the configured database: PostgreSQL for the server type, else SQLite

inline QString CompanyName;
inline QString CompanyEmail;
inline QString CompanySMTP;
inline bool UseDefaultEmail = false;
inline int PriceDecimals = 0;
inline QString PriceFormat;
inline int AmountDecimals = 0;
inline QString AmountFormat;
inline int QtyDecimals = 0;
inline QString QtyFormat;

// The built-in password of the program's database files; the setting
// InventoryMain/DatabasePassword of Kestrova.ini (enciphered like the server
// password) overrides it.
inline const QString DefaultDatabasePassword = QStringLiteral("qwalmu7316");
QString DatabasePassword();

// Seconds a statement of the shared connection waits for a lock that another
// workstation holds (a document's rows, its number series, a database file's
// write lock) before the command stops and says so: InventoryMain/LockTimeout
// of Kestrova.ini, 15 by default; 0 sets no limit of its own (the wait then
// lasts up to the command time-out of 600 seconds).
inline constexpr int DefaultLockTimeout = 15;
int LockTimeout();

// ---- settings of the connection routine ------------------------------------
// (the status line, the caption and the after-connect steps are the run's
// context: AppContext::shell and AppContext::database)

// Sets the main window's caption (AppContext::shell.setCaption).
void SetMainCaption(const QString &text);
// Milliseconds the connection routine waits for a server (29999 by default).
void setConnectLimitMs(int ms);
int connectLimitMs();
// The cipher of passwords kept in settings files (the stored-string cipher);
// both functions take the text and the key.
QString EncipherSetting(const QString &text, const QString &key);
QString DecipherSetting(const QString &text, const QString &key);

// ---- connection -------------------------------------------------------------

// The connection string of a database type ("0"/"1" file, "2" server, "3"/"4"
// ODBC, "5" file without password; others give ""); sets DbKind. Arguments
// are quoted where the connection-string syntax needs it, so no argument can
// add or change a keyword.
QString BuildConnectionString(const QString &type, const QString &database, const QString &user,
                              const QString &password, const QString &server);
// The status text shown while connecting, elapsedMs after the start.
QString ConnectingText(qint64 elapsedMs);
// "###,##0" and, for a positive count, "." and that many zeros.
QString NumberFormat(int decimals);

bool OpenConnection();
bool CheckmConn();
// The one guard of the windows: true when the connection answers (check, or
// CheckmConn when none is given); otherwise the box "Database connection is
// lost" with the window's title, and false.
bool ConnectionAlive(const QString &title, const std::function<bool()> &check = {});
// The program's connection when it is open; otherwise the closed-object error
// of the data layer, so that a call without a database fails like any other.
const ado::ConnectionPtr &RequireConnection();
void ShowConnectionErrors();
void ShowAdoErrors(const ado::ConnectionPtr &connection);

// ---- recordsets ----------------------------------------------------------

// Opens a text on the shared connection (static, batch-optimistic), with bound
// parameters for ? placeholders; none (after a box titled "OpenRS") on failure.
ado::RecordsetPtr OpenRS(const QString &sql, const QVariantList &params = {});
bool InsertRecord(ado::Recordset &rs, int count, bool after, int first);
double SumRecordsetColumn(const ado::RecordsetPtr &rs, int field);
ado::RecordsetPtr CloneRecordsetStructure(const ado::RecordsetPtr &rs);
QString RecordsetToText(const ado::RecordsetPtr &rs);

// ---- values ---------------------------------------------------------------

QVariant NzNumber(const QVariant &value);
QVariant NzText(const QVariant &value);
QVariant NzZero(const QVariant &value);
QVariant NzDate(const QVariant &value);
bool NzBool(const QVariant &value);
double NzDouble(const QVariant &value);
double ValDouble(const QVariant &value);
// Field readers: a field that cannot be read gives the routine's failure value.
QVariant NzNumber(const ado::Field &field);
QVariant NzText(const ado::Field &field);
QVariant NzZero(const ado::Field &field);
QVariant NzDate(const ado::Field &field);
bool NzBool(const ado::Field &field);
double NzDouble(const ado::Field &field);

// "" for Null, otherwise the text with every apostrophe doubled.
QString SqlQuote(const QVariant &value);

// The combo-box helpers (SelectComboByKey, ComboSelectedKey) are in core/ui/Module1Widgets.h.

// ---- questions and waits --------------------------------------------------

bool AskYesNo(const QString &prompt, const QString &title = {});
bool ConfirmCloseWithoutSave();
// Waits without handling window events; the clock is monotonic, so a wait
// across midnight ends on time. Tests replace the sleeper.
void WaitSeconds(int seconds);
void WaitFraction(double seconds);
void setSleeper(std::function<void(qint64 ms)> sleeper);
bool IsFunctionKeyDown(int n);
bool IsMouseButtonDown(int n);

}
