#include "Files/Function/Misc/GifRecording.h"

#include <gif_lib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Misc/NeuQuant.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Surface/Surface.h"

namespace {

constexpr int kPaletteSize = 256;
constexpr int kBufferStart = 0x4000;
constexpr int kQuantiseSample = 30;
constexpr int kMaxSide = 0xFFFF;
// Each frame allocates and clears a byte per pixel, and quantising four more:
// 4096 x 4096 keeps a frame near 80 MB where 65535 x 65535 would take 20 GB.
constexpr int64_t kMaxCanvasPixels = 4096 * 4096;

// Open encoders; an empty slot is null.
std::vector<GifFileType*> g_gifs;

int WriteGif(GifFileType* gif, const GifByteType* data, int length) {
  const int buffer = int(reinterpret_cast<intptr_t>(gif->UserData));
  Buffer_Write_Array(buffer, const_cast<unsigned char*>(data), length);
  return length;
}

int BufferOf(GifFileType* gif) { return int(reinterpret_cast<intptr_t>(gif->UserData)); }

// The 3-3-2 palette: red and green at the middles of eight steps, blue at
// the middles of four.
ColorMapObject* FixedPalette() {
  ColorMapObject* map = GifMakeMapObject(kPaletteSize, nullptr);
  if (map == nullptr) return nullptr;
  for (int r = 0; r < 8; ++r)
    for (int g = 0; g < 8; ++g)
      for (int b = 0; b < 4; ++b) {
        GifColorType& colour = map->Colors[r * 32 + g * 4 + b];
        colour.Red = GifByteType((r + 0.5) * 255 / 8);
        colour.Green = GifByteType((g + 0.5) * 255 / 8);
        colour.Blue = GifByteType(31 + 64 * b);
      }
  return map;
}

int TakeSlot() {
  for (size_t i = 0; i < g_gifs.size(); ++i)
    if (g_gifs[i] == nullptr) return int(i);
  const size_t first = g_gifs.size();
  g_gifs.resize(first == 0 ? 1 : first * 2, nullptr);
  return int(first);
}

GifFileType* OpenGif(RValue* arguments, int index) {
  const int gif = QJGetInt32(arguments, index);
  if (gif < 0 || size_t(gif) >= g_gifs.size()) return nullptr;
  return g_gifs[size_t(gif)];
}

// Who frees what on closing follows giflib 5.2's encoder; another version
// must be checked against it.
static_assert(GIFLIB_MAJOR == 5 && GIFLIB_MINOR == 2, "check CloseEncoder against this giflib");

// giflib's encoder closes without freeing the frames it was given, and
// writing the screen replaces the screen map by a copy without freeing ours;
// both are freed here, whether or not the GIF was written.
bool CloseEncoder(GifFileType* file, bool write) {
  GifFileType frames{};
  frames.ImageCount = file->ImageCount;
  frames.SavedImages = file->SavedImages;
  ColorMapObject* screen = file->SColorMap;
  // EGifSpew closes the encoder once the GIF is written; when it fails it
  // leaves the encoder open.
  const bool written = write && EGifSpew(file) != GIF_ERROR;
  const bool screenCopied = written || file->SColorMap != screen;
  if (!written) EGifCloseFile(file, nullptr);
  if (screenCopied) GifFreeMapObject(screen);
  GifFreeSavedImages(&frames);
  return written;
}

// Writes the whole GIF into its buffer and closes the encoder; the buffer's
// index, or -1 when giflib failed (the buffer is then freed).
int Finish(int gif) {
  GifFileType* file = g_gifs[size_t(gif)];
  g_gifs[size_t(gif)] = nullptr;
  const int buffer = BufferOf(file);
  if (!CloseEncoder(file, true)) {
    FreeIBuffer(buffer);
    return -1;
  }
  return buffer;
}

// Application block "NETSCAPE2.0" with its loop-forever sub-block, then the
// control block with the frame's delay.
bool AddFrameExtensions(SavedImage& frame, int delay) {
  static const unsigned char kNetscape[] = "NETSCAPE2.0";
  static const unsigned char kLoopForever[] = {1, 0, 0};
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSAL_UNSPECIFIED;
  control.UserInputFlag = false;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType controlBytes[4];
  const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
  return GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                              11, const_cast<unsigned char*>(kNetscape)) == GIF_OK &&
         GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                              const_cast<unsigned char*>(kLoopForever)) == GIF_OK &&
         GifAddExtensionBlock(&frame.ExtensionBlockCount, &frame.ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE,
                              unsigned(controlLength), controlBytes) == GIF_OK;
}

