#include "database/upgrade/SchemaUpgrade.h"
#include "core/AppContext.h"
#include "platform/ado/Transaction.h"

#include "core/DocumentRevision.h"
#include "core/Module1.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/views/ViewCatalogue.h"
#include "database/views/ViewInstaller.h"
#include "platform/Dialogs.h"
#include "platform/ado/Recordset.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <exception>

namespace {

bool s_upgraded = false; // the run flag

using ado::ConnectionPtr;

QString S(const char *s)
{
    return QString::fromLatin1(s);
}

QStringList words(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The column list of a probe: "select * from" the name, no row read.
QStringList probeColumns(const ConnectionPtr &conn, const QString &name)
{
    // Names come from the program's own lists, never from outside input.
    const ado::QueryResult r = conn->query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(name));
    QStringList out;
    out.reserve(qsizetype(r.columns.size()));
    for (const ado::ColumnInfo &c : r.columns)
        out << c.name;
    return out;
}

int indexIn(const QStringList &columns, const QString &column)
{
    const QString want = column.trimmed().toUpper();
    if (want.isEmpty())
        return -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).trimmed().toUpper() == want)
            return i;
    return -1;
}

// One pass of the upgrade over one connection.
class Upgrader
{
public:
    explicit Upgrader(ConnectionPtr conn)
        : m_conn(std::move(conn)), m_server(m_conn->engine() == ado::Engine::PostgreSQL)
    {}

    void run();

private:
    // ---- probes (results kept until the object they describe changes) ----
    bool canOpen(const QString &name)
    {
        if (m_columns.contains(name.toLower()))
            return true;
        try {
            m_columns.insert(name.toLower(), probeColumns(m_conn, name));
            return true;
        } catch (const ado::Error &) {
            return false;
        }
    }
    // Present when found at position 1 or later (0 is always a key column).
    // Throws when the table or view cannot be opened.
    bool hasColumn(const QString &name, const QString &column)
    {
        auto it = m_columns.constFind(name.toLower());
        if (it == m_columns.constEnd())
            it = m_columns.insert(name.toLower(), probeColumns(m_conn, name));
        return indexIn(*it, column) >= 1;
    }
    bool lacksAny(const QString &name, const QStringList &columns)
    {
        for (const QString &c : columns)
            if (!hasColumn(name, c))
                return true;
        return false;
    }
    void forget(const QString &name) { m_columns.remove(name.toLower()); }
    void readCatalog();

    // ---- changes -----------------------------------------------------
    // Runs the body in a transaction: all of it or nothing. On a database
    // file the body is first run with every write held back: a step that
    // finds nothing to change (the database is up to date) has then only
    // read, without the file's write lock, so a start never waits behind
    // another workstation's save; only a step that wants to write runs again
    // in a transaction, which holds the write lock while it reads and writes.
    // This holds for every step run through here, whatever it reads first.
    template<typename F>
    void change(F &&body)
    {
        if (!m_server && !m_conn->writesHeld()) {
            std::exception_ptr failure;
            m_conn->holdWrites(true);
            try {
                body();
            } catch (...) {
                failure = std::current_exception();
            }
            const bool wantsWrite = m_conn->heldWrite();
            m_conn->holdWrites(false);
            if (!wantsWrite) {
                if (failure)
                    std::rethrow_exception(failure);
                return;
            }
            // What the reading pass saw is read again under the write lock.
            m_columns.clear();
            m_conn->clearErrors();
        }
        try {
            ado::Transaction transaction(m_conn);
            body();
            transaction.commit();
        } catch (...) {
            // A rolled-back step may have changed what the probes saw.
            m_columns.clear();
            throw;
        }
    }
    // A guarded step: a failure of it does not stop the upgrade (the step
    // adds something optional that an older or a hand-changed database may
    // refuse); what failed is written to the log. A step that waited too long
    // for another workstation's lock is not passed over: the upgrade stops,
    // and runs again at the next connection.
    template<typename F>
    void guarded(F &&body)
    {
        try {
            body();
        } catch (const ado::Error &e) {
            // A step read with writes held back goes on to its write.
            if (ado::Connection::isLockWait(e.item()) || m_conn->heldWrite())
                throw;
            qWarning("Database upgrade: a step was passed over: %s", e.what());
        }
    }

    void exec(const QString &sql) { m_conn->Execute(sql); }
    void script(const QString &sql) { m_conn->executeScript(sql); }

    void addColumns(const QString &table, const QStringList &columns);
    void createTable(const QString &table);
    void createView(const QString &name);
    void replaceView(const QString &name);
    void createViewIfMissing(const QString &name) // needs change() around it
    {
        if (!canOpen(name))
            change([&] { createView(name); });
    }
    // A view that cannot be opened is created (unguarded); one that lacks a
    // marker column is replaced (guarded).
    void createOrRefresh(const QString &name, const QStringList &markers)
    {
        if (!canOpen(name)) {
            change([&] { createView(name); });
            return;
        }
        guarded([&] {
            if (lacksAny(name, markers))
                change([&] { replaceView(name); });
        });
    }
    void replaceGuarded(const QString &name)
    {
        guarded([&] { change([&] { replaceView(name); }); });
    }

    void openingSteps();
    void middleSteps();
    void viewSteps();
    void closingSteps();
    void priceLevelRepairs();
    void serverIndexes();
    void numberIndexes();
    void barCodeIndex();
    void stockIndexes();
    void linkIndexes();
    void documentTriggers();

    ConnectionPtr m_conn;
    bool m_server;
    QHash<QString, QStringList> m_columns; // lower-case name → columns
    ado::RecordsetPtr m_company;
    ModuleSQL::SchemaVersion m_stored;
    int m_code = 0;
    int m_programCode = 0;
};

