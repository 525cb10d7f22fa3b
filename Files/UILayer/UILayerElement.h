// The leaf elements of UI layers: what each kind is built from, the
// interface the tree and the layout call, and the anchor rule that places an
// element inside the rectangle its container hands it.
#pragma once

#include <yoga/Yoga.h>

#include <cstdint>
#include <memory>

#include "Files/UILayer/UILayerRecords.h"

class CLayer;
class QJObjectBase;
struct RValue;

namespace kz::uilayer {

// Four floats; rectangles from positioning are inclusive (right = left +
// width - 1).
struct Rect {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// What a leaf is created from: its kind, creation order, flex properties and
// the record of its kind (the others stay at their defaults).
struct ElementParams {
  NodeType kind = NodeType::Instance;
  int32_t creationOrder = 0;
  InstanceFlexProperties props;
  InstanceRecord instance;
  AssetRecord asset;  // sequence or sprite
  TextRecord text;
  // Made from a struct: the struct form's defaults apply and an instance's
  // variables struct (a global collector root, owned) is copied into it.
  bool fromStruct = false;
  QJObjectBase* variables = nullptr;
};

class UILayerElement {
 public:
  explicit UILayerElement(int32_t creationOrder) : creation_order(creationOrder) {
    params.creationOrder = creationOrder;
  }
  explicit UILayerElement(const ElementParams& p) : params(p), creation_order(p.creationOrder) {}
  // Removes the runtime object it created, if any.
  virtual ~UILayerElement();
  UILayerElement(const UILayerElement&) = delete;
  UILayerElement& operator=(const UILayerElement&) = delete;

  // Makes the runtime object on the runner layer, once.
  virtual void create_element(CLayer* layer, bool run_events) = 0;
  // Natural size within the available width and height.
  virtual YGSize measure_item(YGNodeConstRef node, float width, float height) const = 0;
  virtual void position(const Rect& rect, const Rect& clip, bool clipped) = 0;
  // The element's struct form, a new struct in out.
  virtual void serialise(RValue& out) const = 0;

  // What the layout calls: keeps the rectangles handed over, then positions.
  void place(const Rect& rect, const Rect& clip, bool clipped) {
    last_rect = rect;
    last_clip = clip;
    last_clipped = clipped;
    ++placements;
    position(rect, clip, clipped);
  }
  const Rect& get_rect() const { return last_rect; }
  const Rect& get_clip() const { return last_clip; }
  bool get_clipped() const { return last_clipped; }
  int get_placements() const { return placements; }

  const ElementParams& get_params() const { return params; }
  int32_t get_creation_order() const { return creation_order; }
  void set_creation_order(int32_t order) { creation_order = order; }
  int32_t get_element_id() const { return element_id; }

  // (x, y) moved by the anchor point of rect; a custom anchor (9, or any
  // value the table lacks) leaves the point at the rectangle's top left.
  static Point translate_element_position(const Rect& rect, float x, float y,
                                          const InstanceFlexProperties& props);

 protected:
  ElementParams params;
  int32_t creation_order;
  int32_t element_id = -1;

 private:
  Rect last_rect, last_clip;
  bool last_clipped = false;
  int placements = 0;
};

// Makes the element of the kind the parameters name.
std::unique_ptr<UILayerElement> UILayer_MakeElement(const ElementParams& params);

}  // namespace kz::uilayer
