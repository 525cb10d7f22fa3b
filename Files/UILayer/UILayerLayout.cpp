// Laying UI layers out: yoga computes each node's box inside the pass's
// rectangle, then positioning hands every container and element its
// rectangle (inclusive: right = left + width - 1) and its clip rectangle.
// Containers with no child node measure themselves from their elements.
#include <algorithm>
#include <cfloat>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/GuiView.h"
#include "Files/Surface/Surface.h"
#include "Files/UILayer/UILayerTree.h"

namespace kz::uilayer {

void UILayerContainer::layout_prepare() {
  // Goes through the whole tree before yoga starts, because the calculation calls the measure
  // functions set here.
  visit_children([](UILayerFlexPanel& panel) { panel.layout_prepare(); });
  // Yoga refuses a measure function on a node with children, whether or not
  // they carry panels (a script may hang plain nodes under a panel).
  if (YGNodeGetChildCount(flexnode) == 0) {
    // Yoga keeps earlier measurements, so the node is marked dirty on each pass or a changed
    // element would keep its old size. Yoga allows this only on a leaf that has a measure
    // function, hence the order and its absence from the other branch.
    YGNodeSetMeasureFunc(flexnode, &UILayerContainer::measure_node);
    YGNodeMarkDirty(flexnode);
  } else {
    // A node that had no children in an earlier pass may still carry the function.
    YGNodeSetMeasureFunc(flexnode, nullptr);
  }
}

YGSize UILayerContainer::measure_node(YGNodeConstRef node, float width, YGMeasureMode width_mode,
                                      float height, YGMeasureMode height_mode) {
  const UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(node);
  // In the undefined mode the width passed in means nothing, so the elements are offered unlimited
  // space.
  const float availableWidth = width_mode == YGMeasureModeUndefined ? FLT_MAX : width;
  const float availableHeight = height_mode == YGMeasureModeUndefined ? FLT_MAX : height;
  // Elements share one box and do not flow, so each axis takes its own maximum: 100 x 20 and 40 x
  // 60 together need 100 x 60.
  float largestWidth = 0.0f, largestHeight = 0.0f;
  if (container != nullptr) {
    for (const auto& element : container->elements) {
      const YGSize size = element->measure_item(node, availableWidth, availableHeight);
      largestWidth = std::max(largestWidth, size.width);
      largestHeight = std::max(largestHeight, size.height);
    }
  }
  // For a largest size of 100 and a given 80, exactly and at most both return 80; at most with 150
  // returns 100, as does undefined.
  auto fit = [](float given, YGMeasureMode mode, float largest) {
    if (mode == YGMeasureModeExactly) return given;
    if (mode == YGMeasureModeAtMost) return std::min(given, largest);
    return largest;
  };
  return YGSize{fit(width, width_mode, largestWidth), fit(height, height_mode, largestHeight)};
}

void UILayerContainer::position(const Rect& rect, const Rect& clip, bool clipped) {
  Rect own;
  // Yoga's left and top are relative to the parent node, so each level adds its parent's
  // rectangle. With left 10 and width 100 the right edge is 109; a width of zero puts right one
  // below left.
  own.left = rect.left + YGNodeLayoutGetLeft(flexnode);
  own.top = rect.top + YGNodeLayoutGetTop(flexnode);
  own.right = own.left + YGNodeLayoutGetWidth(flexnode) - 1.0f;
  own.bottom = own.top + YGNodeLayoutGetHeight(flexnode) - 1.0f;
  last_rect = own;
  Rect childClip = clip;
  bool childClipped = clipped;
  if (clip_content) {
    // Clips are intersected on the way down, so a nested container can only narrow them.
    // Rectangles that do not meet leave right below left. The flag then stays set for everything
    // underneath.
    childClip.left = std::max(own.left, clip.left);
    childClip.top = std::max(own.top, clip.top);
    childClip.right = std::min(own.right, clip.right);
    childClip.bottom = std::min(own.bottom, clip.bottom);
    childClipped = true;
  }
  visit_children([&](UILayerFlexPanel& panel) { panel.position(own, childClip, childClipped); });
  for (auto& element : elements) element->place(own, childClip, childClipped);
}

void UILayer::layout(const Rect& rect, int passMask) {
  // The mask is compared for equality, not tested bit by bit, so a layer is laid out only in the
  // pass of its own type.
  if (layer == nullptr || !layer->m_visible || layer->m_layerType != passMask) return;
  layout_prepare();
  YGNodeCalculateLayout(flexnode, rect.right - rect.left, rect.bottom - rect.top, YGDirection(direction));
  // The offsets move the finished layout and do not change its size. The same rectangle goes down
  // as the clip, but unclipped, so it cuts nothing until a container clips or a sprite tiles.
  const Rect shifted{rect.left + xoffset, rect.top + yoffset, rect.right + xoffset, rect.bottom + yoffset};
  position(shifted, shifted, false);
}

Point UILayerElement::translate_element_position(const Rect& rect, float x, float y,
                                                 const InstanceFlexProperties& props) {
  // Adding 1 turns inclusive edges into a width: 10 to 109 has its centre at 60, while a right
  // anchor uses 109 itself.
  const float centreX = (rect.right - rect.left + 1.0f) * 0.5f + rect.left;
  const float centreY = (rect.bottom - rect.top + 1.0f) * 0.5f + rect.top;
  float ax = rect.left, ay = rect.top;
  // Numbered row by row from the top left: 0 to 2 top, 3 to 5 middle, 6 to 8 bottom.
  switch (props.anchor) {
    case 1:
      ax = centreX;
      break;
    case 2:
      ax = rect.right;
      break;
    case 3:
      ay = centreY;
      break;
    case 4:
      ax = centreX;
      ay = centreY;
      break;
    case 5:
      ax = rect.right;
      ay = centreY;
      break;
    case 6:
      ay = rect.bottom;
      break;
    case 7:
      ax = centreX;
      ay = rect.bottom;
      break;
    case 8:
      ax = rect.right;
      ay = rect.bottom;
      break;
    default:
      break;  // top left, and custom anchors
  }
  return Point{x + ax, y + ay};
}

}  // namespace kz::uilayer

