/*
 * Runs queued page, group and sprite loads as small state machines that Process moves on by one
 * pass at a time. A step that needs a file or a decoder parks its request in a waiting state; the
 * callback finds the request again by id, stores the data and sets the state the next pass
 * continues from. The mutex guards the lists and the requests, and is taken again by nested calls,
 * so its holder must be able to relock it. Synchronous page and group requests run through the
 * same steps without entering a list, and their caller deletes them. Sprite events are collected
 * under the lock and posted after it is released.
 */
#include "Files/TextureLoad/TextureLoadManager.h"

#include <cstdint>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/GameReader/PageFileName.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageMemory.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/SkeletonLoadAsync.h"
#include "Platform/Thread.h"

// Null before TextureLoadManager_CreateInit and after TextureLoadManager_Destroy; the job
// callbacks test it, because they get only a request id.
TextureLoadManager* g_pTexLoadMan = nullptr;

namespace {

// Done, aborted or failed: only the finishing step is left.
bool Settled(int state) {
  // The range test relies on the failure states being numbered side by side in the enum; a new
  // state placed between them would count as settled.
  return state == kTexLoadDone || state == kTexLoadAborted ||
         (state >= kTexLoadNoEntry && state <= kTexLoadFailed);
}

// Sprite requests with only the report and the finishing step left.
bool SpriteSettled(int state) { return state >= kSpriteLoadBuilt && state != kSpriteLoadFinished; }

// The Image Loaded "status" of a state that reports one.
int SpriteEventStatus(int state) {
  // A sprite that could not be built has no case of its own and takes the default.
  switch (state) {
    case kSpriteLoadBuilt:
      return kImageLoaded;
    case kSpriteLoadCancelled:
      return kImageCancelled;
    case kSpriteLoadNotFound:
      return kImageNotFound;
    case kSpriteLoadNotFetched:
      return kImageNotFetched;
    case kSpriteLoadUndecodable:
      return kImageUndecodable;
    default:
      return kImageNotBuilt;
  }
}

// The hook given to the sprite table. It cancels rather than aborts, so the script still gets an
// event for the load it started.
void CancelSlotLoads(int sprite) {
  if (g_pTexLoadMan != nullptr) g_pTexLoadMan->CancelSpriteLoadRequests(sprite);
}

// A placeholder does not count as resident, so a page that only borrows a texture is still loaded.
bool Resident(const TextureTableEntry* entry) {
  return entry != nullptr && entry->texture != nullptr && !entry->placeholder;
}

// The page's own file; false when the name would be too long to be its own.
bool PageFileName(const TextureTableEntry& entry, std::string& name) {
  const TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(entry.group);
  if (group == nullptr)
    return TexturePageFileName(nullptr, nullptr, nullptr, entry.groupPage, entry.fileIndex, name);
  return TexturePageFileName(group->directory, group->name != nullptr ? group->name : "", group->extension,
                             entry.groupPage, entry.fileIndex, name);
}

// Starts the decoder for the file's first word; false when none fits or
// the job could not be queued.
bool StartDecode(STextureLoadRequest* request, const char* data, uint32_t size) {
  const int kind = DecodeKindOf(data, size);
  request->decodeKind = kind;
  if (kind == kDecodeNone || kind == kDecodeASTC) return false;
  // Set before the job is started: a callback that ran at once would otherwise have its new state
  // overwritten by the waiting one.
  request->state.exchange(kTexLoadWaitDecode);
  if (StartDecodeJob(kind, data, size, TextureLoadManager::TextureDecompressAsyncFunc, request->id))
    return true;
  // Without a decoder job the page is still created from its file, just without ready pixels.
  request->state.exchange(kTexLoadCreate);
  return false;
}

// The texture object over the read file, which it takes over, put into the
// page's entry in place of whatever it borrowed.
Texture* CreatePageTexture(STextureLoadRequest* request, TextureTableEntry* entry) {
  // Emptying the request's fields hands the bytes to the texture, so a later FreeData or the
  // request's end finds nothing left to free. The caller has already checked that there is data
  // and an entry.
  const uint32_t size = request->fileSize.exchange(0);
  char* data = request->fileData.exchange(nullptr);
  if (g_TextureDebugMessages > 0)
    rel_csol->Output("Loaded texture - %s - %d(%08x)\n", request->fileName.c_str(), int(size), size);
  ImageInfo info;
  Texture* texture = Graphics::CreateTextureFromFile(reinterpret_cast<unsigned char*>(data), size, &info,
                                                     eTextureFormat_RGBA8, false);
  texture->m_TextureId = request->texture;
  entry->width = entry->textureWidth = int16_t(info.width);
  entry->height = entry->textureHeight = int16_t(info.height);
  // A width of 256 gives 1/256; a width of 0 gives 0 instead of a division by zero.
  entry->inverseTextureWidth = info.width != 0 ? 1.0f / float(info.width) : 0.0f;
  entry->inverseTextureHeight = info.height != 0 ? 1.0f / float(info.height) : 0.0f;
  entry->texture = texture;
  entry->placeholder = false;
  GR_Texture_ForgetDrawPage();
  return texture;
}

}  // namespace

