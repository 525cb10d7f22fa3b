// Stand-in for the element kinds until they exist: an element creates no
// runtime object, measures 0 x 0 and keeps the last rectangle it was given,
// so the tree and the layout can be followed without them.
#pragma once

#include "Files/UILayer/UILayerElement.h"

namespace kz::uilayer {

class UILayerElementStandIn : public UILayerElement {
 public:
  explicit UILayerElementStandIn(const ElementParams& p) : UILayerElement(p.creationOrder), params(p) {}

  void create_element(CLayer*, bool) override { created_at = ++creations_so_far; }
  YGSize measure_item(YGNodeConstRef, float, float) const override { return YGSize{0.0f, 0.0f}; }
  void position(const Rect& r, const Rect& c, bool isClipped) override {
    rect = r;
    clip = c;
    clipped = isClipped;
    ++positions;
  }
  void serialise(RValue& out) const override;

  ElementParams params;
  Rect rect, clip;
  bool clipped = false;
  int positions = 0;
  int created_at = 0;  // 1 for the first element created in the run, 2 next ...
  static inline int creations_so_far = 0;
};

}  // namespace kz::uilayer
