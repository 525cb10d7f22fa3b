#include <climits>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DIBBlock.h"
#include "Files/Graphics/ImageMemory.h"

IBitmapLoader* IBitmapLoader::Create(void* rgba, int width, int height) {
  return new BitmapLoader(rgba, width, height);
}

IBitmapLoader* IBitmapLoader::Create(const char* path) { return new BitmapLoader(path); }

IBitmapLoader* IBitmapLoader::Create(void* data, int size) { return new BitmapLoader(data, size); }

BitmapLoader::BitmapLoader(void* rgba, int width, int height) {
  // A size that cannot be a block gives an empty loader, as bad data does.
  if (!rgba || width <= 0 || height <= 0 || int64_t(width) * height * 4 > INT_MAX - DIB::kHeaderSize) return;
  size_t pixelBytes = size_t(width) * height * 4;
  m_pDIB = static_cast<SDIB*>(ImageMemory::Alloc(pixelBytes + DIB::kHeaderSize));
  if (!m_pDIB) return;
  DIB::WriteHeader(m_pDIB, width, height, 32);
  std::memcpy(DIB::Pixels(m_pDIB), rgba, pixelBytes);
  m_FrameCount = 1;
}

BitmapLoader::BitmapLoader(const char*) {}

BitmapLoader::BitmapLoader(void*, int) {}

BitmapLoader::~BitmapLoader() { ImageMemory::Free(m_pDIB); }

TBitmap* BitmapLoader::Create(int frame) {
  if (frame >= m_FrameCount || !m_pDIB) return nullptr;
  int width = DIB::Read32(m_pDIB, DIB::kWidth);
  int height = DIB::Read32(m_pDIB, DIB::kHeight);
  int length = width * height * 4 + DIB::kHeaderSize;
  SDIB* copy = static_cast<SDIB*>(ImageMemory::Alloc(size_t(length)));
  std::memcpy(copy, m_pDIB, size_t(length));
  TBitmap* bitmap = new TBitmap;
  bitmap->SetDIB(copy, length);
  return bitmap;
}