// The mutex pointer is kept so the destructor unlocks exactly what was locked. With no manager, or
// one not yet initialised, nothing is locked.
LockHelper::LockHelper(TextureLoadManager* manager)
    : m_mutex(manager != nullptr ? manager->m_mutex : nullptr) {
  if (m_mutex != nullptr) m_mutex->Lock();
}

LockHelper::~LockHelper() {
  if (m_mutex != nullptr) m_mutex->Unlock();
}

TextureLoadManager::TextureLoadManager() = default;

// The lists own their requests whatever state they are in. The mutex goes last.
TextureLoadManager::~TextureLoadManager() {
  for (STextureLoadRequest* request : m_textureRequests) delete request;
  for (STextureGroupLoadRequest* request : m_groupRequests) delete request;
  for (SSpriteLoadRequest* request : m_spriteRequests) delete request;
  delete m_mutex;
}

void TextureLoadManager::Init() {
  // Made once; a repeated call keeps the mutex that may already be in use.
  if (m_mutex == nullptr && !m_initialised) m_mutex = new Mutex("TextureLoadMutex");
  m_initialised = true;
}

// Only sets flags on page and group requests. They stay in their lists until a later Process
// finishes them or the destructor deletes them.
void TextureLoadManager::Shutdown() { AbortAllRequests(); }

// Pages run before groups, so a group whose last page completes in this pass can settle in the
// same pass. Finished requests are deleted only after each loop, never from inside a step, because
// the loop is still walking the list.
void TextureLoadManager::Process() {
  {
    LockHelper lock(this);
    for (STextureLoadRequest* request : m_textureRequests) ProcessTextureLoadRequest(request, true);
    m_textureRequests.remove_if([](STextureLoadRequest* request) {
      if (request->state.load() != kTexLoadFinished) return false;
      delete request;
      return true;
    });
    for (SSpriteLoadRequest* request : m_spriteRequests) RunSprite(request, true);
    m_spriteRequests.remove_if([](SSpriteLoadRequest* request) {
      if (request->state.load() != kSpriteLoadFinished) return false;
      delete request;
      return true;
    });
    // Group requests may queue page requests; those start with the next pass.
    for (STextureGroupLoadRequest* request : m_groupRequests) ProcessTextureGroupLoadRequest(request, true);
    m_groupRequests.remove_if([](STextureGroupLoadRequest* request) {
      if (request->state.load() != kGroupLoadFinished) return false;
      delete request;
      return true;
    });
  }
  // Outside the lock's scope, so posting does not hold up job callbacks waiting for the mutex.
  PostSpriteEvents();
}

