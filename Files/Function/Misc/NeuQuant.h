// NeuQuant: the neural-net colour quantiser that reduces a frame to a palette
// of its own 256 colours. Neurons are double precision; the first three are
// reserved for black, white and the frame's first sampled colour (the
// background), so those three stay exact in the palette.
#pragma once

#include <cstdint>
#include <vector>

class NeuQuant {
 public:
  static constexpr int kNetSize = 256;
  static constexpr int kMinPixels = 503;

  // `sample` is the sampling factor, 1 (every pixel) to 30; outside that
  // raises "Sample must be 1..30".
  explicit NeuQuant(int sample);

  // Copies the pixels (32-bit words, red in the low byte) and resets the
  // network. Raises "Gif too small" for fewer than kMinPixels pixels, which
  // the prime sampling steps cannot cover.
  void setPixels(const uint32_t* pixels, int width, int height);
  // Learns, fixes the palette and builds the green index.
  void init();
  // The palette position of a pixel word.
  int lookup(uint32_t pixel) const;
  // Palette entry k as b, g, r and the neuron it came from.
  const int* colour(int k) const { return m_colormap[k]; }

 private:
  void learn();
  void fix();
  void buildIndex();
  int specialFind(double b, double g, double r) const;
  int contest(double b, double g, double r);
  void alterSingle(double alpha, int i, double b, double g, double r);
  void alterNeighbours(double alpha, int rad, int i, double b, double g, double r);

  int m_sample;
  double m_network[kNetSize][3] = {};
  int m_colormap[kNetSize][4] = {};
  int m_netindex[kNetSize] = {};
  double m_bias[kNetSize] = {};
  double m_freq[kNetSize] = {};
  std::vector<uint32_t> m_pixels;
};
