// Skeleton JSON reading: every section of the fixture with its defaults, the
// animations kept for the animation state, and damaged texts refused with a
// reported error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Animation/SkelJson.h"
#include "Files/Base/Console.h"
#include "Files/Base/SpineErrors.h"
#include "tests/Files/Animation/SkelFixture.h"

namespace skel {
namespace {

// Kept outside the fixture class because the output hook is a lambda without captures and cannot
// reach a member.
std::vector<std::string> g_lines;

// Reads texts against the fixture atlas while console output is collected. The atlas is a member
// because region attachments point into it and have to stay valid while a test looks at the data.
class SkelJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    g_pOutputFunc = [](const char* text) { g_lines.emplace_back(text); };
    atlas = Atlas::Parse(fixture::kAtlas, std::strlen(fixture::kAtlas), "", nullptr, nullptr);
  }
  // Takes the hook out again, so output from later tests does not land in g_lines.
  void TearDown() override { g_pOutputFunc = nullptr; }

  // The loader and the reader live only for this call, while the data returned is used after both
  // are gone.
  std::unique_ptr<SkeletonData> Read(const std::string& text, std::string* error = nullptr) {
    AtlasAttachmentLoader loader(atlas.get());
    SkeletonJson json(&loader);
    // Copied without a terminator: the reader must stay within the length.
    std::vector<char> bytes(text.begin(), text.end());
    auto data = json.ReadSkeletonData(bytes.data(), bytes.size());
    // The reader is destroyed on return, so its error text is copied out here.
    if (error != nullptr) *error = json.Error();
    return data;
  }

  std::unique_ptr<Atlas> atlas;
};

TEST_F(SkelJsonTest, ReadsBonesSlotsAndDefaults) {
  auto data = Read(fixture::kJson);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->version, "4.0.64");
  EXPECT_FLOAT_EQ(data->width, 40);
  ASSERT_EQ(data->bones.size(), 3u);
  const BoneData& root = *data->bones[0];
  EXPECT_EQ(root.parent, nullptr);
  // The root gives nothing but a name, so scale 1 and length 0 are the defaults.
  EXPECT_FLOAT_EQ(root.scaleX, 1);
  EXPECT_FLOAT_EQ(root.length, 0);
  const BoneData& arm = *data->FindBone("arm");
  EXPECT_EQ(arm.parent, &root);
  EXPECT_FLOAT_EQ(arm.rotation, 90);
  EXPECT_FLOAT_EQ(arm.length, 12);
  EXPECT_EQ(data->FindBone("tail")->transformMode, TransformMode::OnlyTranslation);

  ASSERT_EQ(data->slots.size(), 6u);
  const SlotData& body = *data->slots[0];
  EXPECT_EQ(body.attachmentName, "body");
  EXPECT_FLOAT_EQ(body.color.r, 1);
  // The colour is FF8000C0 in the order red, green, blue, alpha: 0x80 = 128 and 0xC0 = 192, each
  // divided by 255.
  EXPECT_NEAR(body.color.g, 128 / 255.0, 1e-6);
  EXPECT_NEAR(body.color.a, 192 / 255.0, 1e-6);
  EXPECT_TRUE(body.hasDarkColor);
  // The dark colour has only three bytes, 10 20 30, so blue is the last one.
  EXPECT_NEAR(body.darkColor.b, 0x30 / 255.0, 1e-6);
  EXPECT_EQ(data->FindSlot("hand")->blendMode, BlendMode::Additive);
  EXPECT_FALSE(data->FindSlot("hand")->hasDarkColor);
  // A slot without an attachment entry holds an empty name, not a missing value.
  EXPECT_EQ(data->FindSlot("empty")->attachmentName, "");
}

