// Elements of a layer: placing, finding, moving and removing them.
#include <strings.h>

#include <cassert>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Room/LayerManager.h"

namespace {

// The id an instance element never destroys: the element stands for no
// live instance.
constexpr int kNoDestroyInstanceId = -14;

// Tells whether an element still belongs to the run of active instances at the front of a layer.
// An instance element with no instance bound yet counts as active; any other kind of element, or a
// deactivated instance, ends the run.
bool LeadsActiveRun(const CLayerElementBase* element) {
  if (element->m_type != eLayerElementType_Instance) return false;
  const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_pInstance;
  return instance == nullptr || !instance->Is(INSTANCE_DEACTIVATED);
}

// Takes the pointer by reference to clear it, so an element returned to its pool does not carry
// freed text into its next use.
void FreeOwnedText(char*& text) {
  if (text != nullptr && !MemoryInWad(text)) qj_free(text);
  text = nullptr;
}

}  // namespace

// Links the element at the place its kind calls for, then records its layer and enters it in the
// room's lookups. On a layer that is not a GUI layer this keeps active instances first and the
// other elements after them, with deactivated instances sent to the tail through atEnd. The
// element must not be on a list yet, and its id, and for an instance element the instance id, must
// already be set because the lookups are keyed by them.
void CLayerManager::AddElementToLayer(CRoom* room, CLayer* layer, CLayerElementBase* element, bool atEnd) {
  LinkedList<CLayerElementBase>& list = layer->m_elements;
  // GUI layers run from high order to low, and equal orders keep the order in which they were
  // added: with 5, 3, 1 on the layer, a new 3 goes between the old 3 and the 1. A request for the
  // end overrides the order.
  if (element->m_order != 0 && layer->IsGuiLayer() && !atEnd) {
    CLayerElementBase* after = nullptr;
    for (CLayerElementBase* e = list.m_pFirst; e != nullptr && e->m_order >= element->m_order; e = e->m_pNext)
      after = e;
    list.InsertAfter(after, element);
  } else if (atEnd) {
    list.AddTail(element);
  } else if (!layer->IsGuiLayer()) {
    if (element->m_type == eLayerElementType_Instance) {
      list.AddHead(element);
    } else {
      CLayerElementBase* after = nullptr;
      // Stops at the first element that is not an active instance. With active instances A and B
      // followed by a tile T, a new sprite goes between B and T, and so ahead of the elements
      // added before it.
      for (CLayerElementBase* e = list.m_pFirst; e != nullptr && LeadsActiveRun(e); e = e->m_pNext) after = e;
      list.InsertAfter(after, element);
    }
  } else {
    CLayerElementBase* after = nullptr;
    // Reached on a GUI layer for order 0, which lands where the ordered search would put it: with
    // orders 2, 0, -1 the new element goes between the 0 and the -1.
    for (CLayerElementBase* e = list.m_pFirst; e != nullptr && e->m_order >= 0; e = e->m_pNext) after = e;
    list.InsertAfter(after, element);
  }
  element->m_pLayer = layer;
  room->m_ElementLookup.Insert(element->m_id, element);
  if (element->m_type == eLayerElementType_Instance) {
    auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
    // Lets an instance's element be found by instance id, even while no live instance is bound to
    // it.
    room->m_InstanceElementLookup.Insert(instanceElement->m_instanceID, instanceElement);
  }
}

void CLayerManager::AddElementAfter(CRoom* room, CLayer* layer, CLayerElementBase* element,
                                    CLayerElementBase* previous) {
  // Instances are ruled out because this path does not fill the instance lookup, without which the
  // instance functions could not find the element.
  assert(element->m_type != eLayerElementType_Instance);
  // Without a neighbour to follow, the ordinary placement rules apply.
  if (previous == nullptr) {
    AddElementToLayer(room, layer, element, false);
    return;
  }
  assert(previous->m_pLayer == layer);
  layer->m_elements.InsertAfter(previous, element);
  element->m_pLayer = layer;
  room->m_ElementLookup.Insert(element->m_id, element);
}

// Gives the element a fresh id and puts it on the layer. On a null argument it returns -1 without
// touching the element, which stays with the caller.
int CLayerManager::AddNewElement(CRoom* room, CLayer* layer, CLayerElementBase* element,
                                 bool buildRuntimeData) {
  if (room == nullptr || layer == nullptr || element == nullptr) return -1;
  // The id comes first because AddElementToLayer enters the element in the lookup under it.
  element->m_id = m_CurrentElementID++;
  AddElementToLayer(room, layer, element, false);
  if (buildRuntimeData) BuildElementRuntimeData(room, layer, element);
  return element->m_id;
}

