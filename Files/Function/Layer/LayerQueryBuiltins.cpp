// Listing a room's layers and a layer's elements, layer names, types and
// depths, element kinds and layers, moving elements, and the forced draw
// depth.
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"

namespace {

constexpr int kNoInstance = -4;  // noone

// Instances about to go are not listed.
bool IsListedElement(const CLayerElementBase* element) {
  // Only instances can be about to go, so every other kind of element is listed without a further
  // test.
  if (element->m_type != eLayerElementType_Instance) return true;
  const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->m_pInstance;
  // An instance element with no instance attached is still listed, since there are no flags that
  // could rule it out.
  return instance == nullptr || !instance->Is(INSTANCE_MARKED | INSTANCE_DESTROYED);
}

// The element of argument 0 with the "room is invalid" and "can't find
// specified element" lines of the element built-ins; null after either.
CLayerElementBase* LoggedElement(CRoom* room, RValue* arguments, const char* name) {
  // The room is tested before the argument is read, so without a room the only output is the line
  // about the room.
  if (room == nullptr) {
    dbg_csol->Output("%s() - room is invalid\n", name);
    return nullptr;
  }
  CLayerElementBase* element = CLayerManager::GetElementFromID(room, QJGetInt32(arguments, 0));
  if (element == nullptr) dbg_csol->Output("%s() - can't find specified element\n", name);
  return element;
}

}  // namespace

// The result is -1 for a wrong count or no room. Otherwise it is an array, which is empty when the
// room has no layer to list.
void F_LayerGetAll(RValue& result, CInstance*, CInstance*, int argumentCount, RValue*) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 0, "layer_get_all() - doesn't take any arguments")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  int written = 0;
  for (CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext) {
    // Dynamic layers are left out and do not use up an index. A normal, a dynamic and another
    // normal layer fill entries 0 and 1.
    if (layer->m_dynamic) continue;
    RValue handle = LayerHandle(layer->m_id);
    WriteArrayElement(array, written++, &handle);
  }
}

void F_LayerGetAllElements(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_get_all_elements() - takes one argument")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_get_all_elements() - can't find specified layer\n");
    return;
  }
  // The element count is only an upper bound, because some instances may be left out. The array is
  // sized to it once and cut down at the end: 5 elements with 2 instances about to go leave 3 ids.
  const int count = layer->m_elements.m_Count;
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  SizeResultArray(array, count);
  int written = 0;
  // Besides the end of the list, the walk stops at the counted size, so no write goes past the
  // entries made above.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr && written < count; e = e->m_pNext) {
    // Cells still encoded in the data file are decoded once, here.
    if (e->m_type == eLayerElementType_Tilemap)
      CLayerManager::OwnTilemapCells(static_cast<CLayerTilemapElement*>(e));
    if (!IsListedElement(e)) continue;
    RValue id;
    RValue_SetReal(&id, e->m_id);
    WriteArrayElement(array, written++, &id);
  }
  // Without the trim, the unused entries after the last id would still count in the array's
  // length.
  TrimResultArray(array, written);
}

void F_LayerGetName(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_get_name() - takes a layer name or ID")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_get_name() - can't find specified layer\n");
    return;
  }
  // A layer without a name gives an empty string, which keeps it apart from the -1 of a missing
  // layer.
  SetStringResult(result, layer->m_pName != nullptr ? layer->m_pName : "");
}

// A layer's depth is also held by each of its instances. Both have to change together, so the
// built-in moves the layer first and then goes through its instances.
void F_LayerDepth(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 2, "layer_depth() - wrong number of parameters")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_depth() - can't find specified layer\n");
    return;
  }
  const int depth = QJGetInt32(arguments, 1);
  // With the depth unchanged, the layer keeps its place and no instance is queued.
  if (depth == layer->m_depth) return;
  CLayerManager::ChangeLayerDepth(room, layer, depth, false);
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_type != eLayerElementType_Instance) continue;
    CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
    if (instance == nullptr) continue;
    instance->i_depth = static_cast<float>(depth);
    // The new depth is already in the instance; the list only records that it changed. Instance
    // elements with no instance attached have nothing to update.
    g_InstanceChangeDepth.AppendOnce(instance);
  }
}

