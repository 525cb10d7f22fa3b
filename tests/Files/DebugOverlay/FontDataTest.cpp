// Font data from scripts is looked at before the overlay's atlas reads it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/DebugOverlay/FontData.h"
#include "Files/DebugOverlay/ImGuiSetup.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// The tests here take a real TrueType file, damage copies of it in chosen places and check that
// DebugFont_LooksValid accepts only the intact one. A second test sends bytes that are no font
// through the queue that ActionFontInfo works off, and checks that the atlas still builds. A file
// that can't be opened reads as empty, which the size check in the first test turns into a
// failure.
std::vector<uint8_t> ReadFile(const char* path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(file);
  return bytes;
}

// Writes the highest byte first, the order font files use. The vector must already reach four
// bytes past at.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

TEST(DebugFontData, OnlyWholeFontImagesPass) {
  const std::vector<uint8_t> font = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_GT(font.size(), 1000u);
  std::vector<uint8_t> tablePastTheEnd = font;
  // The table records follow a 12-byte header, and a record's offset sits 8 bytes into it. The
  // table now starts inside the file, but any length above 4 carries it past the end, so checking
  // the start alone would not be enough.
  Put32(tablePastTheEnd, 12 + 8, uint32_t(font.size()) - 4);  // the first table's offset
  std::vector<uint8_t> otherTag = font;
  Put32(otherTag, 0, 0x12345678);
  std::vector<uint8_t> collection(16, 0);
  Put32(collection, 0, 0x74746366);  // "ttcf"
  Put32(collection, 8, 1);
  Put32(collection, 12, 16);  // its one font lies past the end
  std::vector<uint8_t> hugeCollection = collection;
  // A reader that trusted this count would run far past the 16 bytes, and the count times 4 bytes
  // per offset does not fit in 32 bits.
  Put32(hugeCollection, 8, 0xFFFFFFFF);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool valid;
  };
  const Case cases[] = {
      {"a TrueType font", font, true},
      {"cut in half", std::vector<uint8_t>(font.begin(), font.begin() + long(font.size() / 2)), false},
      {"cut inside its table directory", std::vector<uint8_t>(font.begin(), font.begin() + 40), false},
      {"a table past the end", tablePastTheEnd, false},
      {"another tag", otherTag, false},
      {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, false},
      {"a collection whose font is missing", collection, false},
      {"a collection claiming four billion fonts", hugeCollection, false},
      {"nothing", {}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DebugFont_LooksValid(c.bytes.data(), c.bytes.size()), c.valid) << c.name;
  EXPECT_FALSE(DebugFont_LooksValid(nullptr, 100));
}

TEST(DebugFontData, AQueuedFileThatIsNoFontIsDroppedAndTheAtlasKept) {
  ScopedRecordingGraphics graphics;
  ImGui_DoInit();
  // Static, so the bytes outlive the test, as only a pointer to them is handed over.
  static std::string s_notAFont(4096, 'x');
  const int sources = ImGui::GetIO().Fonts->ConfigData.Size;
  Debug_AddFont(s_notAFont.data(), int(s_notAFont.size()), 13, -1);
  ActionFontInfo();
  EXPECT_EQ(Debug_QueuedFontCount(), 0);
  EXPECT_LE(ImGui::GetIO().Fonts->ConfigData.Size, sources + 1);  // at most the default font it merges into
  EXPECT_TRUE(ImGui::GetIO().Fonts->Build());
}

}  // namespace
