/*
 * A change of room has two halves joined by the parallel lists persinst and persinstlayernames.
 * EndRoom runs the end events, records the surviving instances with their layer names, and then
 * keeps or deletes the room. StartRoom makes or re-enters the target, takes the recorded instances
 * in and runs the creation and start code. The lists share one capacity, and StartRoom frees them
 * once they are taken in, so EndRoom has to come first in a switch.
 */
#include "Files/GameFlow/RoomTransitions.h"

#include <cstdio>

#include "Files/Base/MemoryManager.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/Event/EventDispatch.h"
#include "Files/GameFlow/GameFlowServices.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/IO/InputState.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/RoomList.h"
#include "Files/Room/RoomSize.h"
#include "Files/Step/Step.h"
#include "Files/Variable/VariableNames.h"

char** persinstlayernames = nullptr;
bool g_GameStarted = false;

namespace {

enum : int {
  OTHER_GAME_START = 2,
  OTHER_GAME_END = 3,
  OTHER_ROOM_START = 4,
  OTHER_ROOM_END = 5,
};

// EndRoom leaves room for ten carried instances; a full list grows by five.
constexpr int kCarryInitialCapacity = 10;
constexpr int kCarryGrowth = 5;
int s_carryCapacity = 0;

// Set on an instance carried into the room being entered, so that its place
// in the creation order makes no second creation.
constexpr uint32_t kCarriedIn = 0x100;
// The event loops skip these; a carried instance so flagged stays behind.
constexpr uint32_t kNotCarried = INSTANCE_MARKED | INSTANCE_DEACTIVATED | INSTANCE_DESTROYED;
// What a kept persistent room unregisters at its end: everything but these.
constexpr uint32_t kKeptRegistered = kNotCarried | INSTANCE_PERSISTENT | INSTANCE_UI_SPACE;
// Cleared when an existing instance takes over a carried one's state, before it joins its layer in
// the new room.
constexpr uint32_t kCarriedFlagsDropped = INSTANCE_ON_LAYER | INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE;

// Walks the whole capacity, not just persnumb entries, so unused entries must be null; an
// uninitialised one would be freed as a stray pointer.
void FreeCarryNames() {
  if (persinstlayernames == nullptr) return;
  for (int i = 0; i < s_carryCapacity; ++i) QJ_MEM_FREE(persinstlayernames[i]);
  QJ_MEM_FREE(persinstlayernames);
  persinstlayernames = nullptr;
}

void FreeCarryLists() {
  // Names go first, because freeing them needs s_carryCapacity, which is zeroed below. The
  // instances themselves are not deleted here, only the list.
  FreeCarryNames();
  QJ_MEM_FREE(persinst);
  persinst = nullptr;
  persnumb = 0;
  s_carryCapacity = 0;
}

// Both lists at exactly `capacity` empty entries.
void ResetCarryLists(int capacity) {
  FreeCarryLists();
  persinst = static_cast<CInstance**>(QJ_MEM_ALLOC_ZERO(sizeof(CInstance*) * size_t(capacity)));
  persinstlayernames = static_cast<char**>(QJ_MEM_ALLOC_ZERO(sizeof(char*) * size_t(capacity)));
  s_carryCapacity = capacity;
}

void GrowCarryLists(int capacity) {
  persinst = static_cast<CInstance**>(QJ_MEM_REALLOC(persinst, sizeof(CInstance*) * size_t(capacity)));
  persinstlayernames =
      static_cast<char**>(QJ_MEM_REALLOC(persinstlayernames, sizeof(char*) * size_t(capacity)));
  // Reallocation leaves the added tail uninitialised, and FreeCarryNames later reads each entry up
  // to the capacity.
  for (int i = s_carryCapacity; i < capacity; ++i) {
    persinst[i] = nullptr;
    persinstlayernames[i] = nullptr;
  }
  s_carryCapacity = capacity;
}

void RegisterWithObject(CInstance* instance) {
  CObjectKZ* object = instance->m_pObject;
  // The Contains test keeps an instance from being listed twice with its object.
  if (object != nullptr && !object->m_Instances.Contains(instance)) object->AddInstance(instance);
}

void EnterIdMap(CInstance* instance) { instance->SetID(instance->i_id, true); }

// Re-entering a kept persistent room: its instances join their objects, the
// id map and the collision trees again.
void ReRegisterKeptRoom(CRoom* room) {
  for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    RegisterWithObject(instance);
    instance->RebuildPhysicsBody(room);
    EnterIdMap(instance);
    // The flag may be left from the last visit, so it is cleared before the instance is inserted
    // afresh.
    instance->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
    CollisionInsert(instance);
  }
  // Deactivated instances are not registered again, since UnregisterKeptInstances walks only the
  // active list. They stay out of the collision trees too.
  for (CInstance* instance = room->m_Deactive.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    instance->RebuildPhysicsBody(room);
    instance->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
  }
}

