// Asset tags: the TAGS chunk read back as the game data writer makes it,
// adding, removing and asking for tags, and the searches by tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/ChunkLoaders.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Tags/TagManager.h"
#include "tools/gamedata/TagsWriter.h"

namespace {

constexpr int kSprite = 1;
constexpr int kSound = 2;

// The kind takes the top byte and the index the low 24 bits: Key(kSound, 4) is 0x02000004. Nothing
// is masked, so an index of 1 << 24 or more would spill into the kind.
int Key(int kind, int index) { return (kind << 24) | index; }

// The tag tables belong to CTagManager rather than to a test object, so they are reset on both
// sides of each test. The image pointer is cleared in TearDown() because m_image, the buffer it
// names, is destroyed with the fixture.
class TagManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { CTagManager::Reset(); }
  void TearDown() override {
    CTagManager::Reset();
    Wad_SetImage(nullptr, 0);
  }

  // Writes the chunk, makes the file the image and loads the chunk through
  // its registered loader.
  ChunkResult Load(const gamedata::TagsSpec& spec) {
    // The chunk header starts 8 bytes into the finished file: its tag at 8, its length at 12, its
    // contents at 16. The loader is handed the contents and length, plus the start of the file.
    gamedata::GameDataWriter writer;
    gamedata::WriteTags(writer, spec);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    Tags_Init();
    uint8_t* chunk = m_image.data() + 8;
    EXPECT_EQ(ReadU32LE(chunk), ChunkTag("TAGS"));
    return FindChunkLoader(ChunkTag("TAGS"))(chunk + 8, ReadU32LE(chunk + 4), m_image.data());
  }

  // A missing list comes back as the one text "(none)", so tests can tell an asset without a list
  // from one whose list is empty.
  static std::vector<std::string> TagsOf(int index, int kind) {
    std::vector<std::string> texts;
    const STagList* list = CTagManager::GetTags(index, kind);
    if (list == nullptr) return {"(none)"};
    for (int i = 0; i < list->count; ++i) texts.push_back(list->tags[i]);
    return texts;
  }

  // The returned array belongs to the caller and is released after copying. Sorting keeps the
  // tests independent of the search order, while repeated ids stay in the result.
  static std::vector<int> Ids(std::vector<const char*> texts, int kind) {
    int found = 0;
    int* ids = CTagManager::FindAssetsIds(texts.data(), kind, int(texts.size()), &found);
    std::vector<int> out(ids, ids + found);
    QJ_MEM_FREE(ids);
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<uint8_t> m_image;
};

// The small numbers are positions in spec.tags, so {2, 0} means "loud" then "enemy". Index 4 is
// used by both a sprite and a sound, which shows whether kinds are kept apart.
gamedata::TagsSpec ThreeAssets() {
  gamedata::TagsSpec spec;
  spec.tags = {"enemy", "boss", "loud"};
  spec.assets = {{Key(kSprite, 4), {0, 1}}, {Key(kSprite, 7), {0}}, {Key(kSound, 4), {2, 0}}};
  return spec;
}

TEST_F(TagManagerTest, TheChunkGivesEachAssetItsTags) {
  ASSERT_EQ(Load(ThreeAssets()), ChunkResult::Loaded);
  EXPECT_EQ(TagsOf(4, kSprite), (std::vector<std::string>{"enemy", "boss"}));
  EXPECT_EQ(TagsOf(4, kSound), (std::vector<std::string>{"loud", "enemy"}));
  EXPECT_EQ(TagsOf(5, kSprite), (std::vector<std::string>{"(none)"}));
  // One canonical pointer per text, whichever asset names it.
  EXPECT_EQ(CTagManager::GetTags(4, kSprite)->tags[0], CTagManager::GetTags(7, kSprite)->tags[0]);

  EXPECT_EQ(Ids({"enemy"}, kSprite), (std::vector<int>{4, 7}));
  EXPECT_EQ(Ids({"enemy"}, -1), (std::vector<int>{4, 4, 7}));  // every kind
  // One matching tag is enough: sprite 4 has "boss" and sound 4 has "loud". Ids carry no kind, so
  // the two assets both appear as 4.
  EXPECT_EQ(Ids({"boss", "loud"}, -1), (std::vector<int>{4, 4}));
  EXPECT_EQ(Ids({"unheard of"}, -1), (std::vector<int>{}));
}

TEST_F(TagManagerTest, AnotherVersionLeavesEveryQueryEmpty) {
  gamedata::TagsSpec spec = ThreeAssets();
  // The rest of the chunk stays valid, so the version alone must cause the refusal.
  spec.version = 2;
  EXPECT_EQ(Load(spec), ChunkResult::Refused);
  EXPECT_EQ(TagsOf(4, kSprite), (std::vector<std::string>{"(none)"}));
  EXPECT_EQ(Ids({"enemy"}, -1), (std::vector<int>{}));
}

TEST_F(TagManagerTest, OffsetsOutsideTheFileAreRefusedAsMalformed) {
  gamedata::TagsSpec spec = ThreeAssets();
  gamedata::GameDataWriter writer;
  gamedata::WriteTags(writer, spec);
  m_image = writer.Finish();
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  // Tags_Load() is called directly here, so the offsets are worked out by hand: contents at 16,
  // length at 12.
  uint8_t* chunk = m_image.data() + 16;
  const uint32_t length = ReadU32LE(m_image.data() + 12);
  struct Case {
    const char* name;
    // Counted in 32-bit words from the start of the chunk's contents; word 6 is tied to the three
    // tags that ThreeAssets() lists.
    uint32_t word;
    uint32_t value;
  };
  const Case cases[] = {
      {"tag count past the chunk", 1, 1000},
      {"tag text outside the file", 2, 0xFFFFFF00},
      {"asset record outside the file", 6, 0xFFFFFF00},
  };
  const std::vector<uint8_t> original = m_image;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the undamaged bytes, so just one word is wrong at a time. The chunk
    // pointer and the image are taken again because assigning to the vector may move its buffer.
    m_image = original;
    chunk = m_image.data() + 16;
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    WriteU32LE(chunk + c.word * 4, c.value);
    EXPECT_FALSE(Tags_Load(chunk, length, m_image.data()));
    // Sprite 4 is the first asset, so a refused chunk must not leave even its earliest record
    // behind.
    EXPECT_EQ(CTagManager::GetTags(4, kSprite), nullptr);
  }
}

