// The texture-group and embedded-image chunks as written by the data-file
// writer, read in place; damaged offsets, counts and lists leave nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/PageFileName.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "tools/gamedata/TextureGroupWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The data and length of the first chunk with `tag`.
uint8_t* FindChunk(Bytes& file, const char* tag, uint32_t& length) {
  // The file begins with 8 bytes before the first chunk, and each chunk is a 4-byte tag, a 4-byte
  // length and that many bytes of data. A chunk at 8 with 16 bytes of data is thus followed by one
  // at 32.
  for (size_t at = 8; at + 8 <= file.size(); at += 8 + ReadU32LE(&file[at + 4])) {
    if (std::memcmp(&file[at], tag, 4) != 0) continue;
    length = ReadU32LE(&file[at + 4]);
    return &file[at + 8];
  }
  // length is left untouched here, so a caller must check the pointer before using it.
  return nullptr;
}

class TextureGroupChunkTest : public ::testing::Test {
 protected:
  // What the loaders keep points into the bytes of a test's local file, which is already gone when
  // this runs, so every global that could still refer to it is dropped.
  void TearDown() override {
    TextureGroupInfo_Reset();
    EmbeddedImages_Reset();
    g_pFallbackTexture = nullptr;
    Wad_SetImage(nullptr, 0);
  }

  // Two groups and three embedded images over two page entries.
  Bytes Write(int32_t groupVersion = 1) {
    gamedata::GameDataWriter w;
    std::vector<gamedata::Label> entries;
    gamedata::PageEntrySpec first{1, 2, 3, 4, 0, 0, 3, 4, 3, 4, 0};
    gamedata::PageEntrySpec second{5, 6, 7, 8, 0, 0, 7, 8, 7, 8, 0};
    // Must come before the embedded images are written, since it fills in the labels by which they
    // refer to the page entries.
    gamedata::WritePageEntries(w, {first, second}, &entries);
    // The lists stand in the order textures, sprites, fonts, tilesets; an empty one is still
    // written and reads back with a count of 0.
    gamedata::TextureGroupSpec level{"Level1", "gfx", ".png", kTextureGroupDynamic, {0, 2}, {5}, {}, {1, 3}};
    gamedata::TextureGroupSpec base{"Default", "", "", kTextureGroupDefault, {1}, {}, {4}, {}};
    gamedata::WriteTextureGroups(w, {level, base}, groupVersion);
    gamedata::WriteEmbeddedImages(
        w,
        {{"shape_spark", entries[0]}, {"fallbacktexture", entries[1]}, {"fallbacktexture_big", entries[0]}});
    return w.Finish();
  }

  // Points the reader at this file before loading and clears the last problem, so that any problem
  // text found afterwards comes from this load. The loader also gets the start of the file,
  // because offsets inside a chunk count from there and not from the chunk.
  ChunkResult Load(Bytes& file, const char* tag, ChunkLoader loader) {
    Wad_SetImage(file.data(), uint32_t(file.size()));
    Wad_ClearProblem();
    uint32_t length = 0;
    uint8_t* chunk = FindChunk(file, tag, length);
    EXPECT_NE(chunk, nullptr);
    return loader(chunk, length, file.data());
  }
};

TEST_F(TextureGroupChunkTest, GroupsKeepTheirTextsListsAndLoadTypes) {
  Bytes file = Write();
  ASSERT_EQ(Load(file, "TGIN", TextureGroupInfo_Load), ChunkResult::Loaded);
  ASSERT_EQ(TextureGroupInfo_Count(), 2);
  const TextureGroupInfo* level = TextureGroupInfo_GetFromIndex(0);
  EXPECT_STREQ(level->name, "Level1");
  EXPECT_STREQ(level->directory, "gfx");
  EXPECT_STREQ(level->extension, ".png");
  EXPECT_EQ(level->loadType, kTextureGroupDynamic);
  // A dynamic group starts out as not loaded, while the default group below counts as loaded from
  // the start.
  EXPECT_FALSE(level->loaded);
  EXPECT_EQ(level->textures, (std::vector<int>{0, 2}));
  ASSERT_EQ(level->spriteCount, 1);
  EXPECT_EQ(level->sprites[0], 5);
  EXPECT_EQ(level->fontCount, 0);
  ASSERT_EQ(level->tilesetCount, 2);
  EXPECT_EQ(level->tilesets[1], 3);

  const TextureGroupInfo* base = TextureGroupInfo_GetFromIndex(1);
  // Empty texts come back as null, not as "", so users of these fields must allow for null.
  EXPECT_EQ(base->directory, nullptr);
  EXPECT_EQ(base->extension, nullptr);
  EXPECT_TRUE(base->loaded);
  ASSERT_EQ(base->fontCount, 1);
  EXPECT_EQ(base->fonts[0], 4);

  int index = -1;
  // Group names are matched without regard to case, unlike the names of embedded images.
  EXPECT_EQ(TextureGroupInfo_Find("LEVEL1", &index), level);
  EXPECT_EQ(index, 0);
}