// The layer a carried instance lands on: its old layer's name in this room,
// made at the instance's depth (as the integer layer depth it selects) when
// the room has none; -1 for no name.
int CarryTargetLayer(CRoom* room, CInstance* instance, const char* name) {
  if (name == nullptr) return -1;
  CLayer* layer = CLayerManager::GetLayerFromName(room, name);
  if (layer == nullptr)
    layer = CLayerManager::AddLayer(room, LayerDepthOf(instance->i_depth), name, kLayerTypeRoom);
  return layer != nullptr ? layer->m_id : -1;
}

void JoinTargetLayer(CRoom* room, CInstance* instance, int target) {
  // Set first, because AddInstance is given no layer id. The instance then takes the layer's
  // depth, or keeps its own if no layer has this id.
  instance->i_layer = target;
  CLayerManager::AddInstance(room, instance);
  if (CLayer* layer = CLayerManager::GetLayerFromID(room, target)) instance->i_depth = float(layer->m_depth);
}

bool HasAncestorInCollision(const CObjectKZ* object) {
  for (const CObjectKZ* parent = object->m_pParent; parent != nullptr; parent = parent->m_pParent)
    if ((parent->m_Flags & (OBJECT_IN_COLLISION | OBJECT_COLLISION_EVENTS)) != 0) return true;
  return false;
}

// Brings in an instance whose id no active instance of the room has. One in UI space returns early
// and joins no room layer here.
void CarryInNew(CRoom* room, CInstance* instance, int target) {
  RegisterWithObject(instance);
  instance->i_flags |= INSTANCE_BBOX_DIRTY;
  CollisionMarkDirty(instance);
  if (instance->Is(INSTANCE_UI_SPACE)) {
    instance->RebuildPhysicsBody(room);
    room->m_Active.Prepend(instance);
    EnterIdMap(instance);
    return;
  }
  // The room may already hold a layer element for this id. It stays if it is on the target layer;
  // otherwise it is removed before the instance joins that layer.
  if (CLayerInstanceElement** element = room->m_InstanceElementLookup.Find(instance->i_id)) {
    CLayer* layer = (*element)->m_pLayer;
    if (layer == nullptr || layer->m_id != target)
      CLayerManager::RemoveElement(room, (*element)->m_id, true, false);
  }
  instance->RebuildPhysicsBody(room);
  room->m_Active.Prepend(instance);
  EnterIdMap(instance);
  // The flag still describes the layer in the old room, so it is dropped before joining the new
  // one.
  instance->i_flags &= ~INSTANCE_ON_LAYER;
  JoinTargetLayer(room, instance, target);
}

// Placed instances whose id is carried are never made, so this only meets
// an instance a script made with a carried id.
void CarryOver(CRoom* room, CInstance* existing, CInstance* carried, int target) {
  existing->i_depth = carried->i_depth;
  // Leaves its layer before Assign replaces its state with the carried instance's.
  CLayerManager::RemoveInstance(room, existing);
  existing->Assign(carried, true);
  existing->RebuildPhysicsBody(room);
  existing->i_flags = (existing->i_flags & ~kCarriedFlagsDropped) | kCarriedIn;
  JoinTargetLayer(room, existing, target);
  existing->i_flags &= ~INSTANCE_IN_COLLISION_TREE;
}

CInstance* ActiveWithId(CRoom* room, int id) {
  for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext)
    if (instance->i_id == id) return instance;
  return nullptr;
}

