#pragma once

// A thin C interface to libmdb (mdbtools), so that its glib headers stay out of
// the program's C++ files. Read-only: the Jet files of the sibling editions are
// never written.
#ifdef __cplusplus
extern "C" {
#endif

typedef struct TroMdb TroMdb;

// Kinds of column values handed to the cell callback.
enum { TroMdbText = 0, TroMdbInteger = 1, TroMdbReal = 2, TroMdbDate = 3, TroMdbBool = 4 };

// Opens a Jet database file read-only; NULL with the reason in err on failure.
TroMdb *tro_mdb_open(const char *path, char *err, int errlen);
void tro_mdb_close(TroMdb *db);
// 1 when the file has a user table of that name (any case).
int tro_mdb_has_table(TroMdb *db, const char *name);
// Reads every row of a table: column(ctx, index, name, kind) for each column,
// then cell(ctx, column, text, length) for each value, row by row (text NULL for
// Null), and end_row(ctx) after each row. Returns 0, or -1 with err set.
int tro_mdb_read(TroMdb *db, const char *table, void *ctx,
                 void (*column)(void *ctx, int index, const char *name, int kind),
                 void (*cell)(void *ctx, int column, const char *text, int length), void (*end_row)(void *ctx),
                 char *err, int errlen);

#ifdef __cplusplus
}
#endif
