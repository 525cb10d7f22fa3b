/*
 * Builds the UI layers from the chunk, gives them runner layers and elements in a room, finds them
 * again and tears them down. UILayers_Load checks the chunk, then each UILayer constructor
 * recurses through its nodes, adding yoga nodes and leaf elements. UILayers_Create later walks the
 * same trees to make the runner side. Loading must come before the first creation with a room,
 * because g_created then blocks further creation until UILayers_ResetState. The layer list, the
 * creation order counter and that flag are shared by these steps.
 */
#include "Files/UILayer/UILayerTree.h"

#include <algorithm>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/UILayer/UILayerElementStructs.h"

namespace kz::uilayer {

std::vector<std::unique_ptr<UILayerRoot>> g_UILayers;
int32_t g_next_element_creation_order = 10;
const uint8_t* g_pUILayers_wad = nullptr;

namespace {

constexpr int32_t kFirstCreationOrder = 10;
constexpr int32_t kCreationOrderStep = 10;

bool g_created = false;

// Reads the leaf (already checked) into creation parameters; an instance's
// code indices become code entries, written back into the node.
bool LeafParams(const NodeView& node, ElementParams& params) {
  std::string why;
  params.kind = NodeType(node.type);
  switch (params.kind) {
    case NodeType::Instance: {
      if (!ReadInstance(node, params.instance, params.props, why)) return false;
      // The node's code indices are exchanged for entry indices and stored back at bytes 28 and 56
      // of the node, so the chunk must be writable, and after loading those fields no longer hold
      // the file's values.
      params.instance.creationCode = Code_CreateEntry(params.instance.creationCode, false);
      params.instance.preCreateCode = Code_CreateEntry(params.instance.preCreateCode, false);
      WriteU32LE(node.at + kInstanceCreationCodeAt, uint32_t(params.instance.creationCode));
      WriteU32LE(node.at + kInstancePreCreateCodeAt, uint32_t(params.instance.preCreateCode));
      return true;
    }
    case NodeType::Sequence:
    case NodeType::Sprite:
      return ReadAsset(node, params.asset, params.props, why);
    // BuildChild has already turned away types without a leaf record, so only text remains here.
    default:
      return ReadText(node, params.text, params.props, why);
  }
}

}  // namespace

// The node joins its parent before the children are built, because each child appends itself to
// this flexnode in turn. This runs before the derived constructor's body, so the whole subtree
// exists by the time a panel or layer applies its own properties. A child offset of 0 is an empty
// slot.
UILayerContainer::UILayerContainer(UILayerContainer* parent, const NodeView& node) {
  flexnode = FLEXPANEL_Create_Node(this);
  if (parent != nullptr && flexnode != nullptr)
    YGNodeInsertChild(parent->flexnode, flexnode, YGNodeGetChildCount(parent->flexnode));
  for (uint32_t i = 0; i < node.childCount; ++i) {
    const uint32_t offset = node.Child(i);
    if (offset != 0) BuildChild(offset);
  }
}

UILayerContainer::UILayerContainer(YGNodeRef node) : flexnode(node) {}

// Popping from the back fixes the destruction order as last to first, which clearing the vector
// would not promise.
UILayerContainer::~UILayerContainer() {
  while (!elements.empty()) elements.pop_back();
}

void UILayerContainer::BuildChild(uint32_t offset) {
  NodeView child;
  std::string why;
  if (!ReadNode(offset, child, why)) return;
  if (child.type == int32_t(NodeType::FlexPanel)) {
    // Owned through its node's context, not by this container.
    new UILayerFlexPanel(this, child);
    return;
  }
  if (LeafRecordSize(child.type) == 0) {
    dbg_csol->Output("Unexpected node type %d in UILR chunk\n", child.type);
    return;
  }
  ElementParams params;
  // A nested panel takes its numbers while it is being constructed, so numbering follows the node
  // order depth first: leaf A, a panel holding B, then leaf C get 10, 20 and 30. The counter moves
  // on only after a leaf was read and made, so a failed one leaves no gap.
  params.creationOrder = g_next_element_creation_order;
  if (!LeafParams(child, params)) return;
  elements.push_back(UILayer_MakeElement(params));
  g_next_element_creation_order += kCreationOrderStep;
}

void UILayerContainer::create_elements(CLayer* layer, bool run_events) {
  // Recursion reaches the deepest panels first, so making order differs from the numbering: with
  // A, a panel holding B, and C, the elements are made as B, A, C but keep orders 10, 20, 30.
  visit_children([&](UILayerFlexPanel& panel) { panel.create_elements(layer, run_events); });
  for (auto& element : elements) element->create_element(layer, run_events);
}

UILayerFlexPanel::UILayerFlexPanel(UILayerContainer* parent, const NodeView& node)
    : UILayerContainer(parent, node) {
  PanelData data;
  std::string why;
  // The base constructor has already built the children, so returning here leaves a panel with its
  // subtree but default item properties.
  if (flexnode == nullptr || !ReadPanelData(node.dataOffset, data, why)) return;
  ContainerFlexProperties(data.container).apply_flex_properties_to_node(flexnode);
  if (data.named) FLEXPANEL_Set_Name(flexnode, data.name.c_str());
  item = data.item;
  clip_content = item.clipContent;
  ApplyItemProperties(item, flexnode);
}

UILayerFlexPanel::UILayerFlexPanel(YGNodeRef node, bool clip) : UILayerContainer(node) {
  clip_content = clip;
}

// Appends to the elements already present, and a value that is not an array is ignored. The load
// counter is not advanced here.
void UILayerFlexPanel::add_elements_from_array(RValue* value) {
  if (value == nullptr || value->Kind() != VALUE_ARRAY || value->pRefArray == nullptr) return;
  const RefDynamicArrayOfRValue* array = value->pRefArray;
  for (int32_t i = 0; i < array->m_length; ++i) {
    RValue* entry = &array->m_Array[i];
    // An entry that is not an object is passed on as null, leaving the refusal to
    // ReadElementStruct.
    ElementParams params = ReadElementStruct(entry->Kind() == VALUE_OBJECT ? entry->pObj : nullptr);
    elements.push_back(UILayer_MakeElement(params));
  }
}

void UILayerContainer::serialise_elements(RValue* out) const {
  // The old value is released before being overwritten, so out must hold an initialised RValue.
  // The single reference set below is the one out keeps.
  FREE_RValue(out);
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_refCount = 1;
  RValue_SetArray(out, array);
  // Comparing before decrementing lets an unsigned index count down to 0: three elements are
  // written at 2, 1, 0, and an empty list skips the body.
  for (size_t i = elements.size(); i-- > 0;) {
    RValue entry;
    RValue_SetUndefined(&entry);
    elements[i]->serialise(entry);
    SET_RValue_Array(out, &entry, nullptr, int(i));
    FREE_RValue(&entry);
  }
}

void UILayerContainer::set_creation_order(int32_t delta) {
  for (auto& element : elements) element->set_creation_order(element->get_creation_order() + delta);
}

void ensure_ui_tree(YGNodeRef node) {
  if (node == nullptr) return;
  QJContext* context = FLEXPANEL_Get_Context(node);
  // Existing containers are kept, and a node without a context gets none, though its children are
  // still visited. The new panel is held by the node's context.
  if (context != nullptr && context->pContainer == nullptr)
    context->pContainer = new UILayerFlexPanel(node, false);
  const size_t count = YGNodeGetChildCount(node);
  for (size_t i = 0; i < count; ++i) ensure_ui_tree(YGNodeGetChild(node, i));
}

UILayer* find_root_ui_layer(YGNodeRef node) {
  for (YGNodeRef at = node; at != nullptr; at = YGNodeGetParent(at)) {
    UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(at);
    if (container == nullptr) return nullptr;
    if (container->is_ui_layer()) return static_cast<UILayer*>(container);
  }
  return nullptr;
}

int32_t UILayerContainer::get_max_creation_order() const {
  int32_t largest = 0;
  for (const auto& element : elements) largest = std::max(largest, element->get_creation_order());
  return largest;
}

UILayer::UILayer(const NodeView& node, const LayerData& data)
    : UILayerContainer(nullptr, node),
      ContainerFlexProperties(data.container),
      name(data.name),
      drawspace(DrawSpace(data.drawSpace)),
      visible(data.visible) {
  if (flexnode == nullptr) return;
  apply_flex_properties_to_node(flexnode);
  FLEXPANEL_Set_Name(flexnode, name.c_str());
}

void UILayer::create_layer(int index) {
  // When no runner layer can be made, the elements are not created either.
  layer = CLayerManager::AddLayer(Run_Room, index, name.c_str(), mask());
  if (layer == nullptr) return;
  layer->m_visible = visible;
  create_elements(layer, false);
}

}  // namespace kz::uilayer

