/*
 * Copies stored flex properties onto a yoga node: one function for the styles of a container, one
 * for those of an item. Both pass lengths through small setter tables, where the unit of the value
 * picks the yoga call and a null entry means no call. The two set different styles, so on one node
 * they can run in either order.
 */
#include "Files/UILayer/FlexProperties.h"

namespace kz::uilayer {

namespace {

// Edges as the records store them: left, right, top, bottom.
constexpr YGEdge kEdges[4] = {YGEdgeLeft, YGEdgeRight, YGEdgeTop, YGEdgeBottom};

// The calls of one property by unit; null where the unit makes no call.
struct LengthSetters {
  void (*point)(YGNodeRef, float) = nullptr;
  void (*percent)(YGNodeRef, float) = nullptr;
  void (*automatic)(YGNodeRef) = nullptr;
};

// A unit without a setter leaves the node's style as it was, so changing a record to undefined
// does not clear a length set by an earlier call.
void Apply(YGNodeRef node, const FlexValue& v, const LengthSetters& set) {
  switch (v.unit) {
    case kUnitPoint:
      if (set.point != nullptr) set.point(node, v.value);
      break;
    case kUnitPercent:
      if (set.percent != nullptr) set.percent(node, v.value);
      break;
    case kUnitAuto:
      if (set.automatic != nullptr) set.automatic(node);
      break;
    default:
      break;  // undefined makes no call; above 3 leaves the value
  }
}

// The counterpart of LengthSetters for yoga calls that also take an edge.
struct EdgeSetters {
  void (*point)(YGNodeRef, YGEdge, float) = nullptr;
  void (*percent)(YGNodeRef, YGEdge, float) = nullptr;
  void (*automatic)(YGNodeRef, YGEdge) = nullptr;
};

void Apply(YGNodeRef node, YGEdge edge, const FlexValue& v, const EdgeSetters& set) {
  switch (v.unit) {
    case kUnitPoint:
      if (set.point != nullptr) set.point(node, edge, v.value);
      break;
    case kUnitPercent:
      if (set.percent != nullptr) set.percent(node, edge, v.value);
      break;
    case kUnitAuto:
      if (set.automatic != nullptr) set.automatic(node, edge);
      break;
    default:
      break;
  }
}

}  // namespace

// The stored numbers are cast straight to yoga's enumerations and must match their values. Padding
// has no auto setter, so a padding with the auto unit makes no call.
void ContainerFlexProperties::apply_flex_properties_to_node(YGNodeRef node) const {
  YGNodeStyleSetAlignItems(node, YGAlign(alignItems));
  YGNodeStyleSetFlexDirection(node, YGFlexDirection(flexDirection));
  YGNodeStyleSetFlexWrap(node, YGWrap(flexWrap));
  YGNodeStyleSetAlignContent(node, YGAlign(alignContent));
  YGNodeStyleSetGap(node, YGGutterRow, rowGap);
  YGNodeStyleSetGap(node, YGGutterColumn, columnGap);
  // Index e means the same edge in kEdges and in the record: padding[2] goes to YGEdgeTop.
  for (int e = 0; e < 4; ++e)
    Apply(node, kEdges[e], padding[e],
          EdgeSetters{YGNodeStyleSetPadding, YGNodeStyleSetPaddingPercent, nullptr});
  YGNodeStyleSetJustifyContent(node, YGJustify(justifyContent));
  YGNodeStyleSetDirection(node, YGDirection(direction));
}

// Auto is passed on for width, height and margins; for the size limits and positions its setter is
// null. Grow and shrink are plain numbers without a unit, so they are set on each call.
void ApplyItemProperties(const FlexPanelItemData& item, YGNodeRef node) {
  Apply(node, item.width,
        LengthSetters{YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto});
  Apply(node, item.height,
        LengthSetters{YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent, YGNodeStyleSetHeightAuto});
  Apply(node, item.minWidth, LengthSetters{YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, nullptr});
  Apply(node, item.minHeight,
        LengthSetters{YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent, nullptr});
  Apply(node, item.maxWidth, LengthSetters{YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, nullptr});
  Apply(node, item.maxHeight,
        LengthSetters{YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent, nullptr});
  for (int e = 0; e < 4; ++e)
    Apply(node, kEdges[e], item.position[e],
          EdgeSetters{YGNodeStyleSetPosition, YGNodeStyleSetPositionPercent, nullptr});
  YGNodeStyleSetPositionType(node, YGPositionType(item.positionType));
  YGNodeStyleSetAlignSelf(node, YGAlign(item.alignSelf));
  for (int e = 0; e < 4; ++e)
    Apply(node, kEdges[e], item.margin[e],
          EdgeSetters{YGNodeStyleSetMargin, YGNodeStyleSetMarginPercent, YGNodeStyleSetMarginAuto});
  YGNodeStyleSetFlexGrow(node, item.flexGrow);
  YGNodeStyleSetFlexShrink(node, item.flexShrink);
}

}  // namespace kz::uilayer
