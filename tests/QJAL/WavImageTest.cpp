// The WAV image loader: accepted layouts give buffers of the right format,
// everything else is refused with 0 and leaves no buffer behind.
#include "CoreFixture.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/WavImage.h"
#include "WavWriter.h"

namespace qjal_test {
namespace {

// Loads images through the alut entry point and looks at the results in the context the base
// fixture provides.
class WavImageTest : public CoreTest {
 protected:
  uint32_t Load(const std::vector<uint8_t>& image) {
    return alutCreateBufferFromFileImage(image.data(), static_cast<int>(image.size()));
  }
  int BufferInt(uint32_t id, int param) {
    // Starts at -1, so a query that writes nothing cannot pass for a real value.
    int value = -1;
    qjalGetBufferi(id, param, &value);
    return value;
  }
  // Walks the context's own list, so a buffer left behind by a failed load is counted although its
  // id was never returned.
  int BufferCount() const {
    int n = 0;
    for (ALbuffer* b = context_->bufferHead; b; b = b->listNext) ++n;
    return n;
  }
};

TEST_F(WavImageTest, MonoSixteenBitHeaderGivesTwoSamples) {
  std::vector<uint8_t> image = WavWriter::Mono16({100, -100});
  // 12 bytes of RIFF header, 8 + 16 of fmt, 8 of data header and two 2-byte samples make 48.
  ASSERT_EQ(image.size(), 48u) << "a 44-byte header and 4 data bytes";
  uint32_t id = Load(image);
  ASSERT_NE(id, 0u);
  ALbuffer* buffer = context_->FindBuffer(id);
  EXPECT_EQ(buffer->format, AL_FORMAT_MONO16);
  EXPECT_EQ(buffer->frameCount, 2u);
  EXPECT_EQ(buffer->frequency, 22050);
  // The buffer points into the caller's image instead of a copy, so the image has to outlive the
  // buffer.
  EXPECT_EQ(buffer->data, image.data() + 44) << "the samples play in place";
}

TEST_F(WavImageTest, AcceptedLayoutsAndFormats) {
  const std::vector<uint8_t> four = {1, 2, 3, 4};
  // The frame count is the 4 data bytes divided by channels × bytes per sample: 1 for 16-bit
  // stereo, 4 for 8-bit mono. The 7-byte LIST needs its pad byte skipped, or the next chunk header
  // would be read one byte early. The last image ends in a chunk that declares 1000000 bytes and
  // has none, so it loads only if the walk stops at data.
  const struct {
    const char* name;
    std::vector<uint8_t> image;
    int format;
    uint32_t frames;
  } cases[] = {
      {"odd LIST chunk skipped with its pad byte",
       WavWriter().Fmt(1, 1, 22050, 16).Chunk("LIST", {1, 2, 3, 4, 5, 6, 7}).Chunk("data", four).Image(),
       AL_FORMAT_MONO16, 2},
      {"18-byte fmt chunk", WavWriter().Fmt(1, 2, 44100, 16, 2).Chunk("data", four).Image(),
       AL_FORMAT_STEREO16, 1},
      {"empty chunk before fmt", WavWriter().Chunk("fact", {}).Fmt(1, 1, 8000, 8).Chunk("data", four).Image(),
       AL_FORMAT_MONO8, 4},
      {"stereo 8-bit", WavWriter().Fmt(1, 2, 8000, 8).Chunk("data", four).Image(), AL_FORMAT_STEREO8, 2},
      {"a later fmt replaces the first",
       WavWriter().Fmt(1, 1, 8000, 8).Fmt(1, 2, 8000, 16).Chunk("data", four).Image(), AL_FORMAT_STEREO16, 1},
      {"chunks after data are never read",
       WavWriter().Fmt(1, 1, 8000, 8).Chunk("data", four).Chunk("junk", {}, 1000000).Image(), AL_FORMAT_MONO8,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t id = Load(c.image);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(context_->FindBuffer(id)->format, c.format);
    EXPECT_EQ(context_->FindBuffer(id)->frameCount, c.frames);
  }
}

TEST_F(WavImageTest, RefusedImagesGiveZeroAndKeepNoBuffer) {
  const std::vector<uint8_t> four = {1, 2, 3, 4};
  std::vector<uint8_t> good = WavWriter::Mono16({1, 2});
  // One changed byte in a valid image, so the signature is the sole reason for the refusal.
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = good;
  notWave[8] = 'X';
  // Some lengths are declared apart from the real body: data claims 6 bytes with 4 present, LIST
  // claims 9. The cut at 40 bytes leaves 4 of the 8 bytes of the data chunk's header, which starts
  // at 36.
  const struct {
    const char* name;
    std::vector<uint8_t> image;
  } cases[] = {
      {"shorter than 12 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 11)},
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"floating point", WavWriter().Fmt(3, 1, 22050, 32).Chunk("data", four).Image()},
      {"extensible", WavWriter().Fmt(0xFFFE, 1, 22050, 16, 22).Chunk("data", four).Image()},
      {"24-bit", WavWriter().Fmt(1, 1, 22050, 24).Chunk("data", {1, 2, 3, 4, 5, 6}).Image()},
      {"6 channels", WavWriter().Fmt(1, 6, 22050, 16).Chunk("data", std::vector<uint8_t>(12)).Image()},
      {"data before fmt", WavWriter().Chunk("data", four).Fmt(1, 1, 22050, 16).Image()},
      {"data longer than the image", WavWriter().Fmt(1, 1, 22050, 16).Chunk("data", four, 6).Image()},
      {"fmt shorter than 16",
       WavWriter().Chunk("fmt ", std::vector<uint8_t>(14)).Chunk("data", four).Image()},
      {"other chunk longer than the image", WavWriter().Fmt(1, 1, 22050, 16).Chunk("LIST", four, 9).Image()},
      {"no data chunk", WavWriter().Fmt(1, 1, 22050, 16).Image()},
      {"cut inside a chunk header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"odd data length for 16-bit samples (the core refuses it)",
       WavWriter().Fmt(1, 1, 22050, 16).Chunk("data", {1, 2, 3}).Image()},
      {"empty data (the core refuses it)", WavWriter().Fmt(1, 1, 22050, 16).Chunk("data", {}).Image()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.image), 0u);
    // This matters most for the images that the core refuses, where the loader gets as far as
    // handing it the samples: no buffer may remain, and no error may be left for the next caller.
    EXPECT_EQ(BufferCount(), 0) << "a refused image keeps no buffer";
    EXPECT_EQ(qjalGetError(), AL_NO_ERROR);
  }
  EXPECT_EQ(alutCreateBufferFromFileImage(nullptr, 100), 0u);
}

TEST_F(WavImageTest, RawSamplesTakeTheTableFormat) {
  const std::vector<uint8_t> bytes(8);
  // Raw samples without a header: the caller passes size, channels, bits and rate, and these must
  // read back from the buffer.
  uint32_t id = OpenALBufferData(bytes.data(), 8, 2, 16, 44100.0f);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(BufferInt(id, AL_CHANNELS), 2);
  EXPECT_EQ(BufferInt(id, AL_BITS), 16);
  EXPECT_EQ(BufferInt(id, AL_FREQUENCY), 44100);
  // Three channels are refused with id 0, the same failure value the image loader gives.
  EXPECT_EQ(OpenALBufferData(bytes.data(), 8, 3, 16, 44100.0f), 0u);
}

}  // namespace
}  // namespace qjal_test
