// The four kinds of UI layer elements: an instance of an object, a
// sequence, a sprite and a text item, each created on the UI layer's runner
// layer, measured for the layout and moved, scaled, stretched, tiled and
// clipped into the rectangle of its panel at every layout.
#pragma once

#include "Files/UILayer/UILayerElement.h"

class CLayerElementBase;

namespace kz::uilayer {

// The target size of the stretch rule: the rectangle's size on the axes that
// stretch, the natural size on the others; keep aspect fits the natural
// ratio (inside the rectangle when both axes stretch).
void StretchTarget(const InstanceFlexProperties& props, float nw, float nh, float rw, float rh, float& tw,
                   float& th);
float RectWidth(const Rect& r);
float RectHeight(const Rect& r);
// The element's clip rectangle, allocated on first use.
float* ClipRectOf(CLayerElementBase* element);
void SetClipRect(CLayerElementBase* element, float left, float top, float right, float bottom);

class UILayerInstance : public UILayerElement {
 public:
  explicit UILayerInstance(const ElementParams& p) : UILayerElement(p) {}
  ~UILayerInstance() override;
  void create_element(CLayer* layer, bool run_events) override;
  YGSize measure_item(YGNodeConstRef node, float width, float height) const override;
  void position(const Rect& rect, const Rect& clip, bool clipped) override;
  void serialise(RValue& out) const override;
  int32_t get_instance_id() const { return instance_id; }

 private:
  int32_t instance_id = -1;
};

class UILayerSequenceGraphic : public UILayerElement {
 public:
  explicit UILayerSequenceGraphic(const ElementParams& p) : UILayerElement(p) {}
  void create_element(CLayer* layer, bool run_events) override;
  YGSize measure_item(YGNodeConstRef node, float width, float height) const override;
  void position(const Rect& rect, const Rect& clip, bool clipped) override;
  void serialise(RValue& out) const override;
};

class UILayerSpriteGraphic : public UILayerElement {
 public:
  explicit UILayerSpriteGraphic(const ElementParams& p) : UILayerElement(p) {}
  void create_element(CLayer* layer, bool run_events) override;
  YGSize measure_item(YGNodeConstRef node, float width, float height) const override;
  void position(const Rect& rect, const Rect& clip, bool clipped) override;
  void serialise(RValue& out) const override;
};

class UILayerTextItem : public UILayerElement {
 public:
  explicit UILayerTextItem(const ElementParams& p) : UILayerElement(p) {}
  void create_element(CLayer* layer, bool run_events) override;
  YGSize measure_item(YGNodeConstRef node, float width, float height) const override;
  void position(const Rect& rect, const Rect& clip, bool clipped) override;
  void serialise(RValue& out) const override;
  const std::string& get_text() const { return params.text.text; }
  // The text's own size: wrapped within the frame width unscaled, else on
  // one line per paragraph times the scales.
  YGSize calc_base_text_size() const;
};

}  // namespace kz::uilayer
