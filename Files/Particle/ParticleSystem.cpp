/*
 * Owns the table of particle systems and keeps each system tied to at most one layer element of
 * the current room. The slot vector holds the records, and g_particleSystems is a plain view of it
 * that lookups read, so it is published again whenever the vector may have moved. Placement goes
 * through Bind and RemoveElement, which keep the system's elementId and the element's m_systemID
 * in step. Depth requests are queued by handle and carried out in one pass. At a room change,
 * ParticleSystem_RemoveAllFromLayers must run before ParticleSystem_AddAllToLayers, because the
 * first records the layer names the second looks up.
 */
#include "Files/Particle/ParticleSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleEmission.h"
#include "Files/Particle/ParticleInternal.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"

ParticleSystemSlots g_particleSystems;

namespace {

// Sole owner of the slot storage. Being a function-local static, it is built on first use,
// whatever order the program's globals are initialised in.
std::vector<RParticleSystem*>& SystemSlots() {
  static std::vector<RParticleSystem*> slots;
  return slots;
}

// Must follow every change of the vector's size, since growth can move the storage and leave items
// dangling. Writing to an existing slot needs no publishing, as the view points at the same
// memory.
void PublishSystems() {
  g_particleSystems.items = SystemSlots().data();
  g_particleSystems.count = static_cast<int32_t>(SystemSlots().size());
}

// Systems whose depth changed since the step last moved them, each once.
std::vector<int>& DepthChanges() {
  // The reserve happens once, on first use; up to 32 waiting handles then need no further
  // allocation.
  static std::vector<int> handles = [] {
    std::vector<int> list;
    list.reserve(32);
    return list;
  }();
  return handles;
}

// The layer name each persistent system was on when the last room ended
// (owned copies; null for none), by system slot.
std::vector<char*>& RememberedNames() {
  static std::vector<char*> names;
  return names;
}

// Shrinking frees the names beyond the new size first, because the vector holds bare pointers and
// would drop them. Growing fills the new slots with null, which means no remembered name.
void ResizeRememberedNames(size_t size) {
  std::vector<char*>& names = RememberedNames();
  for (size_t i = size; i < names.size(); ++i) qj_free(names[i]);
  names.resize(size, nullptr);
}

void ForgetRememberedNames() {
  for (char*& name : RememberedNames()) {
    qj_free(name);
    name = nullptr;
  }
  RememberedNames().clear();
}

// The system's element in the current room, with its layer; null when it
// has none there.
CLayerParticleElement* FindElement(const RParticleSystem* system, int handle, CLayer** layer) {
  // An id alone is not proof of ownership. The element must still exist in the current room, be a
  // particle element (which makes the downcast valid) and name this very handle; otherwise the
  // system counts as unplaced.
  if (system->elementId == -1) return nullptr;
  CLayerElementBase* element = CLayerManager::GetElementFromID(Run_Room, system->elementId, layer);
  if (element == nullptr || element->m_type != eLayerElementType_ParticleSystem) return nullptr;
  auto* particles = static_cast<CLayerParticleElement*>(element);
  return particles->m_systemID == handle ? particles : nullptr;
}

// The id is reset even when no matching element is found, so a stale id from an earlier room
// cannot linger and make ParticleSystem_AddAllToLayers skip the system.
void RemoveElement(RParticleSystem* system, int handle) {
  if (FindElement(system, handle, nullptr) != nullptr)
    CLayerManager::RemoveElement(Run_Room, system->elementId, true, false);
  system->elementId = -1;
}

// The element's id, or -1 after giving an element no room took back to the pool.
int Placed(CLayerParticleElement* element, int id) {
  if (id == -1) CLayerManager::m_ParticleElementPool.Give(element);
  return id;
}

int AddAtDepth(CRoom* room, int depth, CLayerParticleElement* element) {
  return Placed(element, CLayerManager::AddNewElementAtDepth(room, depth, element, true, true));
}

// Writes both ends of the link. With id -1 the element has already gone back to the pool through
// Placed, so it must not be touched, and the system is simply left without a place.
void Bind(RParticleSystem* system, int handle, CLayerParticleElement* element, int id) {
  system->elementId = id;
  if (id != -1) element->m_systemID = handle;
}

// A new element at the system's own depth in the current room.
void PlaceAtOwnDepth(RParticleSystem* system, int handle) {
  CLayerParticleElement* element = CLayerManager::GetNewParticleElement();
  Bind(system, handle, element, AddAtDepth(Run_Room, LayerDepthOf(system->depth), element));
}

// The element link and the room-end rule survive a reset, as they describe where and how long the
// system lives. The emitter fields are overwritten too, so a system with emitters must go through
// DeleteEmitters first or they would leak.
void ResetSettings(RParticleSystem* system) {
  const int32_t elementId = system->elementId;
  const bool destroyAtRoomEnd = system->destroyAtRoomEnd;
  *system = RParticleSystem();
  system->elementId = elementId;
  system->destroyAtRoomEnd = destroyAtRoomEnd;
}

// Linear search for the first hole: with slots {A, null, C} the new system gets handle 1, and with
// {A, B} the vector grows and it gets handle 2.
int TakeSlot() {
  std::vector<RParticleSystem*>& slots = SystemSlots();
  size_t handle = 0;
  while (handle < slots.size() && slots[handle] != nullptr) ++handle;
  if (handle == slots.size()) slots.push_back(nullptr);
  slots[handle] = new RParticleSystem();
  PublishSystems();
  return int(handle);
}

}  // namespace

