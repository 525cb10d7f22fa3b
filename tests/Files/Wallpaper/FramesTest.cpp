// The link's stream reader: messages cut at their length prefix however the
// bytes arrive, incomplete ones kept, lengths outside 0..16 MiB refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Wallpaper/WallpaperFrames.h"

namespace {

using Wallpaper::FrameReader;

// Copies the characters without a closing zero, since a message's length counts its text alone.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The lowest byte comes first: 70000 is 0x00011170 and gives 70 11 01 00. The cast to unsigned
// makes negative lengths work too, with -1 giving four FF bytes.
std::vector<uint8_t> Prefix(int32_t length) {
  const auto raw = static_cast<uint32_t>(length);
  return {uint8_t(raw), uint8_t(raw >> 8), uint8_t(raw >> 16), uint8_t(raw >> 24)};
}

// The first message takes 4 + 7 = 11 bytes and the second 4 + 2 = 6, so the stream is 17 bytes
// long. Cuts at 2, 7 and 13 therefore fall in the first prefix, the first payload and the second
// prefix.
TEST(WallpaperFrames, MessagesAreCutWhereverTheReadsSplitThem) {
  const std::vector<uint8_t> first = Wallpaper::FrameMessage("{\"a\":1}");
  const std::vector<uint8_t> second = Wallpaper::FrameMessage("{}");
  std::vector<uint8_t> stream = first;
  stream.insert(stream.end(), second.begin(), second.end());
  struct Case {
    const char* name;
    std::vector<size_t> cuts;  // the stream arrives in pieces ending at these offsets
  };
  const Case cases[] = {
      {"both in one read", {stream.size()}},
      {"byte by byte", {}},
      {"inside the first prefix, the first payload and the second prefix", {2, 7, 13, stream.size()}},
      {"exactly at the message boundary", {first.size(), stream.size()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<size_t> cuts = c.cuts;
    // An empty list stands for a cut after each byte.
    if (cuts.empty())
      for (size_t i = 1; i <= stream.size(); ++i) cuts.push_back(i);
    FrameReader reader;
    std::vector<std::string> messages;
    size_t from = 0;
    for (size_t cut : cuts) {
      reader.Append(stream.data() + from, cut - from);
      from = cut;
      std::string payload;
      int32_t bad = 0;
      FrameReader::Result result;
      // One read can complete several messages, so the reader is emptied before more is appended.
      // A refused length would also end this loop, which the check after it catches.
      while ((result = reader.Next(payload, bad)) == FrameReader::Result::Message)
        messages.push_back(payload);
      EXPECT_EQ(result, FrameReader::Result::NeedMore);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"{\"a\":1}", "{}"}));
    EXPECT_EQ(reader.Pending(), 0u);
  }
}

TEST(WallpaperFrames, LengthsOutsideTheLimitAreRefusedAndAnEmptyPayloadIsAMessage) {
  struct Case {
    int32_t length;
    FrameReader::Result expected;
  };
  const Case cases[] = {
      {-1, FrameReader::Result::BadLength},
      {INT32_MIN, FrameReader::Result::BadLength},
      {Wallpaper::kMaxMessageLength + 1, FrameReader::Result::BadLength},
      {Wallpaper::kMaxMessageLength, FrameReader::Result::NeedMore},  // allowed: waits for its bytes
      {0, FrameReader::Result::Message},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    FrameReader reader;
    const std::vector<uint8_t> prefix = Prefix(c.length);
    // Just the four prefix bytes are given, so a bad length has to be refused without waiting for
    // its payload.
    reader.Append(prefix.data(), prefix.size());
    // Filled beforehand to show that a message of length 0 clears the old text.
    std::string payload = "left over";
    int32_t bad = 0;
    EXPECT_EQ(reader.Next(payload, bad), c.expected);
    if (c.expected == FrameReader::Result::BadLength) {
      EXPECT_EQ(bad, c.length);
    }
    if (c.expected == FrameReader::Result::Message) {
      EXPECT_EQ(payload, "");
    }
  }
}

TEST(WallpaperFrames, AnOutgoingMessageIsItsLittleEndianLengthAndItsBytes) {
  const std::string large(70000, 'x');  // past a 64 KiB buffer
  const std::vector<uint8_t> framed = Wallpaper::FrameMessage(large);
  ASSERT_EQ(framed.size(), 4 + large.size());
  EXPECT_EQ(std::vector<uint8_t>(framed.begin(), framed.begin() + 4), Prefix(70000));
  // The ping's text has 16 characters, hence 0x10 in the lowest byte.
  std::vector<uint8_t> ping = {0x10, 0, 0, 0};
  const std::vector<uint8_t> text = Bytes("{\"type\": \"ping\"}");
  ping.insert(ping.end(), text.begin(), text.end());
  EXPECT_EQ(Wallpaper::FrameMessage("{\"type\": \"ping\"}"), ping);
}

}  // namespace
