/*
 * Draws the current room's layers from back to front, each between its effect calls, shader and
 * scripts. DrawRoomLayers hands each element to the function registered for its kind in g_drawers,
 * which starts empty and is filled by LayerDraw_Reset. The steps that open and close a layer are
 * shared with the draw event walks. SetLayerView keeps the previous viewport and camera view in
 * the layer itself and RestoreLayerView reads them back, so the two have to be called in pairs.
 * Effects and shaders are reached through RoomDraw_Hooks and are left out when their hook is not
 * set.
 */
#include "Files/RoomDraw/LayerDraw.h"

#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/Setting.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/RoomDraw/RoomDrawHooks.h"
#include "Files/RoomDraw/TextItemDraw.h"
#include "Files/RoomDraw/TilemapDraw.h"
#include "Files/Script/Script.h"

namespace {

constexpr int kElementKinds = 10;  // kinds 1-9, slot 0 unused
constexpr int kLayerDrawEvent = 8;

ElementDrawer g_drawers[kElementKinds] = {};
// Without shaders a layer shader is ignored; said once.
bool g_shaderIgnoredTold = false;

// Releases a script's answer on every way out.
class LayerScriptAnswer {
 public:
  // Starting as undefined keeps the free in the destructor valid when the script wrote no answer.
  LayerScriptAnswer() { RValue_SetUndefined(&value); }
  ~LayerScriptAnswer() { FREE_RValue(&value); }
  // A copy would free the same answer a second time.
  LayerScriptAnswer(const LayerScriptAnswer&) = delete;
  LayerScriptAnswer& operator=(const LayerScriptAnswer&) = delete;
  RValue value;
};

// The shared instance stands on the layer while its script runs.
class OnLayerScope {
 public:
  OnLayerScope(CInstance* instance, int layerId) : m_instance(instance) {
    m_instance->i_flags |= INSTANCE_ON_LAYER;
    m_instance->i_layer = layerId;
  }
  ~OnLayerScope() {
    // Between scripts the shared instance belongs to no layer, so the flag goes and the layer
    // becomes -1 instead of returning to an earlier value.
    m_instance->i_flags &= ~uint32_t(INSTANCE_ON_LAYER);
    m_instance->i_layer = -1;
  }
  OnLayerScope(const OnLayerScope&) = delete;
  OnLayerScope& operator=(const OnLayerScope&) = delete;

 private:
  CInstance* m_instance;
};

// Compares values, not pointers, so neighbouring elements with equal clips share one scissor and
// need no flush between them.
bool SameClip(const float* a, const float* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// The scissor rectangle of a UI element's clip, in window pixels.
void ClipToScissor(const CLayer* layer, const float* clip, int out[4]) {
  float scaleX = 1, scaleY = 1;
  CCamera* camera = g_CM.GetActiveCamera();
  // Clips on these layers are in view units. A view 320 wide shown in a port 1280 wide scales them
  // by 4.
  if (layer->m_layerType == kLayerTypeUIView && camera != nullptr) {
    scaleX = float(g_ViewPortW) / camera->GetViewWidth();
    scaleY = float(g_ViewPortH) / camera->GetViewHeight();
  }
  float offsetX = 0, offsetY = 0;
  if (Run_Room != nullptr && Run_Room->m_enableViews) {
    offsetX = float(g_ViewPortX);
    offsetY = float(g_ViewPortY);
  }
  float x = clip[0] * scaleX + offsetX, y = clip[1] * scaleY + offsetY;
  // The right and bottom edges belong to the clip: 10 to 19 covers 19 - 10 + 1 = 10 units.
  float width = (clip[2] - clip[0] + 1) * scaleX, height = (clip[3] - clip[1] + 1) * scaleY;
  if (layer->m_layerType == kLayerTypeUIGui) {
    // Both corners go through the GUI view matrix, so the size picks up the GUI scale as well as
    // the position.
    const float x0 = gui_x_to_mouse_x(x, y), y0 = gui_y_to_mouse_y(x, y);
    const float x1 = gui_x_to_mouse_x(x + width, y + height), y1 = gui_y_to_mouse_y(x + width, y + height);
    x = x0, y = y0, width = x1 - x0, height = y1 - y0;
  }
  out[0] = int(x), out[1] = int(y), out[2] = int(width), out[3] = int(height);
}

void DrawLayerElements(const float rect[4], CLayer* layer, const int rememberedScissor[4]) {
  // The clip now in force, or null while the remembered scissor applies. Each change flushes
  // first, so geometry already queued is drawn under the scissor it was queued with.
  const float* clip = nullptr;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_pClipRect == nullptr) {
      if (clip != nullptr) {
        Graphics::Flush();
        Graphics::ScissorRect(rememberedScissor[0], rememberedScissor[1], rememberedScissor[2],
                              rememberedScissor[3]);
        clip = nullptr;
      }
    } else if (clip == nullptr || !SameClip(clip, e->m_pClipRect)) {
      int scissor[4];
      ClipToScissor(layer, e->m_pClipRect, scissor);
      Graphics::Flush();
      Graphics::ScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
      clip = e->m_pClipRect;
    }
    // A kind outside the table or without a drawer is skipped, but its clip has been applied by
    // then and the loop goes on.
    if (e->m_type > 0 && e->m_type < kElementKinds && g_drawers[e->m_type] != nullptr)
      g_drawers[e->m_type](rect, layer, e);
    if (e->m_type == eLayerElementType_Instance && layer->m_layerType == kLayerTypeRoom) {
      const CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
      // Deactivated instances lie behind the active ones, so nothing after the first is drawn.
      // Leaving by break still reaches the scissor restore below.
      if (instance != nullptr && instance->Is(INSTANCE_DEACTIVATED)) break;
    }
  }
  // Puts the remembered scissor back, so a clip on the last element does not carry over to the end
  // script or the next layer.
  if (clip == nullptr) return;
  Graphics::Flush();
  Graphics::ScissorRect(rememberedScissor[0], rememberedScissor[1], rememberedScissor[2],
                        rememberedScissor[3]);
}

}  // namespace

void DrawLayerBackgroundElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
void DrawLayerInstanceElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
void DrawLayerOldTilemapElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
void DrawLayerSpriteElement(const float rect[4], CLayer* layer, CLayerElementBase* element);
void DrawLayerTileElement(const float rect[4], CLayer* layer, CLayerElementBase* element);

// A null drawer takes a kind out of drawing; kinds outside 1 to 9 are ignored.
void LayerDraw_SetDrawer(int kind, ElementDrawer drawer) {
  if (kind > 0 && kind < kElementKinds) g_drawers[kind] = drawer;
}

ElementDrawer LayerDraw_Drawer(int kind) {
  return kind > 0 && kind < kElementKinds ? g_drawers[kind] : nullptr;
}

// Empties the whole table first, so drawers added by other modules are lost and have to be
// registered again after this call.
void LayerDraw_Reset() {
  g_shaderIgnoredTold = false;
  for (ElementDrawer& drawer : g_drawers) drawer = nullptr;
  g_drawers[eLayerElementType_Background] = DrawLayerBackgroundElement;
  g_drawers[eLayerElementType_Instance] = DrawLayerInstanceElement;
  g_drawers[eLayerElementType_OldTilemap] = DrawLayerOldTilemapElement;
  g_drawers[eLayerElementType_Sprite] = DrawLayerSpriteElement;
  g_drawers[eLayerElementType_Text] = DrawLayerTextElement;
  g_drawers[eLayerElementType_Tilemap] = DrawLayerTilemapElement;
  g_drawers[eLayerElementType_Tile] = DrawLayerTileElement;
}

void ExecuteLayerScript(int layerId, const RValue* script, int type, int subtype) {
  if (script == nullptr) return;
  // While the script runs, the current object holds the layer's id and the current event is the
  // one being drawn.
  Setting<int> object(Current_Object, layerId);
  Setting<int> eventType(Current_Event_Type, type);
  Setting<int> eventNumber(Current_Event_Number, subtype);
  LayerScriptAnswer answer;
  // A script held as an object is called with the camera manager's script instance and does not
  // use the shared layer instance. The callee is a local copy because the script is const here.
  if (script->Kind() == VALUE_OBJECT) {
    RValue callee = *script;
    Call_RValue(g_CM.GetScriptInstance(), answer.value, callee, 0, nullptr);
    return;
  }
  const int index = INT32_RValue(script);
  if (index == -1) return;
  CInstance* instance = CLayerManager::GetScriptInstance();
  OnLayerScope onLayer(instance, layerId);
  // An index below the base is a plain script number, so script 5 becomes the base plus 5; an id
  // already at or above the base passes unchanged.
  const int id = index < FUNCTION_ID_SCRIPT_BASE ? index + FUNCTION_ID_SCRIPT_BASE : index;
  Script_Perform(id, instance, instance, 0, &answer.value, nullptr);
}

// Does not look at m_effectEnabled; LayerEffectCall adds that test. A layer whose effect is
// undefined gets no call.
void ExecuteEffectFunction(CLayer* layer, const char* name, int type, int subtype) {
  if (layer == nullptr || name == nullptr) return;
  bool (*call)(CLayer*, const char*) = RoomDraw_Hooks().callLayerEffect;
  if (call == nullptr || layer->m_effect.Kind() == VALUE_UNDEFINED) return;
  Setting<int> object(Current_Object, layer->m_id);
  Setting<int> eventType(Current_Event_Type, type);
  Setting<int> eventNumber(Current_Event_Number, subtype);
  call(layer, name);
}

void LayerEffectCall(CLayer* layer, const char* name, int type, int subtype) {
  if (!layer->m_effectEnabled) return;
  ExecuteEffectFunction(layer, name, type, subtype);
}

