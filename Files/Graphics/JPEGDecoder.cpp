// JPEG decoding through libjpeg, from a block of memory.
// clang-format off
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <climits>
#include <csetjmp>
#include <cstdint>

#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

// Error manager: the library's standard one, except that a fatal error
// returns to the decoder (instead of ending the process) and warnings are
// not printed.
struct JPEGErrors {
  jpeg_error_mgr standard;
  jmp_buf escape;
};

void ErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JPEGErrors*>(info->err)->escape, 1); }
void SilentMessage(j_common_ptr) {}

// Memory source: the whole image is the input buffer. When the library asks
// for more, the data ended early: it gets an end-of-image marker so it stops
// instead of reading past the buffer, and the decode is marked truncated.
struct MemorySource {
  jpeg_source_mgr pub;
  const JOCTET* data;
  size_t size;
  bool ranOut;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  MemorySource* src = reinterpret_cast<MemorySource*>(info->src);
  src->ranOut = true;
  src->pub.next_input_byte = kEndOfImage;
  src->pub.bytes_in_buffer = sizeof(kEndOfImage);
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = info->src;
  while (size_t(count) > src->bytes_in_buffer) {
    count -= long(src->bytes_in_buffer);
    FillInputBuffer(info);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= size_t(count);
}

void UseMemorySource(j_decompress_ptr info, MemorySource* src, const void* data, int size) {
  src->pub.init_source = InitSource;
  src->pub.fill_input_buffer = FillInputBuffer;
  src->pub.skip_input_data = SkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = TermSource;
  src->pub.next_input_byte = static_cast<const JOCTET*>(data);
  src->pub.bytes_in_buffer = size_t(size);
  src->data = static_cast<const JOCTET*>(data);
  src->size = size_t(size);
  src->ranOut = false;
  info->src = &src->pub;
}

struct Decode {
  jpeg_decompress_struct info;
  JPEGErrors errors;
  MemorySource source;
  unsigned char* pixels;
  JSAMPLE* scanline;
  int width;
  int height;
};

// Reads the header (skipping tables-only streams). False when the data ends
// before a frame header.
bool ReadHeader(Decode* d) {
  for (;;) {
    int result = jpeg_read_header(&d->info, FALSE);
    if (d->source.ranOut || result == JPEG_SUSPENDED) return false;
    if (result != JPEG_HEADER_TABLES_ONLY) return true;
  }
}

void ConvertScanline(const JSAMPLE* in, unsigned char* out, int width, int components) {
  for (int x = 0; x < width; ++x, out += 4) {
    switch (components) {
      case 1:
        out[0] = out[1] = out[2] = in[x];
        out[3] = 255;
        break;
      case 3:
        out[0] = in[x * 3];
        out[1] = in[x * 3 + 1];
        out[2] = in[x * 3 + 2];
        out[3] = 255;
        break;
      default:
        out[0] = in[x * 4];
        out[1] = in[x * 4 + 1];
        out[2] = in[x * 4 + 2];
        out[3] = in[x * 4 + 3];
        break;
    }
  }
}

// Data that ended early decodes to grey filler; such an image is refused,
// unless all that was missing is the final end-of-image marker: a single
// scan whose entropy data never ran short (the decoder warns when it has to
// pad bits) has every line. Images of several scans are refused, as a scan
// missing whole cannot be told from the end.
bool OnlyTheEndMarkerWasMissing(bool multipleScans, j_decompress_ptr info) {
  return !multipleScans && info->err->num_warnings == 0;
}

// The libjpeg part; free of C++ objects because errors leave it by long jump.
bool RunDecode(Decode* d, const void* data, int size, bool headerOnly) {
  d->info.err = jpeg_std_error(&d->errors.standard);
  d->errors.standard.error_exit = ErrorExit;
  d->errors.standard.output_message = SilentMessage;
  if (setjmp(d->errors.escape)) return false;
  jpeg_create_decompress(&d->info);
  UseMemorySource(&d->info, &d->source, data, size);
  if (!ReadHeader(d)) return false;
  jpeg_calc_output_dimensions(&d->info);
  d->width = int(d->info.output_width);
  d->height = int(d->info.output_height);
  // Sizes travel as int and the image as one block of width x height x 4.
  if (d->width <= 0 || d->height <= 0 || uint64_t(d->width) * uint64_t(d->height) * 4 > uint64_t(INT_MAX))
    return false;
  if (headerOnly) return true;
  jpeg_start_decompress(&d->info);
  const bool multipleScans = jpeg_has_multiple_scans(&d->info);
  int components = d->info.output_components;
  if (components != 1 && components != 3 && components != 4) return false;
  d->pixels = static_cast<unsigned char*>(ImageMemory::Alloc(size_t(d->width) * d->height * 4));
  d->scanline = static_cast<JSAMPLE*>(ImageMemory::Alloc(size_t(d->width) * components));
  if (!d->pixels || !d->scanline) return false;
  while (d->info.output_scanline < d->info.output_height) {
    JSAMPROW row = d->scanline;
    unsigned y = d->info.output_scanline;
    if (jpeg_read_scanlines(&d->info, &row, 1) != 1) return false;
    ConvertScanline(d->scanline, d->pixels + size_t(y) * d->width * 4, d->width, components);
  }
  jpeg_finish_decompress(&d->info);
  return !d->source.ranOut || OnlyTheEndMarkerWasMissing(multipleScans, &d->info);
}

bool DecodeJPEG(Decode* d, const void* data, int size, bool headerOnly) {
  *d = Decode{};
  if (!data || size <= 0) return false;
  bool ok = RunDecode(d, data, size, headerOnly);
  jpeg_destroy_decompress(&d->info);
  ImageMemory::Free(d->scanline);
  d->scanline = nullptr;
  if (!ok) {
    ImageMemory::Free(d->pixels);
    d->pixels = nullptr;
  }
  return ok;
}

}  // namespace

bool ReadJPEGFileHeader(const void* data, int size, int* width, int* height, bool) {
  Decode d;
  if (!DecodeJPEG(&d, data, size, true)) {
    FailDecode(width, height);
    return false;
  }
  if (width) *width = d.width;
  if (height) *height = d.height;
  return true;
}

unsigned char* ReadJPEGFile(const void* data, int size, int* width, int* height, bool) {
  Decode d;
  if (!DecodeJPEG(&d, data, size, false)) {
    FailDecode(width, height);
    return nullptr;
  }
  if (width) *width = d.width;
  if (height) *height = d.height;
  return d.pixels;
}

void FreeJPEGFile(void* pixels) { ImageMemory::Free(pixels); }