TEST_F(SkelJsonTest, ReadsSkinsAndEveryAttachmentKind) {
  auto data = Read(fixture::kJson);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->skins.size(), 3u);
  // The default skin is also an ordinary entry of the list; defaultSkin merely points at it.
  ASSERT_EQ(data->defaultSkin, data->skins[0].get());
  const Skin& skin = *data->defaultSkin;

  auto* body = static_cast<RegionAttachment*>(skin.GetAttachment(0, "body"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->region, atlas->FindRegion("body"));
  // The 40 x 20 region is centred on the attachment's position (0, 0), so its corners lie at -20
  // or 20 and -10 or 10. They are stored as x, y pairs going round, which puts the opposite corner
  // at floats 4 and 5.
  EXPECT_FLOAT_EQ(body->offset[0], -20);  // bottom-left corner
  EXPECT_FLOAT_EQ(body->offset[1], -10);
  EXPECT_FLOAT_EQ(body->offset[4], 20);  // top-right
  EXPECT_FLOAT_EQ(body->offset[5], 10);

  auto* cape = static_cast<MeshAttachment*>(skin.GetAttachment(2, "cape"));
  ASSERT_EQ(cape->type, AttachmentType::Mesh);
  // Each vertex gives its bone count and then the bone positions: {1, 0}, {2, 0, 1}, {1, 1}. The
  // lists have different lengths, so a vertex can be found only by walking from the first.
  EXPECT_EQ(cape->bones, (std::vector<int>{1, 0, 2, 0, 1, 1, 1}));
  // Four vertex and bone pairs (1 + 2 + 1), each with x, y and weight.
  EXPECT_EQ(cape->vertices.size(), 12u);
  // Counted in floats: three vertices of two coordinates. The hull of 3 in the JSON becomes 6
  // below for the same reason.
  EXPECT_EQ(cape->worldVerticesLength, 6);
  EXPECT_EQ(cape->hullLength, 6);
  // Texture coordinates within the page: the cape region is 16 x 16 at (16, 20).
  EXPECT_FLOAT_EQ(cape->uvs[2], 32.0f / 64);
  // The last vertex has v = 1 within the region, which is 20 + 16 = 36 down the page.
  EXPECT_FLOAT_EQ(cape->uvs[5], 36.0f / 64);

  auto* box = static_cast<BoundingBoxAttachment*>(skin.GetAttachment(3, "box"));
  ASSERT_EQ(box->type, AttachmentType::BoundingBox);
  // Six numbers for three vertices are plain x, y pairs. Without weights the bone list stays
  // empty, and the slot's own bone carries the shape.
  EXPECT_TRUE(box->bones.empty());
  EXPECT_EQ(box->vertices, (std::vector<float>{0, 0, 10, 0, 0, 10}));
  auto* clip = static_cast<ClippingAttachment*>(skin.GetAttachment(4, "clipper"));
  ASSERT_EQ(clip->type, AttachmentType::Clipping);
  // The JSON gives the end slot by name; the attachment holds a pointer to the slot itself.
  EXPECT_EQ(clip->endSlot, data->FindSlot("cape"));

  // Keys are the names slots use; the attachment keeps its own name and path.
  const Attachment* knightSword = data->FindSkin("knight")->GetAttachment(1, "sword");
  ASSERT_NE(knightSword, nullptr);
  EXPECT_EQ(knightSword->name, "sword2");
  EXPECT_EQ(static_cast<const RegionAttachment*>(knightSword)->region, atlas->FindRegion("sword2"));
}

TEST_F(SkelJsonTest, KeepsAnimationsEventsAndSkipsConstraintsWithOneLine) {
  auto data = Read(fixture::kJson);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->events.size(), 1u);
  EXPECT_EQ(data->events[0]->intValue, 3);
  ASSERT_EQ(data->animations.size(), 2u);
  const Animation& walk = *data->FindAnimation("walk");
  // The latest key of all timelines sets the duration. Here it is the translate key at 1.5, after
  // the draw order at 1 and the event at 0.75.
  EXPECT_FLOAT_EQ(walk.duration, 1.5f);
  EXPECT_FLOAT_EQ(data->FindAnimation("idle")->duration, 0);

  // Returns the first timeline of the type, or null. That is enough because walk has no more than
  // one of each type asked for here.
  auto find = [&](TimelineType type) -> const Timeline* {
    for (const Timeline& t : walk.timelines)
      if (t.type == type) return &t;
    return nullptr;
  };
  const Timeline* rotate = find(TimelineType::Rotate);
  ASSERT_NE(rotate, nullptr);
  // Timelines refer to their bone by its position in the bone list, and arm is the second.
  EXPECT_EQ(rotate->target, 1);
  ASSERT_EQ(rotate->keys.size(), 2u);
  EXPECT_FLOAT_EQ(rotate->keys[1].time, 0.5f);
  EXPECT_EQ(rotate->keys[1].curve.kind, Curve::Stepped);
  const Timeline* translate = find(TimelineType::Translate);
  ASSERT_NE(translate, nullptr);
  // The key gives only x, so y falls back to 0.
  EXPECT_EQ(translate->keys[0].values, (std::vector<float>{3, 0}));
  EXPECT_EQ(translate->keys[0].curve.kind, Curve::Bezier);
  // Four numbers, two control points, for each of x and y.
  EXPECT_EQ(translate->keys[0].curve.bezier.size(), 8u);
  EXPECT_EQ(find(TimelineType::Rgba)->keys[0].values[3], 128 / 255.0f);
  // A null name in the JSON means that the slot shows nothing, and it is kept as an empty name.
  EXPECT_EQ(find(TimelineType::Attachment)->keys[0].name, "");
  const Timeline* deform = find(TimelineType::Deform);
  ASSERT_NE(deform, nullptr);
  EXPECT_EQ(deform->attachment, "cape");
  EXPECT_EQ(deform->keys[0].offset, 2);
  // Body moves from place 0 to 0 + 2 = 2. The slots without an offset fill the remaining places in
  // their old order, so 1 and 2 move forward.
  EXPECT_EQ(find(TimelineType::DrawOrder)->keys[0].drawOrder, (std::vector<int>{1, 2, 0, 3, 4, 5}));
  const TimelineKey& event = find(TimelineType::Event)->keys[0];
  // The key names its event; the reader turns that into the position in the event list.
  EXPECT_EQ(event.eventIndex, 0);
  EXPECT_EQ(event.intValue, 3);  // from the event's defaults
  EXPECT_EQ(event.stringValue, "right");

  // The JSON has both an ik section and an ik timeline, yet only one line may be printed for them.
  ASSERT_EQ(g_lines.size(), 1u);
  EXPECT_EQ(g_lines[0], "Skeleton constraints are not posed, skipped: ik\n");
}

