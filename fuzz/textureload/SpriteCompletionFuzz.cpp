// The completion of an asynchronous sprite add with fake requests: decoded
// strips of odd sizes (empty, one row, wider than their frames, more frames
// than columns) handed to the decode callback, a missing or vanished
// request, and the slot deleted or the request cancelled or aborted around
// it; then the load manager's passes build the sprite and report it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/MemoryManager.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SpriteAddAsync.h"
#include "Files/TextureLoad/TextureLoadManager.h"

namespace {

uint32_t Read16(const uint8_t* data) { return uint32_t(data[0]) | uint32_t(data[1]) << 8; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7) return 0;
  static const bool ready = [] {
    GR_Texture_Init();
    TextureLoadManager_CreateInit();
    return true;
  }();
  (void)ready;
  Sprite_Init();
  const int frames = int(int8_t(data[0]));
  const int width = int(Read16(data + 1) % 600), height = int(Read16(data + 3) % 300);
  const int mode = data[5], prefetch = data[6] & 1;
  data += 7;
  size -= 7;

  const int index = Sprite_AddEmpty();
  auto* request = new SSpriteLoadRequest("fuzz.png", index, frames, 1, 2, prefetch != 0);
  const long id = request->id;
  // The file the texture is made over: whatever the input holds.
  char* file = static_cast<char*>(QJ_MEM_ALLOC(size + 1));
  std::memcpy(file, data, size);
  request->fileData.store(file);
  request->fileSize.store(uint32_t(size));
  g_pTexLoadMan->ProcessSpriteLoadRequest(request, true);

  if (mode & 1) Sprite_Delete(index);
  if (mode & 2) g_pTexLoadMan->CancelSpriteLoadRequests(index);
  if (mode & 4) g_pTexLoadMan->AbortSpriteLoadRequests(index);
  // The decoder's pixels: the input repeated over the strip, or none.
  char* pixels = nullptr;
  if (!(mode & 8)) {
    const size_t bytes = size_t(width) * size_t(height) * 4;
    pixels = static_cast<char*>(ImageMemory::Alloc(bytes, true));
    for (size_t i = 0; size > 0 && i < bytes; ++i) pixels[i] = char(data[i % size]);
  }
  SpriteAddAsyncDecompressAsyncFunc(pixels, width, height, (mode & 16) ? id + 1 : id);
  if (mode & 16) SpriteAddAsyncDecompressAsyncFunc(nullptr, 0, 0, id);  // the request fails instead
  if (mode & 32) Sprite_Delete(index);
  for (int pass = 0; pass < 3; ++pass) g_pTexLoadMan->Process();

  HttpRequests_Clear(false);
  DataStructures_Reset();
  FINALIZE_Sprite_Main();
  return 0;
}
