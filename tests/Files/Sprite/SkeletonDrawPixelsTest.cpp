// Skeleton sprites drawn through the real driver (Mesa's software renderer):
// where the turn about the skeleton's position puts the picture, the colour
// word of tinted slots, each slot's own blend mode, the tint-black uniform of
// a user shader sent only on change, and clipping attachments.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/ShaderRecord.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "OpenGLFixtures.h"

namespace {

// Colour words in this file keep red in the low byte, then green, then blue, with alpha on top:
// 0xFF0000FF reads as opaque red and 0xFFFF0000 as opaque blue.
constexpr uint32_t kSkeletonBackground = 0xFF000000;
constexpr int kSkeletonTolerance = 2;  // per channel, for the driver's rounding

// One white 4 x 4 page picture, "RAW " form.
std::vector<uint8_t> WhiteRawPage() {
  // The buffer is 16 header bytes plus 64 pixel bytes, all 0xFF at first, so copying the header
  // over the front leaves 16 opaque white pixels.
  std::vector<uint8_t> bytes(16 + 4 * 4 * 4, 0xFF);
  const uint8_t header[16] = {'R', 'A', 'W', ' ', 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(bytes.data(), header, sizeof header);
  return bytes;
}

// The region covers the whole white page, so a drawn pixel shows just the product of the tints and
// the blending, whatever size the attachment has.
const char* const kWhiteAtlas = "p.png\nsize: 4,4\nwhite\n  bounds: 0,0,4,4\n";

// An 8 x 8 square 10 pixels right of the skeleton's position.
const char* const kArm = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10}],
  "slots": [{"name": "s", "bone": "arm", "attachment": "white"}],
  "skins": [{"name": "default", "attachments": {"s": {"white": {"width": 8, "height": 8}}}}],
  "animations": {"still": {}}
})";

// A red square under a green one drawn additively at half alpha.
const char* const kLayers = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "under", "bone": "root", "attachment": "white", "color": "ff0000ff"},
            {"name": "over", "bone": "root", "attachment": "white", "color": "00ff0080", "blend": "additive"}],
  "skins": [{"name": "default", "attachments": {
    "under": {"white": {"width": 16, "height": 16}},
    "over": {"white": {"width": 16, "height": 16}}}}]
})";

// Two 40 x 16 bars under a concave clipping outline that ends with the
// second; a slot without attachment lies between them, and "last" comes
// after the end slot.
const char* const kClipped = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}],
  "slots": [{"name": "clip", "bone": "root", "attachment": "cut"},
            {"name": "first", "bone": "root", "attachment": "white"},
            {"name": "gap", "bone": "root"},
            {"name": "middle", "bone": "root", "attachment": "white"},
            {"name": "last", "bone": "root", "attachment": "low"}],
  "skins": [{"name": "default", "attachments": {
    "clip": {"cut": {"type": "clipping", "end": "middle", "vertexCount": 6,
                     "vertices": [-20, 20, 0, 20, 0, 0, -10, 0, -10, -20, -20, -20]}},
    "first": {"white": {"width": 40, "height": 16, "y": 8}},
    "middle": {"white": {"width": 40, "height": 16, "y": -8}},
    "last": {"low": {"path": "white", "width": 40, "height": 4, "y": -18}}}}]
})";

