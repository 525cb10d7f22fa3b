/*
 * Lets scripts test, read, write, list and remove variables by name or by slot number on the
 * global object, instances and structs. A handler typically pads its arguments, resolves the first
 * one to an object, turns the name into a slot and passes both to the shared read, write or remove
 * helpers. The _from_hash handlers skip the name step, because their hash is the slot itself.
 * Inside, "unset" marks a variable without a value; plain reads turn it into undefined before a
 * script sees it.
 */
#include "Files/Function/Misc/VariableBuiltins.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ContextStack.h"
#include "Files/Code/MethodValues.h"
#include "Files/Code/ObjectMemberRelease.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Event/WithObjIterator.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

namespace {

// An instance with any of these flags set is passed over by the exists tests.
constexpr uint32_t kVariableSkipFlags = INSTANCE_EVENT_SKIP;

bool IsInstanceObject(const QJObjectBase* object) { return object->m_kind == OBJECT_KIND_INSTANCE; }

// A name's slot for reading: the built-in id, else the declared name's.
int LookupSlot(QJObjectBase* object, const char* name) {
  // Built-in names are looked up first and so win over a declared variable of the same name. The
  // answer stays negative when neither lookup knows the name.
  const int builtin = Variable_BuiltIn_Find(name);
  return builtin >= 0 ? builtin : Code_Variable_Find_Slot_From_Name(object, name);
}

// A name's slot for writing: a name never seen before gets a new id.
int AllocSlot(QJObjectBase* object, const char* name) {
  const int builtin = Variable_BuiltIn_Find(name);
  return builtin >= 0 ? builtin : Code_Variable_FindAlloc_Slot_From_Name(object, name);
}

// Instances are tested by reading the variable, while structs are tested by walking the prototype
// chain, so what a struct inherits through m_pPrototype counts as existing. A negative slot,
// meaning an unknown name, never exists.
bool ExistsOn(QJObjectBase* object, int slot) {
  if (slot < 0) return false;
  if (IsInstanceObject(object)) {
    RValue value;
    // Preset to unset so that a read that succeeds without delivering a value still counts as not
    // existing.
    RValue_SetUnset(&value);
    const bool found = Variable_GetValue_Direct(object, slot, ARRAY_INDEX_NO_INDEX, &value, false, false);
    const bool exists = found && value.Kind() != VALUE_UNSET;
    FREE_RValue(&value);
    return exists;
  }
  for (QJObjectBase* holder = object; holder != nullptr; holder = holder->m_pPrototype) {
    if (holder->m_qjvars != nullptr) return true;
    if (holder->m_qjvarsMap != nullptr && holder->m_qjvarsMap->Find(slot) != nullptr) return true;
  }
  return false;
}

// The object a target argument names: an object value itself; otherwise a
// number (an instance id, an object index, self, other, all, global) whose
// first instance is taken. The exists tests take the first live, active
// instance that has the variable instead, through `wanted`.
template <typename Wanted>
QJObjectBase* ResolveTargetWhere(RValue* arguments, int index, CInstance* self, CInstance* other,
                                 Wanted wanted) {
  const RValue& value = arguments[index];
  // Neither an object value nor the global object is put to `wanted`. A caller that needs the
  // condition to hold must test the result again, as F_VariableInstanceExists does.
  if (value.Kind() == VALUE_OBJECT) return value.pObj;
  const int target = QJGetInt32(arguments, index);
  if (target == OWNER_GLOBAL) return g_pGlobal;
  for (WithObjIterator it(target, self, other, false); *it != nullptr; ++it) {
    if (wanted(*it)) return *it;
  }
  // No instance matched. Callers treat null as nothing to do or as an undefined, false or -1
  // answer.
  return nullptr;
}

// Accepts the first instance whatever it holds, so a read, write or removal by object index
// touches one instance, not all of them.
QJObjectBase* ResolveTarget(RValue* arguments, int index, CInstance* self, CInstance* other) {
  return ResolveTargetWhere(arguments, index, self, other, [](CInstance*) { return true; });
}

QJObjectBase* ResolveTargetHaving(RValue* arguments, int index, CInstance* self, CInstance* other,
                                  const char* name) {
  // self and other may be structs (a constructor's self): they have no flags.
  return ResolveTargetWhere(arguments, index, self, other, [name](CInstance* candidate) {
    // The flags are looked at only after the kind test, because `candidate` may really be a
    // struct.
    const bool live = !IsInstanceObject(candidate) || (candidate->i_flags & kVariableSkipFlags) == 0;
    return live && ExistsOn(candidate, LookupSlot(candidate, name));
  });
}

// The value read, or undefined when nothing set was found.
void ReadInto(RValue& result, QJObjectBase* object, int slot) {
  // The old result is released first, so it must hold a valid value on entry. It then starts as
  // unset, which lets the check below tell a variable without a value from a real one.
  FREE_RValue(&result);
  RValue_SetUnset(&result);
  if (object == nullptr || slot < 0 ||
      !Variable_GetValue_Direct(object, slot, ARRAY_INDEX_NO_INDEX, &result, false, false) ||
      result.Kind() == VALUE_UNSET) {
    // Failure and unset end the same way. Releasing once more covers a read that left something
    // behind before it failed.
    FREE_RValue(&result);
    RValue_SetUndefined(&result);
  }
}

// Raises for an empty or null name and for one that starts with "@@"; a single "@" passes. The
// null test has to come first, since the second branch reads the characters.
void CheckSetName(const char* name, const char* emptyMessage) {
  if (name == nullptr || name[0] == '\0') {
    QJError("%s", emptyMessage);
  } else if (name[0] == '@' && name[1] == '@') {
    QJError("illegal to use internal names (names that start with @@)");
  }
}

constexpr const char* kSetEmptyName = "variable_struct_set: illegal to use empty names";

// The name is checked before the target is resolved.
void SetByName(QJObjectBase* target, const char* name, RValue* value) {
  // Writing to no target is silently ignored, and the early return also keeps AllocSlot from
  // creating an id for a write that will not happen.
  if (target == nullptr) return;
  Variable_SetValue_Direct(target, AllocSlot(target, name), ARRAY_INDEX_NO_INDEX, value);
}

// The target must have a member map, which both callers check first. Removing a slot that is not
// in the map does nothing.
void RemoveSlot(QJObjectBase* target, int slot) {
  StructVarsMap* map = target->m_qjvarsMap;
  RValue* cell = map->Find(slot);
  if (cell == nullptr) return;
  // Both releases use the cell found in the map, so they must finish before the key is deleted.
  ReleaseCell(cell);
  FreeRValue(cell, nullptr);
  map->DeleteCheckKey(slot);
}

// Looks the name up without allocating, so removing an unknown name does not register it.
void RemoveByName(QJObjectBase* target, const char* name) {
  if (target == nullptr || target->m_qjvarsMap == nullptr) return;
  // A built-in id is tried first, and the check below falls back when the map holds no such slot.
  // Without that fallback, a struct member that shares its name with a built-in could not be
  // removed.
  int slot = LookupSlot(target, name);
  // A name that is both a built-in and a member: the member's own slot.
  if (slot < 0 || target->m_qjvarsMap->Find(slot) == nullptr)
    slot = Code_Variable_Find_Slot_From_Name(target, name);
  if (slot >= 0) RemoveSlot(target, slot);
}

// The pre and post forms write straight into the target's own storage
// (no built-in setter, no managed-object check) unless the target is the
// global object or the slot is not a member's.
RValue* OwnStorageCell(QJObjectBase* target, int slot) {
  // Null sends the caller to the general read and write path.
  if (target == g_pGlobal || slot <= g_nStartGlobalVariables) return nullptr;
  // The slot is positive by now, so the unsigned cast cannot turn a negative number into a large
  // index. Slots beyond the array's capacity are left to InternalGetQJVar.
  if (target->m_qjvars != nullptr && static_cast<uint32_t>(slot) < target->m_varsCapacity)
    return &target->m_qjvars[slot];
  return target->InternalGetQJVar(slot);
}

// Writes the value for the pre and post forms; with `previous`, the value
// replaced goes there first.
void SetPrePost(QJObjectBase* target, int slot, RValue* value, RValue* previous) {
  // With a cell at hand, the old value is taken and the new one written in the same place, with no
  // second lookup.
  if (RValue* cell = OwnStorageCell(target, slot)) {
    if (previous != nullptr) {
      // The old value must be taken before SET_RValue overwrites the cell. A cell that never had a
      // value hands back unset.
      FREE_RValue(previous);
      if (cell->Kind() == VALUE_UNSET)
        RValue_SetUnset(previous);
      else
        COPY_RValue(previous, cell);
    }
    // The scope object lives until the return, so it covers the whole of SET_RValue.
    ContextStackScope scope(target);
    SET_RValue(cell, value, target, ARRAY_INDEX_NO_INDEX);
    return;
  }
  // The same order on the general path: read first, because the write below replaces the value.
  if (previous != nullptr) {
    FREE_RValue(previous);
    RValue_SetUnset(previous);
    Variable_GetValue_Direct(target, slot, ARRAY_INDEX_NO_INDEX, previous, false, false);
  }
  // The write goes ahead even if the read above found nothing, so a post set can also create the
  // variable.
  Variable_SetValue_Direct(target, slot, ARRAY_INDEX_NO_INDEX, value);
}

// Released also when the callable raises.
struct ForeachCallValues {
  // Slots 0 and 1 are the arguments passed to the callable; slot 2 receives its answer.
  RValue values[3];
  // All three are made undefined up front, so the destructor can release them even if filling one
  // of them raises partway.
  ForeachCallValues() {
    for (RValue& value : values) RValue_SetUndefined(&value);
  }
  ~ForeachCallValues() {
    for (RValue& value : values) FREE_RValue(&value);
  }
};

}  // namespace

