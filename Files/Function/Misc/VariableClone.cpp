#include "Files/Function/Misc/VariableClone.h"

#include <unordered_map>

#include "Files/Base/CHashMap.h"
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Source object (an array by its collected holder) -> its copy.
using CloneMap = CHashMap<QJObjectBase*, QJObjectBase*, 3>;

// The copy made for each array, struct and method met so far, by the
// source's record or object: a container met again takes the same copy,
// which ends cycles and keeps shared containers shared.
std::unordered_map<const void*, QJRValue> g_recursiveReferenceMap;

// Empties the reference map however the clone ends.
struct ReferenceMapScope {
  // Room for depth entries, up to a bound a script cannot push into a huge allocation.
  explicit ReferenceMapScope(int depth) {
    g_recursiveReferenceMap.reserve(static_cast<size_t>(depth < 1024 ? depth : 1024));
  }
  ~ReferenceMapScope() { g_recursiveReferenceMap.clear(); }
  ReferenceMapScope(const ReferenceMapScope&) = delete;
  ReferenceMapScope& operator=(const ReferenceMapScope&) = delete;
};

const void* ContainerOf(const RValue& value) {
  if (value.Kind() == VALUE_ARRAY) return value.pRefArray;
  if (value.Kind() == VALUE_OBJECT) return value.pObj;
  return nullptr;
}

// A value that holds nothing yet: what an element or member of a copy
// keeps when its source cannot be copied.
QJRValue UnsetValue() {
  QJRValue value;
  RValue_SetUnset(&value);
  return value;
}

void Record(const RValue& source, const RValue& copy) { g_recursiveReferenceMap[ContainerOf(source)] = copy; }

// The member id a member map's hash stands for.
int MemberId(const StructVarsMap::Element& element) { return element.hash - 1; }

void CloneValue(RValue& result, CInstance* self, CInstance* other, const RValue& source, int depth,
                CloneMap& clones);

// Copies every set member of source into copy, one level down.
void CloneMembers(QJObjectBase* copy, QJObjectBase* source, CInstance* self, CInstance* other, int depth,
                  CloneMap& clones) {
  StructVarsMap* members = source->m_qjvarsMap;
  if (members == nullptr) return;
  for (int i = 0; i < members->capacity(); ++i) {
    const StructVarsMap::Element& element = members->ElementAt(i);
    if (element.hash == 0 || element.cell->Kind() == VALUE_UNSET) continue;
    QJRValue member = UnsetValue();
    CloneValue(member, self, other, *element.cell, depth - 1, clones);
    Variable_SetValue_Direct(copy, MemberId(element), ARRAY_INDEX_NO_INDEX, &member);
  }
}

void CloneArray(RValue& result, CInstance* self, CInstance* other, const RValue& source, int depth,
                CloneMap& clones) {
  RefDynamicArrayOfRValue* from = source.pRefArray;
  RefDynamicArrayOfRValue* copy = NewResultArray(result);
  Record(source, result);
  if (from->m_pOwner != nullptr && copy->m_pOwner != nullptr) clones.Insert(from->m_pOwner, copy->m_pOwner);
  // The last element first: the first write gives the copy its whole length.
  for (int i = from->m_length - 1; i >= 0; --i) {
    QJRValue element = UnsetValue();
    CloneValue(element, self, other, from->m_Array[i], depth - 1, clones);
    WriteArrayElement(copy, i, &element);
  }
}

