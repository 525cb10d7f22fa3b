// The texture load manager: brings texture pages that live in files of their
// own into memory, singly or a whole texture group at a time. The main thread
// moves each queued request on by one state per Process() (the frame's draw
// pass) or runs it to the end at once; file reads and decoding run as jobs
// and only hand bytes and pixels back. The lists and the fields jobs write
// are guarded by the recursive mutex "TextureLoadMutex"; texture objects, the
// texture table and device work stay on the main thread.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "Files/Graphics/TextureTable.h"
#include "Files/TextureLoad/SpriteLoadRequest.h"
#include "Files/TextureLoad/TextureLoadRequests.h"

class Mutex;

class TextureLoadManager : public ITextureLoader {
 public:
  TextureLoadManager();
  ~TextureLoadManager() override;
  TextureLoadManager(const TextureLoadManager&) = delete;
  TextureLoadManager& operator=(const TextureLoadManager&) = delete;

  void Init();
  void Shutdown();  // aborts every texture and group request
  void Process();

  // One state step (async) or to the end (the creator then deletes the
  // request, which never joins a list). A new request joins its list on
  // its first asynchronous step. Null: false.
  bool ProcessTextureLoadRequest(STextureLoadRequest* request, bool async);
  bool ProcessTextureGroupLoadRequest(STextureGroupLoadRequest* request, bool async);
  // A sprite request ends with the Image Loaded event (none when aborted);
  // true when it ended built, cancelled or aborted.
  bool ProcessSpriteLoadRequest(SSpriteLoadRequest* request, bool async);

  void AbortTextureLoadRequest(STextureLoadRequest* request, bool alsoGroup);
  void AbortTextureLoadRequests(int texture, bool alsoGroup);
  void AbortTextureGroupLoadRequest(STextureGroupLoadRequest* request, bool alsoPages);
  void AbortTextureGroupLoadRequests(int group, bool alsoPages);
  // Sprite requests: aborted ones end silently, cancelled ones report
  // "status" -2. Neither stops a read or decode already running; its result
  // is dropped when it arrives.
  void AbortSpriteLoadRequest(SSpriteLoadRequest* request);
  void AbortSpriteLoadRequests(int sprite);
  void CancelSpriteLoadRequest(SSpriteLoadRequest* request);
  void CancelSpriteLoadRequests(int sprite);
  // Texture and group requests; sprite requests are left alone.
  void AbortAllRequests();

  STextureLoadRequest* GetTextureLoadRequest(int id);
  STextureGroupLoadRequest* GetTextureGroupLoadRequest(int id);
  SSpriteLoadRequest* GetSpriteLoadRequest(int id);
  // The id of the first queued request for the texture (group), -1 when none.
  int GetTextureLoadRequestInProgress(int texture, bool prefetchOnly);
  int GetTextureGroupLoadRequestInProgress(int group, bool prefetchOnly);
  int GetSpriteLoadRequestInProgress(int sprite);

  // Whole dynamic groups, as scripts ask for them; the messages name the
  // group that cannot be loaded or unloaded.
  bool LoadGroup(int group, bool prefetch, bool async);
  bool LoadGroup(const char* name, bool prefetch, bool async);
  bool UnloadGroup(int group);
  bool UnloadGroup(const char* name);

  // Job callbacks: the read file and the decoded pixels of request `id`;
  // handed to a request no longer queued, they are freed.
  static void TextureLoadRequestAsyncFunc(char* data, int size, void* id);
  static void TextureDecompressAsyncFunc(const char* pixels, int width, int height, long id);

  // ITextureLoader: the texture table's lookups.
  bool OnDemand() override { return m_onDemand; }
  // The first frame's texture of the loading sprite, -1 without one.
  int LoadingTextureId() override;
  bool IsQueued(int id) override;
  void Request(int id, bool synchronous) override;
  bool IsGroupQueued(int group) override;
  void RequestGroup(int group, bool synchronous) override;

  size_t TextureRequestCount();
  size_t GroupRequestCount();
  size_t SpriteRequestCount();

  bool m_onDemand = true;
  bool m_debugDisplay = false;
  bool m_async = true;
  int m_loadingSprite = -1;

 private:
  friend class LockHelper;
  // One state step of a request; false when the step left it waiting.
  bool StepTexture(STextureLoadRequest* request, bool async, bool& result);
  bool StepGroup(STextureGroupLoadRequest* request, bool async, bool& result);
  bool StepSprite(SSpriteLoadRequest* request, bool async, bool& result);
  bool RunSprite(SSpriteLoadRequest* request, bool async);
  // Image Loaded events are posted once the mutex is released: posting takes
  // the pending list's mutex, which the asynchronous phase holds while it
  // hands downloads to sprite requests under this one.
  void PostSpriteEvents();
  struct PendingImageEvent {
    std::string name;
    int sprite;
    int httpStatus;
    int status;
  };
  std::vector<PendingImageEvent> m_spriteEvents;

  std::list<STextureLoadRequest*> m_textureRequests;
  std::list<STextureGroupLoadRequest*> m_groupRequests;
  std::list<SSpriteLoadRequest*> m_spriteRequests;
  Mutex* m_mutex = nullptr;
  bool m_initialised = false;
};

// Holds the manager's mutex for one scope (nothing without a manager).
class LockHelper {
 public:
  explicit LockHelper(TextureLoadManager* manager);
  ~LockHelper();
  LockHelper(const LockHelper&) = delete;
  LockHelper& operator=(const LockHelper&) = delete;

 private:
  Mutex* m_mutex;
};

extern TextureLoadManager* g_pTexLoadMan;

// Start-up: creates the manager, initialises it, makes it the texture
// table's loader and lets the sprite table cancel a slot's sprite requests.
// The end: both hooks go with the manager.
void TextureLoadManager_CreateInit();
void TextureLoadManager_Destroy();

// The state of a texture group: 0 unloaded, 1 loading, 2 loaded, 3 fetched,
// -1 for an unknown group or no manager.
int TextureGroupInfo_GetStatus(int group);