// The null test comes first because LookupSlot needs an object to search.
bool DoVariableInstanceExists(QJObjectBase* object, const char* name) {
  return object != nullptr && ExistsOn(object, LookupSlot(object, name));
}

// The hash is used as the slot without a lookup, so a negative one simply answers false.
bool DoVariableInstanceExistsFromHash(QJObjectBase* object, int hash) {
  return object != nullptr && ExistsOn(object, hash);
}

void F_VariableGlobalExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int slot = LookupSlot(g_pGlobal, QJGetString(arguments, 0));
  RValue value;
  RValue_SetUnset(&value);
  // An unknown name has a negative slot, and the short circuit skips the read altogether.
  const bool found =
      slot >= 0 && Variable_GetValue_Direct(g_pGlobal, slot, ARRAY_INDEX_NO_INDEX, &value, false, false);
  const bool exists = found && value.Kind() != VALUE_UNSET;
  FREE_RValue(&value);
  SetBoolResult(result, exists);
}

// Instance built-ins (x, depth ...) are not globals.
void F_VariableGlobalGet(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int slot = LookupSlot(g_pGlobal, QJGetString(arguments, 0));
  // An unknown name gives -1, which passes this test and becomes undefined in ReadInto instead.
  if (slot >= 0 && slot < g_nStartGlobalVariables) return SetUndefinedResult(result);
  ReadInto(result, g_pGlobal, slot);
}

