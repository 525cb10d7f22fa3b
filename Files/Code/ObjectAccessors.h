// Reading members of any script object by name, for engine code that takes
// settings as a struct (effect parameters, font effects, layer effects'
// methods). A null object counts as an object without the member; `found`,
// when given, says whether the member exists (a member that was never set
// does not).
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"

class QJObjectBase;
struct RefDynamicArrayOfRValue;

// The member's cell, or null when it does not exist.
RValue* GetObjectVar(QJObjectBase* object, const char* name, bool* found = nullptr);
// The member's value as the scripts' variable_instance_exists and
// variable_instance_get see it (prototypes and property getters included);
// undefined when it does not exist.
void GetObjectVar(RValue& result, QJObjectBase* object, const char* name);
// Calls the member when it holds a method, with the object as self; the
// method's result is dropped. Anything else in the member does nothing.
void CallObjectFunc(QJObjectBase* object, const char* name, int argumentCount, RValue* arguments);
// The member's text, or `fallback` when it holds something else; null when
// it does not exist.
const char* GetObjectString(QJObjectBase* object, const char* name, const char* fallback,
                            bool* found = nullptr);
// The member as a number, or `fallback` when it is absent or not a number.
int32_t GetObjectInt(QJObjectBase* object, const char* name, int32_t fallback, bool* found = nullptr);
float GetObjectFloat(QJObjectBase* object, const char* name, float fallback, bool* found = nullptr);
// The array the member holds, or null when it holds something else.
RefDynamicArrayOfRValue* GetObjectArray(QJObjectBase* object, const char* name, bool* found = nullptr);