TEST_F(TextureGroupChunkTest, ALaterVersionIsRefusedAndLeavesNoGroups) {
  Bytes file = Write(2);
  // Puts three groups in place first, so that a count of 0 shows that the refusal also removed the
  // old ones.
  TextureGroupInfo_Set(std::vector<TextureGroupInfo>(3));
  EXPECT_EQ(Load(file, "TGIN", TextureGroupInfo_Load), ChunkResult::Refused);
  EXPECT_EQ(TextureGroupInfo_Count(), 0);
}

// Each damage names the word it overwrites: (chunk, file) -> the word's address.
struct Damage {
  const char* what;
  std::function<uint8_t*(uint8_t* chunk, Bytes& file)> word;
  uint32_t value;
};

TEST_F(TextureGroupChunkTest, OffsetsCountsAndListsPastTheFileLeaveNoGroups) {
  // The chunk holds a version, the group count at byte 4 and then one record offset per group, so
  // byte 8 leads to the first record. In a record the name is at byte 0 and the texture, sprite
  // and font lists are at 16, 20 and 24; each list begins with its count.
  auto record = [](uint8_t* chunk, Bytes& file) { return file.data() + ReadU32LE(chunk + 8); };
  // Several values are chosen to wrap in 32 bits: a list of 0x3FFFFFFF numbers takes 4 + 4 x
  // 0x3FFFFFFF bytes, which is exactly 2^32 and would come out as 0. A bounds check that adds
  // before it compares would let these through.
  const std::vector<Damage> damages = {
      {"group count past the chunk", [](uint8_t* c, Bytes&) { return c + 4; }, 1000},
      {"record past the file", [](uint8_t* c, Bytes&) { return c + 8; }, 0xFFFFFFF0u},
      {"record offset 0", [](uint8_t* c, Bytes&) { return c + 12; }, 0},
      {"name past the file", [&](uint8_t* c, Bytes& f) { return record(c, f); }, 0x7FFFFFFFu},
      {"texture list offset 0", [&](uint8_t* c, Bytes& f) { return record(c, f) + 16; }, 0},
      {"font list past the file", [&](uint8_t* c, Bytes& f) { return record(c, f) + 24; }, 0xFFFFFFFEu},
      {"list count past the file",
       [&](uint8_t* c, Bytes& f) { return f.data() + ReadU32LE(record(c, f) + 16); }, 0x3FFFFFFFu},
      {"negative list count", [&](uint8_t* c, Bytes& f) { return f.data() + ReadU32LE(record(c, f) + 20); },
       0xFFFFFFFFu},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // Each case writes a new file, because the damage is done to its bytes in place.
    Bytes file = Write();
    uint32_t length;
    uint8_t* chunk = FindChunk(file, "TGIN", length);
    WriteU32LE(damage.word(chunk, file), damage.value);
    TextureGroupInfo_Set(std::vector<TextureGroupInfo>(3));
    EXPECT_EQ(Load(file, "TGIN", TextureGroupInfo_Load), ChunkResult::Malformed);
    EXPECT_EQ(TextureGroupInfo_Count(), 0);
    EXPECT_FALSE(Wad_Problem().text.empty());
  }
}

