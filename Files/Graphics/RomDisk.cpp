/*
 * Looks up built-in images by index inside one memory block, handing out pointers into the block
 * rather than copies. Init must come first: it records the base and measures the extent that
 * MemoryInRomDisk tests against. With a null base the count is 0, so every index is invalid.
 */
#include "Files/Graphics/RomDisk.h"

#include <cstdint>

#include "Files/Graphics/Texture.h"

unsigned char* RomDisk::ms_pRomDiskBase = nullptr;
int RomDisk::ms_nRomDiskSize = 0;

namespace {

// Built byte by byte, so the result is little-endian on any host and the base needs no alignment.
int32_t Word(const unsigned char* base, int index) {
  const unsigned char* p = base + index * 4;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Word 0 is the count, so entry 2 has its size in word 5 and its offset in word 6.
int EntrySize(const unsigned char* base, int n) { return Word(base, 1 + n * 2); }
int EntryOffset(const unsigned char* base, int n) { return Word(base, 2 + n * 2); }

}  // namespace

void RomDisk::Init(unsigned char* disk) {
  ms_pRomDiskBase = disk;
  ms_nRomDiskSize = 0;
  if (!disk) return;
  // The whole extent, not just the sum of the sizes: entries start at 256 and
  // are padded, so the sum alone would leave the last entries outside.
  for (int n = 0; n < Count(); ++n) {
    int end = EntryOffset(disk, n) + EntrySize(disk, n);
    if (end > ms_nRomDiskSize) ms_nRomDiskSize = end;
  }
}

int RomDisk::Count() { return ms_pRomDiskBase ? Word(ms_pRomDiskBase, 0) : 0; }

bool RomDisk::Valid(int n) { return n >= 0 && n < Count(); }

void* RomDisk::Load(int n) { return Valid(n) ? ms_pRomDiskBase + EntryOffset(ms_pRomDiskBase, n) : nullptr; }

int RomDisk::Size(int n) { return Valid(n) ? EntrySize(ms_pRomDiskBase, n) : 0; }

Texture* RomDisk::LoadTexture(int n) {
  return Graphics::CreateTextureFromFile(static_cast<unsigned char*>(Load(n)), unsigned(Size(n)), nullptr,
                                         eTextureFormat_None, true);
}

bool RomDisk::MemoryInRomDisk(const void* p) {
  if (!ms_pRomDiskBase || !p) return false;
  const unsigned char* q = static_cast<const unsigned char*>(p);
  // The end is exclusive: with an extent of 434, offset 433 is inside and 434 is not.
  return q >= ms_pRomDiskBase && q < ms_pRomDiskBase + ms_nRomDiskSize;
}
