/*
 * Mixes looping mono and stereo sources through an OpenAL loopback device, which renders into a
 * buffer when asked instead of playing in real time. Open builds the device, context, buffers and
 * sources in that order, and MakeOpenAlScene returns a scene only if that succeeded, so
 * RenderBlock can rely on its handles.
 */
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <vector>

#include "RenderScenes.h"
#include "SceneData.h"

using namespace scene_data;

namespace {

class OpenAlScene : public RenderScene {
 public:
  bool Open() {
    // Loopback is an extension, so its functions are looked up at run time and may be absent.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render_) return false;
    device_ = open(nullptr);
    if (!device_) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 48000,
                                 ALC_MONO_SOURCES,
                                 kVoicesPerKind,
                                 ALC_STEREO_SOURCES,
                                 kVoicesPerKind,
                                 0};
    context_ = alcCreateContext(device_, attributes);
    if (!context_) return false;
    alcMakeContextCurrent(context_);
    ALuint buffers[2];
    alGenBuffers(2, buffers);
    // Sizes are in bytes: 44100 mono samples and 96000 stereo samples (48000 frames) are one
    // second each. The mono sound has to be resampled to the 48000 Hz output.
    alBufferData(buffers[0], AL_FORMAT_MONO16, Samples().mono.data(), 44100 * 2, 44100);
    alBufferData(buffers[1], AL_FORMAT_STEREO16, Samples().stereo.data(), 96000 * 2, 48000);
    sources_.resize(2 * kVoicesPerKind);
    alGenSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (int i = 0; i < 2 * kVoicesPerKind; ++i) {
      const bool mono = i < kVoicesPerKind;
      alSourcei(sources_[i], AL_BUFFER, static_cast<ALint>(mono ? buffers[0] : buffers[1]));
      alSourcei(sources_[i], AL_LOOPING, AL_TRUE);
      alSourcef(sources_[i], AL_GAIN, 0.05f);
      if (mono) {
        float p[3];
        Position(i, p);
        alSource3f(sources_[i], AL_POSITION, p[0], p[1], p[2]);
      } else {
        alSourcei(sources_[i], AL_SOURCE_RELATIVE, AL_TRUE);
      }
    }
    alSourcePlayv(static_cast<ALsizei>(sources_.size()), sources_.data());
    out_.resize(2 * kSceneFrames);
    RenderBlock();
    // OpenAL keeps the first error until it is read, so this one check covers the al calls above.
    return alGetError() == AL_NO_ERROR;
  }
  // Also runs after an Open that failed midway, hence the null checks. The context must go before
  // its device.
  ~OpenAlScene() override {
    if (context_) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context_);
    }
    if (device_) alcCloseDevice(device_);
  }
  void RenderBlock() override { render_(device_, out_.data(), kSceneFrames); }

 private:
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::vector<ALuint> sources_;
  std::vector<float> out_;
};

}  // namespace

std::unique_ptr<RenderScene> MakeOpenAlScene() {
  auto scene = std::make_unique<OpenAlScene>();
  if (!scene->Open()) return nullptr;
  return scene;
}
