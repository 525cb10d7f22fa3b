// One count for every name table built on LazyNameIndex or NameFilter: it
// rises whenever one of them forgets its index or files a name, that is
// whenever a name may have appeared. A lookup that remembers answers over
// several tables (the asset lookup's misses) drops them when it changes.
// The tables live on the main thread; the count is a relaxed atomic all the
// same, so that raising it can never be a data race of its own.
#pragma once

#include <atomic>
#include <cstdint>

inline std::atomic<uint64_t> g_nameTablesEpoch{0};

inline void NameTables_Changed() { g_nameTablesEpoch.fetch_add(1, std::memory_order_relaxed); }
inline uint64_t NameTables_Epoch() { return g_nameTablesEpoch.load(std::memory_order_relaxed); }
