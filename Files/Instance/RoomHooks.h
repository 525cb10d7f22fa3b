// What the room asks of modules above it: the layer manager places and
// removes instances on layers and animates them, event dispatch runs the
// clean-up event, the room list says which room is played first, and the
// destroy command ends an instance whose provisional death was confirmed.
// Each is installed by its module; until then the defaults hold: no layers
// (instances live in the room's lists only), no events, no first room, and
// a confirmed death is only marked.
#pragma once

class CInstance;
class CLayer;
class CRoom;

// Each operation does nothing unless a layer manager overrides it.
class RoomLayerManager {
 public:
  virtual ~RoomLayerManager() = default;
  // Onto the layer its depth picks.
  virtual void AddInstance(CRoom* room, CInstance* instance);
  // Onto that layer; order: the element's place among a UI layer's elements
  // (0 on room layers).
  virtual void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int order);
  virtual void RemoveInstance(CRoom* room, CInstance* instance);
  virtual void UpdateInstanceActivation(CRoom* room, CInstance* instance);
  virtual void ChangeInstanceDepth(CRoom* room, CInstance* instance);
  virtual void CleanRoomLayers(CRoom* room);
  // The per-step animation of the room's layers.
  virtual void UpdateLayers(CRoom* room);
  // The depth a layer gives the instances placed on it.
  virtual float LayerDepth(CLayer* layer);
};

// Never null. Null installs the default (no layers).
RoomLayerManager* Room_LayerManager();
void Room_SetLayerManager(RoomLayerManager* manager);

// Runs an event on an instance as its own self and other.
using RoomEventRunner = void (*)(CInstance* instance, int type, int subtype);
void Room_SetEventRunner(RoomEventRunner runner);
void Room_PerformEvent(CInstance* instance, int type, int subtype);

// Whether the room is the first of the room order.
using RoomFirstTest = bool (*)(const CRoom* room);
void Room_SetFirstRoomTest(RoomFirstTest test);
bool Room_IsFirstRoom(const CRoom* room);

// Destroys an instance as the destroy command does (events included).
using RoomDestroyCommand = void (*)(CInstance* instance);
void Room_SetDestroyCommand(RoomDestroyCommand command);
void Room_DestroyInstance(CInstance* instance);
