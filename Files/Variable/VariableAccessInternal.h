// Helpers shared by the variable readers and writers: finding the instances
// an owner selects, and the cells of one object.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/InstanceAccess.h"
#include "Files/Variable/VariableAccess.h"
#include "Files/Variable/VariableNames.h"

class CInstance;

namespace variable_access {

inline InstanceWorld& World() { return *Instance_World(); }

inline bool IsInstance(const QJObjectBase* object) { return object->m_kind == OBJECT_KIND_INSTANCE; }

// Ids below the first global built-in are served by routines on instances;
// on any other object they are ordinary member keys.
inline bool IsInstanceBuiltIn(const QJObjectBase* object, int id) {
  return id >= 0 && id < VARIABLE_ID_BUILTIN_LIMIT && id < g_nStartGlobalVariables && IsInstance(object);
}

inline bool SkippedInWalks(QJObjectBase* instance) {
  return (World().Flags(instance) & INSTANCE_SKIP_IN_WALKS) != 0;
}

// The instance of an id, null when missing or refused.
QJObjectBase* LiveInstanceById(int id);
bool MatchesObject(QJObjectBase* instance, int objectIndex);
inline QJObjectBase* FirstOfObjectList(int objectIndex) { return World().FirstOfObject(objectIndex); }
QJObjectBase* FirstChanged(int objectIndex);
QJObjectBase* FirstActivating(int objectIndex);
// The object's list, then the instances whose object changed, then those
// being activated or deactivated in this step.
inline QJObjectBase* FirstSelectedOfObject(int objectIndex) {
  QJObjectBase* instance = FirstOfObjectList(objectIndex);
  if (instance == nullptr) instance = FirstChanged(objectIndex);
  if (instance == nullptr) instance = FirstActivating(objectIndex);
  return instance;
}
QJObjectBase* FirstInRoom();
// "(null)" when no object has that index.
const char* ObjectNameOrNull(int objectIndex);

// The object's own cell of id, or null; flat slots never set count as absent.
// Inline, like the map lookup behind it: every read by owner passes here.
inline RValue* OwnCell(QJObjectBase* object, int id) {
  if (object->m_qjvars != nullptr && static_cast<uint32_t>(id) < object->m_varsCapacity) {
    RValue* cell = &object->m_qjvars[id];
    return cell->Kind() != VALUE_UNSET ? cell : nullptr;
  }
  return object->m_qjvarsMap != nullptr ? object->m_qjvarsMap->Find(id) : nullptr;
}
RValue* OwnCellForWrite(QJObjectBase* object, int id);
// Replaces the cell's value by a new empty array rooted in holder.
void MakeEmptyArray(RValue* cell, QJObjectBase* holder);

// The common read: a whole variable that is no accessor and no array (which
// takes the owner's token). A copy is all there is to it.
inline bool IsPlainRead(const RValue* cell, int arrayIndex) {
  return arrayIndex == ARRAY_INDEX_NO_INDEX && cell->Kind() != VALUE_OBJECT && cell->Kind() != VALUE_ARRAY;
}
// Variable_GetValue_Direct once the object's own cell of id is known (null
// when it has none): the prototype chain, arrays, accessors.
bool ReadFoundCell(QJObjectBase* object, RValue* cell, int id, int arrayIndex, RValue* result,
                   bool prepareArray, bool partOfSet);
// A variable that is no instance built-in, of an object that exists: its
// own plain cell copied in place, anything else through ReadFoundCell.
inline bool ReadMemberVariable(QJObjectBase* object, int id, int arrayIndex, RValue* result, bool prepareArray,
                               bool partOfSet) {
  RValue* cell = OwnCell(object, id);
  if (cell != nullptr && IsPlainRead(cell, arrayIndex)) {
    RValue_Assign(result, cell);
    return true;
  }
  return ReadFoundCell(object, cell, id, arrayIndex, result, prepareArray, partOfSet);
}
// Variable_GetValue_Direct with its common case inline: compiled code reads
// other instances' variables all the time, and the call layers cost more
// than the copy.
inline bool ReadVariable(QJObjectBase* object, int id, int arrayIndex, RValue* result, bool prepareArray,
                         bool partOfSet) {
  if (object == nullptr || id < 0 || IsInstanceBuiltIn(object, id))
    return Variable_GetValue_Direct(object, id, arrayIndex, result, prepareArray, partOfSet);
  return ReadMemberVariable(object, id, arrayIndex, result, prepareArray, partOfSet);
}

// The instances of a walk, taken before anything is written, so that a
// write that changes a list does not change which instances are visited.
struct Snapshot {
  QJObjectBase* items[64];
  QJObjectBase** data = items;
  int count = 0;
  int capacity = 64;
  Snapshot() = default;
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;
  ~Snapshot() {
    if (data != items) delete[] data;
  }
  void Add(QJObjectBase* instance) {
    if (count == capacity) {
      auto* grown = new QJObjectBase*[static_cast<size_t>(capacity) * 2];
      std::memcpy(grown, data, sizeof(QJObjectBase*) * static_cast<size_t>(count));
      if (data != items) delete[] data;
      data = grown;
      capacity *= 2;
    }
    data[count++] = instance;
  }
};
// An InstanceVisitor that adds to the Snapshot given as context.
bool AddToSnapshot(QJObjectBase* instance, void* context);

}  // namespace variable_access
