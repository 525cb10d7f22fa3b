// The DDS container subset the texture code uploads: DXT5, BC7 ("DX10" with
// DXGI format 98) and the FourCC 0xFFFFFFFF form. The payload is copied, not
// decoded.
#include <cstdint>
#include <cstring>

#include "Files/Graphics/GraphicsLog.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

constexpr int kHeaderEnd = 128;      // magic + 124-byte header
constexpr int kDX10HeaderEnd = 148;  // plus the 20-byte DX10 header
constexpr uint32_t kDXGIFormatBC7 = 98;

uint32_t U32(const unsigned char* p, int at) {
  return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
}

// Validates the header; on success gives the facts and where the payload starts.
bool ParseHeader(const void* data, int size, int* width, int* height, int* mipCount, eTextureFormat* format,
                 int* extra1, int* extra2, int* payloadStart) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || size < kHeaderEnd || std::memcmp(p, "DDS ", 4) != 0) return false;
  if (U32(p, 4) != 124 || U32(p, 76) != 32 || U32(p, 80) != 4) return false;
  int start = kHeaderEnd;
  const unsigned char* fourCC = p + 84;
  if (std::memcmp(fourCC, "DXT5", 4) == 0) {
    if (format) *format = eTextureFormat_DXT5;
  } else if (std::memcmp(fourCC, "DX10", 4) == 0) {
    if (size < kDX10HeaderEnd) return false;
    if (U32(p, 128) == kDXGIFormatBC7 && format) *format = eTextureFormat_BC7;
    start = kDX10HeaderEnd;
  } else if (U32(p, 84) == 0xFFFFFFFFu) {
    if (format) *format = eTextureFormat_DDSCustom;
    if (extra1) *extra1 = int(U32(p, 32));
    if (extra2) *extra2 = int(U32(p, 36));
  } else {
    return false;
  }
  if (height) *height = int(U32(p, 12));
  if (width) *width = int(U32(p, 16));
  if (mipCount) *mipCount = int(U32(p, 28));
  *payloadStart = start;
  return true;
}

}  // namespace

bool ReadDDSFileHeader(const void* data, int size, int* width, int* height, int* mipCount,
                       eTextureFormat* format, bool, int* extra1, int* extra2) {
  int start = 0;
  return ParseHeader(data, size, width, height, mipCount, format, extra1, extra2, &start);
}

unsigned char* ReadDDSFile(const void* data, int size, int* width, int* height, int* mipCount,
                           eTextureFormat* format, bool, int* extra1, int* extra2) {
  int start = 0;
  if (!ParseHeader(data, size, width, height, mipCount, format, extra1, extra2, &start)) return nullptr;
  // A header alone has nothing to upload; an empty block would be taken for
  // texture data.
  if (size <= start) {
    GraphicsLog("ReadDDSFile: the file holds a header but no texture data\n");
    return nullptr;
  }
  size_t length = size_t(size - start);
  unsigned char* payload = static_cast<unsigned char*>(ImageMemory::Alloc(length));
  if (payload) std::memcpy(payload, static_cast<const unsigned char*>(data) + start, length);
  return payload;
}

void FreeDDSFile(void* payload) { ImageMemory::Free(payload); }