// Places each recorded instance and empties its entry. An id already active in the room means the
// state is copied into that instance; otherwise the carried instance itself joins the room.
void TakeCarriedInstances(CRoom* room) {
  for (int i = 0; i < persnumb; ++i) {
    CInstance* carried = persinst[i];
    if (carried == nullptr) continue;
    const int target = CarryTargetLayer(room, carried, persinstlayernames[i]);
    if (CInstance* existing = ActiveWithId(room, carried->i_id)) {
      CarryOver(room, existing, carried, target);
    } else {
      CarryInNew(room, carried, target);
      // kCarriedIn makes RunCreationOrder pass over this instance, so its creation code does not
      // run a second time.
      carried->i_flags = (carried->i_flags | kCarriedIn) & ~INSTANCE_IN_COLLISION_TREE;
      CObjectKZ* object = carried->m_pObject;
      // An object without collision flags of its own still takes part if an ancestor has them, so
      // it gets OBJECT_IN_COLLISION here.
      if (object != nullptr && (object->m_Flags & (OBJECT_IN_COLLISION | OBJECT_COLLISION_EVENTS)) == 0 &&
          HasAncestorInCollision(object))
        object->m_Flags |= OBJECT_IN_COLLISION;
    }
    persinst[i] = nullptr;
    QJ_MEM_FREE(persinstlayernames[i]);
    // Nulled after freeing, because FreeCarryLists below frees each name entry again.
    persinstlayernames[i] = nullptr;
  }
  FreeCarryLists();
}

void RunInstanceCode(CInstance* instance, CCode* code) {
  if (code == nullptr) return;
  RValue result;
  RValue_SetUndefined(&result);
  Code_Execute(instance, instance, code, &result, 1);
  FREE_RValue(&result);
}

// Each placed instance runs Pre-Create, its pre-creation code, Create and
// its creation code before the next one starts.
void RunCreationOrder(CRoom* room) {
  for (int i = 0; i < room->m_CreationOrder.count; ++i) {
    // Looked up by id at its turn, because code run for an earlier instance may have removed this
    // one.
    CInstance* instance = CInstance::Find(room->m_CreationOrder.items[i]);
    if (instance == nullptr) continue;
    if (instance->Is(kCarriedIn)) {
      // The mark counts once: it is cleared here, where it has done its work.
      instance->i_flags &= ~kCarriedIn;
      continue;
    }
    if (instance->Is(INSTANCE_MARKED | INSTANCE_DESTROYED)) continue;
    Perform_Event_Object(instance, instance, instance->i_objindex, EVENT_PRE_CREATE, 0, false);
    RunInstanceCode(instance, instance->m_pCode2);
    // Set between the two events, so the Create event already sees the instance as created.
    instance->i_flags |= INSTANCE_CREATED;
    Perform_Event_Object(instance, instance, instance->i_objindex, EVENT_CREATE, 0, false);
    RunInstanceCode(instance, instance->m_pCode1);
  }
  room->m_CreationOrder.Free();
}

// Run after a phase's object events, so that instances they marked are removed before the next
// phase. StartRoom passes false and EndRoom true.
void SettleLists(CRoom* room, bool fromCurrentFrame) {
  UpdateActiveLists();
  room->RemoveMarked(fromCurrentFrame);
}

