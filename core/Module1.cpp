/*
 * Holds the shared database connection of the program and the helpers that read through it. A
 * connection string goes into OpenConnection, which opens mConn, upgrades the schema, starts the
 * background file check and then reads the Company row into shared settings such as captions and
 * number formats. CheckmConn reuses or replaces that connection, and ConnectionAlive wraps it with
 * a message for the user. The recordset routines work on rows, and the Nz family turns nulls,
 * blanks and unreadable fields into plain values. Shell and login behaviour comes in through
 * AppContext callbacks, which are skipped when unset.
 */
#include "core/Module1.h"
#include "core/AppContext.h"
#include "core/StatusLineText.h"
#include "core/Encryption.h"

#include "core/modFunctions.h"
#include "platform/Dialogs.h"
#include "platform/Ini.h"
#include "platform/ProgramFolder.h"
#include "platform/ado/AdoTypes.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <utility>

namespace Module1 {

namespace {

// State shared by the connection and wait routines for the life of the program, kept together
// behind hooks().
struct Hooks
{
    // Replaces the real sleep in WaitFraction when set; receives milliseconds.
    std::function<void(qint64)> sleeper;
    // Longest wait for the asynchronous open in OpenConnection; the wait ends once more than this
    // has elapsed.
    int connectLimitMs = 29999;
    // True from the start of a first open until OpenConnection leaves that branch. CheckmConn
    // reads it so that a command run by the event loop does not discard the connection being
    // opened.
    bool connecting = false;
    // The last open stopped behind another workstation's lock and said so.
    bool lockWaitSaid = false;
};

Hooks &hooks()
{
    // A function-local static is built on first use, so a setter may be called before anything
    // else here has run.
    static Hooks h;
    return h;
}

// Without a showStatus callback the text is dropped, so connecting does not depend on a main
// window being there.
void setStatus(const QString &text, int color, bool bold)
{
    if (const auto &show = AppContext::current().shell.showStatus)
        show(text, color, bold);
}

QString currentStatus()
{
    const auto &text = AppContext::current().shell.statusText;
    return text ? text() : QString();
}

void setCaption(const QString &text)
{
    if (const auto &caption = AppContext::current().shell.setCaption)
        caption(text);
}

void upgradeSchema()
{
    if (const auto &upgrade = AppContext::current().database.upgradeSchema)
        upgrade();
}

// A database file is checked in the background once it is open, so that the
// first window does not wait for a read through the whole file; a damaged
// file is not written to (the first write waits for the answer), and the
// user is told at once what to do.
void checkFileInBackground(const ado::ConnectionPtr &conn)
{
    // The handler is attached before the check starts, so an early report is not missed. The
    // connection is also the context object: Qt drops the handler when the connection is
    // destroyed.
    QObject::connect(conn.get(), &ado::Connection::damageFound, conn.get(), [](const QString &message) {
        Dialogs::MsgBox(message + QStringLiteral("\n\nLists and documents can still be read, but nothing can be "
                                                 "saved into this file."),
                        Dialogs::Critical, QStringLiteral("Database"));
    });
    conn->startBackgroundCheck();
}

// The hourglass while the routine works; restored once whatever way it ends.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Override cursors need a QGuiApplication. With no application or a plain QCoreApplication
        // nothing is set, and m_set stays false so that nothing is restored either.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor() { restore(); }
    void restore()
    {
        // Qt keeps override cursors on a stack. The flag makes a second restore harmless: after an
        // explicit call the destructor does not pop a cursor set by someone else.
        if (m_set) {
            QGuiApplication::restoreOverrideCursor();
            m_set = false;
        }
    }

private:
    bool m_set = false;
};

void yieldToWindows()
{
    // Handles the events already waiting, so that a status text just set can be painted before the
    // work goes on.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Quotes for a value that the string already encloses in apostrophes.
QString inQuotes(const QString &value)
{
    // Works on a copy: O'Brien becomes O''Brien and the caller's text is unchanged.
    return QString(value).replace(u'\'', QStringLiteral("''"));
}

// Reads the Company row into the shared values; true when there was a row.
bool readCompany(bool firstOpen)
{
    const AppContext::Database &database = AppContext::current().database;
    // Runs before Company is queried, and even when the table turns out to have no row.
    if (database.prepareLogin)
        database.prepareLogin();
    auto rs = ado::Recordset::create();
    rs->Open(QStringLiteral("select * from Company "), mConn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    // With no Company row the shared values keep what they had, and no login is asked for.
    if (rs->EOF_())
        return false;
    const QString adminPwd = NzText(rs->Fields(QStringLiteral("AdminPwd"))).toString().trimmed();
    // On a first open the login appears only when nobody is logged in yet and an administrator
    // password exists. After a switch to another database the password alone decides, because the
    // earlier login belonged to the previous one.
    const bool showLogin = firstOpen ? (!AdminLoggedIn && CurrentUserKey == 0 && !adminPwd.isEmpty())
                                     : !adminPwd.isEmpty();
    if (showLogin && database.login)
        database.login(NzText(rs->Fields(QStringLiteral("AdminName"))).toString().trimmed(), adminPwd);
    setCaption(AppTitle + QStringLiteral(" of ") + NzText(rs->Fields(QStringLiteral("CompanyName"))).toString());
    CompanyName = NzText(rs->Fields(QStringLiteral("CompanyName"))).toString();
    CompanyEmail = NzText(rs->Fields(QStringLiteral("Email"))).toString();
    CompanySMTP = NzText(rs->Fields(QStringLiteral("SMTP"))).toString();
    UseDefaultEmail = NzBool(rs->Fields(QStringLiteral("DefaultEmail")));
    // A reopened connection refreshes the login, caption, company name and mail settings; the
    // number formats below are set on a first open only.
    if (!firstOpen)
        return true;
    PriceDecimals = 2;
    AmountDecimals = 2;
    const bool noTaxHead = NzText(rs->Fields(QStringLiteral("TaxHead"))).toString().trimmed().isEmpty();
    // A blank TaxHead means the stored decimals are not used and 2 applies, for prices here and
    // for amounts below.
    const int price = noTaxHead ? 2 : modFunctions::ToLongOrZero(NzNumber(rs->Fields(QStringLiteral("BarCode"))));
    PriceFormat = NumberFormat(price);
    // A setting of 3 gives the format "###,##0.000" and PriceDecimals 3. A setting of 0 gives
    // "###,##0" while PriceDecimals stays at 2. Amounts follow the same pattern.
    if (price > 0)
        PriceDecimals = price;
    const int amount = noTaxHead ? 2 : modFunctions::ToLongOrZero(NzNumber(rs->Fields(QStringLiteral("DataProvider"))));
    AmountFormat = NumberFormat(amount);
    if (amount > 0)
        AmountDecimals = amount;
    // The column is looked up first because the Company table may not have it; 2 decimals are used
    // then. Unlike prices and amounts, this does not depend on TaxHead.
    const int qty = modFunctions::FieldIndex(rs, QStringLiteral("DecimalQty")) >= 1
        ? modFunctions::ToLongOrZero(NzNumber(rs->Fields(QStringLiteral("DecimalQty"))))
        : 2;
    QtyFormat = NumberFormat(qty);
    if (qty > 0)
        QtyDecimals = qty;
    return true;
}

// Remembers which function keys are held by watching the application's events, since Qt has no
// call that asks for the state of an ordinary key. IsFunctionKeyDown installs it and reads the
// array.
class FunctionKeyWatcher : public QObject
{
public:
    // Indexed by key number, 1 for F1 to 12 for F12; element 0 is unused.
    bool down[13] = {};

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Auto-repeat is left out because a held key can otherwise deliver release and press
            // pairs. F5 lands in element 5: its distance from F1 is 4, plus 1.
            if (!k->isAutoRepeat() && k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F12)
                down[k->key() - Qt::Key_F1 + 1] = e->type() == QEvent::KeyPress;
        } else if (e->type() == QEvent::ApplicationDeactivate) {
            // Once another application is active the key release goes there, so a key held during
            // the switch would stay marked as down.
            std::fill(std::begin(down), std::end(down), false);
        }
        // Returning false passes the event on; the watcher observes keys without consuming them.
        return false;
    }
};

}