// Each emitter is a separate object, while the array of pointers comes from the memory manager,
// hence the two ways of freeing. Only emitters marked created lower the shared emitter count. The
// fields are zeroed at the end so that a second call finds nothing to delete.
void particle_detail::DeleteEmitters(RParticleSystem* system) {
  for (int i = 0; i < system->emitterCount; ++i) {
    SEmitter* emitter = system->emitters[i];
    ParticleArray_Free(emitter->array);
    if (emitter->created) CountEmitterGone();
    delete emitter;
  }
  MemoryManager::Free(system->emitters);
  system->emitters = nullptr;
  system->emitterCapacity = 0;
  system->emitterCount = 0;
}

int ParticleSystem_Create(int layerId, bool persistent) {
  CLayerParticleElement* element = nullptr;
  int elementId = -1;
  float depth = 0;
  if (layerId == -1) {
    element = CLayerManager::GetNewParticleElement();
    elementId = AddAtDepth(Run_Room, 0, element);
  } else {
    CRoom* target = CLayerManager::GetTargetRoomObj();
    CLayer* layer = CLayerManager::GetLayerFromID(target, layerId);
    // Checked before an element is taken from the pool, so this exit has nothing to give back.
    if (layer == nullptr) return -1;
    depth = float(layer->m_depth);
    element = CLayerManager::GetNewParticleElement();
    // A layer of another room cannot hold an element of the current one. For a layer at depth 300
    // the element goes to depth 0 here, but the system still records 300, which a later placement
    // at its own depth uses.
    if (target != Run_Room) {
      elementId = AddAtDepth(Run_Room, 0, element);
    } else {
      elementId = Placed(element, CLayerManager::AddNewElement(Run_Room, layer, element, true));
      // Leaves before TakeSlot, so a refusal uses up no handle. The two depth-based branches
      // differ: if they fail, the system is still made, only without an element.
      if (elementId == -1) return -1;
    }
  }
  const int handle = TakeSlot();
  RParticleSystem* system = g_particleSystems.items[handle];
  ResetSettings(system);
  Bind(system, handle, element, elementId);
  system->destroyAtRoomEnd = !persistent;
  system->depth = depth;
  return handle;
}

// The element is already in place, so nothing is added to a room; only the link is written.
// Without a layer the system keeps its default depth.
int ParticleSystem_CreateOnElement(CLayerParticleElement* element, bool persistent) {
  const int handle = TakeSlot();
  RParticleSystem* system = g_particleSystems.items[handle];
  ResetSettings(system);
  Bind(system, handle, element, element->m_id);
  system->destroyAtRoomEnd = !persistent;
  if (element->m_pLayer != nullptr) system->depth = float(element->m_pLayer->m_depth);
  return handle;
}