// The room's creation code runs with a fresh script object as self and
// other, outside any object's event.
void RunRoomCreationCode(CRoom* room) {
  if (room->m_pCreationCodeText == nullptr || room->m_pCreationCode == nullptr) return;
  const int savedObject = Current_Object, savedType = Current_Event_Type, savedNumber = Current_Event_Number;
  Current_Object = -1;
  Current_Event_Type = -2;
  Current_Event_Number = -1;
  // The larger count gives the holder room for either set of variables: 40 and 25 give 40 slots.
  const int slots = g_nInstanceVariables > g_nGlobalVariables ? g_nInstanceVariables : g_nGlobalVariables;
  QJObjectBase* holder = QJObjectBase::Alloc(uint32_t(slots), VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  // The cast only fits the parameter type of Code_Execute; the object is allocated as a struct,
  // not as an instance.
  CInstance* self = reinterpret_cast<CInstance*>(holder);
  RValue result;
  RValue_SetUndefined(&result);
  // Puts the event state back even if the creation code leaves by an exception.
  struct Restore {
    int object, type, number;
    ~Restore() {
      Current_Object = object;
      Current_Event_Type = type;
      Current_Event_Number = number;
    }
  } restore{savedObject, savedType, savedNumber};
  Code_Execute(self, self, room->m_pCreationCode, &result, 0);
  FREE_RValue(&result);
}

void KeepRoomCameras(CRoom* room) {
  for (const CViewKZ& view : room->m_Views) {
    CCamera* camera = g_CM.GetCamera(view.cameraID);
    // Marked before g_CM.EndRoom below, so that call finds the room's persistence on its cameras.
    if (camera != nullptr) camera->m_keptWithRoom = room->m_persistent;
  }
  g_CM.EndRoom();
}

// Physics bodies go for all instances, carried or not. UI-space instances are recorded whatever
// their other flags, persistent ones only if not marked, deactivated or destroyed. Nothing is
// unlinked here, so following m_pRoomNext stays valid.
void CarryLeavingInstances(CRoom* room) {
  for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    instance->DestroyPhysicsBody(room);
    if (instance->Is(INSTANCE_UI_SPACE) || (instance->Is(INSTANCE_PERSISTENT) && !instance->Is(kNotCarried)))
      AddInstanceToPreserveList(instance);
  }
  for (CInstance* instance = room->m_Deactive.first(); instance != nullptr;
       instance = instance->m_pRoomNext) {
    instance->DestroyPhysicsBody(room);
    if (instance->Is(INSTANCE_UI_SPACE)) AddInstanceToPreserveList(instance);
  }
}

// A kept room's own instances leave their objects and the id map; the room
// still owns them.
void UnregisterKeptInstances(CRoom* room) {
  for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext) {
    // Persistent and UI-space instances stay registered because they live on in the next room.
    // Ordinary ones are put back by ReRegisterKeptRoom.
    if (instance->Is(kKeptRegistered)) continue;
    if (instance->m_pObject != nullptr) instance->m_pObject->RemoveInstance(instance);
    instance->LeaveIdMap();
  }
}

void SetGameFlowRoom(CRoom* room) { Run_Room_Set(room); }

}  // namespace

void AddInstanceToPreserveList(CInstance* instance) {
  // The first call without lists allocates 10 entries; the eleventh instance finds them full and
  // grows the lists to 15.
  if (persnumb >= s_carryCapacity) {
    if (persinst == nullptr)
      ResetCarryLists(kCarryInitialCapacity);
    else
      GrowCarryLists(persnumb + kCarryGrowth);
  }
  persinst[persnumb] = instance;
  CLayer* layer = Run_Room != nullptr ? CLayerManager::GetLayerFromID(Run_Room, instance->i_layer) : nullptr;
  const bool named = layer != nullptr && !layer->m_dynamic && layer->m_pName != nullptr;
  // Copied because the room and its layers may be deleted before StartRoom reads the name. A null
  // name later selects layer -1.
  persinstlayernames[persnumb] = named ? qj_strdup(layer->m_pName) : nullptr;
  ++persnumb;
}

