// Audio-group files come from disk: any entry bytes handed over with
// QJAL_WADLoadAssetAudioData and loaded with QJAL_GroupLoad must leave the
// group loaded (a bad sound only logs), playable, and unloading must hand the
// image back exactly once.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "LibraryHarness.h"
#include "QJAL/src/SoundApi.h"

namespace {

constexpr int32_t kKinds[] = {QJAL_ASSET_WAV, QJAL_ASSET_DECODE_ON_LOAD, QJAL_ASSET_COMPRESSED,
                              QJAL_ASSET_WAV};

int32_t State(int32_t group) {
  int32_t state = -1;
  QJAL_GroupGetLoadState(group, &state);
  return state;
}

// Ticks (rendering a little) while the group stays in `state`; false when it
// never leaves it.
bool TickWhile(ALCdevice_offline* device, int32_t group, int32_t state) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (State(group) == state) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    device->Render(1024);
    QJAL_Tick();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ALCdevice_offline* device = qjal_fuzz::Library();
  qjal_fuzz::Reader in(data, size);
  int32_t group = -1;
  if (QJAL_GroupCreate("audiogroup_fuzz", &group) != QJAL_OK) std::abort();

  // The image: up to four entries of a 32-bit length and the bytes that follow.
  const int entries = 1 + in.Byte() % 4;
  std::vector<uint8_t> image;
  std::vector<size_t> offsets;
  std::vector<int32_t> assets;
  for (int i = 0; i < entries; ++i) {
    const int32_t kind = kKinds[in.Byte() % 4];
    const size_t length = in.U16() % (in.Left() + 1);
    offsets.push_back(image.size());
    const uint32_t n = static_cast<uint32_t>(length);
    image.insert(image.end(), reinterpret_cast<const uint8_t*>(&n), reinterpret_cast<const uint8_t*>(&n) + 4);
    image.insert(image.end(), in.Here(), in.Here() + length);
    in.Skip(length);
    QJAL_Asset record{"snd_fuzz", nullptr, kind, 1.0f, group, i, 1.0f};
    int32_t id = -1;
    if (QJAL_AudioCreate(&record, &id) != QJAL_OK) std::abort();
    assets.push_back(id);
  }
  for (int i = 0; i < entries; ++i) {
    void* entry =
        offsets[static_cast<size_t>(i)] % 3 == 1 ? nullptr : image.data() + offsets[static_cast<size_t>(i)];
    if (QJAL_WADLoadAssetAudioData(group, i, entry) != QJAL_OK) std::abort();
  }
  if (QJAL_GroupLoad(group, reinterpret_cast<char*>(image.data())) != QJAL_OK) std::abort();
  if (!TickWhile(device, group, QJAL_AGRP_LOADING)) std::abort();
  int32_t loaded = -1;
  if (QJAL_GroupPopLoadQueue(&loaded) != QJAL_OK || loaded != group) std::abort();

  for (int32_t id : assets) qjal_fuzz::Play(id);
  device->Render(2048);
  if (QJAL_GroupUnload(group) != QJAL_OK) std::abort();
  if (!TickWhile(device, group, QJAL_AGRP_UNLOADING)) std::abort();
  void* back = nullptr;
  if (QJAL_GroupPopUnloadQueue(&back) != QJAL_OK || back != image.data()) std::abort();
  if (QJAL_GroupPopUnloadQueue(&back) != QJAL_NOTHING_PENDING) std::abort();

  for (int32_t id : assets) QJAL_AudioFree(id);
  QJAL_GroupDestroy(group);
  return 0;
}