// ---- hooks --------------------------------------------------------------

void ShowStatusText(const QString &text, int color, bool bold)
{
    setStatus(text, color, bold);
}

QString StatusLineText()
{
    return currentStatus();
}

void SetMainCaption(const QString &text)
{
    setCaption(text);
}

// The waiting loop reads the limit on each pass, so a change also affects an open already under
// way when it next wakes.
void setConnectLimitMs(int ms) { hooks().connectLimitMs = ms; }
int connectLimitMs() { return hooks().connectLimitMs; }

// Throws instead of trying to connect. The result refers to the shared mConn itself, so a caller
// that must keep the same connection while other commands can run has to copy the pointer.
const ado::ConnectionPtr &RequireConnection()
{
    if (!mConn || mConn->State() != ado::adStateOpen)
        throw ado::closedObjectError(QStringLiteral("ADODB.Connection"));
    return mConn;
}

QString EncipherSetting(const QString &text, const QString &key)
{
    return Encryption::EncipherSetting(text, key);
}

QString DecipherSetting(const QString &text, const QString &key)
{
    return Encryption::DecipherSetting(text, key);
}

QString DatabasePassword()
{
    // The stored value is enciphered with the settings key; a missing or empty entry selects the
    // default password.
    const QString stored = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                QStringLiteral("InventoryMain"), QStringLiteral("DatabasePassword"), {});
    if (stored.isEmpty())
        return DefaultDatabasePassword;
    return DecipherSetting(stored, Encryption::SettingsKey());
}

