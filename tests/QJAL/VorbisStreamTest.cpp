// Ogg Vorbis streams: loop bounds, the memory callbacks, reading with and
// without a loop, seeking, damaged data, whole decodes and peeks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "QJAL/src/DecodingBuffer.h"
#include "QJAL/src/Memory.h"
#include "QJAL/src/VorbisFileStream.h"
#include "QJAL/src/VorbisMemoryStream.h"
#include "StreamFixture.h"
#include "VorbisFixture.h"

namespace qjal_test {
namespace {

constexpr int kRate = 8000;

// Opens streams over owned copies of the test bytes and hands out blocks to read into. Both come
// back as references that stay valid until the test ends, because the vectors hold pointers and
// growing them does not move the objects.
class VorbisStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { LogCapture::Install(); }
  void TearDown() override { LogCapture::Uninstall(); }

  // An opened memory stream over bytes the fixture keeps.
  VorbisMemoryStream& Open(std::vector<uint8_t> bytes) {
    data_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
    streams_.push_back(std::make_unique<VorbisMemoryStream>(data_.back()->data(), data_.back()->size()));
    streams_.back()->Open();
    return *streams_.back();
  }
  // Reads into a fresh block of `frames` mono frames (or `bytes` bytes).
  DecodingBuffer& Block(int64_t bytes) {
    // The size is in bytes, and a 16-bit mono frame takes two of them: Block(2000) holds 1000
    // frames.
    memory_.push_back(std::make_unique<std::vector<char>>(static_cast<size_t>(bytes)));
    blocks_.push_back(std::make_unique<DecodingBuffer>(memory_.back()->data(), bytes, 1u));
    return *blocks_.back();
  }
  static const int16_t* Samples(const DecodingBuffer& block) {
    return static_cast<const int16_t*>(block.GetData());
  }

