// Typed readers of built-in function arguments. A refused kind raises a
// script error naming the built-in (g_pFunction), the argument and the kind.
#pragma once

#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Support/NumberCasts.h"

struct RefDynamicArrayOfRValue;
class QJObjectBase;
class CInstance;

// Every built-in call reads its arguments through these, so the common kind
// (a plain number, or a reference of the asked type) is read inline; the
// *General readers take every other kind, convert or raise.
double QJGetRealGeneral(RValue* arguments, int index);
float QJGetFloatGeneral(RValue* arguments, int index);
int32_t QJGetInt32General(RValue* arguments, int index);
uint32_t QJGetUint32General(RValue* arguments, int index);
int64_t QJGetInt64General(RValue* arguments, int index);
bool QJGetBoolGeneral(RValue* arguments, int index);

// The whole kind word is compared: a marked number takes the general reader,
// which masks the marks.
inline double QJGetReal(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) return value.val;
  return QJGetRealGeneral(arguments, index);
}
inline float QJGetFloat(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) return static_cast<float>(value.val);
  return QJGetFloatGeneral(arguments, index);
}
inline int32_t QJGetInt32(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) return static_cast<int32_t>(TruncToInt64(value.val));
  return QJGetInt32General(arguments, index);
}
// A negative number wraps through int32; others through int64.
inline uint32_t QJGetUint32(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) {
    return value.val < 0 ? static_cast<uint32_t>(TruncToInt32(value.val))
                         : static_cast<uint32_t>(TruncToInt64(value.val));
  }
  return QJGetUint32General(arguments, index);
}
inline int64_t QJGetInt64(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) return TruncToInt64(value.val);
  return QJGetInt64General(arguments, index);
}
inline bool QJGetBool(RValue* arguments, int index) {
  const RValue& value = arguments[index];
  if (__builtin_expect(value.kind == VALUE_REAL, 1)) return value.val > 0.5;
  return QJGetBoolGeneral(arguments, index);
}

void* QJGetPtr(RValue* arguments, int index);
intptr_t QJGetPtrOrInt(RValue* arguments, int index);
// Non-string kinds give their text form in nursery memory (valid this frame).
const char* QJGetString(RValue* arguments, int index);
QJObjectBase* QJGetStruct(RValue* arguments, int index);
RefDynamicArrayOfRValue* QJGetArray(RValue* arguments, int index, bool writable = false);
// A method object, or a method made for a function id.
QJObjectBase* QJGetMethod(RValue* arguments, int index, CInstance* self, CInstance* other);

// Reads a handle of refType: a reference of that type or a plain number.
int QJGetRefGeneral(RValue* arguments, int index, uint32_t refType, int maximum, void** table,
                    bool allowInvalid, bool quiet);
int QJGetRefGeneral(RValue* arguments, int index, uint32_t refType, bool (*isValid)(int), bool allowInvalid,
                    bool quiet);
// The id a number or a reference of refType names; false for other kinds.
inline bool QJRefFast(const RValue& value, uint32_t refType, int* id) {
  if (value.kind == VALUE_REAL) {
    *id = static_cast<int32_t>(TruncToInt64(value.val));
    return true;
  }
  if (value.kind == VALUE_REF && RefTypeOf(value.v64) == refType) {
    *id = RefIndexOf(value.v64);
    return true;
  }
  return false;
}
// Raise the out-of-range and invalid-reference errors of QJGetRef.
void QJRefOutOfRange(int index, uint32_t refType, int id, int maximum);
void QJRefInvalid(int index, uint32_t refType, int id);
inline int QJGetRef(RValue* arguments, int index, uint32_t refType, int maximum, void** table,
                    bool allowInvalid = false, bool quiet = false) {
  int id;
  if (__builtin_expect(!QJRefFast(arguments[index], refType, &id), 0)) {
    return QJGetRefGeneral(arguments, index, refType, maximum, table, allowInvalid, quiet);
  }
  if (!allowInvalid && (id < 0 || id >= maximum || (table != nullptr && table[id] == nullptr))) {
    QJRefOutOfRange(index, refType, id, maximum);
  }
  return id;
}
inline int QJGetRef(RValue* arguments, int index, uint32_t refType, bool (*isValid)(int),
                    bool allowInvalid = false, bool quiet = false) {
  int id;
  if (__builtin_expect(!QJRefFast(arguments[index], refType, &id), 0)) {
    return QJGetRefGeneral(arguments, index, refType, isValid, allowInvalid, quiet);
  }
  if (!allowInvalid && isValid != nullptr && !isValid(id)) QJRefInvalid(index, refType, id);
  return id;
}

// Raises an error unless self is an instance.
void QJEnsureSelfInstance(QJObjectBase* self);

// The name of the built-in being called, "Unknown Function" outside one.
const char* CurrentFunctionName();