// Runs one request to its end, or as far as it can go now. For example, an asynchronous prefetch
// of a bundle page goes from Read to WaitRead in one pass; the callback sets StartDecode, the next
// pass moves to WaitDecode, the decoder sets CreateDecoded, and the pass after that creates the
// texture and goes through Done to Finished. The result of a call that has just queued a request
// is false, which does not mean failure.
bool TextureLoadManager::ProcessTextureLoadRequest(STextureLoadRequest* request, bool async) {
  if (request == nullptr) return false;
  LockHelper lock(this);
  bool result = false;
  while (StepTexture(request, async, result) && request->state.load() != kTexLoadFinished) {
    // Asynchronously one step per pass, but a request with its outcome
    // settled finishes in the same pass, so the pass removes it.
    if (async && !Settled(request->state.load())) break;
  }
  return result;
}

// One transition of a page request. True means the state moved on and the loop may go on; false
// means only a callback can move it. The entry is looked up afresh in each step, since the table
// can change between passes.
bool TextureLoadManager::StepTexture(STextureLoadRequest* request, bool async, bool& result) {
  TextureTableEntry* entry = GR_Texture_Get_NoLoad(request->texture);
  const int state = request->state.load();
  auto go = [&](int next) {
    request->state.exchange(next);
    return true;
  };
  // A page with its texture in place needs the extra fetch step only when prefetch was asked for.
  auto doneOrFetch = [&] { return go(request->prefetch ? kTexLoadFetch : kTexLoadDone); };
  switch (state) {
    case kTexLoadNew:
      go(entry != nullptr ? kTexLoadRead : kTexLoadNoEntry);
      // Queued even when the entry is missing: such a request finishes in this same call and the
      // next Process removes it.
      if (async) m_textureRequests.push_back(request);
      result = false;
      return true;

    case kTexLoadRead: {
      if (request->aborted.load()) return go(kTexLoadAborted);
      if (entry == nullptr) return go(kTexLoadNoEntry);
      // Another request may have loaded the page meanwhile; then there is nothing to read.
      if (Resident(entry)) return doneOrFetch();
      if (!PageFileName(*entry, request->fileName)) return go(kTexLoadReadFailed);
      const char* name = request->fileName.c_str();
      int length = 0;
      // The save area wins over the bundle, so a saved file of the same name replaces the shipped
      // page. This read blocks even for an asynchronous request.
      if (LoadSave::SaveFileExists(name)) {
        char* data = LoadSave::ReadSaveFile(name, &length);
        if (data == nullptr) return go(kTexLoadReadFailed);
        request->fileData.exchange(data);
        request->fileSize.exchange(uint32_t(length));
        // A decoder job pays off only for an asynchronous prefetch. A synchronous one goes through
        // Create and then Fetch, which fills the texture directly.
        return go(!async || !request->prefetch ? kTexLoadCreate : kTexLoadStartDecode);
      }
      if (!async) {
        char* data = LoadSave::ReadBundleFile(name, &length);
        if (data == nullptr) return go(kTexLoadReadFailed);
        request->fileData.exchange(data);
        request->fileSize.exchange(uint32_t(length));
        return go(kTexLoadCreate);
      }
      // The read may call back before it returns; the callback sets the
      // next state.
      go(kTexLoadWaitRead);
      // The callback gets the id, not the pointer: if the request is gone by then, the lookup
      // finds nothing and the data is freed.
      if (!LoadSave::ReadBundleFileAsync(name, TextureLoadRequestAsyncFunc,
                                         reinterpret_cast<void*>(intptr_t(request->id))))
        return go(kTexLoadReadFailed);
      return true;
    }

    // Left only by a callback. An aborted request also waits here, and the abort is noticed in the
    // step after the data has arrived.
    case kTexLoadWaitRead:
    case kTexLoadWaitDecode:
      return false;

    case kTexLoadStartDecode: {
      if (request->aborted.load()) {
        request->FreeData();
        return go(kTexLoadAborted);
      }
      // The page became resident while the file was being read, so the bytes are surplus.
      if (Resident(entry)) {
        request->FreeData();
        return doneOrFetch();
      }
      const char* data = request->fileData.load();
      const uint32_t size = request->fileSize.load();
      if (data == nullptr || size == 0) return go(kTexLoadReadFailed);
      if (!StartDecode(request, data, size)) go(kTexLoadCreate);
      return true;
    }

    // Both states build the texture from the file's bytes; CreateDecoded also has pixels from the
    // decoder job, so each early way out for an abort or a resident page frees both blocks.
    case kTexLoadCreate:
    case kTexLoadCreateDecoded: {
      if (request->aborted.load()) {
        request->FreeData();
        request->FreePixels();
        return go(kTexLoadAborted);
      }
      if (entry == nullptr) return go(kTexLoadNoEntry);
      if (Resident(entry)) {
        request->FreeData();
        request->FreePixels();
        return state == kTexLoadCreate ? doneOrFetch() : go(kTexLoadDone);
      }
      if (request->fileData.load() == nullptr || request->fileSize.load() == 0) return go(kTexLoadReadFailed);
      Texture* texture = CreatePageTexture(request, entry);
      if (state == kTexLoadCreate) return doneOrFetch();
      // The decoded pixels fill the texture here, which takes the place of the Fetch step, so this
      // path goes straight to Done. The pixels still belong to the request and are freed right
      // after the upload.
      if (char* pixels = request->pixels.load()) {
        Graphics::PrefetchTextureWithData(texture, pixels, request->pixelWidth.load(),
                                          request->pixelHeight.load());
        request->FreePixels();
      }
      return go(kTexLoadDone);
    }

    case kTexLoadFetch:
      if (request->aborted.load()) return go(kTexLoadAborted);
      // Checked again because the page may have been freed since the step that made it.
      if (Resident(entry)) Graphics::PrefetchTexture(entry->texture);
      return go(kTexLoadDone);

    case kTexLoadDone:
    case kTexLoadAborted:
      GR_Refresh_Texture_Status(request->texture);
      // An aborted request also gives true as long as the page still has an entry; the result
      // tells that the request ended in order, not that the page is resident.
      result = entry != nullptr;
      return go(kTexLoadFinished);

    case kTexLoadNoEntry:
    case kTexLoadReadFailed:
    case kTexLoadDecodeFailed:
    case kTexLoadFailed:
      // A page that could not be read or decoded marks its group failed,
      // which ends the group's requests instead of leaving them waiting.
      if (entry != nullptr) entry->loadFailed = -1;
      GR_Refresh_Texture_Status(request->texture);
      result = false;
      return go(kTexLoadFinished);

    default:
      return false;
  }
}