  // Members are destroyed in reverse order, so blocks go before their memory and streams before
  // the bytes they read. Keep this order when adding members.
  std::vector<std::unique_ptr<std::vector<uint8_t>>> data_;
  std::vector<std::unique_ptr<VorbisMemoryStream>> streams_;
  std::vector<std::unique_ptr<std::vector<char>>> memory_;
  std::vector<std::unique_ptr<DecodingBuffer>> blocks_;
};

TEST_F(VorbisStreamTest, OpeningReadsTheMetadata) {
  VorbisMemoryStream& s = Open(EncodeSine(4000, 2, kRate));
  ASSERT_EQ(s.GetState(), CompressedAudioStream::OPEN) << s.GetError();
  EXPECT_EQ(s.GetLength(), 4000);
  // With no loop end set, the loop runs to the length of the stream.
  EXPECT_EQ(s.GetLoopEnd(), 4000);
  EXPECT_EQ(s.GetMetadata().sampleRate, kRate);
  EXPECT_EQ(s.GetMetadata().channels, 2);
  EXPECT_DOUBLE_EQ(s.GetMetadata().duration, 0.5);
}

// Bounds are set in seconds and read back in frames, with an exclusive end. The start is held to
// the last frame, and the end to at least one frame after the start, so a loop is never empty. An
// end of 0 stands for the length, while a negative one is clamped like an end before the start:
// with start 0 it becomes 1.
TEST_F(VorbisStreamTest, LoopBoundsClampToTheStream) {
  const double frame = 1.0 / kRate;
  const struct {
    const char* name;
    int length;
    double start, end;  // start set first, then end
    int64_t wantStart, wantEnd;
  } cases[] = {
      {"start beyond the length", 1000, 2000 * frame, 0.0, 999, 1000},
      {"start beyond a one-frame stream", 1, 5 * frame, 0.0, 0, 1},
      {"negative start", 1000, -1.0, 0.0, 0, 1000},
      {"end 0 is the length", 1000, 100 * frame, 0.0, 100, 1000},
      {"end past the length", 1000, 100 * frame, 5000 * frame, 100, 1000},
      {"negative end is one frame", 1000, 0.0, -1.0, 0, 1},
      {"end at the start", 1000, 100 * frame, 100 * frame, 100, 101},
      {"end before the start", 1000, 100 * frame, 50 * frame, 100, 101},
      {"end before a start on the last frame", 1000, 999 * frame, 10 * frame, 999, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own stream, so bounds set by one case cannot affect the next.
    VorbisMemoryStream& s = Open(EncodeSine(c.length, 1, kRate));
    ASSERT_EQ(s.GetLength(), c.length);
    s.SetLoopStart(c.start);
    s.SetLoopEnd(c.end);
    EXPECT_EQ(s.GetLoopStart(), c.wantStart);
    EXPECT_EQ(s.GetLoopEnd(), c.wantEnd);
  }
  // A start at or past the loop end stays below it.
  VorbisMemoryStream& s = Open(EncodeSine(1000, 1, kRate));
  // The reverse order of calls: with the end already at 300, a start of 400 is clamped to 299
  // instead of pushing the end along.
  s.SetLoopEnd(300 * frame);
  s.SetLoopStart(400 * frame);
  EXPECT_EQ(s.GetLoopStart(), 299);
}

// A target outside the data returns -1 yet still moves the cursor to the nearer edge: from 90, an
// offset of 20 aims at 110 and ends at 100. An unknown whence also returns -1 but leaves the
// cursor alone, as the case with whence 3 shows by staying at 10.
TEST_F(VorbisStreamTest, MemorySeekClampsToTheData) {
  std::vector<uint8_t> bytes(100);
  VorbisMemoryStream s(bytes.data(), 100);
  const struct {
    int64_t from, offset;
    int whence, result;
    int64_t cursor;
  } cases[] = {
      {10, 40, 0, 0, 40},   {10, 40, 1, 0, 50},  {10, -5, 2, 0, 95},
      {10, 0, 2, 0, 100},   {10, 40, 3, -1, 10}, {10, 101, 0, -1, 100},
      {90, 20, 1, -1, 100}, {10, -11, 1, -1, 0}, {10, -101, 2, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " offset " << c.offset << " whence " << c.whence);
    VorbisMemoryStream::SeekCallback(&s, 0, 0);
    // Puts the cursor at the case's starting point with an absolute seek, so relative offsets have
    // a known base.
    VorbisMemoryStream::SeekCallback(&s, c.from, 0);
    EXPECT_EQ(VorbisMemoryStream::SeekCallback(&s, c.offset, c.whence), c.result);
    EXPECT_EQ(s.GetCursor(), c.cursor);
    EXPECT_EQ(VorbisMemoryStream::TellCallback(&s), c.cursor);
  }
  char to[64];
  // From 80, the read asks for 4 × 16 = 64 bytes but 20 remain. The callback returns that byte
  // count, not the 5 whole items, and then 0 once the data is used up.
  VorbisMemoryStream::SeekCallback(&s, 80, 0);
  EXPECT_EQ(VorbisMemoryStream::ReadCallback(to, 4, 16, &s), 20u) << "a read stops at the end of the data";
  EXPECT_EQ(VorbisMemoryStream::ReadCallback(to, 4, 16, &s), 0u);
}

TEST_F(VorbisStreamTest, DecoderCodesTranslateToTheirTexts) {
  // The codes are vorbisfile's OV_ constants. The last three entries are values next to the known
  // ones, 0, -4 and -139, which must fall through to the unknown text.
  const struct {
    int code;
    const char* text;
  } cases[] = {
      {-1, "The call returned a 'false' status.\n"},
      {-2, "Reached end of file.\n"},
      {-3,
       "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
       "recapture, or a corrupt page)\n"},
      {-128, "A read from media returned an error.\n"},
      {-129, "Internal logic fault; indicates a bug or heap/stack corruption.\n"},
      {-130, "The bitstream makes use of a feature not implemented in this library version.\n"},
      {-131, "Invalid argument value.\n"},
      {-132, "Bitstream/page/packet is not Vorbis data.\n"},
      {-133, "Invalid Vorbis bitstream header.\n"},
      {-134, "Vorbis version mismatch.\n"},
      {-135, "Packet data submitted to vorbis_synthesis is not audio data.\n"},
      {-136, "Invalid packet submitted to vorbis_synthesis.\n"},
      {-137,
       "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.\n"},
      {-138, "Bitstream is not seekable.\n"},
      {0, "Unknown error code.\n"},
      {-4, "Unknown error code.\n"},
      {-139, "Unknown error code.\n"},
  };
  // Compares the characters, as TranslateCode returns a C string and its address means nothing
  // here.
  for (const auto& c : cases) EXPECT_STREQ(VorbisStream::TranslateCode(c.code), c.text) << c.code;
}

TEST_F(VorbisStreamTest, ALoopingStreamWrapsToTheLoopStartAndNeverDrains) {
  const std::vector<uint8_t> bytes = EncodeSine(1000, 1, kRate);
  const std::vector<int16_t> reference = DecodeVorbis(bytes);
  // The waypoints and the frame mapping below are worked out for exactly 1000 frames, so a
  // different decoded length must stop the test here.
  ASSERT_EQ(reference.size(), 1000u);
  VorbisMemoryStream& s = Open(bytes);
  s.SetLoopState(true);
  s.SetLoopStart(300.0 / kRate);
  DecodingBuffer& block = Block(2 * 2500);  // 1000 frames, then two and a half loops of 700
  s.Read(&block);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::OPEN);
  ASSERT_EQ(block.GetUsedSize(), 5000);
  const std::vector<std::pair<int64_t, int64_t>> waypoints(block.GetWaypoints().begin(),
                                                           block.GetWaypoints().end());
  // Each pair is a frame in the block and the stream frame that plays there. The first pass ends
  // at 1000, and each loop from 300 to 1000 adds 700, so the jumps back to 300 fall at 1000, 1700
  // and 2400.
  const std::vector<std::pair<int64_t, int64_t>> want = {{0, 0}, {1000, 300}, {1700, 300}, {2400, 300}};
  EXPECT_EQ(waypoints, want);
  const int16_t* pcm = Samples(block);
  for (int f = 0; f < 2500; ++f) {
    // Block frame 1750 is 750 frames past the first pass, 50 into the second loop, so it must
    // equal reference frame 350.
    const int source = f < 1000 ? f : 300 + (f - 1000) % 700;
    ASSERT_EQ(pcm[f], reference[static_cast<size_t>(source)]) << "frame " << f;
  }
  // The last jump is at 2400 and the block ends at 2500, which leaves the stream 100 frames into
  // the loop, at 400.
  EXPECT_EQ(s.GetPosition(), 400);
}

TEST_F(VorbisStreamTest, ADrainedStreamOpensAgainOnlyWithDataAhead) {
  VorbisMemoryStream& s = Open(EncodeSine(1000, 1, kRate));
  // Room for 2000 frames against a stream of 1000, so the read meets the end and drains the stream
  // with half of the block unused.
  DecodingBuffer& block = Block(4000);
  s.Read(&block);
  ASSERT_EQ(s.GetState(), CompressedAudioStream::DRAINED);
  EXPECT_EQ(block.GetUsedSize(), 2000);

  s.SetLoopState(false);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::DRAINED) << "loop off at the end stays drained";
  // The loop covers frames 0 to 999 and the position is 1000. Turning looping on therefore gives
  // the stream nothing to read and must not reopen it.
  s.SetLoopState(true);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::DRAINED) << "the end is outside every loop section";
  // Looping is off again before the seek, so the reopening below comes from the new position
  // alone.
  s.SetLoopState(false);
  s.TimeSeek(500.0 / kRate);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::OPEN) << "a seek before the end has data again";
  EXPECT_EQ(s.GetPosition(), 500);
}

