/*
 * Turns the script arguments of a built-in function into C++ values: numbers, booleans, pointers,
 * text, structs, arrays, methods and typed references. Each reader switches on the kind of
 * arguments[index] and reports a mismatch through QJError, naming the running function. The
 * numeric readers share ReadReal and ReadInt64, which send objects and digit-led text through the
 * object model's conversion and then read the result. Nothing checks index against an argument
 * count, so the caller must know the argument exists.
 */
#include "Files/Code/ArgReaders.h"

#include <cstring>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/ObjectConversions.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/TextForm.h"
#include "Files/Support/NumberCasts.h"

// Falls back to a fixed text when no function is running or it has no name, so the error messages
// always have something to print.
const char* CurrentFunctionName() {
  return g_pFunction != nullptr && g_pFunction->f_name != nullptr ? g_pFunction->f_name : "Unknown Function";
}

namespace {

// index counts from 0, while the message counts from 1.
void TypeError(const RValue* value, int index, const char* expecting) {
  QJError("%s argument %d incorrect type (%s) expecting a %s", CurrentFunctionName(), index + 1,
          KindName(value), expecting);
}

// Looks at the first character only, so "12abc" passes here and the conversion decides what
// becomes of it. Values without text answer false.
bool StartsWithDigit(const RValue* value) {
  const char* text = RValue_StringText(value);
  return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

bool IsMinusNumber(const RValue* value) {
  const char* text = RValue_StringText(value);
  return text != nullptr && text[0] == '-' && text[1] >= '0' && text[1] <= '9';
}

// The object model's number of a value, released when it goes out of scope.
struct Converted {
  RValue value;
  Converted(const RValue* source, bool int64Result) {
    RValue_SetUndefined(&value);
    // The result is set to undefined first, so F_JS_ToNumber and the destructor both meet an
    // initialized value.
    F_JS_ToNumber(value, *source, int64Result);
  }
  ~Converted() { FREE_RValue(&value); }
};

// A leading minus, space or point does not qualify, so "5" is convertible and "-5" is not.
bool Convertible(const RValue* value) { return value->Kind() == VALUE_OBJECT || StartsWithDigit(value); }

// Booleans keep their value in val like reals, and references yield v32 with no look at their
// type. acceptMinus additionally lets text such as "-5" through.
double ReadReal(const RValue* value, int index, bool acceptMinus, const char* expecting) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return value->val;
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32;
    case VALUE_INT64:
      return static_cast<double>(value->v64);
    default:
      if (Convertible(value) || (acceptMinus && IsMinusNumber(value))) {
        Converted number(value, false);
        // A result that is still text or an object is not read again, which keeps the recursion
        // from repeating the same conversion. It falls through to the error, which then names the
        // kind of the original argument.
        if (number.value.Kind() != VALUE_STRING && number.value.Kind() != VALUE_OBJECT) {
          return ReadReal(&number.value, index, acceptMinus, expecting);
        }
      }
      TypeError(value, index, expecting);
      return 0;
  }
}

// Works like ReadReal but keeps 64-bit integers exact, where a double would lose digits above
// 2^53. Fractions are cut off and not rounded. int64Conversion is passed on to F_JS_ToNumber.
int64_t ReadInt64(const RValue* value, int index, bool int64Conversion, const char* expecting) {
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return TruncToInt64(value->val);
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32;
    case VALUE_INT64:
      return value->v64;
    default:
      if (Convertible(value)) {
        Converted number(value, int64Conversion);
        if (number.value.Kind() != VALUE_STRING && number.value.Kind() != VALUE_OBJECT) {
          return ReadInt64(&number.value, index, int64Conversion, expecting);
        }
      }
      TypeError(value, index, expecting);
      return 0;
  }
}

}  // namespace

double QJGetRealGeneral(RValue* arguments, int index) {
  return ReadReal(&arguments[index], index, false, "Number (QJGR)");
}

// Of the numeric readers here, this is the one that accepts text with a leading minus.
float QJGetFloatGeneral(RValue* arguments, int index) {
  return static_cast<float>(ReadReal(&arguments[index], index, true, "Number (QJGF)"));
}

