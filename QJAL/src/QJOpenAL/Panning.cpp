// initPanning: the speaker layouts of each output format and the 512-step
// panning ring (0 ahead, 128 right, 256 behind, 384 left).
#include <cmath>
#include <cstring>

#include "QJAL/src/QJOpenAL/Config.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/SpeakerLayout.h"

namespace {

constexpr float kHalfPower = 0.70710677f;

// One cell of the channel matrix: how much of a channel the layout lacks is folded into a speaker
// it has.
struct MatrixEntry {
  int from;
  int to;
  float value;
};

// Describes one output format. The first panRing speakers must be listed by ascending angle,
// because FillPanningRow searches neighbouring pairs; the LFE comes last, outside the ring, and
// its 0 degrees is only a filler.
struct Layout {
  int outputChannels;
  int speakerCount;  // speakers in the list, LFE included
  int panRing;       // the first panRing speakers take part in panning
  int channels[MAXCHANNELS];
  int degrees[MAXCHANNELS];
  bool stereoDup;  // read "stereodup" (otherwise cleared)
  int entryCount;
  MatrixEntry entries[8];
};

// Folds the other speakers into the centre; the LFE has no entry and is left out.
const Layout kMono = {1,
                      1,
                      1,
                      {FRONT_CENTER},
                      {0},
                      false,
                      7,
                      {{FRONT_LEFT, FRONT_CENTER, kHalfPower},
                       {FRONT_RIGHT, FRONT_CENTER, kHalfPower},
                       {SIDE_LEFT, FRONT_CENTER, kHalfPower},
                       {SIDE_RIGHT, FRONT_CENTER, kHalfPower},
                       {BACK_LEFT, FRONT_CENTER, kHalfPower},
                       {BACK_RIGHT, FRONT_CENTER, kHalfPower},
                       {BACK_CENTER, FRONT_CENTER, 1.0f}}};

// With speakers at -90 and 90 the ring has two halves of 180 degrees. A source straight ahead and
// one straight behind both get 0.7071 on each side.
const Layout kStereo = {2,
                        2,
                        2,
                        {FRONT_LEFT, FRONT_RIGHT},
                        {-90, 90},
                        false,
                        8,
                        {{FRONT_CENTER, FRONT_LEFT, kHalfPower},
                         {FRONT_CENTER, FRONT_RIGHT, kHalfPower},
                         {BACK_CENTER, FRONT_LEFT, kHalfPower},
                         {BACK_CENTER, FRONT_RIGHT, kHalfPower},
                         {SIDE_LEFT, FRONT_LEFT, 1.0f},
                         {SIDE_RIGHT, FRONT_RIGHT, 1.0f},
                         {BACK_LEFT, FRONT_LEFT, 1.0f},
                         {BACK_RIGHT, FRONT_RIGHT, 1.0f}}};

const Layout kQuad = {4,
                      4,
                      4,
                      {BACK_LEFT, FRONT_LEFT, FRONT_RIGHT, BACK_RIGHT},
                      {-135, -45, 45, 135},
                      true,
                      8,
                      {{FRONT_CENTER, FRONT_LEFT, kHalfPower},
                       {FRONT_CENTER, FRONT_RIGHT, kHalfPower},
                       {SIDE_LEFT, FRONT_LEFT, kHalfPower},
                       {SIDE_LEFT, BACK_LEFT, kHalfPower},
                       {SIDE_RIGHT, FRONT_RIGHT, kHalfPower},
                       {SIDE_RIGHT, BACK_RIGHT, kHalfPower},
                       {BACK_CENTER, BACK_LEFT, kHalfPower},
                       {BACK_CENTER, BACK_RIGHT, kHalfPower}}};

// Six speakers but a ring of five. The widest gap, 140 degrees between the two back speakers, is
// closed by the wrap segment.
const Layout k51 = {6,
                    6,
                    5,
                    {BACK_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, BACK_RIGHT, LFE},
                    {-110, -30, 0, 30, 110, 0},
                    true,
                    6,
                    {{SIDE_LEFT, FRONT_LEFT, kHalfPower},
                     {SIDE_LEFT, BACK_LEFT, kHalfPower},
                     {SIDE_RIGHT, FRONT_RIGHT, kHalfPower},
                     {SIDE_RIGHT, BACK_RIGHT, kHalfPower},
                     {BACK_CENTER, BACK_LEFT, kHalfPower},
                     {BACK_CENTER, BACK_RIGHT, kHalfPower}}};

// The back centre at 180 ends the ring. Ring position 256 has the angle -pi, which FillPanningRow
// wraps to +pi, so this speaker gets practically all of the signal.
const Layout k61 = {7,
                    7,
                    6,
                    {SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_CENTER, LFE},
                    {-90, -30, 0, 30, 90, 180, 0},
                    true,
                    4,
                    {{BACK_LEFT, BACK_CENTER, kHalfPower},
                     {BACK_LEFT, SIDE_LEFT, kHalfPower},
                     {BACK_RIGHT, BACK_CENTER, kHalfPower},
                     {BACK_RIGHT, SIDE_RIGHT, kHalfPower}}};

const Layout k71 = {
    8,
    8,
    7,
    {BACK_LEFT, SIDE_LEFT, FRONT_LEFT, FRONT_CENTER, FRONT_RIGHT, SIDE_RIGHT, BACK_RIGHT, LFE},
    {-150, -90, -30, 0, 30, 90, 150, 0},
    true,
    2,
    {{BACK_CENTER, BACK_LEFT, kHalfPower}, {BACK_CENTER, BACK_RIGHT, kHalfPower}}};

// Null for any code not listed, the double formats among them. initPanning then keeps the output
// channel count and speaker map it found and leaves the panning table at zero.
const Layout* LayoutForFormat(int format) {
  switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
      return &kMono;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
      return &kStereo;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
      return &kQuad;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
      return &k51;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
      return &k61;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
      return &k71;
    default:
      return nullptr;
  }
}

