#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/tools/gamedata/FileWords.h"
#include "tools/gamedata/SoundWriter.h"

namespace {

// A group file word by word: the container, the AUDO chunk, its table with
// offsets from the file's first byte, and each entry padded to 4 bytes.
TEST(SoundWriter, AGroupFileHoldsOneAudioTableCountedFromTheFileStart) {
  gamedata::AudioDataSpec data;
  data.entries = {{1, 2, 3}, {}, {9, 9, 9, 9}};
  data.absent = {false, true, false};
  const std::vector<uint8_t> file = gamedata::BuildAudioGroupFile(data);
  ASSERT_EQ(std::memcmp(file.data(), "FORM", 4), 0);
  ASSERT_EQ(std::memcmp(file.data() + 8, "AUDO", 4), 0);
  const std::vector<uint32_t> expected = {
      32,             // chunk length: count and three offsets, then 4 + 4 and 4 + 4 bytes of entries
      3,  32, 0, 40,  // entries at file offsets 32 and 40; the second absent
      3,              // first entry: its length, three bytes and a pad byte
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Word(file, 12 + 4 * i), expected[i]) << "word " << i;
  EXPECT_EQ(file[36], 1);
  EXPECT_EQ(file[39], 0) << "padding";
  EXPECT_EQ(Word(file, 40), 4u);
  EXPECT_EQ(file.size(), 48u);
}

// A sound record is ten words; its name and file come from the string table.
TEST(SoundWriter, ASoundRecordIsTenWordsAndAMissingOneIsOffsetZero) {
  gamedata::GameDataWriter w;
  gamedata::SoundListSpec sounds;
  sounds.sounds = {{}, {"snd", 100, "f.ogg", 0.5f, 2, 7, 1.5f}};
  sounds.absent = {true, false};
  gamedata::WriteSounds(w, sounds);
  const std::vector<uint8_t> file = w.Finish();
  ASSERT_EQ(std::memcmp(file.data() + 8, "SOND", 4), 0);
  EXPECT_EQ(Word(file, 16), 2u);
  EXPECT_EQ(Word(file, 20), 0u);
  ASSERT_EQ(Word(file, 24), 28u) << "the record right after the list";
  float gain = 0, duration = 0;
  std::memcpy(&gain, file.data() + 28 + 20, 4);
  std::memcpy(&duration, file.data() + 28 + 36, 4);
  EXPECT_EQ(Word(file, 28 + 4), 100u);
  EXPECT_EQ(gain, 0.5f);
  EXPECT_EQ(Word(file, 28 + 28), 2u);
  EXPECT_EQ(Word(file, 28 + 32), 7u);
  EXPECT_EQ(duration, 1.5f);
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(file.data() + Word(file, 28)), "snd"), 0);
  EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(file.data() + Word(file, 28 + 12)), "f.ogg"), 0);
}

}  // namespace
