#pragma once

namespace ado {

// The file engine's memory: its own allocator, with freed blocks of the size
// a savepoint's journal takes kept for the next savepoint (see the .cpp).
// Installed once, before the first database of the process is opened.
void installSqliteMemory();

}