int LockTimeout()
{
    const QString stored = modINI::ReadIniValue(ProgramFolder::file(QStringLiteral("Kestrova.ini")),
                                                QStringLiteral("InventoryMain"), QStringLiteral("LockTimeout"),
                                                QString::number(DefaultLockTimeout))
                               .trimmed();
    // " 15 " gives 15 and "0" is accepted, while "1.5", "-1" and "601" give DefaultLockTimeout.
    bool ok = false;
    const int seconds = stored.toInt(&ok);
    // A text that is no whole number of seconds, or one beyond the command
    // time-out, keeps the default.
    return ok && seconds >= 0 && seconds <= 600 ? seconds : DefaultLockTimeout;
}

// ---- connection -------------------------------------------------------------

QString BuildConnectionString(const QString &type, const QString &database, const QString &user,
                              const QString &password, const QString &server)
{
    // Type 2 is the server; every other type is a database file.
    DbKind = modFunctions::ToLongOrZero(type) == 2 ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    using ado::Connection;
    // The type is compared as exact text here, although DbKind above was set from its numeric
    // value. Types 0 and 1 take the password from DatabasePassword(); the user, password and
    // server arguments are not used.
    if (type == QLatin1String("0") || type == QLatin1String("1")) {
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;") + QStringLiteral("Password=;User ID=Admin;")
            + QStringLiteral("Data Source=") + Connection::quoteValue(database) + QStringLiteral(";")
            + QStringLiteral("Mode=Share Deny None;Extended Properties=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:System database=") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Registry Path=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Database Password=") + Connection::quoteValue(DatabasePassword()) + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;")
            + QStringLiteral("Jet OLEDB:Global Partial Bulk Ops=2;") + QStringLiteral("Jet OLEDB:Global Bulk Transactions=1;")
            + QStringLiteral("Jet OLEDB:New Database Password=") + QStringLiteral("''") + QStringLiteral(";")
            + QStringLiteral("Jet OLEDB:Create System Database=False;") + QStringLiteral("Jet OLEDB:Encrypt Database=False;")
            + QStringLiteral("Jet OLEDB:Don't Copy Locale on Compact=False;")
            + QStringLiteral("Jet OLEDB:Compact Without Replica Repair=False;") + QStringLiteral("Jet OLEDB:SFP=False");
    }
    // The server type uses all four arguments. Values placed between apostrophes go through
    // inQuotes, whereas quoteValue adds whatever quoting the server name needs itself.
    if (type == QLatin1String("2")) {
        return QStringLiteral("Provider= '") + QStringLiteral("sqloledb.1") + QStringLiteral("' ")
            + QStringLiteral(";Persist Security Info=True;User ID= '") + inQuotes(user) + QStringLiteral("'")
            + QStringLiteral(";Password= '") + inQuotes(password) + QStringLiteral("'")
            + QStringLiteral(";Initial Catalog= '") + inQuotes(database) + QStringLiteral("'")
            + QStringLiteral(";Data Source=") + Connection::quoteValue(server) + QStringLiteral(";Connect Timeout=30");
    }
    // A database file named without any password; only the database argument is used.
    if (type == QLatin1String("5")) {
        return QStringLiteral("Provider= '") + QStringLiteral("Microsoft.Jet.OLEDB.4.0") + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=False;Data Source= '") + inQuotes(database) + QStringLiteral("'");
    }
    // A data source opened without user or password. Type 4 below is the same provider with both.
    if (type == QLatin1String("3")) {
        return QStringLiteral("Provider= '") + QStringLiteral("MSDASQL.1") + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=False;Data Source= '") + inQuotes(server) + QStringLiteral("'")
            + QStringLiteral(";Connect Timeout=0;Initial Catalog= '") + inQuotes(database) + QStringLiteral("'");
    }
    if (type == QLatin1String("4")) {
        return QStringLiteral("Provider= '") + QStringLiteral("MSDASQL.1") + QStringLiteral("'")
            + QStringLiteral(";Password= '") + inQuotes(password) + QStringLiteral("'")
            + QStringLiteral(";Persist Security Info=True;User ID= '") + inQuotes(user) + QStringLiteral("'")
            + QStringLiteral(";Data Source= '") + inQuotes(server) + QStringLiteral("'")
            + QStringLiteral(";Connect Timeout=0;Initial Catalog= '") + inQuotes(database) + QStringLiteral("'");
    }
    // Any other type gives an empty string, which OpenConnection treats as no database defined.
    // DbKind has been changed all the same.
    return {};
}