// Same loop as for pages: asynchronously one step per call, but a settled group goes on to
// Finished at once so that Process can delete it in the same pass.
bool TextureLoadManager::ProcessTextureGroupLoadRequest(STextureGroupLoadRequest* request, bool async) {
  if (request == nullptr) return false;
  LockHelper lock(this);
  bool result = false;
  while (StepGroup(request, async, result) && request->state.load() != kGroupLoadFinished) {
    const int state = request->state.load();
    if (async && state != kGroupLoadLoaded && state != kGroupLoadAborted && state != kGroupLoadNoGroup &&
        state != kGroupLoadFailed)
      break;
  }
  return result;
}

// A group request loads nothing itself. It creates one page request per page, then watches the
// group's loaded, fetched and failed flags until they decide the outcome.
bool TextureLoadManager::StepGroup(STextureGroupLoadRequest* request, bool async, bool& result) {
  TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(request->group);
  auto go = [&](int next) {
    request->state.exchange(next);
    return true;
  };
  switch (request->state.load()) {
    case kGroupLoadNew:
      if (group == nullptr) {
        go(kGroupLoadNoGroup);
      } else {
        const std::vector<int> pages = group->textures;  // page loads may refresh the group
        for (int page : pages) {
          if (GR_Texture_Get_NoLoad(page) == nullptr) continue;
          // Pages already queued by someone else get a second request; whichever comes later finds
          // the page resident and drops its own data. Asynchronous page requests belong to the
          // manager's list, synchronous ones are finished on return and deleted here.
          auto* pageRequest = new STextureLoadRequest(page, request->prefetch);
          ProcessTextureLoadRequest(pageRequest, async);
          if (!async) delete pageRequest;
        }
        // A group without pages is loaded at once.
        TextureGroupInfo_RefreshTextureState(request->group);
        go(kGroupLoadWaiting);
      }
      // Synchronously the loop goes straight on to the waiting step, where all pages have already
      // run.
      if (!async) return true;
      m_groupRequests.push_back(request);
      result = true;
      return true;

    case kGroupLoadWaiting:
      if (request->aborted.load()) return go(kGroupLoadAborted);
      if (group == nullptr) return go(kGroupLoadNoGroup);
      // Tested before the loaded flag, so one bad page ends the wait for the rest.
      if (group->failed) return go(kGroupLoadFailed);
      if (!group->loaded || (request->prefetch && !group->fetched)) {
        // Run to the end, every page has had its turn: waiting longer
        // would wait for ever.
        if (!async) return go(kGroupLoadFailed);
        // Still waiting: true tells the caller the request is alive, and returning false stops the
        // loop until the next pass.
        result = true;
        return false;
      }
      return go(kGroupLoadLoaded);

    case kGroupLoadLoaded:
    case kGroupLoadAborted:
      // An abort gives true as well; only a missing or failed group gives false.
      result = true;
      return go(kGroupLoadFinished);

    case kGroupLoadNoGroup:
    case kGroupLoadFailed:
      result = false;
      return go(kGroupLoadFinished);

    default:
      return false;
  }
}

