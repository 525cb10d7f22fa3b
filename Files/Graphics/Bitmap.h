// CPU bitmaps: TBitmap (the IBitmap implementation) and BitmapLoader, which
// wraps decoded RGBA pixels as a one-frame image and hands out TBitmap frames.
// None of these objects locks; each is used by one thread at a time.
#pragma once

#include <cstdint>

struct SDIB;
class TBitmap;

enum TPixelFormat : int {
  pf1bit = 1,
  pf4bit = 2,
  pf8bit = 3,
  pf15bit = 4,
  pf16bit = 5,
  pf24bit = 6,
  pf32bit = 7,
};

// 1, 4, 8, 15, 16 and 24 bits map to their formats; anything else is 32 bits.
TPixelFormat GetTPixelFormat(int bitsPerPixel);

class IBitmap {
 public:
  virtual ~IBitmap() = default;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() = 0;
  virtual void SetHeight(int height) = 0;
  virtual int GetHeight() = 0;
  virtual void SetPixelFormat(TPixelFormat format) = 0;
  virtual TPixelFormat GetPixelFormat() = 0;
  virtual void* LockBits(int row, void** rowPointer, int* stride) = 0;
  virtual void UnlockBits() = 0;
  virtual void FromBitmap(IBitmap* other) = 0;
  virtual void Clear() = 0;
  virtual void* GetNative() = 0;
  virtual void SetDIB(SDIB* block, int length) = 0;

  // A new empty TBitmap; the caller owns it.
  static TBitmap* Create();
};

class TBitmap : public IBitmap {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  void SetWidth(int width) override;
  int GetWidth() override { return m_Width; }
  void SetHeight(int height) override;
  int GetHeight() override { return m_Height; }
  void SetPixelFormat(TPixelFormat format) override;
  TPixelFormat GetPixelFormat() override { return m_PixelFormat; }
  // Gives the pixels, allocating the block on first use (or when the size has
  // grown since); optionally the stride and the address of `row`.
  void* LockBits(int row, void** rowPointer, int* stride) override;
  void UnlockBits() override {}
  void FromBitmap(IBitmap* other) override;
  void Clear() override;
  void* GetNative() override { return m_pNative; }
  // Adopts a memory-manager block (the bitmap frees it).
  void SetDIB(SDIB* block, int length) override;

  // Recomputes the stride.
  void Create();
  // Re-reads size and format from the current block.
  void Setup();

  int GetStride() const { return m_Stride; }
  int GetChangeCount() const { return m_Changes; }
  SDIB* GetDIB() const { return m_pDIB; }
  int GetDIBLength() const { return m_DIBLength; }

 private:
  void UpdateStride();

  SDIB* m_pDIB = nullptr;
  void* m_pNative = nullptr;
  unsigned char* m_pPixels = nullptr;
  int m_DIBLength = 0;
  TPixelFormat m_PixelFormat = pf32bit;
  int m_Width = 0;
  int m_Height = 0;
  int m_Stride = 0;
  int m_Changes = -1;
};

class IBitmapLoader {
 public:
  virtual ~IBitmapLoader() = default;
  virtual bool Animated() = 0;
  virtual int GetFrameCount() = 0;
  // A copy of the frame as a new TBitmap (the caller owns it), or null.
  virtual TBitmap* Create(int frame) = 0;

  // A one-frame loader over a copy of w x h RGBA pixels.
  static IBitmapLoader* Create(void* rgba, int width, int height);
  // Loading from files or encoded data is not provided: an empty loader.
  // Callers decode first and use the RGBA form.
  static IBitmapLoader* Create(const char* path);
  static IBitmapLoader* Create(void* data, int size);
};

class BitmapLoader : public IBitmapLoader {
 public:
  BitmapLoader(void* rgba, int width, int height);
  explicit BitmapLoader(const char* path);
  BitmapLoader(void* data, int size);
  ~BitmapLoader() override;
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;

  bool Animated() override { return false; }
  int GetFrameCount() override { return m_FrameCount; }
  TBitmap* Create(int frame) override;

 private:
  SDIB* m_pDIB = nullptr;
  int m_FrameCount = 0;
  [[maybe_unused]] int m_Reserved = 1;  // kept so the record keeps its field order
};
