/*
 * Tells image files apart by their first word, queues the matching decode job, and manages the
 * buffers a page load holds on its way to a texture. The kind DecodeKindOf returns is what
 * StartDecodeJob switches on. A request draws its id from a counter of its own kind when it is
 * built, and a texture request frees whatever file bytes and pixels it still holds when it is
 * destroyed.
 */
#include "Files/TextureLoad/TextureLoadRequests.h"

#include <cstdint>

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/Texture.h"

namespace {

constexpr uint32_t kMagicGIF = 0x38464947;   // "GIF8"
constexpr uint32_t kMagicPNG = 0x474E5089;   // "\x89PNG"
constexpr uint32_t kMagicQOI = 0x716F6966;   // "fioq"
constexpr uint32_t kMagicQOIZ = 0x716F7A32;  // "2zoq"
constexpr uint32_t kMagicJPEG = 0xFFD8FF;    // low three bytes
// Compressed for the device as it is; never decoded here.
constexpr uint32_t kMagicASTC = 0x5CA1AB13;

int g_CurrTextureLoadRequestID = 0;
int g_CurrTextureGroupLoadRequestID = 0;

// Returns the current value and stores its successor. Adding unsigned lets INT32_MAX wrap to
// INT32_MIN without signed overflow; INT32_MIN is then handed out once, and the counter goes on
// from 0.
int Next(int& counter) {
  const int id = counter;
  counter = id < -1 ? 0 : int(uint32_t(id) + 1);
  return id;
}

}  // namespace

int DecodeKindOf(const char* data, uint32_t size) {
  // The size is passed on as an int, so a larger one is refused before the cast could turn it
  // negative.
  if (data == nullptr || size > uint32_t(INT32_MAX)) return kDecodeNone;
  const uint32_t magic = TextureFile_Magic(reinterpret_cast<const uint8_t*>(data), int(size));
  if (magic == kMagicGIF) return kDecodeGIF;
  if (magic == kMagicPNG) return kDecodePNG;
  if (magic == kMagicQOI || magic == kMagicQOIZ) return kDecodeQOI;
  // The fourth byte of a JPEG varies, so it is masked off: FF D8 FF E0 reads as 0xE0FFD8FF and
  // leaves 0xFFD8FF.
  if ((magic & 0xFFFFFF) == kMagicJPEG) return kDecodeJPEG;
  if (magic == kMagicASTC) return kDecodeASTC;
  return kDecodeNone;
}

bool StartDecodeJob(int kind, const char* data, uint32_t size, void (*callback)(const char*, int, int, long),
                    long user) {
  switch (kind) {
    case kDecodeGIF:
      return ReadGIFFileAsync(data, int(size), callback, user, -1, true);
    case kDecodePNG:
      return ReadPNGFileAsync(data, int(size), callback, user, -1, true);
    case kDecodeQOI:
      return ReadQOIFFileAsync(data, int(size), callback, user, -1, true);
    case kDecodeJPEG:
      return ReadJPEGFileAsync(data, int(size), callback, user, -1, true);
    default:
      return false;
  }
}

int GetNextTextureLoadRequestID() { return Next(g_CurrTextureLoadRequestID); }
int GetNextTextureGroupLoadRequestID() { return Next(g_CurrTextureGroupLoadRequestID); }

STextureLoadRequest::STextureLoadRequest(int texture_, bool prefetch_)
    : id(GetNextTextureLoadRequestID()), texture(texture_), prefetch(prefetch_) {}

STextureLoadRequest::~STextureLoadRequest() {
  FreeData();
  FreePixels();
}

void STextureLoadRequest::FreeData() {
  // Taking the pointer out and leaving null in one step means a later call, such as the
  // destructor's, finds nothing to free twice.
  char* data = fileData.exchange(nullptr);
  fileSize.store(0);
  if (data != nullptr) QJ_MEM_FREE(data);
}

void STextureLoadRequest::FreePixels() {
  char* block = pixels.exchange(nullptr);
  if (block != nullptr) ImageMemory::Free(block);
}

STextureGroupLoadRequest::STextureGroupLoadRequest(int group_, bool prefetch_)
    : id(GetNextTextureGroupLoadRequestID()), group(group_), prefetch(prefetch_) {}
