/*
 * Reads a skeleton's files in two rounds, first the atlas and JSON texts, then the page images
 * found by parsing them. Each round sets the request's pending count before its first read, and a
 * callback that finds its request lowers it by one whether or not data came, so zero means the
 * round is over, not that it succeeded. Missing texts show up only in the parse step.
 */
#include "Files/TextureLoad/SkeletonLoadAsync.h"

#include <cstdint>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SpriteLoadRequest.h"
#include "Files/TextureLoad/TextureLoadManager.h"

namespace {

SSpriteLoadRequest* Queued(void* id) {
  return g_pTexLoadMan != nullptr ? g_pTexLoadMan->GetSpriteLoadRequest(int(reinterpret_cast<intptr_t>(id)))
                                  : nullptr;
}

// The pointer carries the number itself and is never dereferenced, so a late callback cannot touch
// a deleted request.
void* IdOf(const SSpriteLoadRequest* request) { return reinterpret_cast<void*>(intptr_t(request->id)); }

// A page read's record: the request and the page.
struct PageRead {
  int request;
  size_t page;
};

// Reads a file of the save area now, or of the bundle through its
// asynchronous read; a file in neither counts as read with nothing.
void Read(const std::string& path, LoadSave::ReadCallback callback, void* user) {
  // The save area wins over the bundle. This branch and the last one call back before Read
  // returns.
  if (LoadSave::SaveFileExists(path.c_str())) {
    int length = 0;
    char* data = LoadSave::ReadSaveFile(path.c_str(), &length);
    callback(data, length, user);
  } else if (LoadSave::BundleFileExists(path.c_str())) {
    LoadSave::ReadBundleFileAsync(path.c_str(), callback, user);
  } else {
    callback(nullptr, 0, user);
  }
}

// Takes ownership of data: it ends up in the request or is freed. An empty file stores nothing but
// still counts as done.
void StoreText(char* data, int length, void* id, bool atlas) {
  LockHelper lock(g_pTexLoadMan);
  SSpriteLoadRequest* request = Queued(id);
  if (request == nullptr) {
    if (data != nullptr) QJ_MEM_FREE(data);
    return;
  }
  if (data != nullptr && length > 0) {
    char*& text = atlas ? request->atlasText : request->jsonText;
    if (text != nullptr) QJ_MEM_FREE(text);
    text = data;
    (atlas ? request->atlasLength : request->jsonLength) = uint32_t(length);
  } else if (data != nullptr) {
    QJ_MEM_FREE(data);
  }
  request->pending.fetch_sub(1);
}

}  // namespace

void SkeletonLoadAtlasFileFunc(char* data, int length, void* id) { StoreText(data, length, id, true); }
void SkeletonLoadJSONFileFunc(char* data, int length, void* id) { StoreText(data, length, id, false); }

// The PageRead made in SkeletonLoad_ReadPages is deleted here before any return, so the page
// number is copied out first.
void SkeletonLoadTextureFileFunc(char* data, int length, void* user) {
  auto* read = static_cast<PageRead*>(user);
  LockHelper lock(g_pTexLoadMan);
  SSpriteLoadRequest* request = Queued(reinterpret_cast<void*>(intptr_t(read->request)));
  const size_t page = read->page;
  delete read;
  if (request == nullptr || page >= request->pageData.size()) {
    if (data != nullptr) QJ_MEM_FREE(data);
    return;
  }
  if (data != nullptr && length > 0) {
    request->pageData[page] = data;
    request->pageSizes[page] = uint32_t(length);
  } else if (data != nullptr) {
    QJ_MEM_FREE(data);
  }
  request->pending.fetch_sub(1);
}

void SkeletonLoad_ReadTexts(SSpriteLoadRequest* request) {
  const CSkeletonSprite* skeleton = request->skeleton;
  const std::string base = skeleton->FileDirectory() + skeleton->FileName();
  // Set before the reads, since a callback can run inside Read; storing 2 afterwards would wipe
  // out its decrement.
  request->pending.store(2);
  Read(base + ".atlas", SkeletonLoadAtlasFileFunc, IdOf(request));
  Read(base + ".json", SkeletonLoadJSONFileFunc, IdOf(request));
}

int SkeletonLoad_Parse(SSpriteLoadRequest* request) {
  // Checked first: a null text means its read brought nothing, and the parser needs both.
  if (request->atlasText == nullptr || request->jsonText == nullptr) return kSpriteLoadNotFetched;
  if (!Sprite_Exists(request->sprite)) return kSpriteLoadNotFound;
  const bool parsed = request->skeleton->ParseForRequest(request->jsonText, request->jsonLength,
                                                         request->atlasText, request->atlasLength);
  return parsed ? kSpriteLoadSkeletonParsed : kSpriteLoadNotFetched;
}

void SkeletonLoad_ReadPages(SSpriteLoadRequest* request) {
  const auto& pages = request->skeleton->PendingPages();
  // The slots must exist before the first read, because the callback drops pages beyond pageData's
  // size. For 3 pages the slots are 0 to 2; a page that cannot be read stays null with size 0.
  request->pageData.assign(pages.size(), nullptr);
  request->pageSizes.assign(pages.size(), 0);
  request->pending.store(int(pages.size()));
  // Each read gets its own PageRead, owned by the callback from here on.
  for (size_t i = 0; i < pages.size(); ++i)
    Read(pages[i].path, SkeletonLoadTextureFileFunc, new PageRead{request->id, i});
}
