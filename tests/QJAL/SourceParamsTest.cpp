// Source parameters: validation of every setter, what each getter reports,
// loop points and offsets.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "CoreFixture.h"
#include "QJAL/src/QJOpenAL/Buffer.h"

namespace qjal_test {
namespace {

using QjalSourceParams = CoreTest;

// A NaN makes every ordered comparison false, so a check written as value < 0 would let it
// through. The pitch and maximum gain rows use it to require that the setter rejects it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// All rows run on one source, so accepted values pile up and the row order matters. A parameter
// that the float setter doesn't take, such as AL_LOOPING, gives AL_INVALID_ENUM even with a value
// that would suit it as an integer.
TEST_F(QjalSourceParams, FloatSettersAcceptTheirRangeOnly) {
  const struct {
    int param;
    float value;
    int error;
  } cases[] = {
      {AL_CONE_INNER_ANGLE, 360.0f, 0},
      {AL_CONE_INNER_ANGLE, 360.5f, AL_INVALID_VALUE},
      {AL_CONE_OUTER_ANGLE, -1.0f, AL_INVALID_VALUE},
      {AL_PITCH, 0.0f, 0},
      {AL_PITCH, kNaN, AL_INVALID_VALUE},
      {AL_PITCH, -0.1f, AL_INVALID_VALUE},
      {AL_GAIN, 3.0f, 0},
      {AL_GAIN, -1.0f, AL_INVALID_VALUE},
      {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE},
      {AL_MIN_GAIN, 1.0f, 0},
      {AL_MAX_GAIN, kNaN, AL_INVALID_VALUE},
      {AL_REFERENCE_DISTANCE, 0.0f, 0},
      {AL_ROLLOFF_FACTOR, -2.0f, AL_INVALID_VALUE},
      {AL_CONE_OUTER_GAIN, 1.01f, AL_INVALID_VALUE},
      {AL_MAX_DISTANCE, FLT_MAX, 0},
      {AL_DOPPLER_FACTOR, 2.0f, AL_INVALID_VALUE},
      {AL_DOPPLER_FACTOR, 0.5f, 0},
      {AL_SEC_OFFSET, -1.0f, AL_INVALID_VALUE},
      {AL_BYTE_OFFSET, 10.0f, 0},
      {AL_LOOPING, 1.0f, AL_INVALID_ENUM},
      {AL_STOPPED, 1.0f, AL_INVALID_ENUM},
  };
  uint32_t id = NewSource();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.param << " " << c.value);
    // This has to be a copy: a reference would follow the live source and the comparisons below
    // would test it against itself.
    ALsource before = *Source(id);
    qjalSourcef(id, c.param, c.value);
    // Reading the error also clears it, which is why an accepted row right after a rejected one
    // can expect 0.
    EXPECT_EQ(qjalGetError(), c.error);
    // A rejected value must leave the source as it was. The fields compared include ones that the
    // failing rows aim at, such as pitch for NaN and -0.1.
    if (c.error != 0) {
      const ALsource& after = *Source(id);
      EXPECT_EQ(after.pitch, before.pitch);
      EXPECT_EQ(after.targetGain, before.targetGain);
      EXPECT_EQ(after.minGain, before.minGain);
      EXPECT_EQ(after.coneInnerAngle, before.coneInnerAngle);
      EXPECT_EQ(after.dopplerFactor, before.dopplerFactor);
    }
  }
  // Minimum gain was refused at 1.5 and then accepted at 1.0, while the gain of 3.0 outlived the
  // refused -1.0. Nothing has been rendered, so the current gain is still at its starting value.
  EXPECT_EQ(Source(id)->minGain, 1.0f);
  EXPECT_EQ(Source(id)->targetGain, 3.0f);
  EXPECT_EQ(Source(id)->currentGain, 1.0f) << "gain sets the target; the render moves the current gain";
}