// Posts the events only after RunSprite has released its lock. Process calls RunSprite directly
// instead, because it holds the lock itself and posts once at the end of its pass.
bool TextureLoadManager::ProcessSpriteLoadRequest(SSpriteLoadRequest* request, bool async) {
  const bool result = RunSprite(request, async);
  PostSpriteEvents();
  return result;
}

bool TextureLoadManager::RunSprite(SSpriteLoadRequest* request, bool async) {
  if (request == nullptr) return false;
  LockHelper lock(this);
  bool result = false;
  while (StepSprite(request, async, result) && request->state.load() != kSpriteLoadFinished) {
    // Once a sprite is built, cancelled, aborted or failed, its report and its finish happen in
    // this same call.
    if (async && !SpriteSettled(request->state.load())) break;
  }
  return result;
}

// One transition of a sprite request. A plain image rests in Loading until its callbacks set
// Build, NotFetched or Undecodable; a skeleton is moved on from here as its count of pending reads
// drops to zero.
bool TextureLoadManager::StepSprite(SSpriteLoadRequest* request, bool async, bool& result) {
  const int state = request->state.load();
  auto go = [&](int next) {
    request->state.exchange(next);
    return true;
  };
  auto report = [&] {
    // The event carries values instead of the request, since Process deletes finished requests
    // before it posts. The status comes from the state at the start of the step, not from the one
    // go() sets.
    m_spriteEvents.push_back(
        {request->name, request->sprite, request->httpStatus.load(), SpriteEventStatus(state)});
  };
  switch (state) {
    case kSpriteLoadNew:
      go(kSpriteLoadLoading);
      if (async) m_spriteRequests.push_back(request);
      result = false;
      return true;

    case kSpriteLoadLoading:
      // A skeleton's texts are parsed here once both reads are in.
      if (request->skeleton == nullptr || request->pending.load() > 0) return false;
      // Abort is tested before cancel here and in the later steps: a request that is both ends
      // without an event.
      if (request->aborted.load()) return go(kSpriteLoadAborted);
      if (request->cancelled.load()) return go(kSpriteLoadCancelled);
      // The parser returns the next state itself: parsed, not found or not fetched.
      return go(SkeletonLoad_Parse(request));

    case kSpriteLoadWaitPages:
      if (request->skeleton == nullptr || request->pending.load() > 0) return false;
      // No abort test is needed here, as the build step makes both tests before it touches the
      // sprite.
      return go(kSpriteLoadBuild);

    case kSpriteLoadWaitPageDecodes:
      return false;

    case kSpriteLoadSkeletonParsed:
      if (request->aborted.load()) return go(kSpriteLoadAborted);
      if (request->cancelled.load()) return go(kSpriteLoadCancelled);
      if (request->skeleton == nullptr) return go(kSpriteLoadNotFound);
      // Starts the page reads; the next state holds the request until none is pending.
      SkeletonLoad_ReadPages(request);
      return go(kSpriteLoadWaitPages);

    case kSpriteLoadDecodePages:
      // Page images are decoded when their textures are made (state 6).
      if (request->aborted.load()) return go(kSpriteLoadAborted);
      if (request->cancelled.load()) return go(kSpriteLoadCancelled);
      return go(kSpriteLoadNotFound);

    case kSpriteLoadBuild: {
      if (request->aborted.load()) return go(kSpriteLoadAborted);
      // This test keeps a late image from overwriting a slot that was deleted, replaced or
      // assigned while the file was on its way.
      if (request->cancelled.load()) return go(kSpriteLoadCancelled);
      CSprite* sprite = Sprite_Data(request->sprite);
      if (sprite == nullptr) return go(kSpriteLoadNotFound);
      return go(sprite->SetupFromRequest(request) ? kSpriteLoadBuilt : kSpriteLoadNotBuilt);
    }

    case kSpriteLoadBuilt:
    case kSpriteLoadCancelled:
      report();
      // Tells the request's destructor to leave the file data and the entries alone, because the
      // sprite has them now.
      if (state == kSpriteLoadBuilt) request->handedOver = true;
      result = true;
      return go(kSpriteLoadFinished);

    // An abort ends silently; no event is queued.
    case kSpriteLoadAborted:
      result = true;
      return go(kSpriteLoadFinished);

    case kSpriteLoadNotFound:
    case kSpriteLoadNotFetched:
    case kSpriteLoadUndecodable:
    case kSpriteLoadNotBuilt:
      report();
      // Reported is a state of its own, so a failure queues its event once and the next turn of
      // the loop finishes the request.
      return go(kSpriteLoadReported);

    case kSpriteLoadReported:
      result = false;
      return go(kSpriteLoadFinished);

    default:
      return false;
  }
}

