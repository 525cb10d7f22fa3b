// GIF recording through the function table on the real driver: the table of
// open GIFs, the screen and frame layout, and round trips of the written
// bytes through giflib's reader.
#include <gif_lib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Misc/GifRecording.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/Function/Misc/NeuQuant.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Surface/SurfaceFixture.h"
#include "tests/common/RecordingConsole.h"
#include "tests/common/TempFileAreas.h"

namespace {

// Red sits in the lowest byte and alpha in the highest, so the bytes in little-endian memory run
// red, green, blue, alpha.
constexpr uint32_t kRed = 0xFF0000FF;

// A GIF decoded from memory; frees itself.
struct Decoded {
  // Stays null when giflib rejects the header, so tests check it or slurped before touching the
  // image.
  GifFileType* gif = nullptr;
  bool slurped = false;  // frames read; a GIF without frames has only its screen
  std::vector<unsigned char> bytes;
  size_t position = 0;
  // DGifOpen already calls Read for the header, so bytes and position must be set before it runs.
  // giflib keeps this object's address as its user data, so the object has to stay where it was
  // built.
  explicit Decoded(std::vector<unsigned char> data) : bytes(std::move(data)) {
    int error = 0;
    gif = DGifOpen(this, Read, &error);
    slurped = gif != nullptr && DGifSlurp(gif) == GIF_OK;
  }
  ~Decoded() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
  static int Read(GifFileType* file, GifByteType* to, int length) {
    auto* self = static_cast<Decoded*>(file->UserData);
    // Near the end of the data the count shrinks to what is left, then to 0. giflib takes a short
    // read as an error instead of running past the vector.
    const size_t count = std::min(size_t(length), self->bytes.size() - self->position);
    memcpy(to, self->bytes.data() + self->position, count);
    self->position += count;
    return int(count);
  }
  // Gives the palette index, not a colour. Rows are packed at the frame's own width, and there is
  // no bounds check, so call it only once slurped holds and with a frame and position inside the
  // image.
  int Pixel(int frame, int x, int y) const {
    const SavedImage& image = gif->SavedImages[frame];
    return image.RasterBits[y * image.ImageDesc.Width + x];
  }
};

// Fixture that registers the misc functions afresh and calls them by name with real arguments.
// Results are kept until TearDown, so a test can go on using returned numbers without freeing
// anything.
class GifRecording : public SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    FINALIZE_Code_Function();
    InitMiscFunctions();
  }
  void TearDown() override {
    // Drops GIFs that a test left open, so slot numbers start from 0 again in the next test. Kept
    // values are freed before the base class takes the environment down.
    GifRecording_Reset();
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    FINALIZE_Code_Function();
    BufferTable_Reset();
    SurfaceTest::TearDown();
  }
  double Call(const char* name, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double number : numbers) {
      RValue v;
      RValue_SetReal(&v, number);
      args.push_back(v);
    }
    // The result is stored before its number is read, so a value that owns memory is still
    // released in TearDown.
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back().val;
  }
  std::string Error(const char* name, std::vector<double> numbers) {
    return ErrorOf([&] { Call(name, std::move(numbers)); });
  }
  double Save(int gif, const char* name) {
    std::vector<RValue> args(2);
    RValue_SetReal(&args[0], gif);
    RValue_SetUndefined(&args[1]);
    QJCreateString(&args[1], name);
    // The argument string needs releasing as well as the result; args[0] is a plain number and
    // owns nothing.
    m_kept.push_back(args[1]);
    m_kept.push_back(CallRegistered("gif_save", args));
    return m_kept.back().val;
  }
  // The GIF's bytes through gif_save_buffer; the buffer is freed.
  std::vector<unsigned char> Bytes(int gif) {
    const int buffer = int(Call("gif_save_buffer", {double(gif)}));
    IBuffer* bytes = GetIBuffer(buffer);
    // A failed save yields an empty vector, which Decoded then reports as a null gif.
    if (bytes == nullptr) return {};
    // Copies UsedSize bytes, and does so before FreeIBuffer ends the life of the data behind the
    // pointer.
    std::vector<unsigned char> copy(bytes->Data(), bytes->Data() + bytes->UsedSize());
    FreeIBuffer(buffer);
    return copy;
  }
  // A surface whose pixel (x, y) has red x, green y, blue 200.
  static int Gradient(int w, int h) {
    // Coordinates are cut to 8 bits, so sides up to 256 give each pixel its own red and green
    // pair.
    const int id = GR_Surface_Create(w, h, -1, eTextureFormat_RGBA8);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 200, 255});
    Graphics::Surface_SetRect(pixels.data(), GR_Texture_Get_Surface(GR_Surface_Get_Texture(id)), 0, 0, w, h);
    return id;
  }
  std::vector<RValue> m_kept;
};

