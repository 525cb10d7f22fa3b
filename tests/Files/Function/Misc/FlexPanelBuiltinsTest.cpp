// The flex-panel built-ins on script trees and on the nodes of a UI layer:
// the struct and JSON form read and written back, the tree operations with
// their refusals, the style setters' unit rules and the layout read-back.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/Collector.h"
#include "Files/Code/GCObjectContainer.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Function/Misc/FlexPanelBuiltins.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Json/JsonDecode.h"
#include "Files/UILayer/FlexPanelStruct.h"
#include "Files/UILayer/UILayerElements.h"
#include "Files/UILayer/UILayerTree.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Font/FontTestSupport.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/UILayerWriter.h"

namespace layer_builtins_test {
namespace {

// Drives the flex-panel built-ins as a script would, and looks behind them at the Yoga nodes
// through the global node array. A handle holds an index into that array. Nodes come from JSON
// text, from parsed structs or from a small UI layer loaded out of an image built in memory.
// TearDown resets the UI layers before the image and the base fixture go.
class FlexPanelBuiltinsTest : public LayerBuiltinsTest {
 protected:
  void SetUp() override {
    LayerBuiltinsTest::SetUp();
    InitYogaFunctions();
  }
  void TearDown() override {
    UILayers_ResetState();
    Wad_SetImage(nullptr, 0);
    LayerBuiltinsTest::TearDown();
  }

  // Calls with an undefined result, as the registry hands it over.
  const RValue& Do(const char* name, std::vector<RValue> args = {}) {
    return Call(name, std::move(args), Undefined());
  }
  // Returns the text of the script error the call raises, or an empty string when it raises none.
  std::string Error(const char* name, std::vector<RValue> args = {}) {
    return ScriptErrorOf([&] { Do(name, std::move(args)); });
  }

  // Without text the built-in is called with no arguments and makes a plain node. The handle is
  // returned by value, so a test can keep it across later calls.
  RValue NewNode(const char* json = nullptr) {
    const RValue& node =
        json != nullptr ? Do("flexpanel_create_node", {Str(json)}) : Do("flexpanel_create_node");
    EXPECT_EQ(node.Kind(), VALUE_REF);
    return node;
  }
  // Expects the handle of a registered node, because the index is used without a range check.
  static YGNodeRef NodeOf(const RValue& handle) { return g_flexpanelArray[RefIndexOf(handle.v64)]; }

  // A script value parsed from JSON text, released with the test.
  const RValue& Json(const char* text) {
    // The value needs a defined kind before the parser writes to it. It is then kept by the
    // fixture, so structs that nodes point to stay reachable during the test.
    RValue value;
    RValue_SetUndefined(&value);
    EXPECT_TRUE(JsonParse(&value, text)) << text;
    m_kept.push_back(value);
    return m_kept.back();
  }
  // {value, unit} of a value-and-unit result.
  static std::pair<double, int> ValueUnit(const RValue& result) {
    EXPECT_EQ(result.Kind(), VALUE_OBJECT);
    // A result that is not a struct must not have its object pointer followed. The unit -1
    // returned instead matches no case that gets this far, so the caller fails as well.
    if (result.Kind() != VALUE_OBJECT) return {0, -1};
    const RValue* value = result.pObj->FindValue("value");
    const RValue* unit = result.pObj->FindValue("unit");
    // The unit may be stored as an int32 or as a real, and each lives in a different field of the
    // value, so the kind decides which one is read.
    return {value->val, int(unit->Kind() == VALUE_INT32 ? unit->v32 : unit->val)};
  }
  // Gives null both for a value that is not a struct and for a name the struct lacks. Tests use
  // that to check that a default was left out.
  static const RValue* Member(const RValue& object, const char* name) {
    return object.Kind() == VALUE_OBJECT ? object.pObj->FindValue(name) : nullptr;
  }
  static int MemberCount(const RValue& object) {
    // A struct without members may have no variable map at all, which counts as zero. The value
    // must be a struct, since its kind is not checked here.
    return object.pObj->m_qjvarsMap != nullptr ? object.pObj->m_qjvarsMap->count() : 0;
  }
  static std::string Text(const RValue* value) {
    const char* text = value != nullptr ? RValue_StringText(value) : nullptr;
    return text != nullptr ? text : "<none>";
  }

  // A GUI layer "HUD" with one 100 x 50 panel, laid out once at room start.
  void LoadHud() {
    gamedata::UINodeSpec panel = gamedata::UIPanel("p", {});
    panel.item.width = gamedata::UIPoints(100);
    panel.item.height = gamedata::UIPoints(50);
    gamedata::UILayerSpec hud;
    hud.name = "HUD";
    hud.children = {panel};
    gamedata::GameDataWriter writer;
    gamedata::WriteUILayers(writer, {hud});
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    uint8_t* body = gamedata::FindChunk(m_image, "UILR", &length);
    // The chunk body points into m_image, so the image is finished and registered before the chunk
    // is looked up. A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(UILayers_Load(body, length, m_image.data()));
    UILayers_Create();
  }
  RValue HudRoot() {
    // The handle is made from the layer's current root node on each call, so tests need not keep
    // one.
    RValue handle;
    FLEXPANEL_MakeHandle(&handle, FLEXPANEL_Get_Index(UILayers_Get_By_Name("HUD")->get_flexpanel_node()));
    return handle;
  }

