// Layers of a room: making, linking in depth order, finding, re-ordering,
// merging and removing them.
#include <strings.h>

#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerDepthIndex.h"
#include "Files/Room/LayerEffectInfo.h"
#include "Files/Room/LayerGCProxy.h"
#include "Files/Room/LayerManager.h"

namespace {

// An element whose instance is not bound yet counts as active, so it belongs to the front run of
// the layer until its instance is known to be deactivated.
bool IsActiveInstanceElement(const CLayerElementBase* element) {
  if (element->m_type != eLayerElementType_Instance) return false;
  const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_pInstance;
  return instance == nullptr || !instance->Is(INSTANCE_IN_DEACTIVE_LIST);
}
// Among instance elements this is the exact opposite of the test above, so each of them falls in
// one of the two runs.
bool IsDeactivatedInstanceElement(const CLayerElementBase* element) {
  if (element->m_type != eLayerElementType_Instance) return false;
  const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_pInstance;
  return instance != nullptr && instance->Is(INSTANCE_IN_DEACTIVE_LIST);
}

// Whether `back` may stand behind `front` in the list: UI layers stay in
// front of room layers whatever their depths, so a depth change never walks
// a layer across that border.
bool StaysBehind(const CLayer* front, const CLayer* back) {
  return front->IsGuiLayer() || !back->IsGuiLayer();
}

}  // namespace

// Id, depth and type must be set before the layer is linked: the type and depth choose its place
// and the id is its key in the room's lookup.
CLayer* CLayerManager::NewRuntimeLayer(CRoom* room, int depth, const char* name, int layerType,
                                       bool dynamic) {
  CLayer* layer = m_LayerPool.Take();
  // Run-time ids stay above every id the data file gave, even one loaded later.
  m_CurrentLayerID = (m_CurrentLayerID > m_LayerIDWatermark ? m_CurrentLayerID : m_LayerIDWatermark) + 1;
  // With a current id of 5 and a watermark of 12 the new layer gets 13, and the next one 14.
  layer->m_id = m_CurrentLayerID;
  layer->m_depth = depth;
  layer->m_dynamic = dynamic;
  layer->m_layerType = layerType;
  // The layer owns this copy; DestroyLayer and RenameLayer free it.
  if (name != nullptr) layer->m_pName = qj_strdup(name);
  InsertLayerIntoActiveList(room, layer);
  return layer;
}

CLayer* CLayerManager::AddLayer(CRoom* room, int depth, const char* name, int layerType) {
  return NewRuntimeLayer(room, depth, name, layerType, false);
}

// A dynamic layer has no name, so GetLayerFromName cannot find it, and its flag is what lets
// ChangeLayerDepth merge it with another.
CLayer* CLayerManager::AddDynamicLayer(CRoom* room, int depth) {
  return NewRuntimeLayer(room, depth, nullptr, kLayerTypeRoom, true);
}

// A new layer goes behind those of its own kind with the same depth: among room layers at 0, 100
// and 200, another 100 is linked before the 200. UI layers look for their place only in the UI run
// at the front.
void CLayerManager::InsertLayerIntoActiveList(CRoom* room, CLayer* layer) {
  if (room == nullptr || layer == nullptr) return;
  ++room->m_LayerCount;
  CLayer* before = room->m_pLayersFirst;
  if (layer->IsGuiLayer()) {
    while (before != nullptr && before->IsGuiLayer() && before->m_depth <= layer->m_depth)
      before = before->m_pNext;
  } else {
    // The index skips the layers of this depth or shallower; UI layers behind
    // them are passed over as before.
    const LayerSearch deeper = RoomLayers_FirstDeeper(room, layer->m_depth);
    // When the index has no answer, the walk below starts at the head and finds the same place
    // more slowly.
    if (deeper.known) before = deeper.layer;
    while (before != nullptr && (before->IsGuiLayer() || before->m_depth <= layer->m_depth))
      before = before->m_pNext;
  }
  RoomLayers_LinkBefore(room, before, layer);
  room->m_LayerLookup.Insert(layer->m_id, layer);
}

void CLayerManager::RenameLayer(CLayer* layer, const char* name) {
  if (layer == nullptr) return;
  // A name lying in the data file is not the layer's to free. The old name goes before the new one
  // is copied, so the argument must not point into it.
  if (layer->m_pName != nullptr && !MemoryInWad(layer->m_pName)) qj_free(layer->m_pName);
  layer->m_pName = name != nullptr ? qj_strdup(name) : nullptr;
}

CLayer* CLayerManager::GetLayerFromID(CRoom* room, int id) {
  if (room == nullptr) return nullptr;
  CLayer** found = room->m_LayerLookup.Find(id);
  return found != nullptr ? *found : nullptr;
}