// The result is the id of the layer, or -1 when the room, the element or the element's layer is
// missing. The console line says which.
void F_LayerGetElementLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_get_element_layer() - takes a single parameter")) return;
  CLayerElementBase* element = LoggedElement(LayerTargetRoom(), arguments, "layer_get_element_layer");
  if (element == nullptr) return;
  if (element->m_pLayer == nullptr) {
    dbg_csol->Output("layer_get_element_layer() - element is not on a valid layer\n");
    return;
  }
  SetRealResult(result, element->m_pLayer->m_id);
}

void F_LayerGetElementType(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_get_element_type() - takes a single parameter")) return;
  CLayerElementBase* element = LoggedElement(LayerTargetRoom(), arguments, "layer_get_element_type");
  if (element != nullptr) SetRealResult(result, element->m_type);
}

// The element is looked for before the target layer, so when both are missing only the element is
// reported. Both come from the same room, and the result is -1 even after a successful move.
void F_LayerElementMove(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 2, "layer_element_move() - takes two parameters")) return;
  CRoom* room = LayerTargetRoom();
  CLayerElementBase* element = LoggedElement(room, arguments, "layer_element_move");
  if (element == nullptr) return;
  CLayer* layer = LayerArgument(room, arguments, 1);
  if (layer == nullptr) {
    dbg_csol->Output("layer_element_move() - can't find target layer\n");
    return;
  }
  CLayerManager::MoveElement(room, element, layer);
}

// The switch and the depth are both passed on in every call. Arguments of false and 50 turn
// forcing off and still hand over 50 as the depth. The result is not written here.
void F_LayerForceDrawDepth(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!LayerCountIs(argumentCount, 2, "layer_force_draw_depth() - takes two parameters")) return;
  CLayerManager::m_ForceDepth = QJGetBool(arguments, 0);
  CLayerManager::SetForcedDepth(static_cast<float>(QJGetInt32(arguments, 1)));
}

// The argument count is not looked at, and no room or layer is needed: the state belongs to the
// layer manager and is shared by all rooms.
void F_LayerIsDrawDepthForced(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, CLayerManager::m_ForceDepth ? 1.0 : 0.0);
}

// Reads the stored depth whether or not forcing is on, so a script must ask
// layer_is_draw_depth_forced to know if it applies.
void F_LayerGetForcedDepth(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, CLayerManager::m_ForcedDepth);
}

// Extra arguments are ignored; without one there is nothing to read.
void F_LayerGetType(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (argumentCount < 1) {
    QJError("layer_get_type() - wrong number of arguments");
    return;
  }
  // A missing layer gives -1 without a console line, unlike the name and depth built-ins above.
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer != nullptr) SetRealResult(result, layer->m_layerType);
}

// The result begins as a reference to noone, so a failed call still gives a script an instance
// reference and not the number -1.
void F_LayerInstanceGetInstance(RValue& result, CInstance*, CInstance*, int argumentCount,
                                RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_INSTANCE, kNoInstance);
  if (!LayerCountIs(argumentCount, 1, "layer_instance_get_instance() - wrong number of arguments")) return;
  CLayerElementBase* element =
      LayerElementArgument(LayerTargetRoom(), arguments, 0, eLayerElementType_Instance);
  // The id comes from the element and not from an attached instance, so this also answers for
  // elements that only name their instance, as layer_add_instance places in a room that is not
  // running.
  if (element != nullptr)
    RValue_SetRef(&result, REFTYPE_INSTANCE, static_cast<CLayerInstanceElement*>(element)->m_instanceID);
}
