// Textures from every stored file format: what the header tells before any
// device work, the object made on first bind, and its pixels read back from
// the real driver against the decoder's own output.
#include <algorithm>
#include <random>
#include <string>

#include "DecodedPixels.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/OpenGL/GLTextureBinding.h"
#include "Files/OpenGL/GLTextures.h"
#include "OpenGLFixtures.h"
#include "TextureFiles.h"

namespace {

using TextureReadBackTest = RealGLTest;
using TextureFileTest = RecordedGLTest;

// Flags expected after the bind of a file decoded to 8-bit RGBA. They are compared for equality
// once the NPOT flag is masked off, so an extra flag fails a case just as a missing one does.
constexpr uint32_t kReadyAndRGBA = kTexFlag_Ready | kTexFlag_RGBA8Upload;

// A decoder's output for a file, copied.
template <typename Read>
std::vector<uint8_t> Decoded(Read read, void (*release)(void*)) {
  // `read` fills in both sides before the copy is sized from them, at 4 bytes per pixel. The
  // decoder's buffer goes back through the release function that belongs to it, so pass a matching
  // pair.
  int width = 0, height = 0;
  unsigned char* pixels = read(&width, &height);
  std::vector<uint8_t> copy(pixels, pixels + size_t(width) * size_t(height) * 4);
  release(pixels);
  return copy;
}

struct FormatCase {
  std::string name;
  Bytes file;
  int width, height;
  eTextureFormat format;
  uint32_t flagsAfterBind;  // besides the NPOT flag
  // What level 0 must read back as: RGBA bytes, rows in upload order.
  std::vector<uint8_t> pixels;
};

std::vector<FormatCase> FormatCases() {
  // A constant seed makes the generator yield the same numbers on every run.
  std::mt19937 random(11);
  const Image image = MakeVariedImage(7, 5, random);
  std::vector<FormatCase> cases;
  cases.push_back({"png", EncodeRGBAPNG(image), 7, 5, eTextureFormat_RGBA8, kReadyAndRGBA, image.rgba});
  const Bytes qoif = EncodeQOIF(image, random);
  // The same QOIF bytes are used plain and packed. PNG and both QOIF cases expect the source image
  // itself, so they check the decoding as well as the upload.
  cases.push_back({"qoif plain", qoif, 7, 5, eTextureFormat_RGBA8, kReadyAndRGBA, image.rgba});
  cases.push_back({"qoif packed", PackQOIF(qoif), 7, 5, eTextureFormat_RGBA8, kReadyAndRGBA, image.rgba});

  GIFSpec gif;
  gif.width = 4;
  gif.height = 3;
  // Twelve indexes for 4 x 3 texels, into a palette of four RGB triples: the first row, 0 1 2 3,
  // is red, green, blue and (250, 240, 10).
  gif.indexes = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
  gif.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 250, 240, 10};
  Bytes gifFile = EncodeGIF(gif);
  // The expected pixels come from calling the same decoder directly, so this case checks the
  // upload and the read-back, not the decoding.
  auto gifPixels = Decoded(
      [&](int* w, int* h) { return ReadGIFFile(gifFile.data(), int(gifFile.size()), w, h, false, true); },
      FreeGIFFile);
  // No transparent index: every texel is opaque.
  cases.push_back({"gif", gifFile, 4, 3, eTextureFormat_RGBA8, kReadyAndRGBA | kTexFlag_Opaque, gifPixels});

  Bytes rgb;
  // Drops the alpha: the end pointer is exclusive, so bytes i to i + 2 are taken from each group
  // of four. The 35 texels give 105 bytes.
  for (size_t i = 0; i < image.rgba.size(); i += 4) rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i + 3]);
  Bytes jpeg = EncodeJPEG(7, 5, 3, rgb, 90);
  // JPEG is lossy, so the source image cannot serve as the expected result; the decoder's own
  // output does.
  auto jpegPixels = Decoded(
      [&](int* w, int* h) { return ReadJPEGFile(jpeg.data(), int(jpeg.size()), w, h, false); }, FreeJPEGFile);
  // No alpha in a JPEG: every texel is opaque.
  cases.push_back({"jpeg", jpeg, 7, 5, eTextureFormat_RGBA8, kReadyAndRGBA | kTexFlag_Opaque, jpegPixels});

  cases.push_back(
      {"raw kind 0", RawFile(7, 5, 0, image.rgba), 7, 5, eTextureFormat_RGBA8, kReadyAndRGBA, image.rgba});
  // Kind 1 is RGBA 4-4-4-4 in 16-bit words, red in the top nibble; reading
  // back widens each nibble n to n x 17.
  Bytes packed;
  std::vector<uint8_t> widened;
  // For i = 0 the word is 0x1234, stored low byte first as 0x34, 0x12, and its nibbles 1, 2, 3, 4
  // widen to 17, 34, 51, 68. The largest word, at i = 5, is 0xB883, so none overflows 16 bits.
  for (int i = 0; i < 6; ++i) {
    const uint16_t word = uint16_t(0x1234 * (i + 1) + 0x0F0F * i);
    packed.push_back(uint8_t(word));
    packed.push_back(uint8_t(word >> 8));
    for (int shift = 12; shift >= 0; shift -= 4) widened.push_back(uint8_t(((word >> shift) & 0xF) * 17));
  }
  cases.push_back(
      {"raw kind 1", RawFile(3, 2, 1, packed), 3, 2, eTextureFormat_RGBA4, kTexFlag_Ready, widened});
  return cases;
}