// The angle of a ring position, as the table is defined: quotient in float,
// arctangent in double, result stored as float.
float PositionAngle(int p) {
  // Each quarter of 128 positions runs through atan(a / b) with a + b = 128, so b never reaches 0.
  // Position 64 gives atan(1), or 45 degrees, but position 32 gives atan(32 / 96), about 18.4
  // degrees: the steps are not even in angle.
  if (p < 128)
    return static_cast<float>(
        std::atan(static_cast<double>(static_cast<float>(p) / static_cast<float>(128 - p))));
  if (p < 256)
    return static_cast<float>(
        std::atan(static_cast<double>(static_cast<float>(p - 128) / static_cast<float>(256 - p))) + M_PI / 2);
  // Behind the listener the angle jumps from just under pi to -pi, so results stay within -pi to
  // pi. Position 320 gives 45 - 180 = -135 degrees.
  if (p < 384)
    return static_cast<float>(
        std::atan(static_cast<double>(static_cast<float>(p - 256) / static_cast<float>(384 - p))) - M_PI);
  return static_cast<float>(
      std::atan(static_cast<double>(static_cast<float>(p - 384) / static_cast<float>(512 - p))) - M_PI / 2);
}

// The fraction of the segment is formed first (and the wrap segment's width
// as one span), so the midpoint of a segment is exactly pi/4 and both of its
// speakers get cos(pi/4) to the last bit.
void FillPanningRow(float* row, float theta, const float* angles, const int* channels, int ring) {
  const float halfPi = static_cast<float>(M_PI / 2);
  // Finds the pair of neighbouring speakers around theta. The range is half open, so a source
  // exactly at a speaker falls in the segment that starts there and gets cos(0) = 1 from it.
  for (int s = 0; s + 1 < ring; ++s) {
    if (angles[s] <= theta && theta < angles[s + 1]) {
      // Cosine and sine keep the summed power at 1. In 5.1, 90 degrees lies between 30 and 110:
      // the fraction is 60 / 80 = 0.75, alpha is 67.5 degrees, and the front right gets 0.383 and
      // the back right 0.924.
      float alpha = halfPi * ((theta - angles[s]) / (angles[s + 1] - angles[s]));
      row[channels[s]] = static_cast<float>(std::cos(alpha));
      row[channels[s + 1]] = static_cast<float>(std::sin(alpha));
      return;
    }
  }
  const float twoPi = static_cast<float>(2 * M_PI);
  // Reached when theta lies between the last speaker and the first, across the back. In quad, -180
  // becomes 180, the width is -135 - 135 + 360 = 90 and the fraction 45 / 90, so both back
  // speakers get 0.7071.
  float wrapped = theta < angles[0] ? theta + twoPi : theta;
  float width = (angles[0] - angles[ring - 1]) + twoPi;
  float alpha = halfPi * ((wrapped - angles[ring - 1]) / width);
  row[channels[ring - 1]] = static_cast<float>(std::cos(alpha));
  row[channels[0]] = static_cast<float>(std::sin(alpha));
}

}  // namespace

