// Fonts for tests: a font chunk written by the game data writer and read by
// the real loader into the real table, over a page texture made by the
// capturing back end.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/TextureTable.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/graphics/QuadCapture.h"
#include "tools/gamedata/FontWriter.h"
#include "tools/gamedata/TextureWriter.h"

namespace font_test {

constexpr int kCurrentVersion = 17;

// Writes the page entries and fonts into `image` and reads the fonts into
// the table; the image stays the game image.
inline bool LoadFonts(const std::vector<gamedata::FontSpec>& fonts,
                      const std::vector<gamedata::PageEntrySpec>& entries, std::vector<uint8_t>& image,
                      int version = kCurrentVersion) {
  gamedata::GameDataWriter writer;
  std::vector<gamedata::Label> labels;
  gamedata::WritePageEntries(writer, entries, &labels);
  gamedata::WriteFonts(writer, fonts, labels, version <= 16);
  image = writer.Finish();
  Wad_SetImage(image.data(), uint32_t(image.size()));
  g_wadVersion = version;
  uint32_t length = 0;
  uint8_t* chunk = sprite_test::FindChunk(image, "FONT", &length);
  return chunk != nullptr && Font_Load(chunk, length, image.data());
}

// A glyph with an image of w x h at (x, y) and an advance.
inline gamedata::GlyphSpec Glyph(uint16_t ch, int16_t shift, int16_t w = 4, int16_t h = 8, int16_t x = 1,
                                 int16_t y = 1) {
  gamedata::GlyphSpec g;
  g.ch = ch;
  g.shift = shift;
  g.w = w;
  g.h = h;
  g.x = x;
  g.y = y;
  return g;
}

// Glyphs for the characters of `text` (ascending, distinct), all `shift` wide.
inline std::vector<gamedata::GlyphSpec> Glyphs(const char* text, int16_t shift) {
  std::vector<gamedata::GlyphSpec> glyphs;
  for (const char* p = text; *p != 0; ++p) glyphs.push_back(Glyph(uint16_t(*p), shift));
  return glyphs;
}

inline std::vector<uint32_t> U32(const char* text) {
  std::vector<uint32_t> codes;
  for (const char* p = text; *p != 0; ++p) codes.push_back(uint8_t(*p));
  codes.push_back(0);
  return codes;
}

// Every test starts with an empty table, the default text state and the
// capturing back end; the game image is forgotten afterwards.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Font_Init();
    GR_Text_ResetToDefault();
    GR_Text_Set_HAlign(0);
    GR_Text_Set_VAlign(0);
  }
  void TearDown() override {
    FINALIZE_Graphics_Text();
    FINALIZE_Font_Main();
    if (m_page >= 0) GR_Texture_Free(m_page);
    Wad_SetImage(nullptr, 0);
    g_wadVersion = 0;
  }
  // One font over a 64 x 64 page texture, made current.
  CFontKZ* UseFont(gamedata::FontSpec spec) {
    const int page = m_page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    gamedata::PageEntrySpec entry;
    entry.width = entry.height = entry.cropWidth = entry.cropHeight = 64;
    entry.page = int16_t(page);
    spec.entry = 0;
    EXPECT_TRUE(LoadFonts({spec}, {entry}, m_image));
    GR_Text_Set_Font(0);
    return Font_Data(0);
  }

  QuadCapture m_capture;
  std::vector<uint8_t> m_image;
  int m_page = -1;
};

}  // namespace font_test