TEST_F(GifRecording, SlotsAreTakenLowestFirstAndFreedBySaving) {
  TempFileAreas areas("gif_save");
  EXPECT_EQ(Call("gif_open", {8, 8}), 0);
  EXPECT_EQ(Call("gif_open", {8, 8}), 1);
  EXPECT_EQ(Save(0, "clip.gif"), 0);
  EXPECT_EQ(Save(0, "again.gif"), -1) << "the slot is empty now";
  EXPECT_EQ(Save(7, "again.gif"), -1);
  // Slot 0 was emptied by the save and is reused before the table grows; slot 1 is still open, so
  // the next GIF gets 2.
  EXPECT_EQ(Call("gif_open", {8, 8}), 0);
  EXPECT_EQ(Call("gif_open", {8, 8}), 2) << "the table doubled to 4";
  std::ifstream file(areas.Save() / "clip.gif", std::ios::binary);
  std::string header(6, '\0');
  file.read(header.data(), 6);
  EXPECT_EQ(header, "GIF87a") << "a GIF without frames has no extension blocks";
  EXPECT_FALSE(std::filesystem::exists(areas.Save() / "again.gif"));
  EXPECT_EQ(Error("gif_open", {8}), "gif_open: must specify dimensions for gif");
  // A GIF stores its size in 16 bits.
  for (const auto& size : std::vector<std::vector<double>>{{0, 8}, {8, -1}, {65536, 8}}) {
    SCOPED_TRACE(size[0] + size[1]);
    EXPECT_EQ(Call("gif_open", size), -1);
  }
  // Slots 0 to 2 are in use, so getting 3 also shows that the refused calls above took no slot.
  EXPECT_EQ(Call("gif_open", {65535, 1}), 3);
}

// Every frame allocates a byte per canvas pixel (five when quantising), so
// the canvas is capped well below what 16-bit sides allow.
TEST_F(GifRecording, CanvasesOverSixteenMegapixelsAreRefused) {
  // The limit is 4096 * 4096 = 16777216 pixels, and one extra row or column exceeds it. 65535 *
  // 65535 = 4294836225 does not fit a signed 32-bit int: it would wrap to -131071 and slip under a
  // plain upper limit.
  for (const auto& size : std::vector<std::vector<double>>{{65535, 65535}, {4097, 4096}, {4096, 4097}}) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    EXPECT_EQ(Call("gif_open", size), -1);
  }
  EXPECT_EQ(Call("gif_open", {4096, 4096}), 0);
}

// An offset near INT_MAX reads nothing of the surface: the fixed palette
// keeps the background, and the quantiser sees transparent black (its
// canvas large enough to quantise). UBSan checks the sums.
TEST_F(GifRecording, OffsetsNearTheIntLimitReadNothingOfTheSurface) {
  const int red = FilledSurface(8, 8, kRed);
  for (const double quantise : {0.0, 1.0}) {
    SCOPED_TRACE(quantise);
    // The quantiser needs at least 503 pixels: 40 * 40 = 1600 is enough, while the 64 pixels of
    // the small canvas would be refused.
    const int side = quantise != 0.0 ? 40 : 8;
    const int gif = int(Call("gif_open", {double(side), double(side), 0xFFFFFF}));
    // The offset is 47 below INT_MAX, given first as x and then as y so that both axes are
    // covered.
    EXPECT_EQ(Call("gif_add_surface", {double(gif), double(red), 1, 2147483600.0, 0, quantise}), 0);
    EXPECT_EQ(Call("gif_add_surface", {double(gif), double(red), 1, 0, 2147483600.0, quantise}), 0);
    Decoded decoded(Bytes(gif));
    ASSERT_TRUE(decoded.slurped);
    ASSERT_EQ(decoded.gif->ImageCount, 2);
    for (int frame = 0; frame < 2; ++frame)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const int index = decoded.Pixel(frame, x, y);
          if (quantise == 0.0) {
            ASSERT_EQ(index, 255) << frame << " " << x << "," << y;
            continue;
          }
          const GifColorType colour = decoded.gif->SavedImages[frame].ImageDesc.ColorMap->Colors[index];
          // The components are unsigned, so a sum of 0 means that each of them is 0.
          ASSERT_EQ(colour.Red + colour.Green + colour.Blue, 0) << frame << " " << x << "," << y;
        }
  }
}

