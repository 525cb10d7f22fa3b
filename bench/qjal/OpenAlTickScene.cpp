/*
 * Sends the tick benchmark's updates straight to OpenAL Soft on a loopback device, without asking
 * it to render. Open builds the device, the context, one shared buffer and 128 looping sources,
 * and must succeed before Tick, which writes a gain to every source and a position and velocity to
 * the second half of them. MakeOpenAlTickScene hands the scene out only when Open succeeds, and
 * the destructor copes with an Open that stopped partway.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <chrono>
#include <vector>

#include "SceneData.h"
#include "TickScenes.h"

using namespace scene_data;

namespace {

// The same work as the library's tick, done by hand: a ramped gain per
// voice, and position and velocity for each emitter's voice.
class OpenAlTickScene : public TickScene {
 public:
  bool Open() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return false;
    device_ = open(nullptr);
    if (!device_) return false;
    // The list of key and value pairs must end in 0. It asks for 128 mono sources, one per voice.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,    ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,           ALC_FREQUENCY,      48000,
                                 ALC_MONO_SOURCES,         2 * kVoicesPerKind, 0};
    context_ = alcCreateContext(device_, attributes);
    if (!context_) return false;
    alcMakeContextCurrent(context_);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes: 44100 samples of 2 bytes, one second of sound.
    alBufferData(buffer, AL_FORMAT_MONO16, Samples().mono.data(), 44100 * 2, 44100);
    sources_.resize(2 * kVoicesPerKind);
    alGenSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (ALuint source : sources_) {
      alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
      alSourcei(source, AL_LOOPING, AL_TRUE);
    }
    alSourcePlayv(static_cast<ALsizei>(sources_.size()), sources_.data());
    start_ = Now();
    // OpenAL holds the first error until it is read, so this one check covers the AL calls above.
    return alGetError() == AL_NO_ERROR;
  }
  ~OpenAlTickScene() override {
    if (context_) {
      // A context must not be current when it is destroyed, and its device can close only after
      // it.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }
  void Tick() override {
    ++frame_;
    // The gain falls from 1 to 0 over 1e15 ns, about 11.6 days, so it changes by only 0.00001 in
    // 10 s.
    const float ramp = 1.0f - static_cast<float>(Now() - start_) * kInverseRampNs;
    for (ALuint source : sources_) alSourcef(source, AL_GAIN, ramp);
    for (int i = 0; i < kVoicesPerKind; ++i) {
      float p[3];
      Position(static_cast<int>(i + frame_), p);
      // Sources 0 to 63 are the plain voices; emitter i owns source 64 + i.
      const ALuint source = sources_[static_cast<size_t>(kVoicesPerKind + i)];
      alSource3f(source, AL_POSITION, p[0], p[1], p[2]);
      alSource3f(source, AL_VELOCITY, p[2], 0.0f, p[0]);
    }
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
  }

 private:
  static constexpr float kInverseRampNs = 1.0f / 1e15f;
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  std::vector<ALuint> sources_;
  int64_t start_ = 0;
  size_t frame_ = 0;
};

}  // namespace

std::unique_ptr<TickScene> MakeOpenAlTickScene() {
  auto scene = std::make_unique<OpenAlTickScene>();
  if (!scene->Open()) return nullptr;
  return scene;
}