void Upgrader::addColumns(const QString &table, const QStringList &columns)
{
    const Schema::Table *t = Schema::table(table);
    const ado::Engine engine = m_server ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    for (const QString &name : columns) {
        const Schema::Column *c = t ? t->column(name) : nullptr;
        if (!c)
            throw ado::Error(QStringLiteral("Column %1.%2 is not part of the schema.").arg(table, name),
                             QStringLiteral("ModuleSQL"));
        // The column as the template has it, so that an upgraded database and
        // a new one are alike. One column per statement: SQLite adds one at a time.
        QString def = c->name + QLatin1Char(' ') + Schema::typeText(*c, engine);
        if (!c->defaultValue.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c->defaultValue;
        if (c->notNull)
            def += QStringLiteral(" NOT NULL");
        script(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(t->name, def));
    }
    // The indexes the schema keeps on the new columns.
    for (const Schema::Index &i : t->indexes) {
        bool touches = false;
        for (const QString &c : i.columns)
            touches = touches || columns.contains(c, Qt::CaseInsensitive);
        if (touches && (!i.fileOnly || !m_server))
            script(Schema::indexStatement(t->name, i, true));
    }
    forget(table);
}

void Upgrader::createTable(const QString &table)
{
    const ado::Engine engine = m_server ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    const QString create = QStringLiteral("CREATE TABLE %1 (").arg(table);
    const QString on = QStringLiteral(" ON %1 (").arg(table);
    const QString onUsing = QStringLiteral(" ON %1 USING ").arg(table);
    bool found = false;
    for (const QString &st : Schema::createStatements(engine)) {
        if (st.startsWith(create) || (st.startsWith(QLatin1String("CREATE ")) && st.contains(QLatin1String(" INDEX "))
                                      && (st.contains(on) || st.contains(onUsing)))) {
            script(st);
            found = true;
        }
    }
    if (!found)
        throw ado::Error(QStringLiteral("Table %1 is not part of the schema.").arg(table), QStringLiteral("ModuleSQL"));
    forget(table);
}

void Upgrader::createView(const QString &name)
{
    QString error;
    if (!ModuleSQL::view(name))
        throw ado::Error(QStringLiteral("%1 is not a view of the catalogue").arg(name), QStringLiteral("ModuleSQL"));
    if (!ViewInstaller::createView(*m_conn, name, &error))
        throw ado::Error(error, QStringLiteral("ModuleSQL"));
    forget(name);
}

void Upgrader::replaceView(const QString &name)
{
    QString error;
    if (!ViewInstaller::replaceView(*m_conn, name, &error))
        throw ado::Error(error, QStringLiteral("ModuleSQL"));
    // On a server database the views that read it were dropped and made again.
    m_columns.clear();
}

// The first part of the upgrade: the tables and columns every later part
// relies on, then the currency repairs.
void Upgrader::openingSteps()
{
    if (!hasColumn(QStringLiteral("Company"), QStringLiteral("ListID")))
        change([&] { addColumns(QStringLiteral("Company"), {QStringLiteral("ListID")}); });
    if (!hasColumn(QStringLiteral("Company"), QStringLiteral("DecimalQty")))
        change([&] { addColumns(QStringLiteral("Company"), {QStringLiteral("DecimalQty")}); });

    // The Company row under edit; written by one batch update at the end.
    m_company = ado::Recordset::create();
    m_company->Open(QStringLiteral("select * from Company order by CompanyKey"), m_conn, ado::adOpenKeyset,
                    ado::adLockBatchOptimistic);
    if (m_company->EOF_()) {
        m_company->AddNew();
        m_company->setValue(u"CompanyNomer", QStringLiteral("01"));
        m_company->setValue(u"BarCode", 2);
        m_company->setValue(u"DataProvider", 2);
        m_company->setValue(u"DecimalQty", 0);
        // The mail account of the system's mail program: there is none to
        // read on this platform, so both start empty.
        m_company->setValue(u"Smtp", QString());
        m_company->setValue(u"Email", QString());
        m_stored = ModuleSQL::ParseVersion(ModuleSQL::ProgramVersion());
    } else {
        m_stored = ModuleSQL::ParseVersion(m_company->value(u"TaxHead").toString());
    }
    if (m_company->value(u"DecimalQty").isNull())
        m_company->setValue(u"DecimalQty", 0);
    if (m_company->value(u"ListID").toString().trimmed().isEmpty())
        m_company->setValue(u"ListID", modFunctions::NewTimeStampId(QString::number(
                                           ModuleSQL::ParseVersion(ModuleSQL::ProgramVersion()).major)));
    ModuleSQL::CompanyListID = m_company->value(u"ListID").toString();
    m_code = m_stored.code();

    // Transfer destination lines that belong to no transfer.
    if (m_conn->query(QStringLiteral("select RecDetKey from ReceiverDetail where ReceiverNomer='t' and Transfer<1 "
                                      "LIMIT 1")).rows > 0)
        change([&] { exec(QStringLiteral("Delete from ReceiverDetail where (ReceiverNomer='t' and Transfer < 1)")); });

    if (!canOpen(QStringLiteral("LogEvent")))
        change([&] { createTable(QStringLiteral("LogEvent")); });
    if (!canOpen(QStringLiteral("Account")))
        change([&] { createTable(QStringLiteral("Account")); });

    const Seeds::TableSeed *home = nullptr;
    for (const Seeds::TableSeed &s : Seeds::upgradeRows())
        if (s.table == QLatin1String("Currencies"))
            home = &s;
    const auto insertHome = [&] {
        for (const QVariantList &row : home->rows)
            m_conn->Execute(Seeds::insertText(*home), row);
    };
    if (!canOpen(QStringLiteral("Currencies"))) {
        change([&] {
            createTable(QStringLiteral("Currencies"));
            insertHome(); // the first row of a new table gets key 1: the home currency
        });
    } else if (m_conn->query(QStringLiteral("select PKey from Currencies LIMIT 1")).rows == 0) {
        change(insertHome);
    }

    // Columns of later versions, in order.
    struct Add { const char *table; const char *probe; const char *columns; };
    static const Add adds[] = {
        {"ShipMethod", "TemplateKey", "TemplateKey"},
        {"Invoice", "ShippingIncTax", "ShippingIncTax"},
        {"SOrder", "ShippingIncTax", "ShippingIncTax"},
        {"Estimate", "ShippingIncTax", "ShippingIncTax"},
        {"Invoice", "Fee", "Fee"},
        {"SOrder", "Fee", "Fee"},
        {"Estimate", "Fee", "Fee"},
        {"Company", "AutoNote", "AutoNote"},
        {"Company", "Keywords", "Keywords"},
        {"Invoice", "Note2", "Note2"},
        {"SOrder", "Note2", "Note2"},
        {"Estimate", "Note2", "Note2"},
        {"Invoice", "CurrKey", "CurrKey ExchangeRate"},
        {"POrder", "CurrKey", "CurrKey ExchangeRate"},
        {"SOrder", "CurrKey", "CurrKey ExchangeRate"},
        {"Receiver", "CurrKey", "CurrKey ExchangeRate"},
        {"Estimate", "CurrKey", "CurrKey ExchangeRate"},
        {"Customer", "CurrKey", "CurrKey"},
        {"Vendor", "CurrKey", "CurrKey"},
        {"Payment", "CurrKey", "CurrKey ExchangeRate"},
        {"PaymentVen", "CurrKey", "CurrKey ExchangeRate"},
        // The counters that tell a save whether its document changed since
        // it was loaded (DocumentRevision).
        {"Invoice", "Revision", "Revision PaidRevision"},
        {"SOrder", "Revision", "Revision PaidRevision"},
        {"Estimate", "Revision", "Revision PaidRevision"},
        {"POrder", "Revision", "Revision PaidRevision"},
        {"Receiver", "Revision", "Revision PaidRevision"},
        {"Payment", "Revision", "Revision"},
        {"PaymentVen", "Revision", "Revision"},
    };
    for (const Add &a : adds) {
        const QString table = QString::fromLatin1(a.table);
        if (!hasColumn(table, QString::fromLatin1(a.probe)))
            change([&] { addColumns(table, words(a.columns)); });
    }

    // Currency repairs. They scan whole tables, so they run only
    // while the database is below this program's version (the columns carry
    // defaults of 1 from then on).
    if (m_code < m_programCode) {
        const auto repair = [&](const QString &table, bool rate) {
            if (hasColumn(table, QStringLiteral("CurrKey")))
                change([&] { exec(QStringLiteral("Update %1 set CurrKey=1 Where CurrKey=0 or CurrKey is NULL ").arg(table)); });
            if (rate && hasColumn(table, QStringLiteral("ExchangeRate")))
                change([&] {
                    exec(QStringLiteral("Update %1 set ExchangeRate=1 Where ExchangeRate=0 or ExchangeRate is NULL ").arg(table));
                });
        };
        for (const QString &t : words("Invoice POrder SOrder Receiver Estimate"))
            repair(t, true);
        for (const QString &t : words("Customer Vendor"))
            repair(t, false);
        for (const QString &t : words("Payment PaymentVen"))
            repair(t, true);
    }
}

void Upgrader::serverIndexes()
{
    if (!m_server)
        return;
    struct Idx { const char *table; const char *columns; };
    static const Idx list[] = {
        {"Invoice", "Date KeyCode Customer OrdNomer Statement ShipTo1 ShipTo2 ShipTo3 ShipTo4 ShipTo5 "
                    "BillAddress1 BillAddress2 BillAddress3 BillAddress4 BillAddress5"},
        {"SOrder", "Date KeyCode Customer OrdNomer Statement ShipTo4"},
        {"InvoiceDetail", "InvNomer"},
        {"OrderDetail", "InvNomer"},
        {"Customer", "FullName CompanyName ShippPostalCode BillingPostalCode Contact Email"},
    };
    // Every index of the schema in one query rather than one query per pair.
    QSet<QString> have;
    const ado::QueryResult r = m_conn->query(QStringLiteral(
        "SELECT tablename || '.' || indexname FROM pg_indexes WHERE schemaname = current_schema()"));
    for (qsizetype i = 0; i < r.rows; ++i)
        have.insert(r.value(i, 0).toString().toLower());
    for (const Idx &i : list) {
        const QString table = QString::fromLatin1(i.table);
        for (const QString &column : words(i.columns)) {
            const QString name = table + QLatin1Char('_') + column;
            if (!have.contains((table + QLatin1Char('.') + name).toLower()))
                change([&] { ModuleSQL::CreateIndex(m_conn, table, name, column); });
        }
    }
    // The schema's hash indexes (look-ups by equality once per row of a long
    // list), made when a database lacks them.
    for (const Schema::Table &t : Schema::tables())
        for (const Schema::Index &i : t.hashIndexes)
            if (!have.contains((t.name + QLatin1Char('.') + i.name).toLower()) && canOpen(t.name))
                guarded([&] { change([&] { script(Schema::hashIndexStatement(t.name, i, true)); }); });
}

// The indexes on several columns (item and location of the line tables, for
// stock of one item at one location), made when a database lacks them, and
// made again when a database holds one of the name on other columns (an
// index that came to carry one more column).
void Upgrader::stockIndexes()
{
    QHash<QString, QString> have; // index name -> its columns, lower case, comma-separated
    const ado::QueryResult r = m_conn->query(
        m_server ? QStringLiteral("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema()")
                 : QStringLiteral("SELECT name, '' FROM sqlite_master WHERE type = 'index'"));
    for (qsizetype i = 0; i < r.rows; ++i) {
        const QString name = r.value(i, 0).toString().toLower();
        QString columns;
        if (m_server) {
            // "CREATE INDEX … ON … USING btree (a, b, c)"
            const QString def = r.value(i, 1).toString();
            const qsizetype open = def.lastIndexOf(QLatin1Char('('));
            const qsizetype close = def.lastIndexOf(QLatin1Char(')'));
            if (open >= 0 && close > open)
                columns = def.mid(open + 1, close - open - 1).remove(QLatin1Char(' ')).remove(QLatin1Char('"'));
        }
        have.insert(name, columns.toLower());
    }
    for (const Schema::Table &t : Schema::tables()) {
        for (const Schema::Index &i : t.indexes) {
            if (i.columns.size() < 2 || i.unique || !canOpen(t.name))
                continue;
            const QString name = i.name.toLower();
            const QString wanted = i.columns.join(QLatin1Char(',')).toLower();
            if (have.contains(name)) {
                QString stored = have.value(name);
                if (!m_server) {
                    QStringList names;
                    const ado::QueryResult info = m_conn->query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {i.name});
                    for (qsizetype row = 0; row < info.rows; ++row)
                        names << info.value(row, 0).toString();
                    stored = names.join(QLatin1Char(',')).toLower();
                }
                if (stored == wanted)
                    continue;
                guarded([&] {
                    change([&] {
                        script(QStringLiteral("DROP INDEX %1").arg(i.name));
                        script(Schema::indexStatement(t.name, i, true));
                    });
                });
                continue;
            }
            guarded([&] { change([&] { script(Schema::indexStatement(t.name, i, true)); }); });
        }
    }
}

