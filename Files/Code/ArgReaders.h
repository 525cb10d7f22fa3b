// Typed readers of built-in function arguments. A refused kind raises a
// script error naming the built-in (g_pFunction), the argument and the kind.
#pragma once

#include <cstdint>

struct RValue;
struct RefDynamicArrayOfRValue;
class QJObjectBase;
class CInstance;

double QJGetReal(RValue* arguments, int index);
float QJGetFloat(RValue* arguments, int index);
int32_t QJGetInt32(RValue* arguments, int index);
uint32_t QJGetUint32(RValue* arguments, int index);
int64_t QJGetInt64(RValue* arguments, int index);
bool QJGetBool(RValue* arguments, int index);
void* QJGetPtr(RValue* arguments, int index);
intptr_t QJGetPtrOrInt(RValue* arguments, int index);
// Non-string kinds give their text form in nursery memory (valid this frame).
const char* QJGetString(RValue* arguments, int index);
QJObjectBase* QJGetStruct(RValue* arguments, int index);
RefDynamicArrayOfRValue* QJGetArray(RValue* arguments, int index, bool writable = false);
// A method object, or a method made for a function id.
QJObjectBase* QJGetMethod(RValue* arguments, int index, CInstance* self, CInstance* other);

// Reads a handle of refType: a reference of that type or a plain number.
int QJGetRef(RValue* arguments, int index, uint32_t refType, int maximum, void** table,
             bool allowInvalid = false, bool quiet = false);
int QJGetRef(RValue* arguments, int index, uint32_t refType, bool (*isValid)(int), bool allowInvalid = false,
             bool quiet = false);

// Raises an error unless self is an instance.
void QJEnsureSelfInstance(QJObjectBase* self);

// The name of the built-in being called, "Unknown Function" outside one.
const char* CurrentFunctionName();
