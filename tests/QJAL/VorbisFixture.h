// Ogg Vorbis fixtures made at test time with libvorbisenc (never committed),
// a reference decode straight through vorbisfile, and damaged copies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qjal_test {

// Interleaved 16-bit frames of a sine per channel (channel c at hz × (c + 1))
// with a little fixed noise.
std::vector<int16_t> SinePcm(int frames, int channels, int rate, double hz = 440.0);
// Encodes interleaved samples; quality in [-0.1, 1].
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& pcm, int channels, int rate,
                                  float quality = 0.4f);
inline std::vector<uint8_t> EncodeSine(int frames, int channels, int rate) {
  return EncodeVorbis(SinePcm(frames, channels, rate), channels, rate);
}
// Every sample of the data as vorbisfile gives it; empty when it does not open.
std::vector<int16_t> DecodeVorbis(const std::vector<uint8_t>& bytes);
// The byte offset of the n-th page ("OggS"), or -1; n < 0 counts from the end.
long PageOffset(const std::vector<uint8_t>& bytes, int n);
// Sets the granule position of the last page, with its checksum recomputed.
void SetLastGranule(std::vector<uint8_t>& bytes, int64_t granule);
// Writes the bytes to a fresh file in the temporary folder; returns its path.
std::string WriteTempFile(const std::vector<uint8_t>& bytes, const char* name);

}  // namespace qjal_test