// Single-column indexes added to the schema after databases were made: the
// ones the imports of the accounting link search by (the package's
// identifiers and the full names of the lists it matches by name), the
// layout-template columns the template-in-use check seeks, and the contact
// and e-mail columns the sales-history import finds its buyers by and the
// description it finds its items by (on a database file: a server has a
// hash index on it). Made when a database lacks them.
void Upgrader::linkIndexes()
{
    static const char *const wanted[][2] = {
        {"Customer", "ListID"}, {"Vendor", "ListID"}, {"Product", "ListID"}, {"Account", "ListID"},
        {"Account", "FullName"}, {"Invoice", "TxnID"}, {"SOrder", "TxnID"}, {"Estimate", "TxnID"},
        {"POrder", "TxnId"}, {"Receiver", "TxnID"},
        // The template-in-use check seeks these.
        {"Invoice", "TemplateKey"}, {"Estimate", "TemplateKey"}, {"SOrder", "TemplateKey"}, {"POrder", "TemplateKey"},
        {"Receiver", "TemplateKey"}, {"Payment", "TemplateKey"}, {"PaymentVen", "TemplateKey"},
        {"Product", "TemplateKey"}, {"Customer", "TemplateKey"}, {"Vendor", "TemplateKey"},
        // The sales-history import finds buyers and items by these.
        {"Customer", "Contact"}, {"Customer", "Email"}, {"Vendor", "Contact"}, {"Vendor", "Email"},
        {"Product", "InvDescription"},
    };
    QSet<QString> have;
    const ado::QueryResult r = m_conn->query(
        m_server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                 : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    for (qsizetype i = 0; i < r.rows; ++i)
        have.insert(r.value(i, 0).toString().toLower());
    for (const auto &w : wanted) {
        const QString table = QString::fromLatin1(w[0]);
        const Schema::Table *t = Schema::table(table);
        if (!t || !canOpen(table) || !hasColumn(table, QString::fromLatin1(w[1])))
            continue;
        for (const Schema::Index &i : t->indexes) {
            if (i.columns.size() != 1 || i.unique || i.columns.first().compare(QString::fromLatin1(w[1]), Qt::CaseInsensitive) != 0
                || have.contains(i.name.toLower()) || (i.fileOnly && m_server))
                continue;
            guarded([&] { change([&] { script(Schema::indexStatement(t->name, i, true)); }); });
        }
    }
}

// The triggers of the document tables (Schema::triggers), made when a
// database lacks them; on a database file also made again when the stored
// text differs from the schema's (a trigger that compares every column of
// its table follows the columns the table has come to carry), on a server
// each function a trigger runs made again when its stored body differs.
// What the triggers use (Schema::triggerSupport) comes first.
void Upgrader::documentTriggers()
{
    const ado::Engine engine = m_server ? ado::Engine::PostgreSQL : ado::Engine::SQLite;
    QHash<QString, QString> have; // name, lower case → stored text (database file)
    const ado::QueryResult r = m_conn->query(
        m_server ? QStringLiteral("SELECT t.tgname, '' FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN "
                                  "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND NOT "
                                  "t.tgisinternal")
                 : QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger'"));
    for (qsizetype i = 0; i < r.rows; ++i)
        have.insert(r.value(i, 0).toString().toLower(), r.value(i, 1).toString());
    // A server's functions, name → body.
    QHash<QString, QString> bodies;
    if (m_server) {
        const ado::QueryResult f = m_conn->query(
            QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                           "WHERE n.nspname = current_schema()"));
        for (qsizetype i = 0; i < f.rows; ++i)
            bodies.insert(f.value(i, 0).toString().toLower(), f.value(i, 1).toString());
    }
    static const QRegularExpression function(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)\\(.*?\\$\\$(.*)\\$\\$$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // A function statement whose function is stored with another body, or
    // not at all.
    const auto functionBehind = [&](const QString &statement) {
        const QRegularExpressionMatch m = function.match(statement);
        return m.hasMatch() && bodies.value(m.captured(1).toLower()) != m.captured(2);
    };
    if (m_server) {
        for (const QString &statement : Schema::triggerSupport(engine))
            if (functionBehind(statement))
                guarded([&] { change([&] { script(statement); }); });
    } else if (!canOpen(Schema::raisedMarksTable())) {
        guarded([&] {
            change([&] {
                for (const QString &statement : Schema::triggerSupport(engine))
                    script(statement);
            });
        });
    }
    for (const Schema::Trigger &t : Schema::triggers(engine)) {
        const auto stored = have.constFind(t.name.toLower());
        if (!canOpen(t.table))
            continue;
        if (m_server && stored != have.constEnd()) {
            for (const QString &statement : t.statements)
                if (functionBehind(statement)) {
                    guarded([&] { change([&] { script(statement); }); });
                    // One function serves several triggers.
                    const QRegularExpressionMatch m = function.match(statement);
                    bodies.insert(m.captured(1).toLower(), m.captured(2));
                }
            continue;
        }
        if (stored != have.constEnd() && *stored == t.statements.join(QStringLiteral(";\n")))
            continue;
        guarded([&] {
            change([&] {
                if (stored != have.constEnd())
                    script(QStringLiteral("DROP TRIGGER %1").arg(t.name));
                for (const QString &statement : t.statements)
                    script(statement);
            });
        });
    }
}

// One row per document number: the unique index of each header table, made
// when the stored numbers allow it; numbers held by several documents are
// listed for the user instead (the index follows once they are renumbered).
void Upgrader::numberIndexes()
{
    QSet<QString> have;
    const ado::QueryResult r = m_conn->query(
        m_server ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                 : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    for (qsizetype i = 0; i < r.rows; ++i)
        have.insert(r.value(i, 0).toString().toLower());

    QStringList duplicates;
    for (const Schema::NumberIndex &n : Schema::numberIndexes()) {
        if (have.contains(n.name.toLower()) || !canOpen(n.table))
            continue;
        const auto listDuplicates = [&] {
            // Grouped as the index compares them, ignoring case.
            const ado::QueryResult d = m_conn->query(
                QStringLiteral("SELECT %1, COUNT(*) FROM %2 WHERE %1 <> '' GROUP BY %1 HAVING COUNT(*) > 1 "
                               "ORDER BY %1 LIMIT 11")
                    .arg(n.column, n.table));
            QStringList numbers;
            for (qsizetype i = 0; i < d.rows && i < 10; ++i)
                numbers << QStringLiteral("\"%1\" (%2 documents)").arg(d.value(i, 0).toString()).arg(d.value(i, 1).toLongLong());
            if (d.rows > 10)
                numbers << QStringLiteral("…");
            if (!numbers.isEmpty())
                duplicates << QStringLiteral("%1.%2: %3").arg(n.table, n.column, numbers.join(QStringLiteral(", ")));
            return !numbers.isEmpty();
        };
        if (listDuplicates())
            continue;
        const Schema::Table *t = Schema::table(n.table);
        for (const Schema::Index &i : t->indexes) {
            if (i.name != n.name)
                continue;
            try {
                change([&] { script(Schema::indexStatement(t->name, i, true)); });
            } catch (const ado::Error &e) {
                // Another workstation saved a duplicate in the meantime.
                if (!ado::Connection::isUniqueViolation(e.item()) || !listDuplicates())
                    throw;
            }
        }
    }
    ModuleSQL::DuplicateNumbers = duplicates;
    if (!duplicates.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Some document numbers are held by more than one document, so the database "
                                       "cannot yet make sure that every number is used only once:\n\n%1\n\nGive "
                                       "each of these documents a number of its own; the check is made again at "
                                       "the next start.")
                            .arg(duplicates.join(u'\n')),
                        Dialogs::OkOnly | Dialogs::Exclamation, QStringLiteral("Document numbers"));
}

// One item per bar code: the unique index on the items' bar codes, made
// when the stored codes allow it. Bar codes held by several items (a
// database of an earlier version) are listed for the user instead, with the
// items that hold them; nothing is changed or removed, and the index follows
// at a later start once each of those items has a code of its own.
void Upgrader::barCodeIndex()
{
    const Schema::NumberIndex &b = Schema::barCodeIndex();
    ModuleSQL::DuplicateBarCodes.clear();
    if (!canOpen(b.table) || !hasColumn(b.table, b.column) || ModuleSQL::IndexExists(m_conn, b.table, b.name))
        return;
    const Schema::Table *t = Schema::table(b.table);
    const Schema::Index *index = nullptr;
    for (const Schema::Index &i : t->indexes)
        if (i.name == b.name)
            index = &i;
    if (!index)
        return;
    const auto listDuplicates = [&] {
        // Grouped as the index compares them, ignoring case.
        const ado::QueryResult d = m_conn->query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> '' GROUP BY %1 HAVING COUNT(*) > 1 ORDER BY %1 LIMIT 11")
                .arg(b.column, b.table));
        QStringList codes;
        for (qsizetype i = 0; i < d.rows && i < 10; ++i) {
            const QString code = d.value(i, 0).toString();
            const ado::QueryResult items = m_conn->query(
                QStringLiteral("SELECT FullName FROM %1 WHERE %2 = ? ORDER BY %3").arg(b.table, b.column, t->keyColumn()),
                {code});
            QStringList names;
            for (qsizetype n = 0; n < items.rows; ++n)
                names << items.value(n, 0).toString();
            codes << QStringLiteral("\"%1\": %2").arg(code, names.join(QStringLiteral(", ")));
        }
        if (d.rows > 10)
            codes << QStringLiteral("…");
        return codes;
    };
    QStringList duplicates = listDuplicates();
    if (duplicates.isEmpty()) {
        try {
            change([&] { script(Schema::indexStatement(t->name, *index, true)); });
        } catch (const ado::Error &e) {
            // Another workstation gave an item a code that another holds in the meantime.
            if (!ado::Connection::isUniqueViolation(e.item()))
                throw;
            m_conn->clearErrors();
            duplicates = listDuplicates();
            if (duplicates.isEmpty())
                throw;
        }
    }
    ModuleSQL::DuplicateBarCodes = duplicates;
    if (!duplicates.isEmpty())
        Dialogs::MsgBox(QStringLiteral("Some bar codes are held by more than one item, so the database cannot yet make "
                                       "sure that every bar code belongs to one item only:\n\n%1\n\nGive each of these "
                                       "items a bar code of its own in the item editor; the check is made again at the "
                                       "next start.")
                            .arg(duplicates.join(u'\n')),
                        Dialogs::OkOnly | Dialogs::Exclamation, QStringLiteral("Bar codes"));
}

void Upgrader::priceLevelRepairs()
{
    change([&] {
        for (const QString &c : words("SalesPrice2 SalesPrice3 SalesPrice4"))
            exec(QStringLiteral("Update Product set %1=0 Where %1 is NULL").arg(c));
        for (const QString &c : words("PercentSales2 PercentSales3 PercentSales4"))
            exec(QStringLiteral("Update Product set %1=0 Where %1 is NULL").arg(c));
        for (const QString &c : words("MethodSales2 MethodSales3 MethodSales4"))
            exec(QStringLiteral("Update Product set %1='Manual' Where %1='' or %1 is NULL").arg(c));
    });
}

// The middle part: indexes, line tax and allocation columns, return tickets,
// price levels, rights and accounts.
void Upgrader::middleSteps()
{
    for (const QString &v : words("ExpInvoice ExpReceiving Expiration"))
        guarded([&] { createViewIfMissing(v); });

    serverIndexes();

    // Line tax and allocation columns. New columns get their
    // defaults from the ALTER itself on both engines.
    struct Add { const char *table; const char *probe; const char *columns; };
    static const Add lineAdds[] = {
        {"InvoiceDetail", "Tax", "Tax PriceWithTax"},
        {"InvoiceDetail", "AmountWithTax", "AmountWithTax"},
        {"Invoice", "PricesIncTax", "PricesIncTax"},
        {"EstimateDetail", "Tax", "Tax PriceWithTax"},
        {"EstimateDetail", "AmountWithTax", "AmountWithTax"},
        {"Estimate", "PricesIncTax", "PricesIncTax"},
        {"OrderDetail", "Tax", "Tax PriceWithTax"},
        {"OrderDetail", "AmountWithTax", "AmountWithTax"},
        {"OrderDetail", "AllocStatus", "AllocStatus"},
        {"SOrder", "PricesIncTax", "PricesIncTax"},
    };
    for (const Add &a : lineAdds) {
        const QString table = QString::fromLatin1(a.table);
        const QString probe = QString::fromLatin1(a.probe);
        if (hasColumn(table, probe))
            continue;
        change([&] {
            const QStringList cols = words(a.columns);
            addColumns(table, cols);
            if (probe == QLatin1String("AllocStatus")) {
                replaceView(QStringLiteral("pAllocated"));
                exec(QStringLiteral("Update OrderDetail Set AllocStatus=''"));
            } else if (probe != QLatin1String("PricesIncTax")) {
                QStringList sets;
                for (const QString &c : cols)
                    sets << c + QStringLiteral("=0");
                exec(QStringLiteral("Update %1 Set %2").arg(table, sets.join(QLatin1Char(','))));
            }
        });
    }

    // Return tickets.
    guarded([&] {
        if (!canOpen(QStringLiteral("CustomerRMA")))
            change([&] { createTable(QStringLiteral("CustomerRMA")); });
    });
    guarded([&] {
        // The statuses go into a new table, and into an empty one (a server
        // database made by the table script gets the table without rows).
        const auto insertStatuses = [&] {
            for (const Seeds::TableSeed &s : Seeds::upgradeRows())
                if (s.table == QLatin1String("StatusRMA"))
                    for (const QVariantList &row : s.rows)
                        m_conn->Execute(Seeds::insertText(s), row);
        };
        if (!canOpen(QStringLiteral("StatusRMA"))) {
            change([&] {
                createTable(QStringLiteral("StatusRMA"));
                insertStatuses();
            });
        } else if (m_conn->query(QStringLiteral("select StatusCode from StatusRMA LIMIT 1")).rows == 0) {
            change(insertStatuses);
        }
    });
    guarded([&] {
        if (!canOpen(QStringLiteral("CustomerRMAdocs")))
            change([&] { createTable(QStringLiteral("CustomerRMAdocs")); });
    });
    // A return ticket's counter (DocumentRevision), on a table made before it.
    const QString revision(DocumentRevision::RevisionColumn);
    if (canOpen(QStringLiteral("CustomerRMA")) && !hasColumn(QStringLiteral("CustomerRMA"), revision))
        change([&] { addColumns(QStringLiteral("CustomerRMA"), {revision}); });

    // Price levels, rights and accounts; each guarded on its own.
    static const Add laterAdds[] = {
        {"Product", "SalesPrice2", "SalesPrice2"},
        {"Product", "SalesPrice3", "SalesPrice3"},
        {"Product", "SalesPrice4", "SalesPrice4"},
        {"Product", "PercentSales2", "PercentSales2"},
        {"Product", "PercentSales3", "PercentSales3"},
        {"Product", "PercentSales4", "PercentSales4"},
        {"Product", "MethodSales2", "MethodSales2"},
        {"Product", "MethodSales3", "MethodSales3"},
        {"Product", "MethodSales4", "MethodSales4"},
        {"Users", "VendorEdit", "VendorEdit POrderEdit"},
        {"Users", "ReceivingEdit", "ReceivingEdit PayEdit CustomerEdit"},
        {"Users", "SOrderEdit", "SOrderEdit InvoiceEdit"},
        {"Users", "PaymentEdit", "PaymentEdit ProductEdit"},
        {"Users", "SalesReceiptEdit", "SalesReceiptEdit WorkOrderEdit"},
        {"Users", "TransferEdit", "TransferEdit AdjustingEdit"},
        {"Users", "LocationEdit", "LocationEdit LocationNew"},
        {"Users", "EstimateEdit", "EstimateEdit"},
        {"Users", "RMAEdit", "RMAEdit"},
        {"Users", "RMAList", "RMAList"},
        {"Users", "RMANew", "RMANew"},
        {"Users", "Cost", "Cost VendorPrice"},
        {"Users", "SalesPrice", "SalesPrice PrefVendor"},
        {"Users", "OnHand", "OnHand MinMaxqty"},
        {"Users", "AllowNew", "AllowNew AllowOpen"},
        {"Users", "AllowImport", "AllowImport AllowExport"},
        {"Users", "ReceivedSold", "ReceivedSold"},
        {"Users", "AssignSalesPerson", "AssignSalesPerson SalesPerson"},
        {"POrder", "TxnId", "TxnId"},
        {"Product", "KeyCode", nullptr},
        {"Product", "COGSAccount", "COGSAccount"},
        {"Product", "IncomeAccount", "IncomeAccount"},
        {"Product", "AssetAccount", "AssetAccount"},
        {"Comments", "ListID", "ListID"},
    };
    for (const Add &a : laterAdds) {
        const QString table = QString::fromLatin1(a.table);
        if (!a.columns) {
            // The department path was widened to 250 characters. A database
            // file does not enforce sizes and cannot alter a column; a server
            // column of a smaller declared size is changed to the schema's type.
            if (!m_server)
                continue;
            guarded([&] {
                const int size = modFunctions::GetFieldSize(m_conn, table, QString::fromLatin1(a.probe));
                if (size > 0 && size < 250)
                    change([&] {
                        const Schema::Column *c = Schema::table(table)->column(QString::fromLatin1(a.probe));
                        script(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                                   .arg(table, c->name, Schema::typeText(*c, ado::Engine::PostgreSQL)));
                        forget(table);
                    });
            });
            continue;
        }
        guarded([&] {
            if (!hasColumn(table, QString::fromLatin1(a.probe)))
                change([&] { addColumns(table, words(a.columns)); });
        });
    }
}

// The views, made again after the data repairs.
void Upgrader::viewSteps()
{
    const auto gateFile = [&](int revisionBelow) {
        return !m_server && ((m_stored.minor == 0 && m_stored.revision < revisionBelow) || m_stored.major < 2);
    };

    for (const char *v : {"PaymentDetailO2", "ShippedOrder2", "ShippedOrder", "OrderSale0"})
        createViewIfMissing(S(v));
    for (const char *v : {"SerialShipping", "SerialAll", "SerialReceivAll", "SerialReport"})
        guarded([&] { createViewIfMissing(S(v)); });
    guarded([&] {
        if (lacksAny(S("WorkOrderReport"), {S("Notes")}))
            change([&] { replaceView(S("WorkOrderReport")); });
    });
    createOrRefresh(S("WorkOrderItems"), words("Notes Taxable"));
    // The customer type, read by the report lists; a view that cannot be
    // opened yet is made whole by the steps that make its sources.
    guarded([&] {
        if (canOpen(S("CustomerBalance")) && lacksAny(S("CustomerBalance"), {S("Type")}))
            change([&] { replaceView(S("CustomerBalance")); });
    });
    createOrRefresh(S("InvPay"), words("AltContact Contact Fee"));
    guarded([&] { createViewIfMissing(S("OrderSale1")); });
    guarded([&] {
        if (!canOpen(S("OrderSale0")) || lacksAny(S("OrderSale0"), words("Ship_Date Customer Shipped0")))
            change([&] { replaceView(S("OrderSale0")); });
    });
    guarded([&] {
        createViewIfMissing(S("LastSalePrice2"));
        createViewIfMissing(S("LastCustomerSalePrice2"));
    });
    createOrRefresh(S("SrecPay"), words("Salesperson Terms"));
    guarded([&] {
        if (canOpen(S("InvReport")) && lacksAny(S("InvReport"), words("VendorNomer BarCode")))
            change([&] { replaceView(S("InvReport")); });
    });
    createOrRefresh(S("PaymentDetaili2"), {S("DatePaid")});
    createOrRefresh(S("PaymentApply0"), {S("Deposit")});
    createOrRefresh(S("PaymentAppVen0"), {S("Deposit")});
    if (m_code <= 401065)
        replaceGuarded(S("ShippedOrder2"));
    createViewIfMissing(S("ShippedOrder2"));
    createViewIfMissing(S("SOrderReport2"));
    createOrRefresh(S("InvPay2"), words("Statement Email Contact DatePaid Phone1"));
    guarded([&] {
        if (canOpen(S("OrderSale0")) && lacksAny(S("OrderSale0"), words("Statement Salesperson Contact")))
            change([&] { replaceView(S("OrderSale0")); });
    });
    guarded([&] { createViewIfMissing(S("AllocatedReport")); });
    guarded([&] {
        if (canOpen(S("SOrderReport")) && lacksAny(S("SOrderReport"), words("POrder Notes DateShip Fee")))
            change([&] { replaceView(S("SOrderReport")); });
    });
    if (m_code <= 401074)
        replaceGuarded(S("ShippedOrder"));
    if (m_code < 400017)
        replaceGuarded(S("OnOrdered1"));
    if (m_code < 400049) {
        replaceGuarded(S("SalePr"));
        replaceGuarded(S("PurchasePr"));
    }
    if (gateFile(2))
        for (const QString &v : words("ReceivReport Stock CustomerBalance1 VendorBalance1 WorkOrderReport"))
            replaceGuarded(v);
    if (gateFile(3))
        replaceGuarded(S("TransferReport"));
    if (gateFile(4))
        replaceGuarded(S("OnOrder"));
}

// The last part: data repairs, seed rows, the version and the Company row.
void Upgrader::closingSteps()
{
    // Lines whose document is gone, left by versions before 2.1.2.
    if (m_code < 201002) {
        struct Orphans { const char *line; const char *key; const char *lineNo; const char *header; const char *headerNo; const char *extra; };
        static const Orphans list[] = {
            {"ReceiverDetail", "RecDetKey", "ReceiverNomer", "Receiver", "ReceiverNomer",
             " and ReceiverDetail.ReceiverNomer<>'m' and ReceiverDetail.ReceiverNomer<>'t'"},
            {"InvoiceDetail", "InvDetKey", "InvNomer", "Invoice", "InvNomer", ""},
            {"POrderDetail", "POrdDetKey", "POrdNomer", "POrder", "POrdNomer", ""},
            {"OrderDetail", "InvDetKey", "InvNomer", "SOrder", "InvNomer", ""},
            {"EstimateDetail", "InvDetKey", "InvNomer", "Estimate", "InvNomer", ""},
        };
        for (const Orphans &o : list) {
            const QString missing = m_server ? QStringLiteral("coalesce(%1.%2,'')=''") : QStringLiteral("%1.%2 IS NULL");
            const QString sql = QStringLiteral("Delete from %1 Where %2 IN (SELECT %1.%2 FROM %1 LEFT JOIN %3 ON "
                                               "%1.%4 = %3.%5 WHERE %6%7)")
                                    .arg(S(o.line), S(o.key), S(o.header), S(o.lineNo), S(o.headerNo),
                                         missing.arg(S(o.header), S(o.headerNo)), S(o.extra));
            change([&] { exec(sql); });
        }
    }

    const bool behind = m_code < m_programCode;
    // Location 1 for lines without one (whole-table scans, so only
    // while the database is below this program's version).
    if (behind) {
        guarded([&] { change([&] { exec(QStringLiteral("Update ReceiverDetail set Warehouse=1 Where Warehouse is NULL or Warehouse=0")); }); });
        guarded([&] { change([&] { exec(QStringLiteral("Update InvoiceDetail set Warehouse=1 Where Warehouse is NULL or Warehouse=0")); }); });
    }
    if (m_code < 203009)
        replaceGuarded(S("TransferWarehouse"));
    guarded([&] {
        if (behind && hasColumn(S("Product"), S("SalesPrice2")))
            priceLevelRepairs();
    });
    if (m_code < 203010) {
        replaceGuarded(S("Stock"));
        replaceGuarded(S("InvReport"));
    }
    guarded([&] {
        if (canOpen(S("InvReport")) && lacksAny(S("InvReport"), {S("Comments")}))
            change([&] { replaceView(S("InvReport")); });
    });
    guarded([&] {
        if (m_code < 205001 && hasColumn(S("Product"), S("SalesPrice2")))
            priceLevelRepairs();
    });
    if (m_code < 205005)
        for (const QString &v : ModuleSQL::upgradeRecreateBelow255Views())
            replaceGuarded(v);
    for (const QString &v : ModuleSQL::upgradeCreateWhenMissingViews(m_server))
        createViewIfMissing(v);

    // Every other view of the catalogue that is missing (an old database, or
    // one a failed step left without a view), in creation order, each on its own.
    guarded([&] {
        QSet<QString> present;
        const ado::QueryResult r = m_conn->query(
            m_server ? QStringLiteral("SELECT viewname FROM pg_catalog.pg_views WHERE schemaname=current_schema()")
                     : QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'"));
        for (qsizetype i = 0; i < r.rows; ++i)
            present.insert(r.value(i, 0).toString().toLower());
        for (const QString &v : ModuleSQL::viewNames())
            if (!present.contains(v.toLower()))
                guarded([&] { change([&] { createView(v); }); });
    });

    numberIndexes();
    barCodeIndex();
    stockIndexes();
    linkIndexes();
    documentTriggers();
    // Database files made before the stock views read the item indexes
    // alone, or before the invoice list summed each invoice's own payment
    // lines, get today's texts (same rows and columns, read faster).
    if (!m_server) {
        guarded([&] {
            for (const QString &v : words("PurchasePr Stock Stock2 InvPay2")) {
                const QVariant stored = m_conn->scalar(
                    QStringLiteral("SELECT sql FROM sqlite_master WHERE type='view' AND name=? COLLATE NOCASE"), {v});
                if (!stored.isNull() && stored.toString() != ModuleSQL::viewText(v, ado::Engine::SQLite))
                    replaceGuarded(v);
            }
        });
    } else {
        // Server databases made before the invoice list read each invoice's
        // own payment lines (a lateral aggregate) joined the payments grouped
        // over every line; later ones joined the status names and currency
        // codes, which led the planner to read every invoice in status or
        // currency order. Today's text reads the three per invoice in lateral
        // selects. The server keeps its own wording of a view's text, so the
        // older forms are told by the number of lateral joins.
        guarded([&] {
            const QVariant stored = m_conn->scalar(QStringLiteral(
                "SELECT definition FROM pg_catalog.pg_views WHERE schemaname=current_schema() AND viewname='invpay2'"));
            if (!stored.isNull() && stored.toString().count(QLatin1String("lateral"), Qt::CaseInsensitive) < 3)
                replaceGuarded(QStringLiteral("InvPay2"));
        });
    }

    // Seed rows.
    change([&] {
        try {
            Seeds::seedReferenceTables(*m_conn);
        } catch (const ado::Error &e) {
            throw ado::Error(e.description(), QStringLiteral("ModuleSQL"));
        }
    });

    guarded([&] {
        if (lacksAny(S("SalesReport"), words("YourCost BarCode Model Terms")))
            change([&] { replaceView(S("SalesReport")); });
    });
    guarded([&] {
        if (lacksAny(S("Stock"), words("SalesPrice2 SalesPrice3 SalesPrice4")))
            change([&] { replaceView(S("Stock")); });
    });

    // Location 1 is the company's own.
    {
        auto rs = ado::Recordset::create();
        rs->Open(QStringLiteral("select * from Warehouse order by PKey"), m_conn, ado::adOpenKeyset,
                 ado::adLockOptimistic);
        if (rs->EOF_()) {
            rs->AddNew();
            rs->setValue(u"FullName", QStringLiteral("_Company"));
            rs->Update();
        } else if (rs->value(u"FullName").toString() != QLatin1String("_Company")) {
            rs->setValue(u"FullName", QStringLiteral("_Company"));
            rs->Update();
        }
        rs->Close();
    }

    // The version, only once the price levels are there; otherwise
    // the version-gated steps run again at the next start.
    if (hasColumn(S("Product"), S("SalesPrice2"))
        && m_company->value(u"TaxHead").toString() != ModuleSQL::ProgramVersion())
        m_company->setValue(u"TaxHead", ModuleSQL::ProgramVersion());
    // The Company row in one batch.
    if (m_company->hasPendingChanges())
        m_company->UpdateBatch();
    m_company->Close();
}

// The columns of every table and view of the database in one read of the
// engine's catalog, so that an up-to-date database answers the probes without
// one statement per table or view. Names the catalog does not give (another
// schema on the server's search path) are still probed one by one; a catalog
// that cannot be read as a whole (a view naming what is gone) leaves every
// probe to be made one by one.
void Upgrader::readCatalog()
{
    const QString sql = m_server
        ? QStringLiteral("SELECT c.relname, a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "JOIN pg_attribute a ON a.attrelid = c.oid WHERE n.nspname = current_schema() "
                         "AND c.relkind IN ('r', 'v', 'm', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                         "ORDER BY c.relname, a.attnum")
        : QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                         "WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid");
    ado::QueryResult r;
    try {
        r = m_conn->query(sql);
    } catch (const ado::Error &e) {
        qWarning("Database upgrade: the tables are probed one by one: %s", e.what());
        return;
    }
    QHash<QString, QStringList> columns;
    for (qsizetype i = 0; i < r.rows; ++i)
        columns[r.value(i, 0).toString().toLower()] << r.value(i, 1).toString();
    m_columns = std::move(columns);
}

void Upgrader::run()
{
    m_programCode = ModuleSQL::ParseVersion(ModuleSQL::ProgramVersion()).code();
    // A server database made before its table script carried them gets the
    // functions that the statements of the program call (isnull, iif …).
    if (m_server && !m_conn->hasServerFunctions())
        change([&] { m_conn->installServerFunctions(); });
    // A database file is read through and checked before the upgrade first
    // writes to it: a damaged file is never written to. A file that needs no
    // change is not checked, so an ordinary start stays as fast.
    m_conn->setVerifyBeforeWrite(true);
    const QVariant schemaBefore = m_server ? QVariant() : m_conn->scalar(QStringLiteral("PRAGMA schema_version"));
    readCatalog();
    try {
        openingSteps();
        middleSteps();
        viewSteps();
        closingSteps();
    } catch (...) {
        m_conn->setVerifyBeforeWrite(false);
        throw;
    }
    m_conn->setVerifyBeforeWrite(false);
    // On a database file, new tables, columns and indexes get the planner's
    // statistics at once rather than at the next close (the server keeps its
    // own statistics up to date).
    if (!m_server && m_conn->scalar(QStringLiteral("PRAGMA schema_version")) != schemaBefore) {
        try {
            m_conn->refreshStatistics();
        } catch (const ado::Error &e) {
            // Statistics help the planner; a file that cannot take them now
            // works as before.
            qWarning("Database upgrade: the planner statistics were not gathered: %s", e.what());
        }
    }
}

} // namespace

namespace ModuleSQL {

QString ProgramVersion()
{
    return Schema::version();
}

SchemaVersion ParseVersion(const QString &text)
{
    const QString s = text.trimmed();
    const auto number = [](const QString &part) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    SchemaVersion v;
    const qsizetype dot1 = s.indexOf(QLatin1Char('.'));
    if (dot1 < 0) {
        v.major = number(s);
        return v;
    }
    v.major = number(s.left(dot1));
    const qsizetype dot2 = s.indexOf(QLatin1Char('.'), dot1 + 1);
    if (dot2 < 0)
        return v;
    v.minor = number(s.mid(dot1 + 1, dot2 - dot1 - 1));
    v.revision = number(s.mid(dot2 + 1, 2));
    return v;
}

void UpgradeSchemaOn(const ado::ConnectionPtr &conn)
{
    // The data layer refuses texts longer than their columns, and gives the
    // server's result columns the spelling of the schema and the views.
    Schema::registerTextSizes();
    ViewInstaller::registerViewNames();
    if (s_upgraded)
        return;
    if (!conn || conn->State() != ado::adStateOpen)
        throw ado::Error(QStringLiteral("The database connection is not open."), QStringLiteral("ModuleSQL"));
    Upgrader(conn).run();
    s_upgraded = true;
}

void UpgradeSchema()
{
    UpgradeSchemaOn(Module1::mConn);
}

bool SchemaUpgraded() { return s_upgraded; }
void ClearSchemaUpgraded() { s_upgraded = false; }

bool IndexExists(const ado::ConnectionPtr &conn, const QString &table, const QString &indexName)
{
    if (conn->engine() == ado::Engine::PostgreSQL)
        return !conn->scalar(QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname=current_schema() "
                                            "AND tablename=? AND indexname=?"),
                             {table.toLower(), indexName.toLower()}).isNull();
    return !conn->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='index' AND tbl_name=? COLLATE NOCASE "
                                        "AND name=? COLLATE NOCASE"),
                         {table, indexName}).isNull();
}

void CreateIndex(const ado::ConnectionPtr &conn, const QString &table, const QString &indexName, const QString &columns)
{
    conn->executeScript(QStringLiteral("Create Index %1 ON %2 (%3)").arg(indexName, table, columns));
}

}

void installSchemaUpgradeHook(AppContext &context)
{
    context.database.upgradeSchema = [] { ModuleSQL::UpgradeSchema(); };
}

namespace modFunctions {

int GetTableFieldIndex(const ado::ConnectionPtr &conn, const QString &table, const QString &column)
{
    return indexIn(probeColumns(conn, table), column);
}

bool CanOpenTable(const ado::ConnectionPtr &conn, const QString &table)
{
    try {
        probeColumns(conn, table);
        return true;
    } catch (const ado::Error &) {
        return false;
    }
}

int GetFieldSize(const ado::ConnectionPtr &conn, const QString &table, const QString &column)
{
    const ado::QueryResult r = conn->query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table));
    for (const ado::ColumnInfo &c : r.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.definedSize;
    return -1;
}

QString NewTimeStampId(const QString &prefix)
{
    return prefix + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss"))
           + QString::number(QRandomGenerator::global()->bounded(100));
}

}