QString ConnectingText(qint64 elapsedMs)
{
    // Rounds to whole seconds, one dot each: 2600 ms gives 3 dots. Halves go to the even number,
    // so 2500 ms gives 2. From 51 seconds on a single dot is shown, which bounds the length of the
    // status text.
    qint64 n = qint64(std::nearbyint(elapsedMs / 1000.0));
    if (n >= 51)
        n = 1;
    return QStringLiteral("Connecting to database. Wait") + QString(n, u'.');
}

QString NumberFormat(int decimals)
{
    // Zero or a negative count gives no decimal point at all; 2 gives "###,##0.00".
    if (decimals <= 0)
        return QStringLiteral("###,##0");
    return QStringLiteral("###,##0.") + QString(decimals, u'0');
}

// Handles three cases: no connection yet (asynchronous open with progress), a connection whose
// string differs from ConnString (close and open the new one), and a connection that is not open
// (give up). An open connection with the same string falls through and returns true. A failed open
// leaves mConn empty, so the next call starts afresh.
bool OpenConnection()
{
    hooks().lockWaitSaid = false;
    const QString remembered = currentStatus();
    WaitCursor cursor;
    try {
        if (!mConn) {
            if (ConnString.isEmpty()) {
                // The hourglass is taken away before each message box, because an override cursor
                // would also cover the box.
                cursor.restore();
                Dialogs::MsgBox(QStringLiteral("You have to define the inventory database"), Dialogs::OkOnly);
                return false;
            }
            mConn = ado::Connection::create();
            // A second reference keeps the connection object alive for this routine even if a
            // command run by the event loop resets mConn.
            ado::ConnectionPtr conn = mConn;
            QElapsedTimer clock;
            clock.start();
            setStatus(QStringLiteral("Connecting to database Wait"), 255, true);
            yieldToWindows();
            conn->setCommandTimeout(600);
            conn->setLockTimeout(LockTimeout());
            hooks().connecting = true;
            // Clears the flag on each way out of this branch, including returns and exceptions; a
            // flag left set would make CheckmConn refuse a later connection that is still
            // connecting.
            struct Done { ~Done() { hooks().connecting = false; } } done;
            conn->OpenAsync(ConnString);
            // The open may already have finished or failed here, and then there is nothing to wait
            // for.
            if (conn->State() == ado::adStateConnecting) {
                // Wait for the open, the limit or the next second's dot, handling
                // window events meanwhile; nothing runs while nothing happens.
                QEventLoop loop;
                QTimer tick;
                QTimer limit;
                limit.setSingleShot(true);
                // Fires four times a second so that a new dot appears soon after its second is
                // reached; the text itself depends on the elapsed time, not on the number of
                // ticks.
                QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
                    setStatus(ConnectingText(clock.elapsed()), 255, true);
                });
                QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
                // The loop is the context object, so this handler, which refers to local
                // variables, is disconnected when the loop goes out of scope.
                QObject::connect(conn.get(), &ado::Connection::stateChanged, &loop, [&](int s) {
                    if (s != ado::adStateConnecting) loop.quit();
                });
                limit.setTimerType(Qt::PreciseTimer);
                tick.start(250);
                // Give up once more than the limit has passed since the open started.
                while (conn->State() == ado::adStateConnecting && clock.elapsed() <= hooks().connectLimitMs) {
                    // The remaining time is worked out again on each pass. With a limit of 29999
                    // and 10000 ms gone the timer gets 20000, so it fires at 30000, just past the
                    // limit, and the loop condition fails. The minimum of 1 keeps the interval
                    // positive.
                    limit.start(qMax<qint64>(1, hooks().connectLimitMs + 1 - clock.elapsed()));
                    loop.exec();
                }
            }
            if (conn->State() != ado::adStateOpen) {
                cursor.restore();
                setStatus(QStringLiteral("Not connect with Database"), 0, true);
                // The engine's reason (a refused password, an unknown host …),
                // when the open failed rather than ran out of time, follows once.
                QString text = QStringLiteral("Not connect with Database. Check the Open database options");
                // The same reason can be listed several times by the engine; each distinct text is
                // shown once, in order of arrival.
                QStringList reasons;
                for (const ado::ErrorItem &e : conn->Errors()) {
                    const QString reason = e.Description.trimmed();
                    if (!reason.isEmpty() && !reasons.contains(reason))
                        reasons << reason;
                }
                if (!reasons.isEmpty())
                    text += QStringLiteral("\n\n") + reasons.join(u'\n');
                Dialogs::MsgBox(text, Dialogs::Exclamation, QStringLiteral("Connection control"));
                // Still connecting means that the limit ran out, so the pending open has to be
                // stopped before the reference is dropped.
                if (conn->State() == ado::adStateConnecting)
                    conn->Cancel();
                mConn.reset();
                return false;
            }
            // ConfigConnString keeps the string as it was asked for, while ConnString takes the
            // connection's own form of it. The comparison in the next branch depends on this:
            // without the assignment a mere difference in spelling would cause a reopen on the
            // next call.
            ConfigConnString = ConnString;
            ConnString = conn->ConnectionString();
            // The upgrade comes first so that readCompany meets the upgraded Company table.
            upgradeSchema();
            checkFileInBackground(conn);
            // readCompany can show the login, so the hourglass goes first.
            cursor.restore();
            readCompany(true);
        } else if (mConn->ConnectionString() != ConnString) {
            // Reached when ConnString was assigned a new value after the last open. This open is
            // made in a single call, without the progress dots or the connect limit of the branch
            // above.
            mConn->Close();
            mConn.reset();
            mConn = ado::Connection::create();
            mConn->setLockTimeout(LockTimeout());
            mConn->Open(ConnString);
            ConfigConnString = ConnString;
            ConnString = mConn->ConnectionString();
            upgradeSchema();
            checkFileInBackground(mConn);
            readCompany(false);
        } else if (mConn->State() != ado::adStateOpen) {
            // Another command's open is still under way (window events run
            // while it waits): this one cannot work on it yet.
            cursor.restore();
            return false;
        }
        cursor.restore();
        setStatus(remembered, 0, false);
        return true;
    } catch (const ado::Error &e) {
        cursor.restore();
        setStatus(QStringLiteral("Not connect with Database"), 0, true);
        // One box: the reason (a damaged file names itself and what to do),
        // then that the program is not connected. When another workstation
        // held what the open or the upgrade needed past the lock limit (a
        // database file's write lock, its save stopped inside its commit),
        // the box says so as a save behind the lock is told, and to try again.
        setCaption(AppTitle);
        const bool lockWait = ado::Connection::isLockWait(e.item());
        const QString text = lockWait ? e.description()
                                      : e.description() + u' ' + e.source() + QStringLiteral("\n\nNot connect with Database");
        Dialogs::MsgBox(text, Dialogs::Exclamation, QStringLiteral("Connection control"));
        // Tells ConnectionAlive that the user already knows the cause, so it does not add that the
        // connection is lost.
        hooks().lockWaitSaid = lockWait;
        // The failed connection is dropped; keeping it would send the next call into one of the
        // branches for an existing connection.
        mConn.reset();
        setStatus(remembered, 0, false);
        return false;
    }
}

