// The script view of evaluation nodes: the transform and its matrix, colour
// pairs, the values only some track kinds have, text colours and the marks
// each write leaves.
#include <functional>

#include "tests/Files/Sequence/PropertyTestSupport.h"

namespace {

// The tests build a node with NodeOfKind, write through Set, and check the result through Get or
// directly in node->values. Reading both sides shows where the script's form of a value differs
// from the stored one, as with the order of colour channels.
constexpr auto N = SEQ_CLASS_EVAL_NODE;

// The track is what gives a node its kind, and some properties answer according to it. Kind 0
// assigns no track.
TrackEvalNode* NodeOfKind(int32_t kind) {
  auto* node = new TrackEvalNode();
  if (kind != 0) node->track = Sequence_NewTrack(kind);
  return node;
}

// Where the node's matrix moves the point (row vector times matrix).
std::pair<float, float> Apply(const TrackEvalNode* node, float x, float y) {
  // The point has z = 0 and w = 1, so the third row drops out and m[12] and m[13] are the
  // translation.
  const float* m = node->values.matrix.m;
  return {x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]};
}

// setMask collects one bit per role written, and overrides holds separate flags for values such as
// the origins. Each part uses a new node, so the masks show its own writes alone.
TEST_F(PropertyTest, TransformWritesRebuildTheMatrixAndMarkTheirRole) {
  TrackEvalNode* node = NodeOfKind(TRACK_GRAPHIC);
  Set(N, node, "posx", Number(10));
  std::vector<double> identity(16, 0.0);
  for (int i : {0, 5, 10, 15}) identity[size_t(i)] = 1;
  identity[12] = 10;
  EXPECT_EQ(GetNumbers(N, node, "matrix"), identity);
  EXPECT_EQ(node->values.setMask, TrackRoleBit(14));

  TrackEvalNode* scaled = NodeOfKind(TRACK_GRAPHIC);
  Set(N, scaled, "xorigin", Number(5));
  Set(N, scaled, "scalex", Number(2));
  Set(N, scaled, "scaley", Number(2));
  // The origin is subtracted before scaling: x = 5 gives (5 - 5) * 2 = 0 and x = 6 gives (6 - 5) *
  // 2 = 2. Scaling first would give 5 and 7.
  EXPECT_EQ(Apply(scaled, 5, 0), std::make_pair(0.0f, 0.0f));
  EXPECT_EQ(Apply(scaled, 6, 0), std::make_pair(2.0f, 0.0f));
  EXPECT_EQ(scaled->values.overrides, TRACK_OVERRIDE_XORIGIN);
  // scalex and scaley share role 15, so two writes leave a single bit.
  EXPECT_EQ(scaled->values.setMask, TrackRoleBit(15));  // origins mark no role

  TrackEvalNode* turned = NodeOfKind(TRACK_GRAPHIC);
  // A turn of 90 degrees sends (1, 0) to (0, -1). The entries are compared with a tolerance
  // because the sine and cosine are rounded.
  Set(N, turned, "rotation", Number(90));
  const float* m = turned->values.matrix.m;
  EXPECT_NEAR(m[0], 0, 1e-6);
  EXPECT_NEAR(m[5], 0, 1e-6);
  EXPECT_NEAR(m[1], -1, 1e-6);
  EXPECT_NEAR(m[4], 1, 1e-6);
  EXPECT_EQ(turned->values.setMask, TrackRoleBit(8));

  // A role of -1 means that the write marks no role, and an overrideBit of 0 that it sets no
  // override flag.
  const struct {
    const char* name;
    int role;
    uint8_t overrideBit;
  } plain[] = {{"gain", 5, 0},        {"pitch", 6, 0},       {"falloffMax", 7, 0},
               {"imageindex", 18, 8}, {"imagespeed", 17, 4}, {"yorigin", -1, 2}};
  for (const auto& c : plain) {
    TrackEvalNode* fresh = NodeOfKind(TRACK_AUDIO);
    // 0.5 has an exact binary form, so it can be compared for equality even after being stored as
    // a float.
    Set(N, fresh, c.name, Number(0.5));
    EXPECT_EQ(GetReal(N, fresh, c.name), 0.5) << c.name;
    EXPECT_EQ(fresh->values.setMask, c.role < 0 ? 0 : TrackRoleBit(c.role)) << c.name;
    EXPECT_EQ(fresh->values.overrides, c.overrideBit) << c.name;
  }
}