// Wide values wrap instead of being clamped: the 64-bit 4294967298 gives 2.
int32_t QJGetInt32General(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  if (value->Kind() == VALUE_INT64) return value->v32;  // low 32 bits
  return static_cast<int32_t>(ReadInt64(value, index, false, "Number (QJGI32)"));
}

uint32_t QJGetUint32General(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  uint32_t kind = value->Kind();
  // Negative reals go through a signed 32-bit value, so -1.0 becomes 4294967295. Positive ones
  // take the 64-bit path, so 3000000000.0 keeps its value although it exceeds the signed range.
  if ((kind == VALUE_REAL || kind == VALUE_BOOL) && value->val < 0) {
    return static_cast<uint32_t>(TruncToInt32(value->val));
  }
  return static_cast<uint32_t>(ReadInt64(value, index, false, "Number (QJGU32)"));
}

int64_t QJGetInt64General(RValue* arguments, int index) {
  return ReadInt64(&arguments[index], index, true, "Number");
}

// The threshold depends on the kind: a real must exceed 0.5, so 0.5 is false, and integers must be
// above zero, so -1 is false. Pointers and objects are true when not null. Text and arrays raise
// the type error.
bool QJGetBoolGeneral(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  switch (value->Kind()) {
    case VALUE_REAL:
      return value->val > 0.5;
    case VALUE_BOOL:
      return value->val != 0;  // NaN != 0 holds: NaN counts as true
    case VALUE_PTR:
    case VALUE_OBJECT:
      return value->ptr != nullptr;
    case VALUE_UNDEFINED:
      return false;
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32 > 0;
    case VALUE_INT64:
      return value->v64 > 0;
    default:
      TypeError(value, index, "Boolean (QJGB)");
      return false;
  }
}

void* QJGetPtr(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  if (value->Kind() == VALUE_PTR) return value->ptr;
  TypeError(value, index, "Pointer");
  return nullptr;
}

// A failed read gives -1 and not 0, so it differs from a null pointer.
intptr_t QJGetPtrOrInt(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  switch (value->Kind()) {
    case VALUE_REAL:
      return static_cast<intptr_t>(TruncToInt64(value->val));
    case VALUE_PTR:
    case VALUE_INT64:
      return static_cast<intptr_t>(value->v64);
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32;
    default:
      TypeError(value, index, "Number or Pointer");
      return -1;
  }
}

const char* QJGetString(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  switch (value->Kind()) {
    case VALUE_STRING: {
      const char* text = RValue_StringText(value);
      // Text may be null for an empty string, and callers are given "" instead.
      return text ? text : "";
    }
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
      char* start = nullptr;
      char* position = nullptr;
      int capacity = 0;
      // Takes the address of start because the buffer does not exist yet; STRING_RValue sets it on
      // the next line.
      QJScopedBlock startOwner(&start);
      STRING_RValue(&position, &start, &capacity, value);
      size_t length = static_cast<size_t>(position - start);
      // The text is copied into the nursery since the work buffer ends with this block. The extra
      // byte is the terminator: "12" has length 2 and copies 3 bytes.
      char* text = static_cast<char*>(NurseryAlloc(length + 1));
      std::memcpy(text, start, length + 1);
      return text;
    }
    default:
      TypeError(value, index, "String (QJGS)");
      return "";
  }
}

QJObjectBase* QJGetStruct(RValue* arguments, int index) {
  const RValue* value = &arguments[index];
  // Room instances are objects too, so they are ruled out by m_kind.
  if (value->kind == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_kind != OBJECT_KIND_INSTANCE) {
    return value->pObj;
  }
  QJError("%s argument %d incorrect type (%s) needs to be a struct", CurrentFunctionName(), index + 1,
          KindName(value));
  return nullptr;
}

RefDynamicArrayOfRValue* QJGetArray(RValue* arguments, int index, bool writable) {
  const RValue* value = &arguments[index];
  if (value->Kind() != VALUE_ARRAY) {
    QJError("%s :: argument %d is not an array", CurrentFunctionName(), index);
    return nullptr;
  }
  RefDynamicArrayOfRValue* array = value->pRefArray;
  // A null array skips the flag test and is returned as it is, so callers must be ready for null.
  if (writable && array != nullptr && (array->m_flags & ARRAY_FLAG_IMMUTABLE)) {
    QJError("%s :: argument %d cannot be an immutable array", CurrentFunctionName(), index);
  }
  return array;
}