void CloneObject(RValue& result, CInstance* self, CInstance* other, const RValue& source, int depth,
                 CloneMap& clones) {
  QJObjectBase* from = source.pObj;
  if (from == nullptr) {
    QJError("variable_clone(): Trying to clone variable of object type but object pointer is null");
    return;
  }
  QJObjectBase* copy = nullptr;
  switch (from->m_kind) {
    case OBJECT_KIND_STRUCT:
      FREE_RValue(&result);
      QJSetInstance(&result);
      result.flags = 0;
      JS_GenericObjectConstructor(result, nullptr, nullptr, 0, nullptr);
      copy = result.pObj;
      break;
    case OBJECT_KIND_SCRIPTREF: {
      FREE_RValue(&result);
      QJSetScriptRef(&result);
      auto* method = static_cast<CScriptRef*>(result.pObj);
      const auto* original = static_cast<const CScriptRef*>(from);
      method->m_callScript = original->m_callScript;
      method->m_callCpp = original->m_callCpp;
      method->m_callQJC = original->m_callQJC;
      RValue_Assign(&method->m_tag, &original->m_tag);
      RValue_Assign(&method->m_boundThis, &original->m_boundThis);  // rebound by the fix-up
      method->m_pStaticObject = original->m_pStaticObject;
      method->m_hasInstance = original->m_hasInstance;
      method->m_construct = original->m_construct;
      method->m_pName = original->m_pName;
      copy = method;
      break;
    }
    case OBJECT_KIND_BUILTIN_PROTOTYPE:
      QJError("variable_clone(): Unable to clone a static structure");
      return;
    default:
      rel_csol->Output(
          "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
      RValue_Assign(&result, &source);
      return;
  }
  copy->m_class = from->m_class;
  copy->m_pPrototype = from->m_pPrototype;
  Record(source, result);
  clones.Insert(from, copy);
  CloneMembers(copy, from, self, other, depth, clones);
}

void CloneValue(RValue& result, CInstance* self, CInstance* other, const RValue& source, int depth,
                CloneMap& clones) {
  if (source.Kind() == VALUE_UNSET) {
    QJError("variable_clone :: argument is unset");
    return;
  }
  const void* container = ContainerOf(source);
  if (container != nullptr) {
    const auto recorded = g_recursiveReferenceMap.find(container);
    if (recorded != g_recursiveReferenceMap.end()) {
      RValue_Assign(&result, &recorded->second);
      return;
    }
  }
  if (depth < 0) {
    RValue_Assign(&result, &source);
    return;
  }
  switch (source.Kind()) {
    case VALUE_ARRAY:
      if (source.pRefArray == nullptr) {
        RValue_Assign(&result, &source);
      } else {
        CloneArray(result, self, other, source, depth, clones);
      }
      return;
    case VALUE_OBJECT:
      CloneObject(result, self, other, source, depth, clones);
      return;
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_NULL:
    case VALUE_ITERATOR:
      // Not copied: the result stays as it came (undefined at the top,
      // unset for an element or member of a copied container).
      return;
    default:
      RValue_Assign(&result, &source);
      return;
  }
}

using VisitedSet = CHashMap<QJObjectBase*, QJObjectBase*, 3>;

// A method bound to a struct that was copied is bound to the copy instead.
void Rebind(QJObjectBase* method, CloneMap& clones) {
  RValue& bound = static_cast<CScriptRef*>(method)->m_boundThis;
  if (bound.Kind() != VALUE_OBJECT || bound.pObj == nullptr) return;
  QJObjectBase** copy = clones.Find(bound.pObj);
  if (copy == nullptr) return;
  bound.pObj = *copy;
  DeterminePotentialRoot(method, *copy);
}

bool IsMethod(const RValue& value) {
  return value.Kind() == VALUE_OBJECT && value.pObj != nullptr && value.pObj->m_kind == OBJECT_KIND_SCRIPTREF;
}

// Marks object visited; false when it was already.
bool FirstVisit(QJObjectBase* object, VisitedSet& visited) {
  if (visited.Find(object) != nullptr) return false;
  visited.Insert(object, object);
  return true;
}

void Fixup_Scriptrefs(const RValue& value, int depth, CloneMap& clones, VisitedSet& visited);

void FixupElement(const RValue& element, int depth, CloneMap& clones, VisitedSet& visited) {
  if (IsMethod(element)) {
    visited.Insert(element.pObj, element.pObj);
    Rebind(element.pObj, clones);
  } else {
    Fixup_Scriptrefs(element, depth - 1, clones, visited);
  }
}

// Walks what the copy reaches within the depth, rebinding its methods.
void Fixup_Scriptrefs(const RValue& value, int depth, CloneMap& clones, VisitedSet& visited) {
  if (depth <= 0) return;
  if (value.Kind() == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* array = value.pRefArray;
    if (array == nullptr) {
      QJError("Fixup_Scriptrefs: NULL array pointer");
      return;
    }
    if (array->m_pOwner != nullptr && !FirstVisit(array->m_pOwner, visited)) return;
    for (int i = array->m_length - 1; i >= 0; --i) FixupElement(array->m_Array[i], depth, clones, visited);
    return;
  }
  if (value.Kind() != VALUE_OBJECT) return;
  QJObjectBase* object = value.pObj;
  if (object == nullptr) {
    QJError("Fixup_Scriptrefs: NULL object pointer");
    return;
  }
  if (!FirstVisit(object, visited) || object->m_qjvarsMap == nullptr) return;
  StructVarsMap* members = object->m_qjvarsMap;
  for (int i = 0; i < members->capacity(); ++i) {
    const StructVarsMap::Element& element = members->ElementAt(i);
    if (element.hash != 0) FixupElement(*element.cell, depth, clones, visited);
  }
}

}  // namespace

void F_VariableClone(RValue& result, CInstance* self, CInstance* other, int count, RValue* arguments) {
  if (count < 1) return;
  int depth = count > 1 ? QJGetInt32(arguments, 1) : 128;
  if (depth < 0) depth = 0;
  CloneMap clones;
  VisitedSet visited;
  {
    ReferenceMapScope references(depth);
    CloneValue(result, self, other, arguments[0], depth, clones);
  }
  Fixup_Scriptrefs(result, depth, clones, visited);
}

int VariableClone_RecordedCount() { return static_cast<int>(g_recursiveReferenceMap.size()); }

void AddVariableCloneFunction() { Function_Add("variable_clone", F_VariableClone, -1, true); }
