// A value of any kind as a number, an integer, a bool or a pointer. Refused
// kinds raise script errors; with errors suppressed the result is 0.
#pragma once

#include <cstdint>

struct RValue;

double REAL_RValue_Ex(const RValue* value);
int32_t INT32_RValue(const RValue* value);
int64_t INT64_RValue(const RValue* value);
bool BOOL_RValue(const RValue* value);
intptr_t PTR_RValue(const RValue* value);
