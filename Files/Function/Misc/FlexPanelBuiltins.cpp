/*
 * Gives scripts access to Yoga layout trees: making and joining nodes, reading and setting their
 * styles, running a layout and reading back the figures. Scripts hold nodes as handles; a function
 * typically turns its first argument into a YGNodeRef with Node, stops if that is null, checks
 * enumeration arguments with InRange and then calls Yoga. InitYogaFunctions registers the
 * functions by name, and they rely on the argument counts given there when they index args. Nodes
 * that have a UI layer container need extra work on insertion, so that the layer's elements and
 * layout follow the tree.
 */
#include "Files/Function/Misc/FlexPanelBuiltins.h"

#include <yoga/Yoga.h>

#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/UILayer/FlexPanelStruct.h"
#include "Files/UILayer/KZYoga.h"
#include "Files/UILayer/UILayerTree.h"

using kz::uilayer::UILayer;
using kz::uilayer::UILayerContainer;

// Declares a built-in with the common signature and internal linkage, so scripts reach it through
// its entry in InitYogaFunctions. Both result and argc are marked as possibly unused because
// setters give no result and functions with a fixed count do not look at argc.
#define FLEX_BUILTIN(name)                                                                             \
  static void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int argc, \
                   RValue* args)

namespace {

// Highest value of each yoga enumeration a script may pass.
constexpr int kEdgeLast = 8;
constexpr int kGutterLast = 2;
// One limit serves align content, align items and align self, from YGAlignAuto at 0 to
// YGAlignSpaceEvenly at 8.
constexpr int kAlignLast = 8;
constexpr int kDisplayLast = 1;
constexpr int kFlexDirectionLast = 3;
constexpr int kWrapLast = 2;
constexpr int kJustifyLast = 5;
constexpr int kDirectionLast = 2;
constexpr int kPositionTypeLast = 2;

// Yoga asserts on, or reads past its tables with, numbers outside its
// enumerations: such an argument is refused with an error naming it.
bool InRange(int value, int last, int argument, const char* what) {
  // Both ends are allowed: with last 8, the edges 0 and 8 pass while -1 and 9 are refused.
  if (value >= 0 && value <= last) return true;
  QJError("%s: %s %d at argument %d is out of range (0 to %d)", CurrentFunctionName(), what, value, argument,
          last);
  return false;
}

// A null node leaves result as the caller received it, which is how a missing child or parent is
// answered. Otherwise the handle is made from the node's index, not from its pointer.
void SetNodeResult(RValue& result, YGNodeRef node) {
  if (node == nullptr) return;
  FLEXPANEL_MakeHandle(&result, FLEXPANEL_Get_Index(node));
}

YGNodeRef Node(RValue* args, int i) { return QJGetNodeRef(args, i); }

}  // namespace

// Creation, deletion and the tree.

FLEX_BUILTIN(F_FlexpanelCreateNode) {
  YGNodeRef node = FLEXPANEL_Create_Node(nullptr);
  if (node == nullptr) return;
  // The handle is in result before the struct is applied. An undefined struct counts as none, and
  // the node then stays as it was created.
  SetNodeResult(result, node);
  if (argc >= 1 && args[0].Kind() != VALUE_UNDEFINED) FLEXPANEL_Handle_Struct(node, &args[0]);
}

FLEX_BUILTIN(F_FlexpanelDeleteNode) {
  // Registered with a count of -1, so a call without arguments gets this far and has to be caught
  // before args is read.
  if (argc < 1) {
    QJError("flexpanel_delete_node: a node is needed");
    return;
  }
  // The index is read instead of the node because the checks below need the slot itself: a null
  // slot means the node is gone already.
  const int index = QJGetRef(args, 0, REFTYPE_FLEXPANEL, g_flexpanelCount,
                             reinterpret_cast<void**>(g_flexpanelArray), true);
  const bool recursive = argc >= 2 ? QJGetBool(args, 1) : false;
  if (index < 0 || index >= g_flexpanelCount || g_flexpanelArray[index] == nullptr) {
    QJError("Flexpanel node has already been deleted");
    return;
  }
  YGNodeRef node = g_flexpanelArray[index];
  // A node without a container is a plain script node and passes, and so does a container that is
  // not itself a UI layer.
  UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(node);
  if (container != nullptr && container->is_ui_layer()) {
    QJError("The root node of a UI layer cannot be deleted");
    return;
  }
  FLEXPANEL_Delete_Node(node, recursive);
}