  // Holds the bytes that Wad_SetImage was given, so it must not change or shrink until TearDown
  // has withdrawn them.
  std::vector<uint8_t> m_image;
};

// Reading: what each key and value form sets, read back through the getters.
TEST_F(FlexPanelBuiltinsTest, StructKeysSetTheStyleTheirValuesName) {
  struct Case {
    const char* json;
    const char* getter;
    int argument;  // edge or gutter, -1 for none
    double value;  // NaN: not a number
    int unit;      // -1: the getter answers a real
  };
  const double nan = std::nan("");
  // The text's ending picks the unit: "50%" gives unit 2, while "12px" and a plain 40 give unit 1.
  // Text starting with auto gives unit 3 for width, height and flexBasis, but minimum and maximum
  // sizes have no auto, so there "auto" and "abc" both become 0 with unit 1. The inline margin of
  // 8 appears at edges 0 and 2 and leaves edge 1 undefined. Enum names must match in case:
  // "Absolute" leaves the position type at 1.
  const Case cases[] = {
      {R"({"width":"50%"})", "flexpanel_node_style_get_width", -1, 50, 2},
      {R"({"width":"auto"})", "flexpanel_node_style_get_width", -1, nan, 3},
      {R"({"height":"auto-ish"})", "flexpanel_node_style_get_height", -1, nan, 3},
      {R"({"minWidth":"auto"})", "flexpanel_node_style_get_min_width", -1, 0, 1},
      {R"({"minWidth":"12px"})", "flexpanel_node_style_get_min_width", -1, 12, 1},
      {R"({"maxHeight":"abc"})", "flexpanel_node_style_get_max_height", -1, 0, 1},
      {R"({"flexBasis":"25%"})", "flexpanel_node_style_get_flex_basis", -1, 25, 2},
      {R"({"flexBasis":"auto"})", "flexpanel_node_style_get_flex_basis", -1, nan, 3},
      {R"({"width":40})", "flexpanel_node_style_get_width", -1, 40, 1},
      {R"({"marginInline":8})", "flexpanel_node_style_get_margin", 0, 8, 1},
      {R"({"marginInline":8})", "flexpanel_node_style_get_margin", 2, 8, 1},
      {R"({"marginInline":8})", "flexpanel_node_style_get_margin", 1, nan, 0},
      {R"({"paddingVertical":"10%"})", "flexpanel_node_style_get_padding", 7, 10, 2},
      {R"({"left":"30%"})", "flexpanel_node_style_get_position", 0, 30, 2},
      {R"({"rowGap":5})", "flexpanel_node_style_get_gap", 1, 5, -1},
      {R"({"gapRow":6})", "flexpanel_node_style_get_gap", 1, 6, -1},
      {R"({"gapColumn":7})", "flexpanel_node_style_get_gap", 0, 7, -1},
      {R"({"borderWidth":3})", "flexpanel_node_style_get_border", 8, 3, -1},
      {R"({"position":"absolute"})", "flexpanel_node_style_get_position_type", -1, 2, -1},
      {R"({"positionType":"absolute"})", "flexpanel_node_style_get_position_type", -1, 2, -1},
      {R"({"positionType":"Absolute"})", "flexpanel_node_style_get_position_type", -1, 1, -1},
      {R"({"alignSelf":"baseline"})", "flexpanel_node_style_get_align_self", -1, 0, -1},
      {R"({"alignSelf":"initial"})", "flexpanel_node_style_get_align_self", -1, 4, -1},
      {R"({"alignContent":"space-evenly"})", "flexpanel_node_style_get_align_content", -1, 8, -1},
      {R"({"flexWrap":"wrap-reverse"})", "flexpanel_node_style_get_flex_wrap", -1, 2, -1},
      {R"({"flexDirection":"row"})", "flexpanel_node_style_get_flex_direction", -1, 2, -1},
      {R"({"justifyContent":"space-between"})", "flexpanel_node_style_get_justify_content", -1, 3, -1},
      {R"({"direction":"rtl"})", "flexpanel_node_style_get_direction", -1, 2, -1},
      {R"({"display":"none"})", "flexpanel_node_style_get_display", -1, 1, -1},
      {R"({"flexGrow":"2"})", "flexpanel_node_style_get_flex_grow", -1, 2, -1},
      {R"({"aspectRatio":1.5})", "flexpanel_node_style_get_aspect_ratio", -1, 1.5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.json) + " " + c.getter);
    // Each case gets its own node, so a style set by an earlier case cannot satisfy a later one.
    const RValue node = NewNode(c.json);
    std::vector<RValue> args = {node};
    if (c.argument >= 0) args.push_back(Number(c.argument));
    const RValue& result = Do(c.getter, args);
    // These getters answer a plain real with no unit, so there is no struct to take apart.
    if (c.unit < 0) {
      ASSERT_EQ(result.Kind(), VALUE_REAL);
      EXPECT_TRUE(SameDouble(result.val, c.value) || result.val == c.value) << result.val;
      continue;
    }
    const auto [value, unit] = ValueUnit(result);
    EXPECT_EQ(unit, c.unit);
    // NaN is unequal to itself, so an expected NaN needs its own test. Yoga uses it as the number
    // of auto and undefined lengths.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(FlexPanelBuiltinsTest, RefusedStructsRaiseTheirMessagesAndKeepTheNode) {
  struct Case {
    const char* json;
    std::string message;  // a prefix for the parse error
  };
  // The second row hides its unknown key two levels down, between two valid siblings, and the
  // error must still name that key. The last two rows are broken JSON, where only the start of the
  // message is fixed.
  const Case cases[] = {
      {R"({"foo":1})", "unknown flexpanel style key foo"},
      {R"({"nodes":[{"width":5},{"nodes":[{"bar":1}]},{"width":6}]})", "unknown flexpanel style key bar"},
      {R"({"nodes":3})", "'nodes' property in flexpanel data must be an array"},
      {R"({"layerElements":"x"})", "'layerElements' property in flexpanel data must be an array"},
      {R"({"data":3})", "flexpanel data must be a struct"},
      {R"({"width":)", "json parsing error - "},
      {"not json", "json parsing error - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The next node takes the slot at the current count, so this index finds the node of a call
    // that raises an error and returns no handle.
    const int32_t before = g_flexpanelCount;
    const std::string message = Error("flexpanel_create_node", {Str(c.json)});
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
    // A parse failure has to carry a real reason; this text would mean the error code was read
    // after being lost.
    EXPECT_NE(message, "json parsing error - success");
    ASSERT_GT(g_flexpanelCount, before);
    EXPECT_NE(g_flexpanelArray[before], nullptr) << "the node stays registered";
  }
}

TEST_F(FlexPanelBuiltinsTest, UnknownKeyInANestedNodeStillBuildsTheSiblings) {
  // The root is registered before its children are read, so it has the first free slot.
  const int32_t first = g_flexpanelCount;
  EXPECT_EQ(Error("flexpanel_create_node", {Str(R"({"nodes":[{"bad":1},{"width":6}]})")}),
            "unknown flexpanel style key bad");
  YGNodeRef root = g_flexpanelArray[first];
  ASSERT_EQ(YGNodeGetChildCount(root), 2u);
  // The width of 6 belongs to the child after the faulty one, which shows that reading went on
  // past the unknown key before the error was raised.
  EXPECT_EQ(YGNodeStyleGetWidth(YGNodeGetChild(root, 1)).value, 6.0f);
}

TEST_F(FlexPanelBuiltinsTest, AStructHoldingItselfAsAChildIsRefused) {
  const RValue& tree = Json(R"({"nodes":[]})");
  // nodes[0] = the struct itself
  RValue* nodes = tree.pObj->FindValue("nodes");
  // The struct becomes its own first child, so the tree has no bottom. A reader that simply
  // followed the children would never return, so the nesting has to be caught and reported.
  RValue self;
  RValue_SetObject(&self, tree.pObj);
  SET_RValue_Array(nodes, &self, nullptr, 0);
  const std::string message = Error("flexpanel_create_node", {tree});
  EXPECT_NE(message.find("nested"), std::string::npos) << message;
}

TEST_F(FlexPanelBuiltinsTest, WritingKeepsOnlyWhatDiffersFromTheDefaults) {
  const RValue fresh = NewNode();
  const RValue& empty = Do("flexpanel_node_get_struct", {fresh});
  ASSERT_EQ(empty.Kind(), VALUE_OBJECT);
  // A node with nothing set differs from the defaults in nothing, so it is written as a struct
  // with no members.
  EXPECT_EQ(MemberCount(empty), 0);

  const RValue node = NewNode();
  Do("flexpanel_node_style_set_align_self", {node, Number(5)});
  Do("flexpanel_node_style_set_width", {node, Number(12.5), Number(2)});
  Do("flexpanel_node_style_set_height", {node, Number(50), Number(2)});
  Do("flexpanel_node_style_set_position_type", {node, Number(2)});
  // Zero is already the default wrap, so setting it must leave no trace. Five styles are set here
  // and four members come out.
  Do("flexpanel_node_style_set_flex_wrap", {node, Number(0)});
  const RValue& written = Do("flexpanel_node_get_struct", {node});
  EXPECT_EQ(Text(Member(written, "alignSelf")), "");
  EXPECT_EQ(Text(Member(written, "width")), "12.5%");
  EXPECT_EQ(Text(Member(written, "height")), "50%");
  EXPECT_EQ(Text(Member(written, "positionType")), "absolute");
  EXPECT_EQ(Member(written, "flexWrap"), nullptr) << "the default is left out";
  EXPECT_EQ(MemberCount(written), 4);
}

// Structural equality of script values: structs by member name, arrays by
// element, numbers by value.
bool SameTree(const RValue& a, const RValue& b, std::string& where) {
  // Kinds must match before anything else, because the cases below read different fields of the
  // value. Each step adds to the path text and nothing is taken off on success, so after a
  // mismatch the text lists the members visited and ends near the failing one.
  if (a.Kind() != b.Kind()) {
    where += " kind";
    return false;
  }
  switch (a.Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return a.val == b.val;
    case VALUE_STRING:
      return std::string(RValue_StringText(&a)) == RValue_StringText(&b);
    case VALUE_ARRAY: {
      // The lengths are compared first, so the loop can index both arrays with the same counter.
      if (a.pRefArray->m_length != b.pRefArray->m_length) return false;
      for (int i = 0; i < a.pRefArray->m_length; ++i)
        if (!SameTree(a.pRefArray->m_Array[i], b.pRefArray->m_Array[i],
                      where += "[" + std::to_string(i) + "]"))
          return false;
      return true;
    }
    case VALUE_OBJECT: {
      // A shared struct, such as a node's data kept by pointer, equals itself and need not be
      // walked.
      if (a.pObj == b.pObj) return true;
      const StructVarsMap* ma = a.pObj->m_qjvarsMap;
      const StructVarsMap* mb = b.pObj->m_qjvarsMap;
      const int na = ma != nullptr ? ma->count() : 0, nb = mb != nullptr ? mb->count() : 0;
      // With equal counts, finding every member of the first struct in the second is enough.
      // Without this check extra members in the second would go unnoticed.
      if (na != nb) {
        where += " members";
        return false;
      }
      for (int i = 0; i < na; ++i) {
        const StructVarsMap::Element* e = ma->NthOccupied(i);
        // Members are matched by name, so two structs that hold them in a different order still
        // compare equal.
        const char* name = Code_Variable_Find_Name(nullptr, e->id);
        const RValue* other = b.pObj->FindValue(name);
        if (other == nullptr || !SameTree(*e->cell, *other, where += std::string(".") + name)) return false;
      }
      return true;
    }
    default:
      // Other kinds, such as references to nodes and assets, are compared by their raw 64 bits, so
      // two references match only when they name the same thing.
      return a.v64 == b.v64;
  }
}

TEST_F(FlexPanelBuiltinsTest, AWrittenStructRebuildsTheTree) {
  const RValue& data = Json(R"({"score":3})");
  const RValue& tree = Json(
      R"({"name":"root","flexDirection":"row","padding":4,"marginLeft":"10%","width":"auto",)"
      R"("nodes":[{"name":"a","flexGrow":1,"height":20},{"name":"b","nodes":[{"left":3,"positionType":"absolute"}]}]})");
  // The data struct is attached by hand because JSON text could only describe a new one. With a
  // known object in place, the test can compare pointers and not just contents.
  tree.pObj->Add("data", data.pObj, MEMBER_DEFAULT);
  const RValue built = Do("flexpanel_create_node", {tree});
  ASSERT_EQ(built.Kind(), VALUE_REF);
  const RValue& written = Do("flexpanel_node_get_struct", {built});
  EXPECT_EQ(Member(written, "data")->pObj, data.pObj) << "the same struct, not a copy";
  // The first written struct is the reference, not the input, because writing drops defaults such
  // as the "auto" width. Building from it and writing again must give the same tree.
  const RValue again = Do("flexpanel_create_node", {written});
  const RValue& rewritten = Do("flexpanel_node_get_struct", {again});
  std::string where;
  EXPECT_TRUE(SameTree(written, rewritten, where)) << where;
  EXPECT_EQ(Text(Member(written, "marginLeft")), "10%");
  EXPECT_EQ(Member(written, "width"), nullptr) << "auto is the default";
  const RValue* nodes = Member(rewritten, "nodes");
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->pRefArray->m_length, 2);
  EXPECT_EQ(Text(Member(nodes->pRefArray->m_Array[1], "name")), "b");
}

TEST_F(FlexPanelBuiltinsTest, StructsOfNodeIdsForTheDebugger) {
  const RValue node = NewNode(R"({"name":"n"})");
  RValue out;
  RValue_SetUndefined(&out);
  // The debugger passes a bare index instead of a handle, so the function has to judge for itself
  // whether the index names a node.
  FLEXPANEL_GetStructForNodeId(RefIndexOf(node.v64), &out);
  EXPECT_EQ(Text(Member(out, "name")), "n");
  Do("flexpanel_delete_node", {node});
  // The ids are a deleted node, one below the range, one just past its end and the largest int.
  // The output still holds the earlier struct, so an unset kind shows it was overwritten and not
  // merely left alone.
  for (int32_t id : {RefIndexOf(node.v64), -1, g_flexpanelCount, INT32_MAX}) {
    FLEXPANEL_GetStructForNodeId(id, &out);
    EXPECT_EQ(out.Kind(), VALUE_UNSET) << id;
  }
}

// The tree operations.
TEST_F(FlexPanelBuiltinsTest, DeletingTwiceAndDeletingAUILayerRootAreRefused) {
  LoadHud();
  const RValue node = NewNode();
  Do("flexpanel_delete_node", {node});
  EXPECT_EQ(Error("flexpanel_delete_node", {node}), "Flexpanel node has already been deleted");
  // An index that was never handed out gives the same message as a deleted node.
  EXPECT_EQ(Error("flexpanel_delete_node", {Ref(REFTYPE_FLEXPANEL, 100000)}),
            "Flexpanel node has already been deleted");
  EXPECT_EQ(Error("flexpanel_delete_node", {HudRoot()}), "The root node of a UI layer cannot be deleted");
  const RValue panel = Do("flexpanel_node_get_child", {HudRoot(), Number(0)});
  // The rule protects just the layer's root. Its panel may be deleted, and the deletion also
  // unlinks it, so the root's child count falls from 1 to 0.
  EXPECT_EQ(Error("flexpanel_delete_node", {panel}), "");
  EXPECT_EQ(YGNodeGetChildCount(NodeOf(HudRoot())), 0u);
}

TEST_F(FlexPanelBuiltinsTest, InsertingChecksIndexParentageAndCycles) {
  LoadHud();
  const RValue parent = NewNode();
  const RValue a = NewNode(), b = NewNode(), c = NewNode(), d = NewNode();
  EXPECT_EQ(Error("flexpanel_node_insert_child", {parent, a, Number(0)}), "");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {parent, b, Number(1)}), "") << "at count appends";
  // Two children are present, so 0 to 2 are valid positions and 3 would leave a gap. The index -1
  // is refused with the same wording.
  EXPECT_EQ(Error("flexpanel_node_insert_child", {parent, c, Number(3)}),
            "cannot insert child at index 3, only 2 children in this node");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {parent, c, Number(-1)}),
            "cannot insert child at index -1, only 2 children in this node");
  // A node has at most one parent, so it has to be removed from the old one before it can join
  // another.
  EXPECT_EQ(Error("flexpanel_node_insert_child", {c, a, Number(0)}),
            "cannot insert child that is already added to another flexpanel node");
  EXPECT_EQ(Error("flexpanel_node_remove_child", {c, a}),
            "flexpanel_node_remove_child() called with child which is not a direct child of root");
  EXPECT_EQ(Error("flexpanel_node_remove_child", {parent, a}), "");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {c, a, Number(0)}), "") << "free again after removal";
  // Cycles and UI layer roots (refused rather than joined).
  EXPECT_EQ(Error("flexpanel_node_insert_child", {a, c, Number(0)}),
            "cannot insert a flexpanel node under itself or one of its descendants");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {d, d, Number(0)}),
            "cannot insert a flexpanel node under itself or one of its descendants");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {d, HudRoot(), Number(0)}),
            "cannot insert the root node of a UI layer into another flexpanel node");
  // The two refused insertions into d must leave it without children, so the checks have to come
  // before any change to the tree.
  EXPECT_EQ(YGNodeGetChildCount(NodeOf(d)), 0u);
  EXPECT_EQ(Real("flexpanel_node_get_num_children", {parent}), 1);
  // Removing a moved b down from position 1 to 0, so the child found there must be b.
  const RValue& order = Do("flexpanel_node_get_child", {parent, Number(0)});
  EXPECT_EQ(RefIndexOf(order.v64), RefIndexOf(b.v64));
}