CLayer* CLayerManager::GetLayerFromName(CRoom* room, const char* name) {
  if (room == nullptr || name == nullptr) return nullptr;
  // The match ignores case, and of several layers with the same name the frontmost is returned.
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    if (layer->m_pName != nullptr && strcasecmp(layer->m_pName, name) == 0) return layer;
  }
  return nullptr;
}

CLayer* CLayerManager::GetLayerWithDepth(CRoom* room, int depth, bool dynamicOnly) {
  if (room == nullptr) return nullptr;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr && layer->m_depth <= depth;
       layer = layer->m_pNext) {
    // Of several layers at this depth the first in the list wins; with dynamicOnly the fixed ones
    // are passed over.
    if (layer->m_depth == depth && (!dynamicOnly || layer->m_dynamic)) return layer;
  }
  return nullptr;
}

int CLayerManager::GetLayerDepth(CRoom* room, int id) {
  CLayer* layer = GetLayerFromID(room, id);
  // A layer may really lie at depth -1, so a caller that must tell it from a missing one has to
  // use GetLayerFromID.
  return layer != nullptr ? layer->m_depth : -1;
}

int CLayerManager::GetNumLayersInRoom(CRoom* room) { return room != nullptr ? room->m_LayerCount : 0; }

CLayer* CLayerManager::GetNthLayerInRoom(CRoom* room, int n) {
  // Counting starts at 0 from the front; an n equal to or above the number of layers runs off the
  // end and gives null.
  if (room == nullptr || n < 0) return nullptr;
  CLayer* layer = room->m_pLayersFirst;
  for (; layer != nullptr && n > 0; --n) layer = layer->m_pNext;
  return layer;
}

// Frees what the layer itself owns but not its elements, so callers must empty it first. The list,
// count and lookup let go of the layer before its record returns to the pool, where it can be
// taken again.
void CLayerManager::DestroyLayer(CRoom* room, CLayer* layer) {
  RoomLayers_Unlink(room, layer);
  --room->m_LayerCount;
  room->m_LayerLookup.Delete(layer->m_id);
  if (layer->m_pName != nullptr && !MemoryInWad(layer->m_pName)) qj_free(layer->m_pName);
  delete layer->m_pInitialEffectInfo;
  FREE_RValue(&layer->m_beginScript);
  FREE_RValue(&layer->m_endScript);
  FREE_RValue(&layer->m_effect);
  if (layer->m_pGCProxy != nullptr) layer->m_pGCProxy->Detach();
  m_LayerPool.Give(layer);
}

void CLayerManager::RemoveLayer(CRoom* room, int layerId) {
  CLayer* layer = GetLayerFromID(room, layerId);
  // Without the flag test, a nested call would destroy the layer while the outer call is still
  // emptying it.
  if (layer == nullptr || layer->m_beingRemoved) return;
  // Destroy events of the layer's instances may ask for this layer again.
  layer->m_beingRemoved = true;
  while (CLayerElementBase* element = layer->m_elements.m_pFirst) RemoveElement(room, layer, element, true);
  DestroyLayer(room, layer);
}

void CLayerManager::CleanRoomLayers(CRoom* room) {
  if (room == nullptr) return;
  // Takes the first layer anew each time, since every pass removes it from the room either by
  // parking or by destroying it.
  while (CLayer* layer = room->m_pLayersFirst) {
    if (layer->IsGuiLayer()) {
      RoomLayers_Unlink(room, layer);
      --room->m_LayerCount;
      room->m_LayerLookup.Delete(layer->m_id);
      // Adding at the tail keeps the parked layers in their front-to-back order, and their
      // elements stay attached.
      g_TransitioningUILayers.AddTail(layer);
      continue;
    }
    layer->m_beingRemoved = true;
    while (CLayerElementBase* element = layer->m_elements.m_pFirst)
      RemoveElement(room, layer, element, false);
    DestroyLayer(room, layer);
  }
  // The maps are emptied as a whole once no layer is left, and the last-element pointer is cleared
  // with them so that it does not outlive the elements.
  room->m_LayerLookup.Reset();
  RoomLayers_Reset(room);
  room->m_ElementLookup.Reset();
  room->m_InstanceElementLookup.Reset();
  room->m_pLastElement = nullptr;
}

void CLayerManager::ChangeLayerDepth(CRoom* room, int layerId, int depth, bool mergeDynamic) {
  ChangeLayerDepth(room, GetLayerFromID(room, layerId), depth, mergeDynamic);
}

