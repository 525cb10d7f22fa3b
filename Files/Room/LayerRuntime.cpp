// The run-time side of a running room's layers: instances bound to the
// instance elements the room's records made, legacy tile slabs, and the
// sequence and particle sides their modules build (LayerSeams.h). Room start
// builds it after the layers were copied from the template; room end undoes
// it; UI layers are carried from room to room.
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerSeams.h"

namespace {

// A slab is counted as 32 tiles when a tile count is turned into slabs.
constexpr int kSlabTiles = 32;
constexpr uint32_t kElementLayerFlags = INSTANCE_ON_LAYER | INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE;

// The element of another layer bound to the instance, if any.
CLayerInstanceElement* RuntimeBoundElement(CLayer* layer, CInstance* instance, CLayerElementBase* except) {
  // A linear walk in list order; except is skipped so that an element just being bound is not
  // reported as its own predecessor.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e == except || e->m_type != eLayerElementType_Instance) continue;
    auto* element = static_cast<CLayerInstanceElement*>(e);
    if (element->m_pInstance == instance) return element;
  }
  return nullptr;
}

}  // namespace

// Rounds up to whole slabs: 33 tiles leave 33, then 1, then -31, so two slabs are taken. A count
// of zero or less gives an empty list.
LinkedList<CTileSlab> CLayerManager::GetTilesFromPool(int count) {
  LinkedList<CTileSlab> slabs;
  for (int left = count; left > 0; left -= kSlabTiles) slabs.AddTail(m_TilePool.Take());
  return slabs;
}

// Binds the element to the live instance its record names. An instance sits in one element at a
// time, so an element that still holds it on its former layer is dropped first.
void CLayerManager::BuildInstanceElementRuntimeData(CRoom* room, CLayer* layer,
                                                    CLayerInstanceElement* element) {
  // With a negative id, or an id no live instance has, the element is left unbound and a later
  // build may try again.
  if (element->m_instanceID < 0) return;
  CInstance* instance = CInstance::Find(element->m_instanceID);
  if (instance == nullptr) return;
  if (instance->Is(INSTANCE_ON_LAYER) && instance->i_layer != -1) {
    CLayer* old = GetLayerFromID(room, instance->i_layer);
    CLayerInstanceElement* stale = old != nullptr ? RuntimeBoundElement(old, instance, element) : nullptr;
    if (stale != nullptr) {
      // The old element leaves the room's maps too, so no look-up finds a
      // pooled record; the instance's entry names the element bound now.
      old->m_elements.Unlink(stale);
      room->m_ElementLookup.Delete(stale->m_id);
      // The room remembers the last element it looked up; left alone, that pointer would outlive
      // the element's return to the pool.
      if (room->m_pLastElement == stale) room->m_pLastElement = nullptr;
      room->m_InstanceElementLookup.Insert(element->m_instanceID, element);
      ReturnElement(stale);
    }
  }
  BindInstance(element, layer, instance, false);
}

void CLayerManager::BuildElementRuntimeData(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  // A built element is passed over, so a second call does no harm to its run-time state.
  if (room == nullptr || layer == nullptr || element == nullptr || element->m_bRuntimeDataInitialised) return;
  switch (element->m_type) {
    case eLayerElementType_Instance:
      // Returns instead of breaking, so an element whose instance was not found is not marked
      // built at the end of this method.
      BuildInstanceElementRuntimeData(room, layer, static_cast<CLayerInstanceElement*>(element));
      return;
    case eLayerElementType_Sequence:
      // Its module marks it built once it has a sequence instance.
      if (auto build = Layer_Seams().elementRuntime[eLayerElementType_Sequence].build)
        build(room, layer, element);
      return;
    case eLayerElementType_ParticleSystem:
      if (auto build = Layer_Seams().elementRuntime[eLayerElementType_ParticleSystem].build)
        build(room, layer, element);
      // Unlike a sequence, a particle element is marked built even when no build function is
      // installed.
      break;
    default:
      break;
  }
  element->m_bRuntimeDataInitialised = true;
}