using namespace kz::uilayer;

bool UILayers_Load(uint8_t* chunk, uint32_t length, uint8_t*) {
  std::string why;
  // The whole chunk is checked first, so a refusal leaves the globals as they were.
  if (!CheckChunk(chunk, length, why)) {
    dbg_csol->Output("UILR chunk refused: %s\n", why.c_str());
    return false;
  }
  g_pUILayers_wad = chunk;
  const uint32_t count = ReadU32LE(chunk);
  for (uint32_t i = 0; i < count; ++i) {
    // The offsets follow the four-byte count, so layer 2 is read at byte 12.
    const uint32_t offset = ReadU32LE(chunk + 4 + size_t(i) * 4);
    if (offset == 0) continue;
    NodeView node;
    LayerData data;
    if (!ReadNode(offset, node, why) || !ReadLayerData(node.dataOffset, data, why)) continue;
    g_UILayers.push_back(std::make_unique<UILayer>(node, data));
    // Each layer numbers its leaves from 10 again; the first one relies on the counter's starting
    // value.
    g_next_element_creation_order = kFirstCreationOrder;
  }
  return true;
}

void UILayers_Create() {
  // Runner layers need a room to live in; the first room start makes them.
  if (g_created || Run_Room == nullptr) return;
  const Rect gui = UILayers_GuiRect();
  const Rect view = UILayers_Calculate_Initial_View_Rect();
  int index = 1;
  for (auto& root : g_UILayers) {
    auto* layer = static_cast<UILayer*>(root.get());
    // The runner layer has to exist before layout, which depends on its visibility and mask. The 2
    // and 4 passed below match what mask() returns for each draw space.
    layer->create_layer(index++);
    if (layer->get_drawspace() == DrawSpace::View)
      layer->layout(view, 2);
    else
      layer->layout(gui, 4);
  }
  g_created = true;
}

