/*
 * Drives the player through its QJVideo calls on a scripted back end. A test puts notices, sizes
 * or pixels into the clip state the back end keeps, then makes a player call that takes them in,
 * and checks the status, the calls the clip received and the events posted. Status runs 0 closed,
 * 1 opening, 2 playing, 3 paused. Clip state exists once QJVideoOpen has run, so it is filled in
 * after the open, and Events() empties the queue, so a check sees what came after the previous
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Video/VideoPlayer.h"
#include "tests/Files/Video/ScriptedVideoBackEnd.h"
#include "tests/Files/Video/VideoEventsTest.h"
#include "tests/common/ConsoleCapture.h"

namespace {

class VideoPlayerTest : public VideoEventsTest {
 protected:
  // The base class's TearDown takes the back end away from the player before this fixture's
  // members are destroyed, so the player is not left holding a pointer to a dead backEnd.
  void SetUp() override { UsePlayer(&backEnd); }
  // Opens a clip of the size and lets it become ready.
  ScriptedClipState& OpenReady(double width = 64, double height = 32) {
    QJVideoOpen("clip.mp4");
    ScriptedClipState& clip = *backEnd.clip;
    clip.width = width;
    // The size goes in before the notice is handled, because the poll below is where the player
    // becomes ready.
    clip.height = height;
    clip.notices.push_back(VideoNotice::kReady);
    QJVideoPoll();
    return clip;
  }

  ScriptedVideoBackEnd backEnd;
  runner_test::ConsoleCapture console;
};

using Strings = std::vector<std::string>;

TEST_F(VideoPlayerTest, StatusRunsFromOpeningToPlayingAndBackToClosedWithOneEventEach) {
  EXPECT_EQ(QJVideoReady(), -2);
  EXPECT_EQ(QJVideoW(), 0);
  QJVideoOpen("clip.mp4");
  EXPECT_EQ(QJVideoGetStatus(), 1);
  EXPECT_EQ(QJVideoReady(), 0);  // set up, not yet ready to give frames
  EXPECT_EQ(QJVideoW(), 0);
  EXPECT_EQ(QJVideoH(), 0);
  EXPECT_TRUE(Events().empty());

  ScriptedClipState& clip = *backEnd.clip;
  clip.width = 640.7;
  clip.height = 360.2;
  clip.notices.push_back(VideoNotice::kReady);
  // No poll comes before this: asking for the status takes in the waiting notice by itself, moving
  // the player from 1 to 2 and starting the clip.
  EXPECT_EQ(QJVideoGetStatus(), 2);
  // Fractions are cut off, not rounded: 640.7 gives 640.
  EXPECT_EQ(QJVideoW(), 640);
  EXPECT_EQ(QJVideoH(), 360);
  EXPECT_EQ(clip.plays, 1);
  EXPECT_EQ(Events(), Strings{"70:video_start"});

  // A second readiness report changes nothing.
  clip.notices.push_back(VideoNotice::kReady);
  QJVideoPoll();
  EXPECT_TRUE(console.Has("Observer called with playeritem status 1"));
  EXPECT_EQ(clip.plays, 1);
  EXPECT_TRUE(Events().empty());

  clip.notices.push_back(VideoNotice::kEnded);
  EXPECT_EQ(QJVideoGetStatus(), 0);
  EXPECT_EQ(QJVideoReady(), -2);
  EXPECT_EQ(QJVideoW(), 0);
  // The state is still readable here because the back end keeps it after the player has destroyed
  // its clip.
  EXPECT_TRUE(clip.destroyed);
  EXPECT_EQ(Events(), Strings{"70:video_end"});
}

TEST_F(VideoPlayerTest, PauseTwicePausesOnceAndResumeWithoutPauseStillPlays) {
  ScriptedClipState& clip = OpenReady();
  QJVideoResume();
  EXPECT_EQ(QJVideoGetStatus(), 2);
  QJVideoPause();
  QJVideoPause();
  EXPECT_EQ(QJVideoGetStatus(), 3);
  // The second pause finds status 3 and must not reach the clip again.
  EXPECT_EQ(clip.pauses, 1);
  QJVideoResume();
  EXPECT_EQ(QJVideoGetStatus(), 2);
}

TEST_F(VideoPlayerTest, PauseAndResumeWithoutAPlayerDoNothing) {
  QJVideoPause();
  EXPECT_EQ(QJVideoGetStatus(), 0);
  QJVideoResume();
  EXPECT_EQ(QJVideoGetStatus(), 0);
}

TEST_F(VideoPlayerTest, LoopingSeeksToTheStartAndNeverEnds) {
  // The argument is a number read as a flag: 0.5 turns looping on and 0.49, further down, turns it
  // off.
  QJVideoEnableLoop(0.5);
  EXPECT_EQ(QJVideoIsLooping(), 1);
  ScriptedClipState& clip = OpenReady();
  // Throws away the video_start event so that the later check sees looping alone.
  Events();
  for (int i = 0; i < 3; ++i) clip.notices.push_back(VideoNotice::kEnded);
  // One status call works through all three queued endings. Each one seeks to 0 and plays again,
  // so the plays come to 1 from the start plus 3, which is 4.
  EXPECT_EQ(QJVideoGetStatus(), 2);
  EXPECT_EQ(clip.seeks, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(clip.plays, 4);
  EXPECT_TRUE(Events().empty());

  QJVideoEnableLoop(0.49);
  EXPECT_EQ(QJVideoIsLooping(), 0);
  // With looping off, the same notice now closes the player and posts the event.
  clip.notices.push_back(VideoNotice::kEnded);
  EXPECT_EQ(QJVideoGetStatus(), 0);
  EXPECT_EQ(Events(), Strings{"70:video_end"});
}

TEST_F(VideoPlayerTest, OpeningWhileOpenOnlyLogsTheStatus) {
  // Status 1 needs an open alone, 2 also needs the ready notice, and 3 needs a pause on top.
  for (int status : {1, 2, 3}) {
    SCOPED_TRACE(status);
    VideoPlayer_Reset();
    Video_SetBackEnd(&backEnd);
    backEnd.opened.clear();
    QJVideoOpen("first.mp4");
    if (status >= 2) {
      backEnd.clip->width = backEnd.clip->height = 8;
      backEnd.clip->notices.push_back(VideoNotice::kReady);
      QJVideoPoll();
    }
    if (status == 3) QJVideoPause();
    Events();
    // Kept to show that the refused open leaves the very same clip in place, not an equal new one.
    ScriptedClipState* first = backEnd.clip.get();
    QJVideoOpen("second.mp4");
    EXPECT_TRUE(console.Has("Please close video player before attempting to play a new one current status " +
                            std::to_string(status)));
    EXPECT_EQ(backEnd.opened.size(), 1u);
    EXPECT_EQ(backEnd.clip.get(), first);
    EXPECT_FALSE(first->destroyed);
    EXPECT_EQ(QJVideoGetStatus(), status);
    EXPECT_TRUE(Events().empty());
  }
}

TEST_F(VideoPlayerTest, ClipsThatCannotPlayEndAtOnce) {
  struct Case {
    const char* name;
    bool refuse;
    VideoNotice notice;
    bool hasVideoTrack;
  };
  const Case cases[] = {
      {"cannot be opened", true, VideoNotice::kNone, true},
      {"fails while opening", false, VideoNotice::kFailed, true},
      {"has no video track", false, VideoNotice::kReady, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    VideoPlayer_Reset();
    // A refusing back end gives no clip to fill in, which is why the notice and track flag are set
    // only in the other cases.
    backEnd.refuse = test.refuse;
    QJVideoOpen("clip.mp4");
    if (!test.refuse) {
      backEnd.clip->hasVideoTrack = test.hasVideoTrack;
      backEnd.clip->notices.push_back(test.notice);
    }
    EXPECT_EQ(QJVideoGetStatus(), 0);
    EXPECT_EQ(QJVideoReady(), -2);
    // Even a clip that never started posts video_end, and no video_start comes before it, so a
    // game waiting for the end is still told.
    EXPECT_EQ(Events(), Strings{"70:video_end"});
  }
}

TEST_F(VideoPlayerTest, WithoutABackEndAnOpenEnds) {
  Video_SetBackEnd(nullptr);
  QJVideoOpen("clip.mp4");
  EXPECT_EQ(QJVideoGetStatus(), 0);
  EXPECT_EQ(Events(), Strings{"70:video_end"});
}

TEST_F(VideoPlayerTest, CloseWithoutAPlayerLogsAndPostsNothing) {
  QJVideoClose();
  EXPECT_TRUE(console.Has("Video Close called without mVideo being defined, aborting"));
  EXPECT_TRUE(Events().empty());
}

TEST_F(VideoPlayerTest, VolumeGivenBeforeAPlayerReachesItWhenReady) {
  EXPECT_EQ(QJVideoGetVolume(), 1);
  QJVideoSetVolume(0.25);
  EXPECT_EQ(QJVideoGetVolume(), 0.25);
  ScriptedClipState& clip = OpenReady();
  // The stored 0.25 arrives once, when the clip becomes ready. Later changes go straight to the
  // clip.
  EXPECT_EQ(clip.volumes, std::vector<double>{0.25});
  QJVideoSetVolume(0.75);
  EXPECT_EQ(clip.volumes, (std::vector<double>{0.25, 0.75}));
  EXPECT_EQ(QJVideoGetVolume(), 0.75);
}

TEST_F(VideoPlayerTest, TimesAreInMilliseconds) {
  EXPECT_EQ(QJVideoGetDuration(), 0);
  EXPECT_EQ(QJVideoGetPosition(), 0);
  QJVideoSeekTo(500);  // no player: nothing to seek
  ScriptedClipState& clip = OpenReady();
  clip.duration = 2.5;
  // The clip counts in seconds and the player's calls in milliseconds: 2.5 becomes 2500, and a
  // seek to 1250 reaches the clip as 1.25.
  EXPECT_EQ(QJVideoGetDuration(), 2500);
  QJVideoSeekTo(1250);
  EXPECT_EQ(clip.seeks, std::vector<double>{1.25});
  EXPECT_EQ(QJVideoGetPosition(), 1250);
  EXPECT_EQ(QJVideoGetFormat(), 0);
}

TEST_F(VideoPlayerTest, DrawTurnsArgbIntoPackedRgbaRows) {
  uint8_t out[8] = {};
  EXPECT_EQ(QJVideoDraw(out, 2, 1), 0);  // no player
  QJVideoOpen("clip.mp4");
  EXPECT_EQ(QJVideoDraw(out, 2, 1), 0);
  EXPECT_TRUE(console.Has("PlayerItem status 1 not allowing us to render"));
  ScriptedClipState& clip = *backEnd.clip;
  clip.width = 2;
  clip.height = 1;
  clip.notices.push_back(VideoNotice::kReady);
  EXPECT_EQ(QJVideoDraw(out, 2, 1), 0);  // ready, but no frame yet
  EXPECT_TRUE(console.Has("Failed to retrieve pixelBuffer at time 0.000000 with status 1"));

  // A row stride wider than the pixels: the gap is skipped.
  clip.argb = {0xA1, 0x11, 0x61, 0xB1, 0xA2, 0x12, 0x62, 0xB2, 0xEE, 0xEE};
  clip.frameWidth = 2;
  clip.frameHeight = 1;
  // Two pixels take 8 bytes, so a stride of 10 leaves the two 0xEE bytes as the gap.
  clip.stride = 10;
  EXPECT_EQ(QJVideoDraw(out, 2, 1), 1);
  // The alpha byte moves from the front to the back of each pixel: A1 11 61 B1 becomes 11 61 B1
  // A1.
  const uint8_t expected[8] = {0x11, 0x61, 0xB1, 0xA1, 0x12, 0x62, 0xB2, 0xA2};
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), std::vector<uint8_t>(expected, expected + 8));
}

TEST_F(VideoPlayerTest, AFrameLargerThanTheBufferIsCutToIt) {
  ScriptedClipState& clip = OpenReady(2, 2);
  clip.frameWidth = clip.frameHeight = 3;
  clip.stride = 12;
  // Three rows of 12 bytes, with each byte holding its own offset, so an output byte tells where
  // it came from.
  for (int i = 0; i < 36; ++i) clip.argb.push_back(uint8_t(i));
  // The buffer holds 2 x 2 pixels, 16 bytes, and 4 more bytes that must keep 0xCC.
  std::vector<uint8_t> out(2 * 2 * 4 + 4, 0xCC);
  EXPECT_EQ(QJVideoDraw(out.data(), 2, 2), 1);
  // Output row two begins at byte 8 and source row two at byte 12. Its alpha, 12, goes to out[11]
  // and its red, 13, to out[8].
  EXPECT_EQ(out[8], 13);  // second row starts at the source's second row
  EXPECT_EQ(out[11], 12);
  EXPECT_EQ(out[16], 0xCC);  // nothing past the buffer
}

}  // namespace
