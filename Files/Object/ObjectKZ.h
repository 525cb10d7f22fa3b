// An object resource: the defaults its instances start with (sprite, mask,
// depth, flags, physics body settings) and the events it answers. After
// loading, the event map holds the object's own events, every event it
// inherits from its ancestors and the collision events widened to the
// descendants of the other object, so dispatch never walks the parent chain.
#pragma once

#include <cstdint>

#include "Files/Base/CHashMap.h"
#include "Files/Object/Event.h"
#include "Files/Object/InstanceList.h"

class CInstance;

enum : uint32_t {
  OBJECT_SOLID = 0x1,
  OBJECT_VISIBLE = 0x2,
  OBJECT_PERSISTENT = 0x4,
  OBJECT_COLLISION_EVENTS = 0x8,  // takes part in collision events
  OBJECT_CONSTRUCTED = 0x10,      // set at construction and carried
  OBJECT_IN_COLLISION = 0x20,
  OBJECT_COLLISIONS_EXPANDED = 0x40,
  OBJECT_MANAGED = 0x80,
  OBJECT_DEFAULT_FLAGS = OBJECT_VISIBLE | OBJECT_CONSTRUCTED,
};

// Physics shapes.
enum : int32_t { OBJECT_SHAPE_CIRCLE = 0, OBJECT_SHAPE_BOX = 1, OBJECT_SHAPE_POLYGON = 2 };

using EventMap = CHashMap<unsigned long long, CEvent*, 3>;
using ChildMap = CHashMap<int, class CObjectKZ*, 2>;

class CObjectKZ {
 public:
  explicit CObjectKZ(int index);
  ~CObjectKZ();
  CObjectKZ(const CObjectKZ&) = delete;
  CObjectKZ& operator=(const CObjectKZ&) = delete;

  // Frees the name, both instance lists and the events this object owns,
  // and puts every scalar back to its default.
  void Clear();
  // Fills the object from its record in the game image. False, with a
  // message on the debug console, when the record or anything it points at
  // lies outside the image.
  bool LoadFromChunk(const uint8_t* record, uint8_t* base);

  void SetName(const char* name);  // copies; empty or null leaves no name
  void SetNameRef(char* name);     // takes the runtime-memory text as its own
  const char* GetName() const { return m_pName; }

  CEvent* GetEventRecursive(int type, int subtype) const;
  CEvent* GetEventDirect(int type, int subtype) const;
  bool HasEventRecursive(int type, int subtype) const;
  bool IsDecendentOf(int index) const;

  void AddInstance(CInstance* instance);
  void RemoveInstance(CInstance* instance);
  void ClearInstanceInfo();

  void CopyParentEvents();
  void ClearParentEvents();
  void AddEventForChildrenRecursively(CEvent* event, CObjectKZ* other, int type);
  void ExpandCollisionEvents();
  void SetInCollisionRecursive();
  // Puts event under key, deleting the event it replaces when this object
  // owned it and no other key of the map still holds it.
  void InsertOwnEvent(uint64_t key, CEvent* event);
  // Forgets every entry whose event is owned by object index owner.
  void ForgetEventsOwnedBy(int owner);

  bool IsSolid() const { return (m_Flags & OBJECT_SOLID) != 0; }
  bool IsVisible() const { return (m_Flags & OBJECT_VISIBLE) != 0; }
  bool IsPersistent() const { return (m_Flags & OBJECT_PERSISTENT) != 0; }
  bool IsManaged() const { return (m_Flags & OBJECT_MANAGED) != 0; }
  bool TakesPartInCollisions() const {
    return (m_Flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION)) != 0;
  }

  char* m_pName = nullptr;
  CObjectKZ* m_pParent = nullptr;
  ChildMap* m_pChildren = nullptr;
  EventMap* m_pEvents = nullptr;
  float* m_pPhysicsPoints = nullptr;  // m_PointCount pairs (x, y)
  bool m_UsesPhysics = false;
  bool m_IsSensor = false;
  bool m_Awake = true;
  bool m_Kinematic = false;
  int32_t m_Shape = OBJECT_SHAPE_CIRCLE;
  int32_t m_Group = 0;
  float m_Density = 0.0f;
  float m_Restitution = 0.0f;
  float m_LinearDamping = 0.0f;
  float m_AngularDamping = 0.0f;
  float m_Friction = 0.0f;
  int32_t m_PointCount = 0;
  InstanceList m_Instances;
  InstanceList m_AllInstances;
  uint32_t m_Flags = OBJECT_DEFAULT_FLAGS;
  int32_t m_SpriteIndex = -1;
  int32_t m_Depth = 0;
  int32_t m_ParentIndex = -1;
  int32_t m_MaskIndex = -1;
  int32_t m_Index;

 private:
  void DeleteOwnEvents();
  void ResetScalars();
};

// Set when any loaded object is rollback-managed.
extern bool g_AnyManagedObject;
