// A sprite whose image is read or downloaded and decoded off the main thread
// (sprite_add_ext): the load manager queues one request per sprite, jobs
// hand it the file and the decoded, trimmed frames, and the main thread
// builds the sprite from it (CSprite::SetupFromRequest) and posts the Image
// Loaded event. Fields jobs write are atomic and written under the manager's
// mutex; everything else is the main thread's.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CSkeletonSprite;
struct QJTPageEntry;

// Sprite request states. The file read, the download and the decode job set
// 6, 13 and 14. A skeleton request (a ".json" path) waits in 1 for its two
// texts, is parsed (2, or 12 and 13), waits in 3 for its page images and is
// built in 6.
enum : int {
  kSpriteLoadNew = 0,
  kSpriteLoadLoading = 1,
  kSpriteLoadSkeletonParsed = 2,
  kSpriteLoadWaitPages = 3,
  kSpriteLoadDecodePages = 4,
  kSpriteLoadWaitPageDecodes = 5,
  kSpriteLoadBuild = 6,
  kSpriteLoadBuilt = 7,
  kSpriteLoadCancelled = 8,
  kSpriteLoadAborted = 9,
  kSpriteLoadReported = 10,
  kSpriteLoadFinished = 11,
  kSpriteLoadNotFound = 12,
  kSpriteLoadNotFetched = 13,
  kSpriteLoadUndecodable = 14,
  kSpriteLoadNotBuilt = 15,
};

// The opaque part of each frame of a decoded strip.
struct SpriteFrameTrim {
  QJTPageEntry** entries = nullptr;                // one per frame, new[] of new'ed entries
  float left = 0, right = 0, top = 0, bottom = 0;  // the sprite's box
};

struct SSpriteLoadRequest {
  // A count of 0 or less is kept as 0 (one frame).
  SSpriteLoadRequest(const char* name, int sprite, int frames, int xorigin, int yorigin, bool prefetch);
  ~SSpriteLoadRequest();  // frees what the sprite did not take over
  SSpriteLoadRequest(const SSpriteLoadRequest&) = delete;
  SSpriteLoadRequest& operator=(const SSpriteLoadRequest&) = delete;

  // The frames the decoded width is cut into: at least one.
  int FrameCount() const { return frames > 0 ? frames : 1; }

  int id;
  int sprite;
  int frames;
  int xorigin;
  int yorigin;
  bool prefetch;
  std::string name;
  std::atomic<char*> fileData{nullptr};  // memory-manager block
  std::atomic<uint32_t> fileSize{0};
  std::atomic<char*> pixels{nullptr};  // image-memory block, kept with prefetch
  std::atomic<int> pixelWidth{0};
  std::atomic<int> pixelHeight{0};
  std::atomic<int> httpStatus{200};
  std::atomic<QJTPageEntry**> entries{nullptr};  // frameCount entries once decoded
  float left = 0, right = 0, top = 0, bottom = 0;
  std::atomic<int> state{kSpriteLoadNew};
  std::atomic<bool> aborted{false};
  std::atomic<bool> cancelled{false};
  bool handedOver = false;  // the sprite took the file data and entries

  // Skeleton requests only (null otherwise): the skeleton sprite, owned
  // until the sprite takes it; the reads still out; the two texts (memory-
  // manager blocks); the page images, one per registered atlas page. Written
  // under the manager's mutex.
  CSkeletonSprite* skeleton = nullptr;
  std::atomic<int> pending{0};
  char* atlasText = nullptr;
  uint32_t atlasLength = 0;
  char* jsonText = nullptr;
  uint32_t jsonLength = 0;
  std::vector<char*> pageData;
  std::vector<uint32_t> pageSizes;
};

int GetNextSpriteLoadRequestID();

// Cuts a decoded strip (width x height RGBA pixels) into `frames` frames of
// width / frames columns and finds in each the rectangle of pixels whose
// alpha is not 0: the entry's source rectangle on the strip, its offset in
// the frame, and the frame's full size. A frame without such a pixel gets an
// empty rectangle at its start. The box spans every frame's rectangle (0, 0,
// 0, 0 when none has one). False, with nothing allocated, when a frame would
// be under a pixel wide or the strip does not fit an entry's 16 bits.
bool SpriteFrameTrim_Compute(const uint8_t* pixels, int width, int height, int frames, SpriteFrameTrim& trim);
void SpriteFrameTrim_FreeEntries(QJTPageEntry** entries, int frames);