// The list is swapped out under the lock and walked without it. An event queued during the posting
// lands in the emptied member list and cannot disturb this loop; it waits for the next call.
void TextureLoadManager::PostSpriteEvents() {
  std::vector<PendingImageEvent> events;
  {
    LockHelper lock(this);
    events.swap(m_spriteEvents);
  }
  for (const PendingImageEvent& event : events)
    Sprite_PostImageLoaded(event.name.c_str(), event.sprite, event.httpStatus, event.status);
}

void TextureLoadManager::AbortTextureLoadRequest(STextureLoadRequest* request, bool alsoGroup) {
  if (request == nullptr) return;
  LockHelper lock(this);
  // Only a flag: the request frees its data and finishes at its next step, so this can be called
  // while a read or a decode is under way.
  request->aborted.store(true);
  const TextureTableEntry* entry = GR_Texture_Get_NoLoad(request->texture);
  if (!alsoGroup || entry == nullptr || entry->group < 0) return;
  // Sets the flags directly instead of calling AbortTextureGroupLoadRequest, which could reach
  // back to the other pages of the group.
  for (STextureGroupLoadRequest* group : m_groupRequests)
    if (group->group == entry->group) group->aborted.store(true);
}

void TextureLoadManager::AbortTextureLoadRequests(int texture, bool alsoGroup) {
  LockHelper lock(this);
  for (STextureLoadRequest* request : m_textureRequests)
    if (request->texture == texture) AbortTextureLoadRequest(request, alsoGroup);
}

void TextureLoadManager::AbortTextureGroupLoadRequest(STextureGroupLoadRequest* request, bool alsoPages) {
  if (request == nullptr) return;
  LockHelper lock(this);
  request->aborted.store(true);
  const TextureGroupInfo* group = TextureGroupInfo_GetFromIndex(request->group);
  if (!alsoPages || group == nullptr) return;
  // Matches by texture, so requests for these pages are aborted even when something other than
  // this group queued them.
  for (STextureLoadRequest* page : m_textureRequests)
    for (int id : group->textures)
      if (page->texture == id) page->aborted.store(true);
}