// True when mConn is open and its error list is empty. Otherwise the connection is discarded and
// OpenConnection makes a new one, so an error left in the list is enough to cause a reconnect.
// Recordsets that hold the old connection are not moved to the new one.
bool CheckmConn()
{
    try {
        if (mConn) {
            if (mConn->State() == ado::adStateOpen && mConn->Errors().isEmpty())
                return true;
            // A first open is waiting in its event loop further up the call stack. Resetting here
            // would take the connection away from it, so this command just fails.
            if (mConn->State() == ado::adStateConnecting && hooks().connecting)
                return false;
            mConn.reset();
        }
        return OpenConnection();
    } catch (const std::exception &e) {
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::Critical, QStringLiteral("CheckmConn"));
        return false;
    }
}

// The connection must not be null. With no errors listed the box is empty.
void ShowAdoErrors(const ado::ConnectionPtr &connection)
{
    QString text;
    for (const ado::ErrorItem &e : connection->Errors())
        text += QString::number(e.Number) + QStringLiteral(" - ") + e.Description + QStringLiteral("\r\n");
    Dialogs::MsgBox(text, Dialogs::OkOnly);
}

bool ConnectionAlive(const QString &title, const std::function<bool()> &check)
{
    // Cleared before the check, since a custom check may never reach OpenConnection and a flag
    // left from an earlier failure would then hide the message below. The flag is also cleared as
    // it is read.
    hooks().lockWaitSaid = false;
    if (check ? check() : CheckmConn())
        return true;
    // A connection that waited for another workstation's lock has said why
    // and to try again: nothing was lost.
    if (std::exchange(hooks().lockWaitSaid, false))
        return false;
    Dialogs::MsgBox(QStringLiteral("Database connection is lost"), Dialogs::Critical, title);
    return false;
}