void ParticleSystem_Destroy(int handle) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  // Emitters go first, while the record still exists, then the element, and the record last,
  // because both steps read it.
  ParticleSystem_Clear(handle, false);
  RemoveElement(system, handle);
  delete system;
  SystemSlots()[size_t(handle)] = nullptr;
  std::vector<int>& pending = DepthChanges();
  // The handle may soon be given to a new system, which must not inherit a depth change or a layer
  // name left by this one.
  pending.erase(std::remove(pending.begin(), pending.end(), handle), pending.end());
  if (size_t(handle) < RememberedNames().size()) {
    qj_free(RememberedNames()[size_t(handle)]);
    RememberedNames()[size_t(handle)] = nullptr;
  }
}

void ParticleSystem_Clear(int handle, bool reattach) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  particle_detail::DeleteEmitters(system);
  ResetSettings(system);
  if (!reattach) return;
  CLayer* layer = nullptr;
  // Already on a layer of depth 0, so the present element is kept rather than replaced.
  if (FindElement(system, handle, &layer) != nullptr && layer != nullptr && layer->m_depth == 0) return;
  RemoveElement(system, handle);
  CLayerParticleElement* element = CLayerManager::GetNewParticleElement();
  Bind(system, handle, element, AddAtDepth(Run_Room, 0, element));
}

void ParticleSystem_DestroyAll() {
  // Destroying empties slots without shrinking the table, so count stays fixed during the loop;
  // the storage is released only afterwards.
  for (int handle = 0; handle < g_particleSystems.count; ++handle) ParticleSystem_Destroy(handle);
  SystemSlots().clear();
  SystemSlots().shrink_to_fit();
  PublishSystems();
  DepthChanges().clear();
  ForgetRememberedNames();
}

bool ParticleSystem_Exists(int handle) { return ParticleSystem_Get(handle) != nullptr; }

int ParticleSystem_Number() { return g_particleSystems.count; }

// For slots {A, null, C} it returns 2, with highest 2 and slots 3.
int CountParticleSystems(int& highest, int& slots) {
  int used = 0;
  highest = -1;
  for (int i = 0; i < g_particleSystems.count; ++i) {
    if (g_particleSystems.items[i] == nullptr) continue;
    ++used;
    highest = i;
  }
  slots = g_particleSystems.count;
  return used;
}

int ParticleSystem_GetLayer(int handle) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return -1;
  CLayer* layer = nullptr;
  if (FindElement(system, handle, &layer) == nullptr || layer == nullptr) return -1;
  return layer->m_id;
}

void ParticleSystem_Layer(int handle, int layerId) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  RemoveElement(system, handle);
  // The id is looked up only when the layer functions target the current room, since an id from
  // another room means nothing here.
  CLayer* layer = CLayerManager::GetTargetRoomObj() == Run_Room
                      ? CLayerManager::GetLayerFromID(Run_Room, layerId)
                      : nullptr;
  if (layer != nullptr) {
    CLayerParticleElement* element = CLayerManager::GetNewParticleElement();
    const int id = Placed(element, CLayerManager::AddNewElement(Run_Room, layer, element, true));
    if (id != -1) {
      Bind(system, handle, element, id);
      // The stored depth follows the layer, so a later placement by depth keeps the system at the
      // same level.
      system->depth = float(layer->m_depth);
      return;
    }
  }
  // No such layer here, or it refused: the system stays drawn at its depth.
  PlaceAtOwnDepth(system, handle);
}

void ParticleSystem_Depth(int handle, float depth) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  system->depth = depth;
  std::vector<int>& pending = DepthChanges();
  // One entry per system is enough because the depth is read when the list is processed: setting
  // 10 and then 20 moves the element once, to 20.
  if (std::find(pending.begin(), pending.end(), handle) == pending.end()) pending.push_back(handle);
}

void ParticleSystem_ChangeDepth(int handle) {
  RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  RemoveElement(system, handle);
  PlaceAtOwnDepth(system, handle);
}

void ParticleSystem_ProcessDepthChanges() {
  // Moving an element runs no script, so the list cannot change meanwhile;
  // cleared, not freed, so a step allocates nothing.
  std::vector<int>& pending = DepthChanges();
  for (int handle : pending) ParticleSystem_ChangeDepth(handle);
  pending.clear();
}

// The pointer goes straight into the pending list, so it holds only until the list next changes;
// the returned count is its length.
int ParticleSystem_PendingDepthChanges(const int** handles) {
  if (handles != nullptr) *handles = DepthChanges().data();
  return int(DepthChanges().size());
}

