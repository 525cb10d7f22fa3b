// Text elements for scripts: finding, creating, destroying, changing and
// reading them. As for the other element kinds, a setter reads its value
// only once the element is found and is a text element, so a bad value (or
// a font out of range) on a missing element raises nothing.
#include <strings.h>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Font/FontTable.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Layer/LayerArguments.h"
#include "Files/Function/Layer/LayerElementFields.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"

namespace {

// Turns argument 0 into a text element, or null when there is no target room or no match. Null
// tells the callers to write nothing and leave the default result. The cast is unchecked and
// relies on the text type asked for in the same call. The exists and destroy handlers do their own
// lookups and do not come through here.
CLayerTextElement* TextElementArgument(RValue* arguments) {
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return nullptr;
  return static_cast<CLayerTextElement*>(LayerElementArgument(room, arguments, 0, eLayerElementType_Text));
}

// A font reference or a plain number naming a font slot; outside the table
// the reader raises its invalid-reference error.
int32_t TextFontArgument(RValue* arguments, int index) {
  // Font_Number() is asked on each call rather than kept, so the limit follows the current size of
  // the font table.
  return QJGetRef(arguments, index, REFTYPE_FONT, Font_Number(), nullptr);
}

// The private copy is made before the old text goes, so a text replaced by
// itself survives. Text that lives in the loaded game file is never freed.
void ReplaceElementText(CLayerTextElement* element, const char* text) {
  // Null is stored as an empty string of its own, so m_pText is not left null by a replacement.
  char* copy = qj_strdup(text != nullptr ? text : "");
  if (element->m_pText != nullptr && !MemoryInWad(element->m_pText)) qj_free(element->m_pText);
  // From here the element owns the copy, and the next replacement frees it with qj_free. Whatever
  // else is put in m_pText must therefore be a block qj_free accepts, or lie in the loaded game
  // file.
  element->m_pText = copy;
}

}  // namespace

// Serves the fields that take a plain float. Font, text, blend, wrap and the packed alignment need
// another reader or extra steps, so they have handlers of their own further down.
#define TEXT_FLOAT_SETTER(handler, name, field)                                        \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) { \
    SetRecordField(result, count, arguments, CountNamedIs, name, TextElementArgument,  \
                   &CLayerTextElement::field, QJGetFloat);                             \
  }
// The fallback goes in per field, so a missing element reads like a plain one: scales and alpha 1,
// offsets, angle and spacings 0, frame sizes -1. Alpha differs here from the sprite getter, whose
// fallback is 0.
#define TEXT_FLOAT_GETTER(handler, name, field, missing)                               \
  void handler(RValue& result, CInstance*, CInstance*, int count, RValue* arguments) { \
    GetRecordField(result, count, arguments, CountNamedIs, name, TextElementArgument,  \
                   &CLayerTextElement::field, missing);                                \
  }

// The setters and getters cover the same twelve fields, so a new float field needs a line in both
// groups. No range is applied in these lines to alpha, scale or frame size.
TEXT_FLOAT_SETTER(F_LayerTextX, "layer_text_x", m_x)
TEXT_FLOAT_SETTER(F_LayerTextY, "layer_text_y", m_y)
TEXT_FLOAT_SETTER(F_LayerTextAngle, "layer_text_angle", m_angle)
TEXT_FLOAT_SETTER(F_LayerTextXscale, "layer_text_xscale", m_xscale)
TEXT_FLOAT_SETTER(F_LayerTextYscale, "layer_text_yscale", m_yscale)
TEXT_FLOAT_SETTER(F_LayerTextAlpha, "layer_text_alpha", m_alpha)
TEXT_FLOAT_SETTER(F_LayerTextXorigin, "layer_text_xorigin", m_xorigin)
TEXT_FLOAT_SETTER(F_LayerTextYorigin, "layer_text_yorigin", m_yorigin)
TEXT_FLOAT_SETTER(F_LayerTextCharspacing, "layer_text_charspacing", m_charSpacing)
TEXT_FLOAT_SETTER(F_LayerTextLinespacing, "layer_text_linespacing", m_lineSpacing)
TEXT_FLOAT_SETTER(F_LayerTextFramew, "layer_text_framew", m_frameW)
TEXT_FLOAT_SETTER(F_LayerTextFrameh, "layer_text_frameh", m_frameH)
TEXT_FLOAT_GETTER(F_LayerTextGetX, "layer_text_get_x", m_x, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetY, "layer_text_get_y", m_y, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetXscale, "layer_text_get_xscale", m_xscale, 1.0)
TEXT_FLOAT_GETTER(F_LayerTextGetYscale, "layer_text_get_yscale", m_yscale, 1.0)
TEXT_FLOAT_GETTER(F_LayerTextGetAngle, "layer_text_get_angle", m_angle, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetAlpha, "layer_text_get_alpha", m_alpha, 1.0)
TEXT_FLOAT_GETTER(F_LayerTextGetXorigin, "layer_text_get_xorigin", m_xorigin, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetYorigin, "layer_text_get_yorigin", m_yorigin, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetCharspacing, "layer_text_get_charspacing", m_charSpacing, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetLinespacing, "layer_text_get_linespacing", m_lineSpacing, 0.0)
TEXT_FLOAT_GETTER(F_LayerTextGetFramew, "layer_text_get_framew", m_frameW, -1.0)
TEXT_FLOAT_GETTER(F_LayerTextGetFrameh, "layer_text_get_frameh", m_frameH, -1.0)

