// The source state machine, start marks and synchronised starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "CoreFixture.h"
#include "QJAL/src/Timestamps.h"

namespace qjal_test {
namespace {

// The calls a table row can make; the test's switch maps each one to a library call.
enum Op { PLAY, PAUSE, STOP, FADE };

// One row: the state to start from, a single call, and everything expected right after it with no
// render in between. A pending state of 0 means that none is waiting to be applied, and fadeFlag
// is compared for FADE rows alone.
struct Transition {
  int from;
  Op op;
  int state;
  int pending;
  bool inPlayingSet;
  uint8_t fadeFlag;
  bool ended;  // reported among the finished sources
};

// Six states by four calls, 24 rows. A fade ramps down only from playing; from paused or waiting
// it ends the source at once and sets the flag to 1. A source that was never started or has
// already stopped is not reported as finished again.
const Transition kTransitions[] = {
    {AL_INITIAL, PLAY, AL_WAITING, AL_PLAYING, false, 0, false},
    {AL_INITIAL, PAUSE, AL_INITIAL, 0, false, 0, false},
    {AL_INITIAL, STOP, AL_INITIAL, 0, false, 0, false},
    {AL_INITIAL, FADE, AL_INITIAL, 0, false, 0, false},
    {AL_PLAYING, PLAY, AL_PLAYING, 0, true, 0, false},
    {AL_PLAYING, PAUSE, AL_PAUSED, 0, false, 0, false},
    {AL_PLAYING, STOP, AL_STOPPED, 0, false, 0, true},
    {AL_PLAYING, FADE, AL_FADING, 0, true, 0, false},
    {AL_PAUSED, PLAY, AL_PLAYING, 0, true, 0, false},
    {AL_PAUSED, PAUSE, AL_PAUSED, 0, false, 0, false},
    {AL_PAUSED, STOP, AL_STOPPED, 0, false, 0, true},
    {AL_PAUSED, FADE, AL_STOPPED, 0, false, 1, true},
    {AL_WAITING, PLAY, AL_WAITING, AL_PLAYING, false, 0, false},
    {AL_WAITING, PAUSE, AL_WAITING, AL_PAUSED, false, 0, false},
    {AL_WAITING, STOP, AL_STOPPED, 0, false, 0, true},
    {AL_WAITING, FADE, AL_STOPPED, 0, false, 1, true},
    {AL_FADING, PLAY, AL_FADING, 0, true, 0, false},
    {AL_FADING, PAUSE, AL_FADING, 0, false, 0, false},
    {AL_FADING, STOP, AL_STOPPED, 0, false, 0, true},
    {AL_FADING, FADE, AL_FADING, 0, true, 0, false},
    {AL_STOPPED, PLAY, AL_WAITING, AL_PLAYING, false, 0, false},
    {AL_STOPPED, PAUSE, AL_STOPPED, 0, false, 0, false},
    {AL_STOPPED, STOP, AL_STOPPED, 0, false, 0, false},
    {AL_STOPPED, FADE, AL_STOPPED, 0, false, 0, false},
};

// Builds a source in a wanted state by real calls, not by writing the state field, so the related
// bookkeeping, such as the playing set, matches it.
class QjalSourceState : public CoreTest {
 protected:
  // A static source brought into `state` through the library's calls.
  uint32_t SourceIn(int state) {
    uint32_t id = NewStaticSource();
    if (state == AL_INITIAL) return id;
    // Playing alone leads no further than waiting. The one-frame render below is what turns
    // waiting into playing, and the paused, stopped and fading states are all reached from there.
    qjalSourcePlay(id);
    if (state == AL_WAITING) return id;
    Render(1);
    if (state == AL_PAUSED) qjalSourcePause(id);
    if (state == AL_STOPPED) qjalSourceStop(id);
    if (state == AL_FADING) {
      uint8_t flag = 9;
      qjalSourceFade(id, &flag);
    }
    // Getting to the stopped state already reports the source as finished. Clearing the list
    // leaves just what the call under test adds.
    context_->finishedSourceIds.clear();
    return id;
  }
  uint32_t PlayingSource() { return SourceIn(AL_PLAYING); }
  // The set holds pointers to sources, not ids, so the id is looked up first.
  bool InPlayingSet(uint32_t id) { return context_->playing.count(Source(id)) != 0; }
  bool Finished(uint32_t id) {
    const auto& ids = context_->finishedSourceIds;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
};

TEST_F(QjalSourceState, EveryStateAndActionGivesTheListedOutcome) {
  for (const Transition& t : kTransitions) {
    SCOPED_TRACE(::testing::Message() << std::hex << "from 0x" << t.from << " op " << t.op);
    uint32_t id = SourceIn(t.from);
    ASSERT_EQ(State(id), t.from);
    // 9 is neither of the two answers, so a fade that writes no flag fails the comparison.
    uint8_t flag = 9;
    switch (t.op) {
      case PLAY:
        qjalSourcePlay(id);
        break;
      case PAUSE:
        qjalSourcePause(id);
        break;
      case STOP:
        qjalSourceStop(id);
        break;
      case FADE:
        qjalSourceFade(id, &flag);
        break;
    }
    EXPECT_EQ(qjalGetError(), 0);
    EXPECT_EQ(State(id), t.state);
    EXPECT_EQ(SourceInt(id, AL_PENDING_STATE), t.pending);
    EXPECT_EQ(InPlayingSet(id), t.inPlayingSet);
    // The other calls don't take the flag, so it would still be 9 for them.
    if (t.op == FADE) {
      EXPECT_EQ(flag, t.fadeFlag);
    }
    EXPECT_EQ(Finished(id), t.ended);
    // A fade works by steering the target gain to 0. This also covers play and pause on a source
    // that is already fading: neither may bring the level back.
    if (t.state == AL_FADING) {
      EXPECT_EQ(Source(id)->targetGain, 0.0f);
    }
  }
}

// Play stamps the source with the context's listener mask and the current tick time, and resets
// its start offset. A mask meant for one source must therefore be set after play, as the second
// call here does.
TEST_F(QjalSourceState, StartMarksTakeTheContextMaskAndTickTime) {
  g_audioTimestamp = 123456789;
  qjalcSetListenerMask(4);
  uint32_t id = NewStaticSource();
  qjalSourceSetListenerMask(id, 8);
  // A leftover offset, so that the 0 expected below proves that play resets it.
  Source(id)->startOffsetFrames = 99;
  qjalSourcePlay(id);
  ALsource* s = Source(id);
  EXPECT_EQ(s->listenerMask, 4u) << "starting overwrites a mask set before play";
  EXPECT_EQ(s->playTimestamp, 123456789);
  EXPECT_EQ(s->firstMix, 1);
  EXPECT_EQ(s->startOffsetFrames, 0);
  qjalSourceSetListenerMask(id, 8);
  EXPECT_EQ(s->listenerMask, 8u);
  // The tick time is a global shared with other tests in the process, so it goes back to 0.
  g_audioTimestamp = 0;
}

TEST_F(QjalSourceState, WaitingSourceStartsOnTheRenderThatFindsItsData) {
  uint32_t id = NewStaticSource();
  qjalSourcePlay(id);
  EXPECT_EQ(State(id), AL_WAITING);
  Render();
  EXPECT_EQ(State(id), AL_PLAYING);
  EXPECT_EQ(SourceInt(id, AL_PENDING_STATE), 0);

  // A render that finds no data must not start or end the source.
  uint32_t empty = NewSource();  // no buffer: stays waiting
  qjalSourcePlay(empty);
  Render();
  EXPECT_EQ(State(empty), AL_WAITING);
}

// Pausing a waiting source changes its pending state and not its state, so the render that finds
// the data takes it straight to paused, outside the playing set.
TEST_F(QjalSourceState, PausedWhileWaitingStartsPaused) {
  uint32_t id = NewStaticSource();
  qjalSourcePlay(id);
  qjalSourcePause(id);
  Render();
  EXPECT_EQ(State(id), AL_PAUSED);
  EXPECT_EQ(context_->playing.count(Source(id)), 0u);
}

TEST_F(QjalSourceState, FadeOfASilentOrQuietSource) {
  uint32_t silent = PlayingSource();
  // At a current gain of 0 there is nothing to ramp down, so the fade ends the source at once and
  // sets the flag to 1.
  Source(silent)->currentGain = 0.0f;
  uint8_t flag = 0;
  qjalSourceFade(silent, &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(State(silent), AL_STOPPED);

  uint32_t quiet = PlayingSource();
  // NaN == 0 is false, so a NaN gain doesn't count as silent and the source takes the normal fade.
  Source(quiet)->currentGain = std::numeric_limits<float>::quiet_NaN();
  qjalSourceFade(quiet, &flag);
  EXPECT_EQ(flag, 0) << "a NaN gain still fades";
  EXPECT_EQ(State(quiet), AL_FADING);
}

TEST_F(QjalSourceState, FadeLastsOneRenderAndIgnoresGainChanges) {
  uint32_t id = PlayingSource();
  qjalSourcef(id, AL_GAIN, 0.5f);
  Render();
  float gain = 0;
  qjalGetSourcef(id, AL_GAIN, &gain);
  EXPECT_EQ(gain, 0.5f);
  uint8_t flag = 9;
  qjalSourceFade(id, &flag);
  EXPECT_EQ(flag, 0);
  // The call is accepted without an error but the target stays 0; otherwise the source would swell
  // again in the middle of its fade.
  qjalSourcef(id, AL_GAIN, 1.0f);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(Source(id)->targetGain, 0.0f);
  // One render completes the ramp and ends the source.
  Render();
  EXPECT_EQ(State(id), AL_STOPPED);
}

// Flags line up with ids by index. The missing id still gets its slot written, 0 in place of the
// 7, so the flag of the source after it doesn't shift.
TEST_F(QjalSourceState, ListFormsSkipMissingSourcesAndWriteOneFlagEach) {
  uint32_t a = PlayingSource();
  uint32_t b = NewStaticSource();
  qjalSourcePlay(b);  // waiting: ends at once
  uint32_t ids[3] = {a, 999, b};
  uint8_t flags[3] = {7, 7, 7};
  qjalSourceFadev(3, ids, flags);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 1);
  // This list mixes a fading source, a missing id and one that has already stopped; none of them
  // raises an error.
  qjalSourceStopv(3, ids);
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(State(a), AL_STOPPED);
  qjalSourcePlay(999);
  EXPECT_EQ(qjalGetError(), 0);
}

// Ending returns the source to an unstarted shape: no buffer, position 0, undetermined type and no
// bus. To play it again a caller must attach the buffer once more.
TEST_F(QjalSourceState, EndingClearsTheStaticBufferAndResetsTheSource) {
  uint32_t id = PlayingSource();
  ALsource* s = Source(id);
  s->playPosition = 100;
  qjalSourcei(id, AL_LOOPING, 1);
  qjalSourceStop(id);
  EXPECT_EQ(SourceInt(id, AL_BUFFER), 0) << "a static source needs its buffer set again";
  EXPECT_EQ(s->playPosition, 0u);
  EXPECT_EQ(s->sourceType, AL_UNDETERMINED);
  EXPECT_EQ(s->bus, nullptr);
  // The helper emptied the list, so the stop must have added this id exactly once.
  EXPECT_EQ(context_->finishedSourceIds, std::vector<uint32_t>{id});
}

// A group is an anchor plus the observers that sync to it. Two of the three have data at first,
// yet none may start until the last one does, or they would drift apart.
TEST_F(QjalSourceState, GroupStartsTogetherOnlyWhenEveryMemberHasData) {
  uint32_t anchor = NewStaticSource();
  uint32_t first = NewStaticSource();
  uint32_t second = NewSource();  // gets its data late
  qjalSourcei(first, AL_SYNC_TO, static_cast<int>(anchor));
  qjalSourcei(second, AL_SYNC_TO, static_cast<int>(anchor));
  ASSERT_EQ(Source(anchor)->observers.size(), 2u);
  qjalSourcePlayv(3, std::vector<uint32_t>{anchor, first, second}.data());
  qjalSourcePause(first);  // paused meanwhile: starts paused with the group

  Render();
  EXPECT_EQ(State(anchor), AL_WAITING);
  EXPECT_EQ(State(first), AL_WAITING);

  // Waiting counts as started, so the setter refuses the buffer and the next step has to write the
  // field directly.
  qjalSourcei(second, AL_BUFFER, static_cast<int>(NewBuffer()));
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE) << "the buffer is only accepted while initial or stopped";
  Source(second)->currentBuffer = Source(anchor)->currentBuffer;  // data arriving as a stream would
  Render();
  EXPECT_EQ(State(anchor), AL_PLAYING);
  EXPECT_EQ(State(first), AL_PAUSED);
  EXPECT_EQ(State(second), AL_PLAYING);
  // The anchor and the second source play; the first starts paused and stays out of the set.
  EXPECT_EQ(context_->playing.size(), 2u);
}

// The link is kept on both sides, as the member's anchor and the anchor's observers, so leaving,
// stopping a member and stopping an anchor must each clear both.
TEST_F(QjalSourceState, SyncToSelfLeavesTheGroupAndEndingCutsTheLinks) {
  uint32_t anchor = NewStaticSource();
  uint32_t member = NewStaticSource();
  uint32_t other = NewStaticSource();
  qjalSourcei(member, AL_SYNC_TO, static_cast<int>(anchor));
  qjalSourcei(other, AL_SYNC_TO, static_cast<int>(anchor));
  // Naming itself as the anchor is how a source leaves its group.
  qjalSourcei(member, AL_SYNC_TO, static_cast<int>(member));
  EXPECT_EQ(Source(member)->anchor, nullptr);
  EXPECT_EQ(Source(anchor)->observers.count(Source(member)), 0u);

  qjalSourcei(member, AL_SYNC_TO, 4242);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);

