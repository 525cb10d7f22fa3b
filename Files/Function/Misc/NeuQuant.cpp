/*
 * Reduces a frame to 256 colours by training a line of colour neurons on sampled pixels. The order
 * of use is setPixels, then init, then lookup. Within init, learning moves the neurons, fix rounds
 * them into m_colormap, and buildIndex sorts that table by green and fills m_netindex, from which
 * lookup searches outwards. Neurons 0 to 2 are kept out of the training, so their colours reach
 * the palette unblended.
 */
#include "Files/Function/Misc/NeuQuant.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Files/Code/ScriptError.h"

namespace {

constexpr int kNCycles = 100;
constexpr int kSpecials = 3;  // black, white, background
constexpr int kBackground = 2;
constexpr int kCutNetSize = NeuQuant::kNetSize - kSpecials;
constexpr int kMaxNetPos = NeuQuant::kNetSize - 1;
constexpr int kRadiusBiasShift = 6;
// Radii are held scaled by 64 so that they can shrink in fractions: 32 becomes 2048, the first
// decay takes off 2048 / 30 = 68, and 1980 >> 6 gives a radius of 30.
constexpr int kInitBiasRadius = 32 << kRadiusBiasShift;
constexpr int kRadiusDec = 30;
constexpr double kInitAlpha = 1024;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
constexpr double kLargest = 3.4028234663852886e38;  // the largest float
// Steps coprime to the pixel count visit pixels spread over the frame.
constexpr int kPrimes[] = {499, 491, 487, 503};

// A radius of 1 is turned into 0 because alterNeighbours excludes both ends of its range and would
// touch no neuron.
int RadiusOf(int biasRadius) {
  const int rad = biasRadius >> kRadiusBiasShift;
  return rad <= 1 ? 0 : rad;
}

}  // namespace

NeuQuant::NeuQuant(int sample) : m_sample(sample) {
  if (sample < 1 || sample > 30) QJError("Sample must be 1..30");
}

void NeuQuant::setPixels(const uint32_t* pixels, int width, int height) {
  // Multiplied in 64 bits so that large dimensions cannot overflow before the size check.
  const int64_t count = int64_t(width) * height;
  if (width <= 0 || height <= 0 || count < kMinPixels) QJError("Gif too small");
  m_pixels.assign(pixels, pixels + count);
  for (int i = 0; i < kNetSize; ++i) {
    // Trainable neurons start as an even grey ramp: neuron 3 at 0, neuron 4 at about 1.008, neuron
    // 255 at about 254.
    for (double& channel : m_network[i]) channel = i < kSpecials ? 0 : 255.0 * (i - kSpecials) / kCutNetSize;
    m_freq[i] = 1.0 / kNetSize;
    m_bias[i] = 0;
  }
  for (double& channel : m_network[1]) channel = 255;
}

// Each step reads what the one before it wrote, so the order cannot change.
void NeuQuant::init() {
  learn();
  fix();
  buildIndex();
}

// Exact comparison of doubles works here because the reserved neurons hold whole channel values.
// The lowest match wins, so a black background answers 0, not 2.
int NeuQuant::specialFind(double b, double g, double r) const {
  for (int i = 0; i < kSpecials; ++i)
    if (m_network[i][0] == b && m_network[i][1] == g && m_network[i][2] == r) return i;
  return -1;
}

// Finds two winners in one pass: the nearest neuron, and the nearest once its bias is subtracted.
// The nearest pays with a lower bias, which makes it look farther away next time, while the others
// gain bias from their frequency. The biased winner is returned, so neurons that seldom win still
// get trained.
int NeuQuant::contest(double b, double g, double r) {
  double best = kLargest, bestBiased = kLargest;
  int bestPos = kSpecials, bestBiasedPos = kSpecials;
  for (int i = kSpecials; i < kNetSize; ++i) {
    const double* n = m_network[i];
    const double dist = std::fabs(n[0] - b) + std::fabs(n[1] - g) + std::fabs(n[2] - r);
    if (dist < best) {
      best = dist;
      bestPos = i;
    }
    const double biasDist = dist - m_bias[i];
    if (biasDist < bestBiased) {
      bestBiased = biasDist;
      bestBiasedPos = i;
    }
    m_freq[i] -= kBeta * m_freq[i];
    m_bias[i] += kBetaGamma * m_freq[i];
  }
  m_freq[bestPos] += kBeta;
  m_bias[bestPos] -= kBetaGamma;
  return bestBiasedPos;
}

// Moves the neuron by the fraction alpha of its distance: 1 lands on the colour, 0.5 goes halfway.
void NeuQuant::alterSingle(double alpha, int i, double b, double g, double r) {
  double* n = m_network[i];
  n[0] -= alpha * (n[0] - b);
  n[1] -= alpha * (n[1] - g);
  n[2] -= alpha * (n[2] - r);
}

