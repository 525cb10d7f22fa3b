// Audio-group files "audiogroup<n>.dat": read from the bundle on request,
// checked, their sounds' data attached and the image handed to the library,
// which gives it back through its unload queue (Audio_TickGroups frees it).
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/GameReader/FileLayout.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sound/AudioGroupImage.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"

namespace {
constexpr int kRequestMade = 0;
constexpr int kRequestRead = 2;  // the file's image is in the request
}  // namespace

struct AudioGroupRequest {
  AudioGroupRequest* next = nullptr;
  char fileName[128] = {};
  int status = kRequestMade;
  char* data = nullptr;
  uint32_t length = 0;
  int group = -1;
};

namespace {
// Container header, then the first chunk's tag and length, then the table.
constexpr uint32_t kTagAt = 8;
constexpr uint32_t kLengthAt = 12;
constexpr uint32_t kTableAt = 16;

AudioGroupRequest* g_pAudioGroupReq = nullptr;

uint32_t WordAt(const char* image, uint32_t length, uint32_t at) {
  return at + 4 <= length ? ReadU32LE(reinterpret_cast<const uint8_t*>(image) + at) : 0;
}

// Holds a group file image until the library takes it. An image it refused,
// or one left by a raised error, is freed with its sounds' data detached, so
// no asset keeps pointing into it.
class ImageHold {
 public:
  ImageHold(int group, char* image, size_t entries) : m_group(group), m_image(image), m_entries(entries) {}
  ~ImageHold() {
    if (m_image == nullptr) return;
    for (size_t i = 0; i < m_entries; ++i) QJAL_WADLoadAssetAudioData(m_group, int32_t(i), nullptr);
    MemoryManager::Free(m_image);
  }
  ImageHold(const ImageHold&) = delete;
  ImageHold& operator=(const ImageHold&) = delete;
  void Release() { m_image = nullptr; }

 private:
  int m_group;
  char* m_image;
  size_t m_entries;
};

// Attaches the image's sounds and hands it over; true when the library took it.
bool HandOver(AudioGroupRequest& request) {
  const char* image = request.data;
  const uint32_t tag = WordAt(image, request.length, kTagAt);
  const uint32_t chunkLength = WordAt(image, request.length, kLengthAt);
  std::vector<const uint8_t*> entries;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image);
  const bool wellFormed =
      tag == ChunkTag("AUDO") && chunkLength != 0 && uint64_t(kTableAt) + chunkLength <= request.length &&
      AudioGroupImage_Entries(bytes + kTableAt, chunkLength, bytes, request.length, entries);
  if (!wellFormed) {
    dbg_csol->Output("Format error loading %s, id=%08x, size=%08x\n", request.fileName, tag, chunkLength);
    MemoryManager::Free(request.data);
    return false;
  }
  ImageHold hold(request.group, request.data, entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    CheckQJAL(QJAL_WADLoadAssetAudioData(request.group, int32_t(i), const_cast<uint8_t*>(entries[i])));
  const qjal_result_t result = QJAL_GroupLoad(request.group, request.data);
  if (result == QJAL_OK) hold.Release();
  CheckQJAL(result);
  return result == QJAL_OK;
}

void FreeRequest(AudioGroupRequest* request) { delete request; }
}  // namespace

void AudioGroupFiles_Reset() {
  while (g_pAudioGroupReq != nullptr) {
    AudioGroupRequest* request = g_pAudioGroupReq;
    g_pAudioGroupReq = request->next;
    MemoryManager::Free(request->data);
    FreeRequest(request);
  }
}

bool Audio_GroupLoad(int group) {
  if (!Audio_Guard("Audio_GroupLoad")) return false;
  int32_t count = 0;
  CheckQJAL(QJAL_GroupGetCount(&count));
  // Group 0's data comes with the game data file.
  if (group == 0 || group >= count) return false;
  int32_t state = QJAL_AGRP_UNLOADED;
  const qjal_result_t result = QJAL_GroupGetLoadState(group, &state);
  if (result == QJAL_NOTHING_PENDING) return false;
  if (result != QJAL_OK) {
    CheckQJAL(result);
    return false;
  }
  if (state == QJAL_AGRP_UNLOADED) {
    auto* request = new AudioGroupRequest;
    std::snprintf(request->fileName, sizeof request->fileName, "audiogroup%d.dat", group);
    request->group = group;
    return Audio_StartGroupRequest(request);
  }
  const char* name = "";
  CheckQJAL(QJAL_GroupGetName(group, &name));
  const char* what = state == QJAL_AGRP_LOADING     ? "currently loading"
                     : state == QJAL_AGRP_LOADED    ? "already loaded"
                     : state == QJAL_AGRP_UNLOADING ? "currently unloading"
                                                    : "in an unknown state";
  dbg_csol->Output("audio_group_load() -> Group '%s' is %s\n", name != nullptr ? name : "", what);
  return false;
}

bool Audio_StartGroupRequest(AudioGroupRequest* request) {
  int length = 0;
  char* image = LoadSave::ReadBundleFile(request->fileName, &length);
  if (image == nullptr) {
    dbg_csol->Output("Failed to load %s\n", request->fileName);
    FreeRequest(request);
    return false;
  }
  request->data = image;
  request->length = uint32_t(length);
  request->status = kRequestRead;
  request->next = g_pAudioGroupReq;
  g_pAudioGroupReq = request;
  return Audio_ProcessGroupRequests();
}

void Audio_QueueGroupImage(int group, char* image, int length) {
  auto* request = new AudioGroupRequest;
  std::snprintf(request->fileName, sizeof request->fileName, "audiogroup%d.dat", group);
  request->group = group;
  request->data = image;
  request->length = uint32_t(length);
  request->status = kRequestRead;
  request->next = g_pAudioGroupReq;
  g_pAudioGroupReq = request;
}

bool Audio_ProcessGroupRequests() {
  bool handed = true;
  AudioGroupRequest** link = &g_pAudioGroupReq;
  while (*link != nullptr) {
    AudioGroupRequest* request = *link;
    if (request->status != kRequestRead) {
      link = &request->next;
      continue;
    }
    // Out of the list before its image is looked at: a raised error leaves
    // no half-processed request behind.
    *link = request->next;
    request->next = nullptr;
    struct Drop {
      AudioGroupRequest* request;
      ~Drop() { FreeRequest(request); }
    } drop{request};
    handed = HandOver(*request);
  }
  return handed;
}
