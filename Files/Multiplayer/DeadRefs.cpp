/*
 * Collects the ids of the living managed instances, then walks the variables of the persistent
 * ones and prints warnings for references whose id is not among them. The map, value, array and
 * struct checks call one another to descend through nested data. They share m_checked and m_depth,
 * which end the descent on cycles and deep nesting. One context serves the whole run, so a struct
 * shared by two instances is entered only once.
 */
#include "Files/Multiplayer/DeadRefs.h"

#include "Files/Base/Console.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Multiplayer/ManagedInstances.h"
#include "Files/Variable/VariableNames.h"

namespace Rollback {

void Check_Dead_Refs() {
  const std::vector<CInstance*> instances = LivingManagedInstances();
  DeadRefsCheckContext context(instances);
  for (CInstance* instance : instances) {
    if (instance->Is(INSTANCE_PERSISTENT)) context.CheckInstance(instance);
  }
}

DeadRefsCheckContext::DeadRefsCheckContext(const std::vector<CInstance*>& instances) {
  m_liveIds.reserve(instances.size());
  for (CInstance* instance : instances) m_liveIds.insert(instance->i_id);
}

void DeadRefsCheckContext::CheckInstance(CInstance* instance) {
  CheckHashMap(instance, instance->m_qjvarsMap);
}

void DeadRefsCheckContext::CheckHashMap(QJObjectBase* root, StructVarsMap* map) {
  if (map == nullptr) return;
  for (int i = 0, n = map->capacity(); i < n; ++i) {
    const StructVarsMap::Element& element = map->ElementAt(i);
    // A hash of 0 marks an empty slot, so the loop covers the whole capacity and skips those.
    if (element.hash != 0) CheckVariable(root, element.id, element.cell);
  }
}

void DeadRefsCheckContext::CheckVariable(QJObjectBase* root, int slot, RValue* value) {
  if (value != nullptr && value->kind != VALUE_UNSET) CheckRValue(root, slot, value);
}

void DeadRefsCheckContext::CheckRValue(QJObjectBase* root, int slot, RValue* value) {
  switch (value->Kind()) {
    case VALUE_REF:
      // The id is the low 32 bits of v64: 0x1000186A1 gives 0x186A1, which is 100001.
      if (m_liveIds.count(static_cast<int32_t>(static_cast<uint32_t>(value->v64))) == 0)
        dbg_csol->Output(
            "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused "
            "by "
            "creating the object in a different room. This reference will be replaced with 'undefined' in "
            "Rollback state.\n",
            Code_Variable_Find_Name(nullptr, slot));
      break;
    case VALUE_OBJECT:
      CheckQJObject(root, value);
      break;
    case VALUE_ARRAY:
      CheckQJArray(root, slot, value->pRefArray);
      break;
    default:
      break;
  }
}

void DeadRefsCheckContext::CheckQJArray(QJObjectBase* root, int slot, RefDynamicArrayOfRValue* array) {
  if (array == nullptr || IsChecked(root, array->m_pOwner)) return;
  m_checked.insert(array->m_pOwner);
  if (array->m_Array == nullptr) return;
  // A chain deeper than a frame can hold is refused by the writer anyway.
  if (m_depth >= kMaxNesting) return;
  // Arrays and structs share this count, so the members of a struct inside an array are walked at
  // depth 2.
  ++m_depth;
  for (int32_t i = 0; i < array->m_length; ++i) CheckRValue(root, slot, &array->m_Array[i]);
  --m_depth;
}

void DeadRefsCheckContext::CheckQJObject(QJObjectBase* root, RValue* value) {
  QJObjectBase* object = value->pObj;
  // Another instance is not entered through a value; a persistent managed one gets its own
  // CheckInstance.
  if (object == nullptr || object->m_kind == OBJECT_KIND_INSTANCE || IsChecked(root, object)) return;
  // Marked before descending, so a struct that contains itself is found checked and not entered
  // again.
  m_checked.insert(object);
  if (m_depth >= kMaxNesting) return;
  ++m_depth;
  CheckHashMap(root, object->m_qjvarsMap);
  --m_depth;
}

bool DeadRefsCheckContext::IsChecked(QJObjectBase* root, QJObjectBase* object) const {
  return object == root || m_checked.count(object) != 0;
}

}  // namespace Rollback