void StartRoom(int index, bool firstRoom) {
  // Cleared at the start, so a room change requested by the code run below survives this call.
  New_Room = ROOM_CHANGE_NONE;
  if (firstRoom) IO_Clear();
  if (GameFlow_Services().clearBuiltinEffects != nullptr) GameFlow_Services().clearBuiltinEffects();
  // Indexing needs the entry to exist: index 7 in a list of 3 grows it to 8, with null for the new
  // ones.
  if (int(Run_Room_List.size()) < index + 1) Run_Room_List.resize(size_t(index) + 1, nullptr);
  Current_Room = index;
  CRoom* room = Run_Room_List[size_t(index)];
  SetGameFlowRoom(room);
  // EndRoom leaves an entry only for a persistent room, so null means the room is built from its
  // data and its creation code runs. A kept room skips both and still gets Room Start.
  const bool fresh = room == nullptr;
  if (fresh) {
    room = new CRoom();
    Run_Room_List[size_t(index)] = room;
    room->Assign(Room_Data(index), false, true);
    SetGameFlowRoom(room);
  } else {
    ReRegisterKeptRoom(room);
  }

  RebuildTree(true);
  g_CM.StartRoom();
  if (GameFlow_Services().particlesAddToLayers != nullptr) GameFlow_Services().particlesAddToLayers();
  Draw_Room_SetSize();
  CLayerManager::RestoreUILayers(room);
  if (GameFlow_Services().createUILayers != nullptr) GameFlow_Services().createUILayers();
  // Comes before the creation order, so that the kCarriedIn marks are set and new instances find
  // the carried ones present.
  TakeCarriedInstances(room);
  // Follows the carried instances, which may have added layers to the room.
  CLayerManager::BuildRoomLayerRuntimeData(room);

  if (fresh) RunCreationOrder(room);
  SettleLists(room, false);
  persnumb = 0;
  if (firstRoom) {
    Perform_Event_All(EVENT_OTHER, OTHER_GAME_START);
    SettleLists(room, false);
  }
  if (fresh) RunRoomCreationCode(room);
  Perform_Event_All(EVENT_OTHER, OTHER_ROOM_START);
  if (GameFlow_Services().effectsRoomEvent != nullptr) GameFlow_Services().effectsRoomEvent("room_start");
  SettleLists(room, false);
  g_GameStarted = true;
}

void EndRoom(bool endingGame) {
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  KeepRoomCameras(room);
  SettleLists(room, true);
  {
    const int pending = New_Room;
    New_Room = ROOM_CHANGE_NONE;  // the end events run in full
    // Restores the pending request on exit, which also discards a room change asked for by the end
    // events.
    struct Restore {
      int value;
      ~Restore() { New_Room = value; }
    } restore{pending};
    if (GameFlow_Services().effectsRoomEvent != nullptr) GameFlow_Services().effectsRoomEvent("room_end");
    Perform_Event_All(EVENT_OTHER, OTHER_ROOM_END);
    SettleLists(room, true);
    if (endingGame) {
      Perform_Event_All(EVENT_OTHER, OTHER_GAME_END);
      room->CleanPersistent();
      SettleLists(room, true);
    }
  }
  if (GameFlow_Services().particlesRemoveFromLayers != nullptr)
    GameFlow_Services().particlesRemoveFromLayers();
  if (GameFlow_Services().deleteVirtualKeys != nullptr) GameFlow_Services().deleteVirtualKeys();
  room->UpdateActive();
  g_InstanceActivateDeactive.Clear();
  // Emptied just before filling, so instances recorded earlier are dropped and only the walk below
  // counts.
  ResetCarryLists(kCarryInitialCapacity);
  CarryLeavingInstances(room);
  if (room->m_persistent) {
    // The room object lives on, so it must let go of instances that now belong to the next room.
    for (int i = 0; i < persnumb; ++i) room->RemovePersistentInstance(persinst[i], false);
  }
  SettleLists(room, true);
  g_DeactiveListDirty = g_ActiveListDirty = true;
  if (room->m_persistent) {
    UnregisterKeptInstances(room);
    CLayerManager::CleanRoomLayerRuntimeData(room);
    CleanCollisions();
  } else {
    CLayerManager::CleanRoomLayerRuntimeData(room);
    // The entry is cleared before the delete; otherwise StartRoom would take the dangling pointer
    // for a kept room.
    for (CRoom*& entry : Run_Room_List)
      if (entry == room) entry = nullptr;
    delete room;
    // With no current room, another EndRoom returns at once.
    SetGameFlowRoom(nullptr);
  }
  g_InstanceActivateDeactive.Clear();
}

// Also works for the current index: a room that is not persistent is deleted and built anew, a
// persistent one is re-entered.
void SwitchRoom(int index) {
  if (g_DebugBuild == 0 && GameFlow_Services().debugTag != nullptr) {
    char text[512];
    // Long names are cut to fit the 512 bytes, terminator included.
    std::snprintf(text, sizeof text, "Room switch from %s to %s", Room_Name(Current_Room), Room_Name(index));
    GameFlow_Services().debugTag(text);
  }
  EndRoom(false);
  StartRoom(index, false);
}

void RoomTransitions_Reset() {
  FreeCarryLists();
  g_GameStarted = false;
}
