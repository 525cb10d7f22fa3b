// A layer's visibility, offsets, scrolling speeds, scripts and shader.
// Layers of type 2 and 4 carry a UI layer: the offset built-ins move and read
// the UI layer's own offsets, and showing one lays it out at once.
#include "Files/Base/Console.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Instance.h"
#include "Files/Room/LayerManager.h"
#include "Files/UILayer/UILayerTree.h"

namespace {

// The common start: the initial result, the count checked ("<name>() - wrong
// number of arguments"), then the layer of argument 0 (null when none).
CLayer* CheckedLayer(RValue& result, double initial, int argumentCount, RValue* arguments, int expected,
                     const char* name) {
  // The result is set before any check, so a wrong count or a missing layer leaves the script with
  // the initial value.
  SetRealResult(result, initial);
  // Null stands for a wrong count as well as for a missing layer. A caller that wants to log only
  // the missing layer must test the count again.
  if (!CountNamedIs(argumentCount, expected, name)) return nullptr;
  return LayerArgument(LayerTargetRoom(), arguments, 0);
}

// The offset a layer built-in moves: a room layer's own, or the x or y
// offset of a UI layer's layout (null for a UI layer with no UI layer).
float* OffsetField(CLayer* layer, float CLayer::*field) {
  // A room layer gives the address of whichever member was passed in, so the caller can read or
  // write through it without knowing the kind of layer.
  if (!layer->IsGuiLayer()) return &(layer->*field);
  kz::uilayer::UILayer* ui = UILayers_Get_By_Layer(layer);
  if (ui == nullptr) return nullptr;
  // For a UI layer, any member other than m_xoffset leads to the y offset. Only the two offset
  // members may therefore be passed in here.
  return field == &CLayer::m_xoffset ? &ui->xoffset_ref() : &ui->yoffset_ref();
}

// Shared by the setters for offsets and speeds. With offset true the target may lie in the UI
// layer; with false it is always the member of the CLayer itself. The result is -1 even when the
// value was stored.
void SetField(RValue& result, int argumentCount, RValue* arguments, const char* name, float CLayer::*field,
              bool offset) {
  CLayer* layer = CheckedLayer(result, -1.0, argumentCount, arguments, 2, name);
  if (layer == nullptr) return;
  float* target = offset ? OffsetField(layer, field) : &(layer->*field);
  // The value argument is read only when there is somewhere to put it, so a UI layer with no
  // layout data is left without any conversion of the argument.
  if (target != nullptr) *target = QJGetFloat(arguments, 1);
}

// The reading twin of SetField, with the same choice of target. A result of 0 can be the stored
// value, but also a wrong count, a missing layer or a UI layer without layout data.
void GetField(RValue& result, int argumentCount, RValue* arguments, const char* name, float CLayer::*field,
              bool offset) {
  CLayer* layer = CheckedLayer(result, 0.0, argumentCount, arguments, 1, name);
  if (layer == nullptr) return;
  const float* source = offset ? OffsetField(layer, field) : &(layer->*field);
  if (source != nullptr) SetRealResult(result, *source);
}

// Stores the script through the layer's own setter, which may refuse it; in that case nothing
// further is done.
void SetScript(RValue& result, int argumentCount, RValue* arguments, const char* name, bool begin) {
  CLayer* layer = CheckedLayer(result, -1.0, argumentCount, arguments, 2, name);
  if (layer == nullptr) return;
  const bool stored = begin ? layer->SetBeginScript(&arguments[1]) : layer->SetEndScript(&arguments[1]);
  if (!stored) return;
  // The test looks at the value the setter stored, not at the argument. An object or an index such
  // as 5 calls for the shared instance, while -1 does not. The object test comes first, so an
  // object is never converted to a number.
  const RValue* value = begin ? &layer->m_beginScript : &layer->m_endScript;
  // Scripts given by index run on the shared instance, made here once.
  if (value->Kind() == VALUE_OBJECT || INT32_RValue(value) >= 0) CLayerManager::GetScriptInstance();
}

// The result begins as a script reference of -1, which is what the script gets for a wrong count
// or a missing layer.
void GetScript(RValue& result, int argumentCount, RValue* arguments, const char* name, bool begin) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_SCRIPT, -1);
  if (!CountNamedIs(argumentCount, 1, name)) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // The placeholder reference is released before the stored value is copied over it.
  FREE_RValue(&result);
  COPY_RValue(&result, begin ? &layer->m_beginScript : &layer->m_endScript);
}

// Goes through the whole list and calls Activate or Deactivate on each attached instance. It does
// not rely on active instances standing before deactivated ones, so there is no early stop.
void ChangeInstances(CLayer* layer, bool activate) {
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_type != eLayerElementType_Instance) continue;
    CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
    if (instance == nullptr) continue;
    if (activate)
      instance->Activate();
    else
      instance->Deactivate();
  }
}

}  // namespace

