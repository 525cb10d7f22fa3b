/*
 * Checks how TBitmap manages its size, format and pixel block, and how IBitmapLoader wraps raw
 * pixels as a frame. Setting the size and format only records them; the first LockBits allocates a
 * block with a header, and the pixels begin 52 bytes into it. Later locks return the same block as
 * long as nothing has changed, and Clear drops it. FromBitmap copies the block, while SetDIB takes
 * one over along with the size and format in its header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DIBBlock.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

TEST(TBitmap, NewBitmapAndStrides) {
  std::unique_ptr<TBitmap> bitmap(IBitmap::Create());
  EXPECT_EQ(bitmap->GetPixelFormat(), pf32bit);
  EXPECT_EQ(bitmap->GetWidth(), 0);
  EXPECT_EQ(bitmap->GetHeight(), 0);
  EXPECT_EQ(bitmap->GetChangeCount(), -1);
  EXPECT_EQ(bitmap->GetNative(), nullptr);
  bitmap->SetWidth(10);
  EXPECT_EQ(bitmap->GetStride(), 40);
  // The stride is width * bits / 8 with 15-bit pixels stored in two bytes, so 16 pixels take 2
  // bytes at 1 bit and 32 bytes at 15 or 16 bits.
  struct Case {
    TPixelFormat format;
    int stride;
  } cases[] = {{pf1bit, 2},   {pf4bit, 8},   {pf8bit, 16}, {pf15bit, 32},
               {pf16bit, 32}, {pf24bit, 48}, {pf32bit, 64}};
  bitmap->SetWidth(16);
  for (const Case& c : cases) {
    bitmap->SetPixelFormat(c.format);
    EXPECT_EQ(bitmap->GetStride(), c.stride) << c.format;
  }
  // The count starts at -1 and each setter call adds one: two widths and seven formats give 8.
  EXPECT_EQ(bitmap->GetChangeCount(), -1 + 2 + 7);
}

TEST(TBitmap, PixelFormatFromBits) {
  // The last three bit counts match no format and fall back to pf32bit.
  const int bits[] = {1, 4, 8, 15, 16, 24, 32, 0, 2, 64};
  const TPixelFormat formats[] = {pf1bit,  pf4bit,  pf8bit,  pf15bit, pf16bit,
                                  pf24bit, pf32bit, pf32bit, pf32bit, pf32bit};
  for (size_t i = 0; i < std::size(bits); ++i) EXPECT_EQ(GetTPixelFormat(bits[i]), formats[i]) << bits[i];
}

TEST(TBitmap, LockBitsAllocatesOnceAndGivesRowAddresses) {
  TBitmap bitmap;
  bitmap.SetWidth(4);
  bitmap.SetHeight(4);
  void* row = nullptr;
  int stride = 0;
  unsigned char* start = static_cast<unsigned char*>(bitmap.LockBits(3, &row, &stride));
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(stride, 16);
  // The row address is the start plus row * stride, while the return value is the start of the
  // pixels whichever row is asked for.
  EXPECT_EQ(row, start + 3 * 16);
  EXPECT_EQ(start, reinterpret_cast<unsigned char*>(bitmap.GetDIB()) + 52);
  EXPECT_EQ(DIB::Read32(bitmap.GetDIB(), DIB::kPixelOffset), 52);
  // Four rows of 16 bytes plus the 52 in front of the pixels make 116.
  EXPECT_EQ(bitmap.GetDIBLength(), 16 * 4 + 52);
  std::memset(start, 0xAB, 64);
  EXPECT_EQ(bitmap.LockBits(0, nullptr, nullptr), start);  // same block, pixels kept
  EXPECT_EQ(start[63], 0xAB);
  bitmap.UnlockBits();
}

TEST(TBitmap, GrowingAfterTheFirstLockGivesABlockLargeEnough) {
  TBitmap bitmap;
  bitmap.SetWidth(2);
  bitmap.SetHeight(2);
  bitmap.LockBits(0, nullptr, nullptr);
  bitmap.SetWidth(8);
  bitmap.SetHeight(8);
  int stride = 0;
  // The address has to be fetched again after a resize. The first block had room for 2 * 2 * 4 =
  // 16 pixel bytes, and 8 * 8 * 4 = 256 are needed now.
  unsigned char* pixels = static_cast<unsigned char*>(bitmap.LockBits(0, nullptr, &stride));
  std::memset(pixels, 1, size_t(stride) * 8);  // ASan: the whole area must exist
  EXPECT_GE(bitmap.GetDIBLength(), 8 * 8 * 4 + 52);
}

TEST(TBitmap, ClearAndCopiesKeepPixelsAndSize) {
  TBitmap source;
  source.SetWidth(3);
  source.SetHeight(2);
  unsigned char* pixels = static_cast<unsigned char*>(source.LockBits(0, nullptr, nullptr));
  // The bytes run from 1 to 24, so none is zero and one that was not copied would show up against
  // cleared memory.
  for (int i = 0; i < 24; ++i) pixels[i] = uint8_t(i + 1);

  TBitmap copy;
  copy.FromBitmap(&source);
  EXPECT_EQ(copy.GetWidth(), 3);
  EXPECT_EQ(copy.GetHeight(), 2);
  EXPECT_EQ(copy.GetPixelFormat(), pf32bit);
  EXPECT_EQ(copy.GetStride(), 12);
  // The copy has a block of its own, so changing or clearing one bitmap leaves the other intact.
  EXPECT_NE(copy.GetDIB(), source.GetDIB());
  unsigned char* copied = static_cast<unsigned char*>(copy.LockBits(0, nullptr, nullptr));
  EXPECT_EQ(0, std::memcmp(copied, pixels, 24));

  // A copy of a copy, and of an adopted block, still agree.
  TBitmap second;
  second.FromBitmap(&copy);
  EXPECT_EQ(0, std::memcmp(second.LockBits(0, nullptr, nullptr), pixels, 24));

  int before = copy.GetChangeCount();
  copy.Clear();
  EXPECT_EQ(copy.GetDIB(), nullptr);
  EXPECT_EQ(copy.GetChangeCount(), before + 1);

  // A source that was never locked has a width but no block; the copy takes the width and
  // allocates nothing.
  TBitmap empty, fromEmpty;
  empty.SetWidth(5);
  fromEmpty.FromBitmap(&empty);
  EXPECT_EQ(fromEmpty.GetWidth(), 5);
  EXPECT_EQ(fromEmpty.GetDIB(), nullptr);
}

TEST(TBitmap, SetDIBAdoptsABlock) {
  const int w = 2, h = 3, length = w * h * 4 + 52;
  SDIB* block = static_cast<SDIB*>(ImageMemory::Alloc(length, true));
  // The header must be complete before SetDIB, which reads the width, height and bit depth from
  // it. The test hands the block over and does not free it.
  DIB::WriteHeader(block, w, h, 32);
  DIB::Pixels(block)[0] = 77;
  TBitmap bitmap;
  // A different format is set first, so that ending with pf32bit proves it came from the block's
  // header.
  bitmap.SetPixelFormat(pf8bit);
  bitmap.SetDIB(block, length);
  EXPECT_EQ(bitmap.GetWidth(), 2);
  EXPECT_EQ(bitmap.GetHeight(), 3);
  EXPECT_EQ(bitmap.GetPixelFormat(), pf32bit);
  EXPECT_EQ(bitmap.GetStride(), 8);
  EXPECT_EQ(static_cast<unsigned char*>(bitmap.LockBits(0, nullptr, nullptr))[0], 77);
}

TEST(BitmapLoader, WrapsRGBAAsOneFrame) {
  unsigned char rgba[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::unique_ptr<IBitmapLoader> loader(IBitmapLoader::Create(rgba, 2, 2));
  EXPECT_FALSE(loader->Animated());
  EXPECT_EQ(loader->GetFrameCount(), 1);
  // The only valid index is 0; one past the last frame gives null.
  EXPECT_EQ(loader->Create(1), nullptr);
  std::unique_ptr<TBitmap> frame(loader->Create(0));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->GetWidth(), 2);
  EXPECT_EQ(frame->GetHeight(), 2);
  EXPECT_EQ(frame->GetPixelFormat(), pf32bit);
  EXPECT_EQ(frame->GetStride(), 8);
  EXPECT_EQ(0, std::memcmp(frame->LockBits(0, nullptr, nullptr), rgba, 16));
  EXPECT_EQ(DIB::Read32(frame->GetDIB(), DIB::kInfoSize), 40);
  EXPECT_EQ(DIB::Read16(frame->GetDIB(), DIB::kPlanes), 1);
  EXPECT_EQ(DIB::Read16(frame->GetDIB(), DIB::kBitsPerPixel), 32);

  // Frames are independent copies.
  std::unique_ptr<TBitmap> other(loader->Create(0));
  // Writing into the second frame must not show in the first, so Create cannot hand out a shared
  // block.
  static_cast<unsigned char*>(other->LockBits(0, nullptr, nullptr))[0] = 99;
  EXPECT_EQ(static_cast<unsigned char*>(frame->LockBits(0, nullptr, nullptr))[0], 1);
  // And survive as copies made by FromBitmap.
  TBitmap copy;
  copy.FromBitmap(frame.get());
  EXPECT_EQ(0, std::memcmp(copy.LockBits(0, nullptr, nullptr), rgba, 16));
}

TEST(BitmapLoader, FilesEncodedDataAndBadSizesGiveEmptyLoaders) {
  unsigned char data[8] = {};
  // The loader objects themselves are never null here; each one simply has no frames. The cast to
  // void* selects the overload for encoded data with a length, apart from the one that takes RGBA
  // pixels with a width and height.
  std::unique_ptr<IBitmapLoader> loaders[] = {
      std::unique_ptr<IBitmapLoader>(IBitmapLoader::Create("image.png")),
      std::unique_ptr<IBitmapLoader>(IBitmapLoader::Create(static_cast<void*>(data), 8)),
      std::unique_ptr<IBitmapLoader>(IBitmapLoader::Create(data, 0, 4)),
      std::unique_ptr<IBitmapLoader>(IBitmapLoader::Create(data, -2, 4)),
  };
  for (auto& loader : loaders) {
    EXPECT_EQ(loader->GetFrameCount(), 0);
    EXPECT_EQ(loader->Create(0), nullptr);
  }
}

}  // namespace
