/*
 * Takes a sprite name to a queued load request and carries its bytes through decoding and
 * trimming, up to the state in which the sprite can be built. The sprite index is handed out at
 * once, while URL downloads and local files meet in the same decode step. Later steps know the
 * request by id and look it up under the manager's mutex, since it may be gone by then. Failures
 * after queueing are recorded as the request's state; earlier ones post an image-loaded event and
 * give -1.
 */
#include "Files/TextureLoad/SpriteAddAsync.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Http/HttpLoadSave.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SkeletonLoadAsync.h"
#include "Files/TextureLoad/TextureLoadManager.h"

namespace {

bool IsURL(const char* name) {
  return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// SWF files (".qjs"), in any letter case, load at once through the SWF reader.
bool IsSWFName(const char* name) {
  const size_t length = std::strlen(name);
  return length >= 4 && strncasecmp(name + length - 4, ".qjs", 4) == 0;
}

// A skeleton's JSON path: loaded with its atlas as a skeleton sprite.
bool IsSkeletonName(const char* name) {
  const size_t length = std::strlen(name);
  // The length test keeps name + length - 5 inside the string; for "a.json", 6 characters long,
  // the comparison starts at index 1.
  return length > 4 && strncasecmp(name + length - 5, ".json", 5) == 0;
}

// The queued request of an id; null without a manager. Call under its mutex.
SSpriteLoadRequest* Queued(long id) {
  return g_pTexLoadMan != nullptr ? g_pTexLoadMan->GetSpriteLoadRequest(int(id)) : nullptr;
}

const char* DecoderName(int kind) {
  switch (kind) {
    case kDecodeGIF:
      return "GIF";
    case kDecodePNG:
      return "PNG";
    case kDecodeQOI:
      return "QIOF";
    default:
      return "JPEG";
  }
}

}  // namespace

int Sprite_Add_Async(const char* name, int frames, int xorigin, int yorigin, bool prefetch) {
  if (name == nullptr) return -1;
  const int count = frames == 0 ? 1 : frames;  // below 0 the request keeps 0: one frame
  if (IsURL(name)) {
    if (g_pTexLoadMan == nullptr) {
      Sprite_PostImageLoaded(name, -1, 0, kImageNotFetched);
      return -1;
    }
    const int index = Sprite_AddEmpty();
    auto* request = new SSpriteLoadRequest(name, index, count, xorigin, yorigin, prefetch);
    // The id is copied before the request is handed over, and the request is queued before the
    // download starts, so that the callback can find it. The heap int belongs to the download
    // until the cleanup function deletes it.
    const int id = request->id;
    g_pTexLoadMan->ProcessSpriteLoadRequest(request, true);
    LoadSave::HTTP_Get(name, ASYNCFunc_SpriteAddAsync, ASYNCFunc_SpriteAddAsyncCleanup, new int(id),
                       LoadSave::HTTP_ConnectTimeout());
    return index;
  }
  const bool inSaveArea = LoadSave::SaveFileExists(name);
  if (!inSaveArea && !LoadSave::BundleFileExists(name)) {
    Sprite_PostImageLoaded(name, -1, 0, kImageNotFound);
    return -1;
  }
  const int index = Sprite_AddEmpty();
  const bool started = IsSWFName(name) ? Sprite_Data(index)->LoadFromQJSFile(name, xorigin, yorigin)
                                       : Sprite_Data(index)->LoadFromFileAsync(name, count, xorigin, yorigin,
                                                                               prefetch, !inSaveArea);
  if (!started) {
    // Takes back the empty sprite added above, which relies on no other sprite having been added
    // since.
    Sprite_DropLast();
    Sprite_PostImageLoaded(name, -1, 0, kImageNotFetched);
    return -1;
  }
  // An SWF sprite already has its data at this point; the other kinds are still only a request.
  if (IsSWFName(name)) Sprite_Bind(index);
  return index;
}

// True means the request was queued, not that the file could be read or decoded; those results
// arrive through the request's state.
bool CSprite::LoadFromFileAsync(const char* path, int imgnum, int xorig, int yorig, bool prefetch,
                                bool frombundle) {
  if (g_pTexLoadMan == nullptr || path == nullptr) return false;
  auto* request = new SSpriteLoadRequest(path, i_index, imgnum, xorig, yorig, prefetch);
  request->httpStatus.store(0);  // a local file
  void* id = reinterpret_cast<void*>(intptr_t(request->id));
  if (IsSkeletonName(path)) {
    // Recorded in the request before any read can complete.
    request->skeleton = new CSkeletonSprite(path, request->id);
    g_pTexLoadMan->ProcessSpriteLoadRequest(request, true);
    // A read that completes at once runs its callback on this thread, which locks the same mutex
    // again, so the mutex has to allow nested locking.
    LockHelper lock(g_pTexLoadMan);
    SkeletonLoad_ReadTexts(request);
    return true;
  }
  g_pTexLoadMan->ProcessSpriteLoadRequest(request, true);
  // Either read calls back before it returns.
  if (frombundle) {
    LoadSave::ReadBundleFileAsync(path, SpriteAddAsyncLoadFunc, id);
    return true;
  }
  int length = 0;
  char* data = LoadSave::ReadSaveFile(path, &length);
  SpriteAddAsyncLoadFunc(data, length, id);
  return true;
}

// Owns data from the start: it is freed when the request is gone or the length is not positive,
// else it becomes the request's fileData.
void SpriteAddAsyncLoadFunc(char* data, int length, void* id) {
  LockHelper lock(g_pTexLoadMan);
  SSpriteLoadRequest* request = Queued(long(reinterpret_cast<intptr_t>(id)));
  if (request == nullptr || data == nullptr || length <= 0) {
    if (data != nullptr) QJ_MEM_FREE(data);
    if (request != nullptr) request->state.exchange(kSpriteLoadNotFetched);
    return;
  }
  request->fileData.exchange(data);
  request->fileSize.exchange(uint32_t(length));
  SpriteAddAsyncKickOffDecompression(request);
}

// Both callers hold the manager's mutex and have stored the file bytes and size first. When a job
// starts, the state is left alone, for the decode callback to set.
void SpriteAddAsyncKickOffDecompression(SSpriteLoadRequest* request) {
  const char* data = request->fileData.load();
  const uint32_t size = request->fileSize.load();
  const int kind = DecodeKindOf(data, size);
  if (kind == kDecodeNone || kind == kDecodeASTC) {
    request->state.exchange(kSpriteLoadUndecodable);
    return;
  }
  if (StartDecodeJob(kind, data, size, SpriteAddAsyncDecompressAsyncFunc, request->id)) return;
  dbg_csol->Output("sprite_add_ext() - couldn't decompress %s\n", DecoderName(kind));
  request->state.exchange(kSpriteLoadUndecodable);
}

// Owns the pixel block, where null means decoding failed. The first lock only checks that the work
// is still wanted and fetches the frame count.
void SpriteAddAsyncDecompressAsyncFunc(const char* pixels, int width, int height, long id) {
  char* block = const_cast<char*>(pixels);
  int frames = 1;
  {
    LockHelper lock(g_pTexLoadMan);
    SSpriteLoadRequest* request = Queued(id);
    if (request == nullptr) {
      ImageMemory::Free(block);
      return;
    }
    if (block == nullptr) {
      request->state.exchange(kSpriteLoadUndecodable);
      return;
    }
    frames = request->FrameCount();
  }
  // Trimming reads the whole strip: not under the mutex, which the main
  // thread's pass holds.
  SpriteFrameTrim trim;
  const bool trimmed =
      SpriteFrameTrim_Compute(reinterpret_cast<const uint8_t*>(block), width, height, frames, trim);
  LockHelper lock(g_pTexLoadMan);
  // Looked up again because the request may have been removed while the mutex was free; the
  // earlier pointer must not be reused.
  SSpriteLoadRequest* request = Queued(id);
  if (request == nullptr || !trimmed) {
    ImageMemory::Free(block);
    if (trimmed) SpriteFrameTrim_FreeEntries(trim.entries, frames);
    if (request != nullptr) request->state.exchange(kSpriteLoadUndecodable);
    return;
  }
  request->left = trim.left;
  request->right = trim.right;
  request->top = trim.top;
  request->bottom = trim.bottom;
  request->entries.exchange(trim.entries);
  // Only a prefetching request keeps the decoded pixels. The others keep the trim results and the
  // size, and the block is freed.
  if (request->prefetch)
    request->pixels.exchange(block);
  else
    ImageMemory::Free(block);
  request->pixelWidth.store(width);
  request->pixelHeight.store(height);
  // Set last, once the trim, entries and size are in place, since this state announces that they
  // can be used.
  request->state.exchange(kSpriteLoadBuild);
}

int ASYNCFunc_SpriteAddAsync(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex) {
  LockHelper lock(g_pTexLoadMan);
  SSpriteLoadRequest* request = Queued(*static_cast<const int*>(userData));
  if (request == nullptr) return -1;
  // The received count is limited to the buffer: 5000 received with a capacity of 4096 counts as
  // 4096, and no buffer counts as 0.
  const int32_t held =
      context->m_pData == nullptr ? 0 : std::clamp(context->m_Received, 0, context->m_Capacity);
  // Stored before the checks, so a failed download keeps its status too. A 404 page, an empty body
  // or a sprite deleted meanwhile all end as not fetched.
  request->httpStatus.store(context->m_HttpStatus);
  if (context->m_HttpStatus != 200 || held <= 0 || !Sprite_Exists(request->sprite)) {
    request->state.exchange(kSpriteLoadNotFetched);
    return -1;
  }
  // The request needs bytes of its own, as the download buffer belongs to the context.
  char* copy = static_cast<char*>(QJ_MEM_ALLOC(size_t(held)));
  std::memcpy(copy, context->m_pData, size_t(held));
  request->fileData.exchange(copy);
  request->fileSize.exchange(uint32_t(held));
  *mapIndex = -1;
  SpriteAddAsyncKickOffDecompression(request);
  return -1;
}

// Must run after the last callback, which still reads the id. Clearing the pointer makes a second
// call harmless, since deleting null does nothing.
void ASYNCFunc_SpriteAddAsyncCleanup(HTTP_REQ_CONTEXT* context) {
  delete static_cast<int*>(context->m_pUserData);
  context->m_pUserData = nullptr;
}