#undef TEXT_FLOAT_SETTER
#undef TEXT_FLOAT_GETTER

void F_LayerTextGetId(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Stays the answer for a wrong count, a missing layer, an unknown name and a name held first by
  // another kind of element.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_get_id")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  const char* name = QJGetString(arguments, 1);
  // The first element of that name answers, whatever its kind.
  for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext) {
    // Elements may have no name, and strcasecmp may not see a null pointer, so that test stands on
    // the left of the ||. Upper and lower case compare as equal.
    if (e->m_pName == nullptr || strcasecmp(e->m_pName, name) != 0) continue;
    // A sprite named "title" ahead of a text named "title" ends the search with -1, since the
    // return below does not depend on the kind.
    if (e->m_type == eLayerElementType_Text) SetRealResult(result, e->m_id);
    return;
  }
}

void F_LayerTextExists(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_exists")) return;
  CLayer* layer = LayerArgument(LayerTargetRoom(), arguments, 0);
  if (layer == nullptr) return;
  // Looks on the one layer only; a text element elsewhere in the room answers 0. The id may belong
  // to another kind of element, so the type is tested afterwards.
  CLayerElementBase* element = CLayerManager::GetElementFromID(layer, QJGetInt32(arguments, 1));
  if (element != nullptr && element->m_type == eLayerElementType_Text) SetRealResult(result, 1.0);
}

void F_LayerTextCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  // LayerCountIs is given the finished message, where CountNamedIs is given just the built-in's
  // name.
  if (!LayerCountIs(argumentCount, 5, "layer_textitem_create() - wrong number of arguments")) return;
  CRoom* room = LayerTargetRoom();
  CLayer* layer = LayerArgument(room, arguments, 0);
  // Tested before the other arguments are read, so with a missing layer the script hears of the
  // layer and not of a bad font.
  if (layer == nullptr) {
    QJError("layer_textitem_create() - could not find specified layer in current room\n");
    return;
  }
  // The arguments are read before an element is taken, so a refused font
  // leaves nothing half made.
  const int32_t font = TextFontArgument(arguments, 3);
  // Scripts pass layer, x, y, font, text; only the font, which can be refused for its range, is
  // read out of that order.
  const float x = QJGetFloat(arguments, 1);
  const float y = QJGetFloat(arguments, 2);
  const char* text = QJGetString(arguments, 4);
  // No argument is read from this point on, so a bad value can no longer interrupt the work on the
  // new element.
  CLayerTextElement* element = CLayerManager::GetNewTextElement();
  element->m_fontIndex = font;
  element->m_x = x;
  element->m_y = y;
  // The element gets its own copy, made by qj_strdup because ReplaceElementText will later release
  // it with qj_free. The text is set directly here, as a new element has no earlier text to give
  // up.
  element->m_pText = qj_strdup(text != nullptr ? text : "");
  // The counter is shared with the sprite and tile elements, so an id is not reused between kinds.
  // It is stepped after the read: 41 goes to this element and 42 waits for the next.
  element->m_id = CLayerManager::m_CurrentElementID++;
  CLayerManager::AddElementToLayer(room, layer, element, false);
  // The target room can be one other than the running room. Run-time data is built at once only
  // for the running room, and only after the element is on its layer.
  if (room == Run_Room) CLayerManager::BuildElementRuntimeData(room, layer, element);
  SetRealResult(result, element->m_id);
}

// Any element kind: the id alone names what goes.
void F_LayerTextDestroy(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The result is not touched again, so -1 does not tell a script whether anything was removed.
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_destroy")) return;
  CRoom* room = LayerTargetRoom();
  if (room == nullptr) return;
  CLayerManager::RemoveElement(room, QJGetInt32(arguments, 0), true, false);
}

