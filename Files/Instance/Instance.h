// One live instance of an object resource in a room: a collected script
// object whose instance variables live in the base's member map, plus the
// built-in fields (position, motion, image, alarms, flags) that scripts read
// as variables. Setters keep speed, direction, hspeed and vspeed consistent
// and mark the bounding box out of date.
#pragma once

#include <cstdint>

#include "Files/Code/QJObjectBase.h"

class CObjectKZ;
class CPhysicsObject;
class CSkeletonInstance;
class CRoom;
class CInstanceRoomList;
class CCode;
struct PhysicsFixtureSpec;

enum : uint32_t {
  INSTANCE_MARKED = 0x1,
  INSTANCE_DEACTIVATED = 0x2,
  INSTANCE_CREATED = 0x4,
  INSTANCE_BBOX_DIRTY = 0x8,
  INSTANCE_VISIBLE = 0x10,
  INSTANCE_SOLID = 0x20,
  INSTANCE_PERSISTENT = 0x40,
  INSTANCE_CLEANED_UP = 0x80,
  INSTANCE_PRECISE_MASK = 0x200,
  INSTANCE_ON_LAYER = 0x400,
  INSTANCE_TIMELINE_RUNNING = 0x800,
  INSTANCE_TIMELINE_LOOP = 0x1000,
  INSTANCE_OUTSIDE_ROOM = 0x2000,
  INSTANCE_DEFAULT_TRANSFORM = 0x4000,
  INSTANCE_IN_COLLISION_TREE = 0x8000,
  INSTANCE_IN_SEQUENCE = 0x20000,
  INSTANCE_OBJECT_CHANGED = 0x40000,
  INSTANCE_IN_DEACTIVE_LIST = 0x80000,
  INSTANCE_DESTROYED = 0x100000,
  INSTANCE_MANAGED = 0x200000,
  INSTANCE_DESTROY_ON_CONFIRM = 0x400000,  // a confirmed provisional death destroys
  INSTANCE_DRAWN_BY_SEQUENCE = 0x1000000,
  INSTANCE_UI_SPACE = 0x2000000,
  INSTANCE_GUI_SPACE = 0x4000000,
  // Event loops skip an instance with any of these.
  INSTANCE_EVENT_SKIP = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED,
};

constexpr int kInstanceAlarmCount = 12;

// Path and timeline state, made on first use.
struct SPathTimelineInfo {
  int32_t path_index = -1;
  float path_position = 0.0f;
  float path_positionprevious = 0.0f;
  float path_speed = 0.0f;
  float path_scale = 0.0f;
  float path_orientation = 0.0f;
  int32_t path_endaction = 0;
  float path_xstart = 0.0f;
  float path_ystart = 0.0f;
  int32_t timeline_index = -1;
  float timeline_positionprevious = 0.0f;
  float timeline_position = 0.0f;
  float timeline_speed = 1.0f;
};

// Intrusive node of a list kept by another module (self-linked when free).
struct InstanceListLink {
  InstanceListLink* next;
  InstanceListLink* prev;
  void* owner;
  void MakeFree() {
    next = prev = this;
    owner = nullptr;
  }
};

// What few instances carry, kept behind one pointer (made on first use) so
// that an instance fits the memory manager's largest pool block instead of
// costing a system allocation each.
struct InstanceAttachments {
  CPhysicsObject* physicsObject = nullptr;
  CSkeletonInstance* skeletonAnimation = nullptr;
  CSkeletonInstance* maskSkeleton = nullptr;
};

struct InstanceBox {
  float left, top, right, bottom;
};

class CInstance : public QJObjectBase {
 public:
  CInstance(float x, float y, int id, int objectIndex, bool addToObject);
  ~CInstance() override;
  static CInstance* Alloc(float x, float y, int id, int objectIndex, bool addToObject);
  // Every field has an initial value of its own, so an instance's block is
  // not zero-filled first (a create would write its 512 bytes twice).
  static void* operator new(size_t size);
  // Paired with the operator new above so a constructor that throws frees
  // the block through the same allocator.
  static void operator delete(void* block);

  // Collector and freeing.
  bool Mark4GC(uint32_t* bitmap, int slotCount) override;
  void Free(bool keepMap) override;
  void ThreadFree(bool keepMap, GCContext* context) override;
  void PreFree() override;

  // Object membership.
  void SetObjectIndex(int index, bool addToObject);
  void ChangeObjectIndex(int index);
  void RelinkObjectTypes();
  void DisconnectFromLists();

  // Id map.
  void SetID(int id, bool updateMap);
  // Takes the instance's id out of the id map (it stays alive).
  void LeaveIdMap();
  static CInstance* Find(int id);

  // Activation.
  void Activate();
  void Deactivate();
  void SetDeactivated(bool on);