TEST_F(TextureReadBackTest, EveryFormatGetsItsObjectOnFirstBindAndReadsBackAsDecoded) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.name);
    Texture* t = TextureFromBytes(c.file);
    EXPECT_EQ(t->m_Width, c.width);
    EXPECT_EQ(t->m_Height, c.height);
    EXPECT_EQ(t->m_Format, c.format);
    EXPECT_FALSE(t->HasGLObject());  // nothing before the first bind

    // This bind does the decoding and upload; until here only the size and format from the header
    // were known. The flags and pixels below are therefore checked after it.
    Graphics::SetTexture(0, t);
    ASSERT_TRUE(t->HasGLObject());
    EXPECT_EQ(t->m_Flags & ~kTexFlag_NPOT, c.flagsAfterBind);
    EXPECT_NE(t->m_Flags & kTexFlag_NPOT, 0u);  // no case is a power of two
    EXPECT_EQ(ReadTextureLevel(t, 0, c.width, c.height), c.pixels);
    Graphics::FreeTexture(t);
  }
}

// Checked by drawing rather than by ReadTextureLevel, because a DXT5 texture is not
// colour-renderable and cannot be read through a framebuffer attachment.
TEST_F(TextureReadBackTest, ADXT5PageDrawsItsDecompressedColour) {
  DDSSpec spec;
  spec.payload = SolidDXT5Block(0xF800);  // pure red
  Texture* t = TextureFromBytes(EncodeDDS(spec));
  EXPECT_EQ(t->m_Format, eTextureFormat_DXT5);
  EXPECT_EQ(t->m_MipCount, 1);
  EXPECT_EQ(t->m_Flags & kTexFlag_OwnMipChain, 0u);

  // There is no SetTexture call in this test: the texture is handed to the batch, and drawing that
  // batch must be enough to create its object. Six vertices of 24 bytes make two triangles.
  auto* v = static_cast<TexturedVertex*>(VertexBatch_AllocVerts(kPrimTriangleList, t, 24, 6));
  // Each row is x, y, u, v. The triangles share the diagonal from (4, 4) to (20, 20) and together
  // cover 16 x 16 pixels.
  const float corners[6][4] = {{4, 4, 0, 0},   {20, 4, 1, 0}, {20, 20, 1, 1},
                               {20, 20, 1, 1}, {4, 20, 0, 1}, {4, 4, 0, 0}};
  for (int i = 0; i < 6; ++i)
    v[i] = TexturedVertex{corners[i][0], corners[i][1], 0, 0xFFFFFFFF, corners[i][2], corners[i][3]};
  ExpectImage(4, 4, 20, 20, 0xFF0000FFu, 0xFF000000u);
  EXPECT_TRUE(t->HasGLObject());
  EXPECT_NE(t->m_Flags & kTexFlag_Ready, 0u);
  Graphics::FreeTexture(t);
}

