// Writes the files that ship beside the program from the schema description:
//   Tinvent.ddb  template database file (tables, indexes, standard rows)
//   Dinvent.ddb  demo database file (the template plus a demo business)
//   InvSQL.psw   server table script for PostgreSQL
// Usage: schema_generator <output folder> [--cheap-password-hash]
// With --cheap-password-hash the database files' password is hashed with the
// password library's cheapest limits: the files the tests copy, never the
// files that ship.

#include "database/schema/DatabaseFile.h"
#include "database/schema/DemoData.h"
#include "database/schema/Schema.h"
#include "database/schema/Seeds.h"
#include "database/views/ViewInstaller.h"
#include "platform/ado/AdoTypes.h"
#include "platform/ado/Connection.h"
#include "platform/Argon2.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

bool fail(const QString &what)
{
    std::fprintf(stderr, "schema_generator: %s\n", qPrintable(what));
    return false;
}

// Creates the tables and indexes, then the triggers, then the saved views, then the standard
// rows, in one transaction. Throws ado::Error on a failing statement.
void buildTemplate(ado::Connection &c)
{
    c.BeginTrans();
    for (const QString &statement : Schema::createStatements(ado::Engine::SQLite)) {
        try {
            c.executeScript(statement);
        } catch (const ado::Error &e) {
            throw ado::Error(e.description() + QStringLiteral("\n") + statement);
        }
    }

    // The triggers of the document tables, after every table they read.
    c.executeScript(Schema::triggerScript(ado::Engine::SQLite));

    // Saved views of the database file, after the tables they read.
    QString viewError;
    if (!ViewInstaller::installAllViews(c, &viewError))
        throw ado::Error(QStringLiteral("views: ") + viewError);

    Seeds::seedReferenceTables(c);
    Seeds::writeUpgradeRows(c);
    c.CommitTrans();
}

bool writeDatabaseFile(const QString &path, bool demo)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    {
        // An empty file is an empty database file for the engine.
        QFile create(temp);
        if (!create.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot create ") + temp);
    }
    bool ok = true;
    try {
        auto c = ado::Connection::create();
        c->Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(ado::Connection::quoteValue(temp)));
        buildTemplate(*c);
        if (demo) {
            QString error;
            c->BeginTrans();
            if (!DemoData::fill(*c, &error))
                throw ado::Error(QStringLiteral("demo data: ") + error);
            c->CommitTrans();
        }
        c->setDatabasePassword(DatabaseFile::defaultPassword());
        c->executeScript(QStringLiteral("VACUUM"));
        c->Close();
    } catch (const ado::Error &e) {
        ok = fail(e.description());
    }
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
    text += Schema::ddlScript(ado::Engine::PostgreSQL).toUtf8();
    text += Schema::triggerScript(ado::Engine::PostgreSQL).toUtf8();
    f.write(text);
    return f.commit() || fail(QStringLiteral("cannot write ") + path);
}

} // namespace

int main(int argc, char **argv)
{
    const bool cheap = argc == 3 && QByteArray(argv[2]) == "--cheap-password-hash";
    if (argc != 2 && !cheap) {
        std::fprintf(stderr, "usage: schema_generator <output folder> [--cheap-password-hash]\n");
        return 2;
    }
    if (cheap)
        Argon2::setLimits(Argon2::cheapestLimits());
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool ok = writeDatabaseFile(out.filePath(QStringLiteral("Tinvent.ddb")), false)
                    && writeDatabaseFile(out.filePath(QStringLiteral("Dinvent.ddb")), true)
                    && writeServerScript(out.filePath(QStringLiteral("InvSQL.psw")));
    return ok ? 0 : 1;
}
