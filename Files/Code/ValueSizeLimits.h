// The largest string and array a running program may make. Each starts at
// its absolute maximum (kMaxStringLength, kMaxArrayLength); a host may lower
// it: the bytecode fuzz target keeps every value well inside the fuzzer's
// memory, so a legal but enormous repeat count or index measures nothing.
#pragma once

#include <cstdint>

int64_t QJStringLengthLimit();
// At most kMaxStringLength; a length below 0 restores it.
void QJSetStringLengthLimit(int64_t length);

int64_t ARRAY_LengthLimit();
// At most kMaxArrayLength; a length below 0 restores it.
void ARRAY_SetLengthLimit(int64_t length);