namespace {

// The largest creation order of the nearest container, going up from node,
// that has one above 0.
int32_t BaseCreationOrder(YGNodeRef node) {
  // A node without a container and one whose container reports 0 are passed over alike, and the
  // climb ends at the first other figure: for orders 0, 12 and 40 going upwards the answer is 12,
  // not 40.
  for (YGNodeRef at = node; at != nullptr; at = YGNodeGetParent(at)) {
    const UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(at);
    const int32_t largest = container != nullptr ? container->get_max_creation_order() : 0;
    if (largest != 0) return largest;
  }
  return 0;
}

// Visits node and then its whole subtree by recursion, counting a node without a container as 0. A
// node at 3 with children at 7 and 5 gives 7.
int32_t SubtreeMaxCreationOrder(YGNodeRef node) {
  const UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(node);
  int32_t largest = container != nullptr ? container->get_max_creation_order() : 0;
  const size_t count = YGNodeGetChildCount(node);
  for (size_t i = 0; i < count; ++i) {
    const int32_t child = SubtreeMaxCreationOrder(YGNodeGetChild(node, i));
    if (child > largest) largest = child;
  }
  return largest;
}

// Starts at node itself, so equal arguments give true; that covers inserting a node under itself
// as well as under a descendant.
bool IsSelfOrAncestor(YGNodeRef candidate, YGNodeRef node) {
  for (YGNodeRef at = node; at != nullptr; at = YGNodeGetParent(at))
    if (at == candidate) return true;
  return false;
}

}  // namespace

// The refusals come before the first change, so a refused call leaves both nodes as they were.
// After the Yoga insertion, the steps for UI layer nodes run in order: build the child's UI tree,
// prepare the parent, set the creation order, make the elements, lay out the layer.
FLEX_BUILTIN(F_FlexpanelNodeInsertChild) {
  YGNodeRef parent = Node(args, 0);
  if (parent == nullptr) return;
  YGNodeRef child = Node(args, 1);
  if (child == nullptr) return;
  const int index = QJGetInt32(args, 2);
  // This holds for the same parent too: to move a child, a script removes it first and then
  // inserts it at the new index.
  if (YGNodeGetParent(child) != nullptr) {
    QJError("cannot insert child that is already added to another flexpanel node");
    return;
  }
  // Refused rather than joined: a cycle would make every walk of the tree
  // endless, and a UI layer's node under a script node could be freed with it.
  if (IsSelfOrAncestor(child, parent)) {
    QJError("cannot insert a flexpanel node under itself or one of its descendants");
    return;
  }
  if (UILayerContainer* own = FLEXPANEL_Get_UILayer_Container(child); own != nullptr && own->is_ui_layer()) {
    QJError("cannot insert the root node of a UI layer into another flexpanel node");
    return;
  }
  // An index equal to the count appends. With 3 children, 0 to 3 are accepted and 4 is refused; a
  // negative index is caught before the cast to size_t.
  const int count = int(YGNodeGetChildCount(parent));
  if (index < 0 || index > count) {
    QJError("cannot insert child at index %d, only %d children in this node", index, count);
    return;
  }
  // Yoga does not allow children on a node with a measure function and asserts on such an
  // insertion, so the parent's is cleared first. The removal functions here do not put it back.
  YGNodeSetMeasureFunc(parent, nullptr);
  YGNodeInsertChild(parent, child, size_t(index));
  UILayerContainer* parentContainer = FLEXPANEL_Get_UILayer_Container(parent);
  // Plain script nodes are done here; the remaining steps need a UI layer container on both sides.
  if (parentContainer == nullptr || FLEXPANEL_Get_UILayer_Container(child) == nullptr) return;
  kz::uilayer::ensure_ui_tree(child);
  parentContainer->layout_prepare();
  const int32_t base = BaseCreationOrder(parent);
  const int32_t childMax = SubtreeMaxCreationOrder(child);
  // The number passed plus the subtree's maximum is one less than the base: base 10 and maximum 4
  // give 5, and 5 + 4 = 9. With a base of 0 the same maximum gives -5.
  FLEXPANEL_Get_UILayer_Container(child)->set_creation_order(base - childMax - 1);
  // Looked up after the insertion, since the child reaches the layer through its new parent. Null
  // means the tree it joined is not part of a UI layer.
  UILayer* layer = kz::uilayer::find_root_ui_layer(child);
  if (layer == nullptr) return;
  if (layer->get_layer() != nullptr)
    FLEXPANEL_Get_UILayer_Container(child)->create_elements(layer->get_layer(), true);
  UILayers_LayoutLayer(layer);
}

FLEX_BUILTIN(F_FlexpanelNodeRemoveChild) {
  YGNodeRef parent = Node(args, 0);
  if (parent == nullptr) return;
  YGNodeRef child = Node(args, 1);
  if (child == nullptr) return;
  if (YGNodeGetParent(child) != parent) {
    QJError("flexpanel_node_remove_child() called with child which is not a direct child of root");
    return;
  }
  // Yoga detaches the child without freeing it, and with its parent gone the child can be inserted
  // elsewhere or deleted through its handle.
  YGNodeRemoveChild(parent, child);
}

