// Built-in images compiled into the program: a 32-bit entry count, then per
// entry a 32-bit size and a 32-bit offset from the start of the disk; entry
// data starts at offset 256, each entry aligned to 128 bytes.
//
// Entry 0 is a 64 x 64 raw image nothing loads; entries 1 to 14 (64 x 64 raw)
// and 16 (64 x 64 PNG) are the fifteen particle shapes in load order; entry 15
// (256 x 128 raw) is the performance overlay's font.
#pragma once

struct Texture;

// The disk itself, generated at build time.
extern unsigned char g_RomDisk[];

// The overlay font's glyphs (entry 15), generated with it: for each code 32
// to 136 in order the glyph's top-left u, v in the 256 x 128 image, its
// width and its height in pixels.
constexpr int kGeneralFontFirst = 32;
constexpr int kGeneralFontCount = 105;
extern const unsigned char g_GeneralFontTable[kGeneralFontCount * 4];

class RomDisk {
 public:
  static constexpr int kEntryCount = 17;
  static constexpr int kFontEntry = 15;
  static constexpr int kPNGShapeEntry = 16;

  static void Init(unsigned char* disk);
  // Entry n's data and size; null and 0 when there is no entry n.
  static void* Load(int n);
  static int Size(int n);
  // A texture over entry n's data (no data, size 0 x 0, when there is no entry n).
  static Texture* LoadTexture(int n);
  // True for memory inside the disk (its entries are never freed).
  static bool MemoryInRomDisk(const void* p);

  static unsigned char* ms_pRomDiskBase;
  // The extent of the disk from its base: the end of its furthest entry.
  static int ms_nRomDiskSize;

 private:
  static int Count();
  static bool Valid(int n);
};
