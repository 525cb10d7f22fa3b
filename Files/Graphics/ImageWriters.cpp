/*
 * Turns raw pixels into image files. The BMP is laid out by hand in a single block, while the PNG
 * goes through libpng into a byte vector. One PngEncodeState serves as libpng's error, memory and
 * output pointer, so the callbacks and the stages share it. PNG_Encode32 owns the row table and
 * the cleanup, and PngEncodeStages makes the libpng calls between setjmp points. WritePNG32
 * encodes completely in memory before it writes, so a failed encode never reaches the file.
 */
#include "Files/Graphics/ImageWriters.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

namespace {

constexpr int kBmpHeaderSize = 54;
constexpr int kBmpInfoHeaderSize = 40;

// Everything the libpng callbacks and the stages share. It lives in the
// caller's frame, so nothing in it is lost when libpng long-jumps back.
struct PngEncodeState {
  std::vector<uint8_t>* out;
  const PngEncodeFaults* faults;
  int allocations;
  png_structp png;
  png_infop info;
  png_bytep* rows;
};

// libpng requires its error handler not to return, so this jumps to the setjmp armed last.
void PngRaiseError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngIgnoreWarning(png_structp, png_const_charp) {}

png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
  auto* state = static_cast<PngEncodeState*>(png_get_mem_ptr(png));
  const int limit = state->faults->allocationsBeforeFailure;
  // With a limit of 2, the first two calls see counts 0 and 1 and succeed, and the third sees 2
  // and gets null. A negative limit skips the count altogether.
  if (limit >= 0 && state->allocations++ >= limit) return nullptr;
  return std::malloc(size);
}

void PngRelease(png_structp, png_voidp block) { std::free(block); }

void PngOutput(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngEncodeState*>(png_get_io_ptr(png));
  if (state == nullptr) return;
  const long limit = state->faults->bytesBeforeFailure;
  // The limit counts what `out` already held before the encode. With a limit of 100 and 90 bytes
  // held, a chunk of 20 is refused whole.
  bool failed = limit >= 0 && long(state->out->size() + length) > limit;
  if (!failed) {
    // A C++ exception must not unwind through libpng's C frames, so a failed insert becomes a
    // flag.
    try {
      state->out->insert(state->out->end(), data, data + length);
    } catch (...) {
      failed = true;
    }
  }
  // Outside the handler: libpng leaves by a long jump.
  if (failed) png_error(png, "write failed");
}

// Passed explicitly because libpng would otherwise install its default flush, which treats the I/O
// pointer as a FILE.
void PngFlushNothing(png_structp) {}

// Each stage's failure lands at its own setjmp; nothing with a destructor
// lives in this frame, so the jumps skip none.
bool PngEncodeStages(PngEncodeState* state, const void* pixels, int width, int height) {
  const char* version = state->faults->version != nullptr ? state->faults->version : PNG_LIBPNG_VER_STRING;
  state->png = png_create_write_struct_2(version, state, PngRaiseError, PngIgnoreWarning, state, PngAllocate,
                                         PngRelease);
  if (state->png == nullptr) {
    rel_csol->Output("[write_png_file] png_create_write_struct failed\n");
    return false;
  }
  state->info = png_create_info_struct(state->png);
  if (state->info == nullptr) {
    rel_csol->Output("[write_png_file] png_create_info_struct failed\n");
    return false;
  }
  // Each setjmp overwrites the previous jump target, so an error reports the stage that was
  // running. It must be armed again before each group of calls.
  if (setjmp(png_jmpbuf(state->png))) {
    rel_csol->Output("[write_png_file] Error during init_io\n");
    return false;
  }
  png_set_write_fn(state->png, state, PngOutput, PngFlushNothing);
  if (setjmp(png_jmpbuf(state->png))) {
    rel_csol->Output("[write_png_file] Error during writing header\n");
    return false;
  }
  png_set_IHDR(state->png, state->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(state->png, state->info);
  if (setjmp(png_jmpbuf(state->png))) {
    rel_csol->Output("[write_png_file] Error during writing bytes");
    return false;
  }
  // Rows are pointed to, not copied: for a width of 10, row 2 starts at byte 80. The cast only
  // satisfies libpng's parameter type.
  for (int row = 0; row < height; ++row)
    state->rows[row] = const_cast<png_bytep>(static_cast<const uint8_t*>(pixels) + size_t(row) * width * 4);
  png_write_image(state->png, state->rows);
  if (setjmp(png_jmpbuf(state->png))) {
    rel_csol->Output("[write_png_file] Error during end of write");
    return false;
  }
  png_write_end(state->png, nullptr);
  return true;
}

}  // namespace

