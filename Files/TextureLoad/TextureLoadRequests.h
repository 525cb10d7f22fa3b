// What the load manager queues: one request per texture page, one per whole
// texture group. Job threads write only the fields marked atomic, and only
// while holding the manager's mutex; everything else is the main thread's.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// Texture request states; the main thread moves a request on by one state
// per pass, the file read and the decode job set 3, 5, 6, 12 and 13.
enum : int {
  kTexLoadNew = 0,
  kTexLoadRead = 1,
  kTexLoadWaitRead = 2,
  kTexLoadStartDecode = 3,
  kTexLoadWaitDecode = 4,
  kTexLoadCreate = 5,
  kTexLoadCreateDecoded = 6,
  kTexLoadFetch = 7,
  kTexLoadDone = 8,
  kTexLoadAborted = 9,
  kTexLoadFinished = 10,
  kTexLoadNoEntry = 11,
  kTexLoadReadFailed = 12,
  kTexLoadDecodeFailed = 13,
  kTexLoadFailed = 14,
};

// Group request states.
enum : int {
  kGroupLoadNew = 0,
  kGroupLoadWaiting = 1,
  kGroupLoadLoaded = 2,
  kGroupLoadAborted = 3,
  kGroupLoadFinished = 4,
  kGroupLoadNoGroup = 5,
  kGroupLoadFailed = 6,
};

// How a page file's bytes are decoded: by its first word.
enum : int {
  kDecodeNone = -1,
  kDecodeJPEG = 0,
  kDecodePNG = 1,
  kDecodeQOI = 2,
  kDecodeGIF = 3,
  kDecodeASTC = 5,
};

// The decoder an image file's first word asks for (kDecodeNone: none).
int DecodeKindOf(const char* data, uint32_t size);
// Queues the decode of a GIF, PNG, QOI or JPEG file on a job; false for any
// other kind or when the job could not be queued.
bool StartDecodeJob(int kind, const char* data, uint32_t size, void (*callback)(const char*, int, int, long),
                    long user);

struct STextureLoadRequest {
  STextureLoadRequest(int texture, bool prefetch);
  ~STextureLoadRequest();  // frees what the request still holds
  STextureLoadRequest(const STextureLoadRequest&) = delete;
  STextureLoadRequest& operator=(const STextureLoadRequest&) = delete;

  // The file data and pixels, freed and cleared.
  void FreeData();
  void FreePixels();

  int id;
  int texture;
  bool prefetch;
  std::string fileName;
  std::atomic<char*> fileData{nullptr};  // memory-manager block
  std::atomic<uint32_t> fileSize{0};
  std::atomic<char*> pixels{nullptr};  // image-memory block
  std::atomic<int> pixelWidth{0};
  std::atomic<int> pixelHeight{0};
  int decodeKind = kDecodeNone;
  std::atomic<int> state{kTexLoadNew};
  std::atomic<bool> aborted{false};
};

struct STextureGroupLoadRequest {
  STextureGroupLoadRequest(int group, bool prefetch);

  int id;
  int group;
  bool prefetch;
  std::atomic<int> state{kGroupLoadNew};
  std::atomic<bool> aborted{false};
};

// Request ids per kind, from 0; a value below -1 wraps to 0.
int GetNextTextureLoadRequestID();
int GetNextTextureGroupLoadRequestID();