// Owns the sprites made by Make and resets the skeleton drawer's globals around each test.
// TearDown does not put back the states set by Blending, so a test that turns blending on also
// turns it off.
class SkeletonDrawPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    SkeletonDraw_Reset();
    g_SkeletonPerSlotBlendModes = false;
  }
  // The flush comes first so that queued draws run while their sprites and textures still exist.
  // The sprites then go before the texture table, and the base fixture ends last.
  void TearDown() override {
    Graphics::Flush();
    g_SkeletonPerSlotBlendModes = false;
    g_SkeletonDrawInstance = nullptr;
    SkeletonDraw_Reset();
    sprites.clear();
    GR_Texture_End();
    RealGLTest::TearDown();
  }
  // Builds a skeleton sprite from plain JSON and kWhiteAtlas. The returned pointer belongs to
  // `sprites` and stays valid until TearDown: growing the vector moves the unique_ptrs, not the
  // sprites they own.
  CSprite* Make(const char* json) {
    std::vector<uint8_t> text(json, json + std::strlen(json)),
        atlas(kWhiteAtlas, kWhiteAtlas + std::strlen(kWhiteAtlas));
    // The skeleton sprite takes its JSON and atlas in scrambled form. Scrambling works in place,
    // so it is done on copies and the string constants stay plain for the next call.
    skel::SkelText_Scramble(text.data(), text.size());
    skel::SkelText_Scramble(atlas.data(), atlas.size());
    const std::vector<uint8_t> page = WhiteRawPage();
    auto sprite = std::make_unique<CSprite>();
    sprite->i_kind = SPRITE_KIND_SKELETON;
    sprite->i_numFrames = kSkeletonFrameCount;
    sprite->i_skeleton =
        new CSkeletonSprite(text.data(), uint32_t(text.size()), atlas.data(), uint32_t(atlas.size()),
                            page.data(), uint32_t(page.size()), 4, 4);
    // A fatal ASSERT cannot stand in a function that returns a value, so a skeleton that fails to
    // load is reported here with its error text and the test goes on.
    EXPECT_TRUE(sprite->i_skeleton->HasData()) << sprite->i_skeleton->LastError();
    sprites.push_back(std::move(sprite));
    return sprites.back().get();
  }
  // Sets straight-alpha factors for colour and alpha alike. They are set even when `on` is false;
  // just the enable state follows the argument.
  static void Blending(bool on) {
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, on ? 1 : 0);
    g_States.SetRenderState(eRenderState_SrcBlend, 5);
    g_States.SetRenderState(eRenderState_DestBlend, 6);
    g_States.SetRenderState(eRenderState_SrcBlendAlpha, 5);
    g_States.SetRenderState(eRenderState_DestBlendAlpha, 6);
  }
  // Compares red, green and blue alone: alpha is forced to 0xFF on both sides, so what blending
  // leaves in the window's alpha cannot fail a test.
  void ExpectPixel(int x, int y, uint32_t expected) {
    const uint32_t got = PixelAfterFlush(x, y);
    EXPECT_LE(ChannelDistance(got | 0xFF000000u, expected | 0xFF000000u), kSkeletonTolerance)
        << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
  }

  std::vector<std::unique_ptr<CSprite>> sprites;
};

TEST_F(SkeletonDrawPixels, TheAngleTurnsThePictureAboutTheSkeletonsPosition) {
  CSprite* arm = Make(kArm);
  struct Case {
    float angle;
    int x, y;  // where the square's centre lands
  };
  // The square's centre starts 10 to the right of (32, 24). Screen y grows down, so a turn of 90
  // moves it up to (32, 14), counterclockwise as seen.
  for (const Case& c : {Case{0, 42, 24}, Case{90, 32, 14}, Case{-90, 32, 34}, Case{180, 22, 24}}) {
    SCOPED_TRACE(c.angle);
    Graphics::Clear(kSkeletonBackground, 1.0f, 0, kClearColour);
    arm->Draw(0, 32, 24, 1, 1, c.angle, 0xFFFFFF, 1);
    ExpectPixel(c.x, c.y, 0xFFFFFFFF);
    // The square reaches 4 pixels from its centre, so an offset of 3 is still inside and an offset
    // of 6 is outside at these right-angle turns.
    ExpectPixel(c.x + 3, c.y - 3, 0xFFFFFFFF);
    ExpectPixel(c.x + 6, c.y, kSkeletonBackground);
    // The skeleton's own position is 10 from the square's centre and must stay empty; a turn about
    // the square's centre would fail the checks above instead.
    ExpectPixel(32, 24, kSkeletonBackground);
  }
}

