/*
 * Joins the sequence elements on room layers to the sequence instances that play them. Building an
 * element takes an instance from g_SequenceManager, copies the element's settings into it and runs
 * a first event; cleaning runs a last event and frees the instance. The link is kept as ids on
 * both sides, m_instanceIndex in the element and elementID in the instance, so either can be found
 * from the other. SequenceRoom_Init hands these functions to the layer, room and instance seams,
 * through which the rest of the program reaches them.
 */
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Code/Collector.h"
#include "Files/Code/CollectorMark.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/LayerSeams.h"
#include "Files/Room/RoomSeams.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/SequenceRoom/SequenceDraw.h"
#include "Files/SequenceRoom/SequenceRoom.h"

namespace {

void BuildElement(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  BuildSequenceElementRuntimeData(room, layer, static_cast<CLayerSequenceElement*>(element));
}

void CleanElement(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  CleanSequenceElementRuntimeData(room, layer, static_cast<CLayerSequenceElement*>(element));
}

bool Shows(const CLayerElementBase* element, const CSequenceInstance* instance) {
  // The type test has to come before the cast, which is valid only for a sequence element.
  return element != nullptr && element->m_type == eLayerElementType_Sequence &&
         static_cast<const CLayerSequenceElement*>(element)->m_instanceIndex == instance->id;
}

// The cached id while its element still shows the instance, else the first
// sequence element of the room (layer order, then element order) that does.
int32_t FindInstanceElement(CSequenceInstance* instance) {
  CRoom* room = Run_Room;
  if (room == nullptr) {
    instance->elementID = -1;
    return -1;
  }
  // Shows rejects null, so a cached id whose element is gone falls through to the search below.
  if (instance->elementID != -1 &&
      Shows(CLayerManager::GetElementFromID(room, instance->elementID), instance))
    return instance->elementID;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    for (CLayerElementBase* element = layer->m_elements.m_pFirst; element != nullptr;
         element = element->m_pNext) {
      if (Shows(element, instance)) {
        instance->elementID = element->m_id;
        return element->m_id;
      }
    }
  }
  // Forgetting a stale id sends the next call straight to the search.
  instance->elementID = -1;
  return -1;
}

}  // namespace

void BuildSequenceElementRuntimeData(CRoom* room, CLayer*, CLayerSequenceElement* element) {
  // The flag makes a second build do nothing; without it the element would take another instance
  // and lose the id of the first.
  if (room == nullptr || element == nullptr || element->m_bRuntimeDataInitialised) return;
  CSequenceInstance* instance = g_SequenceManager.GetNewInstance();
  if (instance == nullptr) {
    dbg_csol->Output("Couldn't create new sequence instance for layer element\n");
    // The flag stays unset here, so a later build tries again.
    return;
  }
  instance->sequence = element->m_sequenceIndex;
  instance->headPosition = element->m_headPosition;
  instance->elementID = element->m_id;
  if (CSequence* sequence = g_SequenceManager.GetSequenceFromID(element->m_sequenceIndex)) {
    DeterminePotentialRoot(instance, sequence);
    instance->speedScale = element->m_playbackSpeed;
  }
  room->AddSeqInstance(element->m_id);
  element->m_instanceIndex = instance->id;
  // Built before the event runs: the event may remove the element, and its
  // clean-up must then find it built.
  element->m_bRuntimeDataInitialised = true;
  g_SequenceManager.HandleInstanceEvent(instance, 0, 0);
}

void CleanSequenceElementRuntimeData(CRoom*, CLayer*, CLayerSequenceElement* element) {
  if (element == nullptr) return;
  CSequenceInstance* instance = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  // Cleared before the event runs, so code started by the event no longer reaches this instance
  // through the element.
  element->m_instanceIndex = -1;
  if (instance == nullptr) return;
  // The event works on the instance, so it has to run before the instance is freed.
  g_SequenceManager.HandleInstanceEvent(instance, 12, 0);
  g_SequenceManager.FreeInstance(instance);
}

void BuildRoomSequences(CRoom* room, const uint8_t* list) {
  if (room == nullptr || list == nullptr || !Wad_InImage(list, 4)) return;
  const int32_t count = int32_t(ReadU32LE(list));
  if (count <= 0) return;
  // The list must fit as a whole: a count of 3 needs 12 bytes after the count word. The cast to
  // size_t keeps the product out of 32-bit signed arithmetic.
  if (!Wad_InImage(list + 4, size_t(count) * 4)) {
    rel_csol->Output("room %s: its sequence list runs past the file\n",
                     room->m_pName != nullptr ? room->m_pName : "");
    return;
  }
  CLayer* layer = CLayerManager::AddDynamicLayer(room, 0);
  if (layer == nullptr) return;
  CLayerManager::RenameLayer(layer, "Sequence");
  // The mark is only raised here; a layer id below it leaves it alone.
  if (CLayerManager::m_LayerIDWatermark < layer->m_id) CLayerManager::SetLayerIndexWatermark(layer->m_id);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = int32_t(ReadU32LE(list + 4 + 4 * size_t(i)));
    // Every id naming a sequence is kept, whatever the table's count.
    if (g_SequenceManager.GetSequenceFromID(id) == nullptr) continue;
    CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
    element->m_sequenceIndex = id;
    // No instance yet; BuildSequenceElementRuntimeData fills this in.
    element->m_instanceIndex = -1;
    element->m_x = element->m_y = 0;
    CLayerManager::AddNewElement(room, layer, element, false);
  }
}

void SequenceRoom_Init() {
  LayerDraw_SetDrawer(eLayerElementType_Sequence, DrawLayerSequenceElement);
  // Each seam table is fetched as a copy, changed and set again, so entries installed elsewhere
  // stay as they are.
  LayerSeams layers = Layer_Seams();
  layers.elementRuntime[eLayerElementType_Sequence] = {BuildElement, CleanElement};
  Layer_SetSeams(&layers);
  RoomSeams rooms = Room_Seams();
  rooms.buildRoomSequences = BuildRoomSequences;
  Room_SetSeams(&rooms);
  SequenceInstanceSeams instances = SequenceInstance_Seams();
  instances.cleanUp = SequenceInstance_CleanUpInstances;
  instances.mark = [](CSequenceInstance* instance) {
    // The map holds ids rather than pointers, so each instance is looked up and reported to the
    // collector as a reference from the sequence instance.
    for (auto& [path, info] : instance->instanceInfo) {
      (void)path;
      if (info.instanceID < 0) continue;
      if (CInstance* driven = CInstance::Find(info.instanceID)) AddGCRefObj(driven, false, instance);
    }
  };
  instances.findElement = FindInstanceElement;
  instances.asyncLoad = [] { return double(g_HTTP_AsyncLoad); };
  SequenceInstance_SetSeams(instances);
  SequenceRoom_InstallStepHooks();
  SequenceRoom_InstallSpriteSequences();
}
