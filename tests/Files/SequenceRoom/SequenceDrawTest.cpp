// Drawing sequence elements: the frame a graphic track draws (a table), and
// through the real driver (Mesa's software renderer) the track list's pairing
// with its nodes, clip masks through the stencil and the states they leave.
#include <memory>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/RoomDraw/LayerDraw.h"
#include "Files/Sequence/ParameterTrack.h"
#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequenceManager.h"
#include "Files/Sequence/SequenceTrackKinds.h"
#include "Files/Sequence/SequenceWalk.h"
#include "Files/Sequence/TrackEval.h"
#include "Files/SequenceRoom/SequenceDraw.h"
#include "Files/SequenceRoom/SequenceRoom.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "OpenGLFixtures.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

// Each row gives the head, the key's span and a rate; the expected frame is the clamped distance
// into the key times the rate, wrapped on the sprite's frame count. Head 29.5 in a key from 10 is
// 19.5 frames in, and 19.5 less two rounds of 8 is 3.5, so frame 3. A rate of -1 at head 13 gives
// -3, which wraps to 5. The image index override is clamped instead of wrapped: 7.9 on 5 frames
// gives 4, not 2.
TEST(SequenceGraphicFrameTest, FramesFollowTheKeyTheRateAndTheNodesOverrides) {
  CSprite eight;
  eight.i_numFrames = 8;
  CSprite one;
  one.i_numFrames = 1;
  CSprite five;
  five.i_numFrames = 5;
  const struct {
    const char* what;
    const CSprite* sprite;
    float head, keyStart, keyEnd, rate;
    uint8_t overrides;
    float imageindex;
    int frame;
  } cases[] = {
      {"3.5 frames into the key", &eight, 13.5f, 10, 30, 1, 0, 0, 3},
      {"19 frames in wraps on 8", &eight, 29.5f, 10, 30, 1, 0, 0, 3},
      {"before the key clamps to its start", &eight, 2, 10, 30, 1, 0, 0, 0},
      {"past the key clamps to its end", &eight, 45, 10, 30, 1, 0, 0, 4},
      {"half the rate", &eight, 16, 10, 30, 0.5f, 0, 0, 3},
      {"a one-frame sprite", &one, 29.5f, 10, 30, 1, 0, 0, 0},
      {"image index 7.9 on 5 frames", &five, 12, 10, 30, 1, TRACK_OVERRIDE_IMAGE_INDEX, 7.9f, 4},
      {"image index -2", &five, 12, 10, 30, 1, TRACK_OVERRIDE_IMAGE_INDEX, -2, 0},
      {"image index 2.7", &five, 12, 10, 30, 1, TRACK_OVERRIDE_IMAGE_INDEX, 2.7f, 2},
      {"a negative rate counts back", &eight, 13, 10, 30, -1, 0, 0, 5},
      {"an infinite rate", &eight, 13, 10, 30, INFINITY, 0, 0, 0},
  };
  for (const auto& c : cases) {
    TrackEval values;
    values.overrides = c.overrides;
    values.imageindex = c.imageindex;
    // A distance no row should use: wrapped on 8 frames it would show as frame 7, which no row
    // expects.
    values.animDistance = -1;
    EXPECT_EQ(SequenceGraphicFrame(c.sprite, values, c.head, c.head, c.keyStart, c.keyEnd, c.rate), c.frame)
        << c.what;
  }
  // The image-speed override takes the node's distance into the key.
  TrackEval speed;
  speed.overrides = TRACK_OVERRIDE_IMAGE_SPEED;
  // By the head the key would be at frame 3 (13 - 10), so a result of 6 can only come from this
  // distance.
  speed.animDistance = 6;
  EXPECT_EQ(SequenceGraphicFrame(&eight, speed, 13, 13, 10, 30, 1), 6);
}

// Speed type 0 is divided by the sequence's speed, 15 / 30 = 0.5, while type 1 is taken as it
// stands, so 2 stays 2. A sprite speed of 0 gives the rate 1 under both types.
TEST(SequenceGraphicFrameTest, TheRateComesFromTheSpriteAgainstTheSequence) {
  CSequence* sequence = new CSequence();
  sequence->playbackSpeed = 30;
  CSprite sprite;
  sprite.i_numFrames = 4;
  const struct {
    float speed;
    int type;
    float rate;
  } cases[] = {{15, 0, 0.5f}, {2, 1, 2}, {0, 0, 1}, {0, 1, 1}};
  for (const auto& c : cases) {
    sprite.i_playbackSpeed = c.speed;
    sprite.i_playbackSpeedType = c.type;
    EXPECT_FLOAT_EQ(SequenceGraphicRate(&sprite, sequence, 60), c.rate) << c.speed << " " << c.type;
  }
  sequence->playbackSpeed = 0;
  sprite.i_playbackSpeed = 15;
  sprite.i_playbackSpeedType = 0;
  EXPECT_EQ(SequenceGraphicRate(&sprite, sequence, 60), 0) << "no division by a zero speed";
  // The sequence was made with new and not through the manager, so the test has to delete it
  // itself.
  g_SequenceManager.trackMap.Reset();
  delete sequence;
}