void F_LayerTextBlend(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_blend")) return;
  // The blend is kept in signed form; F_LayerTextGetBlend turns it back to unsigned when it is
  // read.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    element->m_blend = QJGetInt32(arguments, 1);
}

void F_LayerTextFont(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_font")) return;
  // The font argument is resolved before the store, so a refused font leaves the element with the
  // one it had.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    element->m_fontIndex = TextFontArgument(arguments, 1);
}

void F_LayerTextText(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_text")) return;
  // A null string needs no test here, because ReplaceElementText stores it as empty text.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    ReplaceElementText(element, QJGetString(arguments, 1));
}

void F_LayerTextHalign(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_halign")) return;
  if (CLayerTextElement* element = TextElementArgument(arguments)) {
    // Only the low byte of the argument counts: 257 becomes 1 and -1 becomes 255, so a large value
    // cannot spill into the vertical byte.
    const uint32_t h = uint32_t(QJGetInt32(arguments, 1)) & 0xFFu;
    // The alignment packs horizontal in bits 0-7 and vertical in bits 8-15. Only the low byte is
    // replaced: 0x0201 with a new value of 0 becomes 0x0200. The work is done unsigned to keep
    // sign bits out of the masks.
    element->m_alignment = int32_t((uint32_t(element->m_alignment) & ~0xFFu) | h);
  }
}

// Bits 16-31 are dropped with the new vertical alignment.
void F_LayerTextValign(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_valign")) return;
  if (CLayerTextElement* element = TextElementArgument(arguments)) {
    const uint32_t v = uint32_t(QJGetInt32(arguments, 1)) & 0xFFu;
    // Rebuilt from two bytes alone: 0x00050102 with a new value of 2 becomes 0x0202, keeping the
    // horizontal 2 and losing the 5. F_LayerTextHalign, by contrast, keeps those upper bits.
    element->m_alignment = int32_t((v << 8) | (uint32_t(element->m_alignment) & 0xFFu));
  }
}

void F_LayerTextWrap(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 2, "layer_text_wrap")) return;
  // The answer stays -1 even when the wrap flag has been changed.
  if (CLayerTextElement* element = TextElementArgument(arguments)) element->m_wrap = QJGetBool(arguments, 1);
}

void F_LayerTextGetBlend(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_blend")) return;
  // 16777215 is 0xFFFFFF, white, and is what a missing element reads as; -1 is left for a wrong
  // argument count.
  SetRealResult(result, 16777215.0);
  // Going through uint32_t makes a stored -1 read as 4294967295 rather than as a negative number.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    SetRealResult(result, double(uint32_t(element->m_blend)));
}

void F_LayerTextGetFont(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_font")) return;
  if (CLayerTextElement* element = TextElementArgument(arguments)) {
    // The result already holds the fallback 0, so it is released before the font reference is
    // written over it. A found element answers a reference, a missing one the plain number 0.
    FREE_RValue(&result);
    RValue_SetRef(&result, REFTYPE_FONT, element->m_fontIndex);
  }
}

void F_LayerTextGetText(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_text")) return;
  // An element can hold a null text if none was ever given to it; scripts then see an empty
  // string. A missing element answers the number 0, so the two cases can be told apart.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    SetStringResult(result, element->m_pText != nullptr ? element->m_pText : "");
}

namespace {

// Used by the two alignment getters to answer a 32-bit integer where the fallback before it was a
// real. The old value is released first, as in F_LayerTextGetFont.
void SetTextInt32Result(RValue& result, int32_t number) {
  FREE_RValue(&result);
  RValue_SetInt32(&result, number);
}

}  // namespace

void F_LayerTextGetHalign(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_halign")) return;
  // The mask leaves out the vertical byte and whatever lies above it: 0x0201 answers 1.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    SetTextInt32Result(result, element->m_alignment & 0xFF);
}

void F_LayerTextGetValign(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, 0.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_valign")) return;
  // The mask comes after the shift, so bits from 16 up and any copied sign bits fall away: 0x0201
  // answers 2.
  if (CLayerTextElement* element = TextElementArgument(arguments))
    SetTextInt32Result(result, (element->m_alignment >> 8) & 0xFF);
}

void F_LayerTextGetWrap(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1.0);
  if (!CountNamedIs(argumentCount, 1, "layer_text_get_wrap")) return;
  // A missing element reads the same as one that does not wrap; only a wrong count answers -1.
  SetRealResult(result, 0.0);
  if (CLayerTextElement* element = TextElementArgument(arguments))
    SetRealResult(result, element->m_wrap ? 1.0 : 0.0);
}
