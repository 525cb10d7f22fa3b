/*
 * Delivers one draw event to the instances of the current room, layer by layer. Both entry points
 * describe their walk in a DrawWalk and pass it to RunWalk, which stores the rectangle, checks the
 * event numbers and chooses between the quick path and the full walk. Either path opens a layer,
 * delivers to its instances and closes it again. The DrawWalk also carries the cleared state back,
 * which is how the pre-draw caller learns whether the target was cleared.
 */
#include "Files/RoomDraw/DrawEvents.h"

#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Graphics/DrawClear.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Option/Option.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/LayerDraw.h"

namespace {

// Masking with both flags and comparing with INSTANCE_VISIBLE tests two things at once: visible
// must be set and skip must be clear.
constexpr uint32_t kDrawEventMask = INSTANCE_EVENT_SKIP | INSTANCE_VISIBLE;
constexpr uint32_t kFirstInstanceUnusable = INSTANCE_MARKED | INSTANCE_DESTROYED;
constexpr int kAnyLayerType = -1;

// How one walk differs from the other.
struct DrawWalk {
  int type, subtype;
  int typeMask;       // kAnyLayerType: every visible layer
  bool viewAndDepth;  // layer views and depths (the draw walks, not the pre-draw)
  bool scripts;       // the layers' begin and end scripts
  bool clear;         // clear before the first event, once
  bool cleared = false;
};

bool Receives(const CInstance* instance, int type, int subtype) {
  return (instance->i_flags & kDrawEventMask) == INSTANCE_VISIBLE && instance->m_pObject != nullptr &&
         instance->m_pObject->HasEventRecursive(type, subtype);
}

// The clear waits for the first receiver, so a walk that reaches no instance leaves the target
// untouched and cleared stays false.
void Deliver(DrawWalk& walk, CInstance* instance) {
  if (walk.clear && !walk.cleared) {
    GR_Draw_Clear(WindowClearColour());
    walk.cleared = true;
  }
  Perform_Event(instance, instance, walk.type, walk.subtype);
}

bool MatchesWalk(const CLayer* layer, const DrawWalk& walk) {
  return layer->m_visible && (walk.typeMask == kAnyLayerType || (layer->m_layerType & walk.typeMask) != 0);
}

void OpenLayer(CLayer* layer, DrawWalk& walk) {
  if (walk.viewAndDepth) SetLayerView(layer);
  LayerEffectCall(layer, "layer_begin", walk.type, walk.subtype);
  SetLayerShader(layer->m_shaderID);
  if (walk.scripts) ExecuteLayerScript(layer->m_id, &layer->m_beginScript, walk.type, walk.subtype);
}

// Undoes OpenLayer in reverse order, so the end script still runs under the layer's shader and the
// end effect still sees the layer's view.
void CloseLayer(CLayer* layer, DrawWalk& walk) {
  if (walk.scripts) ExecuteLayerScript(layer->m_id, &layer->m_endScript, walk.type, walk.subtype);
  ResetLayerShader(layer->m_shaderID);
  LayerEffectCall(layer, "layer_end", walk.type, walk.subtype);
  if (walk.viewAndDepth) RestoreLayerView(layer);
}

// Room layers keep their active instance elements first, so their walk ends
// at the first element that is not one, or at a deactivated instance.
void WalkElements(CLayer* layer, DrawWalk& walk) {
  const bool roomLayer = layer->m_layerType == kLayerTypeRoom;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    if (e->m_type != eLayerElementType_Instance) {
      if (roomLayer) return;
      continue;
    }
    CInstance* instance = static_cast<CLayerInstanceElement*>(e)->m_pInstance;
    if (instance == nullptr) continue;
    if (roomLayer && instance->Is(INSTANCE_DEACTIVATED)) return;
    if (Receives(instance, walk.type, walk.subtype)) Deliver(walk, instance);
  }
}

void FullWalk(CRoom* room, DrawWalk& walk) {
  for (CLayer* layer = room->m_pLayersLast; layer != nullptr; layer = layer->m_pPrev) {
    if (!MatchesWalk(layer, walk)) continue;
    OpenLayer(layer, walk);
    // Set after the begin effect and script, so it replaces a depth they may have left behind.
    if (walk.viewAndDepth) SetLayerDepth(layer);
    WalkElements(layer, walk);
    CloseLayer(layer, walk);
  }
}

enum class QuickPath { Done, FullWalk };

bool FirstInstanceUsable(const CObjectKZ* object) {
  const InstanceListNode* head = object != nullptr ? object->m_Instances.head() : nullptr;
  return head != nullptr && head->item != nullptr && (head->item->i_flags & kFirstInstanceUnusable) == 0;
}

// No object answers the event, or one object with one live instance: that
// instance alone. Else the full walk decides.
QuickPath TryQuickPath(CRoom* room, DrawWalk& walk) {
  const int count = obj_numb_event[walk.type][walk.subtype];
  if (count < 1) return QuickPath::Done;
  const int32_t* objects = obj_has_event[walk.type][walk.subtype].objects;
  if (count > 1) {
    // One usable object is enough to need the full walk, which puts the receivers of several
    // objects in layer order.
    for (int i = 0; i < count; ++i)
      if (FirstInstanceUsable(Object_Data(objects[i]))) return QuickPath::FullWalk;
    return QuickPath::Done;
  }
  const CObjectKZ* object = Object_Data(objects[0]);
  if (!FirstInstanceUsable(object)) return QuickPath::Done;
  // Several instances may lie on different layers, and only the full walk visits those in order.
  if (object->m_Instances.head()->next != nullptr) return QuickPath::FullWalk;
  CInstance* instance = object->m_Instances.head()->item;
  CLayer* layer = CLayerManager::GetLayerFromID(room, instance->i_layer);
  if (layer == nullptr || !MatchesWalk(layer, walk)) return QuickPath::Done;
  OpenLayer(layer, walk);
  // Tested after the layer is opened, since the begin effect or script may change the instance's
  // flags; the layer is closed either way.
  if (Receives(instance, walk.type, walk.subtype)) {
    if (walk.viewAndDepth) SetLayerDepth(layer);
    Deliver(walk, instance);
  }
  CloseLayer(layer, walk);
  return QuickPath::Done;
}

void RunWalk(const float rect[4], DrawWalk& walk) {
  for (int i = 0; i < 4; ++i) g_roomExtents[i] = rect[i];
  CRoom* room = Run_Room;
  if (room == nullptr) return;
  // Both numbers index the event tables in TryQuickPath, so values outside them must stop here.
  if (walk.type < 0 || walk.type >= kEventListTypes || walk.subtype < 0 || walk.subtype >= kEventListSubtypes)
    return;
  // Once the shared instance exists, layers may have scripts to run even when no object answers
  // the event, so the quick path would skip them.
  const bool scriptInstance = CLayerManager::m_pScriptInstance != nullptr;
  if (!scriptInstance && TryQuickPath(room, walk) == QuickPath::Done) return;
  FullWalk(room, walk);
}

}  // namespace

unsigned WindowClearColour() { return option_windowcolor; }

void ExecuteDrawEvent(const float rect[4], int type, int subtype, int typeMask) {
  DrawWalk walk{type, subtype, typeMask, true, CLayerManager::m_pScriptInstance != nullptr, false};
  RunWalk(rect, walk);
}

bool ExecutePreDrawEvent(const float rect[4], int type, int subtype, bool clear) {
  DrawWalk walk{type, subtype, kAnyLayerType, false, true, clear};
  RunWalk(rect, walk);
  return walk.cleared;
}