TEST_F(VorbisStreamTest, ASeekToTheCurrentPositionLeavesTheDecoderAlone) {
  VorbisMemoryStream& s = Open(EncodeSine(40000, 1, kRate));
  DecodingBuffer& block = Block(2000);
  s.Read(&block);
  ASSERT_EQ(s.GetPosition(), 1000);
  // The cursor is the stream's place in the encoded bytes. A decoder seek would read data and move
  // it, so an unchanged cursor shows that none took place.
  const int64_t cursor = s.GetCursor();
  s.TimeSeek(1000.0 / kRate);
  EXPECT_EQ(s.GetCursor(), cursor) << "no decoder seek read the data";
  // A far target in a long stream, so its data lies elsewhere in the bytes and the cursor has to
  // move.
  s.TimeSeek(30000.0 / kRate);
  EXPECT_NE(s.GetCursor(), cursor);
  EXPECT_EQ(s.GetPosition(), 30000);
}

TEST_F(VorbisStreamTest, BlocksHoldWholeFramesWhateverTheChannelCount) {
  // 16384 bytes are 1365 frames and 4 bytes of six 16-bit channels: asking the
  // decoder for those 4 bytes would fail the stream.
  VorbisMemoryStream& s = Open(EncodeSine(4000, 6, kRate));
  ASSERT_EQ(s.GetState(), CompressedAudioStream::OPEN) << s.GetError();
  DecodingBuffer& block = Block(16384);
  s.Read(&block);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::OPEN) << s.GetError();
  // A frame is 6 × 2 = 12 bytes, so 16384 / 12 gives 1365 whole frames, 16380 bytes, and the last
  // 4 stay unused. The stream has 4000 frames, so it is still open after this read.
  EXPECT_EQ(block.GetUsedSize(), 1365 * 12);
  EXPECT_EQ(block.GetFormat(), 0x120B);
}

