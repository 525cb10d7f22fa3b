// Instance elements: every live instance of a running room sits on one
// layer, the one its layer id names or the dynamic layer of its depth.
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerDepthIndex.h"
#include "Files/Room/LayerManager.h"
#include "Files/Support/NumberCasts.h"

// Drops the fraction, so an instance at 100.9 belongs to depth 100. Values beyond the integer
// range stop at its limits.
int LayerDepthOf(float depth) { return SaturatingTruncToInt32(depth); }

namespace {

constexpr uint32_t kLayerFlags = INSTANCE_ON_LAYER | INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE;

// Puts an instance back into the state of being on no layer, in which AddInstance accepts it and
// chooses a layer by depth.
void ClearLayerBinding(CInstance* instance) {
  instance->i_layer = -1;
  instance->i_flags &= ~kLayerFlags;
}

// Callers go on only after Done; with the other two results nothing was changed.
enum class Detach { NotFound, OtherLayer, Done };

// Takes the element of instanceId off the layer and back to its pool.
Detach DetachInstanceElement(CRoom* room, CLayer* layer, int instanceId) {
  CLayerInstanceElement** found = room->m_InstanceElementLookup.Find(instanceId);
  if (found == nullptr || *found == nullptr || (*found)->m_pLayer == nullptr) return Detach::NotFound;
  CLayerInstanceElement* element = *found;
  if (element->m_pLayer != layer) {
    dbg_csol->Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                     layer->m_id);
    return Detach::OtherLayer;
  }
  // Both lookups, the list and the cached last element must let go of the element before the pool
  // takes it back, or one of them would still lead to a reused element.
  room->m_ElementLookup.Delete(element->m_id);
  room->m_InstanceElementLookup.Delete(instanceId);
  layer->m_elements.Unlink(element);
  if (room->m_pLastElement == element) room->m_pLastElement = nullptr;
  delete[] element->m_pClipRect;
  element->m_pClipRect = nullptr;
  CLayerManager::m_InstanceElementPool.Give(element);
  return Detach::Done;
}

}  // namespace

// Ties a live instance to its element and to the layer's id without linking the element into a
// list. A room layer sets just the on-layer flag, kLayerTypeUIGui sets all three flags, and any
// other type sets on-layer and UI space.
void CLayerManager::BindInstance(CLayerInstanceElement* element, CLayer* layer, CInstance* instance,
                                 bool setDepth) {
  element->m_pInstance = instance;
  instance->i_layer = layer->m_id;
  // Cleared first so that flags from a former layer of another type do not linger.
  instance->i_flags &= ~kLayerFlags;
  instance->i_flags |= INSTANCE_ON_LAYER;
  if (layer->m_layerType != kLayerTypeRoom) instance->i_flags |= INSTANCE_UI_SPACE;
  if (layer->m_layerType == kLayerTypeUIGui) instance->i_flags |= INSTANCE_GUI_SPACE;
  if (setDepth) instance->i_depth = static_cast<float>(layer->m_depth);
  element->m_bRuntimeDataInitialised = true;
}

// Puts an instance on the layer it names, or else on a dynamic layer of its depth, made here if
// there is none. An id that names no layer of this room falls back to the depth. An instance
// already on a layer is left alone.
void CLayerManager::AddInstance(CRoom* room, CInstance* instance) {
  if (room == nullptr || instance == nullptr || instance->Is(INSTANCE_ON_LAYER)) return;
  if (instance->i_layer != -1) {
    if (CLayer* named = GetLayerFromID(room, instance->i_layer)) {
      AddInstanceToLayer(room, named, instance, 0);
      return;
    }
  }
  const int depth = LayerDepthOf(instance->i_depth);
  const LayerSearch indexed = RoomLayers_DynamicAtDepth(room, depth);
  CLayer* layer = indexed.layer;
  // The walk stops at the first deeper layer. With depths 0, 100 and 200, a search for 50 stops at
  // 100.
  if (!indexed.known) {
    layer = room->m_pLayersFirst;
    for (; layer != nullptr && layer->m_depth <= depth; layer = layer->m_pNext) {
      if (layer->m_depth == depth && layer->m_dynamic) break;
    }
  }
  // The walk can stop on a deeper layer, as in that example, so the result is checked before use;
  // there a new dynamic layer is made at 50.
  if (layer == nullptr || layer->m_depth != depth || !layer->m_dynamic)
    layer = NewRuntimeLayer(room, depth, nullptr, kLayerTypeRoom, true);
  AddInstanceToLayer(room, layer, instance, 0);
}

