// Finding, creating and destroying layers, and choosing the room the layer
// built-ins act on.
#include <cstdio>
#include <cstring>

#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"

namespace {

// Names that make a created layer carry a UI layer; letter case matters and
// the GUI-space word is tested first, since it contains the other.
constexpr const char* kGuiSpaceWord = "gui_gui_layer";
constexpr const char* kViewSpaceWord = "gui_layer";

}  // namespace

void F_LayerGetId(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetLayerHandleResult(result, -1);
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  if (!LayerCountIs(argumentCount, 1, "layer_get_id() - takes a single argument")) return;
  // A name search only, also for numbers and handles (their text).
  CLayer* layer = CLayerManager::GetLayerFromName(room, QJGetString(arguments, 0));
  if (layer != nullptr) SetLayerHandleResult(result, layer->m_id);
}

void F_LayerGetIdAtDepth(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (!LayerCountIs(argumentCount, 1, "layer_get_id_at_depth() - takes a single argument")) return;
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  CRoom* room = LayerTargetRoom();
  const int depth = QJGetInt32(arguments, 0);
  int written = 0;
  for (CLayer* layer = room != nullptr ? room->m_pLayersFirst : nullptr; layer != nullptr;
       layer = layer->m_pNext) {
    if (layer->m_depth != depth || layer->m_dynamic) continue;
    RValue handle = LayerHandle(layer->m_id);
    WriteArrayElement(array, written++, &handle);
  }
  if (written > 0) return;
  RValue none = LayerHandle(-1);
  WriteArrayElement(array, 0, &none);
}

void F_LayerGetDepth(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_get_depth() - wrong number of arguments")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_get_depth() - layer not found in current room\n");
    return;
  }
  SetRealResult(result, layer->m_depth);
}

void F_LayerExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!LayerCountIs(argumentCount, 1, "layer_exists() - wrong number of arguments")) return;
  if (LayerArgument(LayerTargetRoom(), arguments, 0) != nullptr) SetRealResult(result, 1.0);
}

// With no room to put it in no layer is made: a layer in no room could never
// be found or freed again.
void F_LayerCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetLayerHandleResult(result, -1);
  if (argumentCount < 1) {
    QJError("layer_create() - must have at least 1 argument");
    return;
  }
  const int depth = QJGetInt32(arguments, 0);
  const char* name = argumentCount >= 2 ? QJGetString(arguments, 1) : nullptr;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayer* layer = CLayerManager::AddLayer(room, depth, name, kLayerTypeRoom);
  if (name != nullptr) {
    // The layer keeps the place it took as a room layer.
    if (std::strstr(name, kGuiSpaceWord) != nullptr)
      layer->m_layerType = kLayerTypeUIGui;
    else if (std::strstr(name, kViewSpaceWord) != nullptr)
      layer->m_layerType = kLayerTypeUIView;
  } else {
    char generated[16];
    std::snprintf(generated, sizeof generated, "%s_%x", "_layer", static_cast<unsigned>(layer->m_id));
    CLayerManager::RenameLayer(layer, generated);
  }
  SetLayerHandleResult(result, layer->m_id);
}

void F_LayerDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!LayerCountIs(argumentCount, 1, "layer_destroy() - wrong number of arguments")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    dbg_csol->Output("layer_destroy() - layer not found in current room\n");
    return;
  }
  CLayerManager::RemoveLayer(room, layer->m_id);
}

// The index is not checked: one naming no room leaves the built-ins on the
// current room. Called without an argument it changes nothing.
void F_LayerSetTargetRoom(RValue&, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) return;
  CLayerManager::m_nTargetRoom = QJGetInt32(arguments, 0);
}

void F_LayerGetTargetRoom(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, CLayerManager::m_nTargetRoom);
}

void F_LayerResetTargetRoom(RValue&, CInstance*, CInstance*, int, RValue*) {
  CLayerManager::m_nTargetRoom = -1;
}
