// GIF decoding (first frame) through giflib, from a block of memory.
#include <gif_lib.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

struct MemoryReader {
  const GifByteType* data;
  int size;
  int pos;
};

// Refuses (returns 0) any request that runs past the end of the data.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  MemoryReader* reader = static_cast<MemoryReader*>(gif->UserData);
  if (length < 0 || length > reader->size - reader->pos) return 0;
  std::memcpy(out, reader->data + reader->pos, size_t(length));
  reader->pos += length;
  return length;
}

// The transparent colour index of the first image: byte 3 of its last
// graphic-control block whose flags have bit 0 set; -1 when none.
int TransparentIndex(const SavedImage& image) {
  int index = -1;
  for (int i = 0; i < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = image.ExtensionBlocks[i];
    if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1))
      index = block.Bytes[3];
  }
  return index;
}

// Transparent pixels take, per channel, the mean of the opaque pixels of their
// 3 x 3 neighbourhood, so filtering at their edges does not darken.
void BleedTransparentPixels(unsigned char* pixels, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = pixels + (size_t(y) * width + x) * 4;
      if (p[3] != 0) continue;
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const unsigned char* q = pixels + (size_t(ny) * width + nx) * 4;
          if (q[3] == 0) continue;
          sum[0] += q[0];
          sum[1] += q[1];
          sum[2] += q[2];
          ++count;
        }
      }
      if (count == 0) continue;
      p[0] = (unsigned char)(sum[0] / count);
      p[1] = (unsigned char)(sum[1] / count);
      p[2] = (unsigned char)(sum[2] / count);
    }
  }
}

GifFileType* Open(MemoryReader* reader, const void* data, int size) {
  if (!data || size <= 0) return nullptr;
  *reader = MemoryReader{static_cast<const GifByteType*>(data), size, 0};
  int error = 0;
  return DGifOpen(reader, ReadFromMemory, &error);
}

// giflib allocates a frame's whole raster from its descriptor before reading a
// byte of its pixels, and fails once the frame's own compressed data runs out.
// Each code of at least one bit gives at most 4096 pixels (the deepest string
// of the code table, plus one); twice that per bit leaves a margin.
constexpr uint64_t kMostPixelsPerDataByte = 8 * 8192;

// Skips the data blocks that follow an image descriptor or extension, adding
// up their length; false on a giflib error.
bool SkipBlocks(GifFileType* gif, GifByteType* block, uint64_t* length, bool image) {
  while (block) {
    if (length) *length += block[0];
    if ((image ? DGifGetCodeNext(gif, &block) : DGifGetExtensionNext(gif, &block)) == GIF_ERROR) return false;
  }
  return true;
}

}  // namespace

bool GIFFramesFitTheirData(const void* data, int size) {
  MemoryReader reader;
  GifFileType* gif = Open(&reader, data, size);
  if (!gif) return true;
  bool fit = true;
  for (bool more = true; more && fit;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    GifByteType* block = nullptr;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      int codeSize = 0;
      uint64_t length = 0;
      if (DGifGetImageDesc(gif) == GIF_ERROR) break;
      // Data that stops or breaks early still bounds the frame: the decode
      // allocates its raster before it finds out.
      const bool whole =
          DGifGetCode(gif, &codeSize, &block) != GIF_ERROR && SkipBlocks(gif, block, &length, true);
      fit = uint64_t(gif->Image.Width) * uint64_t(gif->Image.Height) <= length * kMostPixelsPerDataByte;
      if (!whole) break;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR || !SkipBlocks(gif, block, nullptr, false)) break;
    } else {
      more = false;
    }
  }
  // Other faults are left to the decode, which reports them.
  int error = 0;
  DGifCloseFile(gif, &error);
  return fit;
}

namespace {

unsigned char* DecodeGif(const void* data, int size, int* width, int* height, bool bleed) {
  MemoryReader reader;
  GifFileType* gif = Open(&reader, data, size);
  if (!gif) return nullptr;
  int error = 0;
  // A frame claiming more pixels than its data holds would fail the decode
  // anyway; checked first, it cannot ask for gigabytes on the way.
  if (!GIFFramesFitTheirData(data, size) || DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    GraphicsLog("ReadGIF :: a GIF error occured\n");
    return nullptr;
  }
  int w = gif->SWidth;
  int h = gif->SHeight;
  // The first frame is read as covering the whole screen; one that does not,
  // or a screen too large for one block, is refused rather than overrun.
  if (gif->ImageCount < 1 || w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > uint64_t(INT_MAX) ||
      !gif->SavedImages[0].RasterBits ||
      int64_t(gif->SavedImages[0].ImageDesc.Width) * gif->SavedImages[0].ImageDesc.Height < int64_t(w) * h) {
    DGifCloseFile(gif, &error);
    return nullptr;
  }
  const SavedImage& image = gif->SavedImages[0];
  int transparent = TransparentIndex(image);
  const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : image.ImageDesc.ColorMap;
  unsigned char* pixels = static_cast<unsigned char*>(ImageMemory::Alloc(size_t(w) * h * 4, true));
  if (map && pixels) {
    size_t count = size_t(w) * h;
    for (size_t i = 0; i < count; ++i) {
      int index = image.RasterBits[i];
      unsigned char* out = pixels + i * 4;
      // An index beyond the colour map (corrupt data) reads as black.
      if (index < map->ColorCount) {
        out[0] = map->Colors[index].Red;
        out[1] = map->Colors[index].Green;
        out[2] = map->Colors[index].Blue;
      }
      out[3] = index == transparent ? 0 : 255;
    }
    if (bleed) BleedTransparentPixels(pixels, w, h);
  }
  DGifCloseFile(gif, &error);
  if (width) *width = w;
  if (height) *height = h;
  return pixels;
}

}  // namespace

bool ReadGIFFileHeader(const void* data, int size, int* width, int* height, bool) {
  MemoryReader reader;
  GifFileType* gif = Open(&reader, data, size);
  if (!gif) {
    FailDecode(width, height);
    return false;
  }
  if (width) *width = gif->SWidth;
  if (height) *height = gif->SHeight;
  int error = 0;
  DGifCloseFile(gif, &error);
  return true;
}

unsigned char* ReadGIFFile(const void* data, int size, int* width, int* height, bool, bool bleed) {
  unsigned char* pixels = DecodeGif(data, size, width, height, bleed);
  if (!pixels) FailDecode(width, height);
  return pixels;
}

void FreeGIFFile(void* pixels) { ImageMemory::Free(pixels); }