TEST_F(VorbisStreamTest, DamagedDataFailsWithTheDecoderText) {
  const std::vector<uint8_t> good = EncodeSine(40000, 1, kRate);
  std::vector<uint8_t> notVorbis = good;
  // Overwrites the capture pattern of the first page, so the data no longer starts with a page.
  std::memcpy(notVorbis.data(), "NotS", 4);
  VorbisMemoryStream& header = Open(notVorbis);
  EXPECT_EQ(header.GetState(), CompressedAudioStream::FAILED);
  EXPECT_FALSE(header.GetError().empty());

  // 30 bytes end inside the first page: its header comes before an identification packet that is
  // itself 30 bytes long.
  VorbisMemoryStream& cut = Open(std::vector<uint8_t>(good.begin(), good.begin() + 30));
  EXPECT_EQ(cut.GetState(), CompressedAudioStream::FAILED);
  EXPECT_FALSE(cut.GetError().empty());

  std::vector<uint8_t> flipped = good;
  // The page before the last is chosen because vorbisfile reads the last one while opening, to
  // learn the length. The damage should show up in reading, not in Open.
  const long page = PageOffset(flipped, -2);  // an audio page: its checksum no longer matches
  // Makes sure that the page lies beyond the first two, which carry the headers, so that the
  // stream still opens.
  ASSERT_GT(page, PageOffset(flipped, 1));
  // Byte 40 is past the fixed 27-byte page header, so the capture pattern survives and the
  // checksum fails. libogg then drops the page, and vorbisfile reports the gap as OV_HOLE.
  flipped[static_cast<size_t>(page) + 40] ^= 0xFF;
  VorbisMemoryStream& s = Open(flipped);
  ASSERT_EQ(s.GetState(), CompressedAudioStream::OPEN) << s.GetError();
  // Room for the whole stream, so one read has to run into the damaged page.
  DecodingBuffer& block = Block(2 * 40000);
  s.Read(&block);
  EXPECT_EQ(s.GetState(), CompressedAudioStream::FAILED);
  EXPECT_EQ(s.GetError(), VorbisStream::TranslateCode(OV_HOLE));
}

TEST_F(VorbisStreamTest, AWholeDecodeEqualsVorbisfileAndRefusesDamagedData) {
  const std::vector<uint8_t> bytes = EncodeSine(5000, 2, kRate);
  const std::vector<int16_t> reference = DecodeVorbis(bytes);
  DecodingBuffer* block = VorbisMemoryStream::DecodeStream(bytes.data(), static_cast<unsigned>(bytes.size()));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->GetId(), 0xFFFFFFFFu);
  EXPECT_EQ(block->GetSampleRate(), kRate);
  EXPECT_EQ(block->GetFormat(), 0x1103);
  // 5000 stereo frames of 16 bits: the sizes are compared first, so that the byte comparison below
  // stays within both buffers.
  ASSERT_EQ(block->GetUsedSize(), static_cast<int64_t>(reference.size() * 2));
  EXPECT_EQ(std::memcmp(block->GetData(), reference.data(), reference.size() * 2), 0);
  EXPECT_TRUE(LogCapture::Take().empty());
  // The samples and the block are released separately: deleting a DecodingBuffer leaves its data
  // alone, which Block relies on too when it wraps memory from a vector.
  qjal::free(block->GetData());
  delete block;

  // 20 bytes are less than one 27-byte page header, so the decoder finds no page. The failure
  // gives a null block and one error line.
  std::vector<uint8_t> damaged(bytes.begin(), bytes.begin() + 20);
  EXPECT_EQ(VorbisMemoryStream::DecodeStream(damaged.data(), static_cast<unsigned>(damaged.size())), nullptr);
  std::vector<LogLine> lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_ERROR);
}

TEST_F(VorbisStreamTest, AWholeDecodeRefusesALengthPastTheCap) {
  CountingAllocator::Install();
  std::vector<uint8_t> bytes = EncodeSine(40000, 2, kRate);  // more than one audio page
  // vorbisfile takes the length from the last page's granule, less a start offset worked out from
  // the first audio page. With several audio pages, changing the last one leaves that offset as it
  // was.
  SetLastGranule(bytes, int64_t{1} << 40);                   // the header claims 2^40 frames
  EXPECT_EQ(VorbisMemoryStream::DecodeStream(bytes.data(), static_cast<unsigned>(bytes.size())), nullptr);
  // 2^40 frames of 4 bytes are 2^42 bytes, far above the cap of 2^28. The claimed length has to be
  // refused before memory for the samples is requested.
  EXPECT_EQ(CountingAllocator::allocations, 0);
  CountingAllocator::Uninstall();
  std::vector<LogLine> lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, QJAL_LOG_ERROR);
  EXPECT_EQ(lines[0].text,
            "Error: Decoded stream of 1099511627776 frames of 2 channels exceeds 268435456 bytes\n");
}