TEST_F(PropertyTest, AWrittenMatrixStaysUntilATransformValueIsWritten) {
  TrackEvalNode* node = NodeOfKind(TRACK_GRAPHIC);
  std::vector<RValue> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back(Number(i));
  RValue whole = Array(sixteen);
  Set(N, node, "matrix", whole);
  EXPECT_EQ(Get(N, node, "matrix", 7).val, 7);
  // A matrix replaces the whole transform, so it marks rotation (8), position (14) and scale (15)
  // together.
  EXPECT_EQ(node->values.setMask, TrackRoleBit(8) | TrackRoleBit(14) | TrackRoleBit(15));
  Set(N, node, "matrix", Number(-3), 15);
  EXPECT_EQ(node->values.matrix.m[15], -3.0f);
  // The rebuild starts from the separate transform values, which the matrix write left alone. The
  // 12 written to m[12] therefore goes back to 0, and only the new scale of 2 differs from the
  // identity.
  Set(N, node, "scalex", Number(2));
  std::vector<double> rebuilt(16, 0.0);
  rebuilt[0] = 2;
  rebuilt[5] = rebuilt[10] = rebuilt[15] = 1;
  EXPECT_EQ(GetNumbers(N, node, "matrix"), rebuilt);

  sixteen.pop_back();
  RValue fifteen = Array(sixteen);
  // A single value without an index is refused like an array of the wrong length. Index 2^31 does
  // not fit a signed 32-bit integer and is reported as -1. Reads and writes word the range error
  // differently in its first letter, so the texts must match exactly.
  const struct {
    std::function<void()> call;
    const char* error;
  } errors[] = {
      {[&] { Set(N, node, "matrix", fifteen); }, "Invalid array passed to matrix property"},
      {[&] { Set(N, node, "matrix", Number(1)); }, "Invalid array passed to matrix property"},
      {[&] { Set(N, node, "matrix", Number(1), 16); },
       "Trying to access index 16 from an array with 16 elements"},
      {[&] { Get(N, node, "matrix", 16); }, "trying to access index 16 from an array with 16 elements"},
      {[&] { Get(N, node, "matrix", -1); }, "trying to access index -1 from an array with 16 elements"},
      {[&] { Set(N, node, "matrix", Number(1), int64_t(1) << 31); },
       "Trying to access index -1 from an array with 16 elements"},
  };
  for (const auto& e : errors) EXPECT_EQ(ScriptErrorOf(e.call), e.error);
  // None of the refused writes may leave a partly changed matrix behind.
  EXPECT_EQ(GetNumbers(N, node, "matrix"), rebuilt);
  // The calls in errors capture the arrays by reference, so these are freed after the loop has run
  // them.
  FREE_RValue(&whole);
  FREE_RValue(&fifteen);
}

