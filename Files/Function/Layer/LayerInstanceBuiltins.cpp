// Instances on layers: destroying, adding, asking and (de)activating them.
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"

namespace {

// Ids above this are instance ids, the others object indices.
constexpr int kLastObjectIndex = 99999;

// Gives null in two cases, an element of another kind and an instance element with no instance
// attached, so the walks below skip both with one test.
CInstance* ElementInstance(CLayerElementBase* element) {
  // The kind has to be tested before the cast: static_cast checks nothing at run time, and other
  // element kinds have no m_pInstance to read.
  if (element->m_type != eLayerElementType_Instance) return nullptr;
  return static_cast<CLayerInstanceElement*>(element)->m_pInstance;
}

// The instance's own object is compared first, which needs no lookup. An instance of object 7
// matches 7 at once, and matches 3 only if the data of object 7 says it descends from 3. An index
// without object data counts as no match.
bool IsOfObject(const CInstance* instance, int objectIndex) {
  if (instance->i_objindex == objectIndex) return true;
  const CObjectKZ* object = Object_Data(instance->i_objindex);
  return object != nullptr && object->IsDecendentOf(objectIndex);
}

// The running room: the instance itself moves to the layer.
void AddLiveInstance(CRoom* room, CLayer* layer, int id) {
  // A negative id is not looked up at all and ends in the same error as an id that finds no
  // instance.
  CInstance* instance = id >= 0 ? CInstance::Find(id) : nullptr;
  if (instance == nullptr) {
    QJError("layer_add_instance() - could not find specified instance");
    return;
  }
  if (instance->Is(INSTANCE_ON_LAYER)) {
    CLayer* current = CLayerManager::GetLayerFromID(room, instance->i_layer);
    // Already there: taking it off could free an emptied dynamic layer.
    if (current == layer) return;
    // The instance leaves its old layer before it joins the new one, so it is never on two layers
    // of the room at once.
    if (current != nullptr) {
      CLayerManager::RemoveInstanceFromLayer(room, current, instance);
      CLayerManager::AddInstanceToLayer(room, layer, instance, 0);
      return;
    }
    // The instance is flagged as on a layer, but its layer id finds none in this room. There is no
    // layer to take it off, so its layer id and flags are cleared by hand before the common add
    // below.
    instance->i_layer = -1;
    instance->i_flags &= ~(INSTANCE_ON_LAYER | INSTANCE_UI_SPACE | INSTANCE_GUI_SPACE);
  }
  CLayerManager::AddInstanceToLayer(room, layer, instance, 0);
}

// Another room: only an element naming the instance id is placed.
void AddStoredInstance(CRoom* room, CLayer* layer, int id) {
  // The lookup is by instance id and gives a pointer to the stored entry, so both the entry and
  // the element pointer in it are tested before use.
  CLayerInstanceElement** found = room->m_InstanceElementLookup.Find(id);
  if (found != nullptr && *found != nullptr) {
    CLayer* current = (*found)->m_pLayer;
    if (current == layer) return;
    // A layer with id -1 is not treated as a place to remove from. Otherwise the layer is fetched
    // again from the room by its id, and the old element goes before a new one is made.
    if (current != nullptr && current->m_id != -1)
      CLayerManager::RemoveStorageInstanceFromLayer(room, CLayerManager::GetLayerFromID(room, current->m_id),
                                                    id);
  }
  // The new element gets only its ids here. It names the instance by number, as no live instance
  // is looked up for a room that is not running.
  CLayerInstanceElement* element = CLayerManager::GetNewInstanceElement();
  element->m_instanceID = id;
  element->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, element, false);
}

}  // namespace