TEST_F(VorbisStreamTest, PeeksFillMetadataOrLog) {
  const std::vector<uint8_t> bytes = EncodeSine(6000, 2, 12000);
  AssetMetadata memory;
  EXPECT_TRUE(VorbisMemoryStream::PeekMetadata(bytes.data(), static_cast<unsigned>(bytes.size()), &memory));
  // 6000 frames at 12000 Hz last half a second; the rate differs from kRate, so a fixed 8000 would
  // be noticed.
  EXPECT_DOUBLE_EQ(memory.duration, 0.5);
  EXPECT_EQ(memory.sampleRate, 12000);
  EXPECT_EQ(memory.channels, 2);

  const std::string path = WriteTempFile(bytes, "peek.ogg");
  AssetMetadata file;
  VorbisFileStream::PeekMetadata(path, &file);
  // Removed before the checks, so a failed expectation leaves no file behind. The later peek at
  // the same path also depends on the file being gone.
  std::remove(path.c_str());
  EXPECT_DOUBLE_EQ(file.duration, 0.5);
  EXPECT_EQ(file.channels, 2);
  EXPECT_TRUE(LogCapture::Take().empty());

  AssetMetadata untouched;
  VorbisFileStream::PeekMetadata(path, &untouched);
  // 10 bytes cannot hold a page header. Both failed peeks get the same struct, which must keep its
  // initial duration of -1, and each adds one log line in the order of the calls.
  EXPECT_FALSE(VorbisMemoryStream::PeekMetadata(bytes.data(), 10, &untouched));
  EXPECT_EQ(untouched.duration, -1.0);
  std::vector<LogLine> lines = LogCapture::Take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Error: Failed to open file stream\n");
  EXPECT_EQ(lines[1].level, QJAL_LOG_ERROR);
}

TEST_F(VorbisStreamTest, AFileStreamReadsLikeMemoryAndReleasesItsFileEvenWhenLeftOpen) {
  const std::vector<uint8_t> bytes = EncodeSine(3000, 1, kRate);
  const std::vector<int16_t> reference = DecodeVorbis(bytes);
  const std::string path = WriteTempFile(bytes, "stream.ogg");
  // Installed after the temporary file is written, so the counts below concern the streams.
  CountingFiles::Install();
  {
    VorbisFileStream s(path);
    s.Open();
    ASSERT_EQ(s.GetState(), CompressedAudioStream::OPEN) << s.GetError();
    // 6000 bytes hold exactly the 3000 mono frames of the file.
    DecodingBuffer& block = Block(6000);
    s.Read(&block);
    ASSERT_EQ(block.GetUsedSize(), 6000);
    EXPECT_EQ(std::memcmp(block.GetData(), reference.data(), 6000), 0);
    // Still open after its samples were read, so the close counted below comes from the
    // destructor.
    EXPECT_EQ(CountingFiles::closed, 0);
  }  // destroyed while open, as a task destroyed mid-decode
  EXPECT_EQ(CountingFiles::opened, 1);
  EXPECT_EQ(CountingFiles::closed, 1);

  VorbisFileStream missing(path + ".none");
  missing.Open();
  EXPECT_EQ(missing.GetState(), CompressedAudioStream::FAILED);
  EXPECT_EQ(missing.GetError(), "Failed to open file stream");

  // 200 equal bytes contain no "OggS", so the file opens but the decoder refuses it.
  std::vector<uint8_t> junk(200, 'x');
  const std::string junkPath = WriteTempFile(junk, "junk.ogg");
  VorbisFileStream notVorbis(junkPath);
  notVorbis.Open();
  EXPECT_EQ(notVorbis.GetState(), CompressedAudioStream::FAILED);
  // One close is from the first stream and one from the junk file; the missing file had nothing to
  // close. notVorbis is still alive here, so the failed Open itself must have closed the file.
  EXPECT_EQ(CountingFiles::closed, 2) << "a file the decoder refused is closed";
  CountingFiles::Uninstall();
  std::remove(path.c_str());
  std::remove(junkPath.c_str());
}

}  // namespace
}  // namespace qjal_test
