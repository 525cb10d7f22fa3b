// The video built-ins over a scripted player back end, drawing into real
// surfaces on the headless driver.
#include <vector>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Quja/VideoBuiltins.h"
#include "Files/Video/VideoPlayer.h"
#include "tests/Files/Surface/SurfaceFixture.h"
#include "tests/Files/Video/ScriptedVideoBackEnd.h"
#include "tests/common/RecordingConsole.h"

namespace {

// Opens, plays and draws scripted clips through the video built-ins, then checks the numbers
// returned, the pixels of the surface and how many surfaces and buffers remain. OpenReady opens a
// clip, gives it a size and one frame of a single colour and queues its ready notice; Draw then
// calls the draw built-in and unpacks its three-item array into this struct. The player, its back
// end and the console are global, so the fixture resets or swaps them around each test.
struct DrawAnswer {
  double ready;
  int surface, second;
};

class VideoBuiltins : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    // These tables outlive a single test, so they are emptied first; otherwise requests or buffers
    // left by an earlier test could upset the counts and answers.
    HttpRequests_Clear(true);
    DataStructures_Reset();
    DataStructures_Init();
    VideoPlayer_Reset();
    VideoBuiltins_Reset();
    Video_SetBackEnd(&m_backEnd);
    m_savedConsole = dbg_csol;
    // The old console is kept and put back in TearDown, because m_console is a member and dies
    // with the fixture.
    dbg_csol = &m_console;
  }
  void TearDown() override {
    dbg_csol = m_savedConsole;
    // The player is reset while the scripted back end is still attached. Only then is the pointer
    // cleared, since m_backEnd is about to be destroyed.
    VideoPlayer_Reset();
    VideoBuiltins_Reset();
    Video_SetBackEnd(nullptr);
    HttpRequests_Clear(true);
    DataStructures_Reset();
    BufferTable_Reset();
    SurfaceTest::TearDown();
  }
  static int Buffers() {
    int highest = 0, capacity = 0;
    return CountBuffers(highest, capacity);
  }
  static DrawAnswer Draw() {
    RValue result;
    RValue_SetUndefined(&result);
    F_VideoDraw(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(result.kind, VALUE_ARRAY);
    const RValue* items = result.pRefArray->m_Array;
    EXPECT_EQ(items[1].kind, VALUE_REF);
    // The numbers are copied out before the array is released, because items points into it. The
    // cast keeps the low 32 bits, which hold the surface index of a reference and leave -1 as -1.
    const DrawAnswer answer = {items[0].val, int32_t(items[1].v64), int32_t(items[2].v64)};
    FREE_RValue(&result);
    return answer;
  }
  // Hands over one real argument even to handlers that take none, and reads the answer as a
  // number, so it suits only built-ins whose result is numeric or ignored.
  static double Real(void (*handler)(RValue&, CInstance*, CInstance*, int, RValue*), double argument = 0) {
    RValue result, given;
    RValue_SetReal(&given, argument);
    RValue_SetUndefined(&result);
    handler(result, nullptr, nullptr, 1, &given);
    return result.val;
  }
  // Opens a clip of that size showing one colour (ARGB bytes) and makes it ready.
  ScriptedClipState& OpenReady(int width, int height, uint32_t argb) {
    RValue result, name;
    RValue_SetUndefined(&result);
    RValue_SetUndefined(&name);  // QJCreateString releases what it overwrites
    QJCreateString(&name, "clip.mp4");
    F_VideoOpen(result, nullptr, nullptr, 1, &name);
    FREE_RValue(&name);
    // The clip is looked up only after the open call, which is what creates it. A reference from
    // an earlier OpenReady does not follow a later clip.
    ScriptedClipState& clip = *m_backEnd.clip;
    clip.width = width;
    clip.height = height;
    clip.notices.push_back(VideoNotice::kReady);
    Show(clip, width, height, argb);
    return clip;
  }
  static void Show(ScriptedClipState& clip, int width, int height, uint32_t argb) {
    clip.frameWidth = width;
    clip.frameHeight = height;
    // Rows are packed with no gap, four bytes to a pixel. The loop pushes alpha first, so
    // 0xFF0000FF becomes FF 00 00 FF.
    clip.stride = width * 4;
    clip.argb.clear();
    for (int i = 0; i < width * height; ++i)
      for (int shift : {24, 16, 8, 0}) clip.argb.push_back(uint8_t(argb >> shift));
  }

  ScriptedVideoBackEnd m_backEnd;
  RecordingConsole m_console;
  tagIConsole* m_savedConsole = nullptr;
};

TEST_F(VideoBuiltins, DrawWithNoVideoEverOpenedLeavesNothingBehind) {
  // Counts are compared with their starting values and not with zero, so whatever the base fixture
  // holds does not matter.
  const int surfaces = GR_Surface_Count(), buffers = Buffers();
  const DrawAnswer answer = Draw();
  EXPECT_EQ(answer.ready, -2);
  EXPECT_EQ(answer.surface, -1);
  EXPECT_EQ(answer.second, -1);
  EXPECT_EQ(GR_Surface_Count(), surfaces);
  EXPECT_EQ(Buffers(), buffers);
}