using namespace kz::uilayer;

Rect UILayers_Calculate_Initial_View_Rect() {
  CRoom* room = Run_Room;
  if (room == nullptr) return Rect{};
  const Rect whole{0.0f, 0.0f, float(room->m_width), float(room->m_height)};
  if (!room->m_enableViews) return whole;
  // The first visible view decides and later ones are not looked at. Its size comes from its
  // camera, failing that from its surface, failing that from its port; the origin is 0, 0 in each
  // case.
  for (const CViewKZ& view : room->m_Views) {
    if (!view.visible) continue;
    if (CCamera* camera = g_CM.GetCamera(view.cameraID))
      return Rect{0.0f, 0.0f, camera->GetViewWidth(), camera->GetViewHeight()};
    if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId)) {
      const RSurface* surface = GR_Surface_Get(view.surfaceId);
      return Rect{0.0f, 0.0f, float(surface->width), float(surface->height)};
    }
    return Rect{0.0f, 0.0f, float(view.wport), float(view.hport)};
  }
  return whole;
}

Rect UILayers_GuiRect() {
  const GuiRect gui = Calc_GUI_Matrices_And_Rect(nullptr, nullptr);
  return Rect{gui.left, gui.top, gui.right, gui.bottom};
}

void UILayers_Layout(const Rect& rect, int mask) {
  for (auto& root : g_UILayers) root->layout(rect, mask);
}

void UILayers_LayoutLayer(UILayer* layer) {
  if (layer == nullptr) return;
  if (layer->get_drawspace() == DrawSpace::View)
    layer->layout(UILayers_Calculate_Initial_View_Rect(), 2);
  else
    layer->layout(UILayers_GuiRect(), 4);
}