// Finds the layer by depth, then works as AddNewElement. A missing layer is created only when a
// dynamic one is allowed; otherwise the result is -1 and the element stays with the caller.
int CLayerManager::AddNewElementAtDepth(CRoom* room, int depth, CLayerElementBase* element,
                                        bool buildRuntimeData, bool useDynamicLayer) {
  if (room == nullptr || element == nullptr) return -1;
  CLayer* layer = GetLayerWithDepth(room, depth, useDynamicLayer);
  if (layer == nullptr) {
    if (!useDynamicLayer) return -1;
    layer = NewRuntimeLayer(room, depth, nullptr, kLayerTypeRoom, true);
  }
  return AddNewElement(room, layer, element, buildRuntimeData);
}

// Frees what the element owns and gives it back to the pool of its type. It does not unlink the
// element or clear the lookups, so callers must do that first and must not use the pointer
// afterwards.
void CLayerManager::ReturnElement(CLayerElementBase* element) {
  delete[] element->m_pClipRect;
  element->m_pClipRect = nullptr;
  FreeOwnedText(element->m_pName);
  switch (element->m_type) {
    case eLayerElementType_Background: {
      auto* background = static_cast<CLayerBackgroundElement*>(element);
      delete background->m_pBackground;
      m_BackgroundElementPool.Give(background);
      break;
    }
    case eLayerElementType_Instance:
      m_InstanceElementPool.Give(static_cast<CLayerInstanceElement*>(element));
      break;
    case eLayerElementType_OldTilemap: {
      auto* old = static_cast<CLayerOldTilemapElement*>(element);
      if (old->m_pTiles != nullptr && !MemoryInWad(old->m_pTiles)) qj_free(old->m_pTiles);
      // Unlinking makes the next slab the first, so the loop ends with an empty list. It has to
      // come before Give, since the slab may be reused from then on.
      while (CTileSlab* slab = old->m_slabs.m_pFirst) {
        old->m_slabs.Unlink(slab);
        m_TilePool.Give(slab);
      }
      m_OldTilemapElementPool.Give(old);
      break;
    }
    case eLayerElementType_Sprite:
      m_SpriteElementPool.Give(static_cast<CLayerSpriteElement*>(element));
      break;
    case eLayerElementType_Tilemap: {
      auto* tilemap = static_cast<CLayerTilemapElement*>(element);
      if (tilemap->m_pTiles != nullptr && !MemoryInWad(tilemap->m_pTiles)) qj_free(tilemap->m_pTiles);
      m_TilemapElementPool.Give(tilemap);
      break;
    }
    case eLayerElementType_ParticleSystem:
      m_ParticleElementPool.Give(static_cast<CLayerParticleElement*>(element));
      break;
    case eLayerElementType_Tile:
      m_TileElementPool.Give(static_cast<CLayerTileElement*>(element));
      break;
    case eLayerElementType_Sequence:
      m_SequenceElementPool.Give(static_cast<CLayerSequenceElement*>(element));
      break;
    case eLayerElementType_Text: {
      auto* text = static_cast<CLayerTextElement*>(element);
      FreeOwnedText(text->m_pText);
      m_TextElementPool.Give(text);
      break;
    }
    default:
      break;
  }
}

// Takes the element out of the lookups and the list, frees its instance from the layer, and
// returns it to its pool. The instance itself is destroyed only when destroyInstance asks for it.
void CLayerManager::RemoveElement(CRoom* room, CLayer* layer, CLayerElementBase* element,
                                  bool destroyInstance) {
  if (room == nullptr || layer == nullptr || element == nullptr) return;
  room->m_ElementLookup.Delete(element->m_id);
  // GetElementFromID tries this cached element before the lookup, so leaving it set would hand out
  // an element that is already back in its pool.
  if (room->m_pLastElement == element) room->m_pLastElement = nullptr;
  // Instance elements are unbound below, where their instance is still known.
  if (element->m_type != eLayerElementType_Instance) CleanElementRuntimeData(room, element);
  if (element->m_type < eLayerElementType_Background || element->m_type > eLayerElementType_Text) {
    QJError("Trying to remove layer element of unknown type: %d\n", element->m_type);
    return;
  }
  layer->m_elements.Unlink(element);
  CInstance* toDestroy = nullptr;
  if (element->m_type == eLayerElementType_Instance) {
    auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
    room->m_InstanceElementLookup.Delete(instanceElement->m_instanceID);
    CInstance* instance = instanceElement->m_pInstance;
    if (instance != nullptr) {
      // With the flag cleared, a later RemoveInstance for this instance returns at once instead of
      // looking for an element that is gone.
      instance->i_layer = -1;
      instance->i_flags &= ~(INSTANCE_ON_LAYER | INSTANCE_UI_SPACE);
    }
    // Decided now, because the element's instance id cannot be read once the element is back in
    // the pool. An element without a bound instance has its instance searched for by id.
    if (destroyInstance && instanceElement->m_instanceID != kNoDestroyInstanceId)
      toDestroy = instance != nullptr ? instance : CInstance::Find(instanceElement->m_instanceID);
  }
  ReturnElement(element);
  // Last: the destroy event may reach back into this layer.
  if (toDestroy != nullptr) Room_DestroyInstance(toDestroy);
}