// Binds the instance to the element already waiting under its id, or makes a new one. Either way
// the instance takes over the layer's depth.
void CLayerManager::AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance, int order) {
  if (room == nullptr || layer == nullptr || instance == nullptr || instance->Is(INSTANCE_ON_LAYER)) return;
  CLayerInstanceElement** found = room->m_InstanceElementLookup.Find(instance->i_id);
  if (found != nullptr && *found != nullptr) {
    CLayerInstanceElement* element = *found;
    // An element that already has an instance means a second add, which is reported and ignored.
    if (element->m_pInstance != nullptr) {
      dbg_csol->Output("Attempting to add instance %d multiple times to a layer\n", instance->i_id);
      return;
    }
    // Made from the room's records before the instance existed: it keeps its place.
    BindInstance(element, layer, instance, true);
    // A waiting element stands among the active ones, so a deactivated instance has to be moved to
    // the end once bound.
    if (instance->Is(INSTANCE_DEACTIVATED)) UpdateInstanceActivation(room, instance);
    return;
  }
  CLayerInstanceElement* element = GetNewInstanceElement();
  element->m_id = m_CurrentElementID++;
  element->m_instanceID = instance->i_id;
  element->m_order = order;
  BindInstance(element, layer, instance, true);
  // Instances already in the deactivated list go straight to the end of the layer.
  AddElementToLayer(room, layer, element, instance->Is(INSTANCE_IN_DEACTIVE_LIST));
}

// If the layer it names is gone, there is no element to detach and only the instance's own binding
// is cleared.
void CLayerManager::RemoveInstance(CRoom* room, CInstance* instance) {
  if (instance == nullptr || !instance->Is(INSTANCE_ON_LAYER)) return;
  CLayer* layer = GetLayerFromID(room, instance->i_layer);
  if (layer != nullptr)
    RemoveInstanceFromLayer(room, layer, instance);
  else
    ClearLayerBinding(instance);
}

void CLayerManager::RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
  if (room == nullptr || layer == nullptr || instance == nullptr || !instance->Is(INSTANCE_ON_LAYER)) return;
  if (DetachInstanceElement(room, layer, instance->i_id) != Detach::Done) return;
  ClearLayerBinding(instance);
  // A dynamic layer goes away with its last element, so callers must not use the layer pointer
  // after this.
  if (layer->m_dynamic && layer->m_elements.m_Count == 0) RemoveLayer(room, layer->m_id);
}

// Works from the id alone, for an element whose instance is not at hand; no instance flags are
// changed. An emptied dynamic layer is removed here too.
void CLayerManager::RemoveStorageInstanceFromLayer(CRoom* room, CLayer* layer, int instanceId) {
  if (room == nullptr || layer == nullptr || instanceId == -1) return;
  if (DetachInstanceElement(room, layer, instanceId) != Detach::Done) return;
  if (layer->m_dynamic && layer->m_elements.m_Count == 0) RemoveLayer(room, layer->m_id);
}

// Moves the element to the end of its layer when the instance is deactivated and to the front when
// it is active, which keeps the leading run that AddElementToLayer relies on. Layers of other
// types keep their order.
void CLayerManager::UpdateInstanceActivation(CRoom* room, CInstance* instance) {
  if (room == nullptr || instance == nullptr || !instance->Is(INSTANCE_ON_LAYER)) return;
  CLayerInstanceElement** found = room->m_InstanceElementLookup.Find(instance->i_id);
  if (found == nullptr || *found == nullptr) return;
  CLayerInstanceElement* element = *found;
  CLayer* layer = element->m_pLayer;
  if (layer == nullptr || layer->m_layerType != kLayerTypeRoom) return;
  layer->m_elements.Unlink(element);
  if (instance->Is(INSTANCE_DEACTIVATED))
    layer->m_elements.AddTail(element);
  else
    layer->m_elements.AddHead(element);
}

