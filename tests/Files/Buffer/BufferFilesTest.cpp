// Saving and loading buffer ranges through the file seam, and the header probe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/IO/LoadSave.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own temporary tree with a bundle folder to load from and a save folder to
// write to. root_ itself belongs to neither, so files placed directly in it must stay out of
// reach.
class BufferFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in it with the name it made.
    char pattern[] = "/tmp/buffer_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Only the bundle folder is created; the save folder is left for the first write to make.
    fs::create_directories(root_ / "bundle");
    LoadSave::SetBundleDirectory((root_ / "bundle").string());
    LoadSave::SetSaveDirectory((root_ / "save").string());
  }
  void TearDown() override {
    // The directories are static settings that outlive the fixture, so they are reset before the
    // tree they name is removed.
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    fs::remove_all(root_);
  }
  void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the next step opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A missing file also reads as an empty text, so an expected empty file needs a separate check
  // that it exists.
  std::string Get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
};

std::string Bytes(const IBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Size()));
}

TEST_F(BufferFiles, SaveWritesTheUsedRangeIntoTheSaveArea) {
  Buffer_Standard buffer(16, eBuffer_Format_Fixed, 1);
  buffer.Write("abcdef", 1, 6);
  EXPECT_TRUE(buffer.Save("dir/sub/out.bin", 2, -1));  // missing folders are made
  EXPECT_EQ(Get(root_ / "save/dir/sub/out.bin"), "cdef");
  // Offset -3 clamps to 0 and size 100 to the 6 used bytes.
  EXPECT_TRUE(buffer.Save("whole.bin", -3, 100));
  EXPECT_EQ(Get(root_ / "save/whole.bin"), "abcdef");

  Buffer_Standard unused(16, eBuffer_Format_Fixed, 1);
  EXPECT_TRUE(unused.Save("empty.bin", 0, -1));
  EXPECT_TRUE(fs::exists(root_ / "save/empty.bin"));
  EXPECT_EQ(fs::file_size(root_ / "save/empty.bin"), 0u);
}

TEST_F(BufferFiles, NamesCannotLeaveTheirFolder) {
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 1);
  buffer.Write("abcd", 1, 4);
  EXPECT_FALSE(buffer.Save("../escaped.bin", 0, -1));
  // Goes down one folder and up two, so it ends above the save folder although it starts inside.
  EXPECT_FALSE(buffer.Save("a/../../escaped.bin", 0, -1));
  EXPECT_FALSE(buffer.Save("/tmp/escaped.bin", 0, -1));
  EXPECT_FALSE(fs::exists(root_ / "escaped.bin"));
  EXPECT_TRUE(buffer.Save((root_ / "save/inside.bin").c_str(), 0, -1));  // a full path inside is fine

  // The file exists and is ../secret.bin from both the save folder and the bundle, so a false
  // result means refusal rather than absence.
  Put(root_ / "secret.bin", "secret");
  Buffer_Standard target(8, eBuffer_Format_Grow, 1);
  EXPECT_FALSE(target.Load("../secret.bin", 0, -1, 0));
}

TEST_F(BufferFiles, SymbolicLinksAreJudgedByWhereTheyLead) {
  Buffer_Standard buffer(4, eBuffer_Format_Fixed, 1);
  buffer.Write("abcd", 1, 4);
  Put(root_ / "secret.bin", "secret");
  fs::create_directories(root_ / "outside");
  fs::create_directories(root_ / "save/real");
  fs::create_directory_symlink(root_ / "outside", root_ / "save/out");
  fs::create_symlink(root_ / "secret.bin", root_ / "save/link.bin");
  // The target does not exist yet, so a write that followed the link would create it; a check that
  // looks only at existing targets would miss this.
  fs::create_symlink(root_ / "created.bin", root_ / "save/dangling.bin");
  fs::create_directory_symlink(root_ / "save/real", root_ / "save/alias");
  fs::create_symlink(root_ / "secret.bin", root_ / "bundle/link.bin");

  EXPECT_FALSE(buffer.Save("out/x.bin", 0, -1));
  EXPECT_FALSE(buffer.Save("link.bin", 0, -1));
  EXPECT_FALSE(buffer.Save("dangling.bin", 0, -1));
  // By its spelling the full path lies in the save folder, but the link takes it elsewhere.
  EXPECT_FALSE(buffer.Save((root_ / "save/out/x.bin").c_str(), 0, -1));
  EXPECT_TRUE(fs::is_empty(root_ / "outside"));
  EXPECT_FALSE(fs::exists(root_ / "created.bin"));
  EXPECT_EQ(Get(root_ / "secret.bin"), "secret");

  Buffer_Standard target(8, eBuffer_Format_Grow, 1);
  EXPECT_FALSE(target.Load("link.bin", 0, -1, 0));  // neither through the save area nor the bundle

  // A link that stays inside the folder is an ordinary path.
  EXPECT_TRUE(buffer.Save("alias/in.bin", 0, -1));
  EXPECT_EQ(Get(root_ / "save/real/in.bin"), "abcd");
}