// Takes one of three routes by name: a built-in below g_nStartGlobalVariables is ignored without
// an error, another built-in goes through the direct setter, and anything else gets a slot, newly
// allocated if needed, and is stored as a global variable.
void F_VariableGlobalSet(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetUndefinedResult(result);
  const char* name = QJGetString(arguments, 0);
  const int builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0 && builtin < g_nStartGlobalVariables) return;
  if (builtin >= 0) {
    Variable_SetValue_Direct(g_pGlobal, builtin, ARRAY_INDEX_NO_INDEX, &arguments[1]);
    return;
  }
  Variable_Global_SetVar(Code_Variable_FindAlloc_Slot_From_Name(g_pGlobal, name), ARRAY_INDEX_NO_INDEX,
                         &arguments[1]);
}

// The search takes the first eligible instance that has the variable: if only the second of three
// has it, the answer is true. The second test on the result is needed for object values and the
// global object, which are returned unsearched.
void F_VariableInstanceExists(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const char* name = QJGetString(arguments, 1);
  QJObjectBase* target = ResolveTargetHaving(arguments, 0, self, other, name);
  SetBoolResult(result, DoVariableInstanceExists(target, name));
}

void F_VariableInstanceGet(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  const char* name = QJGetString(arguments, 1);
  // With no target the name is not looked up; -1 makes ReadInto answer undefined.
  ReadInto(result, target, target != nullptr ? LookupSlot(target, name) : -1);
}

void F_VariableInstanceSet(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  SetUndefinedResult(result);
  const char* name = QJGetString(arguments, 1);
  // Comes before AllocSlot can run, so a refused name never gets an id.
  CheckSetName(name, kSetEmptyName);
  SetByName(ResolveTarget(arguments, 0, self, other), name, &arguments[2]);
}

