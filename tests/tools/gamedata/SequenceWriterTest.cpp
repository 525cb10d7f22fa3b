// The SEQN chunk's bytes as the writer lays them out, word by word, against
// a layout listed by hand (a writer and a loader that share a mistake still
// disagree with it), and the track numbering link tags use.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileWords.h"
#include "tools/gamedata/SequenceWriter.h"

namespace sequence_writer_test {

// The SEQN chunk is the first in the file, so its data position is fixed.
constexpr size_t kSeqnData = 16;  // container (8) and chunk header (8)

// Copies the float's bit pattern, so that float fields can be compared as file words, exactly and
// without rounding.
uint32_t Bits(float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  return v;
}

// Reads up to the zero byte, so the offset must point at the text itself and the text must be
// terminated.
std::string TextAt(const std::vector<uint8_t>& file, size_t at) {
  return std::string(reinterpret_cast<const char*>(file.data() + at));
}

// Follows one sequence record from its first word to the end of the chunk. The cursor at moves on
// by what each part must take, so a part of the wrong size shifts the reads after it and fails
// them as well.
TEST(SequenceWriterTest, ARecordWordByWord) {
  using namespace gamedata;
  SequenceSpec s;
  s.name = "seq";
  s.loopmode = 1;
  s.length = 60;
  s.xorigin = -2;
  SequenceKeySpec message;
  message.channel = 4;
  message.messages = {"m", ""};
  s.messageKeyframes = {SequenceKeyframeSpec{10, 3, true, false, {message}}};
  SequenceTrackSpec real;
  real.kind = "GMRealTrack";
  real.name = "r";
  real.tags = {{0, "", 77}, {1, "", -1}};
  real.interpolation = 0;
  SequenceKeySpec key;
  key.channel = 2;
  key.value = 0.5f;
  key.curveIndex = 3;
  real.keyframes = {SequenceKeyframeSpec{1, 2, false, true, {key}}};
  s.tracks = {real};
  s.events = {{3, "fn", false}, {1, "", true}};
  SequenceKeySpec moment;
  moment.channel = 0;
  s.momentKeyframes = {SequenceKeyframeSpec{5, 0, false, false, {moment}}};
  GameDataWriter writer;
  WriteSequences(writer, {s});
  const std::vector<uint8_t> file = writer.Finish();
  ASSERT_EQ(Word(file, 8), 0x4E514553u);  // "SEQN"
  EXPECT_EQ(Word(file, kSeqnData), 0u);
  EXPECT_EQ(Word(file, kSeqnData + 4), 1u);
  const size_t r = Word(file, kSeqnData + 8);
  EXPECT_EQ(r, kSeqnData + 12);
  EXPECT_EQ(TextAt(file, Word(file, r)), "seq");
  // The test leaves the speed and volume words unset, so 30 and 1 are spec defaults; 0xFFFFFFFE is
  // the x origin -2.
  const uint32_t head[] = {1, Bits(30), 0, Bits(60), 0xFFFFFFFEu, 0, Bits(1), 0, 0};
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Word(file, r + 4 + 4 * i), head[i]) << i;
  size_t at = r + 40;
  const uint32_t messages[] = {1, Bits(10), Bits(3), 1, 0, 1, 4, 2};
  // The expression reads the word at the old position and leaves at on the next one, so a failure
  // prints the offset just after the bad word.
  for (uint32_t w : messages) EXPECT_EQ(Word(file, (at += 4) - 4), w) << at;
  EXPECT_EQ(TextAt(file, Word(file, at)), "m");
  EXPECT_EQ(Word(file, at + 4), 0u);  // "" gives offset 0
  at += 8;
  EXPECT_EQ(Word(file, at), 1u);  // T
  const size_t track = at + 4;
  EXPECT_EQ(TextAt(file, Word(file, track)), "GMRealTrack");
  EXPECT_EQ(TextAt(file, Word(file, track + 4)), "r");
  // The first tag takes two words, 0 and its link 77; the second is the single word 1, with no
  // value after it.
  const uint32_t trackHead[] = {0, 0, 0, 2, 0, 0, 0, 77, 1};  // role..S, link 77, invisible
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(Word(file, track + 8 + 4 * i), trackHead[i]) << i;
  at = track + 44;
  ASSERT_EQ(at % 4, 0u);  // already aligned: no padding
  const uint32_t keys[] = {0, 1, Bits(1), Bits(2), 0, 1, 1, 2, Bits(0.5f), 0, 3};
  for (uint32_t w : keys) EXPECT_EQ(Word(file, (at += 4) - 4), w) << at;
  EXPECT_EQ(Word(file, at), 2u);  // F
  EXPECT_EQ(Word(file, at + 4), 3u);
  EXPECT_EQ(TextAt(file, Word(file, at + 8)), "fn");
  EXPECT_EQ(Word(file, at + 12), 1u);
  EXPECT_EQ(Word(file, at + 16), 0u);  // a null name
  // Steps over the event count and two pairs of key and name: 4 + 2 * 8 = 20 bytes.
  at += 20;
  const uint32_t moments[] = {1, Bits(5), 0, 0, 0, 1, 0, 0};  // count 0: 8 bytes
  for (uint32_t w : moments) EXPECT_EQ(Word(file, (at += 4) - 4), w) << at;
  // The length word at 12 must agree with the walk, so no stray bytes follow the last keyframe.
  EXPECT_EQ(at, kSeqnData + Word(file, 12));  // the chunk ends there
}

// A track gets its number before its subtracks, and these come before its next sibling. From 5
// this gives group 5, inner 6, after 7; the sequence without a record uses no numbers, so the last
// track gets 8. Equal names keep separate entries.
TEST(SequenceWriterTest, TracksAreNumberedInLoadOrderAcrossSequences) {
  using namespace gamedata;
  SequenceTrackSpec inner;
  inner.kind = "GMRealTrack";
  inner.name = "inner";
  SequenceTrackSpec group;
  group.kind = "GMGroupTrack";
  group.name = "group";
  // The subtrack must be complete before this line, since the list takes a copy of it.
  group.subTracks = {inner};
  SequenceTrackSpec after;
  after.kind = "GMRealTrack";
  after.name = "after";
  SequenceSpec a;
  a.tracks = {group, after};
  SequenceSpec hole;
  hole.hasRecord = false;
  hole.tracks = {after};  // no record: none of its tracks are read
  SequenceSpec b;
  b.tracks = {after};
  const TrackNumbering numbering = NumberTracks({a, hole, b}, 5);
  ASSERT_EQ(numbering.named.size(), 4u);
  EXPECT_EQ(numbering.named[0], std::make_pair(std::string("group"), 5));
  EXPECT_EQ(numbering.named[1], std::make_pair(std::string("inner"), 6));
  EXPECT_EQ(numbering.named[2], std::make_pair(std::string("after"), 7));
  EXPECT_EQ(numbering.named[3], std::make_pair(std::string("after"), 8));
  EXPECT_EQ(numbering.next, 9);
}

}  // namespace sequence_writer_test