void TextureLoadManager::AbortTextureGroupLoadRequests(int group, bool alsoPages) {
  LockHelper lock(this);
  for (STextureGroupLoadRequest* request : m_groupRequests)
    if (request->group == group) AbortTextureGroupLoadRequest(request, alsoPages);
}

void TextureLoadManager::AbortAllRequests() {
  LockHelper lock(this);
  for (STextureLoadRequest* request : m_textureRequests) AbortTextureLoadRequest(request, true);
  for (STextureGroupLoadRequest* request : m_groupRequests) AbortTextureGroupLoadRequest(request, true);
}

// The silent way to stop a sprite load: it ends without an Image Loaded event.
// CancelSpriteLoadRequest is the one that still reports.
void TextureLoadManager::AbortSpriteLoadRequest(SSpriteLoadRequest* request) {
  if (request == nullptr) return;
  LockHelper lock(this);
  request->aborted.store(true);
}

void TextureLoadManager::AbortSpriteLoadRequests(int sprite) {
  LockHelper lock(this);
  for (SSpriteLoadRequest* request : m_spriteRequests)
    if (request->sprite == sprite) request->aborted.store(true);
}

// The load stops before the sprite is built, and the event gives the status for a cancelled image,
// -2.
void TextureLoadManager::CancelSpriteLoadRequest(SSpriteLoadRequest* request) {
  if (request == nullptr) return;
  LockHelper lock(this);
  request->cancelled.store(true);
}

void TextureLoadManager::CancelSpriteLoadRequests(int sprite) {
  LockHelper lock(this);
  for (SSpriteLoadRequest* request : m_spriteRequests)
    if (request->sprite == sprite) request->cancelled.store(true);
}

// The lock ends with this call, but Process may delete the request once it is finished. A caller
// on another thread has to hold the lock itself while it uses the pointer, as the callbacks below
// do.
STextureLoadRequest* TextureLoadManager::GetTextureLoadRequest(int id) {
  LockHelper lock(this);
  for (STextureLoadRequest* request : m_textureRequests)
    if (request->id == id) return request;
  return nullptr;
}

STextureGroupLoadRequest* TextureLoadManager::GetTextureGroupLoadRequest(int id) {
  LockHelper lock(this);
  for (STextureGroupLoadRequest* request : m_groupRequests)
    if (request->id == id) return request;
  return nullptr;
}

SSpriteLoadRequest* TextureLoadManager::GetSpriteLoadRequest(int id) {
  LockHelper lock(this);
  for (SSpriteLoadRequest* request : m_spriteRequests)
    if (request->id == id) return request;
  return nullptr;
}

// Returns the request's id, not its state. A finished request still counts until Process removes
// it.
int TextureLoadManager::GetSpriteLoadRequestInProgress(int sprite) {
  LockHelper lock(this);
  for (SSpriteLoadRequest* request : m_spriteRequests)
    if (request->sprite == sprite) return request->id;
  return -1;
}

int TextureLoadManager::GetTextureLoadRequestInProgress(int texture, bool prefetchOnly) {
  LockHelper lock(this);
  for (STextureLoadRequest* request : m_textureRequests)
    if (request->texture == texture && (!prefetchOnly || request->prefetch)) return request->id;
  return -1;
}

// With prefetchOnly, a plain request for the same group is passed over, since it would not fetch
// the pages.
int TextureLoadManager::GetTextureGroupLoadRequestInProgress(int group, bool prefetchOnly) {
  LockHelper lock(this);
  for (STextureGroupLoadRequest* request : m_groupRequests)
    if (request->group == group && (!prefetchOnly || request->prefetch)) return request->id;
  return -1;
}

// The lock spans the lookup and the last write, so Process cannot delete the request in between.
// The block is owned here: either the request takes it or it is freed. A null or empty read fails
// the request, which is better than leaving it in WaitRead for good.
void TextureLoadManager::TextureLoadRequestAsyncFunc(char* data, int size, void* id) {
  LockHelper lock(g_pTexLoadMan);
  STextureLoadRequest* request =
      g_pTexLoadMan != nullptr ? g_pTexLoadMan->GetTextureLoadRequest(int(reinterpret_cast<intptr_t>(id)))
                               : nullptr;
  if (request == nullptr || data == nullptr || size <= 0) {
    if (data != nullptr) QJ_MEM_FREE(data);
    if (request != nullptr) request->state.exchange(kTexLoadReadFailed);
    return;
  }
  request->fileData.exchange(data);
  request->fileSize.exchange(uint32_t(size));
  request->state.exchange(request->prefetch ? kTexLoadStartDecode : kTexLoadCreate);
}