// Red is the low byte and blue the high one, the order in which Rgb returns a pixel once its alpha
// is masked off.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlack = 0;

// Draws sequence elements into the test's render target and reads single pixels back. A test
// builds tracks with Graphic and NewSequence, then Draw places an element, steps the room so that
// the track nodes get their values, and calls the sequence drawer. Redraw repeats only the last
// part, so a test can change the playing instance and see the old nodes drawn at another head.
class SequenceDrawPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
    GR_Texture_Init();
    Sprite_Init();
    // A 16 x 16 red square beside a 32 x 32 green one.
    std::vector<uint8_t> pixels(48 * 32 * 4, 0);
    // The area below the red square stays transparent black, as the buffer starts zeroed.
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 48; ++x) {
        uint8_t* p = &pixels[size_t(y * 48 + x) * 4];
        if (x < 16 && y < 16) p[0] = 0xFF, p[3] = 0xFF;
        if (x >= 16) p[1] = 0xFF, p[3] = 0xFF;
      }
    }
    m_page =
        GR_Texture_Create_And_Fill(48, 32, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
    gamedata::SpriteSpec red = sprite_test::Named("spr_red", 1);
    red.frames = {0};
    red.width = red.height = 16;
    gamedata::SpriteSpec green = sprite_test::Named("spr_green", 1);
    green.frames = {1};
    green.width = green.height = 32;
    const auto page = int16_t(m_page);
    // One entry per sprite, in the order of their frames lists: the first covers the red square,
    // the second starts at x 16, where the green one begins on the page.
    const std::vector<gamedata::PageEntrySpec> entries = {{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, page},
                                                          {16, 0, 32, 32, 0, 0, 32, 32, 32, 32, page}};
    ASSERT_TRUE(sprite_test::LoadSprites({red, green}, entries, m_image));
    g_fGarbageCollection = false;
    SequenceBase_ResetCounters();
    g_SequenceManager.Clean();
    CLayerManager::Init();
    SequenceRoom_Init();
    g_GameTimer.SetFrameRate(60);
    m_room = std::make_unique<CRoom>();
    m_room->m_width = GLHarness_Width();
    m_room->m_height = GLHarness_Height();
    // Only a borrowed pointer: m_room owns the room, and TearDown clears this after the reset.
    Run_Room = m_room.get();
    m_layer = CLayerManager::AddLayer(m_room.get(), 0, "l");
  }
  // Undoes SetUp, and the order matters. Batched drawing is flushed while its textures still
  // exist, the layers are cleaned while the room they belong to is alive, and the sprites go
  // before the texture table their page is in.
  void TearDown() override {
    Graphics::Flush();
    g_SequenceManager.Clean();
    CLayerManager::CleanRoomLayers(m_room.get());
    m_room.reset();
    Run_Room = nullptr;
    CLayerManager::Close();
    g_SequenceManager.trackMap.Reset();
    g_GameTimer.SetFrameRate(0);
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    g_fGarbageCollection = true;
    RealGLTest::TearDown();
  }

  // A graphic track of the sprite over the whole sequence, optionally moved
  // by a position track.
  static CSequenceGraphicTrack* Graphic(int sprite, float x = 0, float y = 0) {
    // The tracks, maps and keys are handed on as they are built, and nothing here deletes them;
    // the caller must add the returned track to a sequence or to another track.
    auto* track = new CSequenceGraphicTrack();
    auto* map = new ChannelMap<CGraphicTrackKey>();
    auto* key = new CGraphicTrackKey();
    key->channel = 0;
    key->spriteIndex = sprite;
    map->Insert(0, key);
    track->keyframeStore->AddKeyframeCommon(0, 60, false, false, map);
    // At (0, 0) no position track is added, so the node keeps its default position.
    if (x != 0 || y != 0) {
      auto* position = new CSequenceRealTrack();
      position->builtinName = TRACK_ROLE_POSITION;
      auto* values = new ChannelMap<CRealTrackKey>();
      // Channel 0 holds x and channel 1 holds y.
      for (int c = 0; c < 2; ++c) {
        auto* value = new CRealTrackKey();
        value->channel = c;
        value->value = c == 0 ? x : y;
        values->Insert(c, value);
      }
      position->keyframeStore->AddKeyframe(0, 60, false, false, values);
      track->AddTrack(position);
    }
    return track;
  }
  static CSequence* NewSequence() {
    CSequence* sequence = g_SequenceManager.GetNewSequence();
    // The same 60 frames as the key made by Graphic, so such a sprite is shown at every head a
    // test reaches.
    sequence->length = 60;
    return sequence;
  }
  // An element of the sequence at (x, y), stepped `steps` times (which
  // evaluates its tracks; half a frame a step) and drawn.
  CLayerSequenceElement* Draw(CSequence* sequence, float x, float y, int steps = 1) {
    // The fields are filled in before the element is added, because adding it with true also makes
    // its sequence instance from them. The steps then advance every sequence element in the room,
    // those of earlier Draw calls included, but only the new element is drawn.
    CLayerSequenceElement* element = CLayerManager::GetNewSequenceElement();
    element->m_sequenceIndex = sequence->id;
    element->m_x = x;
    element->m_y = y;
    CLayerManager::AddNewElement(m_room.get(), m_layer, element, true);
    for (int i = 0; i < steps; ++i) UpdateInstancesForRoom(m_room.get());
    Redraw(element);
    return element;
  }
  // Neither steps nor clears: earlier pixels stay in the target, so a test that expects black has
  // to clear first. The flush is needed before pixels are read back.
  void Redraw(CLayerSequenceElement* element) {
    const float rect[4] = {0, 0, float(GLHarness_Width()), float(GLHarness_Height())};
    LayerDraw_Drawer(eLayerElementType_Sequence)(rect, m_layer, element);
    Graphics::Flush();
  }
  static uint32_t Rgb(int x, int y) { return GLHarness_Pixel(x, y) & 0xFFFFFFu; }

  int m_page = -1;
  std::vector<uint8_t> m_image;
  std::unique_ptr<CRoom> m_room;
  CLayer* m_layer = nullptr;
};