// An object comes back as it is, while a function id is bound through F_Method using self and
// other.
QJObjectBase* QJGetMethod(RValue* arguments, int index, CInstance* self, CInstance* other) {
  const RValue* value = &arguments[index];
  if (!RValue_IsCallable(value)) {
    QJError("%s :: argument %d is neither a method or a function", CurrentFunctionName(), index);
    return nullptr;
  }
  if (value->Kind() == VALUE_OBJECT) return value->pObj;
  // A function id: made into a method held in frame-scoped memory.
  RValue* method = static_cast<RValue*>(NurseryAlloc(sizeof(RValue)));
  RValue_SetUndefined(method);
  RValue methodArguments[2];
  RValue_SetUndefined(&methodArguments[0]);
  RValue_SetReal(&methodArguments[1], static_cast<double>(INT32_RValue(value)));
  F_Method(*method, self, other, 2, methodArguments);
  // method was set to undefined beforehand, so a call that produced no object ends as null here.
  return method->Kind() == VALUE_OBJECT ? method->pObj : nullptr;
}

namespace {

// Returns true with *id set when the argument was read; false after a quiet
// miss (id -1).
bool ReadRefArgument(RValue* arguments, int index, uint32_t refType, bool quiet, int* id) {
  const RValue* value = &arguments[index];
  switch (value->Kind()) {
    case VALUE_REF: {
      // A reference carries its type, so a sprite passed where a surface is wanted is caught even
      // if the index would fit.
      uint32_t actual = RefTypeOf(value->v64);
      if (actual == refType) {
        *id = RefIndexOf(value->v64);
        return true;
      }
      *id = -1;
      if (!quiet) {
        QJError("%s argument %d incorrect type (%s) expecting a %s", CurrentFunctionName(), index + 1,
                RefName(actual), RefName(refType));
      }
      return false;
    }
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
      *id = -1;
      if (!quiet) {
        QJError("%s argument %d incorrect type (%s) expecting a %s", CurrentFunctionName(), index + 1,
                KindName(value), RefName(refType));
      }
      return false;
    // Plain numbers carry no type and are taken as the id itself.
    default:
      *id = QJGetInt32(arguments, index);
      return true;
  }
}

}  // namespace

void QJRefOutOfRange(int index, uint32_t refType, int id, int maximum) {
  QJError("%s argument %d invalid reference to (%s) - requested %d max is %d", CurrentFunctionName(),
          index + 1, RefName(refType), id, maximum);
}

void QJRefInvalid(int index, uint32_t refType, int id) {
  QJError("%s argument %d invalid reference to (%s) - requested %d", CurrentFunctionName(), index + 1,
          RefName(refType), id);
}

// Reads an id and checks it against a table. With a maximum of 10, ids 0 to 9 pass, provided their
// table entry is not null; a null table skips that last test. A miss in ReadRefArgument returns -1
// before the range check, so it is not reported twice.
int QJGetRefGeneral(RValue* arguments, int index, uint32_t refType, int maximum, void** table,
                    bool allowInvalid, bool quiet) {
  int id = -1;
  if (!ReadRefArgument(arguments, index, refType, quiet, &id)) return id;
  // The range tests must come before table[id], or a bad id would read outside the table.
  if (!allowInvalid && (id < 0 || id >= maximum || (table != nullptr && table[id] == nullptr))) {
    QJRefOutOfRange(index, refType, id, maximum);
  }
  return id;
}

// Variant for resources without a plain table: isValid decides, and a null isValid means no check.
int QJGetRefGeneral(RValue* arguments, int index, uint32_t refType, bool (*isValid)(int), bool allowInvalid,
                    bool quiet) {
  int id = -1;
  if (!ReadRefArgument(arguments, index, refType, quiet, &id)) return id;
  if (!allowInvalid && isValid != nullptr && !isValid(id)) QJRefInvalid(index, refType, id);
  return id;
}

// A null self is reported like a wrong kind. Nothing is returned, so the error is the only signal.
void QJEnsureSelfInstance(QJObjectBase* self) {
  if (self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE) return;
  QJError("%s() must be called in an instance context", CurrentFunctionName());
}
