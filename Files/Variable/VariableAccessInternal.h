// Helpers shared by the variable readers and writers: finding the instances
// an owner selects, and the cells of one object.
#pragma once

#include <cstdint>
#include <cstring>

#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Variable/InstanceAccess.h"

class CInstance;

namespace variable_access {

inline InstanceWorld& World() { return *Instance_World(); }

inline bool IsInstance(const QJObjectBase* object) { return object->m_kind == OBJECT_KIND_INSTANCE; }

// Ids below the first global built-in are served by routines on instances;
// on any other object they are ordinary member keys.
bool IsInstanceBuiltIn(const QJObjectBase* object, int id);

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
RValue* OwnCell(QJObjectBase* object, int id);
RValue* OwnCellForWrite(QJObjectBase* object, int id);
// Replaces the cell's value by a new empty array rooted in holder.
void MakeEmptyArray(RValue* cell, QJObjectBase* holder);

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