// The integer setter takes a different set of parameters from the float setter: gain and the cone
// angle are refused here with AL_INVALID_ENUM, although the float setter accepts both. Distance
// model 12345 is stored without a range check.
TEST_F(QjalSourceParams, IntegerSettersAcceptTheirRangeOnly) {
  const struct {
    int param;
    int value;
    int error;
  } cases[] = {
      {AL_LOOPING, 1, 0},
      {AL_LOOPING, 2, AL_INVALID_VALUE},
      {AL_LOOPING, -1, AL_INVALID_VALUE},
      {AL_SOURCE_RELATIVE, 1, 0},
      {AL_SOURCE_RELATIVE, 3, AL_INVALID_VALUE},
      {AL_REPORT_RETURNED_BUFFERS, -1, AL_INVALID_VALUE},
      {AL_SOURCE_TYPE, AL_STREAMING, 0},
      {AL_SOURCE_TYPE, 0x1031, AL_INVALID_VALUE},
      {AL_DISTANCE_MODEL, 12345, 0},
      {AL_NO_SPATIALISATION, 7, 0},
      {AL_GAIN, 1, AL_INVALID_ENUM},
      {AL_CONE_INNER_ANGLE, 10, AL_INVALID_ENUM},
  };
  uint32_t id = NewSource();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.param << " " << std::dec << c.value);
    qjalSourcei(id, c.param, c.value);
    EXPECT_EQ(qjalGetError(), c.error);
  }
  // The refused 2 and -1 came after the accepted 1, so reading 1 shows that they changed nothing.
  // The same holds for source relative and source type.
  EXPECT_EQ(SourceInt(id, AL_LOOPING), 1);
  EXPECT_EQ(SourceInt(id, AL_SOURCE_RELATIVE), 1);
  EXPECT_EQ(SourceInt(id, AL_SOURCE_TYPE), AL_STREAMING);
  EXPECT_EQ(SourceInt(id, AL_DISTANCE_MODEL), 12345);
  // The 7 set above is stored as 1: a nonzero value turns the flag on and is not kept as given.
  EXPECT_EQ(Source(id)->noSpatialisation, 1);
  qjalSourcei(id, AL_NO_SPATIALISATION, 0);
  EXPECT_EQ(Source(id)->noSpatialisation, 0);

  // The error is read once for both calls. The direction check shows that the first call took
  // effect, so the error belongs to the orientation.
  qjalSource3f(id, AL_DIRECTION, 1, 2, 3);
  qjalSource3f(id, AL_ORIENTATION, 1, 2, 3);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  EXPECT_EQ(Source(id)->direction[2], 3.0f);
}

// Walks one source through initial, waiting and stopped, trying to change the buffer in each
// state.
TEST_F(QjalSourceParams, BufferIsSetOnlyWhileInitialOrStoppedAndReadAsAFlag) {
  uint32_t buffer = NewBuffer();
  uint32_t id = NewSource();
  EXPECT_EQ(SourceInt(id, AL_BUFFER), 0);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(buffer));
  EXPECT_EQ(SourceInt(id, AL_BUFFER), 1) << "a flag, not the buffer id";
  qjalSourcePlay(id);
  // Without a render the source is still waiting, and that is enough to refuse even clearing the
  // buffer.
  qjalSourcei(id, AL_BUFFER, 0);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(SourceInt(id, AL_BUFFER), 1);
  // Stopping makes the buffer settable again, but it also drops the old one, so the next line has
  // to attach it anew.
  qjalSourceStop(id);
  qjalSourcei(id, AL_BUFFER, static_cast<int>(buffer));
  // Written by hand so that the unknown id below has a count to reset; clearing the buffer must
  // also bring the processed count back to 0.
  Source(id)->buffersProcessed = 2;
  qjalSourcei(id, AL_BUFFER, 777);  // no such buffer: clears
  EXPECT_EQ(qjalGetError(), 0);
  EXPECT_EQ(SourceInt(id, AL_BUFFER), 0);
  EXPECT_EQ(SourceInt(id, AL_BUFFERS_PROCESSED), 0);
}

// The tests run in a fixed order: null output, then the source, then the parameter. Each call that
// fails on a later test must pass the earlier ones, so the null pointer with source 999 reports
// the value and not the name.
TEST_F(QjalSourceParams, GettersReportErrorsInOrder) {
  uint32_t id = NewSource();
  qjalGetSourcei(id, AL_LOOPING, nullptr);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE);
  qjalGetSourcef(999, AL_PITCH, nullptr);
  EXPECT_EQ(qjalGetError(), AL_INVALID_VALUE) << "a null output is tested before the source";
  int i = 5;
  qjalGetSourcei(999, AL_LOOPING, &i);
  EXPECT_EQ(qjalGetError(), AL_INVALID_NAME);
  qjalGetSourcei(id, AL_PITCH, &i);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  float f = 0;
  qjalGetSourcef(id, AL_LOOPING, &f);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  // A failing getter leaves the output alone, so the 5 from the start is still there.
  EXPECT_EQ(i, 5);
}