TEST_F(BufferFiles, LoadPrefersTheSaveAreaThenTheBundle) {
  Put(root_ / "bundle/data.bin", "bundle");
  Buffer_Standard grow(2, eBuffer_Format_Grow, 1);
  // With nothing in the save area the bundle copy is used; 6 bytes at offset 1 grow the buffer to
  // 7.
  EXPECT_TRUE(grow.Load("data.bin", 0, -1, 1));
  EXPECT_EQ(Bytes(grow), std::string("\0bundle", 7));

  Put(root_ / "save/data.bin", "saved!");
  Buffer_Standard fixed(4, eBuffer_Format_Fixed, 1);
  // The numbers are file offset, size and destination offset: bytes 2 to 4 of "saved!" are "ved",
  // and the fourth buffer byte stays zero.
  EXPECT_TRUE(fixed.Load("data.bin", 2, 3, 0));
  EXPECT_EQ(Bytes(fixed), std::string("ved\0", 4));
  EXPECT_EQ(fixed.Position(), 0);

  Put(root_ / "bundle/empty.bin", "");
  EXPECT_TRUE(fixed.Load("empty.bin", 0, -1, 0));  // nothing to copy is still a load
  EXPECT_FALSE(fixed.Load("missing.bin", 0, -1, 0));
  EXPECT_FALSE(fixed.Load("http://example.com/data.bin", 0, -1, 0));
  EXPECT_FALSE(fixed.Load("https://example.com/data.bin", 0, -1, 0));
  EXPECT_FALSE(fixed.Load(nullptr, 0, -1, 0));
}

TEST_F(BufferFiles, InMemoryFormsFollowTheSameRules) {
  Buffer_Standard wrap(4, eBuffer_Format_Wrap, 1);
  std::memcpy(wrap.Data(), "abcd", 4);
  char* data = nullptr;
  int length = 0;
  // The final true takes the whole size instead of the used part, which is still empty after a
  // direct memcpy. Six bytes from offset 3 of "abcd" wrap to "dabcda".
  ASSERT_TRUE(wrap.SaveToFileInMemory(&data, &length, 3, 6, true));
  EXPECT_EQ(std::string(data, static_cast<size_t>(length)), "dabcda");
  MemoryManager::Free(data);
  ASSERT_TRUE(wrap.SaveToFileInMemory(&data, &length, 0, -1, false));  // used part: empty
  EXPECT_EQ(length, 0);
  MemoryManager::Free(data);
  EXPECT_FALSE(wrap.SaveToFileInMemory(nullptr, &length, 0, -1, false));

  // 'x' goes to offset 3, then 'y' and 'z' wrap to 0 and 1, leaving 'c' at 2.
  EXPECT_TRUE(wrap.LoadFromFileInMemory("xyz", 3, 0, -1, 3));
  EXPECT_EQ(Bytes(wrap), "yzcx");
  EXPECT_FALSE(wrap.LoadFromFileInMemory(nullptr, 3, 0, -1, 0));
}

