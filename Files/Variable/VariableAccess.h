// Reading and writing variables by owner: the entry points compiled game
// code calls for every owner other than self and global (which it reaches
// through slots), the interpreter's reads and writes by owner code, and the
// read and write of one variable of one object.
//
// Owner codes: -1 self, -2 other, -3 all, -4 noone, -5 global, 0 to 99999 an
// object index, 100000 and above an instance id; a struct or instance value
// names itself.
#pragma once

#include <cstdint>

struct RValue;
class QJObjectBase;

// The array index of a plain (non-array) variable access.
constexpr int32_t ARRAY_INDEX_NO_INDEX = INT32_MIN;

enum : int32_t {
  OWNER_SELF = -1,
  OWNER_OTHER = -2,
  OWNER_ALL = -3,
  OWNER_NOONE = -4,
  OWNER_GLOBAL = -5,
  OWNER_FIRST_INSTANCE_ID = 100000,
};

// Set by the interpreter-side reads when the owner has no instance.
extern bool g_fInstanceNotFound;
// Managed objects: writes into instances of a managed object are guarded.
extern bool g_enableManagedObjects;
extern int g_nManagedObjectGuard;
extern const char* g_managedObjectGuardError;

bool Variable_GetValue_Direct(QJObjectBase* object, int id, int arrayIndex, RValue* result, bool prepareArray,
                              bool partOfSet);
bool Variable_SetValue_Direct(QJObjectBase* object, int id, int arrayIndex, RValue* value);
// The common read of Variable_GetValue_Direct alone: the object's own whole
// variable when it is no accessor, array or built-in, copied into result
// (which holds nothing). False, with nothing touched, for any other read.
bool Variable_ReadPlainMember(QJObjectBase* object, int id, RValue* result);
// The object's own whole variable in place, for a reader that only looks at
// it (an element of an array it holds, a number): what
// Variable_GetValue_Direct would copy out, without the copy and its release.
// An array is given the read's copy-on-write token as that read gives it.
// Null for an accessor, a built-in, a variable the object lacks (prototypes
// included) or no object: such a caller takes the copying read. The pointer
// holds only until something can write the object's variables (a script
// call, a member write).
const RValue* Variable_PeekMember(QJObjectBase* object, int id);

// Compiled code.
bool QJKZL_Variable_GetValue(const RValue& target, int id, int arrayIndex, RValue* result,
                             bool prepareArray = false, bool partOfSet = false);
bool QJKZL_Variable_SetValue(const RValue& target, int id, int arrayIndex, RValue* value);
bool QJKZL_ErrCheck_Variable_GetValue(const RValue& target, int id, int arrayIndex, RValue* result,
                                      QJObjectBase* self, QJObjectBase* other);
bool Variable_SetValue(const RValue& target, int id, int arrayIndex, RValue* value);
// The instance a number names (an object index or an instance id); null,
// after a script error, when there is none.
QJObjectBase* QJKZL_FindInstance(int64_t number);
// The same lookup without the error.
QJObjectBase* Instance_FindByNumber(int64_t number);

// Interpreter and built-in functions, by owner code.
bool Variable_GetValue(int target, int id, int arrayIndex, RValue* result, bool prepareArray = false,
                       bool partOfSet = false);
bool Variable_GetValue_OBJTYPE(int objectIndex, int id, int arrayIndex, RValue* result,
                               bool prepareArray = false, bool partOfSet = false);
bool Variable_SetValue(int target, int id, int arrayIndex, RValue* value);
// Owner text for messages: "function", "accessor", an object name, a class
// name or "struct"; "<unknown_object>" when nothing is selected.
const char* Variable_GetObjectName(QJObjectBase* self, QJObjectBase* other, int target);