void ShowConnectionErrors()
{
    try {
        if (mConn)
            ShowAdoErrors(mConn);
        else
            Dialogs::MsgBox(QString(), Dialogs::OkOnly);
    } catch (const std::exception &e) {
        // The errors could not be read: say why instead.
        Dialogs::MsgBox(QString::fromUtf8(e.what()), Dialogs::OkOnly);
    }
}

// ---- recordsets ----------------------------------------------------------

ado::RecordsetPtr OpenRS(const QString &sql, const QVariantList &params)
{
    // Failures are shown here and come back as null, so callers have to test the result before
    // using it.
    try {
        auto rs = ado::Recordset::create();
        // Thrown inside the try block so that a missing connection is reported in the same box as
        // a failing query.
        if (!mConn)
            throw ado::closedObjectError(QStringLiteral("ADODB.Recordset"));
        rs->Open(sql, mConn, ado::adOpenStatic, ado::adLockBatchOptimistic, params);
        return rs;
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Information, QStringLiteral("OpenRS"));
        return nullptr;
    }
}

// Opens a gap of count rows at or after the current one. The rows are appended at the end, the
// existing values are moved down, and the gap is then cleared. Columns before first are neither
// moved nor cleared, so they stay with their row position.
bool InsertRecord(ado::Recordset &rs, int count, bool after, int first)
{
    if (count <= 0)
        return false;
    try {
        // With no current row there is nothing to move, so the new rows are simply appended.
        if (rs.EOF_() || rs.RecordCount() == 0) {
            for (int i = 0; i < count; ++i) {
                rs.AddNew();
                rs.Update();
            }
            return true;
        }
        const qsizetype p = rs.AbsolutePosition();
        // First row of the gap, counted from 1: on row 2 it is 2 when inserting before and 3 when
        // inserting after.
        const qsizetype t = after ? p + 1 : p;
        // A second cursor on the same rows: the clone reads the source row while rs writes the
        // target row.
        ado::RecordsetPtr clone = rs.Clone();
        for (int i = 0; i < count; ++i) {
            rs.AddNew();
            rs.Update();
        }
        // With 5 rows and count 2 there are now 7: rs stands on row 7 and the clone on row 5, the
        // last of the old rows. They stay count rows apart for the whole loop.
        rs.MoveLast();
        clone->MoveLast();
        clone->Move(-count);
        const int fields = rs.fieldCount();
        // Goes from the bottom up so that each row is read before it is overwritten. For t = 2 in
        // that example 5 goes to 7, 4 to 6, 3 to 5 and 2 to 4, leaving rows 2 and 3 to be cleared.
        while (clone->AbsolutePosition() >= t) {
            if (!rs.EOF_()) {
                for (int f = first; f < fields; ++f) {
                    const QVariant v = clone->value(f);
                    if (v.isValid())
                        rs.setValue(f, v);
                }
            }
            rs.MovePrevious();
            clone->MovePrevious();
        }
        // Back to the first row of the gap, whose rows still hold the values of the lines that
        // were moved away.
        rs.setAbsolutePosition(t);
        for (int i = 0; i < count; ++i) {
            for (int f = first; f < fields; ++f) {
                // Every number and every text is cleared, whatever width the
                // engine gives the column (a long text such as the line's
                // description would otherwise keep the moved line's value).
                const int type = rs.fieldType(f);
                if (ado::isNumericType(type) && type != ado::adBoolean)
                    rs.setValue(f, 0);
                else if (ado::isTextType(type))
                    rs.setValue(f, QString());
            }
            if (!rs.EOF_())
                rs.MoveNext();
        }
        return false;
    } catch (const ado::Error &e) {
        Dialogs::MsgBox(e.description(), Dialogs::Critical, QStringLiteral("InsertRecord"));
        return false;
    }
}