TEST_F(SequenceDrawPixels, ASpriteTrackDrawsAtTheElementAndItsPosition) {
  CSequence* sequence = NewSequence();
  sequence->AddTrack(Graphic(0, 4, 2));
  Draw(sequence, 10, 20);
  // The element's (10, 20) plus the track's (4, 2) puts the 16 x 16 sprite on 14 to 29 across and
  // 22 to 37 down; the checks take both corners and the pixels just outside them.
  EXPECT_EQ(Rgb(14, 22), kRed);
  EXPECT_EQ(Rgb(29, 37), kRed);
  EXPECT_EQ(Rgb(13, 22), kBlack);
  EXPECT_EQ(Rgb(30, 38), kBlack);
  EXPECT_EQ(g_SeqStack.count, 0);
}

// The hidden track keeps its node, so the green track after it is drawn by
// its own node's position and not the hidden one's; the hidden track's child
// draws nothing either.
TEST_F(SequenceDrawPixels, AnInvisibleTrackDrawsNothingAndTheNextTrackKeepsItsNode) {
  CSequence* sequence = NewSequence();
  CSequenceGraphicTrack* hidden = Graphic(0, 0, 0);
  // The child would cover rows 36 to 51, clear of its parent's rows 0 to 15, so each has a pixel
  // of its own to check.
  hidden->AddTrack(Graphic(0, 0, 36));
  hidden->SetTag(new TagInvisible());
  sequence->AddTrack(hidden);
  sequence->AddTrack(Graphic(1, 20, 0));
  Draw(sequence, 0, 0);
  EXPECT_EQ(Rgb(5, 5), kBlack) << "the hidden track";
  EXPECT_EQ(Rgb(5, 40), kBlack) << "the hidden track's child";
  EXPECT_EQ(Rgb(25, 5), kGreen) << "the visible track at its own position";
  // With the hidden track's node the green square would start at x 0 and cover this pixel and (5,
  // 5), while (25, 5) would be green either way.
  EXPECT_EQ(Rgb(19, 5), kBlack);
}

