// Restoring the room's managed instances from a managed-instance section:
// instances the saved frame did not hold are destroyed, listed ones are
// overwritten in place, and listed ones that have gone since are made again
// (with their saved id when no living instance holds it). Shared objects
// stay shared and cycles are rebuilt; instance references are re-linked
// once every record is read.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Files/Code/RValue.h"

class CAnimCurve;
class CAnimCurveChannel;
class CCurvePoint;
class CInstance;
class IBuffer;
class QJObjectBase;

namespace Rollback {

class InstanceDeserializingContext;

// Restores the room from the section at the buffer's position; `ids` is the
// instance id list saved with it, or null (a state from another machine:
// stored positions are then instance ids). A section or list that does not
// fit this game is refused with a console line before anything changes
// (false). Script errors of the reading itself throw as usual.
bool LoadManagedInstances(IBuffer* buffer, unsigned char* ids, int idsLength);

// Reads the section into new instances that belong to no room or object,
// appended to `out` (the caller deletes them). Instance references are not
// re-linked. False, with nothing appended, when the section is refused.
bool DeserializeInstances(IBuffer* buffer, std::vector<CInstance*>& out);

// A new instance in the current room, its record read from the buffer.
CInstance* ResurrectManagedInstance(IBuffer* buffer, InstanceDeserializingContext& context, int savedId);

// Puts a restored instance back on the layer it names, when that layer
// still exists and does not hold it.
void RestoreInstanceLayer(CInstance* instance);

class InstanceDeserializingContext {
 public:
  // A pending reference to an instance held as an object value.
  struct LoadPostfix {
    RValue* location;
    int32_t id;
    int32_t objectIndex;
  };

  explicit InstanceDeserializingContext(const std::vector<int>& instanceIds);

  static CInstance* findInstance(int id);
  // `create`: the instance was made for this record. `detached`: it belongs
  // to no room (nothing of the room or the collision trees is touched).
  bool DeserializeInstance(IBuffer* buffer, CInstance* instance, bool create, bool detached = false);
  bool DeserializeVariables(IBuffer* buffer, QJObjectBase* object);
  bool DeserializeVariable(IBuffer* buffer, QJObjectBase* root, QJObjectBase* object);
  bool DeserializeRValue(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, RValue* value);
  bool DeserializeRef(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, RValue* value,
                      int objectKind);
  bool DeserializeQJArray(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, RValue* value);
  bool DeserializeQJObject(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, RValue* value);
  bool Deserialize(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, CAnimCurve* curve);
  bool Deserialize(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, CAnimCurveChannel* channel);
  bool Deserialize(IBuffer* buffer, QJObjectBase* root, QJObjectBase* holder, CCurvePoint* point);
  QJObjectBase* CreateObjectBase(RValue* value, int objectKind, QJObjectBase* holder);
  void PerformPostfix();

 private:
  bool ReadTable(IBuffer* buffer, QJObjectBase* root, QJObjectBase* object);

  std::vector<int32_t> m_instanceIds;
  std::unordered_map<int32_t, QJObjectBase*> m_refObjects;
  std::vector<LoadPostfix> m_postfixes;
};

}  // namespace Rollback