// Must run after m_format is set and before the first render. It builds the matrix, then the
// speaker map, then the table, whose rows depend on the angles chosen on the way.
void ALCdevice_struct::initPanning() {
  // Starts from the identity, so a channel goes to its own speaker at full level and the layouts
  // list only the folds.
  for (int i = 0; i < MAXCHANNELS; ++i) {
    for (int j = 0; j < MAXCHANNELS; ++j) m_channelMatrix[i][j] = i == j ? 1.0f : 0.0f;
  }

  const Layout* layout = LayoutForFormat(m_format);
  float angles[MAXCHANNELS] = {};
  int channels[MAXCHANNELS] = {};
  if (layout) {
    m_outputChannels = layout->outputChannels;
    for (int e = 0; e < layout->entryCount; ++e) {
      const MatrixEntry& entry = layout->entries[e];
      m_channelMatrix[entry.from][entry.to] = entry.value;
    }
    m_stereoDup = layout->stereoDup ? static_cast<uint8_t>(GetConfigValueBool(nullptr, "stereodup", 0)) : 0;
    const float degree = static_cast<float>(M_PI / 180.0);
    for (int i = 0; i < layout->speakerCount; ++i) {
      channels[i] = layout->channels[i];
      angles[i] = static_cast<float>(layout->degrees[i]) * degree;
    }
    // The configured layout is applied to local copies of the angles and channels, so the shared
    // tables stay unchanged. Mono has nothing to arrange.
    if (layout != &kMono)
      ApplySpeakerLayout(GetConfigValue(nullptr, "layout", ""), angles, channels, layout->speakerCount);
    // Final for stereo; for four or more channels ReorderChannels replaces it below.
    for (int i = 0; i < layout->speakerCount; ++i) m_speakerToChannel[i] = channels[i];
  }

  if (GetConfigValueBool(nullptr, "scalemix", 0)) {
    // Finds the largest sum of gains arriving at one output and divides the whole matrix by it,
    // which keeps the balance between channels. In stereo the front left collects 1 + 0.7071 +
    // 0.7071 + 1 + 1 = 4.414, so each gain is multiplied by about 0.227. Starting at 1 means the
    // matrix is never amplified.
    float maxLoad = 1.0f;
    for (int j = 0; j < MAXCHANNELS; ++j) {
      float load = 0.0f;
      for (int i = 0; i < MAXCHANNELS; ++i) load += m_channelMatrix[i][j];
      if (load > maxLoad) maxLoad = load;
    }
    for (auto& row : m_channelMatrix) {
      for (float& v : row) v *= 1.0f / maxLoad;
    }
  }

  // FillPanningRow writes just two entries of a row, so the others have to be zero beforehand.
  std::memset(m_panningTable, 0, sizeof m_panningTable);
  if (layout == &kMono) {
    // With a single speaker, direction has no effect on the gain.
    for (auto& row : m_panningTable) row[FRONT_CENTER] = 1.0f;
  } else if (layout) {
    for (int p = 0; p < PANNING_POSITIONS; ++p)
      FillPanningRow(m_panningTable[p], PositionAngle(p), angles, channels, layout->panRing);
  }

  // Comes last because it overwrites the speaker map set above. The panning rows are indexed by
  // channel, not by slot, so they stay valid after the reordering.
  ReorderChannels();
}
