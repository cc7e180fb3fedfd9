/*
 * Reads the tables of a Jet file through libmdb and passes them to the caller through callbacks
 * that carry plain C types. Opening loads the table catalog once, and both the lookup and the read
 * walk that loaded list, so a handle comes first and is closed last. A read announces the columns
 * before the first cell, then fills the same buffer per column for row after row, so a callback
 * has to copy the text it wants to keep. Failures come back as NULL or -1, with a message cut to
 * the caller's buffer.
 */
#include "MdbReader.h"

#include <mdbtools.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

struct TroMdb
{
    MdbHandle *mdb;
};

static void set_error(char *err, int errlen, const char *text, const char *name)
{
    if (err && errlen > 0)
        snprintf(err, (size_t)errlen, text, name ? name : "");
}

TroMdb *tro_mdb_open(const char *path, char *err, int errlen)
{
    MdbHandle *mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb) {
        set_error(err, errlen, "The file %s cannot be read as an Access database.", path);
        return NULL;
    }
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        set_error(err, errlen, "The table list of %s cannot be read.", path);
        return NULL;
    }
    // Fixes the text of date cells, as in 2026-03-12 10:00:00, so that a caller can parse the kind
    // TroMdbDate by one pattern.
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    TroMdb *db = (TroMdb *)g_malloc0(sizeof(TroMdb));
    db->mdb = mdb;
    return db;
}

void tro_mdb_close(TroMdb *db)
{
    if (!db)
        return;
    mdb_close(db->mdb);
    g_free(db);
}

static MdbCatalogEntry *find_table(TroMdb *db, const char *name)
{
    for (unsigned int i = 0; i < db->mdb->num_catalog; ++i) {
        MdbCatalogEntry *e = (MdbCatalogEntry *)g_ptr_array_index(db->mdb->catalog, i);
        if (e->object_type == MDB_TABLE && strcasecmp(e->object_name, name) == 0)
            return e;
    }
    return NULL;
}

int tro_mdb_has_table(TroMdb *db, const char *name)
{
    return find_table(db, name) != NULL;
}

static int kind_of(int type)
{
    switch (type) {
    case MDB_BOOL:
        return TroMdbBool;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return TroMdbInteger;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return TroMdbReal;
    case MDB_DATETIME:
        return TroMdbDate;
    default:
        return TroMdbText;
    }
}

int tro_mdb_read(TroMdb *db, const char *table, void *ctx,
                 void (*column)(void *ctx, int index, const char *name, int kind),
                 void (*cell)(void *ctx, int column, const char *text, int length), void (*end_row)(void *ctx),
                 char *err, int errlen)
{
    MdbCatalogEntry *entry = find_table(db, table);
    if (!entry) {
        set_error(err, errlen, "The source has no table %s.", table);
        return -1;
    }
    MdbTableDef *t = mdb_read_table(entry);
    if (!t) {
        set_error(err, errlen, "The table %s cannot be read.", table);
        return -1;
    }
    mdb_read_columns(t);
    mdb_rewind_table(t);
    const unsigned int n = t->num_cols;
    // One element at least, because g_malloc0 returns NULL for a size of 0.
    char **values = (char **)g_malloc0(sizeof(char *) * (n ? n : 1));
    int *lengths = (int *)g_malloc0(sizeof(int) * (n ? n : 1));
    for (unsigned int i = 0; i < n; ++i) {
        MdbColumn *col = (MdbColumn *)g_ptr_array_index(t->columns, i);
        column(ctx, (int)i, col->name, kind_of(col->col_type));
        values[i] = (char *)g_malloc0(MDB_BIND_SIZE);
        // libmdb counts bound columns from 1 while the column array and the callbacks count from
        // 0, so index 0 is bound as 1. Each fetch then overwrites this buffer and its length.
        mdb_bind_column(t, (int)i + 1, values[i], &lengths[i]);
    }
    while (mdb_fetch_row(t)) {
        for (unsigned int i = 0; i < n; ++i) {
            MdbColumn *col = (MdbColumn *)g_ptr_array_index(t->columns, i);
            // A Jet bit is never Null; other empty values are Null.
            if (col->col_type == MDB_BOOL)
                cell(ctx, (int)i, values[i][0] ? values[i] : "0", values[i][0] ? lengths[i] : 1);
            else if (lengths[i] == 0)
                cell(ctx, (int)i, NULL, 0);
            else
                cell(ctx, (int)i, values[i], lengths[i]);
        }
        end_row(ctx);
    }
    for (unsigned int i = 0; i < n; ++i)
        g_free(values[i]);
    g_free(values);
    g_free(lengths);
    mdb_free_tabledef(t);
    return 0;
}
