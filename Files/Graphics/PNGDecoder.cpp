// PNG decoding through libpng, from a block of memory.
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/PNGFile.h"

int g_TextureScale = 1;
qjPNGFile* g_pPNGFile = nullptr;

namespace {

constexpr int kSignatureSize = 8;

// Reads from the caller's block; a request past its end is a libpng error, so
// truncated data fails instead of reading beyond the buffer.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  qjPNGFile* state = static_cast<qjPNGFile*>(png_get_io_ptr(png));
  if (length > size_t(state->m_DataSize - state->m_ReadPos)) png_error(png, "read past end of data");
  std::memcpy(out, state->m_pData + state->m_ReadPos, length);
  state->m_ReadPos += int(length);
}

void DestroyStructs(qjPNGFile* state) {
  if (state->m_pPNG) png_destroy_read_struct(&state->m_pPNG, &state->m_pInfo, &state->m_pEndInfo);
  state->m_pPNG = nullptr;
  state->m_pInfo = nullptr;
  state->m_pEndInfo = nullptr;
}

void DropRows(qjPNGFile* state) {
  delete[] state->m_pRows;
  state->m_pRows = nullptr;
}

void DropImage(qjPNGFile* state) {
  if (!state->m_CallerImage) delete[] state->m_pImage;
  state->m_pImage = nullptr;
  state->m_CallerImage = false;
  state->m_ImageSize = 0;
}

bool HasSignature(const void* data, int size) {
  return data && size >= kSignatureSize &&
         png_sig_cmp(static_cast<png_const_bytep>(data), 0, kSignatureSize) == 0;
}

// The colour transformations that give 8-bit RGBA for every PNG kind.
void SetTransforms(png_structp png, png_infop info, bool strip16) {
  int colourType = png_get_color_type(png, info);
  bool hasTRNS = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (hasTRNS) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p colour = nullptr;
    png_get_tRNS(png, info, &alpha, &count, &colour);
    if (colourType == PNG_COLOR_TYPE_PALETTE && count <= 0) hasTRNS = false;
  }
  if ((colourType == PNG_COLOR_TYPE_PALETTE && !hasTRNS) || colourType == PNG_COLOR_TYPE_GRAY ||
      colourType == PNG_COLOR_TYPE_RGB)
    png_set_add_alpha(png, 255, PNG_FILLER_AFTER);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (strip16) png_set_strip_16(png);
  png_set_interlace_handling(png);
}

// Deflate expands at most 1032:1, so rows (each with its filter byte) that
// need more than the whole file inflated to are a lie told by the header;
// refusing them keeps a tiny file from reserving gigabytes. Interlaced rows
// only add filter bytes, so the plain row count is the least any PNG needs.
bool FitsCompressedData(png_structp png, png_infop info, int dataSize) {
  constexpr uint64_t kMaxDeflateRatio = 1032;
  const uint64_t rawBytes =
      uint64_t(png_get_image_height(png, info)) * (uint64_t(png_get_rowbytes(png, info)) + 1);
  return rawBytes <= uint64_t(dataSize) * kMaxDeflateRatio;
}

// The libpng part of a decode; kept free of C++ objects because libpng leaves
// it by long jump on an error. Returns false on any failure.
bool DecodeWithLibPNG(qjPNGFile* state, bool headerOnly) {
  state->m_pPNG = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!state->m_pPNG) return false;
  state->m_pInfo = png_create_info_struct(state->m_pPNG);
  state->m_pEndInfo = png_create_info_struct(state->m_pPNG);
  if (!state->m_pInfo || !state->m_pEndInfo) return false;
  if (setjmp(png_jmpbuf(state->m_pPNG))) return false;

  state->m_ReadPos = kSignatureSize;
  png_set_read_fn(state->m_pPNG, state, ReadFromMemory);
  png_set_sig_bytes(state->m_pPNG, kSignatureSize);
  png_read_info(state->m_pPNG, state->m_pInfo);
  SetTransforms(state->m_pPNG, state->m_pInfo, true);
  png_uint_32 width = png_get_image_width(state->m_pPNG, state->m_pInfo);
  png_uint_32 height = png_get_image_height(state->m_pPNG, state->m_pInfo);
  // Sizes travel as int and the image as one block of width x height x 4.
  if (width == 0 || height == 0 || uint64_t(width) * height * 4 > uint64_t(INT_MAX)) return false;
  if (!FitsCompressedData(state->m_pPNG, state->m_pInfo, state->m_DataSize)) return false;
  state->m_Width = int(width);
  state->m_Height = int(height);
  if (headerOnly) return true;

  png_read_update_info(state->m_pPNG, state->m_pInfo);
  size_t rowBytes = png_get_rowbytes(state->m_pPNG, state->m_pInfo);
  if (rowBytes != size_t(width) * 4) return false;
  // A state reused for a larger image gets a new block rather than being
  // overrun; a caller's buffer is taken as sized from the header.
  if (state->m_pImage && !state->m_CallerImage && state->m_ImageSize < rowBytes * height) {
    delete[] state->m_pImage;
    state->m_pImage = nullptr;
  }
  if (!state->m_pImage) {
    state->m_pImage = new unsigned char[rowBytes * height];
    state->m_ImageSize = rowBytes * height;
  }
  delete[] state->m_pRows;
  state->m_pRows = nullptr;
  state->m_pRows = new png_bytep[height];
  for (png_uint_32 y = 0; y < height; ++y) state->m_pRows[y] = state->m_pImage + rowBytes * y;
  png_read_image(state->m_pPNG, state->m_pRows);
  png_read_end(state->m_pPNG, state->m_pEndInfo);
  return true;
}

