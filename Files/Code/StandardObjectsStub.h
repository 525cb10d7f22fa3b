// The standard objects of the property model that the object base, methods
// and errors use: the standard hooks, the object prototype, native method
// objects, calling a method object, and the string of any value.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CInstance;

void JS_DefaultGetOwnProperty(QJObjectBase* object, RValue* result, const char* name);
void JS_DeleteProperty(QJObjectBase* object, RValue* result, const char* name, bool strict);
int JS_DefineOwnProperty_Internal(QJObjectBase* object, const char* name, RValue* descriptor, bool throwFlag);
// Installs the three standard hooks.
void JS_SetStandardHooks(QJObjectBase* object);

// The standard object prototype, made on first use.
QJObjectBase* Create_StandardBuiltInObjectPrototype();
// A native method object of routine with a "length" member.
QJObjectBase* JS_SetupFunction(TRoutine routine, int argumentCount, bool constructor);
// Calls a method object; 0 when done, 2 while an exception unwind runs.
int Call_ScriptRef_Direct(CInstance* self, CInstance* other, RValue& result, QJObjectBase* method, int argumentCount,
                          RValue* arguments);
// result becomes the string form of value.
void F_JS_ToString(RValue& result, const RValue& value);

void F_KZL_Object_prototype_toString(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                                     RValue* arguments);
void F_KZL_Method_toString(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments);
