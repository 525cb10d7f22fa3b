// Text elements: measured with the element's font, and stretched by scaling
// (a wrapped text re-wraps within its frame instead).
#include <cmath>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/RefTypes.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Support/NumberCasts.h"
#include "Files/UILayer/UILayerElementStructs.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerSerialise.h"

namespace kz::uilayer {

namespace {

// Looks the element up again on each call instead of keeping a pointer, so an element that has
// gone from the room, or an id that now names another type, gives null and the callers do nothing.
CLayerTextElement* TextElement(int32_t id) {
  if (id == -1) return nullptr;
  CLayerElementBase* element = CLayerManager::GetElementFromID(Run_Room, id);
  if (element == nullptr || element->m_type != eLayerElementType_Text) return nullptr;
  return static_cast<CLayerTextElement*>(element);
}

}  // namespace

void UILayerTextItem::create_element(CLayer* layer, bool) {
  // A set element_id means the element was already made, so a repeated call changes nothing.
  if (element_id != -1 || layer == nullptr || Run_Room == nullptr) return;
  const TextRecord& t = params.text;
  CLayerTextElement* element = CLayerManager::GetNewTextElement();
  element->m_x = t.x;
  element->m_y = t.y;
  element->m_fontIndex = t.font;
  element->m_xscale = t.xscale;
  element->m_yscale = t.yscale;
  element->m_angle = t.angle;
  // The colour word splits into its low 24 bits for the blend and its top byte for alpha:
  // 0x80FFFFFF gives blend 0xFFFFFF and alpha 128/255, about 0.5.
  element->m_blend = int32_t(t.colour & 0xFFFFFF);
  element->m_alpha = float(t.colour >> 24) / 255.0f;
  element->m_xorigin = t.xorigin;
  element->m_yorigin = t.yorigin;
  // The element gets its own copies of the text and name, apart from the strings in params.
  element->m_pText = qj_strdup(t.text.c_str());
  element->m_alignment = t.alignment;
  element->m_charSpacing = t.charSpacing;
  element->m_lineSpacing = t.lineSpacing;
  element->m_frameW = t.frameWidth;
  element->m_frameH = t.frameHeight;
  element->m_wrap = t.wrap;
  element->m_pName = t.name.empty() ? nullptr : qj_strdup(t.name.c_str());
  element->m_order = creation_order;
  CLayerManager::AddNewElement(Run_Room, layer, element, true);
  element_id = element->m_id;
}

// Measures from the record, not from the live element, so a scale set by an earlier position call
// does not feed into the next measurement. Without a live element the size is 0 by 0.
YGSize UILayerTextItem::calc_base_text_size() const {
  if (TextElement(element_id) == nullptr) return YGSize{0, 0};
  const TextRecord& t = params.text;
  // The current font is shared drawing state, so it is put back before returning.
  const int saved = GR_Text_Get_Font();
  GR_Text_Set_Font(t.font);
  int separation = -1;
  // Line separation is the font height plus the record's spacing, cut to a whole number: 20 and
  // 2.7 give 22. Without a font it stays -1.
  if (const CFontKZ* font = Font_Data(t.font))
    separation = SaturatingTruncToInt32(double(font->TextHeight(nullptr)) + double(t.lineSpacing));
  YGSize size;
  // Wrapped text is measured inside its frame width and left unscaled. Other text gets the largest
  // int as its width limit, and its scales are applied here, so callers receive a size that
  // already contains them.
  if (t.wrap) {
    const int frame = SaturatingTruncToInt32(double(t.frameWidth));
    size.width = float(GR_Text_Width(t.text.c_str(), separation, frame));
    size.height = float(GR_Text_Height(t.text.c_str(), separation, frame));
  } else {
    size.width = float(GR_Text_Width(t.text.c_str(), separation, 0x7FFFFFFF)) * t.xscale;
    size.height = float(GR_Text_Height(t.text.c_str(), separation, 0x7FFFFFFF)) * t.yscale;
  }
  GR_Text_Set_Font(saved);
  return size;
}

YGSize UILayerTextItem::measure_item(YGNodeConstRef node, float width, float height) const {
  const YGSize base = calc_base_text_size();
  const InstanceFlexProperties& props = params.props;
  if (params.text.wrap || !props.stretchKeepAspect || !(props.stretchWidth || props.stretchHeight))
    return base;
  // Written as negated comparisons so that NaN is turned away along with zero and negative sizes,
  // which a negative scale produces; the ratio below needs both sides positive.
  if (!(base.width > 0.0f) || !(base.height > 0.0f) || node == nullptr) return base;
  // The style's units say which way the size is fixed; the sizes themselves
  // are the available ones the layout passes.
  const float r = base.width / base.height;
  const bool autoWidth = YGNodeStyleGetWidth(node).unit == YGUnitAuto;
  const bool autoHeight = YGNodeStyleGetHeight(node).unit == YGUnitAuto;
  if (autoWidth && autoHeight) return base;
  // Only the automatic side is derived from the ratio; the other reports its base size. With a
  // base of 200 by 50 the ratio is 4, so an available height of 100 gives a width of 400.
  if (autoWidth) return YGSize{std::fabs(height * r), base.height};
  return YGSize{base.width, std::fabs(width / r)};
}

void UILayerTextItem::position(const Rect& rect, const Rect& clip, bool clipped) {
  CLayerTextElement* element = TextElement(element_id);
  if (element == nullptr) return;
  const TextRecord& t = params.text;
  const InstanceFlexProperties& props = params.props;
  const YGSize base = calc_base_text_size();
  if (t.wrap || !(props.stretchWidth || props.stretchHeight)) {
    // Puts the record's scales back, undoing whatever an earlier stretch left on the element.
    element->m_xscale = t.xscale;
    element->m_yscale = t.yscale;
  } else if (base.width > 0.0f && base.height > 0.0f) {
    float tw = 0, th = 0;
    StretchTarget(props, base.width, base.height, RectWidth(rect), RectHeight(rect), tw, th);
    // The base size already includes the record's scale, hence the multiplication by it: a base
    // width of 200 at scale 2 stretched to 300 gives 300 * 2 / 200 = 3. Keeping the aspect sets
    // both scales even when one direction stretches.
    if (props.stretchWidth || props.stretchKeepAspect) element->m_xscale = tw * t.xscale / base.width;
    if (props.stretchHeight || props.stretchKeepAspect) element->m_yscale = th * t.yscale / base.height;
  }
  const Point at = translate_element_position(rect, t.x, t.y, props);
  element->m_x = at.x;
  element->m_y = at.y;
  // The frame is held in unscaled units, so the rectangle is divided by the scale just set: 300
  // wide at scale 3 gives a frame of 100. A zero scale falls back to the record's frame.
  element->m_frameW =
      props.stretchWidth && element->m_xscale != 0.0f ? RectWidth(rect) / element->m_xscale : t.frameWidth;
  element->m_frameH =
      props.stretchHeight && element->m_yscale != 0.0f ? RectHeight(rect) / element->m_yscale : t.frameHeight;
  if (clipped) SetClipRect(element, clip.left, clip.top, clip.right, clip.bottom);
}

// Writes the record's values, so scales, positions and frames worked out by position do not show
// up here. The elementId is -1 until create_element has run.
void UILayerTextItem::serialise(RValue& out) const {
  QJObjectBase* object = FLEXPANEL_NewStruct(&out);
  const TextRecord& t = params.text;
  object->Add("type", "Text", MEMBER_DEFAULT);
  AddInt(object, "elementId", element_id);
  AddInt(object, "elementOrder", creation_order);
  SerialiseFlexProperties(object, params.props);
  AddRef(object, "textFontIndex", REFTYPE_FONT, t.font);
  AddReal(object, "textOffsetX", t.x);
  AddReal(object, "textOffsetY", t.y);
  AddReal(object, "textScaleX", t.xscale);
  AddReal(object, "textScaleY", t.yscale);
  AddReal(object, "textAngle", t.angle);
  // The whole word goes out with its alpha byte, as a signed number: 0xFFFFFFFF is written as -1.
  AddInt(object, "textColour", int32_t(t.colour));
  AddReal(object, "textOriginX", t.xorigin);
  AddReal(object, "textOriginY", t.yorigin);
  object->Add("textText", t.text.c_str(), MEMBER_DEFAULT);
  AddInt(object, "textAlignment", t.alignment);
  AddReal(object, "textCharacterSpacing", t.charSpacing);
  AddReal(object, "textLineSpacing", t.lineSpacing);
  AddReal(object, "textFrameWidth", t.frameWidth);
  AddReal(object, "textFrameHeight", t.frameHeight);
  object->Add("textWrap", t.wrap, MEMBER_DEFAULT);
}

}  // namespace kz::uilayer