// Elements are built before the instances are walked, so the instances that records name are
// already bound when AddInstance sees them. Only then are the layers tidied.
void CLayerManager::BuildRoomLayerRuntimeData(CRoom* room) {
  if (room == nullptr) return;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    // Binding may unlink a stale element from this same list, but that is never e itself, so its
    // next pointer still holds.
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      BuildElementRuntimeData(room, layer, e);
  }
  for (CInstance* instance = room->m_Active.first(); instance != nullptr; instance = instance->m_pRoomNext)
    AddInstance(room, instance);
  for (CInstance* instance = room->m_Deactive.first(); instance != nullptr; instance = instance->m_pRoomNext)
    AddInstance(room, instance);
  CLayer* layer = room->m_pLayersFirst;
  while (layer != nullptr) {
    // Removing the last element of a dynamic layer removes the layer.
    CLayer* next = layer->m_pNext;
    // The id is kept because the layer may be gone after the next call; looking it up again tells
    // whether it survived.
    const int id = layer->m_id;
    RemoveDisconnectedInstances(room, layer);
    if (CLayer* kept = GetLayerFromID(room, id)) SortDeactivatedInstances(kept);
    layer = next;
  }
}

void CLayerManager::CleanElementRuntimeData(CRoom* room, CLayerElementBase* element) {
  // Only built elements are undone, so cleaning twice or cleaning an unbound element changes
  // nothing.
  if (element == nullptr || !element->m_bRuntimeDataInitialised) return;
  switch (element->m_type) {
    case eLayerElementType_Sequence:
      if (room != nullptr) room->RemoveSeqInstance(element->m_id);
      if (auto clean = Layer_Seams().elementRuntime[eLayerElementType_Sequence].clean)
        clean(room, element->m_pLayer, element);
      break;
    case eLayerElementType_ParticleSystem:
      if (auto clean = Layer_Seams().elementRuntime[eLayerElementType_ParticleSystem].clean)
        clean(room, element->m_pLayer, element);
      break;
    case eLayerElementType_OldTilemap: {
      auto* old = static_cast<CLayerOldTilemapElement*>(element);
      // Each slab is unlinked before it goes back, because Give resets the whole record. The loop
      // takes the head every time and ends with an empty list.
      while (CTileSlab* slab = old->m_slabs.m_pFirst) {
        old->m_slabs.Unlink(slab);
        m_TilePool.Give(slab);
      }
      break;
    }
    case eLayerElementType_Instance: {
      auto* bound = static_cast<CLayerInstanceElement*>(element);
      // The instance is found by id, not through the stored pointer, so one that has already gone
      // is simply skipped.
      if (CInstance* instance = CInstance::Find(bound->m_instanceID)) {
        instance->i_layer = -1;
        instance->i_flags &= ~kElementLayerFlags;
      }
      bound->m_pInstance = nullptr;
      break;
    }
    default:
      break;
  }
  // Clearing the mark lets the same element be built again later.
  element->m_bRuntimeDataInitialised = false;
}

void CLayerManager::CleanRoomLayerRuntimeData(CRoom* room) {
  if (room == nullptr) return;
  ForgetScriptInstance();
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    // Layers of other kinds keep their run-time data, since they live on past this room.
    if (layer->m_layerType != kLayerTypeRoom) continue;
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      CleanElementRuntimeData(room, e);
  }
}

// Moves the carried layers into the new room. Their elements come along as they are, but the
// look-up maps belong to a room, so each element is entered again here.
void CLayerManager::RestoreUILayers(CRoom* room) {
  if (room == nullptr) return;
  while (CLayer* layer = g_TransitioningUILayers.m_pFirst) {
    // Unlinked first, because the layer is about to join the room's own list; this also moves the
    // loop on.
    g_TransitioningUILayers.Unlink(layer);
    InsertLayerIntoActiveList(room, layer);
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
      room->m_ElementLookup.Insert(e->m_id, e);
      if (e->m_type == eLayerElementType_Sequence) room->AddSeqInstance(e->m_id);
      if (e->m_type == eLayerElementType_Instance) {
        auto* element = static_cast<CLayerInstanceElement*>(e);
        room->m_InstanceElementLookup.Insert(element->m_instanceID, element);
      }
    }
  }
}
