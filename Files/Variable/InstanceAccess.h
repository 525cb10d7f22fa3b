// What variable access needs of instances, object resources and the current
// room, behind one small interface. Variable access sits below the instance
// layer, so the instance module installs its world here (Instance_InstallWorld,
// when the first instance is made); before that, and in tests that install
// none, the world is empty: no instances, no objects, no room.
#pragma once

#include <cstdint>

class QJObjectBase;

enum : uint32_t {
  INSTANCE_FLAG_MARKED = 0x1,
  INSTANCE_FLAG_DEACTIVATED = 0x2,
  INSTANCE_FLAG_DESTROYED = 0x100000,
  INSTANCE_FLAG_MANAGED = 0x200000,
};

// Event loops and walks by object or room skip these instances.
constexpr uint32_t INSTANCE_SKIP_IN_WALKS =
    INSTANCE_FLAG_MARKED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_DESTROYED;
// An instance addressed by its id is refused only for these.
constexpr uint32_t INSTANCE_REFUSED_BY_ID = INSTANCE_FLAG_MARKED | INSTANCE_FLAG_DESTROYED;

// Called for each instance of a walk; answering false stops the walk.
using InstanceVisitor = bool (*)(QJObjectBase* instance, void* context);

class InstanceWorld {
 public:
  virtual ~InstanceWorld() = default;
  // The instance-id map: any instance of that id, whatever its flags.
  virtual QJObjectBase* FindById(int id) = 0;
  virtual int Id(QJObjectBase* instance) = 0;
  virtual uint32_t Flags(QJObjectBase* instance) = 0;
  // -1 for an instance without an object resource.
  virtual int ObjectIndex(QJObjectBase* instance) = 0;
  // Null when no object has that index.
  virtual const char* ObjectName(int objectIndex) = 0;
  virtual bool ObjectExists(int objectIndex) = 0;
  // Whether object is ancestor or has it among its parents.
  virtual bool ObjectIsOrDescends(int object, int ancestor) = 0;
  // The object resource's managed flag.
  virtual bool ObjectManaged(int objectIndex) = 0;
  // The object's list of instances of it and of its descendants.
  virtual void ForEachOfObject(int objectIndex, InstanceVisitor visit, void* context) = 0;
  // The first instance of that list not skipped in walks, null when none:
  // what obj.variable reads. The default walks ForEachOfObject; a world
  // answers it in one call, as compiled code reads by object all the time.
  virtual QJObjectBase* FirstOfObject(int objectIndex);
  // Instances whose object changed in this step.
  virtual void ForEachChanged(InstanceVisitor visit, void* context) = 0;
  // Instances being activated or deactivated in this step.
  virtual void ForEachActivating(InstanceVisitor visit, void* context) = 0;
  virtual bool HasRoom() = 0;
  // The current room's instance list, in order.
  virtual void ForEachInRoom(InstanceVisitor visit, void* context) = 0;
  // The instance leaves the engine's keeping (RemoveGlobalObject): what it
  // holds outside the collector, its physics body, goes now.
  virtual void LeavingEngine(QJObjectBase*) {}
};

// Never null.
InstanceWorld* Instance_World();
// Null restores the empty world.
void Instance_SetWorld(InstanceWorld* world);