TEST_F(FlexPanelBuiltinsTest, ChildrenByNameSearchTheSubtreeAndByIndexOnlyChildren) {
  const RValue n = NewNode(R"({"name":"x","nodes":[{"name":"y","nodes":[{"name":"z"}]}]})");
  // A search by name starts at the node itself, while an index counts its direct children. Name
  // "x" therefore gives n back, and index 0 gives y.
  EXPECT_EQ(RefIndexOf(Do("flexpanel_node_get_child", {n, Str("x")}).v64), RefIndexOf(n.v64));
  const RValue& z = Do("flexpanel_node_get_child", {n, Str("z")});
  ASSERT_EQ(z.Kind(), VALUE_REF);
  EXPECT_EQ(Text(&Do("flexpanel_node_get_name", {z})), "z");
  const RValue& first = Do("flexpanel_node_get_child", {n, Number(0)});
  EXPECT_NE(RefIndexOf(first.v64), RefIndexOf(n.v64));
  // A position or name that finds nothing answers undefined and raises no error.
  EXPECT_EQ(Do("flexpanel_node_get_child", {n, Number(1)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Do("flexpanel_node_get_child", {n, Str("none")}).Kind(), VALUE_UNDEFINED);
  // The hash is the variable slot number of the name, so the hash lookup must find the same node
  // as the name would.
  const int hash = Code_Variable_FindAlloc_Slot_From_Name(nullptr, "y");
  EXPECT_EQ(RefIndexOf(Do("flexpanel_node_get_child_hash", {n, Number(hash)}).v64), RefIndexOf(first.v64));
  EXPECT_EQ(Do("flexpanel_node_get_parent", {n}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(RefIndexOf(Do("flexpanel_node_get_parent", {first}).v64), RefIndexOf(n.v64));
  EXPECT_EQ(Do("flexpanel_node_get_name", {NewNode()}).Kind(), VALUE_UNDEFINED);
}

TEST_F(FlexPanelBuiltinsTest, DataIsMadeOnceAndOnlyStructsReplaceIt) {
  const RValue n = NewNode();
  const RValue& first = Do("flexpanel_node_get_data", {n});
  ASSERT_EQ(first.Kind(), VALUE_OBJECT);
  // The data struct is created on the first request and then kept. A second call must return the
  // same pointer, or values a script stored there would be lost.
  EXPECT_EQ(Do("flexpanel_node_get_data", {n}).pObj, first.pObj);
  Do("flexpanel_node_set_data", {n, Number(3)});
  // The number passed before was ignored without an error, so the first struct is still in place.
  EXPECT_EQ(Do("flexpanel_node_get_data", {n}).pObj, first.pObj);
  const RValue& other = Json(R"({"k":1})");
  Do("flexpanel_node_set_data", {n, other});
  EXPECT_EQ(Do("flexpanel_node_get_data", {n}).pObj, other.pObj);
}

TEST_F(FlexPanelBuiltinsTest, SettersFollowTheirUnitRules) {
  struct Case {
    const char* setter;
    std::vector<double> args;  // after the node
    const char* getter;
    int argument;
    double value;
    int unit;
  };
  const double nan = std::nan("");
  // Arguments follow the node: a value and a unit for sizes, with the edge or gutter first where
  // there is one. Width and height turn an unknown unit such as 0 or 7 into auto, unit 3. Minimum
  // sizes and positions have no auto and fall back to undefined, unit 0. Margin and padding take
  // no unit and mean points, so {8, 10} sets edge 8 to 10 with unit 1.
  const Case cases[] = {
      {"flexpanel_node_style_set_width", {10, 0}, "flexpanel_node_style_get_width", -1, nan, 3},
      {"flexpanel_node_style_set_width", {10, 7}, "flexpanel_node_style_get_width", -1, nan, 3},
      {"flexpanel_node_style_set_width", {10, 1}, "flexpanel_node_style_get_width", -1, 10, 1},
      {"flexpanel_node_style_set_height", {30, 2}, "flexpanel_node_style_get_height", -1, 30, 2},
      {"flexpanel_node_style_set_min_width", {10, 0}, "flexpanel_node_style_get_min_width", -1, nan, 0},
      {"flexpanel_node_style_set_min_width", {10, 3}, "flexpanel_node_style_get_min_width", -1, nan, 0},
      {"flexpanel_node_style_set_max_height", {10, 2}, "flexpanel_node_style_get_max_height", -1, 10, 2},
      {"flexpanel_node_style_set_margin", {8, 10}, "flexpanel_node_style_get_margin", 8, 10, 1},
      {"flexpanel_node_style_set_padding", {0, 4}, "flexpanel_node_style_get_padding", 0, 4, 1},
      {"flexpanel_node_style_set_position", {2, 5, 2}, "flexpanel_node_style_get_position", 2, 5, 2},
      {"flexpanel_node_style_set_position", {2, 5, 0}, "flexpanel_node_style_get_position", 2, nan, 0},
      {"flexpanel_node_style_set_flex_basis", {9, 3}, "flexpanel_node_style_get_flex_basis", -1, nan, 3},
      {"flexpanel_node_style_set_flex_basis", {9, 1}, "flexpanel_node_style_get_flex_basis", -1, 9, 1},
      {"flexpanel_node_style_set_gap", {2, 6}, "flexpanel_node_style_get_gap", 2, 6, -1},
      {"flexpanel_node_style_set_border", {3, 2}, "flexpanel_node_style_get_border", 3, 2, -1},
      {"flexpanel_node_style_set_flex_grow", {2.5}, "flexpanel_node_style_get_flex_grow", -1, 2.5, -1},
      {"flexpanel_node_style_set_justify_content",
       {5},
       "flexpanel_node_style_get_justify_content",
       -1,
       5,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    const RValue node = NewNode();
    std::vector<RValue> args = {node};
    for (double a : c.args) args.push_back(Number(a));
    EXPECT_EQ(Error(c.setter, args), "");
    std::vector<RValue> get = {node};
    if (c.argument >= 0) get.push_back(Number(c.argument));
    const RValue& result = Do(c.getter, get);
    if (c.unit < 0) {
      EXPECT_EQ(result.val, c.value);
      continue;
    }
    const auto [value, unit] = ValueUnit(result);
    EXPECT_EQ(unit, c.unit);
    // Where the case expects auto or undefined, the unit says all there is to check and the number
    // is not compared.
    if (!std::isnan(c.value)) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(FlexPanelBuiltinsTest, NumbersOutsideYogasRangesAreRefusedNamingTheArgument) {
  struct Case {
    const char* name;
    std::vector<double> args;
    const char* contains;
  };
  // Positions in the messages count from the node as argument 0. The edge of a margin is therefore
  // argument 1, and the direction of the layout call, which follows width and height, is argument
  // 3. Most rows use the first value past the valid range.
  const Case cases[] = {
      {"flexpanel_node_style_set_margin", {9, 1}, "edge 9 at argument 1"},
      {"flexpanel_node_style_get_padding", {-1}, "edge -1 at argument 1"},
      {"flexpanel_node_style_set_gap", {3, 1}, "gutter 3 at argument 1"},
      {"flexpanel_node_style_set_align_items", {9}, "align 9 at argument 1"},
      {"flexpanel_node_style_set_display", {2}, "display 2 at argument 1"},
      {"flexpanel_node_style_set_position_type", {3}, "position type 3 at argument 1"},
      {"flexpanel_node_style_set_flex_direction", {4}, "flex direction 4 at argument 1"},
      {"flexpanel_calculate_layout", {10, 10, 3}, "direction 3 at argument 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args = {NewNode()};
    for (double a : c.args) args.push_back(Number(a));
    const std::string message = Error(c.name, args);
    EXPECT_NE(message.find(c.contains), std::string::npos) << message;
    EXPECT_NE(message.find(c.name), std::string::npos) << message;
  }
}

TEST_F(FlexPanelBuiltinsTest, ADeletedNodeArgumentTouchesNothing) {
  const RValue parent = NewNode();
  const RValue child = NewNode();
  Do("flexpanel_delete_node", {child});
  EXPECT_FALSE(Error("flexpanel_node_insert_child", {parent, child, Number(0)}).empty());
  // With errors suppressed the built-ins carry on after reporting, which is when a deleted node
  // could be used by mistake. The flag is global, so it is cleared again before the check.
  g_fSuppressErrors = true;
  Do("flexpanel_node_insert_child", {parent, child, Number(0)});
  Do("flexpanel_node_style_set_width", {child, Number(3), Number(1)});
  g_fSuppressErrors = false;
  EXPECT_EQ(YGNodeGetChildCount(NodeOf(parent)), 0u);
}

TEST_F(FlexPanelBuiltinsTest, LayoutPositionsAreRelativeUnlessAskedForAbsolute) {
  // The root's padding of 10 and the child's left margin of 5 put the child at (15, 10). The inner
  // node sits at (7, 3) inside it, so its absolute position is (22, 13).
  const RValue root =
      NewNode(R"({"width":200,"height":100,"padding":10,"nodes":[{"marginLeft":5,"width":50,"height":40,)"
              R"("nodes":[{"left":7,"top":3,"width":10,"height":10}]}]})");
  Do("flexpanel_calculate_layout", {root, Undefined(), Undefined(), Number(1)});
  const RValue inner =
      Do("flexpanel_node_get_child", {Do("flexpanel_node_get_child", {root, Number(0)}), Number(0)});
  // Yoga's own right and bottom serve as the reference, so the test does not depend on how Yoga
  // works them out for this tree.
  const double right = YGNodeLayoutGetRight(NodeOf(inner)), bottom = YGNodeLayoutGetBottom(NodeOf(inner));
  struct Case {
    std::vector<RValue> extra;
    double dx, dy;  // the ancestors' offsets added
  };
  // A missing, undefined or true extra argument gives the position relative to the parent. False
  // asks for the absolute one, which adds the ancestors' offsets of 15 and 10.
  const Case cases[] = {
      {{}, 0, 0},
      {{Undefined()}, 0, 0},
      {{Bool(true)}, 0, 0},
      {{Bool(false)}, 15, 10},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args = {inner};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RValue& at = Do("flexpanel_node_layout_get_position", args);
    EXPECT_EQ(Member(at, "left")->val, 7 + c.dx);
    EXPECT_EQ(Member(at, "top")->val, 3 + c.dy);
    EXPECT_EQ(Member(at, "width")->val, 10);
    EXPECT_EQ(Member(at, "height")->val, 10);
    // The offsets are added to right and bottom as well, while width and height stay the same in
    // both forms.
    EXPECT_EQ(Member(at, "right")->val, right + c.dx);
    EXPECT_EQ(Member(at, "bottom")->val, bottom + c.dy);
  }
  const RValue& rootAt = Do("flexpanel_node_layout_get_position", {root});
  EXPECT_EQ(Member(rootAt, "paddingLeft")->val, 10);
  EXPECT_EQ(Member(rootAt, "width")->val, 200);
}

}  // namespace
}  // namespace layer_builtins_test

namespace layer_builtins_test {
namespace {

// Element structs under "layerElements".
class FlexPanelElementsTest : public FlexPanelBuiltinsTest {
 protected:
  // Returns null for a node without a container or without elements. The element still belongs to
  // the container, so the pointer is good only as long as the element is.
  const kz::uilayer::UILayerElement* FirstElement(const RValue& node) {
    const kz::uilayer::UILayerContainer* container = FLEXPANEL_Get_UILayer_Container(NodeOf(node));
    if (container == nullptr || container->get_elements().empty()) return nullptr;
    return container->get_elements()[0].get();
  }
  // A node made from {"layerElements":[<element>]}.
  std::string Build(const std::string& element) {
    const std::string json = R"({"layerElements":[)" + element + "]}";
    // Returns the error text, or an empty string when the element was accepted. The handle is
    // dropped, so this suits checks of the message alone.
    return Error("flexpanel_create_node", {Str(json.c_str())});
  }
};

TEST_F(FlexPanelElementsTest, RefusedElementStructsNameWhatIsWrong) {
  struct Case {
    const char* element;
    const char* message;
  };
  // Type and enum names must match in case: 'sprite' and 'middlecentre' are refused, though
  // "Sprite" and "MiddleCentre" are valid. A known key is still refused on an element of the wrong
  // type, as spriteIndex is on a text. A null message means that some error must be raised but its
  // wording is left open.
  const Case cases[] = {
      {R"({"type":"sprite","spriteIndex":1})",
       "Unknown layer element type 'sprite' in flexpanel element data"},
      {R"({"spriteIndex":1})", "Required key 'type' missing in flexpanel struct"},
      {R"({"type":"Instance"})", "Required key 'instanceObjectIndex' missing in flexpanel struct"},
      {R"({"type":"Text","textText":"a"})", "Required key 'textFontIndex' missing in flexpanel struct"},
      {R"({"type":"Sprite","spriteIndex":1,"flexAnchor":"middlecentre"})",
       "Invalid enum constant 'middlecentre' in flexpanel struct"},
      {R"({"type":"Sprite","spriteIndex":1,"foo":2})", "Unknown property 'foo' in flexpanel element data"},
      {R"({"type":"Sequence","sequenceIndex":0,"spriteIndex":1})",
       nullptr},  // no sequence: a reference error
      {R"({"type":"Sprite","spriteIndex":99})", nullptr},
      {"3", "flexpanel element data must be a struct"},
      {R"({"type":"Text","textFontIndex":0,"textText":"a","spriteIndex":1})",
       "Unknown property 'spriteIndex' in flexpanel element data"},
  };
  // Font 0 for the complete text struct.
  QuadCapture capture;
  Font_Init();
  // The text row with a stray spriteIndex needs a font that exists, or it would fail on the font
  // reference instead of the key. One glyph on a 64 by 64 page is enough.
  const int page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
  gamedata::FontSpec font;
  font.name = "fnt";
  font.glyphs = font_test::Glyphs("a", 10);
  font.entry = 0;
  gamedata::PageEntrySpec entry;
  entry.width = entry.height = entry.cropWidth = entry.cropHeight = 64;
  entry.page = int16_t(page);
  std::vector<uint8_t> fontImage;
  ASSERT_TRUE(font_test::LoadFonts({font}, {entry}, fontImage));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const std::string message = Build(c.element);
    if (c.message != nullptr) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_FALSE(message.empty());
    }
  }
  // The same text without the stray key is accepted, so the refusal in the table came from that
  // key and not from the font.
  EXPECT_EQ(Build(R"({"type":"Text","textFontIndex":0,"textText":"a"})"), "") << "the complete struct";
  // The elements that use the font go first, then the font, then the texture page beneath it. The
  // version is a global and is left at 0 for the tests that follow.
  UILayers_ResetState();
  FINALIZE_Font_Main();
  GR_Texture_Free(page);
  g_wadVersion = 0;
}

TEST_F(FlexPanelElementsTest, ElementStructDefaults) {
  const RValue sprite = NewNode(R"({"layerElements":[{"type":"Sprite","spriteIndex":1,"elementId":17}]})");
  const kz::uilayer::UILayerElement* s = FirstElement(sprite);
  ASSERT_NE(s, nullptr);
  const kz::uilayer::ElementParams& sp = s->get_params();
  // The struct names just a type and a sprite, apart from the id, so every other value read below
  // is a default.
  EXPECT_EQ(sp.kind, kz::uilayer::NodeType::Sprite);
  EXPECT_EQ(sp.asset.index, 1);
  EXPECT_EQ(sp.asset.xscale, 1);
  EXPECT_EQ(sp.asset.yscale, 1);
  EXPECT_EQ(sp.asset.colour, 0u) << "invisible until a colour is set";
  EXPECT_EQ(sp.asset.imageSpeed, 1);
  EXPECT_EQ(sp.asset.headOrFrame, 0) << "sprite image index";
  EXPECT_EQ(sp.props.anchor, 0);
  EXPECT_TRUE(sp.props.visible);
  EXPECT_EQ(s->get_element_id(), -1) << "elementId is ignored";

  const RValue instance = NewNode(
      R"({"layerElements":[{"type":"Instance","instanceObjectIndex":0,"flexAnchor":"MiddleCentre","instanceId":5}]})");
  const kz::uilayer::ElementParams& ip = FirstElement(instance)->get_params();
  // An instance starts at image index 1 while a sprite starts at 0, so the two element types
  // cannot share one default here.
  EXPECT_EQ(ip.instance.imageIndex, 1) << "instance image index";
  // The 5 in the struct is not taken over. Two nodes made from one struct would otherwise claim
  // the same instance id.
  EXPECT_EQ(ip.instance.instanceId, -1) << "a new id at creation";
  // The named anchor gives 4, where an element without one has 0.
  EXPECT_EQ(ip.props.anchor, 4);
  EXPECT_EQ(ip.variables, nullptr);
}

TEST_F(FlexPanelElementsTest, ElementsWrittenBackAreReadBackUnchanged) {
  const RValue node = NewNode(
      R"({"clipContent":true,"layerElements":[{"type":"Sprite","spriteIndex":2,"spriteScaleX":2.5,)"
      R"("spriteColour":4278190335,"flexStretchWidth":true,"flexAnchor":"BottomRight","elementOrder":7},)"
      R"({"type":"Instance","instanceObjectIndex":0,"instanceVariables":{"hp":3},"instanceOffsetY":4}]})");
  const RValue& written = Do("flexpanel_node_get_struct", {node});
  EXPECT_TRUE(Member(written, "clipContent")->val != 0);
  const RValue* elements = Member(written, "layerElements");
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->pRefArray->m_length, 2);
  const RValue& sprite = elements->pRefArray->m_Array[0];
  EXPECT_EQ(Text(Member(sprite, "type")), "Sprite");
  EXPECT_EQ(Text(Member(sprite, "flexAnchor")), "BottomRight");
  // The sprite was given as a plain number and comes back as a typed reference. The reader has to
  // accept both, since the written struct is used as input below.
  EXPECT_EQ(Member(sprite, "spriteIndex")->Kind(), VALUE_REF);
  const RValue* variables = Member(elements->pRefArray->m_Array[1], "instanceVariables");
  ASSERT_NE(variables, nullptr);
  EXPECT_EQ(Member(*variables, "hp")->val, 3);

  // As with whole trees, the second writing is compared with the first and not with the input
  // text, because the writer adds and types members.
  const RValue again = Do("flexpanel_create_node", {written});
  const RValue& rewritten = Do("flexpanel_node_get_struct", {again});
  std::string where;
  EXPECT_TRUE(SameTree(written, rewritten, where)) << where;
  const kz::uilayer::ElementParams& p = FirstElement(again)->get_params();
  // 4278190335 is 0xFF0000FF, which is above the largest signed 32-bit int, so the colour must not
  // pass through a signed conversion on its way out and back.
  EXPECT_EQ(p.asset.colour, 4278190335u);
  EXPECT_EQ(p.asset.xscale, 2.5f);
  EXPECT_EQ(FirstElement(again)->get_creation_order(), 7);
}

TEST_F(FlexPanelElementsTest, ATreeInsertedUnderAUILayerCreatesItsElementsAndIsLaidOut) {
  LoadHud();
  const RValue tree =
      NewNode(R"({"width":40,"height":20,"layerElements":[{"type":"Instance","instanceObjectIndex":0,)"
              R"("flexAnchor":"MiddleCentre","instanceOffsetX":1}]})");
  // The pointer is taken before the insertion and used after it, which relies on the tree keeping
  // its element objects when it joins the layer.
  const kz::uilayer::UILayerElement* element = FirstElement(tree);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->get_element_id(), -1) << "nothing made before it joins a UI layer";
  EXPECT_EQ(Error("flexpanel_node_insert_child", {HudRoot(), tree, Number(1)}), "");
  // The cast is unchecked. It holds because the struct above asked for an element of type
  // Instance.
  const auto* placed = static_cast<const kz::uilayer::UILayerInstance*>(element);
  CInstance* instance = CInstance::Find(placed->get_instance_id());
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->Is(INSTANCE_CREATED)) << "create ran at insertion";
  EXPECT_EQ(element->get_creation_order(), -1) << "below the orders of the tree it joins";
  // Laid out at once: the second child of a column, under the 100 x 50 panel.
  EXPECT_FLOAT_EQ(instance->i_x, 20 + 1);
  EXPECT_FLOAT_EQ(instance->i_y, 50 + 10);
  const RValue& root = Do("flexpanel_node_get_struct", {HudRoot()});
  const RValue* nodes = Member(root, "nodes");
  ASSERT_NE(nodes, nullptr);
  ASSERT_EQ(nodes->pRefArray->m_length, 2);
  const RValue* listed = Member(nodes->pRefArray->m_Array[1], "layerElements");
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->pRefArray->m_length, 1);
  EXPECT_EQ(Text(Member(listed->pRefArray->m_Array[0], "type")), "Instance");
  // The written struct carries the id of the live instance, not the -1 the element had before it
  // was inserted.
  EXPECT_EQ(RefIndexOf(Member(listed->pRefArray->m_Array[0], "instanceId")->v64), instance->i_id);
  // Removing the element marks the instance destroyed; a frame would then
  // free it. Freed here, before the objects it belongs to go.
  UILayers_ResetState();
  EXPECT_TRUE(instance->Is(INSTANCE_MARKED));
  // The instance has to leave the collector's list before it is deleted directly. This test of the
  // flag must come before the next line turns collection off.
  if (g_fGarbageCollection) RemoveGlobalObject(instance);
  Setting<bool> direct(g_fGarbageCollection, false);
  Room()->DeleteInstance(instance, false, true, false);
}

TEST_F(FlexPanelElementsTest, AnInstanceJoiningAHiddenLayerIsDeactivated) {
  LoadHud();
  // The layer is hidden before the insertion, because the state of the layer at that moment
  // decides whether the new instance starts active.
  UILayers_Get_By_Name("HUD")->get_layer()->m_visible = false;
  const RValue tree = NewNode(R"({"layerElements":[{"type":"Instance","instanceObjectIndex":0}]})");
  EXPECT_EQ(Error("flexpanel_node_insert_child", {HudRoot(), tree, Number(0)}), "");
  const auto* element = static_cast<const kz::uilayer::UILayerInstance*>(FirstElement(tree));
  CInstance* instance = CInstance::Find(element->get_instance_id());
  ASSERT_NE(instance, nullptr);
  // Both flags are expected: the create event has run even though the instance ends up
  // deactivated, so its variables are set up by the time the layer is shown.
  EXPECT_TRUE(instance->Is(INSTANCE_CREATED));
  EXPECT_TRUE(instance->Is(INSTANCE_DEACTIVATED));
  // The layers let go of the instance first, then it leaves the collector's list, and only then is
  // it deleted, so nothing still refers to it.
  UILayers_ResetState();
  if (g_fGarbageCollection) RemoveGlobalObject(instance);
  Setting<bool> direct(g_fGarbageCollection, false);
  Room()->DeleteInstance(instance, false, true, false);
}

}  // namespace
}  // namespace layer_builtins_test
