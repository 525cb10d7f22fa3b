// Built-ins that ask what a value is (the kind tests, is_nan, is_infinity,
// typeof, instanceof, is_instanceof) and convert a value explicitly (real,
// bool, int64, ptr, handle_parse); with the helpers other built-ins share.
#pragma once

struct RValue;

// Argument i read as a number with errors suppressed; the suppression and
// error-occurred flags are as they were afterwards. Unconvertible: 0.
double QJGetRealNoErr(RValue* arguments, int index);
// The is_nan test on one value.
bool IsNan(RValue* value);

// Registration at their places in the maths group: is_bool .. is_handle;
// is_nan .. is_instanceof; real and bool; int64, ptr and handle_parse.
void AddKindTestFunctions();
void AddTypeNameFunctions();
// is_method closes the method functions.
void AddIsMethodFunction();
void AddRealBoolFunctions();
void AddInt64PtrHandleFunctions();
