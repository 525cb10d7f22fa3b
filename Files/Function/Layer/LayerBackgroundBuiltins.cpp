// Background elements for scripts: finding, creating, destroying, changing
// and reading them. Their settings live in the element's own background
// record; a setter reads its value only once a background with its record is
// found, so a bad value on a missing element raises nothing.
#include <strings.h>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerElementFields.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Sprite/Sprite.h"

namespace {

// Has the signature that SetRecordField and GetRecordField expect of a finder. The downcast rests
// on the kind check inside LayerElementArgument, which lets only background elements through. An
// element without a record also gives null, so callers have a single case to test.
CBackKZ2* Background(RValue* arguments) {
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return nullptr;
  auto* element = static_cast<CLayerBackgroundElement*>(
      LayerElementArgument(room, arguments, 0, eLayerElementType_Background));
  return element != nullptr ? element->m_pBackground : nullptr;
}

}  // namespace

// The field and the reader must agree on type, because SetRecordField deduces one Field type from
// both: a float field needs QJGetFloat, and a mismatch does not compile. The result stays -1 on
// success too, so layer_background_xscale(id, 2) stores 2 and still answers -1.
#define BACKGROUND_SETTER(handler, name, field, reader)                                                 \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                  \
    SetRecordField(result, count, arguments, CountNamedIs, name, Background, &CBackKZ2::field, reader); \
  }
// There are two different failure answers: -1 with a script error for a wrong count, and the
// `missing` value, without an error, when no background is found.
#define BACKGROUND_GETTER(handler, name, field, missing)                                                 \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                   \
    GetRecordField(result, count, arguments, CountNamedIs, name, Background, &CBackKZ2::field, missing); \
  }

// In the record, `index` is the sprite and `imageIndex` the frame, so "get_sprite" reads the first
// and "get_index" the second. Setting the sprite writes `index` alone: the frame is neither reset
// nor wrapped to the new sprite.
BACKGROUND_SETTER(F_LayerBackgroundVisible, "layer_background_visible", visible, QJGetBool)
BACKGROUND_SETTER(F_LayerBackgroundHtiled, "layer_background_htiled", htiled, QJGetBool)
BACKGROUND_SETTER(F_LayerBackgroundVtiled, "layer_background_vtiled", vtiled, QJGetBool)
BACKGROUND_SETTER(F_LayerBackgroundStretch, "layer_background_stretch", stretch, QJGetBool)
BACKGROUND_SETTER(F_LayerBackgroundXscale, "layer_background_xscale", xscale, QJGetFloat)
BACKGROUND_SETTER(F_LayerBackgroundYscale, "layer_background_yscale", yscale, QJGetFloat)
BACKGROUND_SETTER(F_LayerBackgroundBlend, "layer_background_blend", blend, QJGetInt32)
BACKGROUND_SETTER(F_LayerBackgroundAlpha, "layer_background_alpha", alpha, QJGetFloat)
BACKGROUND_SETTER(F_LayerBackgroundSpeed, "layer_background_speed", imageSpeed, QJGetFloat)
BACKGROUND_SETTER(F_LayerBackgroundSprite, "layer_background_sprite", index, QJGetInt32)
BACKGROUND_GETTER(F_LayerBackgroundGetVisible, "layer_background_get_visible", visible, 1.0)
BACKGROUND_GETTER(F_LayerBackgroundGetSprite, "layer_background_get_sprite", index, -1.0)
BACKGROUND_GETTER(F_LayerBackgroundGetHtiled, "layer_background_get_htiled", htiled, 0.0)
BACKGROUND_GETTER(F_LayerBackgroundGetVtiled, "layer_background_get_vtiled", vtiled, 0.0)
BACKGROUND_GETTER(F_LayerBackgroundGetStretch, "layer_background_get_stretch", stretch, 0.0)
BACKGROUND_GETTER(F_LayerBackgroundGetXscale, "layer_background_get_xscale", xscale, 1.0)
BACKGROUND_GETTER(F_LayerBackgroundGetYscale, "layer_background_get_yscale", yscale, 1.0)
BACKGROUND_GETTER(F_LayerBackgroundGetAlpha, "layer_background_get_alpha", alpha, 0.0)
BACKGROUND_GETTER(F_LayerBackgroundGetIndex, "layer_background_get_index", imageIndex, -1.0)
BACKGROUND_GETTER(F_LayerBackgroundGetSpeed, "layer_background_get_speed", imageSpeed, 0.0)