TEST_F(PropertyTest, ColourPairsReadArgbAndTakeNumbersWithAlphaOnTop) {
  TrackEvalNode* node = NodeOfKind(TRACK_GRAPHIC);
  // The number is 0x40FF0000: alpha 64 in the top byte, then red 255, green 0 and blue 0. It reads
  // back as 64 / 255 = 0.251, 1, 0, 0, and both spellings of the name reach the same value.
  Set(N, node, "colormultiply", Number(double((64u << 24) | (255u << 16))));
  const std::vector<double> multiply = GetNumbers(N, node, "colourmultiply");
  ASSERT_EQ(multiply.size(), 4u);
  EXPECT_NEAR(multiply[0], 0.251, 1e-3);
  EXPECT_EQ(multiply[1], 1);
  EXPECT_EQ(multiply[2], 0);
  EXPECT_EQ(multiply[3], 0);
  EXPECT_EQ(node->values.setMask, TrackRoleBit(10));

  TrackEvalNode* added = NodeOfKind(TRACK_GRAPHIC);
  // Index 2 is green, since scripts count alpha as 0. Writing one element changes the colour
  // without marking its role; the whole array below marks role 9.
  Set(N, added, "coloradd", Number(0.5), 2);
  EXPECT_EQ(GetNumbers(N, added, "colouradd"), (std::vector<double>{0, 0, 0.5, 0}));
  EXPECT_EQ(added->values.setMask, 0u);
  RValue argb = Array({Number(1), Number(0.25), Number(0.5), Number(0.75)});
  Set(N, added, "colouradd", argb);
  EXPECT_EQ(added->values.coloradd[0], 0.25f);  // stored red, green, blue, alpha
  EXPECT_EQ(added->values.coloradd[3], 1.0f);
  EXPECT_EQ(added->values.setMask, TrackRoleBit(9));
  RValue three = Array({Number(1), Number(1), Number(1)});
  // The error names the property in one fixed spelling, whichever spelling the script used.
  EXPECT_EQ(ScriptErrorOf([&] { Set(N, added, "coloradd", three); }),
            "Invalid array passed to colorAdd property");
  EXPECT_EQ(ScriptErrorOf([&] { Set(N, added, "colourmultiply", three); }),
            "Invalid array passed to colorMultiply property");
  EXPECT_EQ(ScriptErrorOf([&] { Set(N, added, "coloradd", Number(1), 4); }),
            "Trying to access index 4 from an array with 4 elements");
  FREE_RValue(&argb);
  FREE_RValue(&three);
}

TEST_F(PropertyTest, KindValuesReadTheirFallbackOnOtherKinds) {
  TrackEvalNode* audio = NodeOfKind(TRACK_AUDIO);
  // The fields are filled directly, so the -1 read for spriteIndex comes from the node's kind and
  // not from an unset value.
  audio->values.spriteIndex = 3;
  audio->values.soundIndex = 4;
  EXPECT_EQ(GetReal(N, audio, "spriteIndex"), -1);
  EXPECT_EQ(GetReal(N, audio, "soundIndex"), 4);
  const RValue& noone = Get(N, audio, "instanceID");
  EXPECT_EQ(noone.Kind(), uint32_t(VALUE_REF));
  // The fallback for an instance is a reference holding -4, not the plain number -1 that the
  // sprite index gives.
  EXPECT_EQ(noone.v32, -4);

  TrackEvalNode* instance = NodeOfKind(TRACK_INSTANCE);
  instance->values.instanceID = 100005;
  EXPECT_EQ(Get(N, instance, "instanceID").v32, 100005);

  TrackEvalNode* graphic = NodeOfKind(TRACK_GRAPHIC);
  EXPECT_EQ(GetNumbers(N, graphic, "coreColour"), (std::vector<double>{0, 0, 0, 0}));
  // On a kind without text colours even index 7 reads 0 and raises nothing, while a text node
  // raises for index 4.
  EXPECT_EQ(Get(N, graphic, "coreColour", 7).val, 0);
  // The earlier colour is kept for comparison because the write must be ignored without an error,
  // whatever the default is.
  const uint32_t before = graphic->values.textEffects->coreColour;
  Set(N, graphic, "coreColour", Number(0));
  Set(N, graphic, "thickness", Number(3));
  EXPECT_EQ(graphic->values.textEffects->coreColour, before);
  EXPECT_EQ(graphic->values.textEffects->thickness, 0.0f);
  EXPECT_EQ(GetReal(N, graphic, "frameSizeX"), -1);
  EXPECT_EQ(graphic->values.setMask, 0u);
}