void SetLayerShader(int shader) {
  if (shader == -1) return;
  if (RoomDraw_Hooks().setShader != nullptr) {
    RoomDraw_Hooks().setShader(shader);
    return;
  }
  if (g_shaderIgnoredTold) return;
  g_shaderIgnoredTold = true;
  dbg_csol->Output("Layer shader %d ignored: shaders are not available\n", shader);
}

void ResetLayerShader(int shader) {
  if (shader == -1 || RoomDraw_Hooks().resetShader == nullptr) return;
  RoomDraw_Hooks().resetShader();
}

// A forced depth replaces the depth of every layer, which then share one value.
void SetLayerDepth(const CLayer* layer) {
  GR_3D_Set_Depth(CLayerManager::m_ForceDepth ? CLayerManager::m_ForcedDepth : float(layer->m_depth));
}

// Draws a UI view layer in the view's own space: the camera keeps its size but moves to 0, 0, so
// an element at x 10 stays 10 units from the view's left edge wherever the camera is. Other layer
// types keep the view they have.
void SetLayerView(CLayer* layer) {
  if (layer->m_layerType != kLayerTypeUIView) return;
  layer->m_savedViewport[0] = g_ViewPortX;
  layer->m_savedViewport[1] = g_ViewPortY;
  layer->m_savedViewport[2] = g_ViewPortW;
  layer->m_savedViewport[3] = g_ViewPortH;
  CCamera* camera = g_CM.GetActiveCamera();
  if (camera != nullptr) {
    camera->Begin();
    camera->ApplyMatrices();
    layer->m_savedView[0] = camera->GetViewX();
    layer->m_savedView[1] = camera->GetViewY();
    layer->m_savedView[2] = camera->GetViewWidth();
    layer->m_savedView[3] = camera->GetViewHeight();
  }
  if (Run_Room == nullptr || !Run_Room->m_enableViews) return;
  if (Current_View < 0 || Current_View >= kRoomViewCount) return;
  const CViewKZ& view = Run_Room->m_Views[Current_View];
  // Ports are scaled to the display: with a scale of 1.5, a port 100 wide becomes 150 pixels.
  GR_D3D_Set_View_Port(int(float(view.xport) * g_DisplayScaleX), int(float(view.yport) * g_DisplayScaleY),
                       int(float(view.wport) * g_DisplayScaleX), int(float(view.hport) * g_DisplayScaleY));
  UpdateCamera(0.0f, 0.0f, layer->m_savedView[2], layer->m_savedView[3], 0.0f, camera);
}

void RestoreLayerView(CLayer* layer) {
  if (layer->m_layerType != kLayerTypeUIView) return;
  // SetLayerView changes the viewport only with views enabled, so only then is there one to put
  // back.
  if (Run_Room != nullptr && Run_Room->m_enableViews)
    GR_D3D_Set_View_Port(layer->m_savedViewport[0], layer->m_savedViewport[1], layer->m_savedViewport[2],
                         layer->m_savedViewport[3]);
  CCamera* camera = g_CM.GetActiveCamera();
  if (camera == nullptr) return;
  // Ends the Begin made in SetLayerView before the camera returns to its saved place. The saved
  // size is cut to whole units, so 320.5 comes back as 320.
  camera->End();
  UpdateCamera(layer->m_savedView[0], layer->m_savedView[1], std::trunc(layer->m_savedView[2]),
               std::trunc(layer->m_savedView[3]), 0.0f, camera);
}

void DrawRoomLayers(const float rect[4], int typeMask) {
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  int rememberedScissor[4];
  Graphics::GetScissorRect(rememberedScissor);
  // The copy keeps the rectangle the same for all layers even if a script changes the array the
  // caller passed.
  const float area[4] = {rect[0], rect[1], rect[2], rect[3]};
  // Deepest first: the list runs from the smallest depth, UI layers in front.
  for (CLayer* layer = room->m_pLayersLast; layer != nullptr; layer = layer->m_pPrev) {
    if (!layer->m_visible || (layer->m_layerType & typeMask) == 0) continue;
    SetLayerDepth(layer);
    SetLayerView(layer);
    LayerEffectCall(layer, "layer_begin", kLayerDrawEvent, 0);
    SetLayerShader(layer->m_shaderID);
    ExecuteLayerScript(layer->m_id, &layer->m_beginScript, kLayerDrawEvent, 0);
    DrawLayerElements(area, layer, rememberedScissor);
    ExecuteLayerScript(layer->m_id, &layer->m_endScript, kLayerDrawEvent, 0);
    ResetLayerShader(layer->m_shaderID);
    LayerEffectCall(layer, "layer_end", kLayerDrawEvent, 0);
    RestoreLayerView(layer);
  }
  // Draws what the last layer left queued before the caller changes any state.
  Graphics::Flush();
}