FLEX_BUILTIN(F_FlexpanelNodeRemoveAllChildren) {
  // Like the single removal, this detaches the children and leaves the nodes themselves alive.
  if (YGNodeRef node = Node(args, 0)) YGNodeRemoveAllChildren(node);
}

FLEX_BUILTIN(F_FlexpanelNodeGetNumChildren) {
  if (YGNodeRef node = Node(args, 0)) SetRealResult(result, double(YGNodeGetChildCount(node)));
}

namespace {

// Serves both child queries. A string is looked up by name in either of them; a number is a hash
// for F_FlexpanelNodeGetChildHash and a position for F_FlexpanelNodeGetChild, where 0 is the first
// child.
void GetChild(RValue& result, RValue* args, bool byHash) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  if (args[1].Kind() == VALUE_STRING) {
    SetNodeResult(result, FLEXPANEL_Find_Child(node, QJGetString(args, 1), 0));
    return;
  }
  const int number = QJGetInt32(args, 1);
  if (byHash) {
    SetNodeResult(result, FLEXPANEL_Find_Child(node, nullptr, number));
    return;
  }
  // The sign is tested before the cast, as -1 would turn into a huge size_t. A position past the
  // last child leaves result as it was.
  if (number >= 0 && size_t(number) < YGNodeGetChildCount(node))
    SetNodeResult(result, YGNodeGetChild(node, size_t(number)));
}

}  // namespace

FLEX_BUILTIN(F_FlexpanelNodeGetChild) { GetChild(result, args, false); }

FLEX_BUILTIN(F_FlexpanelNodeGetChildHash) { GetChild(result, args, true); }

FLEX_BUILTIN(F_FlexpanelNodeGetStruct) {
  if (YGNodeRef node = Node(args, 0)) FLEXPANEL_GetStruct(node, &result);
}

FLEX_BUILTIN(F_FlexpanelNodeGetParent) {
  // A root has no parent; the null goes through SetNodeResult, which then leaves result alone.
  if (YGNodeRef node = Node(args, 0)) SetNodeResult(result, YGNodeGetParent(node));
}

FLEX_BUILTIN(F_FlexpanelNodeGetName) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  const QJContext* context = FLEXPANEL_Get_Context(node);
  // A node without a name leaves result as it came in, rather than giving an empty string.
  if (context != nullptr && context->pName != nullptr) QJCreateString(&result, context->pName);
}

FLEX_BUILTIN(F_FlexpanelNodeSetName) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  FLEXPANEL_Set_Name(node, QJGetString(args, 1));
}

FLEX_BUILTIN(F_FlexpanelNodeGetData) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  QJContext* context = FLEXPANEL_Get_Context(node);
  if (context == nullptr) return;
  // The data struct is made on the first request and stored in the context, so later calls give
  // the same struct and a script can write into it without calling F_FlexpanelNodeSetData.
  if (context->pData == nullptr) {
    RValue made;
    RValue_SetUndefined(&made);
    context->SetData(FLEXPANEL_NewStruct(&made));
    // The local gives up its own hold on the struct; the context has to keep it, since pData is
    // read again below.
    FREE_RValue(&made);
  }
  FREE_RValue(&result);
  RValue_SetObject(&result, context->pData);
}

FLEX_BUILTIN(F_FlexpanelNodeSetData) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  // A value that is not a struct is ignored without an error, and the old data stays.
  if (args[1].Kind() != VALUE_OBJECT) return;
  if (QJContext* context = FLEXPANEL_Get_Context(node)) context->SetData(args[1].pObj);
}

FLEX_BUILTIN(F_FlexpanelCalculateLayout) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  // An undefined size becomes YGUndefined, which leaves that axis without a given size and lets
  // Yoga work it out from the node's style and content.
  const float width = args[1].Kind() == VALUE_UNDEFINED ? YGUndefined : QJGetFloat(args, 1);
  const float height = args[2].Kind() == VALUE_UNDEFINED ? YGUndefined : QJGetFloat(args, 2);
  const int direction = QJGetInt32(args, 3);
  if (!InRange(direction, kDirectionLast, 3, "direction")) return;
  YGNodeCalculateLayout(node, width, height, YGDirection(direction));
}

