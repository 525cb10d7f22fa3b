/*
 * Keeps a bitmap's size, pixel format and stride beside one owned block holding a header and the
 * pixels. The size and format setters change only the description; LockBits then makes the block
 * fit and rewrites its header. FromBitmap copies a block whole and reads the description back from
 * that header through Setup.
 */
#include <climits>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DIBBlock.h"
#include "Files/Graphics/ImageMemory.h"

// Unlisted bit counts, 0 included, become pf32bit.
TPixelFormat GetTPixelFormat(int bits) {
  switch (bits) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 15:
      return pf15bit;
    case 16:
      return pf16bit;
    case 24:
      return pf24bit;
    default:
      return pf32bit;
  }
}

namespace {

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    // 15 and 16 stay distinct although both take two bytes a pixel, so Setup can recover the
    // format from the header.
    case pf15bit:
      return 15;
    case pf16bit:
      return 16;
    case pf24bit:
      return 24;
    default:
      return 32;
  }
}

// Rows are not rounded up to four bytes.
int StrideFor(TPixelFormat format, int width) {
  switch (format) {
    case pf1bit:
      return width / 8;
    case pf4bit:
      return width / 2;
    case pf8bit:
      return width;
    case pf15bit:
    case pf16bit:
      return width * 2;
    case pf24bit:
      // A 24-bit row of 5 pixels takes 15 bytes, not 16.
      return width * 3;
    default:
      return width * 4;
  }
}

}  // namespace

TBitmap* IBitmap::Create() { return new TBitmap; }

TBitmap::~TBitmap() { ImageMemory::Free(m_pDIB); }

void TBitmap::UpdateStride() { m_Stride = StrideFor(m_PixelFormat, m_Width); }

void TBitmap::Create() { UpdateStride(); }

void TBitmap::SetWidth(int width) {
  m_Width = width;
  UpdateStride();
  ++m_Changes;
}

void TBitmap::SetHeight(int height) {
  m_Height = height;
  UpdateStride();
  ++m_Changes;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  m_PixelFormat = format;
  UpdateStride();
  ++m_Changes;
}

void* TBitmap::LockBits(int row, void** rowPointer, int* stride) {
  // The product is taken in 64 bits because it can pass INT_MAX: a stride of 160000 by 40000 rows
  // is 6.4 billion. A negative or too large result counts as 0, which leaves only the header's
  // size.
  int64_t pixelBytes = int64_t(m_Stride) * m_Height;
  if (pixelBytes < 0 || pixelBytes > INT_MAX - DIB::kHeaderSize) pixelBytes = 0;
  int needed = int(pixelBytes) + DIB::kHeaderSize;
  // A block made before the size or format grew is too small for the rows
  // the caller will now write: it is replaced rather than overrun.
  if (!m_pDIB || m_DIBLength < needed) {
    // The old pixels are not carried over, and pointers from earlier locks end here. A block that
    // is already large enough is kept with its contents.
    ImageMemory::Free(m_pDIB);
    m_pDIB = static_cast<SDIB*>(ImageMemory::Alloc(size_t(needed), true));
    m_DIBLength = needed;
  }
  // The header describes the bitmap, so a copy read back from the block
  // (FromBitmap) gets the same size and format.
  DIB::WriteHeader(m_pDIB, m_Width, m_Height, BitsPerPixel(m_PixelFormat));
  m_pPixels = DIB::Pixels(m_pDIB);
  if (stride) *stride = m_Stride;
  if (rowPointer) *rowPointer = m_pPixels + int64_t(row) * m_Stride;
  return m_pPixels;
}

void TBitmap::Clear() {
  ImageMemory::Free(m_pDIB);
  m_pDIB = nullptr;
  m_pPixels = nullptr;
  m_DIBLength = 0;
  ++m_Changes;
}

void TBitmap::SetDIB(SDIB* block, int length) {
  // The bitmap takes ownership of the block. Passing the block it already holds must not free it,
  // since it is used again below.
  if (block != m_pDIB) ImageMemory::Free(m_pDIB);
  m_pDIB = block;
  m_DIBLength = block ? length : 0;
  if (!block) {
    m_pPixels = nullptr;
    return;
  }
  m_pPixels = DIB::Pixels(block);
  m_Width = DIB::Read32(block, DIB::kWidth);
  m_Height = DIB::Read32(block, DIB::kHeight);
  // The pixels are taken as 32-bit here without reading the header's bit count, unlike in Setup.
  m_PixelFormat = pf32bit;
  m_Stride = m_Width * 4;
}

void TBitmap::Setup() {
  if (!m_pDIB) return;
  m_Width = DIB::Read32(m_pDIB, DIB::kWidth);
  m_Height = DIB::Read32(m_pDIB, DIB::kHeight);
  m_PixelFormat = GetTPixelFormat(DIB::Read16(m_pDIB, DIB::kBitsPerPixel));
  UpdateStride();
  m_pPixels = DIB::Pixels(m_pDIB);
}

void TBitmap::FromBitmap(IBitmap* other) {
  Clear();
  if (other) {
    m_Width = other->GetWidth();
    m_Height = other->GetHeight();
    TBitmap* source = dynamic_cast<TBitmap*>(other);
    if (source && source->m_pDIB && source->m_DIBLength > 0) {
      m_pDIB = static_cast<SDIB*>(ImageMemory::Alloc(size_t(source->m_DIBLength)));
      std::memcpy(m_pDIB, source->m_pDIB, size_t(source->m_DIBLength));
      m_DIBLength = source->m_DIBLength;
      // The copied header overrides the size taken above, so a source resized since its last
      // LockBits passes on the size its block was written with.
      Setup();
    } else {
      // Without a block to copy, only the size is taken over; this bitmap keeps its own pixel
      // format.
      UpdateStride();
    }
  }
  ++m_Changes;
}
