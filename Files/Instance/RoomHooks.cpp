/*
 * Keeps one module-wide pointer per hook and forwards the room's calls through it. Each call reads
 * the pointer at that moment, so a hook installed later takes effect from the next call on. The
 * layer manager falls back to a shared do-nothing object, so callers use it without a null test;
 * the three function pointers fall back to null and are tested before each call.
 */
#include "Files/Instance/RoomHooks.h"

#include "Files/Instance/Instance.h"

void RoomLayerManager::AddInstance(CRoom*, CInstance*) {}
void RoomLayerManager::AddInstanceToLayer(CRoom*, CLayer*, CInstance*, int) {}
void RoomLayerManager::RemoveInstance(CRoom*, CInstance*) {}
void RoomLayerManager::UpdateInstanceActivation(CRoom*, CInstance*) {}
void RoomLayerManager::ChangeInstanceDepth(CRoom*, CInstance*) {}
void RoomLayerManager::CleanRoomLayers(CRoom*) {}
void RoomLayerManager::UpdateLayers(CRoom*) {}
float RoomLayerManager::LayerDepth(CLayer*) { return 0.0f; }

namespace {

RoomLayerManager g_noLayers;
RoomLayerManager* g_layerManager = &g_noLayers;
// Constant-initialised, so a module's static initialiser may set them first.
RoomEventRunner g_eventRunner = nullptr;
RoomFirstTest g_firstRoomTest = nullptr;
RoomDestroyCommand g_destroyCommand = nullptr;

}  // namespace

RoomLayerManager* Room_LayerManager() { return g_layerManager; }
void Room_SetLayerManager(RoomLayerManager* manager) {
  g_layerManager = manager != nullptr ? manager : &g_noLayers;
}

void Room_SetEventRunner(RoomEventRunner runner) { g_eventRunner = runner; }
void Room_PerformEvent(CInstance* instance, int type, int subtype) {
  if (g_eventRunner != nullptr) g_eventRunner(instance, type, subtype);
}

void Room_SetFirstRoomTest(RoomFirstTest test) { g_firstRoomTest = test; }
bool Room_IsFirstRoom(const CRoom* room) { return g_firstRoomTest != nullptr && g_firstRoomTest(room); }

void Room_SetDestroyCommand(RoomDestroyCommand command) { g_destroyCommand = command; }
void Room_DestroyInstance(CInstance* instance) {
  if (g_destroyCommand != nullptr) {
    g_destroyCommand(instance);
    return;
  }
  // The count must rise with the flag: CRoom::RemoveMarked sweeps its lists only while the count
  // is above zero.
  instance->i_flags |= INSTANCE_MARKED;
  ++CInstance::ms_markedCount;
}
