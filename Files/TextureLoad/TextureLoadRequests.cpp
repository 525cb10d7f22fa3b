#include "Files/TextureLoad/TextureLoadRequests.h"

#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ImageMemory.h"

namespace {

int g_CurrTextureLoadRequestID = 0;
int g_CurrTextureGroupLoadRequestID = 0;

int Next(int& counter) {
  const int id = counter;
  counter = id < -1 ? 0 : int(uint32_t(id) + 1);
  return id;
}

}  // namespace

int GetNextTextureLoadRequestID() { return Next(g_CurrTextureLoadRequestID); }
int GetNextTextureGroupLoadRequestID() { return Next(g_CurrTextureGroupLoadRequestID); }

STextureLoadRequest::STextureLoadRequest(int texture_, bool prefetch_)
    : id(GetNextTextureLoadRequestID()), texture(texture_), prefetch(prefetch_) {}

STextureLoadRequest::~STextureLoadRequest() {
  FreeData();
  FreePixels();
}

void STextureLoadRequest::FreeData() {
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