TEST_F(SkeletonDrawPixels, EveryRoadDrawsTheSamePose) {
  CSprite* arm = Make(kArm);
  // Serves two of the roads below: one draws from it as the source of a copy, the other passes it
  // as the pose to draw, with no animation name.
  CSkeletonInstance source(arm->i_skeleton);
  const std::vector<std::pair<const char*, std::function<void()>>> roads = {
      {"sprite", [&] { arm->DrawSimple(0, 20, 20); }},
      {"named", [&] { SkeletonDraw_Named(arm, "still", nullptr, 0, 20, 20, 1, 1, 0, 0xFFFFFF, 1, nullptr); }},
      // "still" lasts no time: any time draws its frame 0.
      {"time", [&] { SkeletonDraw_Time(arm, "still", nullptr, 2.5f, 20, 20, 1, 1, 0, 0xFFFFFF, 1); }},
      {"copy of an instance",
       [&] { SkeletonDraw_Frame(arm, source, nullptr, nullptr, 0, 20, 20, 1, 1, 0, 0xFFFFFF, 1); }},
      {"own pose",
       [&] { SkeletonDraw_Named(arm, nullptr, nullptr, 0, 20, 20, 1, 1, 0, 0xFFFFFF, 1, &source); }},
  };
  for (const auto& [name, draw] : roads) {
    SCOPED_TRACE(name);
    // Without a fresh clear, the square left by the previous road would satisfy the check even if
    // this road drew nothing.
    Graphics::Clear(kSkeletonBackground, 1.0f, 0, kClearColour);
    draw();
    ExpectPixel(30, 20, 0xFFFFFFFF);
    ExpectPixel(20, 20, kSkeletonBackground);
  }
}

TEST_F(SkeletonDrawPixels, TheColourWordMultipliesAttachmentSlotSkeletonAndDrawColours) {
  CSprite* arm = Make(kArm);
  CSkeletonInstance skeleton(arm->i_skeleton);
  // SkeletonDraw_Skeleton draws a skeleton as it is already posed, so the position must be set
  // here first; the same 32, 24 is passed to the draw call.
  skeleton.SetAnimationTransform(0, 32, 24, 1, 1, 0, nullptr, nullptr);
  skel::Slot& slot = skeleton.GetSkeleton()->slots[0];
  // The attachment is reached through the slot's pointer and is not a copy, so its old colour is
  // kept and put back at the end.
  auto* region = static_cast<skel::RegionAttachment*>(slot.attachment);
  const skel::Color saved = region->color;
  region->color = {1, 1, 1, 0.5f};
  slot.color = {1, 0, 0, 1};
  // Blending off, the window keeps the vertex colour word as it is.
  SkeletonDraw_Skeleton(*arm->i_skeleton, *skeleton.GetSkeleton(), 0xFFFFFF, 1, 0, 32, 24);
  // With a white texture the colour is slot red times attachment white, so red stays at full
  // strength; the half alpha has no effect on it while blending is off.
  const uint32_t word = PixelAfterFlush(42, 24);
  EXPECT_LE(ChannelDistance(word | 0xFF000000u, 0xFF0000FFu), kSkeletonTolerance) << std::hex << word;
  // Over black with straight alpha the half alpha halves the red.
  Blending(true);
  // The unblended draw left full red at this pixel, and blending over that would hide the halving:
  // 255 * 0.5 over black gives the 0x7F expected below.
  Graphics::Clear(kSkeletonBackground, 1.0f, 0, kClearColour);
  SkeletonDraw_Skeleton(*arm->i_skeleton, *skeleton.GetSkeleton(), 0xFFFFFF, 1, 0, 32, 24);
  ExpectPixel(42, 24, 0xFF00007F);
  // The draw colour and alpha multiply in as well: blue draws nothing of red.
  Graphics::Clear(kSkeletonBackground, 1.0f, 0, kClearColour);
  // 0xFF0000 is blue in this byte order, so the red product is 1 * 0 and black is blended over
  // black.
  SkeletonDraw_Skeleton(*arm->i_skeleton, *skeleton.GetSkeleton(), 0xFF0000, 1, 0, 32, 24);
  ExpectPixel(42, 24, kSkeletonBackground);
  Blending(false);
  region->color = saved;
}