  // Stopping a source that was never started does nothing, so it is played first to make the stop
  // a real ending.
  qjalSourcePlay(other);
  qjalSourceStop(other);  // an ended member leaves its anchor's group
  EXPECT_TRUE(Source(anchor)->observers.empty());

  qjalSourcei(member, AL_SYNC_TO, static_cast<int>(anchor));
  qjalSourcePlay(anchor);
  qjalSourceStop(anchor);  // an ended anchor frees its observers
  EXPECT_EQ(Source(member)->anchor, nullptr);
  EXPECT_TRUE(Source(anchor)->observers.empty());
}

// Deleting frees the id for the next source, which gets the old fields back: the pitch of 2 is
// still set, so a caller can't count on defaults after a reuse.
TEST_F(QjalSourceState, DeletedSourcesAreReusedWithTheirFields) {
  uint32_t ids[3] = {};
  qjalGenSources(3, ids);
  EXPECT_EQ(ids[0] + 1, ids[1]);
  EXPECT_TRUE(qjalIsSource(ids[1]));
  qjalSourcef(ids[1], AL_PITCH, 2.0f);
  qjalDeleteSources(1, &ids[1]);
  EXPECT_FALSE(qjalIsSource(ids[1]));
  uint32_t reused = NewSource();
  EXPECT_EQ(reused, ids[1]);
  float pitch = 0;
  qjalGetSourcef(reused, AL_PITCH, &pitch);
  EXPECT_EQ(pitch, 2.0f);
  // With no freed id left, numbering goes on after the highest one given out.
  EXPECT_EQ(NewSource(), ids[2] + 1);
}

}  // namespace
}  // namespace qjal_test