// Each decoder's failure, logged with its own line and tried again on the
// next bind.
TEST_F(TextureFileTest, ADecoderFailureIsLoggedAndRetriedOnTheNextBind) {
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // Like the other cases, this starts with enough of a signature to be recognised as its format,
  // then holds nothing that decodes. The failure thus comes from the decoder, not from format
  // detection.
  Bytes brokenJPEG = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0};
  DDSSpec dds;
  dds.headerSize = 99;  // not a header the reader takes
  const Case cases[] = {
      {"png", {0x89, 'P', 'N', 'G', 1, 2, 3, 4}, "LoadTextureFromPNG :: a PNG error occured"},
      {"qoif",
       {'f', 'i', 'o', 'q', 1, 2, 3, 4, 5, 6, 7, 8, 9},
       "LoadTextureFromQOIF :: a QOIF error occured"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 0}, "LoadTextureFromGIF :: a GIF error occured"},
      {"jpeg", brokenJPEG, "LoadTextureFromJPEG :: a JPEG error occured"},
      {"dds", EncodeDDS(dds), "LoadTextureFromDDS: error occurred reading from DDS data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture* t = TextureFromBytes(c.file);
    // The second pass sets the same texture on the same stage with no unbinding between, so a
    // failed bind must not make the next one look redundant. Both logs are cleared each pass,
    // which makes the expected count 1 per attempt.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      console.lines.clear();
      RecordingGL_ClearCalls();
      Graphics::SetTexture(0, t);
      EXPECT_FALSE(t->HasGLObject());
      EXPECT_EQ(t->m_Flags & kTexFlag_Ready, 0u);
      EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(), std::string(c.message) + "\n"), 1)
          << "attempt " << attempt;
      EXPECT_EQ(RecordingGL_Count("TexImage2D") + RecordingGL_Count("CompressedTexImage2D"), 0);
    }
    Graphics::FreeTexture(t);
  }
}