// Brings an instance's layer into line with its new depth. Alone on a dynamic layer at 100, a
// change to 110 moves the layer itself, since the step is under 20; a change to 130 takes the
// instance off, which removes the emptied layer, and adds it again at 130.
void CLayerManager::ChangeInstanceDepth(CRoom* room, CInstance* instance) {
  if (room == nullptr || instance == nullptr) return;
  CLayer* layer = GetLayerFromID(room, instance->i_layer);
  if (layer == nullptr) return;
  const int depth = LayerDepthOf(instance->i_depth);
  // Compared after truncation, so going from 100 to 100.4 changes nothing.
  if (depth == layer->m_depth) return;
  if (std::fabs(instance->i_depth - static_cast<float>(layer->m_depth)) < 20.0f && layer->m_dynamic &&
      layer->m_elements.m_Count == 1) {
    CLayerElementBase* only = layer->m_elements.m_pFirst;
    if (only->m_type == eLayerElementType_Instance &&
        static_cast<CLayerInstanceElement*>(only)->m_pInstance == instance) {
      ChangeLayerDepth(room, layer, depth, true);
    }
    return;
  }
  RemoveInstanceFromLayer(room, layer, instance);
  // The layer id must be -1 here, or AddInstance would go back to the named layer instead of
  // choosing by depth. The removal does not clear it when it ends early.
  ClearLayerBinding(instance);
  AddInstance(room, instance);
}

// Asks the lookup rather than the instance, so it also answers for elements whose instance is not
// bound yet.
int CLayerManager::GetLayerIDForInstance(CRoom* room, int instanceId) {
  if (room == nullptr) return -1;
  CLayerInstanceElement** found = room->m_InstanceElementLookup.Find(instanceId);
  if (found == nullptr || *found == nullptr || (*found)->m_pLayer == nullptr) return -1;
  return (*found)->m_pLayer->m_id;
}

// Removes the instance elements that have no live instance bound.
void CLayerManager::RemoveDisconnectedInstances(CRoom* room, CLayer* layer) {
  if (room == nullptr || layer == nullptr) return;
  CLayerElementBase* e = layer->m_elements.m_pFirst;
  while (e != nullptr) {
    // Read before the removal, which gives e back to its pool.
    CLayerElementBase* next = e->m_pNext;
    if (e->m_type == eLayerElementType_Instance &&
        static_cast<CLayerInstanceElement*>(e)->m_pInstance == nullptr) {
      // Removing the last one may take the layer with it.
      const int layerId = layer->m_id;
      // Passing false for destroyInstance means no destroy event runs here, so the saved next
      // element stays valid.
      RemoveElement(room, e->m_id, true, false);
      if (GetLayerFromID(room, layerId) == nullptr) return;
    }
    e = next;
  }
}

// Gathers deactivated instances at the end of a room layer in one backward walk. With A, D1, B,
// D2, where the D's are deactivated, D2 is already last and stays, then D1 moves behind it, giving
// A, B, D2, D1.
void CLayerManager::SortDeactivatedInstances(CLayer* layer) {
  if (layer == nullptr || layer->m_layerType != kLayerTypeRoom) return;
  LinkedList<CLayerElementBase>& list = layer->m_elements;
  // Each element is looked at once: those moved to the end are behind the walk.
  CLayerElementBase* e = list.m_pLast;
  int left = list.m_Count;
  while (e != nullptr && left-- > 0) {
    CLayerElementBase* previous = e->m_pPrev;
    if (e->m_type == eLayerElementType_Instance) {
      CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
      // Elements without a bound instance stay where they are, in keeping with LeadsActiveRun,
      // which counts them as active.
      if (instance != nullptr && instance->Is(INSTANCE_DEACTIVATED) && e != list.m_pLast) {
        list.Unlink(e);
        list.AddTail(e);
      }
    }
    e = previous;
  }
}