FLEX_BUILTIN(F_FlexpanelNodeLayoutGetPosition) {
  if (argc < 1) {
    QJError("flexpanel_node_layout_get_position: a node is needed");
    return;
  }
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  // Yoga holds NaN as the width of a node until a layout has run. A node outside a UI layer is not
  // laid out here, so its NaN figures go into the struct as they are.
  if (std::isnan(YGNodeLayoutGetWidth(node))) {
    // Not laid out yet: a node of a UI layer gets its layer's layout first.
    if (UILayer* layer = kz::uilayer::find_root_ui_layer(node)) {
      // The space to fill depends on where the layer is drawn: the window size for a view layer,
      // the GUI rectangle otherwise.
      if (layer->get_drawspace() == kz::uilayer::DrawSpace::View)
        layer->layout(kz::uilayer::Rect{0, 0, float(GR_Window_Get_Width()), float(GR_Window_Get_Height())},
                      2);
      else
        layer->layout(UILayers_GuiRect(), 4);
    }
  }
  // Relative to the parent is the default, for a missing as for an undefined argument; an explicit
  // false asks for the absolute place.
  const bool relative = argc < 2 || args[1].Kind() == VALUE_UNDEFINED || QJGetBool(args, 1);
  float dx = 0.0f, dy = 0.0f;
  if (!relative) {
    // Yoga stores positions relative to the parent, so the absolute place is the sum up to the
    // root. A node at left 10, in a parent at 20 whose own parent is at 5, gets dx 25 and left 35.
    for (YGNodeRef at = YGNodeGetParent(node); at != nullptr; at = YGNodeGetParent(at)) {
      dx += YGNodeLayoutGetLeft(at);
      dy += YGNodeLayoutGetTop(at);
    }
  }
  QJObjectBase* object = FLEXPANEL_NewStruct(&result);
  object->Add("left", double(YGNodeLayoutGetLeft(node) + dx), MEMBER_DEFAULT);
  object->Add("top", double(YGNodeLayoutGetTop(node) + dy), MEMBER_DEFAULT);
  object->Add("width", double(YGNodeLayoutGetWidth(node)), MEMBER_DEFAULT);
  object->Add("height", double(YGNodeLayoutGetHeight(node)), MEMBER_DEFAULT);
  object->Add("bottom", double(YGNodeLayoutGetBottom(node) + dy), MEMBER_DEFAULT);
  object->Add("right", double(YGNodeLayoutGetRight(node) + dx), MEMBER_DEFAULT);
  object->Add("hadOverflow", YGNodeLayoutGetHadOverflow(node), MEMBER_DEFAULT);
  RValue direction;
  // This is the direction the layout settled on, as a YGDirection number, which can differ from
  // the style's when that is inherit.
  RValue_SetInt32(&direction, int32_t(YGNodeLayoutGetDirection(node)));
  object->Add("direction", direction, MEMBER_DEFAULT);
  // Padding and margin here are the layout's figures, already worked out from percentages; the
  // style getters give the values as set.
  object->Add("paddingLeft", double(YGNodeLayoutGetPadding(node, YGEdgeLeft)), MEMBER_DEFAULT);
  object->Add("paddingRight", double(YGNodeLayoutGetPadding(node, YGEdgeRight)), MEMBER_DEFAULT);
  object->Add("paddingTop", double(YGNodeLayoutGetPadding(node, YGEdgeTop)), MEMBER_DEFAULT);
  object->Add("paddingBottom", double(YGNodeLayoutGetPadding(node, YGEdgeBottom)), MEMBER_DEFAULT);
  object->Add("marginLeft", double(YGNodeLayoutGetMargin(node, YGEdgeLeft)), MEMBER_DEFAULT);
  object->Add("marginRight", double(YGNodeLayoutGetMargin(node, YGEdgeRight)), MEMBER_DEFAULT);
  object->Add("marginTop", double(YGNodeLayoutGetMargin(node, YGEdgeTop)), MEMBER_DEFAULT);
  object->Add("marginBottom", double(YGNodeLayoutGetMargin(node, YGEdgeBottom)), MEMBER_DEFAULT);
}

// Style getters.

#define ENUM_GETTER(name, call)                                                    \
  FLEX_BUILTIN(name) {                                                             \
    if (YGNodeRef node = Node(args, 0)) SetRealResult(result, double(call(node))); \
  }
// For styles held as a YGValue, a number with its unit: 50 points and 50 percent differ, so both
// parts have to reach the script, and a plain real would lose the unit.
#define VALUE_GETTER(name, call)                                                          \
  FLEX_BUILTIN(name) {                                                                    \
    if (YGNodeRef node = Node(args, 0)) FLEXPANEL_CreateValueResult(&result, call(node)); \
  }

