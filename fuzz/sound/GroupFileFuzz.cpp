// Arbitrary bytes as an audio-group file handed to the front end as if just
// read: a refused file is freed; one handed on must load, unload and come
// back through the unload queue exactly once.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Sound/Audio_Interface.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/SoundApi.h"

namespace {
constexpr int32_t kGroup = 1;
constexpr int32_t kKinds[] = {QJAL_ASSET_WAV, QJAL_ASSET_DECODE_ON_LOAD, QJAL_ASSET_COMPRESSED,
                              QJAL_ASSET_WAV};

// The front end started once: group 0, the fuzzed group with one sound per
// kind, the offline device the target renders itself.
ALCdevice_offline* Start() {
  static ALCdevice_offline* device = [] {
    g_fInhibitDefaultOutput = true;
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_MONO_FLOAT32, 48000); });
    int32_t group = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    QJAL_GroupCreate("audiogroup_fuzz", &group);
    for (int32_t i = 0; i < 4; ++i) {
      QJAL_Asset record{"snd_fuzz", nullptr, kKinds[i], 1.0f, kGroup, i, 1.0f};
      int32_t id = -1;
      QJAL_AudioCreate(&record, &id);
    }
    Audio_Init();
    Audio_ThrowOnError(false);
    QJAL_GroupPopLoadQueue(&group);  // the default group's load
    std::atexit([] { Audio_Quit(); });
    return static_cast<ALCdevice_offline*>(qjalcGetContextsDevice(qjalcGetCurrentContext()));
  }();
  return device;
}

int32_t State() {
  int32_t state = -1;
  QJAL_GroupGetLoadState(kGroup, &state);
  return state;
}

bool TickWhile(ALCdevice_offline* device, int32_t state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (State() == state) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    device->Render(1024);
    QJAL_Tick();
    std::this_thread::yield();
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  ALCdevice_offline* device = Start();
  // An exact-size block from the memory manager, as a read file is.
  char* image = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
  if (size > 0) std::memcpy(image, data, size);
  Audio_QueueGroupImage(kGroup, image, int(size));
  if (!Audio_ProcessGroupRequests()) return 0;
  if (!TickWhile(device, QJAL_AGRP_LOADING)) std::abort();
  int32_t loaded = -1;
  if (QJAL_GroupPopLoadQueue(&loaded) != QJAL_OK || loaded != kGroup) std::abort();
  if (QJAL_GroupUnload(kGroup) != QJAL_OK) std::abort();
  if (!TickWhile(device, QJAL_AGRP_UNLOADING)) std::abort();
  void* back = nullptr;
  if (QJAL_GroupPopUnloadQueue(&back) != QJAL_OK || back != image) std::abort();
  if (QJAL_GroupPopUnloadQueue(&back) != QJAL_NOTHING_PENDING) std::abort();
  MemoryManager::Free(back);
  return 0;
}