#undef BACKGROUND_SETTER
#undef BACKGROUND_GETTER

// The colour is stored as all 32 bits and answered unsigned.
void F_LayerBackgroundGetBlend(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Three answers are possible: -1 for a wrong count, 0 for a missing background, and otherwise
  // the colour. The cast to unsigned comes before the conversion to a real, so a stored -1 is
  // answered as 4294967295.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_background_get_blend")) return;
  SetRealResult(result, 0.0);
  if (CBackKZ2* back = Background(arguments)) SetRealResult(result, static_cast<uint32_t>(back->blend));
}

void F_LayerBackgroundIndex(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_background_index")) return;
  CBackKZ2* back = Background(arguments);
  if (back == nullptr) return;
  // Wraps by the frame count of the sprite the background has now: with 4 frames, 5 becomes 1. A
  // script that changes both should therefore set the sprite first. The result remains -1 here as
  // well.
  back->imageIndex = fwrap(QJGetFloat(arguments, 1), static_cast<float>(_GetSpriteFrames(back->index)));
}

// The background the layer record brought, named as its layer: one made at
// run time has no name and is never found.
void F_LayerBackgroundGetId(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_background_get_id")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr || layer->m_pName == nullptr) return;
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    // Elements without a name are skipped before strcasecmp, which must not be given null.
    if (e->m_pName == nullptr || strcasecmp(e->m_pName, layer->m_pName) != 0) continue;
    // The first element with the layer's name ends the search whatever its kind. If a sprite
    // element of that name comes before the background, the answer is -1.
    if (e->m_type == eLayerElementType_Background) SetRealResult(result, e->m_id);
    return;
  }
}

void F_LayerBackgroundExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Answers 0 for every failure, a wrong count included, where the neighbouring handlers use -1.
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_background_exists")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // Searches the given layer and not the whole room, so a background that sits on another layer
  // counts as not existing.
  CLayerElementBase* element = CLayerManager::GetElementFromID(layer, QJGetInt32(arguments, 1));
  if (element != nullptr && element->m_type == eLayerElementType_Background) SetRealResult(result, 1.0);
}

void F_LayerBackgroundCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_background_create")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  // Also reached when there is no target room, since LayerArgument answers null for a null room;
  // both cases raise the same error.
  if (layer == nullptr) {
    QJError("layer_background_create() - could not find specified layer in current room");
    return;
  }
  CLayerBackgroundElement* element = CLayerManager::GetNewBackgroundElement();
  // The record, its sprite and colour, and the id are all set before the element joins the layer,
  // so the calls below receive a filled-in element. The sprite index is stored as given.
  element->m_pBackground = new CBackKZ2();
  element->m_pBackground->index = QJGetInt32(arguments, 1);
  // All 32 bits set; "layer_background_get_blend" reads this back as 4294967295.
  element->m_pBackground->blend = static_cast<int32_t>(0xFFFFFFFFu);
  // The element takes the counter's current value and leaves the next one for the following
  // element: with the counter at 7, the id is 7 and the counter becomes 8.
  element->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, element, false);
  // A template gets its run-time side when the room is entered.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, element);
  // A plain number and not a handle; it is the id the other background built-ins take as their
  // element argument.
  SetRealResult(result, element->m_id);
}

// Any element kind: the id alone names what goes.
void F_LayerBackgroundDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_background_destroy")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  // The result stays -1 whether or not an element had that id.
  CLayerManager::RemoveElement(room, QJGetInt32(arguments, 0), true, false);
}
