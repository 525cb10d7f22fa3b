/*
 * Drives the library through its public API, with an offline device in place of the platform's
 * output. The constructor wraps the shared mono samples in a WAV image, loads them as one asset,
 * and starts 64 plain voices and 64 on emitters of their own, each with a gain ramp. Tick then
 * moves the emitters and calls QJAL_Tick, which takes care of the ramps. The library's state is
 * global, so the destructor shuts it down and removes the opener and log table.
 */
#include <cstring>
#include <vector>

#include "QJAL/src/EmitterApi.h"
#include "QJAL/src/EngineApi.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/SoundApi.h"
#include "QJAL/src/VoiceApi.h"
#include "SceneData.h"
#include "TickScenes.h"

using namespace scene_data;

namespace {

void Quiet(unsigned, const char*, va_list) {}

// A WAV image block (u32 size + RIFF) over the scene's mono samples.
std::vector<uint8_t> MonoBlock() {
  const std::vector<int16_t>& pcm = Samples().mono;
  const uint32_t data = static_cast<uint32_t>(pcm.size() * 2);
  // The 36 bytes are WAVE (4), the fmt header and body (8 + 16) and the data header (8). With
  // 88200 bytes of samples, riff is 88236, image 88244 and the block 88248.
  const uint32_t riff = 36 + data, image = 8 + riff;
  std::vector<uint8_t> block(4 + image);
  uint8_t* p = block.data();
  // Each helper writes at p and moves it on, so the calls below must follow the order of the WAV
  // header. Numbers are copied in host byte order, which has to be little-endian.
  auto u32 = [&p](uint32_t v) { std::memcpy(p, &v, 4), p += 4; };
  auto u16 = [&p](uint16_t v) { std::memcpy(p, &v, 2), p += 2; };
  auto tag = [&p](const char* t) { std::memcpy(p, t, 4), p += 4; };
  u32(image), tag("RIFF"), u32(riff), tag("WAVE"), tag("fmt "), u32(16);
  u16(1), u16(1), u32(44100), u32(88200), u16(2), u16(16), tag("data"), u32(data);
  std::memcpy(p, pcm.data(), data);
  return block;
}

class QjalTickScene : public TickScene {
 public:
  QjalTickScene() : block_(MonoBlock()) {
    // Static, so the table outlives the constructor and stays valid until the destructor unsets
    // it.
    static const qjal_log_fns_t quiet = {Quiet};
    QJAL_SetLogFunctions(&quiet);
    SetPlatformOutputOpener(
        []() -> ALCdevice_struct* { return new ALCdevice_offline(AL_FORMAT_STEREO_FLOAT32, 48000); });
    QJAL_Asset record{"snd_scene", nullptr, QJAL_ASSET_WAV, 1.0f, 0, 0, 1.0f};
    int32_t asset = -1, group = -1;
    QJAL_GroupCreate("audiogroup_default", &group);
    QJAL_AudioCreate(&record, &asset);
    QJAL_WADLoadAssetAudioData(0, 0, block_.data());
    QJAL_Init();
    QJAL_EngineSetFalloffModel(QJAL_FALLOFF_INVERSE_DISTANCE_CLAMPED);
    for (int i = 0; i < 2 * kVoicesPerKind; ++i) {
      QJAL_PlaybackProperties request{};
      request.sound = asset;
      request.loop = true;
      request.gain = request.pitch = 1.0;
      request.offset = -1.0;
      request.listener_mask = 1;
      request.emitter = -1;
      if (i >= kVoicesPerKind) {
        request.type = QJAL_PLAY_ON_EMITTER;
        QJAL_EmitterCreate(&request.emitter);
        emitters_.push_back(request.emitter);
      }
      int32_t voice = -1;
      QJAL_AudioPlay(&request, &voice);
      QJAL_AudioSetGain(voice, 1000000000, 0.0f);  // a ramp that outlasts the run
    }
    // Runs the first tick here, outside the measured loop.
    QJAL_Tick();
  }
  ~QjalTickScene() override {
    // Quit comes first, while block_, the opener and the log table are all still in place.
    QJAL_Quit();
    SetPlatformOutputOpener(nullptr);
    QJAL_SetLogFunctions(nullptr);
  }
  void Tick() override {
    ++frame_;
    for (size_t i = 0; i < emitters_.size(); ++i) {
      float p[3];
      Position(static_cast<int>(i + frame_), p);
      QJAL_EmitterSetPosition(emitters_[i], p[0], p[1], p[2]);
      QJAL_EmitterSetVelocity(emitters_[i], p[2], 0.0, p[0]);
    }
    QJAL_Tick();
  }

 private:
  std::vector<uint8_t> block_;
  std::vector<int32_t> emitters_;
  size_t frame_ = 0;
};

}  // namespace

std::unique_ptr<TickScene> MakeQjalTickScene() { return std::make_unique<QjalTickScene>(); }
