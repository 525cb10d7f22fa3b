// Script arrays that built-ins of every group make and extend: a new array
// of numbers (or of numbers and texts) in one call, one value appended, and
// the length of whatever a value holds. Arrays are made under the current
// copy-on-write owner token, as an array a script writes would be.
#pragma once

#include <cstdint>

struct RValue;
struct RefDynamicArrayOfRValue;

// result becomes a new array of count reals, the doubles that follow in
// order. result is overwritten without being released: pass the undefined
// result a built-in is called with, or a fresh value.
void CreateArray(RValue* result, int count, ...);

// As CreateArray, from count pairs (double, const char*): a non-null text
// makes that element a string of it, a null one the real.
void CreateArrayValOrString(RValue* result, int count, ...);

// Appends a copy of value (a string gains a count; an object is recorded for
// the collector as held by the array). Nothing when either is null.
void AddRValueToArray(RefDynamicArrayOfRValue* array, RValue* value);
// The same on the array an array value holds; nothing when the value is not
// an array (or either pointer is null).
void AddRValueToArray(RValue* array, RValue* value);

// The length of the array a value holds; -1 when it holds none.
int32_t ArrayGetLength(const RValue* value);