UILayer* UILayers_Get_By_Name(const std::string& name) {
  for (auto& root : g_UILayers) {
    auto* layer = static_cast<UILayer*>(root.get());
    if (layer->get_name() == name) return layer;
  }
  return nullptr;
}

UILayer* UILayers_Get_By_Layer(const CLayer* runnerLayer) {
  // Layers without a runner layer hold null, so a null argument would otherwise match the first of
  // them.
  if (runnerLayer == nullptr) return nullptr;
  for (auto& root : g_UILayers) {
    auto* layer = static_cast<UILayer*>(root.get());
    if (layer->get_layer() == runnerLayer) return layer;
  }
  return nullptr;
}

void UILayers_ResetState() {
  // The layers' own containers are the layers; the node table must not
  // delete them, and their panels' nodes go with the table.
  for (auto& root : g_UILayers) {
    auto* layer = static_cast<UILayer*>(root.get());
    if (QJContext* context = FLEXPANEL_Get_Context(layer->get_flexpanel_node()))
      context->pContainer = nullptr;
  }
  // The layers go only after the loop above has used them to reach their contexts, and before the
  // node table is reset.
  g_UILayers.clear();
  FLEXPANEL_Reset();
  g_pUILayers_wad = nullptr;
  g_next_element_creation_order = kFirstCreationOrder;
  g_created = false;
}
