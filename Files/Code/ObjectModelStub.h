// Conversions and calls of the object model.
#pragma once

#include <cstdint>

struct RValue;
class QJObjectBase;

// The number of a value; int64Result asks a hexadecimal text for an int64.
void F_JS_ToNumber(RValue& result, const RValue& value, bool int64Result = false);
// Calls callable on self with the given arguments.
void Call_RValue(QJObjectBase* self, RValue& result, RValue& callable, int argumentCount, RValue* arguments);
