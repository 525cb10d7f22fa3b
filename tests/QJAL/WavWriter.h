// Builds RIFF/WAVE images chunk by chunk for the loader's tests and the
// library's WAV assets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qjal_test {

class WavWriter {
 public:
  WavWriter() { Bytes("RIFF"), U32(0), Bytes("WAVE"); }

  // A "fmt " chunk of 16 bytes plus `extra` bytes of extension.
  WavWriter& Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t extra = 0) {
    Bytes("fmt "), U32(16 + extra);
    U16(format), U16(channels), U32(rate), U32(rate * channels * bits / 8),
        U16(static_cast<uint16_t>(channels * bits / 8));
    U16(bits);
    for (uint32_t i = 0; i < extra; ++i) image_.push_back(0);
    if (extra & 1) image_.push_back(0);
    return *this;
  }
  // Any chunk with its pad byte; `declared` overrides the written length.
  WavWriter& Chunk(const char* id, const std::vector<uint8_t>& body, int64_t declared = -1) {
    Bytes(id), U32(declared >= 0 ? static_cast<uint32_t>(declared) : static_cast<uint32_t>(body.size()));
    image_.insert(image_.end(), body.begin(), body.end());
    if (body.size() & 1) image_.push_back(0);
    return *this;
  }
  WavWriter& Data(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> body;
    for (int16_t s : samples)
      body.push_back(static_cast<uint8_t>(s & 0xFF)), body.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    return Chunk("data", body);
  }
  std::vector<uint8_t> Image() const {
    std::vector<uint8_t> out = image_;
    uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
  }

  static std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples, uint32_t rate = 22050) {
    return WavWriter().Fmt(1, 1, rate, 16).Data(samples).Image();
  }

 private:
  void Bytes(const char* text) {
    for (int i = 0; i < 4; ++i) image_.push_back(static_cast<uint8_t>(text[i]));
  }
  void U16(uint16_t v) {
    image_.push_back(static_cast<uint8_t>(v)), image_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) image_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t> image_;
};

// An entry of a group's audio data as the library receives it: a 32-bit
// byte count followed by the image.
inline std::vector<uint8_t> AssetBlock(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> block(4 + image.size());
  const uint32_t size = static_cast<uint32_t>(image.size());
  std::memcpy(block.data(), &size, 4);
  if (!image.empty()) std::memcpy(block.data() + 4, image.data(), image.size());
  return block;
}

}  // namespace qjal_test
