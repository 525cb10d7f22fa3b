// Speaker layouts, channel matrices and the panning table of each format.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/SpeakerLayout.h"

namespace qjal_test {
namespace {

// The tests give a device a format, let initPanning build its tables and compare these with
// literal values or with a reference computed separately in double precision. The panning table is
// read by position and then channel, the channel matrix by source and then target channel, and
// m_speakerToChannel by output slot. Layout strings are tested apart from any device, on plain
// arrays of angles and channels.
constexpr float kHalf = 0.70710677f;

// The format has to be set before initPanning, which reads it. The caller owns the returned
// device.
ALCdevice_struct* Placed(int format) {
  auto* device = new ALCdevice_struct;
  device->m_format = format;
  device->initPanning();
  return device;
}

// Positions go round the listener in quarters of 128: 0 is ahead, 128 right, 256 behind and 384
// left. Ahead and behind lie midway between the two speakers, so both get 0.7071. The comparison
// is exact, so even a rounding residue in the silent channel would fail.
TEST(QjalPanning, StereoRingPositionsComeOutExactly) {
  std::unique_ptr<ALCdevice_struct> d(Placed(AL_FORMAT_STEREO16));
  const struct {
    int position;
    float left;
    float right;
  } cases[] = {{0, kHalf, kHalf}, {128, 0.0f, 1.0f}, {256, kHalf, kHalf}, {384, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(d->m_panningTable[c.position][FRONT_LEFT], c.left);
    EXPECT_EQ(d->m_panningTable[c.position][FRONT_RIGHT], c.right);
    for (int ch = FRONT_CENTER; ch < MAXCHANNELS; ++ch) EXPECT_EQ(d->m_panningTable[c.position][ch], 0.0f);
  }
  EXPECT_EQ(d->m_outputChannels, 2);
  EXPECT_EQ(d->m_speakerToChannel[0], FRONT_LEFT);
  EXPECT_EQ(d->m_speakerToChannel[1], FRONT_RIGHT);
}

TEST(QjalPanning, MonoPutsEveryPositionFrontCentre) {
  std::unique_ptr<ALCdevice_struct> d(Placed(AL_FORMAT_MONO16));
  EXPECT_EQ(d->m_outputChannels, 1);
  EXPECT_EQ(d->m_speakerToChannel[0], FRONT_CENTER);
  for (int p = 0; p < PANNING_POSITIONS; ++p) {
    for (int ch = 0; ch < MAXCHANNELS; ++ch)
      ASSERT_EQ(d->m_panningTable[p][ch], ch == FRONT_CENTER ? 1.0f : 0.0f) << p << "/" << ch;
  }
}

// The quad set-up comes first so that there is a channel count to keep. Switching to the rear
// format then resets the matrix to identity and the table to zero but leaves m_outputChannels at
// 4.
TEST(QjalPanning, RearFormatKeepsIdentityZeroTableAndPreviousChannelCount) {
  ALCdevice_struct d;
  d.m_format = AL_FORMAT_QUAD16;
  d.initPanning();
  d.m_format = AL_FORMAT_REAR8;
  d.initPanning();
  EXPECT_EQ(d.m_outputChannels, 4);
  for (int i = 0; i < MAXCHANNELS; ++i) {
    for (int j = 0; j < MAXCHANNELS; ++j) ASSERT_EQ(d.m_channelMatrix[i][j], i == j ? 1.0f : 0.0f);
  }
  for (int p = 0; p < PANNING_POSITIONS; ++p) {
    for (int ch = 0; ch < MAXCHANNELS; ++ch) ASSERT_EQ(d.m_panningTable[p][ch], 0.0f);
  }
}

// The low-frequency channel is no part of the ring, so its column must be exactly zero at each
// position, not just small.
TEST(QjalPanning, LowFrequencyChannelNeverTakesPannedSignal) {
  for (int format : {AL_FORMAT_51CHN16, AL_FORMAT_61CHN16, AL_FORMAT_71CHN16}) {
    std::unique_ptr<ALCdevice_struct> d(Placed(format));
    for (int p = 0; p < PANNING_POSITIONS; ++p)
      ASSERT_EQ(d->m_panningTable[p][LFE], 0.0f) << format << "/" << p;
  }
}

// The reference: the ring as the layout table gives it (degrees, in ring
// order), computed in double straight from the angle formulas.
struct RingSpec {
  int format;
  int outputChannels;
  // Angles must ascend, because ReferenceRow looks for a position between neighbouring entries and
  // treats the gap from the last back to the first as the closing arc.
  std::vector<std::pair<int, double>> ring;  // channel, degrees
  std::vector<int> slots;                    // output slot -> channel
};

// LFE appears among the slots of the larger layouts but not in their rings: it has an output
// channel but no direction.
const RingSpec kRings[] = {
    {AL_FORMAT_STEREO8, 2, {{FRONT_LEFT, -90}, {FRONT_RIGHT, 90}}, {FRONT_LEFT, FRONT_RIGHT}},
    {AL_FORMAT_QUAD32,
     4,
     {{BACK_LEFT, -135}, {FRONT_LEFT, -45}, {FRONT_RIGHT, 45}, {BACK_RIGHT, 135}},
     {FRONT_LEFT, FRONT_RIGHT, BACK_LEFT, BACK_RIGHT}},
    {AL_FORMAT_51CHN8,
     6,
     {{BACK_LEFT, -110}, {FRONT_LEFT, -30}, {FRONT_CENTER, 0}, {FRONT_RIGHT, 30}, {BACK_RIGHT, 110}},
     {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT}},
    {AL_FORMAT_61CHN32,
     7,
     {{SIDE_LEFT, -90},
      {FRONT_LEFT, -30},
      {FRONT_CENTER, 0},
      {FRONT_RIGHT, 30},
      {SIDE_RIGHT, 90},
      {BACK_CENTER, 180}},
     {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_CENTER, SIDE_LEFT, SIDE_RIGHT}},
    {AL_FORMAT_71CHN16,
     8,
     {{BACK_LEFT, -150},
      {SIDE_LEFT, -90},
      {FRONT_LEFT, -30},
      {FRONT_CENTER, 0},
      {FRONT_RIGHT, 30},
      {SIDE_RIGHT, 90},
      {BACK_RIGHT, 150}},
     {FRONT_LEFT, FRONT_RIGHT, FRONT_CENTER, LFE, BACK_LEFT, BACK_RIGHT, SIDE_LEFT, SIDE_RIGHT}},
};

// Turns a position into an angle, finds the two speakers around it and shares the signal by cosine
// and sine. The squares of the two gains add up to 1, so loudness stays even as a sound moves
// between speakers.
std::vector<double> ReferenceRow(const RingSpec& spec, int p) {
  const double quarter[4] = {0.0, M_PI / 2, -M_PI, -M_PI / 2};
  int q = p / 128;
  int r = p % 128;
  // Within a quarter the angle comes from a ratio, not from even steps. Position 64 gives atan(64
  // / 64) = 45 degrees, and position 192 adds the quarter's 90 to give 135.
  double theta = std::atan(static_cast<double>(r) / (128 - r)) + quarter[q];
  std::vector<double> row(MAXCHANNELS, 0.0);
  const auto& ring = spec.ring;
  size_t n = ring.size();
  auto rad = [](double deg) { return deg * M_PI / 180.0; };
  for (size_t s = 0; s + 1 < n; ++s) {
    double a = rad(ring[s].second), b = rad(ring[s + 1].second);
    // The lower end is included and the upper is not, so a position exactly on a speaker belongs
    // to the arc that starts there and gives that speaker the full gain.
    if (a <= theta && theta < b) {
      // The arc is stretched to a quarter circle. In stereo, 45 degrees lies three quarters of the
      // way from -90 to 90, so alpha is 67.5 degrees and the gains are about 0.383 left and 0.924
      // right.
      double alpha = M_PI / 2 * (theta - a) / (b - a);
      row[ring[s].first] = std::cos(alpha);
      row[ring[s + 1].first] = std::sin(alpha);
      return row;
    }
  }
  double first = rad(ring.front().second), last = rad(ring.back().second);
  // Angles below the first speaker are lifted by a full turn so that the closing arc is one
  // unbroken range. For quad, position 256 is -180 degrees and becomes 180, halfway between 135
  // and 225, so both back speakers get 0.7071.
  double t = theta < first ? theta + 2 * M_PI : theta;
  double alpha = M_PI / 2 * (t - last) / (first + 2 * M_PI - last);
  row[ring.back().first] = std::cos(alpha);
  row[ring.front().first] = std::sin(alpha);
  return row;
}

TEST(QjalPanning, EveryRingMatchesAnIndependentReference) {
  for (const RingSpec& spec : kRings) {
    SCOPED_TRACE(spec.format);
    std::unique_ptr<ALCdevice_struct> d(Placed(spec.format));
    EXPECT_EQ(d->m_outputChannels, spec.outputChannels);
    // The slot order is checked as well as the gains, since it decides which output channel each
    // speaker feeds.
    for (size_t slot = 0; slot < spec.slots.size(); ++slot)
      EXPECT_EQ(d->m_speakerToChannel[slot], spec.slots[slot]);
    for (int p = 0; p < PANNING_POSITIONS; ++p) {
      std::vector<double> expected = ReferenceRow(spec, p);
      for (int ch = 0; ch < MAXCHANNELS; ++ch)
        ASSERT_NEAR(d->m_panningTable[p][ch], expected[ch], 2e-6) << "position " << p << " channel " << ch;
    }
  }
}

TEST(QjalPanning, ChannelMatricesFoldMissingSpeakers) {
  struct Entry {
    // One fold: what arrives for channel "from" is added to channel "to" at this gain.
    int from, to;
    float value;
  };
  const struct {
    int format;
    std::vector<Entry> entries;
  } cases[] = {
      {AL_FORMAT_MONO_FLOAT32,
       {{FRONT_LEFT, FRONT_CENTER, kHalf},
        {FRONT_RIGHT, FRONT_CENTER, kHalf},
        {SIDE_LEFT, FRONT_CENTER, kHalf},
        {SIDE_RIGHT, FRONT_CENTER, kHalf},
        {BACK_LEFT, FRONT_CENTER, kHalf},
        {BACK_RIGHT, FRONT_CENTER, kHalf},
        {BACK_CENTER, FRONT_CENTER, 1.0f}}},
      {AL_FORMAT_STEREO_FLOAT32,
       {{FRONT_CENTER, FRONT_LEFT, kHalf},
        {FRONT_CENTER, FRONT_RIGHT, kHalf},
        {BACK_CENTER, FRONT_LEFT, kHalf},
        {BACK_CENTER, FRONT_RIGHT, kHalf},
        {SIDE_LEFT, FRONT_LEFT, 1.0f},
        {SIDE_RIGHT, FRONT_RIGHT, 1.0f},
        {BACK_LEFT, FRONT_LEFT, 1.0f},
        {BACK_RIGHT, FRONT_RIGHT, 1.0f}}},
      {AL_FORMAT_QUAD8,
       {{FRONT_CENTER, FRONT_LEFT, kHalf},
        {FRONT_CENTER, FRONT_RIGHT, kHalf},
        {SIDE_LEFT, FRONT_LEFT, kHalf},
        {SIDE_LEFT, BACK_LEFT, kHalf},
        {SIDE_RIGHT, FRONT_RIGHT, kHalf},
        {SIDE_RIGHT, BACK_RIGHT, kHalf},
        {BACK_CENTER, BACK_LEFT, kHalf},
        {BACK_CENTER, BACK_RIGHT, kHalf}}},
      {AL_FORMAT_51CHN32,
       {{SIDE_LEFT, FRONT_LEFT, kHalf},
        {SIDE_LEFT, BACK_LEFT, kHalf},
        {SIDE_RIGHT, FRONT_RIGHT, kHalf},
        {SIDE_RIGHT, BACK_RIGHT, kHalf},
        {BACK_CENTER, BACK_LEFT, kHalf},
        {BACK_CENTER, BACK_RIGHT, kHalf}}},
      {AL_FORMAT_61CHN8,
       {{BACK_LEFT, BACK_CENTER, kHalf},
        {BACK_LEFT, SIDE_LEFT, kHalf},
        {BACK_RIGHT, BACK_CENTER, kHalf},
        {BACK_RIGHT, SIDE_RIGHT, kHalf}}},
      {AL_FORMAT_71CHN32, {{BACK_CENTER, BACK_LEFT, kHalf}, {BACK_CENTER, BACK_RIGHT, kHalf}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    std::unique_ptr<ALCdevice_struct> d(Placed(c.format));
    float expected[MAXCHANNELS][MAXCHANNELS] = {};
    // The diagonal stays 1 even for channels the layout lacks, so the cases list just the folds.
    // In mono, FRONT_LEFT keeps its own 1 beside the 0.7071 sent to FRONT_CENTER.
    for (int i = 0; i < MAXCHANNELS; ++i) expected[i][i] = 1.0f;
    for (const Entry& e : c.entries) expected[e.from][e.to] = e.value;
    // The whole matrix is compared, so a fold that the case does not list fails too.
    for (int i = 0; i < MAXCHANNELS; ++i) {
      for (int j = 0; j < MAXCHANNELS; ++j)
        ASSERT_EQ(d->m_channelMatrix[i][j], expected[i][j]) << i << "->" << j;
    }
  }
}

TEST(QjalPanning, SpeakerLayoutOverridesAnglesAndSorts) {
  LogCapture::Install();
  const float deg = static_cast<float>(M_PI / 180.0);
  // The arrays hold radians, while the layout string gives degrees.
  float angles[3] = {-90 * deg, 0, 90 * deg};
  int channels[3] = {FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT};
  // Short and long speaker names are both accepted, and spaces do not matter. The empty item, the
  // one without a name and the one without a value pass without a log line, while the unknown name
  // and the out-of-range angle log one each.
  ApplySpeakerLayout("fl = 120,,  front-right=-60, xx=5, =3, fc, fc=400", angles, channels, 3);
  auto lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Unknown speaker for layout: \"xx\"\n");
  EXPECT_EQ(lines[1].text, "Invalid angle for speaker \"fc\": 400\n");
  // With fl at 120, front-right at -60 and the centre still at 0, since 400 was refused, sorting
  // by angle reverses the original order.
  EXPECT_EQ(channels[0], FRONT_RIGHT);
  EXPECT_EQ(channels[1], FRONT_CENTER);
  EXPECT_EQ(channels[2], FRONT_LEFT);
  EXPECT_FLOAT_EQ(angles[0], -60 * deg);
  EXPECT_FLOAT_EQ(angles[2], 120 * deg);

  // The angles are in descending order on purpose: a sort would swap the two channels.
  float untouched[2] = {1.0f, -1.0f};
  int order[2] = {FRONT_LEFT, FRONT_RIGHT};
  ApplySpeakerLayout("", untouched, order, 2);
  EXPECT_EQ(order[0], FRONT_LEFT) << "an empty layout does not even sort";
  LogCapture::Uninstall();
}

}  // namespace
}  // namespace qjal_test