  void Assign(CInstance* source, bool addToObject);

  // Sprite, mask and image.
  void SetSpriteIndex(int sprite);
  void Set_MaskIndex(int mask);
  void SetImageIndexExt(float value);
  float GetImageIndex();
  int GetImageNumber();
  void SetImageScaleX(float value);
  void SetImageScaleY(float value);
  void SetImageAngle(float value);
  void SetPosition(float x, float y);

  // Motion.
  void SetDirection(float direction);
  void SetSpeed(float speed);
  void SetHspeed(float hspeed);
  void SetVspeed(float vspeed);
  void Compute_Speed1();
  void Compute_Speed2();
  // Friction, then gravity, once (the step's motion phase).
  void Adapt_Speed();
  // Adds a vector (degrees, length) to the motion.
  void AddTo_Speed(float direction, float amount);

  int GetTimer(int index) const;
  void SetTimer(int index, int value);

  SPathTimelineInfo* PathInfo();  // made when missing
  void SetPathIndex(int index);
  void SetPathPosition(float position);
  void SetPathPositionPrevious(float position);
  // Starts following a path (a negative index stops). A missing or empty
  // path, or a negative scale, leaves the instance without one. A negative
  // speed starts at the end. Unless relative, the instance moves to the
  // path's starting point.
  void Assign_Path(int pathIndex, float speed, float scale, float orientation, bool relative, int endAction);
  // Advances along the path once; true when an end was reached with a
  // non-zero path speed (the caller sends the end-of-path event). Speed is 0
  // afterwards and the direction that of the move.
  bool Adapt_Path();

  // Skeletons. The animation skeleton is made on first use for a skeleton
  // sprite and dropped when the sprite changes kind. A mask sprite with the
  // skeleton collision kind gets a mask skeleton of its own; otherwise an
  // instance collides through its animation skeleton when its sprite has
  // the skeleton collision kind.
  CSkeletonInstance* SkeletonAnimation();
  void CheckSkeletonAnimation();
  CSkeletonInstance* MaskCollisionSkeleton();
  CSkeletonInstance* GetCollisionSkeleton();
  // True only when there is a collision skeleton to test with.
  bool UseSkeletonCollision();
  // The frame skeleton collisions pose: 0 for a skeleton mask, else the
  // image index plus (when consume is set, then cleared) the wrapped frames.
  float CollisionImageIndex(bool consume);

  void CreatePhysicsBody(CRoom* room);
  void RebuildPhysicsBody(CRoom* room);
  // Deletes the physics object with its body (in whichever world the body
  // lives; the room is not needed).
  void DestroyPhysicsBody(CRoom* room);
  // The physics world hands over (or, with null, takes back) the instance's
  // physics object; nothing is deleted here.
  void SetPhysicsObject(CPhysicsObject* object);

  // Bounding box: recomputed now, or only when out of date. With
  // `updateTree` a finite new box is filed in the collision tree.
  void Compute_BoundingBox(bool updateTree);
  void Maybe_Compute_BoundingBox(bool updateTree);

