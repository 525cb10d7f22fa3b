// A room: its size, speed, flags, eight views, creation code, physics
// settings, layers and the lists of the instances that live in it. The same
// class is a room template (placed instances only as stored-instance
// records) and, once assigned from a template, the runtime room whose
// instances the step runs. The room keeps its instances in two intrusive
// lists (active, deactivated) and leaves layers and collision trees to the
// modules that own them (RoomHooks.h, CollisionTreeHooks.h).
#pragma once

#include <cstdint>

#include "Files/Base/CHashMap.h"
#include "Files/Instance/RoomInstanceList.h"
#include "Files/Instance/RoomLayerDepths.h"

class CCode;
class CInstance;
class CLayer;
class CLayerElementBase;
class CLayerInstanceElement;
class CPhysicsWorld;
class IBuffer;

constexpr int kRoomViewCount = 8;
constexpr int kRoomDefaultSpeed = 30;
constexpr int kRoomDefaultWidth = 640;
constexpr int kRoomDefaultHeight = 480;

// One view of a room. The names follow the keys room_get_info reports.
struct CViewKZ {
  bool visible = false;
  float xview = 0, yview = 0, wview = kRoomDefaultWidth, hview = kRoomDefaultHeight;
  int32_t xport = 0, yport = 0, wport = kRoomDefaultWidth, hport = kRoomDefaultHeight;
  float angle = 0;
  int32_t hborder = 32, vborder = 32;
  int32_t hspeed = -1, vspeed = -1;
  int32_t object = -1;     // object or instance to follow; -1 none
  int32_t surfaceId = -1;  // kept by Clear: view_surface_id owns it
  int32_t cameraID = -1;   // -1: no camera draws the view

  // The saved view record: 17 four-byte values, the view area truncated to
  // whole numbers (Files/Room/RoomSaving.cpp).
  void Serialise(IBuffer* buffer) const;
  bool DeSerialise(IBuffer* buffer);

  // Everything but the surface back to the defaults.
  void Clear();
};

// A growable array of ids with its count and capacity.
struct RoomIdArray {
  int32_t* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  RoomIdArray() = default;
  RoomIdArray(const RoomIdArray&) = delete;
  RoomIdArray& operator=(const RoomIdArray&) = delete;
  ~RoomIdArray() { Free(); }
  void Free();
  // Grows to at least capacity entries.
  void Reserve(int32_t wanted);
  void Push(int32_t id);
  int Find(int32_t id) const;  // -1 when absent
  // Moves the last entry into the place of entry i.
  void RemoveAt(int i);
};

// The placed instances of a template: a 64-bit count followed by that many
// pointers to 48-byte stored-instance records (a null entry is an empty slot).
struct RoomStoredInstance {
  int32_t x, y;
  int32_t objectIndex;  // negative: the slot makes no instance
  int32_t id;
  int32_t creationCode;  // code-table entry
  float xscale, yscale;
  float imageSpeed;
  int32_t imageIndex;
  uint32_t colour;  // blend colour in the low 24 bits, alpha above
  float angle;
  int32_t preCreationCode;
};
static_assert(sizeof(RoomStoredInstance) == 48, "stored-instance records are 48 bytes");

struct RoomStorage {
  int64_t count;
  RoomStoredInstance* records[1];  // count entries
};

class CRoom {
 public:
  CRoom();
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  // Back to the empty template (keeps the physics world, its gravity, the
  // name and the effect-layer ids).
  void Clear();

  // Defined by the room module (Files/Room), which owns the room records,
  // the layers and the cameras these build.
  // Fills a freshly constructed template from its record in the data file;
  // false when the record or a list it names does not fit the file.
  bool LoadFromChunk(uint8_t* record, uint8_t* base);
  // Makes this room a copy of source: a template copy (makeInstances false)
  // or the runtime room of a template (live instances made from its records).
  void Assign(CRoom* source, bool clearFirst, bool makeInstances);
  // Gives the room a private, empty record (speed 30, no instances).
  void CreateWADStorage();
  // The room's record in a saved game: caption, size, speed, flags, views,
  // layers and both instance lists. A room with a physics world raises a
  // script error and writes nothing (false).
  bool Serialise(IBuffer* buffer);
  // Reads a record into this room (which holds no instances yet). The
  // instances are all read before any joins the room; with
  // registerInstances they also enter the id map, their object and their
  // layer. False on a short or damaged record: the room then holds part of
  // it and must be thrown away.
  bool DeSerialise(IBuffer* buffer, bool registerInstances);