double SumRecordsetColumn(const ado::RecordsetPtr &rs, int field)
{
    if (!rs)
        return 0;
    // The current record stays current. A field that cannot be read is an
    // error for the caller, not a sum of 0.
    const QVariant mark = rs->BOF() || rs->EOF_() ? QVariant() : rs->Bookmark();
    double sum = 0;
    try {
        if (rs->RecordCount() != 0) {
            rs->MoveFirst();
            // Nulls, blanks and texts that are not numeric count as 0 through NzDouble.
            for (; !rs->EOF_(); rs->MoveNext())
                sum += NzDouble(rs->value(field));
        }
    } catch (...) {
        // The position is put back before the error goes on to the caller.
        if (mark.isValid())
            rs->setBookmark(mark);
        throw;
    }
    if (mark.isValid())
        rs->setBookmark(mark);
    return sum;
}

// Builds a recordset with the same field names and order but no rows; rs must not be null.
ado::RecordsetPtr CloneRecordsetStructure(const ado::RecordsetPtr &rs)
{
    auto out = ado::Recordset::create();
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const int type = rs->fieldType(i);
        // Doubles, integers and dates keep their type and all others become text, so a Boolean
        // column, for example, turns into a text column.
        const int kept = (type == ado::adDouble || type == ado::adInteger || type == ado::adDate) ? type : ado::adBSTR;
        out->appendField(rs->fieldName(i), kept, 0);
    }
    return out;
}

QString RecordsetToText(const ado::RecordsetPtr &rs)
{
    if (!rs) {
        Dialogs::MsgBox(QStringLiteral("Report is empty"), Dialogs::OkOnly);
        return {};
    }
    try {
        // Reading starts at the current record, not the first, and ends after the last one; a
        // caller wanting all rows moves to the first beforehand.
        if (rs->BOF() || rs->EOF_())
            return {};
        QString out;
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fieldCount(); ++i)
                row << NzText(rs->value(i)).toString();
            out += row.join(u',') + QStringLiteral("\r\n");
        }
        return out;
    } catch (...) {
        // An error part way drops the rows gathered so far, so the caller gets either the complete
        // text or an empty one.
        return {};
    }
}

// ---- values ---------------------------------------------------------------

namespace {
// Only strings can be blank; a null or a number is not, which is why the callers test isValid
// separately.
bool isBlankText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}
}

QVariant NzNumber(const QVariant &value)
{
    // The replacement is the text "0", not a number. Other values pass unchanged, without a check
    // that they are numeric.
    if (!value.isValid() || isBlankText(value))
        return QStringLiteral("0");
    return value;
}

QVariant NzText(const QVariant &value)
{
    // A text of spaces becomes empty, but spaces around real text are kept, so callers that
    // compare or test it trim it themselves.
    if (!value.isValid() || isBlankText(value))
        return QString();
    return value;
}

QVariant NzZero(const QVariant &value)
{
    // Replaces null only; a blank text passes through, unlike in NzNumber.
    return value.isValid() ? value : QVariant(0);
}

QVariant NzDate(const QVariant &value)
{
    // Null becomes an empty text, so the result is not necessarily a date.
    return value.isValid() ? value : QVariant(QString());
}

bool NzBool(const QVariant &value)
{
    if (!value.isValid() || isBlankText(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // "TRUE" and "false" are recognised in any case; other text is true only when it is numeric
    // and not zero, so "-1" is true and "0" is false.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        return modFunctions::IsNumeric(s) && modFunctions::NumericValue(s) != 0;
    }
    // Any date counts as true, and is caught here before the numeric reading below.
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return true;
    return modFunctions::NumericValue(value) != 0;
}

double NzDouble(const QVariant &value)
{
    // A number read from the database is taken as it is; only a text is
    // checked and read as a number.
    switch (value.typeId()) {
    // Reading through constData skips the conversion, which matters when summing many rows. Each
    // cast is valid only because the case has established the stored type.
    case QMetaType::Double:
        return *static_cast<const double *>(value.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong *>(value.constData()));
    case QMetaType::Int:
        return double(*static_cast<const int *>(value.constData()));
    default:
        break;
    }
    if (!value.isValid() || isBlankText(value) || !modFunctions::IsNumeric(value))
        return 0;
    return modFunctions::NumericValue(value);
}

double ValDouble(const QVariant &value)
{
    // The check is made on the whole text first, so one that IsNumeric rejects gives 0 and its
    // leading digits are not used.
    if (!value.isValid() || isBlankText(value) || !modFunctions::IsNumeric(value))
        return 0;
    if (value.typeId() != QMetaType::QString)
        return modFunctions::NumericValue(value);
    // The locale-independent reader: blanks are skipped, "." is the decimal
    // point, reading stops at the first character that belongs to no number.
    const QString s = value.toString();
    QString digits;
    bool seenDot = false, seenExp = false, seenDigit = false;
    for (QChar c : s) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (c.isDigit() && c.unicode() < 128) { digits += c; seenDigit = true; continue; }
        // A sign counts only at the very start or directly after the exponent mark; elsewhere it
        // ends the number.
        if ((c == u'+' || c == u'-') && (digits.isEmpty() || digits.back() == u'e')) { digits += c; continue; }
        if (c == u'.' && !seenDot && !seenExp) { digits += c; seenDot = true; continue; }
        if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && seenDigit && !seenExp) { digits += u'e'; seenExp = true; continue; }
        break;
    }
    // An exponent without digits would make the conversion fail, so "2e-" is cut back to "2".
    while (!digits.isEmpty() && (digits.back() == u'e' || digits.back() == u'+' || digits.back() == u'-'))
        digits.chop(1);
    bool ok = false;
    const double d = digits.toDouble(&ok);
    return ok ? d : 0;
}