TEST_F(TextureFileTest, FilesWithoutAnUploadableFormatGetNoObject) {
  DDSSpec bc7;
  bc7.fourCC = 0x30315844;  // "DX10", DXGI format 98
  bc7.payload = Bytes(16, 0);
  DDSSpec shortChain;
  shortChain.width = shortChain.height = 8;
  // A block covers 4 x 4 texels in 16 bytes: 8 x 8 needs four blocks, while 4 x 4 and 2 x 2 need
  // one each. The chain takes 96 bytes and the payload has 80.
  shortChain.mipCount = 3;                 // 64 + 16 + 16 bytes
  shortChain.payload = Bytes(64 + 16, 0);  // one level short
  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  // The raw cases sit one byte below the limit: 16 pixels need 64 bytes in kind 0 and 32 in kind
  // 1. The unknown file's first four bytes appear in the message as a little-endian word, so
  // "abcd" prints as 64636261.
  const Case cases[] = {
      {"unknown", {'a', 'b', 'c', 'd', 0, 0, 0, 0}, "FAILED: Unknown texture format. 64636261\n"},
      {"raw past its data", RawFile(4, 4, 0, Bytes(63, 7)),
       "RAW texture: 4 x 4 pixels need more data than the file holds\n"},
      {"raw kind 1 past its data", RawFile(4, 4, 1, Bytes(31, 7)),
       "RAW texture: 4 x 4 pixels need more data than the file holds\n"},
      {"bc7", EncodeDDS(bc7), "LoadTextureFromDDS: texture format 16 is not supported\n"},
      {"dds chain past its data", EncodeDDS(shortChain),
       "LoadTextureFromDDS: 8 x 8 with 3 levels needs more data than the file holds\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture* t = TextureFromBytes(c.file);
    for (int attempt = 1; attempt <= 2; ++attempt) {
      console.lines.clear();
      RecordingGL_ClearCalls();
      Graphics::SetTexture(0, t);
      EXPECT_FALSE(t->HasGLObject());
      // Stops the test if nothing was logged, since back() on an empty container is undefined.
      ASSERT_FALSE(console.lines.empty());
      EXPECT_EQ(console.lines.back(), c.message);  // once per attempt
      EXPECT_EQ(RecordingGL_Count("TexImage2D") + RecordingGL_Count("CompressedTexImage2D"), 0);
    }
    Graphics::FreeTexture(t);
  }
}

TEST_F(TextureFileTest, AnASTCFileIsReadyWithNoStorage) {
  // 70000 needs all three bytes of the header's 24-bit field: 0x70, 0x11, 0x01. A reader that kept
  // only 16 bits would report 4464.
  Texture* t = TextureFromBytes(ASTCFile(300, 70000));
  EXPECT_EQ(t->m_Width, 300);
  EXPECT_EQ(t->m_Height, 70000);
  EXPECT_EQ(t->m_Format, eTextureFormat_RGBA8);
  Graphics::SetTexture(0, t);
  // Ready without an object: unlike a decoder failure, this bind counts as finished although
  // nothing was uploaded.
  EXPECT_NE(t->m_Flags & kTexFlag_Ready, 0u);
  EXPECT_FALSE(t->HasGLObject());
  EXPECT_EQ(RecordingGL_Count("TexImage2D") + RecordingGL_Count("CompressedTexImage2D"), 0);
  Graphics::FreeTexture(t);
}

TEST_F(TextureFileTest, PowerVRPagesGoToThePlatformUpload) {
  Texture* t = TextureFromBytes(PVRFile(32, 16));
  EXPECT_EQ(t->m_Width, 32);
  EXPECT_EQ(t->m_Height, 16);
  EXPECT_EQ(t->m_Format, eTextureFormat_RGBA8);
  // None installed: said once, no object.
  Graphics::SetTexture(0, t);
  // Unbinding makes the next SetTexture a real change of texture, yet the two binds together may
  // log the message only once.
  Graphics::SetTexture(0, nullptr);
  Graphics::SetTexture(0, t);
  EXPECT_FALSE(t->HasGLObject());
  EXPECT_EQ(std::count(console.lines.begin(), console.lines.end(),
                       "PVRTC textures are not supported on this platform\n"),
            1);

  // Static so that the lambda can count without a capture. It is zeroed separately because a
  // static's initialiser would not run again if the test were repeated in one process.
  static int s_uploads;
  s_uploads = 0;
  GLTextures_SetPVRUpload([](int width, int height, const uint8_t*, int size) {
    ++s_uploads;
    // 64 is the length of the whole built file, header included.
    return width == 32 && height == 16 && size == 64;
  });
  Graphics::SetTexture(0, t);
  EXPECT_EQ(s_uploads, 1);
  EXPECT_TRUE(t->HasGLObject());
  EXPECT_NE(t->m_Flags & kTexFlag_Ready, 0u);
  Graphics::FreeTexture(t);
}

TEST_F(TextureFileTest, DDSHeadersGiveTheirChainAndAreNeverGivenGeneratedLevels) {
  DDSSpec spec;
  spec.width = spec.height = 8;
  spec.mipCount = 3;
  spec.payload = Bytes(64 + 16 + 16, 0);
  Texture* t = TextureFromBytes(EncodeDDS(spec));
  EXPECT_EQ(t->m_MipCount, 3);
  EXPECT_NE(t->m_Flags & kTexFlag_OwnMipChain, 0u);
  // One texture goes through all the modes, so the order matters: eMipEnable_All comes first and
  // gets the three uploads, and the later modes must find the object already made.
  for (int mode : {eMipEnable_All, eMipEnable_Asked, eMipEnable_Off}) {
    SCOPED_TRACE(mode);
    g_States.SetSamplerState(0, eSamplerState_MipEnable, uint32_t(mode));
    Graphics::Flush();
    Graphics::SetTexture(0, nullptr);
    RecordingGL_ClearCalls();
    Graphics::SetTexture(0, t);
    const auto uploads = RecordingGL_Calls("CompressedTexImage2D");
    // Made once, on the first bind; no mode asks for it again.
    EXPECT_EQ(uploads.size(), mode == eMipEnable_All ? 3u : 0u);
    for (size_t level = 0; level < uploads.size(); ++level) {
      // Arguments 1 and 3 of glCompressedTexImage2D are the level and the width, so the widths
      // must run 8, 4, 2.
      EXPECT_EQ(uploads[level].args[1], double(level));
      EXPECT_EQ(uploads[level].args[3], double(8 >> level));
    }
    EXPECT_EQ(RecordingGL_Count("TexImage2D"), 0);
  }
  Graphics::FreeTexture(t);
}

TEST_F(TextureFileTest, TheScaleFlagFollowsTheCaller) {
  std::mt19937 random(3);
  const Bytes png = EncodeRGBAPNG(MakeVariedImage(8, 8, random));
  Texture* scaled = TextureFromBytes(png, true);
  Texture* unscaled = TextureFromBytes(png, false);
  EXPECT_EQ(scaled->m_Flags & kTexFlag_NoScale, 0u);
  EXPECT_EQ(unscaled->m_Flags & kTexFlag_NoScale, kTexFlag_NoScale);
  // Set after both textures were created and before either is bound, so the halving must happen at
  // the bind. It is a global, put back to 1 straight after the two binds.
  g_TextureScale = 2;  // halves PNG images when asked to
  Graphics::SetTexture(0, scaled);
  Graphics::SetTexture(1, unscaled);
  g_TextureScale = 1;
  // The bind rewrites the stored width, 8 / 2 = 4, while the texture with the no-scale flag keeps
  // the 8 from its header.
  EXPECT_EQ(scaled->m_Width, 4);
  EXPECT_EQ(unscaled->m_Width, 8);
  Graphics::FreeTexture(scaled);
  Graphics::FreeTexture(unscaled);
}

}  // namespace
