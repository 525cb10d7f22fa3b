// Adding one pair to a map of known index in one call, for subsystems that
// build maps outside the built-ins (networking events, extension support).
// Each holds the DsMutex and answers true when the pair was added, false when
// the key was present or no map lives in the slot.
#pragma once

#include <cstdint>

struct RValue;

bool F_DsMapAdd_Internal(int map, const char* key, double value);
// The flag does not change what is stored.
bool F_DsMapAdd_Internal(int map, const char* key, int64_t value, bool flag);
bool F_DsMapAdd_Internal(int map, const char* key, const RValue* value);  // a copy
bool F_DsMapAdd_Internal(int map, const char* key, const char* value);
bool F_DsMapAdd_Internal(int map, double key, double value);
bool F_DsMapAdd_Internal(int map, double key, const char* value);