// Takes over the decoder's pixel block, hence the cast from const. Pixels without a request are
// freed, and a null block means the decode failed. The size is stored along with the pixels,
// before the state lets Process create the texture.
void TextureLoadManager::TextureDecompressAsyncFunc(const char* pixels, int width, int height, long id) {
  LockHelper lock(g_pTexLoadMan);
  STextureLoadRequest* request =
      g_pTexLoadMan != nullptr ? g_pTexLoadMan->GetTextureLoadRequest(int(id)) : nullptr;
  char* block = const_cast<char*>(pixels);
  if (request == nullptr) {
    ImageMemory::Free(block);
    return;
  }
  if (block == nullptr) {
    request->state.exchange(kTexLoadDecodeFailed);
    return;
  }
  request->pixelWidth.store(width);
  request->pixelHeight.store(height);
  request->pixels.exchange(block);
  request->state.exchange(kTexLoadCreateDecoded);
}

// The first frame of the loading sprite stands in; -1 when none is set or its slot is empty.
int TextureLoadManager::LoadingTextureId() {
  const CSprite* sprite = m_loadingSprite >= 0 ? Sprite_Data(m_loadingSprite) : nullptr;
  return sprite != nullptr ? sprite->FrameTextureId(0) : -1;
}

// Counts only prefetch requests, matching Request, which makes just that kind.
bool TextureLoadManager::IsQueued(int id) { return GetTextureLoadRequestInProgress(id, true) != -1; }

void TextureLoadManager::Request(int id, bool synchronous) {
  auto* request = new STextureLoadRequest(id, true);
  // Either the caller or the manager's own setting can force a synchronous load. The choice also
  // decides ownership: a queued request belongs to the list, any other is deleted below.
  const bool async = !synchronous && m_async;
  ProcessTextureLoadRequest(request, async);
  if (!async) delete request;
}

bool TextureLoadManager::IsGroupQueued(int group) {
  return GetTextureGroupLoadRequestInProgress(group, true) != -1;
}

// Same ownership rule as Request; the pages queued for the group follow the group's mode.
void TextureLoadManager::RequestGroup(int group, bool synchronous) {
  auto* request = new STextureGroupLoadRequest(group, true);
  const bool async = !synchronous && m_async;
  ProcessTextureGroupLoadRequest(request, async);
  if (!async) delete request;
}

// Includes finished requests that the next Process has yet to remove.
size_t TextureLoadManager::TextureRequestCount() {
  LockHelper lock(this);
  return m_textureRequests.size();
}

size_t TextureLoadManager::GroupRequestCount() {
  LockHelper lock(this);
  return m_groupRequests.size();
}

size_t TextureLoadManager::SpriteRequestCount() {
  LockHelper lock(this);
  return m_spriteRequests.size();
}

// Can be called again: an existing manager and its queued requests are kept, and only the hooks
// are set anew.
void TextureLoadManager_CreateInit() {
  if (g_pTexLoadMan == nullptr) g_pTexLoadMan = new TextureLoadManager();
  g_pTexLoadMan->Init();
  TextureTable_SetLoader(g_pTexLoadMan);
  Sprite_SetLoadCanceller(CancelSlotLoads);
}

void TextureLoadManager_Destroy() {
  if (g_pTexLoadMan == nullptr) return;
  // Both hooks are taken out before the delete, so neither the texture table nor the sprite table
  // can call into a manager that is gone.
  TextureTable_SetLoader(nullptr);
  Sprite_SetLoadCanceller(nullptr);
  delete g_pTexLoadMan;
  g_pTexLoadMan = nullptr;
}