TEST_F(TagManagerTest, AddingRemovingAndAsking) {
  // A text repeated within one call is stored once. The result tells whether the list changed, so
  // adding "red" a second time gives false.
  const char* twice[] = {"red", "red"};
  EXPECT_TRUE(CTagManager::AddTags(3, kSprite, twice, 2));
  EXPECT_EQ(TagsOf(3, kSprite), (std::vector<std::string>{"red"}));
  const char* again[] = {"red"};
  EXPECT_FALSE(CTagManager::AddTags(3, kSprite, again, 1));
  EXPECT_FALSE(CTagManager::AddTags(-1, kSprite, again, 1));

  const char* unknown[] = {"never named"};
  EXPECT_FALSE(CTagManager::RemoveTags(3, kSprite, unknown, 1));
  EXPECT_EQ(TagsOf(3, kSprite), (std::vector<std::string>{"red"}));

  // The count passed is 0; the single null is there because C++ has no empty arrays.
  const char* none[] = {nullptr};
  EXPECT_TRUE(CTagManager::AssetHasTags(3, kSprite, none, 0, true));    // all of nothing
  EXPECT_FALSE(CTagManager::AssetHasTags(3, kSprite, none, 0, false));  // any of nothing
  EXPECT_FALSE(CTagManager::AssetHasTags(9, kSprite, none, 0, true));   // no list at all
  const char* redAndBlue[] = {"red", "blue"};
  EXPECT_FALSE(CTagManager::AssetHasTags(3, kSprite, redAndBlue, 2, true));
  EXPECT_TRUE(CTagManager::AssetHasTags(3, kSprite, redAndBlue, 2, false));

  EXPECT_TRUE(CTagManager::RemoveAllTags(3, kSprite));
  EXPECT_EQ(TagsOf(3, kSprite), (std::vector<std::string>{}));  // empty, not missing
  // Sprite 8 never had a list, so there is nothing to empty and the call reports false.
  EXPECT_FALSE(CTagManager::RemoveAllTags(8, kSprite));

  const char* three[] = {"a", "b", "c"};
  CTagManager::AddTags(1, kSound, three, 3);
  const char* first[] = {"a"};
  EXPECT_TRUE(CTagManager::RemoveTags(1, kSound, first, 1));
  EXPECT_EQ(TagsOf(1, kSound), (std::vector<std::string>{"c", "b"}));  // the last moves into the gap
}

}  // namespace