TEST_F(SkeletonDrawPixels, PerSlotBlendModesDrawEachSlotWithItsFactorsAndPutTheStatesBack) {
  CSprite* layers = Make(kLayers);
  Blending(true);
  struct Case {
    bool perSlot;
    uint32_t centre;  // red under green at half alpha
  };
  // Additive (5, 2) keeps the red whole; normal (5, 6) halves it.
  for (const Case& c : {Case{true, 0xFF007FFF}, Case{false, 0xFF007F7F}}) {
    SCOPED_TRACE(c.perSlot);
    g_SkeletonPerSlotBlendModes = c.perSlot;
    Graphics::Clear(kSkeletonBackground, 1.0f, 0, kClearColour);
    layers->Draw(0, 32, 24, 1, 1, 0, 0xFFFFFF, 1);
    ExpectPixel(32, 24, c.centre);
    // Read after ExpectPixel has flushed the draws, so these see the states as left once the slots
    // are really drawn.
    EXPECT_EQ(g_States.GetRenderState(eRenderState_SrcBlend), 5u);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_DestBlend), 6u);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_SrcBlendAlpha), 5u);
    EXPECT_EQ(g_States.GetRenderState(eRenderState_DestBlendAlpha), 6u);
  }
  int source = 0, destination = 0;
  struct Factors {
    skel::BlendMode mode;
    bool premultiplied;
    int source, destination;
  };
  // Premultiplied alpha changes the source factor from 5 to 2 for Normal and Additive, and makes
  // no difference for Multiply.
  for (const Factors& f :
       {Factors{skel::BlendMode::Normal, true, 2, 6}, Factors{skel::BlendMode::Normal, false, 5, 6},
        Factors{skel::BlendMode::Additive, true, 2, 2}, Factors{skel::BlendMode::Additive, false, 5, 2},
        Factors{skel::BlendMode::Multiply, true, 9, 6}, Factors{skel::BlendMode::Multiply, false, 9, 6},
        Factors{skel::BlendMode::Screen, false, 2, 4}}) {
    Skeleton_ConvertBlend(f.mode, f.premultiplied, source, destination);
    EXPECT_EQ(source, f.source) << int(f.mode) << f.premultiplied;
    EXPECT_EQ(destination, f.destination) << int(f.mode) << f.premultiplied;
  }
  Blending(false);
}

TEST_F(SkeletonDrawPixels, AClippingAttachmentClipsTheSlotsUpToItsEndSlot) {
  // Skeleton data has y up and the screen y down, so "first" at y 8 lands around screen y 16 and
  // "middle" at y -8 around 32.
  CSprite* bar = Make(kClipped);
  bar->Draw(0, 32, 24, 1, 1, 0, 0xFFFFFF, 1);
  // The outline is concave: the upper bar keeps x in [-20, 0), the lower
  // one [-20, -10); the last slot lies past the end slot and draws whole.
  ExpectPixel(32 - 15, 24 - 8, 0xFFFFFFFF);
  // The points 5 left of centre show the notch: the outline covers that column in the upper half
  // and not in the lower one, where a convex hull would wrongly keep part of it.
  ExpectPixel(32 - 5, 24 - 8, 0xFFFFFFFF);
  ExpectPixel(32 + 5, 24 - 8, kSkeletonBackground);
  ExpectPixel(32 - 15, 24 + 8, 0xFFFFFFFF);
  ExpectPixel(32 - 5, 24 + 8, kSkeletonBackground);
  ExpectPixel(32 + 15, 24 + 8, kSkeletonBackground);
  ExpectPixel(32 + 15, 24 + 18, 0xFFFFFFFF);
  ExpectPixel(32 - 15, 24 + 18, 0xFFFFFFFF);
  // A clip left open after the draw would carry over into whatever is drawn next with this
  // clipper.
  EXPECT_FALSE(bar->i_skeleton->Clipper()->IsClipping());
}