// Despite its name ENUM_GETTER also serves the plain floats: aspect ratio, flex, flex grow and
// flex shrink. Yoga gives NaN for an aspect ratio that was not set.
ENUM_GETTER(F_FlexpanelNodeStyleGetAlignContent, YGNodeStyleGetAlignContent)
ENUM_GETTER(F_FlexpanelNodeStyleGetAlignItems, YGNodeStyleGetAlignItems)
ENUM_GETTER(F_FlexpanelNodeStyleGetAlignSelf, YGNodeStyleGetAlignSelf)
ENUM_GETTER(F_FlexpanelNodeStyleGetAspectRatio, YGNodeStyleGetAspectRatio)
ENUM_GETTER(F_FlexpanelNodeStyleGetDisplay, YGNodeStyleGetDisplay)
ENUM_GETTER(F_FlexpanelNodeStyleGetFlex, YGNodeStyleGetFlex)
ENUM_GETTER(F_FlexpanelNodeStyleGetFlexGrow, YGNodeStyleGetFlexGrow)
ENUM_GETTER(F_FlexpanelNodeStyleGetFlexShrink, YGNodeStyleGetFlexShrink)
VALUE_GETTER(F_FlexpanelNodeStyleGetFlexBasis, YGNodeStyleGetFlexBasis)
ENUM_GETTER(F_FlexpanelNodeStyleGetFlexDirection, YGNodeStyleGetFlexDirection)
ENUM_GETTER(F_FlexpanelNodeStyleGetFlexWrap, YGNodeStyleGetFlexWrap)
ENUM_GETTER(F_FlexpanelNodeStyleGetJustifyContent, YGNodeStyleGetJustifyContent)
ENUM_GETTER(F_FlexpanelNodeStyleGetDirection, YGNodeStyleGetDirection)
ENUM_GETTER(F_FlexpanelNodeStyleGetPositionType, YGNodeStyleGetPositionType)
VALUE_GETTER(F_FlexpanelNodeStyleGetMinWidth, YGNodeStyleGetMinWidth)
VALUE_GETTER(F_FlexpanelNodeStyleGetMaxWidth, YGNodeStyleGetMaxWidth)
VALUE_GETTER(F_FlexpanelNodeStyleGetMinHeight, YGNodeStyleGetMinHeight)
VALUE_GETTER(F_FlexpanelNodeStyleGetMaxHeight, YGNodeStyleGetMaxHeight)
VALUE_GETTER(F_FlexpanelNodeStyleGetWidth, YGNodeStyleGetWidth)
VALUE_GETTER(F_FlexpanelNodeStyleGetHeight, YGNodeStyleGetHeight)

FLEX_BUILTIN(F_FlexpanelNodeStyleGetGap) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  const int gutter = QJGetInt32(args, 1);
  if (InRange(gutter, kGutterLast, 1, "gutter"))
    SetRealResult(result, double(YGNodeStyleGetGap(node, YGGutter(gutter))));
}

// The border is a plain number of points in Yoga, so it is returned as a real, unlike position,
// margin and padding, which carry a unit.
FLEX_BUILTIN(F_FlexpanelNodeStyleGetBorder) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  const int edge = QJGetInt32(args, 1);
  if (InRange(edge, kEdgeLast, 1, "edge"))
    SetRealResult(result, double(YGNodeStyleGetBorder(node, YGEdge(edge))));
}

// Like VALUE_GETTER, with an edge as the second argument. What comes back is the style entry of
// that one edge, not what the layout makes of it together with entries such as YGEdgeAll.
#define EDGE_VALUE_GETTER(name, call)                                                                        \
  FLEX_BUILTIN(name) {                                                                                       \
    YGNodeRef node = Node(args, 0);                                                                          \
    if (node == nullptr) return;                                                                             \
    const int edge = QJGetInt32(args, 1);                                                                    \
    if (InRange(edge, kEdgeLast, 1, "edge")) FLEXPANEL_CreateValueResult(&result, call(node, YGEdge(edge))); \
  }

EDGE_VALUE_GETTER(F_FlexpanelNodeStyleGetPosition, YGNodeStyleGetPosition)
EDGE_VALUE_GETTER(F_FlexpanelNodeStyleGetMargin, YGNodeStyleGetMargin)
EDGE_VALUE_GETTER(F_FlexpanelNodeStyleGetPadding, YGNodeStyleGetPadding)

// Style setters.

#define ENUM_SETTER(name, call, type, last, what)               \
  FLEX_BUILTIN(name) {                                          \
    YGNodeRef node = Node(args, 0);                             \
    if (node == nullptr) return;                                \
    const int value = QJGetInt32(args, 1);                      \
    if (InRange(value, last, 1, what)) call(node, type(value)); \
  }
#define FLOAT_SETTER(name, call)     \
  FLEX_BUILTIN(name) {               \
    YGNodeRef node = Node(args, 0);  \
    if (node == nullptr) return;     \
    call(node, QJGetFloat(args, 1)); \
  }