// Moves the layer only past the neighbours its new depth requires. With depths 0, 10, 20 and 30,
// taking the 0 to 20 puts it behind the old 20, while taking the 30 to 10 puts it in front of the
// old 10. If a merge happens the layer is destroyed, so the caller must not use its pointer
// afterwards.
void CLayerManager::ChangeLayerDepth(CRoom* room, CLayer* layer, int depth, bool mergeDynamic) {
  if (room == nullptr || layer == nullptr || layer->m_depth == depth) return;
  // Taken before the new depth is stored, as it needs the old one.
  const bool deeper = depth > layer->m_depth;
  RoomLayers_SetDepth(room, layer, depth);
  const bool mayMerge = mergeDynamic && layer->m_dynamic;
  if (deeper) {
    CLayer* stop = layer->m_pNext;
    for (; stop != nullptr && stop->m_depth <= depth && StaysBehind(stop, layer); stop = stop->m_pNext) {
      // Merging needs both layers dynamic and the depths equal; a fixed layer on the way is simply
      // passed.
      if (mayMerge && stop->m_dynamic && stop->m_depth == depth) {
        MergeLayers(room, layer, stop);
        return;
      }
    }
    // No neighbour was passed, so the place still fits and only the depth had to change.
    if (stop == layer->m_pNext) return;
    RoomLayers_Unlink(room, layer);
    RoomLayers_LinkBefore(room, stop, layer);
  } else {
    CLayer* stop = layer->m_pPrev;
    for (; stop != nullptr && stop->m_depth >= depth && StaysBehind(layer, stop); stop = stop->m_pPrev) {
      if (mayMerge && stop->m_dynamic && stop->m_depth == depth) {
        MergeLayers(room, layer, stop);
        return;
      }
    }
    // As above, the layer already stands right; otherwise it goes behind the first layer that may
    // stay in front of it.
    if (stop == layer->m_pPrev) return;
    RoomLayers_Unlink(room, layer);
    RoomLayers_LinkAfter(room, stop, layer);
  }
}

// Moves every element of one layer into another and destroys the emptied one. With a1 b1 d1
// joining a2 b2 d2, where a is active, b another kind and d deactivated, the result is a1 a2 b1 b2
// d1 d2.
void CLayerManager::MergeLayers(CRoom* room, CLayer* from, CLayer* into) {
  // The moving layer's three runs: active instances, the rest, deactivated
  // instances. Each keeps its order and joins the matching run of the target.
  // Deactivated instance elements are never active ones, so the walk back
  // from the tail stops before the active run.
  CLayerElementBase* activeEnd = from->m_elements.m_pFirst;
  while (activeEnd != nullptr && IsActiveInstanceElement(activeEnd)) activeEnd = activeEnd->m_pNext;
  CLayerElementBase* deactivatedStart = nullptr;
  for (CLayerElementBase* e = from->m_elements.m_pLast; e != nullptr && IsDeactivatedInstanceElement(e);
       e = e->m_pPrev) {
    deactivatedStart = e;
  }

  LinkedList<CLayerElementBase>& target = into->m_elements;
  // Both places in the target are found before anything moves.
  CLayerElementBase* middleAfter = nullptr;
  // Ends up at the target's last active instance element, or null when it has none.
  for (CLayerElementBase* e = target.m_pFirst; e != nullptr && !IsDeactivatedInstanceElement(e);
       e = e->m_pNext) {
    if (e->m_type == eLayerElementType_Instance) middleAfter = e;
  }
  // The target's first deactivated element, or null, in which case InsertBefore adds at the end,
  // behind the middle run.
  CLayerElementBase* deactivatedBefore = target.m_pFirst;
  while (deactivatedBefore != nullptr && !IsDeactivatedInstanceElement(deactivatedBefore))
    deactivatedBefore = deactivatedBefore->m_pNext;

  CLayerElementBase* headAfter = nullptr;
  // With no active instance in the target, the middle run starts its former
  // elements, right behind the active run placed at the head.
  CLayerElementBase* middleAt = middleAfter;
  int run = 0;
  CLayerElementBase* e = from->m_elements.m_pFirst;
  while (e != nullptr) {
    // Unlink clears both links, so the next element has to be read first.
    CLayerElementBase* next = e->m_pNext;
    if (run == 0 && e == activeEnd) run = 1;
    // A second test rather than an else: with no middle run, activeEnd and deactivatedStart are
    // the same element, and the run must go from 0 to 2 in one pass.
    if (run == 1 && e == deactivatedStart) run = 2;
    from->m_elements.Unlink(e);
    e->m_pLayer = into;
    if (e->m_type == eLayerElementType_Instance) {
      CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
      // The instance holds the layer by id, and the old id leaves the lookup when the source layer
      // is destroyed below.
      if (instance != nullptr) instance->i_layer = into->m_id;
    }
    if (run == 0) {
      target.InsertAfter(headAfter, e);
      headAfter = e;
    } else if (run == 1) {
      // The active run is complete by now, so headAfter is its last element; if that is null too,
      // the middle run starts at the head.
      if (middleAt == nullptr) middleAt = headAfter;
      target.InsertAfter(middleAt, e);
      middleAt = e;
    } else {
      // The insertion point stays fixed, so successive elements keep their order in front of it.
      target.InsertBefore(deactivatedBefore, e);
    }
    e = next;
  }
  DestroyLayer(room, from);
}