TEST_F(SkeletonDrawPixels, TheTintBlackUniformIsSentOnlyWhenItChanges) {
  // The fragment shader writes the tint-black uniform straight to the window, so a pixel read
  // tells which value the program holds at that draw.
  const int program = Shader_Add(
      "attribute vec3 in_Position;\n"
      "uniform mat4 kz_Matrices[5];\n"
      "void main() { gl_Position = kz_Matrices[4] * vec4(in_Position, 1.0); }\n",
      "uniform vec4 kz_SpineTintBlackColour;\n"
      "void main() { gl_FragColor = vec4(kz_SpineTintBlackColour.rgb, 1.0); }\n",
      nullptr, nullptr, 0, nullptr);
  ASSERT_GE(program, 0);
  Shader record;
  record.programIndex = program;
  // The record is made by hand with just its program, so its uniform entries are filled with -1,
  // the value GL gives for a uniform that was not found.
  std::fill(std::begin(record.uniforms), std::end(record.uniforms), -1);
  Shader_SetAndCommit(&record);
  CSprite* arm = Make(kArm);
  // The two skeletons stand 20 pixels apart and their squares do not overlap, so the second draw
  // can be read without clearing the first.
  CSkeletonInstance first(arm->i_skeleton), second(arm->i_skeleton);
  for (CSkeletonInstance* s : {&first, &second}) {
    s->GetSkeleton()->slots[0].hasDarkColor = true;
    s->GetSkeleton()->slots[0].darkColor = {1, 0, 0, 1};
  }
  first.SetAnimationTransform(0, 10, 10, 1, 1, 0, nullptr, nullptr);
  second.SetAnimationTransform(0, 10, 30, 1, 1, 0, nullptr, nullptr);
  SkeletonDraw_Skeleton(*arm->i_skeleton, *first.GetSkeleton(), 0xFFFFFF, 1, 0, 10, 10);
  ExpectPixel(20, 10, 0xFF0000FF);
  // Changed behind the drawer's back: the same dark colour is not sent
  // again, so the second skeleton shows the changed value.
  const float blue[4] = {0, 0, 1, 1};
  ASSERT_TRUE(Shader_Set_Uniform_FA(Shader_Get_Uniform_Handle(program, kSkeletonTintBlackUniform), 4, blue));
  SkeletonDraw_Skeleton(*arm->i_skeleton, *second.GetSkeleton(), 0xFFFFFF, 1, 0, 10, 30);
  ExpectPixel(20, 30, 0xFFFF0000);
  // A new value goes out: green times the draw colour's green.
  second.GetSkeleton()->slots[0].darkColor = {0, 1, 0, 1};
  SkeletonDraw_Skeleton(*arm->i_skeleton, *second.GetSkeleton(), 0xFFFFFF, 1, 0, 10, 30);
  ExpectPixel(20, 30, 0xFF00FF00);
  // `record` is a local whose address was handed to the shader state, so the shader is reset
  // before the function returns.
  Shader_ResetAndCommit();
  Graphics::Flush();
}

TEST_F(SkeletonDrawPixels, CollisionOutlinesFollowTheBoundingBoxes) {
  const char* const json = R"({
    "skeleton": {"spine": "4.0"},
    "bones": [{"name": "root"}],
    "slots": [{"name": "hit", "bone": "root", "attachment": "hit"}],
    "skins": [{"name": "default", "attachments": {"hit": {"hit": {"type": "boundingbox", "vertexCount": 4,
              "vertices": [-10, -10, 10, -10, 10, 10, -10, 10]}}}}]
  })";
  CSprite* box = Make(json);
  // The outline takes its colour from the global draw colour, as SkeletonDraw_Collision has no
  // colour argument; DrawColour_Reset puts it back for later tests.
  QJKZL_draw_set_colour(0x00FF00);
  SkeletonDraw_Collision(box, nullptr, 0, 32, 24, 1, 1, 0);
  // The box reaches 10 units each way, so x 22 lies on its left edge. The centre stays background
  // because the polygon is outlined, not filled.
  ExpectPixel(32 - 10, 24, 0xFF00FF00);
  ExpectPixel(32, 24, kSkeletonBackground);
  DrawColour_Reset();
}

}  // namespace