TEST_F(BufferFiles, HeaderProbeNeedsMagicAndVersionOne) {
  // 4 bytes of magic, a version word, three reserved words and 7 payload bytes make 27; the length
  // is explicit because of the zeros.
  const std::string header("BUFF\x01\0\0\0\x0a\0\0\0\x0b\0\0\0\x0c\0\0\0payload", 27);
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"good.bin", header, true},
      {"version2.bin", std::string("BUFF\x02\0\0\0", 8) + std::string(12, '\0'), false},
      {"magic.bin", std::string("BUFX\x01\0\0\0", 8) + std::string(12, '\0'), false},
      {"short.bin", std::string("BUFF\x01\0\0\0", 8), true},  // trailing words read as zero
      {"tiny.bin", "BUFF", false},
  };
  for (const Case& c : cases) {
    Put(root_ / "bundle" / c.name, c.bytes);
    BufferFileHeader parsed{};
    parsed.reserved[0] = 99;
    EXPECT_EQ(IBuffer::GetBufferFileHeader(c.name, parsed), c.accepted) << c.name;
  }
  BufferFileHeader parsed{};
  ASSERT_TRUE(IBuffer::GetBufferFileHeader("good.bin", parsed));
  EXPECT_EQ(parsed.magic, kBufferFileMagic);
  EXPECT_EQ(parsed.version, 1u);
  EXPECT_EQ(parsed.reserved[2], 0x0cu);
  // parsed still holds 0x0a from good.bin, so the 0 below shows that absent words are written as
  // zero and not skipped.
  ASSERT_TRUE(IBuffer::GetBufferFileHeader("short.bin", parsed));
  EXPECT_EQ(parsed.reserved[0], 0u);
  EXPECT_FALSE(IBuffer::GetBufferFileHeader("https://host/good.bin", parsed));
  EXPECT_FALSE(IBuffer::GetBufferFileHeader("none.bin", parsed));

  // "BUFF" 01000000 0A000000 0B000000 0C000000 in Base64.
  EXPECT_TRUE(IBuffer::GetBufferFileHeaderFromBase64("QlVGRgEAAAAKAAAACwAAAAwAAAA=", parsed));
  EXPECT_EQ(parsed.reserved[1], 0x0bu);
  EXPECT_FALSE(IBuffer::GetBufferFileHeaderFromBase64("QlVGRgIAAAA=", parsed));  // version 2
  // Decodes to "BUF", three bytes, which is too short even for the magic.
  EXPECT_FALSE(IBuffer::GetBufferFileHeaderFromBase64("QlVG", parsed));
  EXPECT_FALSE(IBuffer::GetBufferFileHeaderFromBase64(nullptr, parsed));
}

// The road a content table takes: a deciphered, compressed file is loaded,
// transformed byte by byte with peeks and pokes, inflated and read as text.
TEST_F(BufferFiles, ContentTableRoad) {
  const std::string json = "{\"items\":[1,2,3],\"name\":\"sword\"}";
  Buffer_Standard plain(static_cast<int>(json.size()), eBuffer_Format_Fixed, 1);
  // Stored without a terminator, so the final ReadString has to stop at the end of the buffer.
  plain.Write(json.c_str(), 1, json.size());
  unsigned int packedLength = 0;
  unsigned char* packed = plain.Compress(0, -1, packedLength);
  ASSERT_NE(packed, nullptr);
  std::string stored(reinterpret_cast<char*>(packed), packedLength);
  MemoryManager::Free(packed);
  // XOR with the same byte is its own inverse, so the loop after loading restores the compressed
  // bytes.
  for (char& ch : stored) ch = static_cast<char>(ch ^ 0x5C);
  Put(root_ / "bundle/content.dat", stored);

  Buffer_Standard loaded(1, eBuffer_Format_Grow, 1);
  ASSERT_TRUE(loaded.Load("content.dat", 0, -1, 0));
  // The loop and Decompress both go by the used size, so Load must have set it to the file's
  // length.
  ASSERT_EQ(loaded.UsedSize(), static_cast<int>(stored.size()));
  for (int i = 0; i < loaded.UsedSize(); ++i) {
    BufferScalar byte;
    loaded.PeekScalar(i, eBuffer_U8, byte);
    loaded.PokeScalar(i, eBuffer_U8, BufferScalar::Integer(byte.integer ^ 0x5C));
  }
  unsigned int length = 0;
  unsigned char* inflated = loaded.Decompress(length);
  ASSERT_NE(inflated, nullptr);
  // text takes over the inflated block; what ReadString returns is a separate block that the test
  // frees.
  Buffer_Standard text(inflated, static_cast<int>(length), eBuffer_Format_Fixed, 1, true);
  char* read = text.ReadString();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(read), json);
  MemoryManager::Free(read);
}

}  // namespace
