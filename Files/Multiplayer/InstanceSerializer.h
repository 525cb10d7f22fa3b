// The managed-instance section of a rollback frame: the living managed
// instances of the room, one record each, with their variables and every
// array, struct, method and curve they reach. Objects several instances
// share, and cycles, are written once and named by a ref id afterwards;
// references to other instances become positions in the instance id list
// handed out beside the section.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Files/Code/RValue.h"

class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;
class CInstance;
class IBuffer;
class QJObjectBase;
class StructVarsMap;
struct RefDynamicArrayOfRValue;

namespace Rollback {

// Writes the section at the buffer's position and hands out the instance id
// list ({N, id 1 ... id N} as s32, `idsLength` bytes; free it with
// FreeInstanceIdList) and N. False, with nothing handed out, when a value
// cannot be saved (the section is then incomplete and must not be used);
// the script error is raised first, and the answer is false also while
// script errors are suppressed.
bool SaveManagedInstances(IBuffer* buffer, unsigned char*& ids, int& idsLength, int& count);

// Variables are written in ascending slot id.
bool HashMapComparator(const std::pair<int, RValue*>& a, const std::pair<int, RValue*>& b);

// The writer's state for one section: ref ids of the objects written so far
// and the positions of the saved instances.
class InstanceSerializingContext {
 public:
  explicit InstanceSerializingContext(const std::vector<CInstance*>& instances);

  bool SerializeInstance(IBuffer* buffer, CInstance* instance);
  bool SerializeVariables(IBuffer* buffer, QJObjectBase* object);
  bool SerializeHashMap(IBuffer* buffer, QJObjectBase* root, StructVarsMap* map, int& count);
  bool SerializeVariable(IBuffer* buffer, QJObjectBase* root, int slot, RValue* value);
  bool SerializeRValue(IBuffer* buffer, QJObjectBase* root, RValue* value);
  // True when the header says all (known object, root); false after a new
  // object's header, when the caller writes the content.
  bool SerializeRef(IBuffer* buffer, QJObjectBase* root, QJObjectBase* object);
  bool SerializeQJArray(IBuffer* buffer, QJObjectBase* root, RefDynamicArrayOfRValue* array);
  bool SerializeQJObject(IBuffer* buffer, QJObjectBase* root, RValue* value);
  bool Serialize(IBuffer* buffer, QJObjectBase* root, CAnimCurve* curve);
  bool Serialize(IBuffer* buffer, QJObjectBase* root, CAnimCurveChannel* channel);
  bool Serialize(IBuffer* buffer, QJObjectBase* root, CCurvePoint* point);

 private:
  // The variable table of a map: s32 count, then the entries.
  bool SerializeTable(IBuffer* buffer, QJObjectBase* root, StructVarsMap* map);
  bool Refuse(const char* why);

  int32_t m_nextRefId = 0;
  std::unordered_map<QJObjectBase*, int32_t> m_objectRefIds;
  std::unordered_map<int32_t, int32_t> m_instanceIndices;
  bool m_mapInstances;
  int m_depth = 0;
  // The variables of the player object being written, whose local-player
  // flag is saved as false (see Players.h); null for other instances.
  StructVarsMap* m_playerVars = nullptr;
  // Entries of the maps being written, one range per open map.
  std::vector<std::pair<int, RValue*>> m_entries;
};

}  // namespace Rollback
