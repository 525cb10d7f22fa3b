/*
 * Checks the colour word helpers, the BMP builder and the PNG writer. BMP output is compared byte
 * for byte with a golden file, while PNG output is decoded again through libpng's own reader and
 * compared as pixels. WritePNG32 resolves names inside the save directory, so its tests run in a
 * fixture that points LoadSave at a temporary folder. PNG_Encode32 works in memory, and its
 * failures are told apart by the console line each one prints.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ColourConversions.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/IO/LoadSave.h"
#include "tests/common/graphics/CapturedConsole.h"

namespace {

namespace fs = std::filesystem;

TEST(ColourConversions, MergeRoundsEachChannelHalfToEvenAndDropsTheTopByte) {
  // In the last row red falls from 255 to 191.25 and green rises to 63.75, giving 0xBF and 0x40.
  // The two halves, 127.5 and 126.5, both go to the even neighbour, which plain rounding up would
  // not do.
  struct Case {
    uint32_t c1, c2;
    float t;
    uint32_t merged;
  } cases[] = {
      {0x000000, 0x0000FF, 0.5f, 0x000080},      // 127.5 -> 128
      {0x000000, 0x0000FD, 0.5f, 0x00007E},      // 126.5 -> 126
      {0xFF123456, 0x00000000, 0.0f, 0x123456},  // c1 without its top byte
      {0x102030, 0x302010, 1.0f, 0x302010},     {0x0000FF, 0x00FF00, 0.25f, 0x004000 | 0xBF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.c1) + " " + std::to_string(c.c2) + " " + std::to_string(c.t));
    EXPECT_EQ(GR_Color_Merge(c.c1, c.c2, c.t), c.merged);
  }
}

TEST(ColourConversions, WordsAndAlpha) {
  // 0.5 * 255 = 127.5 is cut to 127 here, unlike in the colour merge, which rounds. Values outside
  // 0 to 1 are clamped and NaN becomes 0.
  EXPECT_EQ(ConvertAlpha(0.5f), 127);
  EXPECT_EQ(ConvertAlpha(1.5f), 255);
  EXPECT_EQ(ConvertAlpha(-2.0f), 0);
  EXPECT_EQ(ConvertAlpha(std::nanf("")), 0);
  // Red lands in bits 16-23 for the channel form, bits 0-7 for the script colour.
  EXPECT_EQ(GR_RGBA_To_D3DColor(255, 0, 0, 255), 0xFFFF0000u);
  EXPECT_EQ(GR_Color_To_D3DColor(255, 255), 0xFF0000FFu);
  // Each channel keeps only its low eight bits and is not clamped: 0x1FF and -1 become 0xFF, 0x100
  // becomes 0.
  EXPECT_EQ(GR_RGBA_To_D3DColor(0x1FF, -1, 0x100, 0x80), 0x80FFFF00u);
  EXPECT_EQ(GR_D3DColor_Change_Alpha(0x12345678, 0x9A), 0x9A345678u);
  EXPECT_EQ(GR_D3DColor_To_Color(0x12345678), 0x12345678u);
}

// A file that cannot be opened gives an empty vector rather than an error, so callers have to
// check for that where it matters.
std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ImageWriters, BmpOfThreeByTwoMatchesItsGoldenFile) {
  const std::string golden = std::string(RUNNER_TEST_DATA_DIR) + "/graphics/bmp_3x2_stride4.bmp";
  const std::vector<uint8_t> expected = ReadWhole(golden);
  ASSERT_FALSE(expected.empty()) << "missing golden file " << golden;
  std::vector<uint8_t> pixels;
  for (int i = 1; i <= 24; ++i) pixels.push_back(uint8_t(i));
  int size = 0;
  uint8_t* file = CreateBMP(pixels.data(), 3, 2, &size, 4);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(file, file + size), expected);
  // The buffer belongs to the caller and comes from the memory manager, so it is released with
  // QJ_MEM_FREE.
  QJ_MEM_FREE(file);

  EXPECT_EQ(CreateBMP(pixels.data(), -1, 2, &size, 4), nullptr);
  EXPECT_EQ(size, 0);
  // 70000 * 70000 * 4 is about 19.6 billion bytes. The size has to be refused before any pixel is
  // read, as the buffer holds only 24 bytes.
  EXPECT_EQ(CreateBMP(pixels.data(), 70000, 70000, &size, 4), nullptr);  // past 2 GB
}

// Decodes a PNG with libpng's own reader into RGBA rows.
bool DecodePng(const std::vector<uint8_t>& file, int& width, int& height, std::vector<uint8_t>& rgba) {
  // libpng requires the structure to be zeroed and its version set before reading begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  // The format must be chosen after the header is read and before the size is computed, because
  // PNG_IMAGE_SIZE depends on it. The row stride of 0 passed below means tightly packed rows.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  width = int(image.width);
  height = int(image.height);
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

// The fixed starting state makes every run produce the same bytes. The top byte of the state is
// used because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Noise(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  uint32_t state = 12345;
  for (uint8_t& byte : pixels) {
    state = state * 1664525u + 1013904223u;
    byte = uint8_t(state >> 24);
  }
  return pixels;
}

// Gives each test its own save and bundle directories. Only the bundle folder is created; the save
// folder is left for the writer to make. TearDown resets both settings, which are global, so that
// later tests do not point at a deleted folder.
struct SaveAreaFixture : ::testing::Test {
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/png_writer_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    folder = root / "save";
    fs::create_directories(root / "bundle");
    LoadSave::SetBundleDirectory((root / "bundle").string());
    LoadSave::SetSaveDirectory(folder.string());
  }
  void TearDown() override {
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    fs::remove_all(root);
  }
  fs::path root;
  fs::path folder;
};

using PngWriter = SaveAreaFixture;

TEST_F(PngWriter, WritesIntoMissingFoldersAndDecodesBackEqual) {
  const std::vector<uint8_t> pixels = Noise(5, 3);
  ASSERT_TRUE(WritePNG32("shots/day one/picture.png", pixels.data(), 5, 3));
  const fs::path written = folder / "shots" / "day one" / "picture.png";
  ASSERT_TRUE(fs::exists(written));
  int width = 0, height = 0;
  std::vector<uint8_t> decoded;
  ASSERT_TRUE(DecodePng(ReadWhole(written.string()), width, height, decoded));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(decoded, pixels);
}

TEST_F(PngWriter, FailedEncodeLeavesAnExistingFileAlone) {
  const std::vector<uint8_t> pixels = Noise(2, 2);
  ASSERT_TRUE(WritePNG32("kept.png", pixels.data(), 2, 2));
  const std::vector<uint8_t> before = ReadWhole((folder / "kept.png").string());
  CapturedConsole console;
  EXPECT_FALSE(WritePNG32("kept.png", pixels.data(), 0, 2));  // no width: the header fails
  EXPECT_EQ(console.lines, std::vector<std::string>{"[write_png_file] Error during writing header\n"});
  EXPECT_EQ(ReadWhole((folder / "kept.png").string()), before);

  // A name outside the save area is refused before anything is encoded.
  EXPECT_FALSE(WritePNG32((root / "elsewhere.png").c_str(), pixels.data(), 2, 2));
  EXPECT_FALSE(fs::exists(root / "elsewhere.png"));

  // A folder where the file should be: the write itself fails.
  fs::create_directories(folder / "taken.png");
  EXPECT_FALSE(WritePNG32("taken.png", pixels.data(), 2, 2));
}

TEST(PngEncode, EachFailingStageNamesItself) {
  const std::vector<uint8_t> small = Noise(2, 2);
  const std::vector<uint8_t> large =
      Noise(64, 64);  // incompressible: image data leaves while rows are written
  // The complete encoding supplies the length from which the last case subtracts one byte.
  std::vector<uint8_t> whole;
  ASSERT_TRUE(PNG_Encode32(whole, small.data(), 2, 2));
  struct Case {
    const char* what;
    const std::vector<uint8_t>* pixels;
    int width;
    PngEncodeFaults faults;
    const char* line;
  } cases[] = {
      {"an old library version",
       &small,
       2,
       {"1.4.19", -1, -1},
       "[write_png_file] png_create_write_struct failed\n"},
      {"no memory for the info",
       &small,
       2,
       {nullptr, 1, -1},
       "[write_png_file] png_create_info_struct failed\n"},
      {"no width", &small, 0, {}, "[write_png_file] Error during writing header\n"},
      {"output fails at once", &small, 2, {nullptr, -1, 0}, "[write_png_file] Error during writing header\n"},
      {"output fails in the rows",
       &large,
       64,
       {nullptr, -1, 40},
       "[write_png_file] Error during writing bytes"},
      {"output fails at the end",
       &small,
       2,
       {nullptr, -1, long(whole.size()) - 1},
       "[write_png_file] Error during end of write"},
  };
  // Each case makes one stage fail. The last fault value is the number of output bytes accepted,
  // with -1 for no limit: 0 stops the header, 40 gets past the 8-byte signature and the 25-byte
  // IHDR chunk and fails in the image data, and one less than the full length fails only at the
  // end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedConsole console;
    std::vector<uint8_t> out;
    // The height stays 2 when the width is 0, so the width alone is what the header check rejects.
    EXPECT_FALSE(PNG_Encode32(out, c.pixels->data(), c.width, c.width == 0 ? 2 : c.width, c.faults));
    EXPECT_EQ(console.lines, std::vector<std::string>{c.line});
  }
}

}  // namespace