uint8_t* CreateBMP(const void* pixels, int width, int height, int* size, int stride) {
  *size = 0;
  if (width < 0 || height < 0) return nullptr;
  // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, stored as 16, while a width
  // of 4 gives 12 and stays 12.
  const int64_t rowLength = (int64_t(width) * 3 + 3) / 4 * 4;
  const int64_t dataLength = rowLength * height;
  // Checked in 64 bits before narrowing, because the length is returned as an int.
  if (kBmpHeaderSize + dataLength > INT_MAX) return nullptr;
  const int fileLength = int(kBmpHeaderSize + dataLength);
  // The zero fill supplies the row padding and the header fields not written below.
  auto* file = static_cast<uint8_t*>(QJ_MEM_ALLOC_ZERO(size_t(fileLength)));
  file[0] = 'B';
  file[1] = 'M';
  WriteU32LE(file + 2, uint32_t(fileLength));
  WriteU32LE(file + 10, kBmpHeaderSize);
  WriteU32LE(file + 14, kBmpInfoHeaderSize);
  WriteU32LE(file + 18, uint32_t(width));
  // A positive height declares the rows bottom-up, which the copy loop must match.
  WriteU32LE(file + 22, uint32_t(height));
  WriteU16LE(file + 26, 1);
  WriteU16LE(file + 28, 24);
  WriteU32LE(file + 34, uint32_t(dataLength));
  const auto* source = static_cast<const uint8_t*>(pixels);
  uint8_t* row = file + kBmpHeaderSize;
  // Walks the source backwards while the output advances: a height of 3 stores rows 2, 1, 0.
  for (int n = height - 1; n >= 0; --n, row += rowLength) {
    const uint8_t* pixel = source + int64_t(width) * stride * n;
    for (int x = 0; x < width; ++x, pixel += stride) std::memcpy(row + x * 3, pixel, 3);
  }
  *size = fileLength;
  return file;
}

// Failure can leave part of a PNG appended to `out`, so the caller should discard it.
bool PNG_Encode32(std::vector<uint8_t>& out, const void* pixels, int width, int height,
                  const PngEncodeFaults& faults) {
  if (pixels == nullptr || width < 0 || height < 0) return false;
  // Kept in this frame because a long jump out of libpng would skip the vector's destructor in the
  // stages. The extra entry keeps the table non-empty for a height of 0.
  std::vector<png_bytep> rows(size_t(height) + 1);
  PngEncodeState state{&out, &faults, 0, nullptr, nullptr, rows.data()};
  const bool written = PngEncodeStages(&state, pixels, width, height);
  // Covers every exit from the stages: no write struct, a write struct without info, or both.
  if (state.png != nullptr)
    png_destroy_write_struct(&state.png, state.info != nullptr ? &state.info : nullptr);
  return written;
}

bool WritePNG32(const char* name, const void* pixels, int width, int height) {
  const std::string path = LoadSave::GetSaveFileName(name);
  if (path.empty()) return false;
  LoadSave::EnsureDirectoryIsCreated(path);
  std::vector<uint8_t> bytes;
  if (!PNG_Encode32(bytes, pixels, width, height)) return false;
  return LoadSave::WriteFileAt(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