TEST_F(SkelJsonTest, DamagedTextsGiveNoDataAndReportTheError) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  // Each text is refused for a single reason, and where a name is involved the message has to
  // carry it. A triangle index of 7 exceeds a mesh of three vertices. In the weights cut short,
  // the second vertex announces one bone but ends after the bone and x. The single bounding box
  // vertex has five numbers instead of two, so it is read as weighted, and its bone 5 does not
  // exist. An offset of 4 leaves a draw order of one slot.
  const Case cases[] = {
      {"not JSON", "skeleton", "Invalid skeleton JSON"},
      {"not an object", "[1, 2]", "Invalid skeleton JSON"},
      {"cut short", R"({"bones": [{"name": "root"})", "Invalid skeleton JSON"},
      {"missing parent", R"({"bones": [{"name": "a", "parent": "b"}]})", "Parent bone not found: b"},
      {"slot bone", R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})",
       "Slot bone not found: x"},
      {"missing region",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"ghost": {}}}}]})",
       "Region not found in atlas: ghost (region attachment: ghost)"},
      {"unknown type",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"x": {"type": "wobble"}}}}]})",
       "Unknown attachment type: wobble"},
      {"triangle outside the mesh",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"body": {"type": "mesh", "uvs": [0,0,1,0,1,1],
             "triangles": [0,1,7], "vertices": [0,0,1,0,1,1]}}}}]})",
       "Mesh body has bad triangles"},
      {"weights cut short",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"body": {"type": "mesh", "uvs": [0,0,1,0,1,1],
             "triangles": [0,1,2], "vertices": [1, 0, 0, 0, 1, 1, 0, 1]}}}}]})",
       "Vertices of body end early"},
      {"weighted bone missing",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "skins": [{"name": "default", "attachments": {"s": {"b": {"type": "boundingbox", "vertexCount": 1,
             "vertices": [1, 5, 0, 0, 1]}}}}]})",
       "Vertices of b name a missing bone"},
      {"animation bone", R"({"animations": {"a": {"bones": {"ghost": {}}}}})", "Bone not found: ghost"},
      {"event missing", R"({"animations": {"a": {"events": [{"name": "boom"}]}}})", "Event not found: boom"},
      {"draw order out of range",
       R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a"}],
           "animations": {"x": {"drawOrder": [{"offsets": [{"slot": "s", "offset": 4}]}]}}})",
       "Draw order offset of s is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is global and keeps its value between cases, so the check is for a rise of
    // exactly one. Reporting the same failure twice would fail it as well.
    const int before = g_totalSpineErrors;
    std::string error;
    EXPECT_EQ(Read(c.text, &error), nullptr);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(g_totalSpineErrors, before + 1);
    EXPECT_STREQ(g_pLastSpineError, c.error);
  }
}

TEST_F(SkelJsonTest, ParsesOnlyWithinTheGivenLength) {
  const std::string text = fixture::kJson;
  AtlasAttachmentLoader loader(atlas.get());
  // One reader takes all the texts in this test in turn, so a refused text has to follow a
  // successful one without inheriting its result.
  SkeletonJson json(&loader);
  // The object ends within the length: bytes after it are not the reader's.
  const std::string padded = text + "\0\xff garbage";
  EXPECT_NE(json.ReadSkeletonData(padded.data(), padded.size()), nullptr);
  // A length that stops inside the object is a damaged text.
  EXPECT_EQ(json.ReadSkeletonData(text.data(), text.size() - 2), nullptr);
  // No text at all is a refusal like any other: null data and no crash.
  EXPECT_EQ(json.ReadSkeletonData(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace skel