TEST_F(GifRecording, TheBackgroundColourMapsToTheFixedPalette) {
  const struct {
    double colour;
    // Colours carry red in the low byte, while the index packs three bits of red, three of green
    // and two of blue from the top down. Full red gives 7 << 5 = 224, full green 7 << 2 = 28 and
    // full blue 3.
    int index;
  } cases[] = {{0xFFFFFF, 255}, {0, 0}, {0x0000FF, 224}, {0xFF0000, 3}, {0x00FF00, 28}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    const int gif = int(Call("gif_open", {4, 4, c.colour}));
    Decoded decoded(Bytes(gif));
    // Checks gif and not slurped, because no frame was added and the screen descriptor is all
    // there is to read.
    ASSERT_NE(decoded.gif, nullptr);
    EXPECT_EQ(decoded.gif->SBackGroundColor, c.index);
    const GifColorType& entry = decoded.gif->SColorMap->Colors[c.index];
    // Entries hold the middle of their band: the top red band starts at 224 and gives 224 + 15 =
    // 239, the lowest gives 15.
    EXPECT_EQ(entry.Red, c.index == 224 || c.index == 255 ? 239 : 15);
  }
  // Without a colour argument the background is index 0.
  Decoded plain(Bytes(int(Call("gif_open", {4, 4}))));
  ASSERT_NE(plain.gif, nullptr);
  EXPECT_EQ(plain.gif->SBackGroundColor, 0);
}

TEST_F(GifRecording, FixedPaletteFramesReadTheOffsetSurfaceAndKeepTheBackgroundOutside) {
  const int red = FilledSurface(20, 4, kRed);
  const int gradient = Gradient(32, 8);
  const int gif = int(Call("gif_open", {32, 8, 0xFFFFFF}));
  EXPECT_EQ(Call("gif_add_surface", {double(gif), double(red), 7, 0, 0, 0}), 0);
  // With an x offset of 10, frame pixel x reads surface column x + 10, so the 32 columns run out
  // after x = 21.
  EXPECT_EQ(Call("gif_add_surface", {double(gif), double(gradient), 9, 10, 0, 0}), 0);
  EXPECT_EQ(Call("gif_add_surface", {double(gif), 999, 9}), -1) << "no such surface";
  EXPECT_EQ(Call("gif_add_surface", {5, double(red), 9}), -1) << "no such GIF";
  const std::vector<unsigned char> bytes = Bytes(gif);
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  Decoded decoded(bytes);
  ASSERT_TRUE(decoded.slurped);
  // Two frames, so the two failed calls added nothing.
  ASSERT_EQ(decoded.gif->ImageCount, 2);
  // The surface is 20 by 4, which makes (19, 3) its last pixel; the next two checks step outside
  // it to the right and below.
  EXPECT_EQ(decoded.Pixel(0, 19, 3), 224);
  EXPECT_EQ(decoded.Pixel(0, 20, 3), 255) << "right of the surface";
  EXPECT_EQ(decoded.Pixel(0, 5, 4), 255) << "below the surface";
  for (int x : {0, 5, 21}) {
    SCOPED_TRACE(x);
    // Surface column x + 10 has red x + 10, green = row, blue 200 (index 3).
    EXPECT_EQ(decoded.Pixel(1, x, 6), GifFixedPaletteIndex(x + 10, 6, 200));
  }
  EXPECT_EQ(decoded.Pixel(1, 22, 0), 255) << "past the surface's right edge";
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const SavedImage& image = decoded.gif->SavedImages[frame];
    // The blocks are the looping application extension, its continuation and the graphics control
    // block, and the second frame repeats all three.
    ASSERT_EQ(image.ExtensionBlockCount, 3);
    EXPECT_EQ(image.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
    // The identifier is 11 bytes without a terminating zero, so the length has to be given.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
    EXPECT_EQ(image.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
    ASSERT_EQ(image.ExtensionBlocks[1].ByteCount, 3);
    EXPECT_EQ(image.ExtensionBlocks[1].Bytes[0], 1);
    GraphicsControlBlock control;
    ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, frame, &control), GIF_OK);
    // The delay is the third argument of gif_add_surface, passed through unchanged in hundredths
    // of a second.
    EXPECT_EQ(control.DelayTime, frame == 0 ? 7 : 9);
    EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
    ASSERT_NE(image.ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(image.ImageDesc.ColorMap->Colors[224].Red, 239);
    // Blue has two bits, so its bands are 64 wide and the top one gives 192 + 31 = 223.
    EXPECT_EQ(image.ImageDesc.ColorMap->Colors[3].Blue, 223);
  }
}

