#include "platform/ado/SqliteMemory.h"

#include <sqlite3.h>

namespace ado {

namespace {

// A savepoint (a nested transaction) keeps a copy of every page it changes
// in a journal held in memory, in blocks of 1 KB: an import that writes each
// record in a savepoint of its own allocates and frees about a hundred such
// blocks per record. The system's allocator keeps only a few freed blocks of
// a size ready and merges the rest, so each savepoint took most of its time
// in it. Here freed journal blocks are kept, per thread, for the next
// savepoint (most recently freed first, still in the processor's cache); any
// other size goes to the engine's own allocator unchanged.
constexpr int kJournalBlock = 1024;
constexpr int kKept = 512;

sqlite3_mem_methods s_engine; // the engine's own allocator

struct Kept
{
    void *blocks[kKept];
    int count;
    bool ended; // the thread is ending: nothing more is kept
};
thread_local Kept t_kept; // trivially destructible: usable until the thread ends

// Frees the kept blocks when the thread ends.
struct KeptRelease
{
    ~KeptRelease()
    {
        t_kept.ended = true;
        while (t_kept.count > 0)
            s_engine.xFree(t_kept.blocks[--t_kept.count]);
    }
};
thread_local KeptRelease t_release;

void *keptMalloc(int n)
{
    if (n == kJournalBlock && t_kept.count > 0)
        return t_kept.blocks[--t_kept.count];
    return s_engine.xMalloc(n);
}

void keptFree(void *p)
{
    if (p && !t_kept.ended && t_kept.count < kKept && s_engine.xSize(p) == kJournalBlock) {
        (void)&t_release; // makes sure the blocks are freed when the thread ends
        t_kept.blocks[t_kept.count++] = p;
        return;
    }
    s_engine.xFree(p);
}

void *keptRealloc(void *p, int n)
{
    return s_engine.xRealloc(p, n);
}

int keptSize(void *p)
{
    return s_engine.xSize(p);
}

int keptRoundup(int n)
{
    return s_engine.xRoundup(n);
}

int keptInit(void *data)
{
    return s_engine.xInit(data);
}

void keptShutdown(void *data)
{
    s_engine.xShutdown(data);
}

}

void installSqliteMemory()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &s_engine) != SQLITE_OK || !s_engine.xMalloc)
        return;
    sqlite3_mem_methods kept = s_engine;
    kept.xMalloc = keptMalloc;
    kept.xFree = keptFree;
    kept.xRealloc = keptRealloc;
    kept.xSize = keptSize;
    kept.xRoundup = keptRoundup;
    kept.xInit = keptInit;
    kept.xShutdown = keptShutdown;
    sqlite3_config(SQLITE_CONFIG_MALLOC, &kept);
}

}