  // Instances. The first three build the instance with the id one above
  // room_maxid. The depth and layer variants refuse a managed instance while
  // the rollback guard is raised (script error; the instance is destroyed
  // and null returned when errors are suppressed).
  CInstance* AddInstance(float x, float y, int objectIndex);
  CInstance* AddInstance(float x, float y, int depth, int objectIndex);
  CInstance* AddInstance(float x, float y, CLayer* layer, int objectIndex);  // null for a null layer
  void AddInstance(CInstance* instance);
  void DeleteInstance(CInstance* instance, bool releaseFromCollector, bool removeFromLayer,
                      bool onlyIfListed);
  void RemovePersistentInstance(CInstance* instance, bool removeFromLayer);
  void RemoveDeadInstance(CInstance* instance);
  void ClearInstances();
  void ClearDeactiveInstances();
  void ClearManagedInstances();
  void CleanPersistent();
  void RemoveMarked(bool fromCurrentFrame);
  void UpdateActive();
  void AddToCreationOrderList(int id, int initialCapacity);

  // Stored instances of a template.
  int AddInstanceToStorage(float x, float y, int objectIndex);
  void ClearStorageInstances();

  // Layers, sequences and effects.
  void UpdateLayers();
  void AddSeqInstance(int id);
  void RemoveSeqInstance(int id);
  void AddEffectLayerID(int id);
  void RemoveEffectLayerID(int id);
  void ClearEffectLayerIDs();

  // "Dump active list" and one line per active instance, at most 1000.
  void Debug();

  char* m_pCaption = nullptr;
  int32_t m_speed = kRoomDefaultSpeed;
  int32_t m_width = kRoomDefaultWidth;
  int32_t m_height = kRoomDefaultHeight;
  bool m_persistent = false;
  bool m_enableViews = false;
  bool m_clearViewportBackground = false;
  bool m_clearDisplayBuffer = false;
  CViewKZ m_Views[kRoomViewCount];
  char* m_pCreationCodeText = nullptr;
  CCode* m_pCreationCode = nullptr;  // shared with the code table
  bool m_physicsWorld = false;
  int32_t m_physicsGravityX = 0;
  int32_t m_physicsGravityY = 0;
  float m_physicsPixToMeters = 0.0f;
  CInstanceRoomList m_Active;
  CInstanceRoomList m_Deactive;
  RoomIdArray m_CreationOrder;
  const uint8_t* m_pRoomRecord = nullptr;
  const uint8_t* m_pRecordBase = nullptr;
  CPhysicsWorld* m_pPhysicsWorld = nullptr;
  RoomStorage* m_pStorageInstances = nullptr;
  char* m_pName = nullptr;  // owned copy; templates only
  // The record and the stored-instance list are this room's own and go with
  // it (parts lying in the data file are never freed); otherwise they are
  // shared with the template the room was assigned from.
  bool m_ownsRecord = false;
  // The layers in the order the layer manager keeps; linked through the
  // layers' own links.
  CLayer* m_pLayersFirst = nullptr;
  CLayer* m_pLayersLast = nullptr;
  int32_t m_LayerCount = 0;
  RoomLayerDepths m_LayerDepths;
  CHashMap<int, CLayer*, 3> m_LayerLookup;
  CHashMap<int, CLayerElementBase*, 3> m_ElementLookup;
  CLayerElementBase* m_pLastElement = nullptr;
  CHashMap<int, CLayerInstanceElement*, 3> m_InstanceElementLookup;
  RoomIdArray m_SequenceInstances;
  RoomIdArray m_EffectLayerIds;

 private:
  CInstance* BuildInstance(float x, float y, int objectIndex);
  void TakeOut(CInstance* instance, bool releaseFromCollector, bool removeFromLayer, bool onlyIfListed,
               bool free);
  bool RefusedByManagedGuard(CInstance* instance);
  void ReleaseFromRoom(CInstance* instance, CInstanceRoomList& list, bool fromPendingLists);
  void ResolveProvisionalDeaths(bool fromCurrentFrame);
  void RemoveMarkedFrom(CInstanceRoomList& list);
};

// The current runtime room; null before the first room starts.
extern CRoom* Run_Room;
// The view (0-7) being drawn or whose camera is being stepped; 0 outside.
extern int32_t Current_View;
// The largest instance id handed out; a new instance takes the one above.
extern int32_t room_maxid;
// False until the first room was assigned from its template.
extern bool g_DoneFirstRoomCreation;
// Persistent instances carried from the room being left into the next one.
extern CInstance** persinst;
extern int32_t persnumb;

void Room_Set_maxid(int32_t id);

// Whether p lies inside the loaded game data file (both ends included).
bool MemoryInWad(const void* p);

// Takes a destroyed or disconnected instance out of the pending activation,
// depth and object-change lists and out of the room list that holds it.
void RemoveFromActiveLists(CInstance* instance);
