// Writes the files that ship beside the program from the schema description:
//   Tinvent.ddb  template database file (tables, indexes, standard rows)
//   Dinvent.ddb  demo database file (the template plus a demo business)
//   InvSQL.psw   server table script for PostgreSQL
// Usage: schema_generator <output folder>

#include "database/schema/DatabaseFile.h"
#include "database/schema/DemoData.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/schema/SqlRunner.h"
#include "database/views/ViewInstaller.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>
#include <sqlite3.h>

namespace {

bool fail(const QString &what)
{
    std::fprintf(stderr, "schema_generator: %s\n", qPrintable(what));
    return false;
}

// Creates the tables and indexes, then the saved views, then the standard
// rows, in one transaction.
bool buildTemplate(SqliteRunner &run)
{
    if (!run.exec(QStringLiteral("BEGIN")))
        return fail(run.lastError());
    for (const QString &statement : Schema::createStatements(Schema::Engine::Sqlite))
        if (!run.exec(statement))
            return fail(run.lastError() + QStringLiteral("\n") + statement);

    // Saved views of the database file, after the tables they read.
    ViewInstaller::RunnerTarget views(run);
    QString viewError;
    if (!ViewInstaller::installAllViews(views, &viewError))
        return fail(QStringLiteral("views: ") + viewError);

    if (!Seeds::seedReferenceTables(run) || !Seeds::writeUpgradeRows(run))
        return fail(QStringLiteral("standard rows: ") + run.lastError());
    return run.exec(QStringLiteral("COMMIT")) || fail(run.lastError());
}

bool writeDatabaseFile(const QString &path, bool demo)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(temp).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return fail(QStringLiteral("cannot create ") + temp);
    }
    SqliteRunner run(db);
    bool ok = buildTemplate(run);
    QString error;
    if (ok && demo) {
        ok = run.exec(QStringLiteral("BEGIN")) && DemoData::fill(run, &error) && run.exec(QStringLiteral("COMMIT"));
        if (!ok)
            fail(QStringLiteral("demo data: ") + (error.isEmpty() ? run.lastError() : error));
    }
    if (ok) {
        ok = DatabaseFile::writePasswordHash(db, DatabaseFile::defaultPassword(), &error);
        if (!ok)
            fail(error);
    }
    ok = ok && run.exec(QStringLiteral("VACUUM"));
    sqlite3_close(db);
    if (!ok) {
        QFile::remove(temp);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path))
        return fail(QStringLiteral("cannot write ") + path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ReadOther);
    return true;
}

bool writeServerScript(const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot write ") + path);
    QByteArray text = QByteArrayLiteral("-- Tables of a new server database. Views are added after this script.\n\n");
    text += Schema::ddlScript(Schema::Engine::Postgres).toUtf8();
    f.write(text);
    return f.commit() || fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: schema_generator <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool ok = writeDatabaseFile(out.filePath(QStringLiteral("Tinvent.ddb")), false)
                    && writeDatabaseFile(out.filePath(QStringLiteral("Dinvent.ddb")), true)
                    && writeServerScript(out.filePath(QStringLiteral("InvSQL.psw")));
    return ok ? 0 : 1;
}
