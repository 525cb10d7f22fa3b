// Sequence and sprite elements.
#include <algorithm>
#include <cmath>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/Compare.h"
#include "Files/Code/RefTypes.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/UILayer/UILayerElementStructs.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerSerialise.h"

namespace kz::uilayer {

namespace {

// The size of a sequence: the two reals the data file keeps after its
// volume are its width and height.
bool SequenceSize(int index, float& width, float& height) {
  // width and height are written only on success, so callers start them at 0 and must test the
  // result before dividing by them.
  const CSequence* sequence = g_SequenceManager.GetSequenceFromID(index);
  if (sequence == nullptr) return false;
  width = sequence->extra[0];
  height = sequence->extra[1];
  return true;
}

// The runner element of the id when it is of the kind, else null.
template <class T>
T* RunnerElement(int32_t id, int type) {
  // Looking the id up on each call means no element pointer is held between layouts. The type test
  // has to precede the static_cast, which would otherwise turn an element of another kind into T
  // without any check.
  if (id == -1) return nullptr;
  CLayerElementBase* element = CLayerManager::GetElementFromID(Run_Room, id);
  if (element == nullptr || element->m_type != type) return nullptr;
  return static_cast<T*>(element);
}

// An empty name becomes a null pointer, not an empty string.
char* NameCopy(const std::string& name) { return name.empty() ? nullptr : qj_strdup(name.c_str()); }

}  // namespace

// Sequences.

void UILayerSequenceGraphic::create_element(CLayer* layer, bool) {
  // An element_id other than -1 means the runner element exists, so a second call does nothing.
  // With no layer or no running room the id stays at -1, and a later call can still create the
  // element.
  if (element_id != -1 || layer == nullptr || Run_Room == nullptr) return;
  const AssetRecord& a = params.asset;
  CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
  element->m_sequenceIndex = a.index;
  element->m_headPosition = a.headOrFrame;
  element->m_speedType = a.speedType;
  element->m_scaleX = a.xscale;
  element->m_scaleY = a.yscale;
  // The fit in position() works on the unrotated width and height, so either stretch flag drops
  // the record's angle. serialise() still reports the recorded one.
  element->m_angle = params.props.stretchWidth || params.props.stretchHeight ? 0.0f : a.angle;
  // The colour packs alpha into its top byte and the blend into the low 24 bits: 0x80FF0000 gives
  // blend 0xFF0000 and alpha 128 / 255, about 0.5.
  element->m_imageBlend = a.colour & 0xFFFFFF;
  element->m_imageAlpha = float(a.colour >> 24) / 255.0f;
  element->m_x = a.x;
  element->m_y = a.y;
  element->m_playbackSpeed = a.imageSpeed;
  element->m_pName = NameCopy(a.name);
  element->m_order = creation_order;
  CLayerManager::AddNewElement(Run_Room, layer, element, true);
  // Taken after the element has joined the layer; position() finds the element again through this
  // id alone.
  element_id = element->m_id;
}

// The natural size, without the record's scale and whatever space is on offer; the container's
// measure function does the limiting. A missing sequence measures 0 x 0.
YGSize UILayerSequenceGraphic::measure_item(YGNodeConstRef, float, float) const {
  float width = 0, height = 0;
  if (!SequenceSize(params.asset.index, width, height)) return YGSize{0, 0};
  return YGSize{width, height};
}

void UILayerSequenceGraphic::position(const Rect& rect, const Rect& clip, bool clipped) {
  auto* element = RunnerElement<CLayerSequenceElement>(element_id, eLayerElementType_Sequence);
  if (element == nullptr) return;
  const AssetRecord& a = params.asset;
  // The record's x and y are offsets from the anchor point. Starting from the record and not from
  // element->m_x keeps repeated layouts from adding up.
  const Point at = translate_element_position(rect, a.x, a.y, params.props);
  element->m_x = at.x;
  element->m_y = at.y;
  float nw = 0, nh = 0;
  // The natural size becomes a divisor below, so a missing sequence or a size of zero leaves the
  // element's scale as it was.
  if ((params.props.stretchWidth || params.props.stretchHeight) && SequenceSize(a.index, nw, nh) && nw > 0 &&
      nh > 0) {
    float tw = 0, th = 0;
    StretchTarget(params.props, nw, nh, RectWidth(rect), RectHeight(rect), tw, th);
    // Scale is target over natural size: a sequence 200 wide with a target of 300 gets 1.5. The
    // record's own scale plays no part once stretching applies.
    element->m_scaleX = tw / nw;
    element->m_scaleY = th / nh;
  }
  if (clipped) SetClipRect(element, clip.left, clip.top, clip.right, clip.bottom);
}

void UILayerSequenceGraphic::serialise(RValue& out) const {
  // The values come from the loaded record, not from the runner element, so positions and scales
  // set by a layout do not show up here.
  QJObjectBase* object = FLEXPANEL_NewStruct(&out);
  const AssetRecord& a = params.asset;
  object->Add("type", "Sequence", MEMBER_DEFAULT);
  AddInt(object, "elementId", element_id);
  SerialiseFlexProperties(object, params.props);
  AddInt(object, "elementOrder", creation_order);
  AddRef(object, "sequenceIndex", REFTYPE_SEQUENCE, a.index);
  AddReal(object, "sequenceOffsetX", a.x);
  AddReal(object, "sequenceOffsetY", a.y);
  AddReal(object, "sequenceScaleX", a.xscale);
  AddReal(object, "sequenceScaleY", a.yscale);
  // The cast makes colours with an alpha of 128 or more negative: 0xFFFFFFFF is reported as -1.
  AddInt(object, "sequenceColour", int32_t(a.colour));
  AddReal(object, "sequenceImageSpeed", a.imageSpeed);
  AddInt(object, "sequenceSpeedType", a.speedType);
  AddReal(object, "sequenceHeadPosition", a.headOrFrame);
  AddReal(object, "sequenceAngle", a.angle);
}

// Sprites.

void UILayerSpriteGraphic::create_element(CLayer* layer, bool) {
  if (element_id != -1 || layer == nullptr || Run_Room == nullptr) return;
  const AssetRecord& a = params.asset;
  CLayerSpriteElement* element = CLayerManager::GetNewSpriteElement();
  element->m_spriteIndex = a.index;
  // The record shares one field between both kinds: a starting frame here, a head position for
  // sequences.
  element->m_imageIndex = a.headOrFrame;
  element->m_sequencePos = a.headOrFrame;
  element->m_imageSpeed = a.imageSpeed;
  element->m_speedType = a.speedType;
  element->m_scaleX = a.xscale;
  element->m_scaleY = a.yscale;
  element->m_angle = params.props.stretchWidth || params.props.stretchHeight ? 0.0f : a.angle;
  element->m_imageBlend = a.colour & 0xFFFFFF;
  element->m_imageAlpha = float(a.colour >> 24) / 255.0f;
  element->m_x = a.x;
  element->m_y = a.y;
  element->m_pName = NameCopy(a.name);
  element->m_tileX = params.props.tileHorizontal;
  element->m_tileY = params.props.tileVertical;
  element->m_order = creation_order;
  CLayerManager::AddNewElement(Run_Room, layer, element, true);
  // Returning here leaves element_id at -1, so position() skips this sprite and a later call may
  // try again.
  if (element->m_id == -1) {
    dbg_csol->Output("Attempting to add a sprite element with an index of -1\n");
    return;
  }
  element_id = element->m_id;
}

// Unlike a sequence, a sprite is measured with the record's scale applied: 64 x 32 at scales 2 and
// 0.5 gives 128 x 16. A missing sprite measures 0 x 0.
YGSize UILayerSpriteGraphic::measure_item(YGNodeConstRef, float, float) const {
  const CSprite* sprite = Sprite_Data(params.asset.index);
  if (sprite == nullptr) return YGSize{0, 0};
  const AssetRecord& a = params.asset;
  const float w = float(sprite->i_width) * a.xscale;
  const float h = float(sprite->i_height) * a.yscale;
  // Written as a negated test so that a NaN angle also takes the unrotated size instead of
  // spreading into the layout.
  if (!(std::fabs(a.angle) > g_KZLMathEpsilon)) return YGSize{w, h};
  // The box of the rectangle turned about the scaled origin.
  const double radians = double(a.angle) * 3.1415927410125732 / -180.0;
  // The angle was negated above, so with y growing downwards a positive angle turns the box
  // counter-clockwise: at 90 degrees c is 0 and s is -1, and the corner (w, 0) about a zero origin
  // lands on (0, -w).
  const double c = std::cos(radians), s = std::sin(radians);
  const double ox = double(sprite->i_xorigin) * a.xscale, oy = double(sprite->i_yorigin) * a.yscale;
  // Starting values beyond any real coordinate, so the first corner replaces all four.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  const double corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  for (const auto& corner : corners) {
    const double dx = corner[0] - ox, dy = corner[1] - oy;
    const double x = ox + dx * c - dy * s, y = oy + dx * s + dy * c;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // A 10 x 20 box turned 90 degrees about (0, 0) spans x 0 to 20 and y -10 to 0, and so measures
  // 21 x 11.
  return YGSize{float(maxX - minX + 1.0), float(maxY - minY + 1.0)};
}

void UILayerSpriteGraphic::position(const Rect& rect, const Rect& clip, bool clipped) {
  auto* element = RunnerElement<CLayerSpriteElement>(element_id, eLayerElementType_Sprite);
  if (element == nullptr) return;
  const AssetRecord& a = params.asset;
  const InstanceFlexProperties& props = params.props;
  const Point at = translate_element_position(rect, a.x, a.y, props);
  element->m_x = at.x;
  element->m_y = at.y;
  const CSprite* sprite = Sprite_Data(a.index);
  if ((props.stretchWidth || props.stretchHeight) && sprite != nullptr && sprite->i_width > 0 &&
      sprite->i_height > 0) {
    const float sw = float(sprite->i_width), sh = float(sprite->i_height);
    float tw = 0, th = 0;
    // The target is worked out from the scaled size but divided by the raw one, because the
    // element's scale multiplies the raw sprite: 50 pixels at xscale 2 with a target of 300 end up
    // at scale 6, not 3.
    StretchTarget(props, sw * a.xscale, sh * a.yscale, RectWidth(rect), RectHeight(rect), tw, th);
    element->m_scaleX = tw / sw;
    element->m_scaleY = th / sh;
  }
  // Left, top, width and height, not right and bottom. Filled in on every layout, whether or not
  // the sprite tiles.
  element->m_tiling[0] = rect.left;
  element->m_tiling[1] = rect.top;
  element->m_tiling[2] = RectWidth(rect);
  element->m_tiling[3] = RectHeight(rect);
  if (clipped) {
    float left = clip.left, right = clip.right, top = clip.top, bottom = clip.bottom;
    // A tiled axis repeats the sprite, so it must also stop at the element's own rectangle: 10 to
    // 109 inside a clip of 0 to 79 leaves 10 to 79. An axis that does not tile keeps the
    // container's clip and may overhang the rectangle.
    if (props.tileHorizontal) {
      left = std::max(rect.left, clip.left);
      right = std::min(rect.right, clip.right);
    }
    if (props.tileVertical) {
      top = std::max(rect.top, clip.top);
      bottom = std::min(rect.bottom, clip.bottom);
    }
    SetClipRect(element, left, top, right, bottom);
  } else if (props.tileHorizontal || props.tileVertical) {
    // No container clips, but the repeats still need an end: tiled axes take the element's
    // rectangle, the other axis the clip handed down, which is then still the layer's whole
    // rectangle.
    SetClipRect(element, props.tileHorizontal ? rect.left : clip.left,
                props.tileVertical ? rect.top : clip.top, props.tileHorizontal ? rect.right : clip.right,
                props.tileVertical ? rect.bottom : clip.bottom);
  }
}

void UILayerSpriteGraphic::serialise(RValue& out) const {
  QJObjectBase* object = FLEXPANEL_NewStruct(&out);
  const AssetRecord& a = params.asset;
  object->Add("type", "Sprite", MEMBER_DEFAULT);
  SerialiseFlexProperties(object, params.props);
  AddInt(object, "elementOrder", creation_order);
  AddRef(object, "spriteIndex", REFTYPE_SPRITE, a.index);
  AddReal(object, "spriteOffsetX", a.x);
  AddReal(object, "spriteOffsetY", a.y);
  AddReal(object, "spriteScaleX", a.xscale);
  AddReal(object, "spriteScaleY", a.yscale);
  AddInt(object, "spriteColour", int32_t(a.colour));
  AddReal(object, "spriteImageSpeed", a.imageSpeed);
  AddInt(object, "spriteSpeedType", a.speedType);
  AddReal(object, "spriteImageIndex", a.headOrFrame);
  AddReal(object, "spriteAngle", a.angle);
  AddInt(object, "elementId", element_id);
}

}  // namespace kz::uilayer
