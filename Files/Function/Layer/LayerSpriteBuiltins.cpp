// Sprite elements for scripts: finding, creating, destroying, changing and
// reading them. A setter reads its value only once the element is found, so
// a bad value on a missing element raises nothing.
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
#include "Files/Sprite/SpriteTable.h"

namespace {

// Common way from argument 0 to a sprite element for the setters, the getters and the change
// handlers below. With no target room it answers null before an argument is read, and callers then
// leave their default result alone. The static_cast checks nothing itself: it leans on the sprite
// type passed to LayerElementArgument, so the constant and the cast must change together.
CLayerSpriteElement* SpriteElement(RValue* arguments) {
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return nullptr;
  return static_cast<CLayerSpriteElement*>(
      LayerElementArgument(room, arguments, 0, eLayerElementType_Sprite));
}

}  // namespace

// The lookup and the reader are handed to SetRecordField as functions, not as finished values;
// that is what allows the value to be read after the element has been found.
#define SPRITE_FLOAT_SETTER(handler, name, field)                                                            \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                       \
    SetRecordField(result, count, arguments, CountNamedIs, name, SpriteElement, &CLayerSpriteElement::field, \
                   QJGetFloat);                                                                              \
  }
// The fallback is a parameter because it differs by field: -1 for the image index, 1 for the two
// scales, 0 for the others.
#define SPRITE_FLOAT_GETTER(handler, name, field, missing)                                                   \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) {                       \
    GetRecordField(result, count, arguments, CountNamedIs, name, SpriteElement, &CLayerSpriteElement::field, \
                   missing);                                                                                 \
  }

// There is a getter for m_imageIndex but no plain setter in this list: writing it may also have to
// move the sequence position, so F_LayerSpriteIndex goes through _SetLayerSpriteImageIndex
// instead.
SPRITE_FLOAT_SETTER(F_LayerSpriteSpeed, "layer_sprite_speed", m_imageSpeed)
SPRITE_FLOAT_SETTER(F_LayerSpriteXscale, "layer_sprite_xscale", m_scaleX)
SPRITE_FLOAT_SETTER(F_LayerSpriteYscale, "layer_sprite_yscale", m_scaleY)
SPRITE_FLOAT_SETTER(F_LayerSpriteAngle, "layer_sprite_angle", m_angle)
SPRITE_FLOAT_SETTER(F_LayerSpriteAlpha, "layer_sprite_alpha", m_imageAlpha)
SPRITE_FLOAT_SETTER(F_LayerSpriteX, "layer_sprite_x", m_x)
SPRITE_FLOAT_SETTER(F_LayerSpriteY, "layer_sprite_y", m_y)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetIndex, "layer_sprite_get_index", m_imageIndex, -1.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetSpeed, "layer_sprite_get_speed", m_imageSpeed, 0.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetXscale, "layer_sprite_get_xscale", m_scaleX, 1.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetYscale, "layer_sprite_get_yscale", m_scaleY, 1.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetAngle, "layer_sprite_get_angle", m_angle, 0.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetAlpha, "layer_sprite_get_alpha", m_imageAlpha, 0.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetX, "layer_sprite_get_x", m_x, 0.0)
SPRITE_FLOAT_GETTER(F_LayerSpriteGetY, "layer_sprite_get_y", m_y, 0.0)

#undef SPRITE_FLOAT_SETTER
#undef SPRITE_FLOAT_GETTER

void F_LayerSpriteGetId(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The failure answer is stored first, so each early return below leaves -1 in place.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_sprite_get_id")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  // The first element of that name answers, whatever its kind.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    // The null test must come first, as strcasecmp may not be given a null pointer. Case is
    // ignored, so "Tree" finds "tree", and unnamed elements are passed over.
    if (e->m_pName == nullptr || strcasecmp(e->m_pName, name) != 0) continue;
    // The return stands outside this test on purpose: if a text element named "hero" comes before
    // a sprite named "hero", the search ends at the text element and the answer stays -1.
    if (e->m_type == eLayerElementType_Sprite) SetRealResult(result, e->m_id);
    return;
  }
}

