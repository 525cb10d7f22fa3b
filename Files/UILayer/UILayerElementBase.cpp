// What the element kinds share: removal of the runtime object, the kind
// dispatch, the stretch rule and clip rectangles.
#include <algorithm>

#include "Files/Code/GCObjectContainer.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/UILayer/UILayerElements.h"

namespace kz::uilayer {

// An element_id of -1 means no runtime object was recorded, and without a running room there is
// nothing to remove it from. The root released last is the one ReadElementStruct added, so
// parameters that carry variables may be made into one element only.
UILayerElement::~UILayerElement() {
  if (element_id != -1 && Run_Room != nullptr)
    CLayerManager::RemoveElement(Run_Room, element_id, false, true);
  if (params.variables != nullptr) RemoveGlobalObject(params.variables);
}

// Text is the fallback: a kind other than the three named ones, FlexPanel included, gives a text
// item.
std::unique_ptr<UILayerElement> UILayer_MakeElement(const ElementParams& params) {
  switch (params.kind) {
    case NodeType::Instance:
      return std::make_unique<UILayerInstance>(params);
    case NodeType::Sequence:
      return std::make_unique<UILayerSequenceGraphic>(params);
    case NodeType::Sprite:
      return std::make_unique<UILayerSpriteGraphic>(params);
    default:
      return std::make_unique<UILayerTextItem>(params);
  }
}

// Both edges belong to the rectangle, hence the 1: left 10 and right 19 make a width of 10.
float RectWidth(const Rect& r) { return r.right - r.left + 1.0f; }
float RectHeight(const Rect& r) { return r.bottom - r.top + 1.0f; }

void StretchTarget(const InstanceFlexProperties& props, float nw, float nh, float rw, float rh, float& tw,
                   float& th) {
  tw = props.stretchWidth ? rw : nw;
  th = props.stretchHeight ? rh : nh;
  // A natural size without area has no ratio to keep.
  if (!props.stretchKeepAspect || !(nw > 0.0f) || !(nh > 0.0f)) return;
  // For a natural 100 x 50 the ratio is 2. Stretching both axes into 300 x 100 gives 200 x 100,
  // and into 100 x 100 gives 100 x 50. Stretching only the width to 300 gives 300 x 150.
  const float r = nw / nh;
  if (props.stretchWidth && props.stretchHeight) {
    if (tw > r * th)
      tw = r * th;
    else
      th = tw / r;
  } else if (props.stretchWidth) {
    th = tw / r;
  } else if (props.stretchHeight) {
    tw = r * th;
  }
}

float* ClipRectOf(CLayerElementBase* element) {
  if (element->m_pClipRect == nullptr) element->m_pClipRect = new float[4]{0, 0, 0, 0};
  return element->m_pClipRect;
}

void SetClipRect(CLayerElementBase* element, float left, float top, float right, float bottom) {
  float* clip = ClipRectOf(element);
  clip[0] = left;
  clip[1] = top;
  clip[2] = right;
  clip[3] = bottom;
}

}  // namespace kz::uilayer
