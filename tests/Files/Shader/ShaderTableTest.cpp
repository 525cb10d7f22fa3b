/*
 * Writes shader chunks with the game-data writer, loads them through the registered SHDR loader
 * and checks the table that results. A fake compiler set by the fixture decides from the vertex
 * text whether a record compiles, so no graphics device is needed. The tests follow records from
 * spec to table, including empty slots, failed compiles and refused chunks, and one adds a record
 * directly. The table, the compiler and the loaded image are global, so the fixture sets them up
 * before a test and clears them after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Shader/ShaderSelection.h"
#include "ShaderTestSupport.h"
#include "common/graphics/CapturedConsole.h"

namespace {

// Joins the captured pieces without a separator, so a message is found even when it was printed in
// several parts.
std::string Joined(const CapturedConsole& console) {
  std::string text;
  for (const std::string& line : console.lines) text += line;
  return text;
}

class ShaderTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shader_Init();
    Shader_SetCompiler(FakeCompile);
  }
  // Runs before the members are destroyed, so the global image pointer is cleared while the bytes
  // owned by file still exist.
  void TearDown() override {
    Shader_Quit();
    Shader_SetCompiler(nullptr);
    Wad_SetImage(nullptr, 0);
  }

  // Source 2 is the text FakeCompile looks at: "ok" compiles, "log" fails with a text, and
  // anything else fails silently.
  static gamedata::ShaderSpec Spec(const char* name, const char* vertex) {
    gamedata::ShaderSpec spec;
    spec.name = name;
    spec.sources[2] = vertex;
    spec.sources[3] = "fragment";
    return spec;
  }

  CapturedConsole console;
  WrittenShaders file;
};

TEST_F(ShaderTableTest, RecordsRoundTripWithTheirTextsAttributesAndBlobs) {
  gamedata::ShaderListSpec spec;
  gamedata::ShaderSpec plain = Spec("sh_plain", "ok");
  plain.type = 3;
  // Index 2 is left alone because it must stay "ok" for the record to compile. The distinct
  // numbers would show sources stored in the wrong order.
  for (int i = 0; i < 8; ++i)
    if (i != 2) plain.sources[i] = "source " + std::to_string(i);
  // The empty middle name still counts: the loaded record has three attributes, with a null
  // pointer at index 1.
  plain.attributes = {"in_Position", "", "in_Colour"};
  gamedata::ShaderSpec versionZero = Spec("sh_v0", "ok");
  versionZero.type = 2;
  versionZero.versioned = true;
  gamedata::ShaderSpec withBlobs = Spec("sh_blobs", "ok");
  withBlobs.versioned = true;
  withBlobs.version = 2;
  withBlobs.blobs[0] = {1, 2, 3};
  withBlobs.blobs[3] = {9, 8, 7, 6, 5};
  spec.shaders = {plain, Spec("", "ok"), versionZero, withBlobs};
  // The second spec only fills its place in the list; the flag leaves slot 1 empty, while later
  // records keep the numbers 2 and 3.
  spec.absent = {false, true, false, false};
  file.Write(spec);
  ASSERT_EQ(file.Load(), ChunkResult::Loaded);

  ASSERT_EQ(g_ShaderTotal, 4);
  const Shader* a = GetShader(0);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name, "sh_plain");
  EXPECT_EQ(a->type, 3);
  EXPECT_STREQ(a->sources[0], "source 0");
  EXPECT_STREQ(a->sources[2], "ok");
  EXPECT_STREQ(a->sources[7], "source 7");
  ASSERT_EQ(a->attributeCount, 3);
  EXPECT_STREQ(a->attributeNames[0], "in_Position");
  EXPECT_EQ(a->attributeNames[1], nullptr);
  EXPECT_EQ(a->blobs[0], nullptr);
  EXPECT_EQ(a->errorText, nullptr);

  // An empty slot.
  EXPECT_FALSE(ShaderExists(1));
  // Three ways to have no shader give the same text: an empty slot, one past the last of four, and
  // a negative index.
  EXPECT_STREQ(Shader_Name(1), "<undefined>");
  EXPECT_STREQ(Shader_Name(4), "<undefined>");
  EXPECT_STREQ(Shader_Name(-1), "<undefined>");

  // Versioned with version 0: no blob words, the type without bit 31.
  const Shader* v0 = GetShader(2);
  EXPECT_EQ(v0->type, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v0->blobs[i], nullptr);

  const Shader* blobs = GetShader(3);
  // Blobs 0 and 3 have different sizes and a gap between them, so a size or pointer taken from the
  // wrong slot would show.
  ASSERT_EQ(blobs->blobSizes[0], 3u);
  EXPECT_EQ(std::vector<uint8_t>(blobs->blobs[0], blobs->blobs[0] + 3), withBlobs.blobs[0]);
  EXPECT_EQ(blobs->blobs[1], nullptr);
  ASSERT_EQ(blobs->blobSizes[3], 5u);
  EXPECT_EQ(std::vector<uint8_t>(blobs->blobs[3], blobs->blobs[3] + 5), withBlobs.blobs[3]);

  EXPECT_EQ(Shader_Find("sh_blobs"), 3);
  EXPECT_EQ(Shader_Find("sh_none"), -1);
  std::vector<int> listed;
  Shader_List(listed);
  // The list holds slot numbers, not positions, so the empty slot 1 is passed over and nothing is
  // renumbered.
  EXPECT_EQ(listed, (std::vector<int>{0, 2, 3}));
}

// Loads one shader first, so the zero at the end shows that the second load replaced the table and
// did not merely find it empty.
TEST_F(ShaderTableTest, ACountOfZeroEmptiesTheTable) {
  gamedata::ShaderListSpec spec;
  spec.shaders = {Spec("sh_a", "ok")};
  file.Write(spec);
  ASSERT_EQ(file.Load(), ChunkResult::Loaded);
  ASSERT_EQ(g_ShaderTotal, 1);
  WrittenShaders empty;
  empty.Write(gamedata::ShaderListSpec{});
  ASSERT_EQ(empty.Load(), ChunkResult::Loaded);
  EXPECT_EQ(g_ShaderTotal, 0);
  EXPECT_EQ(GetShader(0), nullptr);
}

TEST_F(ShaderTableTest, AFailedCompileKeepsTheShaderUnderItsName) {
  gamedata::ShaderListSpec spec;
  spec.shaders = {Spec("sh_silent", "bad"), Spec("sh_logged", "log"), Spec("sh_good", "ok")};
  file.Write(spec);
  ASSERT_EQ(file.Load(), ChunkResult::Loaded);

  const Shader* silent = GetShader(0);
  ASSERT_NE(silent, nullptr);
  EXPECT_STREQ(silent->name, "sh_silent");
  // FakeCompile left no text for this one, so the text seen here was supplied by the loading code.
  EXPECT_STREQ(silent->errorText, "Invalid shader");
  EXPECT_EQ(silent->programIndex, -1);
  // Zero here against -1 for the compiled shader below shows that a failed record never reaches
  // the look-ups.
  EXPECT_EQ(silent->baseTextureStage, 0);
  EXPECT_EQ(silent->uniforms[kSU_Matrices], 0);
  EXPECT_NE(Joined(console).find("Invalid shader (is it marked as incompatible type for this target?) "
                                 "\"sh_silent\":\n"),
            std::string::npos)
      << Joined(console);

  // The compiler's own text is kept, and no message is added for it.
  EXPECT_STREQ(GetShader(1)->errorText, "0:1(1): error: syntax error");
  EXPECT_EQ(Joined(console).find("\"sh_logged\""), std::string::npos);
  EXPECT_EQ(Shader_Find("sh_logged"), 1);

  // A compiled shader looked its stage and handles up (none without a device).
  EXPECT_EQ(GetShader(2)->errorText, nullptr);
  EXPECT_EQ(GetShader(2)->baseTextureStage, -1);
  for (int i = 0; i < kSU_Count; ++i) EXPECT_EQ(GetShader(2)->uniforms[i], -1) << i;
}

// Every offset is checked before anything is stored: a refused chunk leaves
// the table as it was.
TEST_F(ShaderTableTest, ChunksThatLeaveTheFileAreRefusedWholeAndChangeNothing) {
  // A case patches the chunk in place or shortens the length handed to the loader. The count is at
  // byte 0, the slot offsets at 4 and 8, and the first record at 12. Writing at byte 8 thus breaks
  // the second record while the first stays good, which tests that nothing is stored early.
  struct Case {
    const char* name;
    void (*spoil)(uint8_t* chunk, uint32_t* length);
  };
  // Words of the first record (it starts right after the two slot offsets).
  const Case cases[] = {
      {"count past the chunk", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk, 1000); }},
      {"no count", [](uint8_t*, uint32_t* length) { *length = 2; }},
      {"record past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 8, 0x7FFFFFF0); }},
      {"name past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12, 0x7FFFFFF0); }},
      {"source past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12 + 20, 0xFFFFFFF0); }},
      {"attribute count past the file",
       [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12 + 40, 0x3FFFFFFF); }},
      {"attribute name past the file",
       [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12 + 44, 0x7FFFFFF0); }},
      {"blob past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12 + 52, 0x7FFFFFF0); }},
      {"blob size past the file", [](uint8_t* chunk, uint32_t*) { WriteU32LE(chunk + 12 + 56, 0x7FFFFFF0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shader_Init();
    gamedata::ShaderListSpec before;
    before.shaders = {Spec("sh_kept", "ok")};
    WrittenShaders kept;
    kept.Write(before);
    ASSERT_EQ(kept.Load(), ChunkResult::Loaded);

    gamedata::ShaderListSpec spec;
    gamedata::ShaderSpec first = Spec("sh_a", "ok");
    // The attribute and the blob put the words to be spoiled at fixed places in the record:
    // attribute count at 40, its name at 44, blob offset at 52 and blob size at 56.
    first.attributes = {"in_Position"};
    first.versioned = true;
    first.version = 1;
    first.blobs[0] = {1, 2, 3, 4};
    spec.shaders = {first, Spec("sh_b", "ok")};
    file.Write(spec);
    uint32_t length = file.Length();
    c.spoil(file.Chunk(), &length);
    // Calls the loader directly because file.Load() would read the length from the file again and
    // lose a shortened one.
    EXPECT_EQ(FindChunkLoader(ChunkTag("SHDR"))(file.Chunk(), length, file.Image().data()),
              ChunkResult::Malformed);
    // One shader, not two, and still the old name: the refused chunk neither replaced nor extended
    // the table.
    ASSERT_EQ(g_ShaderTotal, 1);
    EXPECT_STREQ(Shader_Name(0), "sh_kept");
  }
}

// The last argument is the slot: asking for 2 in an empty table makes the total 3 and leaves slot
// 0 empty. The vertex text "log" would make FakeCompile set an error text, so a null errorText
// shows that it was not run.
TEST_F(ShaderTableTest, AddShaderBuildsARecordWithoutCompilingIt) {
  const char* sources[8] = {nullptr, nullptr, "log", "fragment"};
  const char* names[] = {"in_Position"};
  Shader* shader = AddShader("sh_added", 5, sources, nullptr, nullptr, 1, names, 2);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(g_ShaderTotal, 3);
  EXPECT_EQ(GetShader(2), shader);
  EXPECT_EQ(shader->errorText, nullptr);
  EXPECT_EQ(shader->programIndex, -1);
  EXPECT_STREQ(shader->attributeNames[0], "in_Position");
  EXPECT_FALSE(ShaderExists(0));
}

}  // namespace