// The frame's pixel words, zero (transparent black) outside the surface.
std::vector<uint32_t> GatherPixels(const uint8_t* surface, int sw, int sh, int w, int h, int x, int y) {
  std::vector<uint32_t> pixels(size_t(w) * h, 0);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const int64_t sx = int64_t(j) + x, sy = int64_t(i) + y;  // x may be near INT_MAX
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      const uint8_t* p = surface + (size_t(sy) * sw + size_t(sx)) * 4;
      pixels[size_t(i) * w + j] =
          uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
  return pixels;
}

// Fills the raster (background index outside the surface) and, when
// quantising, the frame's palette.
void FillFrame(SavedImage& frame, const uint8_t* surface, int sw, int sh, int x, int y, bool quantise) {
  const int w = frame.ImageDesc.Width, h = frame.ImageDesc.Height;
  GifByteType* raster = frame.RasterBits;
  if (!quantise) {
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        const int64_t sx = int64_t(j) + x, sy = int64_t(i) + y;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
        const uint8_t* p = surface + (size_t(sy) * sw + size_t(sx)) * 4;
        raster[size_t(i) * w + j] = GifByteType(GifFixedPaletteIndex(p[0], p[1], p[2]));
      }
    return;
  }
  const std::vector<uint32_t> pixels = GatherPixels(surface, sw, sh, w, h, x, y);
  NeuQuant quantiser(kQuantiseSample);
  quantiser.setPixels(pixels.data(), w, h);
  quantiser.init();
  for (int k = 0; k < kPaletteSize; ++k) {
    const int* entry = quantiser.colour(k);
    frame.ImageDesc.ColorMap->Colors[k] =
        GifColorType{GifByteType(entry[2]), GifByteType(entry[1]), GifByteType(entry[0])};
  }
  for (size_t i = 0; i < pixels.size(); ++i) raster[i] = GifByteType(quantiser.lookup(pixels[i]));
}

// The pieces of a frame record until the encoder takes them; freed if it
// never does.
struct FrameParts {
  SavedImage frame{};
  ~FrameParts() {
    GifFreeMapObject(frame.ImageDesc.ColorMap);
    GifFreeExtensions(&frame.ExtensionBlockCount, &frame.ExtensionBlocks);
    free(frame.RasterBits);
  }
};

}  // namespace

int GifFixedPaletteIndex(int red, int green, int blue) {
  return int(float(red) * 8.0f / 256.0f) * 32 + int(float(green) * 8.0f / 256.0f) * 4 +
         int(float(blue) * 4.0f / 256.0f);
}

void F_GifOpen(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  if (argumentCount < 2) QJError("gif_open: must specify dimensions for gif");
  const int width = QJGetInt32(arguments, 0), height = QJGetInt32(arguments, 1);
  // The file stores sizes in 16 bits; anything else would write a GIF that
  // does not match its frames.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  if (int64_t(width) * height > kMaxCanvasPixels) return;
  const int slot = TakeSlot();
  const int buffer = CreateBuffer(kBufferStart, eBuffer_Format_Grow, 1);
  if (buffer < 0) return;
  GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), WriteGif, nullptr);
  ColorMapObject* palette = gif == nullptr ? nullptr : FixedPalette();
  if (palette == nullptr) {
    if (gif != nullptr) EGifCloseFile(gif, nullptr);
    FreeIBuffer(buffer);
    return;
  }
  g_gifs[size_t(slot)] = gif;
  gif->SWidth = width;
  gif->SHeight = height;
  gif->SColorResolution = 8;
  gif->SColorMap = palette;
  gif->ExtensionBlockCount = 0;
  gif->ExtensionBlocks = nullptr;
  if (argumentCount > 2) {
    const uint32_t colour = uint32_t(QJGetInt32(arguments, 2));
    gif->SBackGroundColor = GifFixedPaletteIndex(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  }
  SetRealResult(result, slot);
}