TEST_F(TextureGroupChunkTest, EmbeddedImagesAreFoundWholeOrByPartOfTheirName) {
  Bytes file = Write();
  ASSERT_EQ(Load(file, "EMBI", EmbeddedImages_Load), ChunkResult::Loaded);
  ASSERT_EQ(EmbeddedImage_Count(), 3);
  EXPECT_EQ(EmbeddedImage_Find("fallback", false), nullptr);
  // Two names contain "fallback", at index 1 and 2, and the lower index is returned.
  const EmbeddedImage* fallback = EmbeddedImage_Find("fallback", true);
  ASSERT_NE(fallback, nullptr);
  EXPECT_STREQ(fallback->name, "fallbacktexture");
  EXPECT_EQ(fallback->entry->x, 5);
  EXPECT_EQ(EmbeddedImage_Find("fallbacktexture_big", false), EmbeddedImage_Get(2));
  EXPECT_EQ(EmbeddedImage_Find("FallbackTexture", true), nullptr);  // names match byte-wise
  EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);

  SetupFallbackTexture();
  EXPECT_EQ(g_pFallbackTexture, fallback->entry);
  EmbeddedImages_Reset();
  // With no images left, the call sets the global to null instead of keeping the old pointer.
  SetupFallbackTexture();
  EXPECT_EQ(g_pFallbackTexture, nullptr);
}

TEST_F(TextureGroupChunkTest, DamagedEmbeddedImagesLeaveNone) {
  // After the version and the count come pairs of name and entry offsets from byte 8 on, so 12 is
  // the first image's entry and 16 the second's name. A count of 4 needs 8 + 4 x 8 = 40 bytes,
  // where three images take 32.
  const std::vector<Damage> damages = {
      {"version 2", [](uint8_t* c, Bytes&) { return c; }, 2},
      {"count past the chunk", [](uint8_t* c, Bytes&) { return c + 4; }, 4},
      {"name past the file", [](uint8_t* c, Bytes&) { return c + 16; }, 0xFFFFFFF0u},
      {"entry past the file", [](uint8_t* c, Bytes&) { return c + 12; }, 0xFFFFFFF0u},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    Bytes file = Write();
    // The undamaged file is loaded first, so the count of 0 below shows that a failed load also
    // drops the images already there.
    ASSERT_EQ(Load(file, "EMBI", EmbeddedImages_Load), ChunkResult::Loaded);
    uint32_t length;
    WriteU32LE(damage.word(FindChunk(file, "EMBI", length), file), damage.value);
    const ChunkResult result = Load(file, "EMBI", EmbeddedImages_Load);
    EXPECT_EQ(result, damage.value == 2 ? ChunkResult::Refused : ChunkResult::Malformed);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
  }
}

TEST_F(TextureGroupChunkTest, PageFilesAreNamedByGroupDirectoryAndExtension) {
  struct Case {
    const char *directory, *group, *extension;
    int groupPage, fileIndex;
    const char* name;
  };
  // An empty directory and a null one both leave out the slash. Without a group, the file index
  // names the page and not the page's number in its group: 3 is used here, not 4.
  for (const Case& c : std::vector<Case>{{"gfx", "Level1", ".png", 3, 9, "gfx/Level1_3.png"},
                                         {"", "Level1", ".png", 3, 9, "Level1_3.png"},
                                         {nullptr, "Level1", nullptr, 0, 9, "Level1_0"},
                                         {"gfx", nullptr, ".png", 4, 3, "texture_3.qjtex"}}) {
    SCOPED_TRACE(c.name);
    std::string name;
    EXPECT_TRUE(TexturePageFileName(c.directory, c.group, c.extension, c.groupPage, c.fileIndex, name));
    EXPECT_EQ(name, c.name);
  }
  // A name the runner would have cut names no file at all.
  const std::string longDirectory(kPageFileNameMax - 6, 'd');
  std::string name;
  EXPECT_TRUE(TexturePageFileName(longDirectory.c_str(), "g", ".p", 3, 0, name));  // + "/g_3.p"
  EXPECT_EQ(name.size(), kPageFileNameMax);
  EXPECT_FALSE(TexturePageFileName((longDirectory + "d").c_str(), "g", ".p", 3, 0, name));
}

}  // namespace