ENUM_SETTER(F_FlexpanelNodeStyleSetAlignContent, YGNodeStyleSetAlignContent, YGAlign, kAlignLast, "align")
ENUM_SETTER(F_FlexpanelNodeStyleSetAlignItems, YGNodeStyleSetAlignItems, YGAlign, kAlignLast, "align")
ENUM_SETTER(F_FlexpanelNodeStyleSetAlignSelf, YGNodeStyleSetAlignSelf, YGAlign, kAlignLast, "align")
ENUM_SETTER(F_FlexpanelNodeStyleSetDisplay, YGNodeStyleSetDisplay, YGDisplay, kDisplayLast, "display")
ENUM_SETTER(F_FlexpanelNodeStyleSetFlexDirection, YGNodeStyleSetFlexDirection, YGFlexDirection,
            kFlexDirectionLast, "flex direction")
ENUM_SETTER(F_FlexpanelNodeStyleSetFlexWrap, YGNodeStyleSetFlexWrap, YGWrap, kWrapLast, "wrap")
ENUM_SETTER(F_FlexpanelNodeStyleSetJustifyContent, YGNodeStyleSetJustifyContent, YGJustify, kJustifyLast,
            "justify")
ENUM_SETTER(F_FlexpanelNodeStyleSetDirection, YGNodeStyleSetDirection, YGDirection, kDirectionLast,
            "direction")
ENUM_SETTER(F_FlexpanelNodeStyleSetPositionType, YGNodeStyleSetPositionType, YGPositionType,
            kPositionTypeLast, "position type")
FLOAT_SETTER(F_FlexpanelNodeStyleSetAspectRatio, YGNodeStyleSetAspectRatio)
FLOAT_SETTER(F_FlexpanelNodeStyleSetFlex, YGNodeStyleSetFlex)
FLOAT_SETTER(F_FlexpanelNodeStyleSetFlexGrow, YGNodeStyleSetFlexGrow)
FLOAT_SETTER(F_FlexpanelNodeStyleSetFlexShrink, YGNodeStyleSetFlexShrink)

FLEX_BUILTIN(F_FlexpanelNodeStyleSetFlexBasis) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  // The unit is the third argument and picks the Yoga call. For auto the number is not read, and
  // an unknown unit changes nothing and raises no error.
  const int unit = QJGetInt32(args, 2);
  if (unit == YGUnitPoint)
    YGNodeStyleSetFlexBasis(node, QJGetFloat(args, 1));
  else if (unit == YGUnitPercent)
    YGNodeStyleSetFlexBasisPercent(node, QJGetFloat(args, 1));
  else if (unit == YGUnitAuto)
    YGNodeStyleSetFlexBasisAuto(node);
}

FLEX_BUILTIN(F_FlexpanelNodeStyleSetGap) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  const int gutter = QJGetInt32(args, 1);
  const float value = QJGetFloat(args, 2);
  // The value is a plain number without a unit. It is read before the check, but a refused gutter
  // leaves the style untouched.
  if (InRange(gutter, kGutterLast, 1, "gutter")) YGNodeStyleSetGap(node, YGGutter(gutter), value);
}

FLEX_BUILTIN(F_FlexpanelNodeStyleSetPosition) {
  YGNodeRef node = Node(args, 0);
  if (node == nullptr) return;
  const int edge = QJGetInt32(args, 1);
  // The unit comes last, after the value: node, edge, value, unit. Auto and other units besides
  // point and percent are ignored.
  const int unit = QJGetInt32(args, 3);
  if (!InRange(edge, kEdgeLast, 1, "edge")) return;
  if (unit == YGUnitPercent)
    YGNodeStyleSetPositionPercent(node, YGEdge(edge), QJGetFloat(args, 2));
  else if (unit == YGUnitPoint)
    YGNodeStyleSetPosition(node, YGEdge(edge), QJGetFloat(args, 2));
}

// There is no unit argument, so the value goes to Yoga's point setters; a percentage cannot be set
// through these functions.
#define EDGE_SETTER(name, call)                                               \
  FLEX_BUILTIN(name) {                                                        \
    YGNodeRef node = Node(args, 0);                                           \
    if (node == nullptr) return;                                              \
    const int edge = QJGetInt32(args, 1);                                     \
    const float value = QJGetFloat(args, 2);                                  \
    if (InRange(edge, kEdgeLast, 1, "edge")) call(node, YGEdge(edge), value); \
  }

EDGE_SETTER(F_FlexpanelNodeStyleSetMargin, YGNodeStyleSetMargin)
EDGE_SETTER(F_FlexpanelNodeStyleSetPadding, YGNodeStyleSetPadding)
EDGE_SETTER(F_FlexpanelNodeStyleSetBorder, YGNodeStyleSetBorder)

// Sizes: point and percent units, and auto where `autoCall` is given (for
// width and height every other unit means auto; for the limits it does
// nothing).
#define SIZE_SETTER(name, pointCall, percentCall, autoCall) \
  FLEX_BUILTIN(name) {                                      \
    YGNodeRef node = Node(args, 0);                         \
    if (node == nullptr) return;                            \
    const double value = QJGetReal(args, 1);                \
    const int unit = QJGetInt32(args, 2);                   \
    if (unit == YGUnitPercent)                              \
      percentCall(node, float(value));                      \
    else if (unit == YGUnitPoint)                           \
      pointCall(node, float(value));                        \
    else                                                    \
      autoCall;                                             \
  }