TEST_F(VideoBuiltins, DrawKeepsASurfaceTheSizeOfTheVideoUntilItEnds) {
  const int surfaces = GR_Surface_Count(), buffers = Buffers();
  ScriptedClipState& clip = OpenReady(4, 2, 0xFF0000FF);  // opaque blue
  DrawAnswer answer = Draw();
  EXPECT_EQ(answer.ready, 0);
  EXPECT_EQ(answer.second, -1);
  ASSERT_TRUE(GR_Surface_Exists(answer.surface));
  EXPECT_EQ(GR_Surface_Get_Width(answer.surface), 4);
  EXPECT_EQ(GR_Surface_Get_Height(answer.surface), 2);
  EXPECT_FALSE(GR_Surface_Has_Depth(answer.surface));
  EXPECT_EQ(GR_Surface_Get_Format(answer.surface), eTextureFormat_RGBA8);
  // Blue is stored as 00 00 FF FF, which reads back as 0xFFFF0000. Pixel (3, 1) is the last of the
  // 4 by 2 frame, so the copy must have reached the end.
  EXPECT_EQ(SurfacePixel(answer.surface, 3, 1), 0xFFFF0000u);  // RGBA bytes read as little-endian

  // Paused: the last surface comes back and is not drawn into.
  Real(F_VideoPause);
  // The new frame is red, which would read back as 0xFF0000FF if it were drawn. The unchanged
  // 0xFFFF0000 below is therefore still the old blue.
  Show(clip, 4, 2, 0xFFFF0000);
  const DrawAnswer paused = Draw();
  EXPECT_EQ(paused.surface, answer.surface);
  EXPECT_EQ(SurfacePixel(answer.surface, 0, 0), 0xFFFF0000u);
  Real(F_VideoResume);

  // A new size: one surface of that size replaces the old one.
  VideoPlayer_Reset();  // a new clip, which reports its own size when ready
  OpenReady(6, 3, 0xFF00FF00);
  answer = Draw();
  ASSERT_TRUE(GR_Surface_Exists(answer.surface));
  EXPECT_EQ(GR_Surface_Get_Width(answer.surface), 6);
  EXPECT_EQ(GR_Surface_Get_Height(answer.surface), 3);
  // One more than at the start, not two: the 4 by 2 surface must be gone, and the buffer count
  // follows the same rule.
  EXPECT_EQ(GR_Surface_Count(), surfaces + 1);
  EXPECT_EQ(Buffers(), buffers + 1);
  // Green has no red or blue part, so this value looks the same in ARGB and in the read-back
  // order.
  EXPECT_EQ(SurfacePixel(answer.surface, 5, 2), 0xFF00FF00u);

  // The end frees both.
  m_backEnd.clip->notices.push_back(VideoNotice::kEnded);
  // The ended notice went to the back end's current clip, since the reference named clip belongs
  // to the first one.
  answer = Draw();
  EXPECT_EQ(answer.ready, -2);
  EXPECT_EQ(answer.surface, -1);
  EXPECT_EQ(GR_Surface_Count(), surfaces);
  EXPECT_EQ(Buffers(), buffers);
}

TEST_F(VideoBuiltins, DrawBeforeTheFirstFrameAnswersMinusOnes) {
  // The clip is ready but has no pixels yet. That gives -1, where no video or an ended one gives
  // -2.
  OpenReady(4, 2, 0xFF0000FF).argb.clear();
  const DrawAnswer answer = Draw();
  EXPECT_EQ(answer.ready, -1);
  EXPECT_EQ(answer.surface, -1);
}

TEST_F(VideoBuiltins, TheSmallBuiltinsPassTheirValuesThrough) {
  EXPECT_EQ(Real(F_VideoGetFormat), 0);
  EXPECT_EQ(Real(F_VideoGetStatus), 0);
  // The volume is set before any clip exists, so the player has to remember it; the check of
  // clip.volumes further down shows that the clip received it exactly once.
  EXPECT_EQ(Real(F_VideoSetVolume, 0.5), 0);
  EXPECT_EQ(Real(F_VideoGetVolume), 0.5);
  // Any fraction such as 0.5 counts as true here, so looping reads back as 1.
  EXPECT_EQ(Real(F_VideoEnableLoop, 0.5), 0);
  EXPECT_EQ(Real(F_VideoIsLooping), 1);
  ScriptedClipState& clip = OpenReady(2, 2, 0);
  EXPECT_EQ(Real(F_VideoGetStatus), 2);
  // The clip reports seconds and the built-in answers milliseconds, so 3 becomes 3000.
  clip.duration = 3;
  EXPECT_EQ(Real(F_VideoGetDuration), 3000);
  EXPECT_EQ(Real(F_VideoSeekTo, 1500), 0);
  EXPECT_EQ(Real(F_VideoGetPosition), 1500);
  EXPECT_EQ(clip.volumes, std::vector<double>{0.5});
  EXPECT_EQ(Real(F_VideoClose), 0);
  EXPECT_EQ(Real(F_VideoGetStatus), 0);
}

}  // namespace