TEST_F(SequenceDrawPixels, AClipMaskShowsTheSubjectOnlyWhereTheMaskDrewAndLeavesTheStencilStates) {
  CSequence* sequence = NewSequence();
  auto* clip = new CSequenceClipMaskTrack();
  auto* mask = new CSequenceClipMask_MaskTrack();
  mask->AddTrack(Graphic(0));
  auto* subject = new CSequenceClipMask_SubjectTrack();
  subject->AddTrack(Graphic(1));
  clip->AddTrack(mask);
  clip->AddTrack(subject);
  sequence->AddTrack(clip);
  const eRenderState watched[] = {
      eRenderState_StencilRef,      eRenderState_StencilEnable,     eRenderState_StencilFunc,
      eRenderState_StencilPass,     eRenderState_ColourWriteEnable, eRenderState_ZWriteEnable,
      eRenderState_AlphaTestEnable, eRenderState_AlphaRef,          eRenderState_AlphaFunc};
  // Read before the draw, so the test compares with whatever was set and not with fixed defaults.
  std::vector<uint32_t> before;
  for (eRenderState s : watched) before.push_back(g_States.GetRenderState(s));
  const int saves = g_States.StackTop();
  Draw(sequence, 8, 8);
  // The mask covers 8 to 23 both ways and the subject 8 to 39, so green may appear only on 8 to
  // 23. The pixel (30, 10) lies in the subject's area and in the mask's rows but right of the
  // mask, so it stays black.
  EXPECT_EQ(Rgb(16, 16), kGreen);
  EXPECT_EQ(Rgb(8, 8), kGreen);
  EXPECT_EQ(Rgb(23, 23), kGreen);
  EXPECT_EQ(Rgb(24, 24), kBlack) << "outside the mask";
  EXPECT_EQ(Rgb(32, 32), kBlack);
  EXPECT_EQ(Rgb(30, 10), kBlack);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(g_States.GetRenderState(watched[i]), before[i]) << i;
  EXPECT_EQ(g_States.StackTop(), saves);
  EXPECT_EQ(SequenceDraw_ClipDepth(), 0);
  EXPECT_EQ(g_SeqStack.count, 0);
  // The stencil was lowered again: a second draw of the subject alone
  // under the same test shows nowhere the mask left a mark.
  Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour);
  CSequence* plain = NewSequence();
  plain->AddTrack(Graphic(1));
  // With the test set to equal and the reference 0, only pixels whose stencil is 0 are drawn. A
  // mark left by the mask would keep (16, 16) black; the clear above touched only the colour.
  g_States.SetRenderState(eRenderState_StencilEnable, 1);
  g_States.SetRenderState(eRenderState_StencilFunc, 3);  // equal
  g_States.SetRenderState(eRenderState_StencilRef, 0);
  Draw(plain, 8, 8);
  g_States.SetRenderState(eRenderState_StencilEnable, 0);
  EXPECT_EQ(Rgb(16, 16), kGreen) << "the stencil under the mask is 0 again";
}

// A nested sequence key from 9.2, drawn with the nodes of the step at 10:
// at the head 9.5 its span holds the head but not the head's whole frame 9,
// so nothing is drawn.
TEST_F(SequenceDrawPixels, ANestedKeyDrawsOnlyOnceTheWholeFrameOfTheHeadIsInItsSpan) {
  CSequence* inner = NewSequence();
  inner->AddTrack(Graphic(0));
  CSequence* outer = NewSequence();
  auto* track = new CSequenceSequenceTrack();
  auto* map = new ChannelMap<CSequenceTrackKey>();
  auto* key = new CSequenceTrackKey();
  key->channel = 0;
  key->sequenceIndex = inner->id;
  map->Insert(0, key);
  // The span runs from 9.2 to 19.2, so whole frame 9 lies before it and whole frame 10 inside.
  track->keyframeStore->AddKeyframeCommon(9.2f, 10, false, false, map);
  outer->AddTrack(track);
  // Twenty steps of half a frame bring the head to 10.
  CLayerSequenceElement* element = Draw(outer, 0, 0, 20);
  EXPECT_EQ(Rgb(4, 4), kRed) << "at 10";
  CSequenceInstance* playing = g_SequenceManager.GetInstanceFromID(element->m_instanceIndex);
  ASSERT_NE(playing, nullptr);
  // The head is set by hand with no step after it, so the nodes still hold their values from head
  // 10 and only the drawer's own check of the span can leave the sprite out.
  playing->headPosition = playing->lastHeadPosition = 9.5f;
  Graphics::Clear(0xFF000000, 1.0f, 0, kClearColour);
  Redraw(element);
  EXPECT_EQ(Rgb(4, 4), kBlack) << "at 9.5";
  // No clear is needed here, as the draw at 9.5 left the pixel black.
  playing->headPosition = playing->lastHeadPosition = 10.5f;
  Redraw(element);
  EXPECT_EQ(Rgb(4, 4), kRed) << "at 10.5";
  EXPECT_EQ(g_SeqStack.count, 0);
}

}  // namespace
