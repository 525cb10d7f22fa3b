// The UI-layer game's compiled code. The room's creation code builds a tree
// from JSON holding an "Instance" element of obj_marker and inserts it under
// the "HUD" layer's root; the marker counts its Create events. In the second
// frame's Draw GUI End event (the GUI layers are drawn by then) the probe
// reads the window at the named points, reports the marker and what the
// root's struct lists, and ends the game.
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Instance/Instance.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/UILayer/ui_game/UIGame.h"

namespace {

using namespace ui_game;

QJBuiltin s_layerNode("layer_get_flexpanel_node");
QJBuiltin s_createNode("flexpanel_create_node");
QJBuiltin s_insertChild("flexpanel_node_insert_child");
QJBuiltin s_nodeStruct("flexpanel_node_get_struct");
QJBuiltin s_instanceNumber("instance_number");
QJBuiltin s_instanceFind("instance_find");
QJBuiltin s_gameEnd("game_end");

QJRValue Result(QJBuiltin& builtin, CInstance* self, CInstance* other,
                std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result;
}

int s_markerCreates = 0;

void RoomCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("RoomCreate");
  QJRValue hud("HUD");
  QJRValue root = Result(s_layerNode, self, other, {&hud});
  QJRValue json(R"({"name":"extra","width":60,"height":30,"layerElements":[)"
                R"({"type":"Instance","instanceObjectIndex":1,"flexAnchor":"BottomRight"}]})");
  QJRValue tree = Result(s_createNode, self, other, {&json});
  QJRValue at(1.0);
  Result(s_insertChild, self, other, {&root, &tree, &at});
}

void MarkerCreate(CInstance*, CInstance*) { ++s_markerCreates; }

int s_frame = 0;

// "type" of each element the root's struct lists under its second node.
std::string ListedElements(CInstance* self, CInstance* other) {
  QJRValue hud("HUD");
  QJRValue root = Result(s_layerNode, self, other, {&hud});
  QJRValue written = Result(s_nodeStruct, self, other, {&root});
  if (written.Kind() != VALUE_OBJECT || written.pObj == nullptr) return "no struct";
  const RValue* nodes = written.pObj->FindValue("nodes");
  if (nodes == nullptr || nodes->Kind() != VALUE_ARRAY || nodes->pRefArray->m_length < 2) return "no nodes";
  const RValue& second = nodes->pRefArray->m_Array[1];
  const RValue* elements = second.Kind() == VALUE_OBJECT ? second.pObj->FindValue("layerElements") : nullptr;
  if (elements == nullptr || elements->Kind() != VALUE_ARRAY) return "none";
  std::string types;
  for (int i = 0; i < elements->pRefArray->m_length; ++i) {
    const RValue& element = elements->pRefArray->m_Array[i];
    const RValue* type = element.Kind() == VALUE_OBJECT ? element.pObj->FindValue("type") : nullptr;
    types += std::string(types.empty() ? "" : ",") + (type != nullptr ? RValue_StringText(type) : "?");
  }
  return types;
}

void ProbeGuiEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeGuiEnd");
  if (++s_frame != 2) return;
  int w = kWidth, h = kHeight, format = 0;
  uint8_t* bytes = Graphics::GrabScreenRect(kWidth, kHeight, 0, 0, &w, &h, &format);
  if (bytes == nullptr || w != kWidth || h != kHeight) {
    std::printf("%sno window pixels\n", kPrefix);
  } else {
    // The window's rows may come back bottom row first: both are printed.
    for (const NamedPoint& point : kPoints) {
      uint32_t top = 0, bottom = 0;
      std::memcpy(&top, bytes + (size_t(point.y) * kWidth + size_t(point.x)) * 4, 4);
      std::memcpy(&bottom, bytes + (size_t(kHeight - 1 - point.y) * kWidth + size_t(point.x)) * 4, 4);
      std::printf("%s%s %08x %08x\n", kPrefix, point.name, top, bottom);
    }
  }
  QJ_MEM_FREE(bytes);
  QJRValue marker(1.0), first(0.0);
  const int markers = int(Result(s_instanceNumber, self, other, {&marker}).asReal());
  const CInstance* instance =
      markers > 0 ? CInstance::Find(int(Result(s_instanceFind, self, other, {&marker, &first}).asReal()))
                  : nullptr;
  std::printf("%smarkers %d creates %d at %g %g listed %s\n", kPrefix, markers, s_markerCreates,
              instance != nullptr ? double(instance->i_x) : -1.0,
              instance != nullptr ? double(instance->i_y) : -1.0, ListedElements(self, other).c_str());
  std::fflush(stdout);
  Result(s_gameEnd, self, other, {});
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kRoomCreate], RoomCreate),
                       CompiledEvent(kCodeNames[kMarkerCreate], MarkerCreate),
                       CompiledEvent(kCodeNames[kProbeGuiEnd], ProbeGuiEnd));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