void CLayerManager::RemoveElement(CRoom* room, int elementId, bool removeEmptyDynamicLayer,
                                  bool destroyInstance) {
  if (room == nullptr) return;
  CLayer* layer = nullptr;
  CLayerElementBase* element = GetElementFromID(room, elementId, &layer);
  if (element == nullptr) return;
  // The id is kept because the pointer may be stale after the removal.
  const int layerId = layer != nullptr ? layer->m_id : -1;
  RemoveElement(room, layer, element, destroyInstance);
  // Looked up again: a destroy event may have removed the layer meanwhile.
  layer = GetLayerFromID(room, layerId);
  if (removeEmptyDynamicLayer && layer != nullptr && layer->m_dynamic && layer->m_elements.m_Count == 0)
    RemoveLayer(room, layerId);
}

// Moves an element between layers under its old id. The new place follows AddElementToLayer's
// rules, not the position it had before. Moving to the layer it is already on does nothing.
void CLayerManager::MoveElement(CRoom* room, CLayerElementBase* element, CLayer* layer) {
  if (room == nullptr || element == nullptr || layer == nullptr || element->m_pLayer == layer) return;
  if (element->m_pLayer != nullptr) element->m_pLayer->m_elements.Unlink(element);
  CInstance* instance = nullptr;
  if (element->m_type == eLayerElementType_Instance) {
    auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
    instance = instanceElement->m_pInstance;
    // False leaves the instance's own depth as it is; only its layer id and flags follow the new
    // layer.
    if (instance != nullptr) BindInstance(instanceElement, layer, instance, false);
  }
  AddElementToLayer(room, layer, element, false);
  // AddElementToLayer puts an instance at the front of a room layer even if it is deactivated;
  // this sends such a one to the end. It has to follow the add, because it works on the layer the
  // element is linked to.
  if (instance != nullptr) UpdateInstanceActivation(room, instance);
}

// Tries the element found last, then the room's lookup. A failed search keeps the cached element
// and leaves outLayer unwritten, so callers should set it beforehand.
CLayerElementBase* CLayerManager::GetElementFromID(CRoom* room, int id, CLayer** outLayer) {
  if (room == nullptr) return nullptr;
  CLayerElementBase* element = room->m_pLastElement;
  if (element == nullptr || element->m_id != id) {
    CLayerElementBase** found = room->m_ElementLookup.Find(id);
    element = found != nullptr ? *found : nullptr;
  }
  if (element == nullptr) return nullptr;
  room->m_pLastElement = element;
  if (outLayer != nullptr) *outLayer = element->m_pLayer;
  return element;
}

// Walks only this layer and neither reads nor changes the room's cached element.
CLayerElementBase* CLayerManager::GetElementFromID(CLayer* layer, int id) {
  if (layer == nullptr) return nullptr;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_id == id) return e;
  }
  return nullptr;
}

// Ignores case and skips unnamed elements. If several share a name, the one nearest the front
// wins.
CLayerElementBase* CLayerManager::GetElementFromName(CLayer* layer, const char* name) {
  if (layer == nullptr || name == nullptr) return nullptr;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_pName != nullptr && strcasecmp(e->m_pName, name) == 0) return e;
  }
  return nullptr;
}

// Layers are tried in list order, so with equal names the frontmost layer wins. outLayer is
// written only on a match.
CLayerElementBase* CLayerManager::GetElementFromName(CRoom* room, const char* name, CLayer** outLayer) {
  if (room == nullptr || name == nullptr) return nullptr;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    if (CLayerElementBase* e = GetElementFromName(layer, name)) {
      if (outLayer != nullptr) *outLayer = layer;
      return e;
    }
  }
  return nullptr;
}

// Walks from the end. AddElementToLayer puts newer elements other than instances ahead of older
// ones on a room layer, so this normally meets the oldest first.
CLayerElementBase* CLayerManager::GetFirstElementOfType(CLayer* layer, int kind) {
  if (layer == nullptr) return nullptr;
  for (CLayerElementBase* e = layer->m_elements.m_pLast; e != nullptr; e = e->m_pPrev) {
    if (e->m_type == kind) return e;
  }
  return nullptr;
}