TEST_F(PropertyTest, TextNodesTakeTheirColoursAsArgbAndStoreRedLow) {
  TrackEvalNode* text = NodeOfKind(TRACK_TEXT);
  Set(N, text, "glowColour", Number(double((64u << 24) | (255u << 8))));
  // This refers to the node's live effects, so the checks further down see each later write.
  const TextEffects& effects = *text->values.textEffects;
  // Alpha is split off into its own float, leaving the colour word's top byte 0. Green sits in the
  // middle byte in both orders, so the swap of red and blue is shown by the shadow and outline
  // writes below.
  EXPECT_EQ(effects.glowColour, 0x0000FF00u);
  EXPECT_FLOAT_EQ(effects.glowAlpha, 64 / 255.0f);
  const std::vector<double> glow = GetNumbers(N, text, "glowColor");
  ASSERT_EQ(glow.size(), 4u);
  EXPECT_NEAR(glow[0], 0.251, 1e-3);
  EXPECT_EQ((std::vector<double>{glow[1], glow[2], glow[3]}), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(text->values.setMask, TrackRoleBit(28));

  Set(N, text, "shadowColour", Number(0.5), 3);  // blue, in byte 2
  // 0.5 * 255 = 127.5 is cut to 127, not rounded up to 128.
  EXPECT_EQ(effects.shadowColour & 0x00FF0000u, 127u << 16);
  RValue argb = Array({Number(0.5), Number(1), Number(0), Number(0)});
  Set(N, text, "outlineColour", argb);
  // The array gives alpha 0.5 and red 1, and red lands in the lowest byte.
  EXPECT_EQ(effects.outlineColour, 0x000000FFu);
  EXPECT_EQ(effects.outlineAlpha, 0.5f);
  EXPECT_EQ(ScriptErrorOf([&] { Get(N, text, "outlineColour", 4); }),
            "trying to access index 4 from an array with 4 elements");
  EXPECT_EQ(ScriptErrorOf([&] { Set(N, text, "outlineColour", Number(1), 4); }),
            "Trying to access index 4 from an array with 4 elements");

  // The mask is saved here because the colour writes above may have added bits. Switching the
  // effects on adds none, while lineSpacing adds role 22.
  const uint64_t mask = text->values.setMask;
  Set(N, text, "effectsEnabled", Number(1));
  EXPECT_TRUE(effects.effectsEnabled);
  EXPECT_EQ(GetReal(N, text, "effectsEnabled"), 1);
  EXPECT_EQ(text->values.setMask, mask);
  Set(N, text, "lineSpacing", Number(6));
  EXPECT_EQ(GetReal(N, text, "lineSpacing"), 6);
  EXPECT_EQ(text->values.setMask, mask | TrackRoleBit(22));
  FREE_RValue(&argb);
}

TEST_F(PropertyTest, NodesListTheirChildrenAndNameTheirTrackAndParent) {
  TrackEvalNode* parent = NodeOfKind(TRACK_GROUP);
  TrackEvalNode* a = NodeOfKind(TRACK_GRAPHIC);
  TrackEvalNode* b = NodeOfKind(TRACK_GRAPHIC);
  // Children form a linked list: the parent points at the first and each child at its next. The
  // script sees that list as an array, so index 1 means one step along next.
  parent->activeTracks = a;
  a->next = b;
  a->parent = b->parent = parent;
  EXPECT_EQ(GetObjects(N, parent, "activeTracks"), Objects({a, b}));
  EXPECT_EQ(Get(N, parent, "activeTracks", 1).pObj, b);
  EXPECT_EQ(Get(N, a, "parent").pObj, parent);
  EXPECT_EQ(Get(N, a, "track").pObj, a->track);
  // A node without a parent reads as the number -1 and not as an object, so a script has to check
  // before using the result.
  EXPECT_EQ(GetReal(N, parent, "parent"), -1);
  EXPECT_EQ(ScriptErrorOf([&] { Get(N, parent, "activeTracks", 2); }),
            "trying to access index 2 from an array with 2 elements");
}

}  // namespace
