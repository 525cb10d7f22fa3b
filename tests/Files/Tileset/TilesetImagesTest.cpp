// Tilesets made from image files and CPU copies read back from their pages,
// on Mesa's software renderer.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/Bitmap32.h"
#include "Files/Graphics/TextureTable.h"
#include "ImageEncoders.h"
#include "OpenGLFixtures.h"
#include "tests/Files/Tileset/TilesetTestSupport.h"
#include "tests/common/TempFileAreas.h"

namespace {

// Little-endian RGBA words as CPU bitmaps hold them.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;

// The colour goes out lowest byte first as R, G, B, A: kRed, 0xFF0000FF, becomes the bytes 255, 0,
// 0, 255, and kBlue becomes 0, 0, 255, 255.
Bytes FlatPNG(int w, int h, uint32_t colour) {
  Image image{w, h, {}};
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 4; ++c) image.rgba.push_back(uint8_t(colour >> (8 * c)));
  return EncodeRGBAPNG(image);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// loader can open it right after. No folder is made here; it must already exist.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class TilesetImages : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    GR_Texture_Init();
    Tileset_Init();
  }
  void TearDown() override {
    // Tilesets go before the texture table because their entries hold its texture ids. The game
    // image is detached while m_image still owns the bytes.
    FINALIZE_Tileset();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    ScriptErrors_Reset();
    RealGLTest::TearDown();
  }
  // Pixel (x, y) of a page names its place: red x, green y.
  static uint32_t Named(int x, int y) { return 0xFF000000u | uint32_t(y * 16) << 8 | uint32_t(x * 16); }
  // Named(2, 1) is 0xFF001020: red 2 * 16, green 1 * 16, full alpha. Coordinates up to 7 reach 112
  // and stay inside their byte, and the full alpha keeps a named pixel apart from the 0 of an
  // unfilled one. The result is the texture id that page entries take as their page.
  int MakeNamedPage() {
    std::vector<uint32_t> pixels(64);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pixels[size_t(y * 8 + x)] = Named(x, y);
    return GR_Texture_Create_And_Fill(8, 8, reinterpret_cast<const unsigned char*>(pixels.data()), 256,
                                      eTextureFormat_RGBA8, 0);
  }
  // A data-file tileset over one page entry of the named page.
  CTileset* LoadOver(const gamedata::PageEntrySpec& entry) {
    // Each call writes a new game image into m_image and fills slot 0 again. A null result means
    // the chunk did not load, so callers assert on it before use.
    if (!tileset_test::LoadTilesets({tileset_test::Grid("ts", 2, 2, 1, 1)}, {entry}, m_image)) return nullptr;
    return Tileset_Data(0);
  }
  // The fixture's console holds every line logged during the test.
  bool Logged(const std::string& line) const {
    // The match is on the whole line, its closing newline included, so expected texts must end in
    // "\n".
    return std::find(console.lines.begin(), console.lines.end(), line) != console.lines.end();
  }
  std::vector<uint8_t> m_image;
};

