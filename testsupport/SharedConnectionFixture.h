#pragma once

#include "testsupport/TestDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// One database per engine for the whole test executable, holding every base
// table as the schema describes it and the saved views the tests ask for
// (made once: a server database and its views cost most of a second each).
// Each fixture empties every table that holds rows, restarts the keys at 1
// (as on a fresh database) and installs the database as Module1's shared
// connection for the test's lifetime. Call releaseAll() from
// cleanupTestCase().
//
//   void tst_X::initTestCase_data() { TestSupport::addEngineRows(); }
//   void tst_X::cleanupTestCase() { SharedConnectionFixture::releaseAll(); }
//   void tst_X::edit()
//   {
//       TRO_FETCH_GLOBAL_ENGINE(engine);
//       SharedConnectionFixture fx(engine);
//       fx.exec("insert into Product (ProductName) values (?)", {"Widget"});
//       ...
//   }
// The saved views named, with every view they read in turn, in the order
// they are created: what a fixture needs for views that build on others.
QStringList viewsWithTheirSources(const QStringList &names);

class SharedConnectionFixture
{
public:
    explicit SharedConnectionFixture(const QString &engine, const QStringList &views = {});
    ~SharedConnectionFixture();
    SharedConnectionFixture(const SharedConnectionFixture &) = delete;
    SharedConnectionFixture &operator=(const SharedConnectionFixture &) = delete;

    bool isServer() const { return db.isServer(); }
    ado::ConnectionPtr connection() const { return db.connection(); }
    qint64 exec(const QString &sql, const QVariantList &params = {}) const { return db.connection()->Execute(sql, params); }
    // Runs a script of several statements.
    void script(const QString &sql) const { db.exec(sql); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) const { return db.connection()->scalar(sql, params); }
    qint64 count(const QString &table) const { return scalar(QStringLiteral("select count(*) from ") + table).toLongLong(); }
    // Rows of a query as "a|b|c" texts (Null as "NULL"), for before/after comparisons.
    QStringList rows(const QString &sql) const;

    // Empties the tables of the schema that hold rows and restarts the keys.
    static void reset(TestSupport::TestDatabase &db);
    static void releaseAll();

    TestSupport::TestDatabase &db;
};

// The triggers of the document tables (Schema::triggers) on a fixture's
// database while the object lives, as every database the program has
// upgraded holds them: a line without its document is refused and the
// documents' counters follow other writers. Made when the object is made and
// dropped again when it goes, so that the executable's other tests keep the
// tables as the schema's statements make them.
class DocumentTriggers
{
public:
    explicit DocumentTriggers(const SharedConnectionFixture &fx);
    ~DocumentTriggers();
    DocumentTriggers(const DocumentTriggers &) = delete;
    DocumentTriggers &operator=(const DocumentTriggers &) = delete;

private:
    TestSupport::TestDatabase &m_db;
};