// Answers the value just written: on a member holding 5, setting 7 gives 7. Without a target
// nothing is written and the answer stays undefined.
void F_VariableInstanceSetPre(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  SetUndefinedResult(result);
  const char* name = QJGetString(arguments, 1);
  CheckSetName(name, "illegal to use empty names");
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  if (target == nullptr) return;
  SetPrePost(target, AllocSlot(target, name), &arguments[2], nullptr);
  COPY_RValue(&result, &arguments[2]);
}

void F_VariableInstanceSetPost(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<3> arguments(count, given);
  SetUndefinedResult(result);
  const char* name = QJGetString(arguments, 1);
  CheckSetName(name, kSetEmptyName);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  if (target == nullptr) return;
  // The result doubles as the place for the replaced value: on a member holding 5, setting 7 gives
  // 5. It was made undefined above, so SetPrePost can release it before filling it.
  SetPrePost(target, AllocSlot(target, name), &arguments[2], &result);
}

// The answer is undefined whether or not anything was removed, so a script has to test for
// existence itself.
void F_VariableInstanceRemove(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetUndefinedResult(result);
  const char* name = QJGetString(arguments, 1);
  RemoveByName(ResolveTarget(arguments, 0, self, other), name);
}

// In the member map's bucket order; unnamed slots are left out.
void F_VariableInstanceGetNames(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  // Created before the target is checked, so no target or no members gives an empty array rather
  // than undefined.
  RefDynamicArrayOfRValue* names = NewResultArray(result);
  if (target == nullptr || target->m_qjvarsMap == nullptr) return;
  const StructVarsMap* map = target->m_qjvarsMap;
  // Sized for every member at once and trimmed at the end. With five members of which two are
  // skipped, elements 0 to 2 are filled and the array is cut to 3.
  SizeResultArray(names, map->count());
  int kept = 0;
  for (int i = 0; i < map->capacity(); ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    // A hash of 0 marks an empty bucket.
    if (element.hash == 0) continue;
    const char* name = Code_Variable_Find_Name(target, element.id);
    // Names that begin with "<u" are treated like slots that have no name. Only `kept` advances
    // for accepted names, so skipped ones leave no gaps.
    if (name == nullptr || std::strncmp(name, "<u", 2) == 0) continue;
    RValue text;
    RValue_SetUndefined(&text);
    QJCreateString(&text, name);
    WriteArrayElement(names, kept++, &text);
    FREE_RValue(&text);
  }
  TrimResultArray(names, kept);
}

void F_VariableInstanceNamesCount(RValue& result, CInstance* self, CInstance* other, int count,
                                  RValue* given) {
  PaddedArguments<1> arguments(count, given);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  // -1 tells a missing target from a struct without members, which answers 0.
  if (target == nullptr) return SetRealResult(result, -1);
  // This is the map's raw count, so it can exceed the length of the names array, which leaves some
  // members out.
  SetRealResult(result, target->m_qjvarsMap == nullptr ? 0 : target->m_qjvarsMap->count());
}

void F_VariableGetHash(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* name = QJGetString(arguments, 0);
  // This one name gets -1 instead of a slot, and the hash forms of exists, get and remove treat a
  // negative hash as absent.
  if (std::strcmp(name, "@@Dispose@@") == 0) return SetRealResult(result, -1);
  // Allocates, so asking for the hash of a name never seen before registers it. The number can
  // then be used for a variable that does not exist yet.
  SetRealResult(result, AllocSlot(nullptr, name));
}

void F_VariableInstanceExistsFromHash(RValue& result, CInstance* self, CInstance* other, int count,
                                      RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Unlike the test by name, this looks only at the first instance. If the second of two has the
  // variable, an object index answers false here and true there.
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  SetBoolResult(result, DoVariableInstanceExistsFromHash(target, QJGetInt32(arguments, 1)));
}

void F_VariableInstanceGetFromHash(RValue& result, CInstance* self, CInstance* other, int count,
                                   RValue* given) {
  PaddedArguments<2> arguments(count, given);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  // ReadInto deals with a null target and a negative hash, so both give undefined.
  ReadInto(result, target, QJGetInt32(arguments, 1));
}

void F_VariableInstanceSetFromHash(RValue& result, CInstance* self, CInstance* other, int count,
                                   RValue* given) {
  PaddedArguments<3> arguments(count, given);
  SetUndefinedResult(result);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  const int hash = QJGetInt32(arguments, 1);
  // The hash is passed on as given; no name check applies, since no name is involved.
  if (target != nullptr) Variable_SetValue_Direct(target, hash, ARRAY_INDEX_NO_INDEX, &arguments[2]);
}