  // Collision tests: true when the shape touches the instance (corners in
  // any order). `precise` adds the per-pixel stage for precise masks.
  bool Collision_Point(float x, float y, bool precise);
  bool Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise);
  bool Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise);
  bool Collision_Line(float x1, float y1, float x2, float y2, bool precise);
  // `refresh` recomputes out-of-date boxes of both first.
  bool Collision_Instance(CInstance* other, bool refresh);
  // This instance's collision skeleton against the other instance: its
  // skeleton, else its precise mask, else its box. Callers check
  // UseSkeletonCollision first; without a collision skeleton it is false.
  bool Collision_Skeleton(CInstance* other, bool precise);

  // Saved form (InstanceSavedForm.h) and the debug dump.
  template <typename Buffer>
  void Serialise(Buffer* buffer);
  template <typename Buffer>
  bool DeSerialise(Buffer* buffer, bool addToObject);
  void Dump(struct tagIConsole& console);

  bool Is(uint32_t flag) const { return (i_flags & flag) != 0; }
  void MarkBoxDirty();

  static int64_t ms_CurrentCreateCounter;
  // Instances marked for removal, and those provisionally dead in a
  // rollback session; the room's RemoveMarked takes them out.
  static int32_t ms_markedCount;
  static int32_t ms_provisionallyDeadCount;

  // Instances are 512-byte pool blocks aligned to their size, so each group
  // below fills whole cache lines. The first line holds what every room,
  // object and event list walk and the culling of a room's drawing read;
  // the second what drawing a visible instance and the point and box tests
  // add. A walk that reads fields on several lines waits on each of them.
  uint32_t i_flags = INSTANCE_DRAWN_BY_SEQUENCE;
  int32_t i_id;
  CInstance* m_pRoomNext = nullptr;
  CObjectKZ* m_pObject = nullptr;
  int64_t i_createcounter;
  int32_t i_objindex;
  int32_t i_spriteindex = -1;
  float i_x, i_y;
  float i_imagescalex = 1.0f;
  float i_imagescaley = 1.0f;
  float i_imageangle = 0.0f;
  float i_imageindex = 0.0f;

  InstanceBox i_bbox = {0, 0, 0, 0};
  float i_imagealpha = 1.0f;
  uint32_t i_imageblend = 0xFFFFFF;
  int32_t i_maskindex = -1;
  int32_t i_mouseover = 2;
  CInstance* m_pRoomPrev = nullptr;
  InstanceAttachments* m_pAttachments = nullptr;
  QJObjectBase* m_pSequenceInstance = nullptr;
  float i_depth = 0.0f;
  int32_t i_collisionstamp = -1;

  CInstanceRoomList* m_pRoomList = nullptr;  // the room list holding it
  SPathTimelineInfo* m_pPathInfo = nullptr;
  CCode* m_pCode1 = nullptr;
  CCode* m_pCode2 = nullptr;
  CObjectKZ* m_pOldObject = nullptr;
  int64_t i_deathframe = -1;
  InstanceListLink m_CollisionTestNode;
  InstanceListLink m_CollisionDirtyNode;
  InstanceListLink m_HandledNode;
  // Position in each pending array (see InstancePendingArray); -1: never queued.
  int32_t m_pendingIndex[3] = {-1, -1, -1};
  float i_sequencepos = 0.0f;
  float i_seqvalue1 = 0.0f;
  float i_seqvalue2 = 1.0f;
  float i_imagedelta = 0.0f;
  float i_imagespeed = 1.0f;
  float i_xstart, i_ystart;
  float i_xprevious, i_yprevious;
  float i_direction = 0.0f;
  float i_speed = 0.0f;
  float i_friction = 0.0f;
  float i_gravitydir = 270.0f;
  float i_gravity = 0.0f;
  float i_hspeed = 0.0f;
  float i_vspeed = 0.0f;
  int32_t i_timer[kInstanceAlarmCount];
  int32_t i_layer = -1;
  float i_lastframecount = -1.0f;

  // The physics body; null when the instance has none.
  CPhysicsObject* PhysicsObject() const {
    return m_pAttachments != nullptr ? m_pAttachments->physicsObject : nullptr;
  }

 private:
  InstanceAttachments& Attach();  // made when missing
  CSkeletonInstance* SkeletonAnimationOrNull() const {
    return m_pAttachments != nullptr ? m_pAttachments->skeletonAnimation : nullptr;
  }
  CSkeletonInstance* MaskSkeletonOrNull() const {
    return m_pAttachments != nullptr ? m_pAttachments->maskSkeleton : nullptr;
  }
  void DropSkeletons();
  void MaintainDefaultTransform();
  void ApplyObjectFlags(CObjectKZ* object);
  void LeaveEverything();
};

// The prototype shared by every instance ("[[Instance]]").
extern QJObjectBase* g_pInstancePrototype;

// Instances whose object, activation or depth changed this frame (each at most once).
// Each instance remembers its position in every such array (its slot of
// m_pendingIndex), so the at-most-once check takes constant time: a position
// is believed only while items[position] still is the instance.
struct InstancePendingArray {
  explicit InstancePendingArray(int slot) : slot(slot) {}
  CInstance** items = nullptr;
  int count = 0;
  int capacity = 0;
  const int slot;
  bool Contains(const CInstance* instance) const;
  void AppendOnce(CInstance* instance);
  void Remove(CInstance* instance);
  void Clear();
};
enum : int {
  kPendingChangeSlot = 0,
  kPendingActivationSlot = 1,
  kPendingDepthSlot = 2,
  kPendingSlotCount = 3
};
extern InstancePendingArray g_InstanceChangeArray;
extern InstancePendingArray g_InstanceActivateDeactive;
// Instances whose depth changed; the layer manager re-places them.
extern InstancePendingArray g_InstanceChangeDepth;
extern bool g_ActiveListDirty;
extern bool g_DeactiveListDirty;

// Makes variable access see instances through the id map and the object
// table (done when the first instance is made).
void Instance_InstallWorld();

// The number of instances in the id map (for tests and shutdown).
int Instance_MapCount();
// Destroys every instance still in the id map and empties it.
void FINALIZE_Instance_Class();

// Builds the fixture the physics world makes for an object at these scales;
// false (after the script error or log line) when no body can be made.
bool BuildPhysicsFixture(const CObjectKZ* object, float xscale, float yscale, float pixelToMetre,
                         PhysicsFixtureSpec* spec);