// Pulls neurons on both sides of i towards the colour, less with distance. With rad 32 and i 100
// it reaches 69 to 99 and 101 to 131; the adjacent pair gets the full alpha, the outermost about
// 0.12 of it. The lower bound keeps the reserved neurons untouched.
void NeuQuant::alterNeighbours(double alpha, int rad, int i, double b, double g, double r) {
  const int lo = std::max(kSpecials - 1, i - rad);
  const int hi = std::min(kNetSize, i + rad);
  const double radSquared = double(rad) * rad;
  int up = i + 1, down = i - 1, q = 0;
  while (up < hi || down > lo) {
    const double a = alpha * (radSquared - double(q) * q) / radSquared;
    ++q;
    if (up < hi) alterSingle(a, up++, b, g, r);
    if (down > lo) alterSingle(a, down--, b, g, r);
  }
}

void NeuQuant::learn() {
  const int lengthCount = int(m_pixels.size());
  const int samplePixels = lengthCount / m_sample;
  // Only an empty pixel buffer gets here: even 503 pixels at factor 30 leave 16 samples.
  if (samplePixels <= 0) return;
  // Fewer than kNCycles samples would give an interval of 0; the schedule
  // then steps after every sample.
  const int delta = std::max(1, samplePixels / kNCycles);
  const int alphaDec = 30 + (m_sample - 1) / 3;
  double alpha = kInitAlpha;
  int biasRadius = kInitBiasRadius;
  int rad = RadiusOf(biasRadius);
  int step = kPrimes[3];
  for (int i = 0; i < 3; ++i)
    if (lengthCount % kPrimes[i] != 0) {
      // A prime that does not divide the count visits every position before repeating one: 76800 %
      // 499 is 453, so 499 is taken.
      step = kPrimes[i];
      break;
    }
  int pos = 0;
  for (int i = 0; i < samplePixels;) {
    const uint32_t pixel = m_pixels[size_t(pos)];
    const double b = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, r = pixel & 0xFF;
    // Set before specialFind runs, so the first sample matches a reserved neuron and trains
    // nothing.
    if (i == 0) {
      m_network[kBackground][0] = b;
      m_network[kBackground][1] = g;
      m_network[kBackground][2] = r;
    }
    int j = specialFind(b, g, r);
    if (j < 0) j = contest(b, g, r);
    if (j >= kSpecials) {
      const double a = alpha / kInitAlpha;
      alterSingle(a, j, b, g, r);
      if (rad > 0) alterNeighbours(a, rad, j, b, g, r);
    }
    pos += step;
    while (pos >= lengthCount) pos -= lengthCount;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alphaDec;
      biasRadius -= biasRadius / kRadiusDec;
      rad = RadiusOf(biasRadius);
    }
  }
}

void NeuQuant::fix() {
  for (int i = 0; i < kNetSize; ++i) {
    for (int j = 0; j < 3; ++j) m_colormap[i][j] = std::clamp(int(0.5 + m_network[i][j]), 0, 255);
    // Remembers the neuron's number, since buildIndex moves the rows.
    m_colormap[i][3] = i;
  }
}

// A selection sort by green that fills the index as it goes. A green value present in the table
// points to the middle of its run: rows 4 to 7 with the next value at row 8 give (4 + 8) >> 1 = 6.
// A value that is absent points to the first row with a higher green.
void NeuQuant::buildIndex() {
  int previousCol = 0, startPos = 0;
  for (int i = 0; i < kNetSize; ++i) {
    int smallPos = i, smallVal = m_colormap[i][1];
    for (int j = i + 1; j < kNetSize; ++j)
      if (m_colormap[j][1] < smallVal) {
        smallPos = j;
        smallVal = m_colormap[j][1];
      }
    if (smallPos != i) std::swap(m_colormap[i], m_colormap[smallPos]);
    if (smallVal != previousCol) {
      m_netindex[previousCol] = (startPos + i) >> 1;
      for (int k = previousCol + 1; k < smallVal; ++k) m_netindex[k] = i;
      previousCol = smallVal;
      startPos = i;
    }
  }
  m_netindex[previousCol] = (startPos + kMaxNetPos) >> 1;
  // Greens above the highest one present start at the last row.
  for (int k = previousCol + 1; k < kNetSize; ++k) m_netindex[k] = kMaxNetPos;
}

int NeuQuant::lookup(uint32_t pixel) const {
  const int b = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, r = pixel & 0xFF;
  // 1000 exceeds the largest possible distance, 3 * 255 = 765, so the first row considered is
  // always accepted.
  int best = -1, bestDist = 1000;
  int up = m_netindex[g], down = up - 1;
  // Entries are sorted by green, so the green difference bounds each
  // direction's search.
  auto consider = [&](int k, int greenKey) {
    const int* entry = m_colormap[k];
    // Red is added only if green and blue alone still beat the best. The absolute value matters
    // when the upward search starts on a row whose green is below the pixel's.
    int dist = std::abs(greenKey) + std::abs(entry[0] - b);
    if (dist >= bestDist) return;
    dist += std::abs(entry[2] - r);
    if (dist < bestDist) {
      bestDist = dist;
      best = k;
    }
  };
  while (up < kNetSize || down >= 0) {
    if (up < kNetSize) {
      const int key = m_colormap[up][1] - g;
      if (key >= bestDist) {
        up = kNetSize;
      } else {
        consider(up, key);
        ++up;
      }
    }
    if (down >= 0) {
      const int key = g - m_colormap[down][1];
      if (key >= bestDist) {
        down = -1;
      } else {
        consider(down, key);
        --down;
      }
    }
  }
  return best;
}