namespace {
// Reads the field and converts it in one guarded step; an exception from either gives the failure
// value.
template<typename T, typename F>
T readField(const ado::Field &field, T failure, F routine)
{
    try {
        return routine(field.Value());
    } catch (...) {
        return failure;
    }
}
}

// Each overload gives for an unreadable field what its value version gives for null. The field
// expression in the call is evaluated before the guard, so an error raised there still reaches the
// caller.
QVariant NzNumber(const ado::Field &f) { return readField<QVariant>(f, QStringLiteral("0"), [](const QVariant &v) { return NzNumber(v); }); }
QVariant NzText(const ado::Field &f) { return readField<QVariant>(f, QString(), [](const QVariant &v) { return NzText(v); }); }
QVariant NzZero(const ado::Field &f) { return readField<QVariant>(f, 0, [](const QVariant &v) { return NzZero(v); }); }
QVariant NzDate(const ado::Field &f) { return readField<QVariant>(f, QString(), [](const QVariant &v) { return NzDate(v); }); }
bool NzBool(const ado::Field &f) { return readField<bool>(f, false, [](const QVariant &v) { return NzBool(v); }); }
double NzDouble(const ado::Field &f) { return readField<double>(f, 0.0, [](const QVariant &v) { return NzDouble(v); }); }

QString SqlQuote(const QVariant &value)
{
    // Null gives an empty text, not the word NULL. The enclosing apostrophes are left to the
    // caller: D'Arc becomes D''Arc.
    if (!value.isValid())
        return {};
    return value.toString().replace(u'\'', QStringLiteral("''"));
}

// ---- questions and waits --------------------------------------------------

bool AskYesNo(const QString &prompt, const QString &title)
{
    // The second button, No, is the default, so pressing Enter by habit does not confirm.
    return Dialogs::MsgBox(prompt, int(Dialogs::YesNo) | int(Dialogs::Question) | int(Dialogs::DefaultButton2),
                           title.isEmpty() ? QStringLiteral("Yes or not") : title)
        == Dialogs::Yes;
}

bool ConfirmCloseWithoutSave()
{
    return AskYesNo(QStringLiteral("Are you sure you want to close the form without saving?"),
                    QStringLiteral("Close without save "));
}

// An empty function brings back the real sleep.
void setSleeper(std::function<void(qint64)> sleeper) { hooks().sleeper = std::move(sleeper); }

void WaitFraction(double seconds)
{
    // Rounded to whole milliseconds: 0.25 waits 250, while 0.0004 rounds to 0 and returns at once,
    // as a negative time does.
    const qint64 ms = qint64(std::llround(seconds * 1000));
    if (ms <= 0)
        return;
    if (hooks().sleeper) {
        hooks().sleeper(ms);
        return;
    }
    // Blocks the calling thread; no window events are handled meanwhile.
    QThread::msleep(ulong(ms));
}

void WaitSeconds(int seconds)
{
    WaitFraction(seconds);
}

bool IsFunctionKeyDown(int n)
{
    if (n < 1 || n > 12 || !QCoreApplication::instance())
        return false;
    // Created on the first call, so a key already held at that moment is not known to be down
    // until it is pressed again.
    static FunctionKeyWatcher *watcher = [] {
        auto *w = new FunctionKeyWatcher;
        // Qt requires an event filter to live in the same thread as the object it watches, and the
        // first call may come from another thread.
        w->moveToThread(QCoreApplication::instance()->thread());
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    return watcher->down[n];
}

bool IsMouseButtonDown(int n)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    // This is the state Qt knows from the mouse events it has received, so a loop polling it must
    // let events be processed.
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    switch (n) {
    case 1: return b & Qt::LeftButton;
    case 2: return b & Qt::RightButton;
    case 3: return b & Qt::MiddleButton;
    default: return false;
    }
}

}