TEST_F(GifRecording, QuantisedFramesKeepFewColoursExactAndRefuseTinyFrames) {
  const int red = FilledSurface(30, 20, kRed);
  const int gif = int(Call("gif_open", {40, 20}));
  // 800 pixels give 26 samples: fewer than the hundred steps of the schedule.
  EXPECT_EQ(Call("gif_add_surface", {double(gif), double(red), 2}), 0);
  // 20 * 20 = 400 pixels is below the quantiser's minimum of 503, and this surfaces as a script
  // error instead of a -1 result.
  const int tiny = int(Call("gif_open", {20, 20}));
  EXPECT_EQ(Error("gif_add_surface", {double(tiny), double(red), 2}), "Gif too small");
  Decoded decoded(Bytes(gif));
  ASSERT_TRUE(decoded.slurped);
  ASSERT_EQ(decoded.gif->ImageCount, 1);
  const ColorMapObject* map = decoded.gif->SavedImages[0].ImageDesc.ColorMap;
  const GifColorType inside = map->Colors[decoded.Pixel(0, 3, 3)];
  // An exact 255 tells the learned palette from the fixed one, whose brightest red is 239.
  EXPECT_EQ(inside.Red, 255);
  EXPECT_EQ(inside.Green, 0);
  EXPECT_EQ(inside.Blue, 0);
  // Column 35 lies on the 40 wide canvas but beyond the 30 wide surface.
  const GifColorType outside = map->Colors[decoded.Pixel(0, 35, 3)];
  EXPECT_EQ(outside.Red + outside.Green + outside.Blue, 0) << "transparent black outside the surface";
}

TEST_F(GifRecording, OtherSurfaceFormatsArePrintedAndRefused) {
  const int floats = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA32F);
  const int gif = int(Call("gif_open", {8, 8}));
  // Declared before the Setting that points dbg_csol at it, so it is destroyed after that Setting.
  RecordingConsole debug;
  Setting<tagIConsole*> console(dbg_csol, &debug);
  EXPECT_EQ(Call("gif_add_surface", {double(gif), double(floats), 1}), -1);
  EXPECT_EQ(
      debug.text,
      "gif_add_surface - can't add surface with format surface_rgba32float, must be surface_rgba8unorm\n");
}

TEST(NeuQuant, LearnsAPaletteThatFindsEachColourOfAFrame) {
  // The sampling factor must lie in 1 to 30; the values just outside throw from the constructor.
  EXPECT_THROW(NeuQuant(0), QJKZLException);
  EXPECT_THROW(NeuQuant(31), QJKZLException);
  // Four colour bands; the quantiser must give each band an entry close to it.
  const uint32_t bands[] = {0xFF1020F0, 0xFF20F010, 0xFFF01020, 0xFF808080};
  std::vector<uint32_t> pixels(64 * 64);
  // Each row holds four vertical bands of 16 columns: column 40 gives 40 / 16 = 2, the third
  // colour.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = bands[(i % 64) / 16];
  // Both ends of the allowed range are tried, from the densest sampling to the sparsest.
  for (int sample : {1, 30}) {
    SCOPED_TRACE(sample);
    NeuQuant quantiser(sample);
    // The order matters: the pixels must be set before init learns from them, and lookup and
    // colour read the palette that init leaves.
    quantiser.setPixels(pixels.data(), 64, 64);
    quantiser.init();
    for (uint32_t colour : bands) {
      // Entries are stored blue, green, red, the reverse of the byte order in a pixel, hence the
      // pairing below. The limit of 12 applies to the three differences added together.
      const int* entry = quantiser.colour(quantiser.lookup(colour));
      const int b = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, r = colour & 0xFF;
      EXPECT_LE(std::abs(entry[0] - b) + std::abs(entry[1] - g) + std::abs(entry[2] - r), 12)
          << std::hex << colour;
    }
    // After init the palette is in ascending order of green, with equal values allowed.
    for (int k = 1; k < NeuQuant::kNetSize; ++k)
      EXPECT_LE(quantiser.colour(k - 1)[1], quantiser.colour(k)[1]);
  }
  NeuQuant small(1);
  // 503 pixels is the least that setPixels accepts, so 502 throws even with a sampling factor of
  // 1.
  EXPECT_THROW(small.setPixels(pixels.data(), 502, 1), QJKZLException);
  small.setPixels(pixels.data(), 503, 1);
}

}  // namespace