// Floats read as integers lose their fraction, so 45.75 gives 45 and 2.5 gives 2. FLT_MAX doesn't
// fit an int, and a plain cast would be undefined, so the getter must saturate at the largest int.
TEST_F(QjalSourceParams, GettersReadTheListedFields) {
  uint32_t id = NewSource();
  qjalSourcef(id, AL_CONE_INNER_ANGLE, 45.75f);
  qjalSourcef(id, AL_REFERENCE_DISTANCE, 2.5f);
  qjalSourcei(id, AL_REPORT_RETURNED_BUFFERS, 1);
  EXPECT_EQ(SourceInt(id, AL_CONE_INNER_ANGLE), 45);
  EXPECT_EQ(SourceInt(id, AL_REFERENCE_DISTANCE), 2);
  EXPECT_EQ(SourceInt(id, AL_SYNC_TO), 1) << "reads the report-returned-buffers flag";
  EXPECT_EQ(SourceInt(id, AL_REPORT_RETURNED_BUFFERS), 1);
  EXPECT_EQ(SourceInt(id, AL_MAX_DISTANCE), std::numeric_limits<int>::max());
  EXPECT_EQ(SourceInt(id, AL_SOURCE_STATE), AL_INITIAL);
  EXPECT_EQ(SourceInt(id, AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE_CLAMPED);
  EXPECT_EQ(SourceInt(id, AL_SOURCE_TYPE), AL_UNDETERMINED);
  float f = 0;
  qjalGetSourcef(id, AL_MAX_DISTANCE, &f);
  EXPECT_EQ(f, FLT_MAX);
  qjalGetSourcef(id, AL_CONE_OUTER_GAIN, &f);
  EXPECT_EQ(f, 0.0f);
  qjalGetSourcef(id, AL_MAX_GAIN, &f);
  EXPECT_EQ(f, 1.0f);
}

// An offset in seconds is multiplied by the rate, 0.05 x 48000 = 2400 frames, and one past the end
// stops at the buffer length, 4800. A byte offset is accepted without an error but doesn't move
// the position, which stays at 100.
TEST_F(QjalSourceParams, OffsetsMoveThePlayPositionWithinTheBuffer) {
  uint32_t id = NewStaticSource(4800);  // 0.1 s at 48 kHz
  qjalSourcef(id, AL_SEC_OFFSET, 0.05f);
  EXPECT_EQ(Source(id)->playPosition, 2400u);
  qjalSourcef(id, AL_SAMPLE_OFFSET, 1e12f);
  EXPECT_EQ(Source(id)->playPosition, 4800u);
  qjalSourcef(id, AL_SAMPLE_OFFSET, 100.0f);
  qjalSourcef(id, AL_BYTE_OFFSET, 3000.0f);
  EXPECT_EQ(Source(id)->playPosition, 100u);

  // Offsets read 0 until the source plays or is paused.
  EXPECT_EQ(SourceInt(id, AL_SAMPLE_OFFSET), 0);
  float seconds = -1;
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_EQ(seconds, 0.0f);
  qjalSourcePlay(id);
  // A render of zero frames still runs the state change from waiting to playing, without needing
  // any audio to be mixed.
  Render(0);
  EXPECT_EQ(State(id), AL_PLAYING);
  Source(id)->playPosition = 2400;
  EXPECT_EQ(SourceInt(id, AL_SAMPLE_OFFSET), 2400);
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_FLOAT_EQ(seconds, 0.05f);
  EXPECT_EQ(SourceInt(id, AL_BYTE_OFFSET), 0);
}

// A waypoint pairs a play position with the stream position it stands for. The latest one at or
// before the play position counts: at 1500 that is {1000, 50}, giving 50 + (1500 - 1000) = 550
// frames.
TEST_F(QjalSourceParams, StreamPositionComesFromTheLatestWaypoint) {
  uint32_t id = NewStaticSource(4800);
  Waypoints waypoints = {{0, 96000}, {1000, 50}};
  ALsource* s = Source(id);
  s->currentBuffer->waypoints = &waypoints;
  qjalSourcePlay(id);
  Render(0);
  s->playPosition = 1500;
  float seconds = 0;
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_FLOAT_EQ(seconds, 1500.0f / 48000) << "a static source ignores waypoints";
  // The type is switched directly on the running source, so the same buffer and waypoints are read
  // both ways.
  s->sourceType = AL_STREAMING;
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_FLOAT_EQ(seconds, 550.0f / 48000);
  // One frame before the second waypoint the first still applies: 96000 + 999 = 96999 frames. That
  // is about 2.02 s, which the integer getter below cuts to 2.
  s->playPosition = 999;
  qjalGetSourcef(id, AL_SEC_OFFSET, &seconds);
  EXPECT_FLOAT_EQ(seconds, 96999.0f / 48000);
  EXPECT_EQ(SourceInt(id, AL_SEC_OFFSET), 2);
}

// Loop points set through a source are stored in its buffer. After each step the start must lie
// below the end and the end within 4800 frames; a point that would break this is moved, and the
// other one stays.
TEST_F(QjalSourceParams, LoopPointsBelongToTheBufferAndStayOrdered) {
  uint32_t id = NewStaticSource(4800);
  ALbuffer* b = Source(id)->currentBuffer;
  const struct {
    int param;
    double seconds;
    uint32_t start;
    uint32_t end;
  } steps[] = {
      {AL_LOOP_END, 0.05, 0, 2400},       // 2400 frames
      {AL_LOOP_START, 0.08, 2399, 2400},  // past the end: one frame before it
      {AL_LOOP_END, 0.0, 2399, 4800},     // 0 means the end of the buffer
      {AL_LOOP_END, 0.01, 2399, 2400},    // at or before the start: one frame after it
      {AL_LOOP_END, 1.0, 2399, 4800},     // beyond the buffer: its end
      {AL_LOOP_START, 0.025, 1200, 4800},
      {AL_LOOP_END, -0.01, 1200, 1201},  // before the start: one frame after it
      {AL_LOOP_START, -1.0, 0, 1201},    // negative: the first frame
      {AL_LOOP_END, 1e300, 0, 4800},
      {AL_LOOP_START, 1e300, 4799, 4800},
  };
  // Each row starts from the points the row before it left, so rows can't be reordered. For
  // example, 0.08 s is frame 3840, but the end is at 2400, so the start becomes 2399.
  for (const auto& step : steps) {
    qjalSourced(id, step.param, step.seconds);
    EXPECT_EQ(b->loopStart, step.start) << step.seconds;
    EXPECT_EQ(b->loopEnd, step.end) << step.seconds;
  }
  // The section includes its start and excludes its end: from 4799 to 4800 it holds one frame.
  EXPECT_TRUE(b->IsInLoopSection(4799));
  EXPECT_FALSE(b->IsInLoopSection(4800));
  EXPECT_FALSE(b->IsInLoopSection(4798));
  EXPECT_EQ(b->LoopSectionLength(), 1u);
  // The double setter refuses gain, although the float setter takes it.
  qjalSourced(id, AL_GAIN, 1.0);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  qjalSourced(NewSource(), AL_LOOP_END, 0.5);  // no buffer: nothing
  EXPECT_EQ(qjalGetError(), 0);
}

// These setters drop a missing source before looking at the parameter or value. On a live source
// the negative pitch, the looping value 7 and the orientation would each raise an error.
TEST_F(QjalSourceParams, MissingSourcesAreIgnoredExceptByPointerSetter) {
  qjalSourcef(999, AL_PITCH, -5.0f);
  qjalSourcei(999, AL_LOOPING, 7);
  qjalSource3f(999, AL_ORIENTATION, 0, 0, 0);
  qjalSourced(999, AL_GAIN, 0);
  EXPECT_EQ(qjalGetError(), 0);
  // The pointer setter does report a missing source, and so does invalidating buffers below. With
  // a live source it goes on to test the parameter and refuses gain.
  qjalSourcePtr(999, AL_BUS, nullptr);
  EXPECT_EQ(qjalGetError(), AL_INVALID_NAME);
  qjalSourcePtr(NewSource(), AL_GAIN, nullptr);
  EXPECT_EQ(qjalGetError(), AL_INVALID_ENUM);
  qjalSourceInvalidateBuffers(999);
  EXPECT_EQ(qjalGetError(), AL_INVALID_NAME);
}

}  // namespace
}  // namespace qjal_test