void F_GifAddSurface(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  SetRealResult(result, -1);
  GifFileType* gif = OpenGif(arguments, 0);
  if (gif == nullptr) return;
  const int surface = QJGetRef(arguments, 1, REFTYPE_SURFACE, static_cast<bool (*)(int)>(nullptr));
  if (!GR_Surface_Exists(surface)) return;
  const int delay = QJGetInt32(arguments, 2);
  const int x = argumentCount > 3 ? QJGetInt32(arguments, 3) : 0;
  const int y = argumentCount > 4 ? QJGetInt32(arguments, 4) : 0;
  const bool quantise = argumentCount <= 5 || QJGetInt32(arguments, 5) != 0;
  const eTextureFormat format = GR_Surface_Get_Format(surface);
  if (format != eTextureFormat_RGBA8) {
    dbg_csol->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                     GetSurfaceFormatName(format), GetSurfaceFormatName(eTextureFormat_RGBA8));
    return;
  }
  const int width = gif->SWidth, height = gif->SHeight;
  FrameParts parts;
  SavedImage& frame = parts.frame;
  frame.ImageDesc.Width = width;
  frame.ImageDesc.Height = height;
  frame.ImageDesc.ColorMap = quantise ? GifMakeMapObject(kPaletteSize, nullptr) : FixedPalette();
  frame.RasterBits = static_cast<GifByteType*>(malloc(size_t(width) * size_t(height) + 1));
  if (frame.ImageDesc.ColorMap == nullptr || frame.RasterBits == nullptr || !AddFrameExtensions(frame, delay))
    return;
  memset(frame.RasterBits, gif->SBackGroundColor, size_t(width) * size_t(height));
  const int sw = GR_Surface_Get_Width(surface), sh = GR_Surface_Get_Height(surface);
  uint8_t* pixels =
      Graphics::Surface_GrabRect(GR_Texture_Get_Surface(GR_Surface_Get_Texture(surface)), 0, 0, sw, sh);
  if (pixels != nullptr) {
    struct Release {
      uint8_t* p;
      ~Release() { MemoryManager::Free(p); }
    } release{pixels};
    FillFrame(frame, pixels, sw, sh, x, y, quantise);
    // The record giflib appends takes over the pieces: its copy would share
    // the extension bytes with ours.
    SavedImage* added = GifMakeSavedImage(gif, nullptr);
    if (added == nullptr) return;
    *added = frame;
    frame = SavedImage{};
  }
  SetRealResult(result, 0);
}

void F_GifSave(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  const char* name = QJGetString(arguments, 1);
  if (OpenGif(arguments, 0) == nullptr) return;
  const int buffer = Finish(QJGetInt32(arguments, 0));
  if (buffer < 0) return;
  IBuffer* bytes = GetIBuffer(buffer);
  if (bytes != nullptr && !bytes->Save(name, 0, -1))
    dbg_csol->Output("ERROR!!! :: Failed to save file: %s for gif_save()\n", name);
  FreeIBuffer(buffer);
  SetRealResult(result, 0);
}

void F_GifSaveBuffer(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, -1);
  if (OpenGif(arguments, 0) == nullptr) return;
  SetRealResult(result, Finish(QJGetInt32(arguments, 0)));
}

void GifRecording_Reset() {
  for (GifFileType*& gif : g_gifs) {
    if (gif == nullptr) continue;
    const int buffer = BufferOf(gif);
    CloseEncoder(gif, false);
    FreeIBuffer(buffer);
    gif = nullptr;
  }
  g_gifs.clear();
}