void F_LayerSetVisible(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CLayer* layer = CheckedLayer(result, -1.0, argumentCount, arguments, 2, "layer_set_visible");
  if (layer == nullptr) {
    // CheckedLayer also returns null for a wrong count, which has been reported by then. The test
    // keeps a second, misleading line off the console.
    if (argumentCount == 2)
      dbg_csol->Output("layer_set_visible() - could not find specified layer in current room\n");
    return;
  }
  const bool visible = QJGetBool(arguments, 1);
  layer->m_visible = visible;
  // For an ordinary layer the flag is all there is to change. Only UI layers go on to switch their
  // instances.
  if (!layer->IsGuiLayer()) return;
  // A UI layer shown is laid out at once, as when it was created.
  if (visible) UILayers_LayoutLayer(UILayers_Get_By_Layer(layer));
  // Runs for showing and hiding alike, and after the layout when showing, so the instances are
  // activated on a layer that is already laid out.
  ChangeInstances(layer, visible);
}

// A result of 0 means hidden, but also a missing layer or a wrong count; the console line tells a
// missing layer apart.
void F_LayerGetVisible(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CLayer* layer = CheckedLayer(result, 0.0, argumentCount, arguments, 1, "layer_get_visible");
  if (layer == nullptr) {
    if (argumentCount == 1)
      dbg_csol->Output("layer_get_visible() - could not find specified layer in current room\n");
    return;
  }
  SetRealResult(result, layer->m_visible ? 1.0 : 0.0);
}

// The final true sends the offset built-ins through OffsetField, so on a UI layer they act on its
// layout and leave the CLayer member alone.
void F_LayerX(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetField(r, n, a, "layer_x", &CLayer::m_xoffset, true);
}
void F_LayerY(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetField(r, n, a, "layer_y", &CLayer::m_yoffset, true);
}
void F_LayerGetX(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetField(r, n, a, "layer_get_x", &CLayer::m_xoffset, true);
}
void F_LayerGetY(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetField(r, n, a, "layer_get_y", &CLayer::m_yoffset, true);
}
// The speeds pass false: they are kept in the CLayer for every kind of layer, and UI layers have
// no separate place for them here.
void F_LayerHspeed(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetField(r, n, a, "layer_hspeed", &CLayer::m_hspeed, false);
}
void F_LayerVspeed(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetField(r, n, a, "layer_vspeed", &CLayer::m_vspeed, false);
}
void F_LayerGetHspeed(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetField(r, n, a, "layer_get_hspeed", &CLayer::m_hspeed, false);
}
void F_LayerGetVspeed(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetField(r, n, a, "layer_get_vspeed", &CLayer::m_vspeed, false);
}

// The root node of the UI layer of that name; undefined when there is none.
void F_LayerGetFlexpanelNode(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetUndefinedResult(result);
  if (!LayerCountIs(argumentCount, 1, "layer_get_flexpanel_node() - wrong number of arguments")) return;
  // The argument is taken as a name only, and the search goes through the UI layers, not the
  // layers of the target room. Layer ids are not looked up here.
  const char* name = QJGetString(arguments, 0);
  kz::uilayer::UILayer* ui = name != nullptr ? UILayers_Get_By_Name(name) : nullptr;
  if (ui == nullptr) return;
  // The undefined result is released before the handle takes its place.
  FREE_RValue(&result);
  FLEXPANEL_MakeHandle(&result, FLEXPANEL_Get_Index(ui->get_flexpanel_node()));
}

void F_LayerScriptBegin(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetScript(r, n, a, "layer_script_begin", true);
}
void F_LayerScriptEnd(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  SetScript(r, n, a, "layer_script_end", false);
}
void F_LayerGetScriptBegin(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetScript(r, n, a, "layer_get_script_begin", true);
}
void F_LayerGetScriptEnd(RValue& r, CInstance*, CInstance*, int n, RValue* a) {
  GetScript(r, n, a, "layer_get_script_end", false);
}

// The result stays -1 when the shader is stored, so it does not tell a script whether the call
// worked.
void F_LayerShader(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  CLayer* layer = CheckedLayer(result, -1.0, argumentCount, arguments, 2, "layer_shader");
  if (layer != nullptr) layer->m_shaderID = QJGetInt32(arguments, 1);
}

void F_LayerGetShader(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_SHADER, -1);
  if (!LayerCountIs(argumentCount, 1, "layer_get_shader() - wrong number of arguments")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // A stored shader id of -1 gives the same reference as a missing layer.
  RValue_SetRef(&result, REFTYPE_SHADER, layer->m_shaderID);
}
