// Loading the "UILR" chunk: what is built from writer-made chunks, the
// creation order of leaves, code entries written back into instance nodes,
// and chunks refused whole when they do not fit the file or the format.
#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "tests/Files/UILayer/UILayerTestSupport.h"

namespace uilayer_test {
namespace {

using gamedata::UIInstance;
using gamedata::UIPanel;
using gamedata::UISequence;
using gamedata::UISprite;
using gamedata::UIText;

// The draw space keeps the default of UILayerSpec, since the loading tests do not depend on it.
UILayerSpec LayerWith(const std::string& name, std::vector<UINodeSpec> children) {
  UILayerSpec layer;
  layer.name = name;
  layer.children = std::move(children);
  return layer;
}

TEST_F(UILayerTest, LayersAndCreationOrdersAsWritten) {
  const struct {
    const char* what;
    std::vector<UILayerSpec> layers;
    std::vector<std::vector<int>> layerOrders;  // each layer's own elements
  } cases[] = {
      {"no layers", {}, {}},
      {"two empty layers", {LayerWith("a", {}), LayerWith("b", {})}, {{}, {}}},
      {"absent entry skipped",
       {LayerWith("a", {UIText({})}), AbsentLayer(), LayerWith("b", {UIText({})})},
       {{10}, {10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Load(c.layers));
    // Asserted before the loop because Layer(i) needs that many layers. An absent entry takes no
    // slot: in the last case "b" is written third but found at index 1.
    ASSERT_EQ(g_UILayers.size(), c.layerOrders.size());
    for (size_t i = 0; i < c.layerOrders.size(); ++i) EXPECT_EQ(Orders(Layer(i)), c.layerOrders[i]);
    // Layers are global, so each case clears them before the next one loads.
    UILayers_ResetState();
  }
}

// A panel takes no number itself, but its leaves are counted where it stands: instance 10, sprite
// 20, text 30, and only then the sequence, 40.
TEST_F(UILayerTest, LeavesAreNumberedDepthFirstAndEachLayerStartsAgain) {
  ASSERT_TRUE(
      Load({LayerWith("A", {UIInstance({}), UIPanel("p", {UISprite({}), UIText({})}), UISequence({})}),
            LayerWith("B", {UIText({})})}));
  ASSERT_EQ(g_UILayers.size(), 2u);
  EXPECT_EQ(Orders(Layer(0)), (std::vector<int>{10, 40}));
  EXPECT_EQ(Orders(ChildPanel(Layer(0), 0)), (std::vector<int>{20, 30}));
  EXPECT_EQ(Orders(Layer(1)), (std::vector<int>{10}));
  EXPECT_EQ(Element(Layer(0), 0)->get_params().kind, NodeType::Instance);
  EXPECT_EQ(Element(Layer(0), 1)->get_params().kind, NodeType::Sequence);
  EXPECT_EQ(Element(ChildPanel(Layer(0), 0), 0)->get_params().kind, NodeType::Sprite);
  EXPECT_EQ(Element(ChildPanel(Layer(0), 0), 1)->get_params().kind, NodeType::Text);
  // The counter holds the last number given, not the next one: layer B has one leaf, numbered 10.
  EXPECT_EQ(g_next_element_creation_order, 10);
}

TEST_F(UILayerTest, AnAbsentEntryLeavesTheCounterAlone) {
  // A value no load would leave here, so a restart of the counter would show. Only an entry that
  // is built restarts the numbering.
  g_next_element_creation_order = 50;
  ASSERT_TRUE(Load({AbsentLayer()}));
  EXPECT_TRUE(g_UILayers.empty());
  EXPECT_EQ(g_next_element_creation_order, 50);
}

TEST_F(UILayerTest, AnUnexpectedChildTypeIsReportedAndSkipped) {
  // Two kinds of child are skipped: one with a type the loader does not take, and one marked
  // absent. Neither uses up a number, so the texts around them get 10 and 20.
  UINodeSpec odd;
  odd.type = 2;
  UINodeSpec absent = UIText({});
  absent.absent = true;
  ASSERT_TRUE(Load({LayerWith("A", {UIPanel("p", {UIText({}), odd, absent, UIText({})})})}));
  EXPECT_EQ(Orders(ChildPanel(Layer(0), 0)), (std::vector<int>{10, 20}));
  EXPECT_EQ(YGNodeGetChildCount(Layer(0)->get_flexnode()), 1u);
  // Exactly one line shows that the absent child was passed over silently.
  ASSERT_EQ(m_lines.lines.size(), 1u);
  EXPECT_EQ(m_lines.lines[0], "Unexpected node type 2 in UILR chunk\n");
}

TEST_F(UILayerTest, InstanceCodeFieldsBecomeCodeEntries) {
  gamedata::UIInstanceSpec withCode;
  withCode.objectIndex = 3;
  withCode.creationCode = 7;
  withCode.preCreateCode = -1;
  ASSERT_TRUE(Load({LayerWith("A", {UIInstance(withCode), UIInstance({})})}));
  // Every instance takes two entries, creation code first and pre-create code second, so the first
  // has 0 and 1 and the second 2 and 3. An entry number is therefore not the code index stored in
  // the file: entry 0 carries index 7.
  const InstanceRecord& first = Element(Layer(0), 0)->get_params().instance;
  const InstanceRecord& second = Element(Layer(0), 1)->get_params().instance;
  EXPECT_EQ(first.creationCode, 0);
  EXPECT_EQ(first.preCreateCode, 1);
  EXPECT_EQ(second.creationCode, 2);
  EXPECT_EQ(second.preCreateCode, 3);
  ASSERT_NE(Code_GetEntry(0), nullptr);
  EXPECT_EQ(Code_GetEntry(0)->m_index, 7u);
  EXPECT_EQ(Code_GetEntry(1), nullptr) << "a stored -1 gets an empty entry";
  // The node now holds the entry indices where the file had the code indices.
  const uint32_t layerNode = ReadU32LE(m_body + 4);
  // The layer's offset follows the count word of the chunk, and a container's first child offset
  // is at byte 12 of its node. The instance keeps its creation code at byte 28 and its pre-create
  // code at byte 56. Loading changes the image, so a second load of the same bytes would read
  // entry numbers as code indices.
  const uint32_t instanceNode = ReadU32LE(m_image.data() + layerNode + 12);
  EXPECT_EQ(ReadU32LE(m_image.data() + instanceNode + 28), 0u);
  EXPECT_EQ(ReadU32LE(m_image.data() + instanceNode + 56), 1u);
}

TEST_F(UILayerTest, RecordsReachTheElementsParameters) {
  gamedata::UITextSpec text;
  text.name = "title";
  text.x = -4;
  text.font = 2;
  // The text holds a character outside ASCII, which must arrive with its bytes unchanged.
  text.text = "Olá";
  text.wrap = true;
  text.frameWidth = 120;
  UINodeSpec textNode = UIText(text);
  // Anchor and stretch flags belong to the node's flex part and not to the text record; they
  // arrive in props.
  textNode.flex.anchor = 4;
  textNode.flex.stretchKeepAspect = true;
  gamedata::UIAssetSpec sprite;
  sprite.index = 9;
  sprite.headOrFrame = 2.5f;
  sprite.colour = 0x80FF0000;
  gamedata::UITextSpec untitled;
  ASSERT_TRUE(Load({LayerWith("A", {textNode, UISprite(sprite), UIText(untitled)})}));
  const ElementParams& t = Element(Layer(0), 0)->get_params();
  EXPECT_EQ(t.text.name, "title");
  EXPECT_EQ(t.text.x, -4.0f);
  EXPECT_EQ(t.text.font, 2);
  EXPECT_EQ(t.text.text, "Olá");
  EXPECT_TRUE(t.text.wrap);
  EXPECT_EQ(t.text.frameWidth, 120.0f);
  EXPECT_EQ(t.props.anchor, 4);
  // Not set above, so this checks that a node is visible by default.
  EXPECT_TRUE(t.props.visible);
  EXPECT_TRUE(t.props.stretchKeepAspect);
  const ElementParams& s = Element(Layer(0), 1)->get_params();
  EXPECT_EQ(s.asset.index, 9);
  EXPECT_EQ(s.asset.headOrFrame, 2.5f);
  EXPECT_EQ(s.asset.colour, 0x80FF0000u);
  EXPECT_EQ(Element(Layer(0), 2)->get_params().text.text, "") << "a text offset of 0 is an empty text";
}

// Damaged chunks: each is refused whole with one console line, and nothing
// is built or registered.
TEST_F(UILayerTest, DamagedChunksAreRefusedWhole) {
  // One layer, one panel and one text are enough to have each kind of piece that the table
  // damages.
  UINodeSpec panel = UIPanel("p", {UIText({})});
  const std::vector<UILayerSpec> good = {LayerWith("A", {panel})};
  // File offsets of the pieces of `good`.
  struct Where {
    uint32_t layer, layerData, panel, panelData, text;
  };
  // Follows the offsets from the chunk body down. In layer and panel nodes the word at 4 leads to
  // the data record and the word at 12 to the first child, so the chain is layer, panel, text.
  auto where = [&](const std::vector<uint8_t>& image, uint8_t* body) {
    Where w{};
    w.layer = ReadU32LE(body + 4);
    w.layerData = ReadU32LE(image.data() + w.layer + 4);
    w.panel = ReadU32LE(image.data() + w.layer + 12);
    w.panelData = ReadU32LE(image.data() + w.panel + 4);
    w.text = ReadU32LE(image.data() + w.panel + 12);
    return w;
  };
  // Each row overwrites one 32-bit word at the start of the chosen piece plus `at`. Padding left,
  // for example, is at 136 + 28 = 164 in the panel's data. A value of 0xFFFFFFFF is read as -1. A
  // child count of 0x10000000 would need 0x40000000 bytes of offsets. The offset 0xFFFFFFF0 lies
  // so near the 32-bit limit that adding 16 to it wraps to 0.
  const struct {
    const char* what;
    // Word at file offset (from the piece), value.
    uint32_t Where::*piece;
    uint32_t at;
    uint32_t value;
    const char* says;
  } cases[] = {
      {"layer entry of another type", &Where::layer, 0, 1, "not a UI layer"},
      {"layer without data", &Where::layer, 4, 0, "no data record"},
      {"layer without name", &Where::layerData, 0, 0, "has no name"},
      {"draw space 3", &Where::layerData, 4, 3, "draw space 3"},
      {"panel without data", &Where::panel, 4, 0, "flex panel has no data"},
      {"minimum width auto", &Where::panelData, 24, 3, "minimum width has unit 3"},
      {"width undefined", &Where::panelData, 8, 0, "width has unit 0"},
      {"negative unit", &Where::panelData, 16, 0xFFFFFFFF, "height has unit -1"},
      {"padding auto", &Where::panelData, 136 + 28, 3, "padding left has unit 3"},
      {"align self 9", &Where::panelData, 92, 9, "align self 9"},
      {"flex direction 4", &Where::layerData, 12 + 4, 4, "flex direction 4"},
      {"child count past the file", &Where::panel, 8, 0x10000000, "past the end of the file"},
      {"child offset past the file", &Where::panel, 12, 0xFFFFFFF0, "outside the file"},
      {"panel loops to itself", &Where::panel, 12, 0, "loop"},
      {"text outside the file", &Where::text, 12 + 40, 0xFFFFFF00, "outside the file"},
      {"name outside the file", &Where::panelData, 0, 0xFFFFFF00, "outside the file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The image is written anew for every case, so the damage of one row does not reach the next.
    gamedata::GameDataWriter writer;
    gamedata::WriteUILayers(writer, good);
    std::vector<uint8_t> image = writer.Finish();
    uint32_t length = 0;
    uint8_t* body = gamedata::FindChunk(image, "UILR", &length);
    const Where w = where(image, body);
    uint32_t value = c.value;
    // The panel's own offset is known only once the image is written, so the table holds 0 and the
    // real value is put in here. The row is found by its text, which must stay the same in both
    // places.
    if (std::strcmp(c.what, "panel loops to itself") == 0) value = w.panel;
    WriteU32LE(image.data() + w.*c.piece + c.at, value);
    // Emptied so that the count below covers this load alone.
    m_lines.lines.clear();
    EXPECT_FALSE(LoadImage(image));
    EXPECT_TRUE(g_UILayers.empty());
    // The refusal must leave no flex nodes behind, even when the damage sits deep in the tree.
    EXPECT_EQ(g_flexpanelCount, 0);
    ASSERT_EQ(m_lines.lines.size(), 1u);
    EXPECT_NE(m_lines.lines[0].find("UILR chunk refused: "), std::string::npos) << m_lines.lines[0];
    EXPECT_NE(m_lines.lines[0].find(c.says), std::string::npos) << m_lines.lines[0];
    UILayers_ResetState();
  }
}

TEST_F(UILayerTest, ALeafsSecondAndThirdHeaderWordsAreNeverRead) {
  gamedata::GameDataWriter writer;
  gamedata::WriteUILayers(writer, {LayerWith("A", {UIText({}), UIPanel("empty")})});
  std::vector<uint8_t> image = writer.Finish();
  uint32_t length = 0;
  uint8_t* body = gamedata::FindChunk(image, "UILR", &length);
  const uint32_t layer = ReadU32LE(body + 4);
  const uint32_t text = ReadU32LE(image.data() + layer + 12);
  // In a layer or panel these words are the data offset and the child count, and such values would
  // get the chunk refused. A leaf keeps its record directly after its header, so it must load
  // whatever they hold. Its type word is left intact.
  WriteU32LE(image.data() + text + 4, 0xFFFFFFF0);
  WriteU32LE(image.data() + text + 8, 0x7FFFFFFF);
  ASSERT_TRUE(LoadImage(image));
  EXPECT_EQ(Orders(Layer(0)), (std::vector<int>{10}));
  EXPECT_EQ(YGNodeGetChildCount(ChildPanel(Layer(0), 0)->get_flexnode()), 0u) << "a panel of no children";
}

TEST_F(UILayerTest, ShortChunksAndLeavesCutByTheFileEndAreRefused) {
  // The body is two bytes long, too short for the four-byte layer count.
  std::vector<uint8_t> image = {'U', 'I', 'L', 'R', 2, 0, 0, 0, 0, 0};
  // UILayers_Load is given the chunk's length but not the size of the file, so each image is
  // announced through Wad_SetImage first.
  Wad_SetImage(image.data(), uint32_t(image.size()));
  EXPECT_FALSE(UILayers_Load(image.data() + 8, 2, image.data()));
  // A count whose offsets run past the chunk.
  std::vector<uint8_t> counted = {'U', 'I', 'L', 'R', 8, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  Wad_SetImage(counted.data(), uint32_t(counted.size()));
  EXPECT_FALSE(UILayers_Load(counted.data() + 8, 8, counted.data()));
  // A leaf whose record the file ends inside.
  gamedata::GameDataWriter writer;
  writer.PlaceStringTable();  // the layer's name stays inside the cut file
  gamedata::WriteUILayers(writer, {LayerWith("A", {UIText({})})});
  std::vector<uint8_t> whole = writer.Finish();
  uint32_t length = 0;
  const size_t bodyAt = size_t(gamedata::FindChunk(whole, "UILR", &length) - whole.data());
  const uint32_t layer = ReadU32LE(whole.data() + bodyAt + 4);
  const uint32_t text = ReadU32LE(whole.data() + layer + 12);
  // The leaf's record starts at byte 12, so 28 bytes of it remain. Its text offset, at 12 + 40 =
  // 52, is already beyond the end.
  whole.resize(text + 40);
  Wad_SetImage(whole.data(), uint32_t(whole.size()));
  // The length is counted up to the new end of the file, so it is the leaf and not the chunk that
  // runs over.
  EXPECT_FALSE(UILayers_Load(whole.data() + bodyAt, uint32_t(whole.size() - bodyAt), whole.data()));
  EXPECT_TRUE(g_UILayers.empty());
  // One line for each of the three refused loads; the last comes from the cut leaf, a text, whose
  // type is 6.
  ASSERT_EQ(m_lines.lines.size(), 3u);
  EXPECT_NE(m_lines.lines[2].find("leaf of type 6"), std::string::npos) << m_lines.lines[2];
}

}  // namespace
}  // namespace uilayer_test
