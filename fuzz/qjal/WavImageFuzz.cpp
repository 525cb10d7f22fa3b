// WAV images come from game data and audio-group files: any bytes must be
// refused or give a buffer that lies wholly inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/Buffer.h"
#include "QJAL/src/QJOpenAL/Context.h"
#include "QJAL/src/QJOpenAL/OfflineDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"
#include "QJAL/src/WavImage.h"

namespace {
void Quiet(unsigned, const char*, va_list) {}

ALCcontext_struct* Context() {
  static ALCcontext_struct* context = [] {
    static const qjal_log_fns_t log = {Quiet};
    QJAL_SetLogFunctions(&log);
    auto* device = new ALCdevice_offline(AL_FORMAT_STEREO_FLOAT32, 48000);
    ALCcontext_struct* made = qjalcCreateContext(device, nullptr);
    qjalcMakeContextCurrent(made);
    return made;
  }();
  return context;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ALCcontext_struct* context = Context();
  uint32_t id = alutCreateBufferFromFileImage(data, static_cast<int>(size));
  if (id == 0) {
    if (context->bufferHead) std::abort();  // a refused image left a buffer
    return 0;
  }
  ALbuffer* buffer = context->FindBuffer(id);
  if (!buffer) std::abort();
  const uint8_t* start = static_cast<const uint8_t*>(buffer->data);
  if (start < data || start + buffer->size > data + size) std::abort();
  qjalDeleteBuffers(1, &id);
  return 0;
}