void ParticleSystem_GlobalSpace(int handle, bool on) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) system->globalSpace = on;
}

void ParticleSystem_DrawOrder(int handle, bool oldtonew) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) system->oldtonew = oldtonew;
}

void ParticleSystem_Color(int handle, uint32_t colour, float alpha) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) {
    system->colour = colour;
    system->alpha = alpha;
  }
}

void ParticleSystem_Position(int handle, float x, float y) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) {
    system->x = x;
    system->y = y;
  }
}

void ParticleSystem_Angle(int handle, float degrees) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) system->angle = degrees;
}

void ParticleSystem_AutomaticUpdate(int handle, bool on) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) system->automaticUpdate = on;
}

void ParticleSystem_AutomaticDraw(int handle, bool on) {
  if (RParticleSystem* system = ParticleSystem_Get(handle)) system->automaticDraw = on;
}

void ParticleSystem_SetMatrix(int handle, const float matrix[16]) {
  // The size is taken from the member array, because the parameter is really a pointer and its
  // sizeof would be that of a pointer.
  if (RParticleSystem* system = ParticleSystem_Get(handle))
    std::memcpy(system->matrix, matrix, sizeof system->matrix);
}

void ParticleSystem_RemoveAllFromLayers() {
  ResizeRememberedNames(size_t(g_particleSystems.count));
  for (int handle = 0; handle < g_particleSystems.count; ++handle) {
    RParticleSystem* system = ParticleSystem_Get(handle);
    if (system == nullptr) continue;
    CLayer* layer = nullptr;
    CLayerParticleElement* element = FindElement(system, handle, &layer);
    char*& name = RememberedNames()[size_t(handle)];
    qj_free(name);
    name = nullptr;
    if (system->destroyAtRoomEnd) {
      // An element of the room's own design stays in its layer data,
      // without a system.
      if (element != nullptr && layer != nullptr && !layer->m_dynamic) {
        // Both ends of the link are cut before the destroy call. With elementId at -1,
        // RemoveElement finds nothing and the element stays in the layer.
        element->m_systemID = -1;
        system->elementId = -1;
      }
      ParticleSystem_Destroy(handle);
      continue;
    }
    // Only named layers that are not dynamic are remembered; a system from any other layer returns
    // by its depth. The name is copied so that it does not depend on the layer's lifetime.
    if (layer != nullptr && !layer->m_dynamic && layer->m_pName != nullptr) name = qj_strdup(layer->m_pName);
    RemoveElement(system, handle);
  }
}

void ParticleSystem_AddAllToLayers() {
  // Systems made since the last room end have no entry yet; growing the list gives them null, so
  // the lookup below stays in range.
  ResizeRememberedNames(size_t(g_particleSystems.count));
  for (int handle = 0; handle < g_particleSystems.count; ++handle) {
    RParticleSystem* system = ParticleSystem_Get(handle);
    // Systems that already hold an element, such as those created on one of the new room's own,
    // are left where they are.
    if (system == nullptr || system->elementId != -1) continue;
    const char* name = RememberedNames()[size_t(handle)];
    if (name == nullptr) {
      PlaceAtOwnDepth(system, handle);
      continue;
    }
    CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, name);
    if (layer == nullptr && Run_Room != nullptr)
      layer = CLayerManager::AddLayer(Run_Room, LayerDepthOf(system->depth), name);
    CLayerParticleElement* element = CLayerManager::GetNewParticleElement();
    const int id = layer != nullptr
                       ? Placed(element, CLayerManager::AddNewElement(Run_Room, layer, element, true))
                       : Placed(element, -1);
    if (id != -1)
      Bind(system, handle, element, id);
    else
      PlaceAtOwnDepth(system, handle);
  }
  ForgetRememberedNames();
}

void INITIALIZE_Particle_Main() {
  ParticleType_DestroyAll();
  ParticleSystem_DestroyAll();
}

// Systems go first, since deleting their emitters still changes the emitter count, which is reset
// last.
void FINALIZE_Particle_Main() {
  ParticleSystem_DestroyAll();
  ParticleType_DestroyAll();
  ParticleAssets_Free();
  Part_FreeTextures();
  particle_detail::ResetEmitterCount();
}
