// The stored flexbox style of UI layers and panels turned into yoga style
// calls: the container properties every layer and panel has, and the item
// properties only panels have. Each value goes to the yoga call of its unit;
// a unit above 3 leaves the property as it is. Units a property does not
// accept never reach here: the loader refuses them (UILayerReader.h).
#pragma once

#include <yoga/Yoga.h>

#include "Files/UILayer/UILayerRecords.h"

namespace kz::uilayer {

class ContainerFlexProperties : public ContainerFlexPropertiesData {
 public:
  ContainerFlexProperties() = default;
  explicit ContainerFlexProperties(const ContainerFlexPropertiesData& data)
      : ContainerFlexPropertiesData(data) {}

  // Align items, direction, wrap, align content, both gaps, the four
  // paddings, justify content and layout direction, in that order.
  void apply_flex_properties_to_node(YGNodeRef node) const;
};

// A panel's item properties: sizes, limits, position, position type, align
// self, margins, grow and shrink (set even when 0).
void ApplyItemProperties(const FlexPanelItemData& item, YGNodeRef node);

}  // namespace kz::uilayer
