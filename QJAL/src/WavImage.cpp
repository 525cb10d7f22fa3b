/*
 * Walks the chunks of a WAVE image and hands its sample data to the core as a new buffer. The "fmt
 * " chunk must come before "data", since the samples cannot be described without it; other chunks
 * are skipped. Both public functions map channels and bits through FormatFor and finish in Upload,
 * and a 0 from either step becomes their own result.
 */
#include "QJAL/src/WavImage.h"

#include <cstring>

#include "QJAL/src/MemoryStream.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

struct WavFormat {
  uint16_t audioFormat = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bits = 0;
};

constexpr uint16_t kPcm = 1;
// The six fields ReadFormat takes: 2 + 2 + 4 + 4 + 2 + 2 bytes.
constexpr uint32_t kFmtMinLength = 16;

// 0 for a channel and bit combination the core has no plain format for.
int FormatFor(int channels, int bits) {
  if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
  if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
  if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
  if (channels == 2 && bits == 16) return AL_FORMAT_STEREO16;
  return 0;
}

// Uploads into a fresh buffer; a buffer the core refused is deleted again.
uint32_t Upload(const void* samples, int size, int format, int frequency) {
  qjalGetError();  // a stale error must not refuse this upload
  uint32_t id = 0;
  qjalGenBuffers(1, &id);
  if (id == 0 || qjalGetError() != AL_NO_ERROR) return 0;
  qjalBufferData(id, format, samples, size, frequency);
  if (qjalGetError() != AL_NO_ERROR) {
    qjalDeleteBuffers(1, &id);
    return 0;
  }
  return id;
}

// Chunk ids are four characters with no terminating null, so they are compared as bytes.
bool IsId(const char id[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

bool ReadFormat(MemoryStream* stream, uint32_t length, WavFormat* format) {
  if (length < kFmtMinLength || length > stream->remaining) return false;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  MemoryStreamReadU16(stream, &format->audioFormat);
  MemoryStreamReadU16(stream, &format->channels);
  MemoryStreamReadU32(stream, &format->sampleRate);
  MemoryStreamReadU32(stream, &byteRate);
  MemoryStreamReadU16(stream, &blockAlign);
  MemoryStreamReadU16(stream, &format->bits);
  // Skips any extension after the 16 fixed bytes; a length of 18 skips 2.
  if (!MemoryStreamSkip(stream, length - kFmtMinLength)) return false;
  if (format->audioFormat != kPcm) return false;
  return (length & 1) == 0 || MemoryStreamSkip(stream, 1);
}

}  // namespace

uint32_t OpenALBufferData(const void* samples, int size, int channels, int bits, float frequency) {
  int format = FormatFor(channels, bits);
  if (format == 0) return 0;
  return Upload(samples, size, format, static_cast<int>(frequency));
}

uint32_t alutCreateBufferFromFileImage(const void* image, int size) {
  // The 12 bytes cover the RIFF id, the length and the WAVE id read below. The test also turns
  // away a negative size before it is cast to size_t.
  if (!image || size < 12) return 0;
  MemoryStream stream;
  MemoryStreamInit(&stream, image, static_cast<size_t>(size));
  char riff[4], wave[4];
  uint32_t riffLength = 0;
  MemoryStreamRead(&stream, riff, 4);
  MemoryStreamReadU32(&stream, &riffLength);
  MemoryStreamRead(&stream, wave, 4);
  if (!IsId(riff, "RIFF") || !IsId(wave, "WAVE")) return 0;

  WavFormat format;
  bool formatSeen = false;
  // Each round consumes an 8-byte chunk header, so the walk ends at "data" or when the image runs
  // out.
  for (;;) {
    char id[4];
    uint32_t length = 0;
    if (!MemoryStreamRead(&stream, id, 4) || !MemoryStreamReadU32(&stream, &length)) return 0;
    if (IsId(id, "data")) {
      // A length within the remaining bytes also fits the int cast below, because the whole image
      // size came in as an int.
      if (!formatSeen || length > stream.remaining) return 0;
      int alFormat = FormatFor(format.channels, format.bits);
      if (alFormat == 0) return 0;
      return Upload(stream.cursor, static_cast<int>(length), alFormat, static_cast<int>(format.sampleRate));
    }
    if (IsId(id, "fmt ")) {
      formatSeen = true;
      if (!ReadFormat(&stream, length, &format)) return 0;
      continue;
    }
    if (length == 0) continue;
    if (length > stream.remaining || !MemoryStreamSkip(&stream, length)) return 0;
    // RIFF chunks are padded to an even size: a chunk of length 5 occupies 6 bytes.
    if ((length & 1) != 0 && !MemoryStreamSkip(&stream, 1)) return 0;
  }
}
