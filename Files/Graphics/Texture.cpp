/*
 * Reads size and format out of encoded image headers and keeps the texture records on one singly
 * linked list. Creating a record from a file stores the buffer first, tells its kind from its
 * leading bytes and then fills in what the header says; if that fails, the record still exists,
 * with the caller's format and zero size. Deletion finds the record through the same list and
 * frees the file buffer only when neither the ROM disk nor the installed test claims it.
 */
#include "Files/Graphics/Texture.h"

#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/RomDisk.h"

Texture* Texture::ms_pFirst = nullptr;

namespace {

TextureForeignMemoryTest g_foreignMemoryTest = nullptr;

// Magic words hold the file's first byte in the low byte, as WordAt builds them: bytes 89 50 4E 47
// give 0x474E5089.
constexpr uint32_t kMagicPNG = 0x474E5089;
constexpr uint32_t kMagicQOIF = 0x716F6966;        // "fioq"
constexpr uint32_t kMagicQOIFPacked = 0x716F7A32;  // "2zoq"
constexpr uint32_t kMagicRaw = 0x20574152;         // "RAW "
constexpr uint32_t kMagicGIF = 0x38464947;         // "GIF8"
constexpr uint32_t kMagicDDS = 0x20534444;         // "DDS "
constexpr uint32_t kMagicASTC = 0x5CA1AB13;
constexpr uint32_t kMagicPVR = 0x21525650;  // "PVR!"
constexpr int kPVRMagicAt = 44;
constexpr int kRawHeaderSize = 16;

uint32_t WordAt(const uint8_t* p, int at) {
  // Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would not
  // fit an int. The caller makes sure that at + 3 is inside the buffer.
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}

int Word24At(const uint8_t* p, int at) { return int(p[at]) | int(p[at + 1]) << 8 | int(p[at + 2]) << 16; }

bool OwnsFileData(const void* data) {
  if (data == nullptr || RomDisk::MemoryInRomDisk(data)) return false;
  return g_foreignMemoryTest == nullptr || !g_foreignMemoryTest(data);
}

void SizeFromDecoderHeader(Texture* t, bool (*readHeader)(const void*, int, int*, int*, bool)) {
  // Read into locals so that a failed header leaves the record's size and format as they were.
  int width = 0, height = 0;
  if (!readHeader(t->m_pFileData, t->m_FileSize, &width, &height, false)) return;
  t->m_Width = width;
  t->m_Height = height;
  t->m_Format = eTextureFormat_RGBA8;
}

}  // namespace

Texture* Texture_NewRecord() {
  auto* texture = new Texture();
  texture->m_pNext = Texture::ms_pFirst;
  Texture::ms_pFirst = texture;
  return texture;
}

bool Texture_DeleteRecord(Texture* texture) {
  // Walks the links rather than the records, so unlinking the head also updates ms_pFirst without
  // a special case.
  Texture** link = &Texture::ms_pFirst;
  while (*link != nullptr && *link != texture) link = &(*link)->m_pNext;
  // Until it is found in the list the argument is only compared, not dereferenced, so null or an
  // already deleted record ends here.
  if (*link == nullptr) return false;
  *link = texture->m_pNext;
  if (OwnsFileData(texture->m_pFileData)) QJ_MEM_FREE(texture->m_pFileData);
  QJ_MEM_FREE(texture->m_pPixelAlloc);
  delete texture;
  return true;
}

void Texture_SetForeignMemoryTest(TextureForeignMemoryTest test) { g_foreignMemoryTest = test; }

uint32_t TextureFile_Magic(const uint8_t* data, int size) {
  return data != nullptr && size >= 4 ? WordAt(data, 0) : 0;
}

TextureFileKind TextureFile_Kind(const uint8_t* data, int size) {
  const uint32_t magic = TextureFile_Magic(data, size);
  switch (magic) {
    case kMagicPNG:
      return TextureFileKind::PNG;
    case kMagicQOIF:
    case kMagicQOIFPacked:
      return TextureFileKind::QOIF;
    case kMagicRaw:
      return TextureFileKind::Raw;
    case kMagicGIF:
      return TextureFileKind::GIF;
    case kMagicDDS:
      return TextureFileKind::DDS;
    case kMagicASTC:
      return TextureFileKind::ASTC;
    default:
      break;
  }
  // JPEG is known by three bytes, FF D8 FF; the fourth varies and is masked off.
  if (size >= 3 && (magic & 0xFFFFFF) == 0xFFD8FF) return TextureFileKind::JPEG;
  // Needs 48 bytes, which also covers the size words that _SetTextureInfo reads at 4 and 8.
  if (size >= kPVRMagicAt + 4 && WordAt(data, kPVRMagicAt) == kMagicPVR) return TextureFileKind::PVR;
  return TextureFileKind::Unknown;
}

