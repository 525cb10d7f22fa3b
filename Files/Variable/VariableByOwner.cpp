// Reading and writing variables by owner code or owner value.
#include <cstring>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableAccessInternal.h"
#include "Files/Variable/VariableNames.h"

// Turns an owner, given as an RValue or as an int code, into one or many objects and hands the
// read or write to the per-object functions. A read settles on a single instance, while a write to
// an object index or to all instances visits a snapshot of them. QJKZL_Variable_SetValue stores by
// owner code through StoreStraight, whereas both Variable_SetValue overloads end in
// Variable_SetValue_Direct and its managed guard. RaiseReadError picks its message from the shared
// flags g_fIndexOutOfRange and g_fInstanceNotFound, so they must still describe the read that has
// just failed.
bool g_fInstanceNotFound = false;

using namespace variable_access;

namespace {

// A real truncated toward zero as the processor does: out of range (and NaN)
// gives the smallest 32-bit integer, which names no owner.
int32_t TruncateToOwner(double number) {
  // The lower bound lies one below the smallest integer because -2147483648.9 still truncates to a
  // value that fits. The negated form also catches NaN, for which both comparisons are false;
  // casting such a number would be undefined.
  if (!(number > -2147483649.0 && number < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(number);
}

// Lets the entry points that accept only numbers refuse another kind before OwnerCode would
// convert it.
bool IsNumericKind(uint32_t kind) {
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
         kind == VALUE_REF;
}

// Reals truncate toward zero, so 3.7 gives owner 3 and -0.5 gives owner 0. Callers deal with
// VALUE_OBJECT first, since an object pointer holds no owner code.
int32_t OwnerCode(const RValue& target) {
  switch (target.Kind()) {
    case VALUE_REAL:
      return TruncateToOwner(target.val);
    case VALUE_INT32:
    case VALUE_REF:
      return target.v32;
    default:
      return INT32_RValue(&target);
  }
}

// The access error of a failed read by owner: an element out of range, an
// owner without instances, or else the plain read failure.
bool RaiseReadError(int owner, int id, int arrayIndex) {
  // The index flag is tested first, so it decides the message when both flags are set. The result
  // is false in each case, which lets callers report and fail in one statement.
  if (g_fIndexOutOfRange) {
    QJError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_nIndexOutOfRange1, g_nMaxIndexRange1,
            owner, id, id, arrayIndex);
  } else if (g_fInstanceNotFound) {
    QJError("Unable to find any instance for object index '%d' name '%s'", owner, ObjectNameOrNull(owner));
  } else {
    QJError("Variable Get %d (%d, %d)", owner, id, arrayIndex);
  }
  return false;
}

bool RaiseObjectReadError(QJObjectBase* object, int id, int arrayIndex) {
  // Only an instance has an object index; -1 stands in for structs and other objects in the
  // message.
  const int owner = IsInstance(object) ? World().ObjectIndex(object) : -1;
  if (g_fIndexOutOfRange || g_fInstanceNotFound) return RaiseReadError(owner, id, arrayIndex);
  QJError("Unable to get variable %s from object %p\n", Code_Variable_Find_Name(object, id),
          static_cast<void*>(object));
  return false;
}

// The compiled-code store: straight into the variable, without the managed
// guard and without errors. Instance built-ins still go through their
// setters, so that obj_player.x = 5 moves the instances instead of leaving a
// member named like the built-in beside them; a read-only one is left alone.
void StoreStraight(QJObjectBase* instance, int id, int arrayIndex, RValue* value) {
  if (id < 0) return;
  if (IsInstanceBuiltIn(instance, id)) {
    Variable_SetBuiltIn_Direct(AsInstance(instance), id, arrayIndex, value);
    return;
  }
  // The scope object lives until the function returns, so it covers both the possible creation of
  // the cell and the store itself.
  ContextStackScope scope(instance);
  SET_RValue(OwnCellForWrite(instance, id), value, instance, arrayIndex);
}

// Carries the arguments of one store through the untyped context pointer of the World() walks; it
// lives on the caller's stack for the length of the walk.
struct StoreArguments {
  int id;
  int arrayIndex;
  RValue* value;
  int objectIndex;  // -1: no object filter
  bool checked;     // through Variable_SetValue_Direct
  bool found = false;
};

bool StoreIntoSelected(QJObjectBase* instance, void* context) {
  auto* store = static_cast<StoreArguments*>(context);
  // These walks are not limited to one object, so instances of other objects are passed over here.
  if (store->objectIndex >= 0 && !MatchesObject(instance, store->objectIndex)) return true;
  store->found = true;
  if (SkippedInWalks(instance)) return true;
  if (store->checked)
    Variable_SetValue_Direct(instance, store->id, store->arrayIndex, store->value);
  else
    StoreStraight(instance, store->id, store->arrayIndex, store->value);
  return true;
}

}  // namespace

namespace {

// QJKZL_Variable_GetValue for every owner.
__attribute__((noinline)) bool GetValueByOwner(const RValue& target, int id, int arrayIndex, RValue* result,
                                               bool prepareArray, bool partOfSet) {
  if (target.Kind() == VALUE_OBJECT) {
    QJObjectBase* object = target.pObj;
    // A null object has no index to show, so the message carries -1 as its owner.
    if (object == nullptr) return RaiseReadError(-1, id, arrayIndex);
    if (ReadVariable(object, id, arrayIndex, result, prepareArray, partOfSet)) return true;
    return RaiseObjectReadError(object, id, arrayIndex);
  }
  const int owner = OwnerCode(target);
  QJObjectBase* instance = nullptr;
  // Instance ids are tested before object indexes because both are non-negative; the comparisons
  // after these two are reached only with a negative code.
  if (owner >= OWNER_FIRST_INSTANCE_ID) {
    // The game relies on this: an instance that has gone away reads as
    // nothing, silently.
    instance = LiveInstanceById(owner);
    if (instance == nullptr) return true;
  } else if (owner >= 0) {
    instance = FirstSelectedOfObject(owner);
    // An object without instances also counts as a successful read. The result is left untouched,
    // so the caller sees whatever it held before the call.
    if (instance == nullptr) return true;
  } else if (owner == OWNER_GLOBAL) {
    if (g_pGlobal == nullptr) return false;
    return Variable_GetValue_Direct(g_pGlobal, id, arrayIndex, result, prepareArray, partOfSet);
  } else if (owner == OWNER_NOONE) {
    // Reading from no one succeeds with undefined; the previous content of the result is released
    // first.
    FREE_RValue(result);
    RValue_SetUndefined(result);
    return true;
  } else if (owner == OWNER_ALL) {
    // Without a room the read fails with no error raised, while a room without an instance raises
    // one.
    if (!World().HasRoom()) return false;
    instance = FirstInRoom();
    if (instance == nullptr) return RaiseReadError(owner, id, arrayIndex);
  } else {
    return RaiseReadError(owner, id, arrayIndex);
  }
  if (ReadVariable(instance, id, arrayIndex, result, prepareArray, partOfSet)) return true;
  return RaiseReadError(owner, id, arrayIndex);
}

}  // namespace

bool QJKZL_Variable_GetValue(const RValue& target, int id, int arrayIndex, RValue* result, bool prepareArray,
                             bool partOfSet) {
  // The common read of compiled code, obj.variable: an object index held as
  // a number, kept apart from the other owners so that it stays short. The
  // bounds are those of the truncated number, 0 to the last object index.
  if (target.kind == VALUE_REAL && target.val > -1.0 &&
      target.val < static_cast<double>(OWNER_FIRST_INSTANCE_ID)) {
    // The cast truncates as TruncateToOwner does, so -0.5 reads object 0 and 5.9 reads object 5.
    // Both paths must agree, or the same number would name different objects depending on its
    // kind.
    const int owner = static_cast<int>(target.val);
    QJObjectBase* instance = FirstSelectedOfObject(owner);
    if (instance == nullptr) return true;
    if (ReadVariable(instance, id, arrayIndex, result, prepareArray, partOfSet)) return true;
    return RaiseReadError(owner, id, arrayIndex);
  }
  return GetValueByOwner(target, id, arrayIndex, result, prepareArray, partOfSet);
}

// An object target takes the checked route through Variable_SetValue_Direct, and owner codes take
// the straight one. A missing instance is no failure: the call returns true and nothing is stored.
bool QJKZL_Variable_SetValue(const RValue& target, int id, int arrayIndex, RValue* value) {
  if (target.Kind() == VALUE_OBJECT) {
    if (target.pObj == nullptr) return false;
    return Variable_SetValue_Direct(target.pObj, id, arrayIndex, value);
  }
  const int owner = OwnerCode(target);
  if (owner >= OWNER_FIRST_INSTANCE_ID) {
    QJObjectBase* instance = LiveInstanceById(owner);
    if (instance != nullptr) StoreStraight(instance, id, arrayIndex, value);
    return true;
  }
  if (owner >= 0) {
    // The instances are gathered before the first store, so whatever a setter does to the object's
    // list cannot alter which ones this loop visits.
    Snapshot list;
    World().ForEachOfObject(owner, AddToSnapshot, &list);
    for (int i = 0; i < list.count; ++i) {
      if (!SkippedInWalks(list.data[i])) StoreStraight(list.data[i], id, arrayIndex, value);
    }
    // The changed instances are walked separately, filtered by owner; the final false selects
    // StoreStraight, as in the loop above.
    StoreArguments store{id, arrayIndex, value, owner, false};
    World().ForEachChanged(StoreIntoSelected, &store);
    return true;
  }
  if (owner == OWNER_ALL) {
    Snapshot room;
    World().ForEachInRoom(AddToSnapshot, &room);
    for (int i = 0; i < room.count; ++i) {
      if (!SkippedInWalks(room.data[i])) StoreStraight(room.data[i], id, arrayIndex, value);
    }
    return true;
  }
  // The remaining negative codes, the global one among them, are not stored to here and fail
  // without an error.
  return false;
}

bool QJKZL_ErrCheck_Variable_GetValue(const RValue& target, int id, int arrayIndex, RValue* result,
                                      QJObjectBase* self, QJObjectBase* other) {
  if (target.Kind() == VALUE_OBJECT) {
    if (target.pObj == nullptr) return false;
    return Variable_GetValue_Direct(target.pObj, id, arrayIndex, result, false, false);
  }
  if (!IsNumericKind(target.Kind())) return false;
  int owner = OwnerCode(target);
  // Self and other become instance ids here because the overload called below receives neither
  // pointer. With a null pointer the code is passed on unchanged.
  if (owner == OWNER_SELF) owner = self != nullptr ? World().Id(self) : owner;
  if (owner == OWNER_OTHER) owner = other != nullptr ? World().Id(other) : owner;
  // The error-reporting read by owner code.
  return QJKZL_ErrCheck_Variable_GetValue(owner, id, arrayIndex, result);
}

// Resolves the target and passes it to the overload below. A null object or a kind that is not
// numeric fails without an error.
bool Variable_SetValue(const RValue& target, int id, int arrayIndex, RValue* value) {
  if (target.Kind() == VALUE_OBJECT) {
    if (target.pObj == nullptr) return false;
    return Variable_SetValue_Direct(target.pObj, id, arrayIndex, value);
  }
  if (!IsNumericKind(target.Kind())) return false;
  return Variable_SetValue(OwnerCode(target), id, arrayIndex, value);
}

// The results of the separate stores are not collected when several instances are addressed: true
// then means that an instance was found, not that each one accepted the value.
bool Variable_SetValue(int target, int id, int arrayIndex, RValue* value) {
  if (target == OWNER_ALL) {
    if (!World().HasRoom()) return false;
    Snapshot room;
    World().ForEachInRoom(AddToSnapshot, &room);
    // Skipped instances do not count, so a room holding nothing else ends in the same error as an
    // empty one.
    bool found = false;
    for (int i = 0; i < room.count; ++i) {
      if (SkippedInWalks(room.data[i])) continue;
      found = true;
      Variable_SetValue_Direct(room.data[i], id, arrayIndex, value);
    }
    if (!found) {
      QJError("Unable to find any instance for object index '%d'", target);
      return false;
    }
    return true;
  }
  if (target >= OWNER_FIRST_INSTANCE_ID) {
    QJObjectBase* instance = World().FindById(target);
    if (instance == nullptr) {
      QJError("Unable to find any instance for object index '%d'", target);
      return false;
    }
    // The instance exists but its flags refuse access by id, so the write fails without the error
    // for a missing one.
    if ((World().Flags(instance) & INSTANCE_REFUSED_BY_ID) != 0) return false;
    return Variable_SetValue_Direct(instance, id, arrayIndex, value);
  }
  if (target >= 0) {
    StoreArguments store{id, arrayIndex, value, -1, true};
    Snapshot list;
    World().ForEachOfObject(target, AddToSnapshot, &list);
    for (int i = 0; i < list.count; ++i) {
      if (SkippedInWalks(list.data[i])) continue;
      store.found = true;
      Variable_SetValue_Direct(list.data[i], id, arrayIndex, value);
    }
    // The filter must be set before the two walks, as they also meet instances of other objects.
    // The found flag gathers over all three passes, so the error is raised only when none of them
    // met an instance.
    store.objectIndex = target;
    World().ForEachChanged(StoreIntoSelected, &store);
    World().ForEachActivating(StoreIntoSelected, &store);
    if (!store.found) {
      QJError("Unable to find any instance for object index '%d' name '%s'", target,
              ObjectNameOrNull(target));
      return false;
    }
    return true;
  }
  return false;
}

// Sets the not-found flag but does not clear it; a caller that wants to rely on the flag resets it
// first, as Variable_GetValue does.
bool Variable_GetValue_OBJTYPE(int objectIndex, int id, int arrayIndex, RValue* result, bool prepareArray,
                               bool partOfSet) {
  QJObjectBase* instance = FirstSelectedOfObject(objectIndex);
  if (instance == nullptr) {
    g_fInstanceNotFound = true;
    return false;
  }
  return Variable_GetValue_Direct(instance, id, arrayIndex, result, prepareArray, partOfSet);
}

bool Variable_GetValue(int target, int id, int arrayIndex, RValue* result, bool prepareArray,
                       bool partOfSet) {
  // Cleared first so that the flag describes this call and not an earlier one. Negative codes
  // other than OWNER_ALL leave the instance null and end as not found.
  g_fInstanceNotFound = false;
  QJObjectBase* instance = nullptr;
  if (target == OWNER_ALL) {
    instance = FirstInRoom();
  } else if (target >= OWNER_FIRST_INSTANCE_ID) {
    instance = LiveInstanceById(target);
  } else if (target >= 0) {
    return Variable_GetValue_OBJTYPE(target, id, arrayIndex, result, prepareArray, partOfSet);
  }
  if (instance == nullptr) {
    g_fInstanceNotFound = true;
    return false;
  }
  return Variable_GetValue_Direct(instance, id, arrayIndex, result, prepareArray, partOfSet);
}

QJObjectBase* QJKZL_FindInstance(int64_t number) {
  if (QJObjectBase* instance = Instance_FindByNumber(number)) return instance;
  // Narrowed for the message only; the lookup has already used the full 64-bit number.
  const int shown = static_cast<int>(number);
  QJError("Unable to find any instance for object index '%d' name '%s'", shown, ObjectNameOrNull(shown));
  return nullptr;
}

QJObjectBase* Instance_FindByNumber(int64_t number) {
  // The range test comes before the cast, so ObjectExists is asked only about a number that fits.
  if (number >= 0 && number < OWNER_FIRST_INSTANCE_ID && World().ObjectExists(static_cast<int>(number))) {
    const int objectIndex = static_cast<int>(number);
    QJObjectBase* candidate = FirstOfObjectList(objectIndex);
    if (candidate != nullptr) {
      // A changed instance replaces the one from the object list, and an activating one replaces
      // both. Neither is consulted when the list itself is empty; the number is then tried as an
      // instance id below.
      if (QJObjectBase* changed = FirstChanged(objectIndex)) candidate = changed;
      if (QJObjectBase* activating = FirstActivating(objectIndex)) candidate = activating;
      return candidate;
    }
  }
  // The upper bound keeps the cast from losing bits, which could make a large number match an
  // unrelated id.
  if (number >= 0 && number <= INT32_MAX) {
    return World().FindById(static_cast<int>(number));
  }
  return nullptr;
}

// Gives a name for messages and does not return null. The text may point into the object's own
// class name, so use it while the object lives and do not free it.
const char* Variable_GetObjectName(QJObjectBase* self, QJObjectBase* other, int target) {
  QJObjectBase* object = nullptr;
  switch (target) {
    case OWNER_SELF:
      object = self;
      break;
    case OWNER_OTHER:
      object = other;
      break;
    case OWNER_GLOBAL:
      object = g_pGlobal;
      break;
    case OWNER_ALL:
      object = FirstInRoom();
      break;
    case OWNER_NOONE:
      break;
    default:
      if (target >= OWNER_FIRST_INSTANCE_ID)
        object = LiveInstanceById(target);
      else if (target >= 0)
        object = FirstOfObjectList(target);
      break;
  }
  const char* name = nullptr;
  if (object != nullptr) {
    if (object->m_kind == OBJECT_KIND_SCRIPTREF) return "function";
    if (object->m_kind == OBJECT_KIND_ACCESSOR) return "accessor";
    if (IsInstance(object)) {
      name = World().ObjectName(World().ObjectIndex(object));
    } else if (object->m_class != nullptr) {
      static const char kScriptPrefix[] = "kzl_Script_";
      name = object->m_class;
      if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
      // sizeof counts the terminator, hence the minus one: 11 characters are compared and skipped,
      // so kzl_Script_hero is shown as hero.
      if (std::strncmp(name, kScriptPrefix, sizeof kScriptPrefix - 1) == 0) name += sizeof kScriptPrefix - 1;
    }
  }
  if (name == nullptr) {
    // A missing object and an object without a name end alike, and the flag tells the caller which
    // names are only a placeholder.
    g_fInstanceNotFound = true;
    return "<unknown_object>";
  }
  return name;
}
