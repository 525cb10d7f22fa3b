// Conversions of the object model in the manner of ECMAScript 5: to a
// number, to a primitive (through "valueOf" and "toString"), to a string and
// to a type name. Statuses: 0 done, 1 the conversion failed, 2 a called
// method began an exception unwind. Results must hold nothing counted on
// entry except where noted.
#pragma once

#include <cstddef>

struct RValue;
class QJObjectBase;
class CInstance;

// The number of a value; int64Result asks a hexadecimal text for an int64.
int F_JS_ToNumber(RValue& result, const RValue& value, bool int64Result = false);
int F_JS_ToPrimitive(RValue& result, const RValue& value, int hint);
int F_JS_Object_DefaultValue(QJObjectBase* object, RValue& result, int hint);
// result (released first) becomes the string of value.
int F_JS_ToString(RValue& result, const RValue& value);
bool qjisinf(double value);
bool JS_ToBoolean(const RValue& value);
bool F_JS_IsPrimitive(const RValue& value);
// Whether a code point counts as white space around a number.
bool JS_IsNumberWhiteSpace(unsigned codePoint);
// The text of a double as the string conversion writes it ("NaN",
// "Infinity", shortest round-trip digits); returns its length.
size_t JS_NumberText(double value, char* buffer, size_t size);

void F_JSTypeof(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