bool TextureFile_ReadRaw(const uint8_t* data, int size, RawTextureHeader* header) {
  if (data == nullptr || size < kRawHeaderSize) {
    GraphicsLog("RAW texture: the header is cut short\n");
    return false;
  }
  const int width = int(WordAt(data, 4));
  const int height = int(WordAt(data, 8));
  const int kind = int(WordAt(data, 12));
  const int64_t bytesPerPixel = kind == 1 ? 2 : 4;
  // Dividing the bytes at hand and multiplying the sides in 64 bits keeps huge sides from
  // wrapping: 65536 x 65536 would be 0 in 32 bits. A 64 x 64 image of kind 1 needs 16 + 8192
  // bytes. Sides of 2^31 or more arrive negative and are refused.
  if (width < 0 || height < 0 || int64_t(width) * height > int64_t(size - kRawHeaderSize) / bytesPerPixel) {
    GraphicsLog("RAW texture: %d x %d pixels need more data than the file holds\n", width, height);
    return false;
  }
  *header = RawTextureHeader{width, height, kind, data + kRawHeaderSize};
  return true;
}

void _SetTextureInfo(Texture* t) {
  if (t == nullptr || t->m_pFileData == nullptr) return;
  const uint8_t* data = t->m_pFileData;
  const int size = t->m_FileSize;
  switch (TextureFile_Kind(data, size)) {
    case TextureFileKind::Raw: {
      RawTextureHeader raw;
      if (!TextureFile_ReadRaw(data, size, &raw)) return;
      t->m_Width = raw.width;
      t->m_Height = raw.height;
      t->m_Format = raw.kind == 1 ? eTextureFormat_RGBA4 : eTextureFormat_RGBA8;
      return;
    }
    case TextureFileKind::PNG:
      SizeFromDecoderHeader(t, ReadPNGFileHeader);
      return;
    case TextureFileKind::QOIF:
      SizeFromDecoderHeader(t, ReadQOIFFileHeader);
      return;
    case TextureFileKind::GIF:
      SizeFromDecoderHeader(t, ReadGIFFileHeader);
      return;
    case TextureFileKind::JPEG:
      SizeFromDecoderHeader(t, ReadJPEGFileHeader);
      return;
    case TextureFileKind::DDS: {
      int width = 0, height = 0, mips = 0;
      eTextureFormat format = eTextureFormat_RGBA8;
      if (!ReadDDSFileHeader(data, size, &width, &height, &mips, &format, false)) return;
      t->m_Width = width;
      t->m_Height = height;
      t->m_Format = format;
      // A count of 0 or 1 means just the base level; only a longer chain sets the flag.
      t->m_MipCount = mips > 1 ? mips : 1;
      if (mips > 1) t->m_Flags |= kTexFlag_OwnMipChain;
      return;
    }
    case TextureFileKind::ASTC:
      // The height's last byte is byte 12, so 13 bytes are the least that can be read.
      if (size < 13) return;
      t->m_Width = Word24At(data, 7);
      t->m_Height = Word24At(data, 10);
      t->m_Format = eTextureFormat_RGBA8;
      return;
    case TextureFileKind::PVR:
      t->m_Width = int(WordAt(data, 8));
      t->m_Height = int(WordAt(data, 4));
      t->m_Format = eTextureFormat_RGBA8;
      return;
    case TextureFileKind::Unknown:
      return;
  }
}

// A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64. Testing n >
// 0 first also keeps n - 1 from overflowing.
bool _IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

void _SetTextureNPOTFlags(Texture* t) {
  // Only sets the bit; it stays set if the size later becomes a power of two.
  if (!_IsPowerOfTwo(t->m_Width) || !_IsPowerOfTwo(t->m_Height)) t->m_Flags |= kTexFlag_NPOT;
}

int Texture_BytesPerPixel(eTextureFormat format) {
  switch (format) {
    case eTextureFormat_RGBA8:
    case eTextureFormat_Depth:
    case eTextureFormat_R32F:
      return 4;
    case eTextureFormat_R16F:
    case eTextureFormat_RGBA4:
    case eTextureFormat_RG8:
      return 2;
    case eTextureFormat_RGBA16F:
      return 8;
    case eTextureFormat_RGBA32F:
      return 16;
    default:
      return 1;
  }
}

namespace Graphics {

Texture* CreateTextureFromFile(unsigned char* data, unsigned size, ImageInfo* info, eTextureFormat format,
                               bool allowScale) {
  Texture* t = Texture_NewRecord();
  t->m_pFileData = data;
  t->m_FileSize = int32_t(size);
  t->m_Format = format;
  // Plain assignment, so it must come before _SetTextureInfo, which may add the own-chain flag.
  if (!allowScale) t->m_Flags = kTexFlag_NoScale;
  _SetTextureInfo(t);
  if (info != nullptr) {
    info->width = t->m_Width;
    info->height = t->m_Height;
    info->bitsPerPixel = t->m_Format == eTextureFormat_RGBA8 ? 32 : 16;
    info->format = t->m_Format;
  }
  return t;
}

}  // namespace Graphics
