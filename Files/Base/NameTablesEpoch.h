// One count for every name table built on LazyNameIndex or NameFilter: it
// rises whenever one of them forgets its index or files a name, that is
// whenever a name may have appeared. A lookup that remembers answers over
// several tables (the asset lookup's misses) drops them when it changes.
// Main thread, as the tables themselves.
#pragma once

#include <cstdint>

inline uint64_t g_nameTablesEpoch = 0;

inline void NameTables_Changed() { ++g_nameTablesEpoch; }
inline uint64_t NameTables_Epoch() { return g_nameTablesEpoch; }