TEST_F(TilesetImages, FilesComeFromTheSaveAreaFirstAndDecodeByTheirFirstBytes) {
  TempFileAreas areas("tileset_images");
  WriteFile(areas.Save() / "both.png", FlatPNG(3, 2, kRed));
  WriteFile(areas.Bundle() / "both.png", FlatPNG(3, 2, kBlue));
  WriteFile(areas.Bundle() / "photo.png",
            EncodeJPEG(5, 4, 3, Bytes(5 * 4 * 3, 200), 90));  // named wrong on purpose
  GIFSpec gif;
  gif.width = 4;
  gif.height = 1;
  // Palette entry 0 is red and entry 1 blue, so the strip reads red, blue, blue, red and its first
  // pixel can be compared with kRed exactly.
  gif.indexes = {0, 1, 1, 0};
  gif.palette = {255, 0, 0, 0, 0, 255};
  WriteFile(areas.Bundle() / "strip.gif", EncodeGIF(gif));

  struct Case {
    const char* path;
    int width, height;
    uint32_t firstPixel;  // 0: not checked (lossy)
  } cases[] = {{"both.png", 3, 2, kRed}, {"photo.png", 5, 4, 0}, {"strip.gif", 4, 1, kRed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CTileset tileset;
    ASSERT_TRUE(tileset.LoadFromFile(c.path, false, false, false, false));
    EXPECT_EQ(tileset.GetWidth(), c.width);
    EXPECT_EQ(tileset.GetHeight(), c.height);
    ASSERT_NE(tileset.bitmap, nullptr);
    if (c.firstPixel != 0) {
      EXPECT_EQ(tileset.bitmap->Pixel(0, 0), c.firstPixel);
    }
    // A tileset made from a file has a texture of its own, and its local entry must name that
    // texture for drawing through the entry to reach it.
    EXPECT_GE(tileset.texture, 0);
    ASSERT_TRUE(tileset.localEntry);
    EXPECT_EQ(tileset.entry->tp, tileset.texture);
  }
}

TEST_F(TilesetImages, DataThatDoesNotDecodeIsRefusedWithItsPath) {
  TempFileAreas areas("tileset_images");
  Bytes damagedPNG = FlatPNG(3, 2, kRed);
  // Twenty bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and the 4 of the
  // width, so the data is recognised as PNG but the header breaks off before the height.
  damagedPNG.resize(20);  // signature and part of the header
  WriteFile(areas.Bundle() / "cut.png", damagedPNG);
  WriteFile(areas.Bundle() / "notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'});
  // These bytes open like a JPEG, so the JPEG decoder is the one that must fail; notes.txt matches
  // no image signature at all.
  WriteFile(areas.Bundle() / "cut.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0});

  // One object takes the four failing loads in turn, so a refusal must also leave it fit for the
  // next attempt.
  CTileset tileset;
  EXPECT_FALSE(tileset.LoadFromFile("missing.png", false, false, false, false));
  // A PNG that does not decode is a failure, not an empty tileset reported loaded.
  EXPECT_FALSE(tileset.LoadFromFile("cut.png", false, false, false, false));
  EXPECT_EQ(tileset.bitmap, nullptr);
  EXPECT_FALSE(tileset.LoadFromFile("notes.txt", false, false, false, false));
  EXPECT_TRUE(Logged("Failed to decode background data in notes.txt\n"));
  EXPECT_FALSE(tileset.LoadFromFile("cut.jpg", false, false, false, false));
  EXPECT_TRUE(Logged("Failed to decode background data in cut.jpg\n"));
}

TEST_F(TilesetImages, AnUntrimmedPageIsCopiedPixelExactAndDrawnFromItsOwnTexture) {
  const int page = MakeNamedPage();
  CTileset* tileset = LoadOver({2, 1, 4, 4, 0, 0, 4, 4, 4, 4, int16_t(page)});
  ASSERT_NE(tileset, nullptr);
  ASSERT_TRUE(tileset->GenerateBitmapData());
  ASSERT_NE(tileset->bitmap, nullptr);
  ASSERT_EQ(tileset->bitmap->GetWidth(), 4);
  // The entry starts at (2, 1) on the page, so bitmap pixel (0, 0) must be Named(2, 1) and pixel
  // (3, 3) must be Named(5, 4).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(tileset->bitmap->Pixel(x, y), Named(2 + x, 1 + y)) << x << ", " << y;
  ASSERT_TRUE(tileset->localEntry);
  EXPECT_EQ(tileset->entry->tp, tileset->texture);
  // The copy is uploaded as a new texture and the entry is replaced to match, so later drawing no
  // longer depends on the shared page.
  EXPECT_NE(tileset->texture, page);
  EXPECT_EQ(tileset->entry->CropWidth, 4);
  EXPECT_EQ(tileset->entry->ow, 4);
  // The tile geometry of the record stays.
  EXPECT_EQ(tileset->tileWidth, 2);
  // A tileset with a CPU copy makes none again.
  EXPECT_FALSE(tileset->GenerateBitmapData());
}

TEST_F(TilesetImages, AShrunkPageKeepsItsStoredSizeAndTheEntryScalesItBack) {
  const int page = MakeNamedPage();
  // A 4 x 4 crop at (2, 1) of an 8 x 8 image, stored at half size at (4, 4).
  CTileset* tileset = LoadOver({4, 4, 2, 2, 2, 1, 4, 4, 8, 8, int16_t(page)});
  ASSERT_NE(tileset, nullptr);
  ASSERT_TRUE(tileset->GenerateBitmapData());
  // The crop of 4 is stored in 2 pixels, a scale of 2, so the whole 8 x 8 image needs a bitmap of
  // 8 / 2 = 4 each way.
  ASSERT_EQ(tileset->bitmap->GetWidth(), 4);
  ASSERT_EQ(tileset->bitmap->GetHeight(), 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The crop offset (2, 1) shrinks to (1, 0) in whole numbers, so the stored 2 x 2 block fills
      // x 1 to 2 and y 0 to 1. Bitmap pixel (2, 1) is therefore page pixel (5, 5), and everything
      // around the block stays 0.
      const bool stored = x >= 1 && x < 3 && y < 2;
      EXPECT_EQ(tileset->bitmap->Pixel(x, y), stored ? Named(4 + x - 1, 4 + y) : 0u) << x << ", " << y;
    }
  EXPECT_EQ(tileset->entry->CropWidth, 8);
  EXPECT_EQ(tileset->entry->CropHeight, 8);
  EXPECT_EQ(tileset->entry->ow, 8);
  EXPECT_EQ(tileset->entry->oh, 8);
}

TEST_F(TilesetImages, PagesThatCannotBeReadBackAreRefused) {
  const int page = MakeNamedPage();
  {
    SCOPED_TRACE("a crop narrower than the stored image: storage scale 0");
    CTileset* tileset = LoadOver({0, 0, 4, 4, 0, 0, 2, 2, 4, 4, int16_t(page)});
    ASSERT_NE(tileset, nullptr);
    // Keeping the old pointer shows that a refusal leaves the record's entry in place instead of
    // swapping in a half-made local one. Unlike the cases below, this refusal is a plain false
    // without a script error.
    const QJTPageEntry* before = tileset->entry;
    EXPECT_FALSE(tileset->GenerateBitmapData());
    EXPECT_EQ(tileset->bitmap, nullptr);
    EXPECT_EQ(tileset->entry, before);
  }
  struct Case {
    const char* what;
    int16_t tp;
    eTextureFormat format;
    const char* message;
  } cases[] = {
      {"no such texture", 999, eTextureFormat_RGBA8, "GenerateBitmapData() - texture not found"},
      {"another format", int16_t(page), eTextureFormat_R8,
       "GenerateBitmapData() - can't use texture with format surface_r8unorm, must be surface_rgba8unorm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTileset* tileset = LoadOver({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, c.tp});
    ASSERT_NE(tileset, nullptr);
    // Just the recorded format changes; the pixels on the page stay RGBA8. The override is tied to
    // the loop body because both cases share the page. It goes through `page`, since texture 999
    // does not exist to be overridden.
    Setting<eTextureFormat> format(GR_Texture_Get_NoLoad(page)->texture->m_Format, c.format);
    try {
      tileset->GenerateBitmapData();
      ADD_FAILURE() << "no error";
    } catch (const QJKZLException& error) {
      EXPECT_NE(std::string(error.message()).find(c.message), std::string::npos) << error.message();
    }
    // With errors suppressed the same refusal has to come back as false instead of an exception,
    // and still without a bitmap.
    Setting<bool> suppressed(g_fSuppressErrors, true);
    EXPECT_FALSE(tileset->GenerateBitmapData());
    EXPECT_EQ(tileset->bitmap, nullptr);
  }
}

}  // namespace