void F_VariableInstanceRemoveFromHash(RValue& result, CInstance* self, CInstance* other, int count,
                                      RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetUndefinedResult(result);
  QJObjectBase* target = ResolveTarget(arguments, 0, self, other);
  const int hash = QJGetInt32(arguments, 1);
  // Supplies what RemoveSlot relies on: a target that has a member map, and a slot that is not
  // negative.
  if (target != nullptr && target->m_qjvarsMap != nullptr && hash >= 0) RemoveSlot(target, hash);
}

// The member map is read again after every call, so a callable that adds or
// removes members moves the walk on from the next bucket as the map is then.
void F_VariableInstanceForeach(RValue& result, CInstance* self, CInstance* other, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetUndefinedResult(result);
  const RValue& subject = arguments[0];
  // Instances are objects too, so they are turned away by kind; only structs can be walked.
  if (subject.Kind() != VALUE_OBJECT || subject.pObj == nullptr || IsInstanceObject(subject.pObj)) {
    QJError("struct_foreach :: argument 0 should be of type struct");
    return;
  }
  QJObjectBase* object = subject.pObj;
  QJObjectBase* method = QJGetMethod(arguments, 1, self, other);
  if (method == nullptr) return;
  RValue callable;
  RValue_SetObject(&callable, method);
  // Both conditions read the object again each round, since the callable may have replaced the map
  // or changed its capacity.
  for (int i = 0; object->m_qjvarsMap != nullptr && i < object->m_qjvarsMap->capacity(); ++i) {
    const StructVarsMap::Element& element = object->m_qjvarsMap->ElementAt(i);
    if (element.hash == 0) continue;
    // The name, the value, then the callable's answer.
    ForeachCallValues call;
    QJCreateString(&call.values[0], Code_Variable_Find_Name(object, element.id));
    // Taken from the cell before the call, so the callable works with the value as it was when the
    // walk reached it.
    COPY_RValue(&call.values[1], element.cell);
    // The answer is dropped, so returning false does not end the walk.
    CALL_RValue(self, other, call.values[2], callable, 2, call.values);
  }
}

void F_StaticGet(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& subject = arguments[0];
  QJObjectBase* statics = nullptr;
  // A method answers the statics of the function it wraps, any other struct its prototype.
  // Everything else, instances included, is read as a number and looked up as a function index.
  if (subject.Kind() == VALUE_OBJECT && subject.pObj != nullptr && !IsInstanceObject(subject.pObj)) {
    statics = IsMethodObject(subject.pObj) ? QJKZL_GetStaticObject(MethodGetIndex(&subject))
                                           : subject.pObj->m_pPrototype;
  } else {
    statics = QJKZL_GetStaticObject(QJGetInt32(arguments, 0));
  }
  if (statics == nullptr) return SetUndefinedResult(result);
  FREE_RValue(&result);
  RValue_SetObject(&result, statics);
}

// Makes the second struct the prototype of the first, after checking that the new link closes no
// loop. A null second struct passes the check and clears the link.
void F_StaticSet(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetUndefinedResult(result);
  QJObjectBase* subject = QJGetStruct(arguments, 0);
  QJObjectBase* statics = QJGetStruct(arguments, 1);
  if (subject == nullptr) return;
  // Follows the chain from the new statics. If A already has B as its prototype, static_set(B, A)
  // visits A, then B, meets the subject and raises. Setting a struct as its own statics is caught
  // on the first step. Without this check, the walk in ExistsOn might never end.
  for (QJObjectBase* link = statics; link != nullptr; link = link->m_pPrototype) {
    if (link == subject) {
      QJError("static_set :: infinite loop detected, unable to set");
      return;
    }
  }
  subject->m_pPrototype = statics;
  // Runs after the link is stored, and only when there is an object at its other end.
  if (statics != nullptr) DeterminePotentialRoot(subject, statics);
}

// The native entry to the same write as variable_struct_set. The target's address serves as a
// one-element argument array, which is why index 0 is passed.
void QJKZL_variable_struct_set(CInstance* self, CInstance* other, RValue& target, const char* name,
                               RValue& value) {
  CheckSetName(name, kSetEmptyName);
  SetByName(ResolveTarget(&target, 0, self, other), name, &value);
}

// Makes no name check, as with the script form; a name that is not found leaves the target
// unchanged.
void QJKZL_variable_struct_remove(CInstance* self, CInstance* other, RValue& target, const char* name) {
  RemoveByName(ResolveTarget(&target, 0, self, other), name);
}
