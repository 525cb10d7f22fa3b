// The UI layer tree: each UI layer of the game data is a container with a
// yoga node; nested flex panels are containers bound to the child nodes of
// their parent's node; instances, sequences, sprites and texts are the leaf
// elements a container owns. A UI layer gets its runner layer at the first
// room start and keeps it, with its elements, for the rest of the run.
#pragma once

#include <yoga/Yoga.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/UILayer/FlexProperties.h"
#include "Files/UILayer/KZYoga.h"
#include "Files/UILayer/UILayerElement.h"
#include "Files/UILayer/UILayerReader.h"

class CLayer;
struct RValue;

namespace kz::uilayer {

class UILayerFlexPanel;

class UILayerBase {
 public:
  virtual ~UILayerBase() = default;
};

class UILayerRoot : public UILayerBase {
 public:
  // Makes the runner layer at depth `index` and the elements on it.
  virtual void create_layer(int index) = 0;
  // Lays the layer out inside rect when its runner layer is visible and has
  // exactly this draw-space mask.
  virtual void layout(const Rect& rect, int mask) = 0;
};

class UILayerContainer : public UILayerBase {
 public:
  // Builds the container and its subtree from a checked node, its node
  // appended under the parent's (none for a layer's own container).
  UILayerContainer(UILayerContainer* parent, const NodeView& node);
  // Wraps a node a script made, with no elements.
  explicit UILayerContainer(YGNodeRef node);
  ~UILayerContainer() override;
  UILayerContainer(const UILayerContainer&) = delete;
  UILayerContainer& operator=(const UILayerContainer&) = delete;

  virtual bool is_ui_layer() const = 0;

  YGNodeRef get_flexnode() const { return flexnode; }
  bool get_clip_content() const { return clip_content; }
  const std::vector<std::unique_ptr<UILayerElement>>& get_elements() const { return elements; }

  // Child panels' elements first (in child order), then this container's.
  void create_elements(CLayer* layer, bool run_events);
  // A new script array of the elements' structs, in element order.
  void serialise_elements(RValue* out) const;
  // Adds delta to the creation order of this container's own elements.
  void set_creation_order(int32_t delta);
  // The largest creation order of the own elements, never below 0.
  int32_t get_max_creation_order() const;
  // Calls fn for each child node that carries a panel, in child order.
  template <class Fn>
  void visit_children(Fn&& fn) const;

  // Layout (UILayerLayout.cpp).
  void layout_prepare();
  static YGSize measure_node(YGNodeConstRef node, float width, YGMeasureMode width_mode, float height,
                             YGMeasureMode height_mode);
  void position(const Rect& rect, const Rect& clip, bool clipped);
  // The rectangle the last positioning gave this container.
  const Rect& get_rect() const { return last_rect; }

 protected:
  std::vector<std::unique_ptr<UILayerElement>> elements;
  YGNodeRef flexnode = nullptr;
  bool clip_content = false;
  Rect last_rect;

 private:
  void BuildChild(uint32_t offset);
};

class UILayerChild : public UILayerBase {};

class UILayerFlexPanel : public UILayerChild, public UILayerContainer {
 public:
  UILayerFlexPanel(UILayerContainer* parent, const NodeView& node);
  UILayerFlexPanel(YGNodeRef node, bool clip);
  bool is_ui_layer() const override { return false; }
  // Builds one element per entry of a script array of element structs; a
  // refused entry raises a script error and ends the building.
  void add_elements_from_array(RValue* array);

  const FlexPanelItemData& item_data() const { return item; }

 private:
  FlexPanelItemData item;
};

class UILayer : public UILayerRoot, public UILayerContainer, public ContainerFlexProperties {
 public:
  UILayer(const NodeView& node, const LayerData& data);
  bool is_ui_layer() const override { return true; }
  void create_layer(int index) override;
  void layout(const Rect& rect, int mask) override;

  std::string get_name() const { return name; }
  DrawSpace get_drawspace() const { return drawspace; }
  CLayer* get_layer() const { return layer; }
  YGNodeRef get_flexpanel_node() const { return flexnode; }
  float get_xoffset() const { return xoffset; }
  void set_xoffset(float x) { xoffset = x; }
  float get_yoffset() const { return yoffset; }
  void set_yoffset(float y) { yoffset = y; }
  float& xoffset_ref() { return xoffset; }
  float& yoffset_ref() { return yoffset; }
  // The runner layer's draw-space mask: 4 GUI, 2 view.
  int mask() const { return drawspace == DrawSpace::Gui ? 4 : 2; }

 private:
  std::string name;
  DrawSpace drawspace;
  bool visible;
  CLayer* layer = nullptr;
  float xoffset = 0.0f, yoffset = 0.0f;
};

template <class Fn>
void UILayerContainer::visit_children(Fn&& fn) const {
  const size_t count = YGNodeGetChildCount(flexnode);
  for (size_t i = 0; i < count; ++i) {
    YGNodeRef child = YGNodeGetChild(flexnode, i);
    if (child == nullptr) continue;
    UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(child);
    if (container == nullptr || container->is_ui_layer()) continue;
    fn(*static_cast<UILayerFlexPanel*>(container));
  }
}

// Gives every node of the subtree that has no container an empty panel.
void ensure_ui_tree(YGNodeRef node);
// The UI layer whose own node is reached from node through its parents, all
// of them carrying containers; null when there is none.
UILayer* find_root_ui_layer(YGNodeRef node);

// Loaded UI layers in chunk order, the creation order the next leaf takes
// (10, 20, ... within a layer) and whether the runner layers exist yet.
extern std::vector<std::unique_ptr<UILayerRoot>> g_UILayers;
extern int32_t g_next_element_creation_order;
extern const uint8_t* g_pUILayers_wad;

}  // namespace kz::uilayer

// Loads the "UILR" chunk body; false (after one console line) when the
// chunk does not fit the file or holds values the format does not allow,
// and then nothing is built.
bool UILayers_Load(uint8_t* chunk, uint32_t length, uint8_t* base);
// At every room start: the first call creates each layer's runner layer at
// depth 1, 2, ... in the current room, its elements, and lays it out once.
void UILayers_Create();
// Lays out every UI layer whose runner layer has exactly this mask.
void UILayers_Layout(const kz::uilayer::Rect& rect, int mask);
// One layer alone, as at its creation (GUI or initial view rectangle).
void UILayers_LayoutLayer(kz::uilayer::UILayer* layer);
kz::uilayer::Rect UILayers_Calculate_Initial_View_Rect();
kz::uilayer::Rect UILayers_GuiRect();
// Exact, case-sensitive; the first of equal names.
kz::uilayer::UILayer* UILayers_Get_By_Name(const std::string& name);
kz::uilayer::UILayer* UILayers_Get_By_Layer(const CLayer* layer);
// Every UI layer and node dropped, the chunk forgotten and room-start
// creation armed again (program end, tests).
void UILayers_ResetState();
