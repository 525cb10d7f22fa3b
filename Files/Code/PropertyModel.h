// The property model of script objects: members carry attribute bits, reads
// and writes go through three hooks looked up along the prototype chain,
// accessor members run a getter or a setter, and the arguments object maps
// its numeric member names onto the call's arguments. Main thread only.
//
// Lookups return bitwise copies (no reference taken): a value a lookup
// yields must not be released by the caller.
#pragma once

#include "Files/Code/QJObjectBase.h"

class CScriptRef;

// Standard hooks.
void JS_DefaultGetOwnProperty(QJObjectBase* object, RValue* result, const char* name);
void JS_DeleteProperty(QJObjectBase* object, RValue* result, const char* name, bool strict);
// 1 on success; on refusal 2 when throwFlag is set, else 0. Raises nothing itself.
int JS_DefineOwnProperty_Internal(QJObjectBase* object, const char* name, RValue* descriptor, bool throwFlag);
void JS_SetStandardHooks(QJObjectBase* object);

// The hook of each kind that applies: the first one met from object upward.
GetOwnPropertyFunc JS_FindGetOwnPropertyHook(QJObjectBase* object);
DefineOwnPropertyFunc JS_FindDefineOwnPropertyHook(QJObjectBase* object);
DeletePropertyFunc JS_FindDeletePropertyHook(QJObjectBase* object);

void JS_GetOwnProperty(QJObjectBase* object, RValue* result, const char* name);
// Prototype-chain lookup; calls no getter.
void JS_GetProperty(QJObjectBase* object, RValue* result, const char* name);
bool JS_HasProperty(QJObjectBase* object, const char* name);
// [[Get]]: the lookup, then the getter of an accessor found.
void F_JS_Object_Get(QJObjectBase* object, RValue* result, const char* name);
bool JS_CanPut(QJObjectBase* object, const char* name);
void JS_Object_Put(QJObjectBase* object, RValue* value, const char* name, bool throwFlag);
// The defineOwnProperty hook that applies (the internal one when none does).
int JS_DefineOwnProperty(QJObjectBase* object, const char* name, RValue* descriptor, bool throwFlag);
int JS_DefineOwnPropertyRV(QJObjectBase* object, RValue* name, RValue* descriptor, bool throwFlag);
bool JS_SameValue(const RValue* a, const RValue* b);

// Accessors: an object of kind OBJECT_KIND_ACCESSOR whose internal member 0
// holds the getter and 1 the setter (method objects kept with the accessor
// value kind, or unset).
bool JS_IsAccessorValue(const RValue* value);
QJObjectBase* JS_NewAccessor(QJObjectBase* getter, QJObjectBase* setter);
// Wraps two native functions into method objects held by a new accessor.
QJObjectBase* JS_SetupProperty(TRoutine getter, TRoutine setter);
void Call_Accessor_Get(QJObjectBase* object, RValue* result, RValue* accessor);
void Call_Accessor_Set(QJObjectBase* object, RValue* value, RValue* accessor);

// Internal members (ids 0 and 1): a flat slot when the object keeps flat
// slots, else a member of the map. Read gives null when absent.
RValue* JS_InternalMember(QJObjectBase* object, int id);
RValue* JS_InternalMemberRead(QJObjectBase* object, int id);

// The arguments object of an interpreted call.
void CreateArgumentsObject(RValue* result, CScriptRef* method, int argumentCount, RValue* arguments,
                           bool strict);
void JS_Argument_Get(QJObjectBase* object, RValue* result, const char* name);
void JS_Argument_Put(QJObjectBase* object, RValue* value, const char* name);

// Keyed member access; false when target is not an object value.
bool JSArrayGet(RValue* target, RValue* key, RValue* result);
bool JSArrayPut(RValue* target, RValue* key, RValue* value);
void SetArrayEntry(QJObjectBase* elements, int index, RValue* value);