// The element ids are taken first and looked up one by one: destroy events
// may remove or move any element of the layer, or the layer itself.
void F_LayerDestroyInstances(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_destroy_instances() - takes one argument")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_destroy_instances() - can't find specified layer\n");
    return;
  }
  // Only the id of the layer is kept across the loop, since the pointer may be stale after any
  // removal.
  const int layerId = layer->m_id;
  std::vector<int> ids;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
    if (e->m_type == eLayerElementType_Instance) ids.push_back(e->m_id);
  for (int id : ids) {
    // Each round asks for the layer again. If an event has removed it, the ids still waiting are
    // dropped.
    layer = CLayerManager::GetLayerFromID(room, layerId);
    if (layer == nullptr) return;
    CLayerElementBase* element = CLayerManager::GetElementFromID(room, id);
    // Only elements still on this layer are destroyed. With ids 10, 11 and 12, if the destroy
    // event of 10 moves 11 to another layer, 11 survives and 12 is still destroyed.
    if (element == nullptr || element->m_pLayer != layer) continue;
    CLayerManager::RemoveElement(room, layer, element, true);
  }
}

// The result is -1 on success as well as on failure. Errors are reported through QJError, and the
// room decides whether a live instance is moved or a stored element is placed.
void F_LayerAddInstance(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 2, "layer_add_instance() - wrong number of arguments")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    QJError("layer_add_instance() - could not find specified layer in current room");
    return;
  }
  const int id = QJGetInt32(arguments, 1);
  if (room == Run_Room)
    AddLiveInstance(room, layer, id);
  else
    AddStoredInstance(room, layer, id);
}

// The second argument has two meanings by size: 99999 is still an object index and searches the
// layer, while 100000 is an instance id and is answered from the instance itself.
void F_LayerHasInstance(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetBoolResult(result, false);
  if (!LayerCountIs(argumentCount, 2, "layer_has_instance() - wrong number of arguments")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_has_instance() - could not find specified layer in current room\n");
    return;
  }
  const int n = QJGetInt32(arguments, 1);
  if (n > kLastObjectIndex) {
    CInstance* instance = CInstance::Find(n);
    if (instance == nullptr) {
      dbg_csol->Output("layer_has_instance() - could not find specified instance\n");
      return;
    }
    // No walk is needed here, because the instance records its own layer id. That id counts only
    // while the on-layer flag is set, so both are tested.
    SetBoolResult(result, instance->Is(INSTANCE_ON_LAYER) && instance->i_layer == layer->m_id);
    return;
  }
  // The first match settles the answer. An empty layer, or one with no instance of the object,
  // leaves the result false.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    CInstance* instance = ElementInstance(e);
    if (instance != nullptr && IsOfObject(instance, n)) {
      SetBoolResult(result, true);
      return;
    }
  }
}

// A room layer keeps its deactivated instances at the tail: the walk from
// the tail ends at the first active one.
void F_InstanceActivateLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!LayerCountIs(argumentCount, 1, "instance_activate_layer() - wrong number of arguments")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  for (CLayerElementBase* e = layer->m_elements.m_pLast; e != nullptr; e = e->m_pPrev) {
    CInstance* instance = ElementInstance(e);
    // Elements that are not instances may stand anywhere between the instances; they are passed
    // over and do not end the walk.
    if (instance == nullptr) continue;
    if (!instance->Is(INSTANCE_DEACTIVATED)) return;
    instance->SetDeactivated(false);
    // Activating and deactivating record the changed instances in the same list.
    g_InstanceActivateDeactive.AppendOnce(instance);
  }
}

// Active instances lead the list: the walk from the head ends at the first
// deactivated one.
void F_InstanceDeactivateLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!LayerCountIs(argumentCount, 1, "instance_deactivate_layer() - wrong number of arguments")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // With instances A and B active and C deactivated, in that order, A and B are switched and C
  // ends the walk. If the first instance is already deactivated, nothing changes.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    CInstance* instance = ElementInstance(e);
    if (instance == nullptr) continue;
    if (instance->Is(INSTANCE_DEACTIVATED)) return;
    instance->SetDeactivated(true);
    g_InstanceActivateDeactive.AppendOnce(instance);
  }
}