void F_LayerSpriteExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_sprite_exists")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // The search covers the given layer, not the room, so the id of a sprite on another layer
  // answers 0. The lookup does not filter by kind, hence the type test that follows.
  CLayerElementBase* element = CLayerManager::GetElementFromID(layer, QJGetInt32(arguments, 1));
  if (element != nullptr && element->m_type == eLayerElementType_Sprite) SetRealResult(result, 1.0);
}

void F_LayerSpriteCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 4, "layer_sprite_create")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  if (layer == nullptr) {
    // The finders above stay silent about a missing layer; creating on one raises an error.
    QJError("layer_sprite_create() - could not find specified layer in current room\n");
    return;
  }
  CLayerSpriteElement* element = CLayerManager::GetNewSpriteElement();
  // Scripts pass layer, x, y, sprite, so the sprite index is argument 3. It is stored without a
  // look at the sprite table.
  element->m_spriteIndex = QJGetInt32(arguments, 3);
  element->m_x = QJGetFloat(arguments, 1);
  element->m_y = QJGetFloat(arguments, 2);
  // One counter serves sprite, text and tile elements alike: if it stands at 100, this sprite gets
  // 100 and the next element created, of whichever kind, gets 101. The id is set before the layer
  // manager is handed the element.
  element->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, element, false);
  // A template gets its run-time side when the room is entered.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, element);
  SetRealResult(result, element->m_id);
}

// Any element kind: the id alone names what goes.
void F_LayerSpriteDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Nothing later writes the result, so a script reads -1 after a successful removal too.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_sprite_destroy")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayerManager::RemoveElement(room, QJGetInt32(arguments, 0), true, false);
}

// Swaps the sprite index and nothing else. The image index and sequence position stay as they
// were, so an index of 7 is still 7 after a change to a sprite with fewer frames. The answer is -1
// whether or not an element was found.
void F_LayerSpriteChange(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_sprite_change")) return;
  if (CLayerSpriteElement* element = SpriteElement(arguments))
    element->m_spriteIndex = QJGetInt32(arguments, 1);
}

void F_LayerSpriteIndex(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_sprite_index")) return;
  if (CLayerSpriteElement* element = SpriteElement(arguments))
    _SetLayerSpriteImageIndex(element, QJGetFloat(arguments, 1));
}

void F_LayerSpriteBlend(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_sprite_blend")) return;
  // The cast keeps the 32 bits and drops the sign, so -1 is stored as 0xFFFFFFFF.
  if (CLayerSpriteElement* element = SpriteElement(arguments))
    element->m_imageBlend = static_cast<uint32_t>(QJGetInt32(arguments, 1));
}

void F_LayerSpriteGetSprite(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_sprite_get_sprite")) return;
  if (CLayerSpriteElement* element = SpriteElement(arguments)) SetRealResult(result, element->m_spriteIndex);
}

void F_LayerSpriteGetBlend(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_sprite_get_blend")) return;
  // From here on the fallback is 0: a wrong argument count answers -1, a missing element 0.
  SetRealResult(result, 0.0);
  if (CLayerSpriteElement* element = SpriteElement(arguments)) SetRealResult(result, element->m_imageBlend);
}

// A sprite whose embedded sequence has a sprite-frames track counts its
// image index in keyframes; the head position is the matching time. Other
// sprites store the index as given, and the next step wraps it.
void _SetLayerSpriteImageIndex(CLayerSpriteElement* element, float index) {
  CSprite* sprite = Sprite_Data(element->m_spriteIndex);
  const int keyframes = Sprite_SequenceKeyframeCount(sprite);
  // This test also keeps a zero length away from fwrap below.
  if (keyframes <= 0) {
    element->m_imageIndex = index;
    return;
  }
  // With 8 keyframes, an index of 10 wraps to 2. The wrap comes first because the position lookup
  // needs an index that names an existing keyframe.
  const float wrapped = fwrap(index, static_cast<float>(keyframes));
  float position = 0.0f;
  // If no position is found for the keyframe, the head stays where it was, yet the image index
  // below still changes.
  if (Sprite_SequenceFramePosition(sprite, wrapped, &position)) element->m_sequencePos = position;
  // The wrapped value is kept, not the one given, so a script that set 10 on 8 keyframes reads
  // back 2.
  element->m_imageIndex = wrapped;
}
