/*
 * Builds a mixer, an offline device and a context, then starts 128 looping voices whose sound is
 * pulled out by RenderBlock. The constructor does all the setup and renders one block itself, so
 * callers can go straight to RenderBlock. The mixer is shared through the global g_pAudioMixer,
 * which the scene sets first and clears last, so only one such scene should live at a time.
 */
#include <vector>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Emitter.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "RenderScenes.h"
#include "SceneData.h"

using namespace scene_data;

namespace {

class QjalScene : public RenderScene {
 public:
  QjalScene() : device_(AL_FORMAT_STEREO_FLOAT32, 48000) {
    g_pAudioMixer = &mixer_;
    context_ = qjalcCreateContext(&device_, nullptr);
    qjalcMakeContextCurrent(context_);
    AudioBus* buses[2] = {mixer_.GetBusWithHandle(mixer_.CreateBus()),
                          mixer_.GetBusWithHandle(mixer_.CreateBus())};
    mixer_.LinkEmitterToBus(&emitters_[0], buses[0]);
    mixer_.LinkEmitterToBus(&emitters_[1], buses[1]);
    uint32_t buffers[2] = {};
    qjalGenBuffers(2, buffers);
    qjalBufferData(buffers[0], AL_FORMAT_MONO16, Samples().mono.data(), 44100 * 2, 44100);
    // Counted in bytes: 96000 interleaved samples make 48000 frames, one second of stereo.
    qjalBufferData(buffers[1], AL_FORMAT_STEREO16, Samples().stereo.data(), 96000 * 2, 48000);
    std::vector<uint32_t> sources(2 * kVoicesPerKind);
    qjalGenSources(static_cast<int>(sources.size()), sources.data());
    for (int i = 0; i < 2 * kVoicesPerKind; ++i) {
      const bool mono = i < kVoicesPerKind;
      qjalSourcei(sources[i], AL_BUFFER, static_cast<int>(mono ? buffers[0] : buffers[1]));
      qjalSourcei(sources[i], AL_LOOPING, 1);
      qjalSourcef(sources[i], AL_GAIN, 0.05f);
      if (mono) {
        float p[3];
        Position(i, p);
        qjalSource3f(sources[i], AL_POSITION, p[0], p[1], p[2]);
      } else {
        qjalSourcei(sources[i], AL_SOURCE_RELATIVE, 1);
      }
      // Of every four voices, numbers 0 and 2 go to the first bus, 1 to the second, and 3 to no
      // bus, which gives 64, 32 and 32 voices.
      if (i % 4 != 3) qjalSourcePtr(sources[i], AL_BUS, buses[i % 4 == 1 ? 1 : 0]);
    }
    qjalSourcePlayv(static_cast<int>(sources.size()), sources.data());
    device_.Render(kSceneFrames);  // warm-up: starts every voice and sizes the buffers
  }
  ~QjalScene() override {
    // The context goes while device_ and mixer_ still exist, as members are destroyed after this
    // body.
    qjalcMakeContextCurrent(nullptr);
    qjalcDestroyContext(context_);
    g_pAudioMixer = nullptr;
  }
  void RenderBlock() override { device_.Render(kSceneFrames); }

 private:
  AudioMixer mixer_;
  ALCdevice_offline device_;
  ALCcontext_struct* context_ = nullptr;
  CEmitter emitters_[2];
};

}  // namespace

std::unique_ptr<RenderScene> MakeQjalScene() { return std::make_unique<QjalScene>(); }