// Decodes `data` with `state`; on failure the libpng structures are gone and
// the error flag is set.
bool ReadPNG(qjPNGFile* state, const void* data, int size, bool headerOnly) {
  // A state reused after an earlier decode still holds that decode's structures.
  DestroyStructs(state);
  if (!HasSignature(data, size)) {
    GraphicsLog("Not a PNG\n");
    state->m_Error = 1;
    return false;
  }
  state->m_pData = static_cast<const unsigned char*>(data);
  state->m_DataSize = size;
  state->m_Error = 0;
  if (!DecodeWithLibPNG(state, headerOnly)) {
    DestroyStructs(state);
    state->m_Error = 1;
    GraphicsLog("ReadPNG :: a PNG error occured\n");
    return false;
  }
  return true;
}

// Halves the image in place while the global texture scale asks for it: a
// scale of 2 or 3 halves once, 4 to 7 twice, and so on.
void ApplyTextureScale(unsigned char* image, int* width, int* height) {
  int scale = g_TextureScale;
  if (scale <= 1) return;
  while (*width > 1 && *height >= 2) {
    HalfTextureRGBA(*width / 2, *height / 2, image, *width, *height, image);
    *width /= 2;
    *height /= 2;
    if (scale <= 3) break;
    scale /= 2;
  }
}

// Shared tail of the decoders that keep their result in a state.
unsigned char* DecodeInto(qjPNGFile* state, const void* data, int size, int* width, int* height,
                          bool applyScale) {
  if (!ReadPNG(state, data, size, false)) {
    DropRows(state);
    DropImage(state);
    FailDecode(width, height);
    return nullptr;
  }
  int w = state->m_Width;
  int h = state->m_Height;
  if (applyScale) ApplyTextureScale(state->m_pImage, &w, &h);
  if (width) *width = w;
  if (height) *height = h;
  return state->m_pImage;
}

}  // namespace

bool ReadPNGFileHeader(const void* data, int size, int* width, int* height, bool) {
  qjPNGFile state;
  bool ok = ReadPNG(&state, data, size, true);
  DestroyStructs(&state);
  if (!ok) {
    FailDecode(width, height);
    return false;
  }
  if (width) *width = state.m_Width;
  if (height) *height = state.m_Height;
  return true;
}

unsigned char* ReadPNGFile(const void* data, int size, int* width, int* height, bool applyScale) {
  // Each call decodes its own data: a state left from an earlier read is
  // dropped first, so callers never receive a stale image.
  FreePNGFile();
  g_pPNGFile = new qjPNGFile;
  unsigned char* image = DecodeInto(g_pPNGFile, data, size, width, height, applyScale);
  if (!image) FreePNGFile();
  return image;
}

unsigned char* ReadPNGFilePreallocated(const void* data, int size, int* width, int* height,
                                       unsigned char* buffer, bool applyScale) {
  if (!buffer) {
    FailDecode(width, height);
    return nullptr;
  }
  qjPNGFile state;
  state.m_pImage = buffer;
  state.m_CallerImage = true;
  unsigned char* image = DecodeInto(&state, data, size, width, height, applyScale);
  FreePNG(&state, false);
  return image;
}

unsigned char* ReadPNGFileCustomContext(qjPNGFile* state, const void* data, int size, int* width, int* height,
                                        bool applyScale) {
  if (!state || !data) {
    FailDecode(width, height);
    return nullptr;
  }
  return DecodeInto(state, data, size, width, height, applyScale);
}

void FreePNG(qjPNGFile* state, bool freeImage) {
  if (!state) return;
  DestroyStructs(state);
  DropRows(state);
  if (freeImage) DropImage(state);
}

void FreePNGFile() {
  if (!g_pPNGFile) return;
  FreePNG(g_pPNGFile, true);
  delete g_pPNGFile;
  g_pPNGFile = nullptr;
}
