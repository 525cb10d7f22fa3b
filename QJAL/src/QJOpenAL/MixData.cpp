// aluMixData: one render of the output device.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "QJAL/src/AudioBus.h"
#include "QJAL/src/AudioMixer.h"
#include "QJAL/src/Clock.h"
#include "QJAL/src/Engine.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/DeviceListener.h"
#include "QJAL/src/QJOpenAL/Formats.h"
#include "QJAL/src/QJOpenAL/Mixing.h"
#include "QJAL/src/QJOpenAL/Source.h"
#include "QJAL/src/Timestamps.h"

namespace {

void MixSource(ALCcontext_struct* context, ALCdevice_struct* device, AudioMixer* mixer, ALsource* source,
               int frames, int outChannels, bool spatialise) {
  AudioBus* bus = source->bus;
  // A source without a bus is tied to the main bus from here on, not just for this render.
  if (!bus) {
    bus = mixer->GetMainBus();
    source->bus = bus;
  }
  float* destination = bus->GetMixBuffer().GetData();
  ALbuffer* buffer = source->currentBuffer;
  // Leaves before firstMix is cleared, so a source still waiting for data keeps its first-mix
  // handling.
  if (!buffer || !destination) return;

  // A source started during a game frame begins at the matching frame of
  // this render rather than at its start.
  int renderFrames = frames;
  source->startOffsetFrames = 0;
  const int64_t mixerTime = g_mixerTimestamp.load();
  // Applies only at play position 0. At 48000 Hz a start 10 ms after the last mix gives a delay of
  // 480: in a block of 1600 the source enters at frame 480 and renders 1120. A delay outside the
  // block starts the source at once.
  if (source->playPosition == 0 && mixerTime > 0) {
    const int64_t delay = static_cast<int64_t>(
        device->m_frequency * (static_cast<double>(source->playTimestamp - mixerTime) / 1e9));
    if (delay > 0 && delay < frames) {
      destination += delay * outChannels;
      renderFrames = frames - static_cast<int>(delay);
      // Holds the number of frames rendered (1120 in that case), not the number skipped.
      source->startOffsetFrames = renderFrames;
    }
  }

  const bool firstMix = source->firstMix != 0;
  // Starts a new source at its target gain. The ramp length of 0 passed to Mix below keeps it from
  // fading in.
  if (firstMix) {
    source->currentGain = source->targetGain;
    source->calcSourceParams(context, device, source->targetGain, &source->params, spatialise);
    source->firstMix = 0;
  }
  SMixingParams target;
  source->calcSourceParams(context, device, source->targetGain, &target, spatialise);

  const int channels = channelsFromFormat(buffer->format);
  const int bytes = bytesFromFormat(buffer->format);
  // The table has 3 rows and 5 columns, so both indices are checked first; 8-byte samples and more
  // than two channels end in the error below.
  ResampleFunc resample = channels <= 2 && bytes <= 4 ? g_convertResampleFunct[channels][bytes] : nullptr;
  if (!resample) {
    qjal::log::print(QJAL_LOG_ERROR, "no mixing function for %d source channels %d source bytes\n", channels,
                     bytes);
    return;
  }
  source->resamplePitch = target.pitch;
  float* tmp = mixer->GetTempMixBuffer().GetData();
  const int produced = resample(tmp, renderFrames, buffer, source, device);
  // Without spatialising, the current and target gains are the same array, so every step is 0. The
  // ramp spans renderFrames even if fewer frames were produced, in which case it stops part way.
  Mix(device, channels, tmp, outChannels, destination, spatialise ? source->params.gains : target.gains,
      target.gains, firstMix ? 0 : renderFrames, 0, std::min(renderFrames, produced));
  // Overwrites whatever gains Mix left in params, so the next render ramps from this render's
  // targets.
  source->params = target;
  source->currentGain = source->targetGain;
}

// Converts the float mix to the device's sample width; a null out or a width other than 1, 2 or 4
// bytes writes nothing. Float output is copied without clamping.
void WriteOutput(const float* mix, void* out, int samples, int bytes) {
  if (!out) return;
  switch (bytes) {
    case 4:
      std::memcpy(out, mix, sizeof(float) * static_cast<size_t>(samples));
      break;
    case 2: {
      auto* dst = static_cast<int16_t*>(out);
      for (int i = 0; i < samples; ++i) {
        // Clamped before the cast, because converting an out-of-range float to an integer is
        // undefined. 1.0 scales to 32768 and is held at 32767, while -1.0 gives exactly -32768.
        float v = std::min(32767.0f, std::max(-32768.0f, mix[i] * 32768.0f));
        dst[i] = static_cast<int16_t>(v);
      }
      break;
    }
    case 1: {
      // Unsigned 8-bit: written too, so a device buffer is never left as it was.
      auto* dst = static_cast<uint8_t*>(out);
      for (int i = 0; i < samples; ++i) {
        float v = std::min(127.0f, std::max(-128.0f, mix[i] * 128.0f));
        // Shifts the signed value so that silence is 128: 1.0 becomes 255 and -1.0 becomes 0.
        dst[i] = static_cast<uint8_t>(static_cast<int>(v) + 128);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void aluMixData(ALCdevice_struct* device, void* out, int frames, bool spatialise) {
  ALCcontext_struct* context = g_pCurrentContext.load();
  AudioMixer* mixer = g_pAudioMixer.load();
  // Returns before out is touched, so the caller decides what the buffer holds when nothing can be
  // mixed.
  if (!device || !context || !mixer || !mixer->GetMainBus()) return;
  qjal::mutex_lock mixerHold(mixer->GetLock());

  const int outChannels = channelsFromFormat(device->m_format);
  const int outBytes = bytesFromFormat(device->m_format);
  {
    // Taken after the mixer lock and released before Process, so the final mix does not hold up
    // calls that need the context. Keep this order wherever both locks are taken.
    qjal::mutex_lock contextHold(context->lock);
    // New data is taken up before the playing list is measured and mixed below.
    for (ALsource* source : context->sources) {
      if (source->state != AL_INITIAL && source->state != AL_STOPPED) source->BufferNewData();
    }
    int sourceChannelsMax = 0;
    for (ALsource* source : context->playing) {
      if (!(source->listenerMask & device->m_listenerMask) || !source->currentBuffer) continue;
      sourceChannelsMax = std::max(sourceChannelsMax, channelsFromFormat(source->currentBuffer->format));
    }
    // Sized for the widest source heard by this device and cleared once, before the first source,
    // since Mix only adds.
    mixer->ResizeAndClearBuffers(sourceChannelsMax, outChannels, frames);
    for (ALsource* source : context->playing) {
      if (source->listenerMask & device->m_listenerMask)
        MixSource(context, device, mixer, source, frames, outChannels, spatialise);
    }
  }

  // The temporary buffer that held each source's resampled frames is free again by now and
  // receives the final mix.
  AudioBuffer& finalMix = mixer->GetTempMixBuffer();
  finalMix.ExpandToFit(outChannels, frames);
  mixer->Process(finalMix.GetData(), outChannels, frames);
  if (Engine::GetDebugMode()) Engine::StoreDebugSignal(finalMix);
  WriteOutput(finalMix.GetData(), out, outChannels * frames, outBytes);

  const int64_t now = qjal::clock::now_ns();
  // The next render measures source start delays from this time, and DeviceListener receives the
  // same value.
  g_mixerTimestamp.store(now);
  DeviceListener::FinishedMix(now, frames, device->m_frequency);
}