SIZE_SETTER(F_FlexpanelNodeStyleSetWidth, YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent,
            YGNodeStyleSetWidthAuto(node))
SIZE_SETTER(F_FlexpanelNodeStyleSetHeight, YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent,
            YGNodeStyleSetHeightAuto(node))
SIZE_SETTER(F_FlexpanelNodeStyleSetMinWidth, YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, (void)0)
SIZE_SETTER(F_FlexpanelNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, (void)0)
SIZE_SETTER(F_FlexpanelNodeStyleSetMinHeight, YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent,
            (void)0)
SIZE_SETTER(F_FlexpanelNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent,
            (void)0)

void InitYogaFunctions() {
  // Counts of -1 mark the functions with optional arguments; these look at argc themselves before
  // they read args.
  Function_Add("flexpanel_create_node", F_FlexpanelCreateNode, -1, true);
  Function_Add("flexpanel_delete_node", F_FlexpanelDeleteNode, -1, true);
  // A fixed count has to cover the highest index the function reads: insertion reads args[0] to
  // args[2], so it takes 3. With a smaller number here it could read past the arguments given.
  Function_Add("flexpanel_node_insert_child", F_FlexpanelNodeInsertChild, 3, true);
  Function_Add("flexpanel_node_remove_child", F_FlexpanelNodeRemoveChild, 2, true);
  Function_Add("flexpanel_node_remove_all_children", F_FlexpanelNodeRemoveAllChildren, 1, true);
  Function_Add("flexpanel_node_get_num_children", F_FlexpanelNodeGetNumChildren, 1, true);
  Function_Add("flexpanel_node_get_child", F_FlexpanelNodeGetChild, 2, true);
  Function_Add("flexpanel_node_get_child_hash", F_FlexpanelNodeGetChildHash, 2, true);
  Function_Add("flexpanel_node_get_struct", F_FlexpanelNodeGetStruct, 1, true);
  Function_Add("flexpanel_node_get_parent", F_FlexpanelNodeGetParent, 1, true);
  Function_Add("flexpanel_node_get_name", F_FlexpanelNodeGetName, 1, true);
  Function_Add("flexpanel_node_set_name", F_FlexpanelNodeSetName, 2, true);
  Function_Add("flexpanel_node_get_data", F_FlexpanelNodeGetData, 1, true);
  Function_Add("flexpanel_node_set_data", F_FlexpanelNodeSetData, 2, true);
  // Four because the direction in args[3] is read; width and height must be passed too, as
  // undefined where they are open.
  Function_Add("flexpanel_calculate_layout", F_FlexpanelCalculateLayout, 4, true);
  Function_Add("flexpanel_node_layout_get_position", F_FlexpanelNodeLayoutGetPosition, -1, true);
  Function_Add("flexpanel_node_style_get_align_content", F_FlexpanelNodeStyleGetAlignContent, 1, true);
  Function_Add("flexpanel_node_style_get_align_items", F_FlexpanelNodeStyleGetAlignItems, 1, true);
  Function_Add("flexpanel_node_style_get_align_self", F_FlexpanelNodeStyleGetAlignSelf, 1, true);
  Function_Add("flexpanel_node_style_get_aspect_ratio", F_FlexpanelNodeStyleGetAspectRatio, 1, true);
  Function_Add("flexpanel_node_style_get_display", F_FlexpanelNodeStyleGetDisplay, 1, true);
  Function_Add("flexpanel_node_style_get_flex", F_FlexpanelNodeStyleGetFlex, 1, true);
  Function_Add("flexpanel_node_style_get_flex_grow", F_FlexpanelNodeStyleGetFlexGrow, 1, true);
  Function_Add("flexpanel_node_style_get_flex_shrink", F_FlexpanelNodeStyleGetFlexShrink, 1, true);
  Function_Add("flexpanel_node_style_get_flex_basis", F_FlexpanelNodeStyleGetFlexBasis, 1, true);
  Function_Add("flexpanel_node_style_get_flex_direction", F_FlexpanelNodeStyleGetFlexDirection, 1, true);
  Function_Add("flexpanel_node_style_get_flex_wrap", F_FlexpanelNodeStyleGetFlexWrap, 1, true);
  // Gap takes a gutter, and position, margin, padding and border take an edge, hence 2 instead of
  // the 1 of the other style getters.
  Function_Add("flexpanel_node_style_get_gap", F_FlexpanelNodeStyleGetGap, 2, true);
  Function_Add("flexpanel_node_style_get_position", F_FlexpanelNodeStyleGetPosition, 2, true);
  Function_Add("flexpanel_node_style_get_justify_content", F_FlexpanelNodeStyleGetJustifyContent, 1, true);
  Function_Add("flexpanel_node_style_get_direction", F_FlexpanelNodeStyleGetDirection, 1, true);
  Function_Add("flexpanel_node_style_get_margin", F_FlexpanelNodeStyleGetMargin, 2, true);
  Function_Add("flexpanel_node_style_get_padding", F_FlexpanelNodeStyleGetPadding, 2, true);
  Function_Add("flexpanel_node_style_get_border", F_FlexpanelNodeStyleGetBorder, 2, true);
  Function_Add("flexpanel_node_style_get_position_type", F_FlexpanelNodeStyleGetPositionType, 1, true);
  Function_Add("flexpanel_node_style_get_min_width", F_FlexpanelNodeStyleGetMinWidth, 1, true);
  Function_Add("flexpanel_node_style_get_max_width", F_FlexpanelNodeStyleGetMaxWidth, 1, true);
  Function_Add("flexpanel_node_style_get_min_height", F_FlexpanelNodeStyleGetMinHeight, 1, true);
  Function_Add("flexpanel_node_style_get_max_height", F_FlexpanelNodeStyleGetMaxHeight, 1, true);
  Function_Add("flexpanel_node_style_get_width", F_FlexpanelNodeStyleGetWidth, 1, true);
  Function_Add("flexpanel_node_style_get_height", F_FlexpanelNodeStyleGetHeight, 1, true);
  Function_Add("flexpanel_node_style_set_align_content", F_FlexpanelNodeStyleSetAlignContent, 2, true);
  Function_Add("flexpanel_node_style_set_align_items", F_FlexpanelNodeStyleSetAlignItems, 2, true);
  Function_Add("flexpanel_node_style_set_align_self", F_FlexpanelNodeStyleSetAlignSelf, 2, true);
  Function_Add("flexpanel_node_style_set_aspect_ratio", F_FlexpanelNodeStyleSetAspectRatio, 2, true);
  Function_Add("flexpanel_node_style_set_display", F_FlexpanelNodeStyleSetDisplay, 2, true);
  Function_Add("flexpanel_node_style_set_flex", F_FlexpanelNodeStyleSetFlex, 2, true);
  Function_Add("flexpanel_node_style_set_flex_grow", F_FlexpanelNodeStyleSetFlexGrow, 2, true);
  Function_Add("flexpanel_node_style_set_flex_shrink", F_FlexpanelNodeStyleSetFlexShrink, 2, true);
  Function_Add("flexpanel_node_style_set_flex_basis", F_FlexpanelNodeStyleSetFlexBasis, 3, true);
  Function_Add("flexpanel_node_style_set_flex_direction", F_FlexpanelNodeStyleSetFlexDirection, 2, true);
  Function_Add("flexpanel_node_style_set_flex_wrap", F_FlexpanelNodeStyleSetFlexWrap, 2, true);
  Function_Add("flexpanel_node_style_set_gap", F_FlexpanelNodeStyleSetGap, 3, true);
  // Four, as position has both an edge and a unit; margin, padding and border have an edge but no
  // unit and take 3.
  Function_Add("flexpanel_node_style_set_position", F_FlexpanelNodeStyleSetPosition, 4, true);
  Function_Add("flexpanel_node_style_set_justify_content", F_FlexpanelNodeStyleSetJustifyContent, 2, true);
  Function_Add("flexpanel_node_style_set_direction", F_FlexpanelNodeStyleSetDirection, 2, true);
  Function_Add("flexpanel_node_style_set_margin", F_FlexpanelNodeStyleSetMargin, 3, true);
  Function_Add("flexpanel_node_style_set_padding", F_FlexpanelNodeStyleSetPadding, 3, true);
  Function_Add("flexpanel_node_style_set_border", F_FlexpanelNodeStyleSetBorder, 3, true);
  Function_Add("flexpanel_node_style_set_position_type", F_FlexpanelNodeStyleSetPositionType, 2, true);
  Function_Add("flexpanel_node_style_set_min_width", F_FlexpanelNodeStyleSetMinWidth, 3, true);
  Function_Add("flexpanel_node_style_set_max_width", F_FlexpanelNodeStyleSetMaxWidth, 3, true);
  Function_Add("flexpanel_node_style_set_min_height", F_FlexpanelNodeStyleSetMinHeight, 3, true);
  Function_Add("flexpanel_node_style_set_max_height", F_FlexpanelNodeStyleSetMaxHeight, 3, true);
  Function_Add("flexpanel_node_style_set_width", F_FlexpanelNodeStyleSetWidth, 3, true);
  Function_Add("flexpanel_node_style_set_height", F_FlexpanelNodeStyleSetHeight, 3, true);
}
