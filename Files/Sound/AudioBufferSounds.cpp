// Sounds over the runner's byte buffers (buffer sounds, play queues) and
// streams from files. Argument errors are always raised: they are the
// script's mistakes, not the library's. The library plays the samples in
// place, from the buffer's block: each buffer a sound or queue holds counts
// one use and one pin, so the buffer can be neither deleted nor resized
// under it (writing new samples into it is heard).
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptError.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sound/AudioGuard.h"
#include "QJAL/src/QueueApi.h"
#include "QJAL/src/StreamApi.h"

namespace {
constexpr int32_t kMinRate = 8000;
constexpr int32_t kMaxRate = 48000;

bool ValidFormat(int32_t format) { return format == eBuffer_U8 || format == eBuffer_S16; }
int32_t BytesPerSample(int32_t format) { return format == eBuffer_U8 ? 1 : 2; }
bool ValidRate(int32_t rate) { return rate >= kMinRate && rate <= kMaxRate; }
bool ValidChannels(int32_t channels) { return channels >= QJAL_LAYOUT_MONO && channels <= QJAL_LAYOUT_3D; }

// The buffer checks both creators share, in their order; `who` prefixes the
// texts. Null after raising.
IBuffer* CheckedBuffer(const char* who, int32_t index) {
  IBuffer* buffer = GetIBuffer(index);
  if (buffer == nullptr) {
    QJError("%s: invalid buffer id: %d\n", who, index);
    return nullptr;
  }
  if (buffer->Type() == eBuffer_Format_Grow) {
    QJError("%s: unsupported buffer type (buffer_grow)\n", who);
    return nullptr;
  }
  if (buffer->UsedSize() == 0) {
    QJError("%s: buffer with index %d is empty\n", who, index);
    return nullptr;
  }
  return buffer;
}

bool RangeInside(const IBuffer& buffer, int32_t offset, int32_t length) {
  return int64_t(offset) + length <= buffer.UsedSize();
}
}  // namespace

int32_t Audio_BufferSoundCreate(int32_t bufferId, int32_t format, int32_t rate, int32_t offset,
                                int32_t length, int32_t channels) {
  if (!Audio_Guard("Audio_BufferSoundCreate")) return -1;
  constexpr const char* kWho = "audio_create_buffer_sound";
  IBuffer* buffer = CheckedBuffer(kWho, bufferId);
  if (buffer == nullptr) return -1;
  if (!ValidFormat(format)) {
    QJError("%s: unsupported format (use buffer_u8 or buffer_s16)\n", kWho);
    return -1;
  }
  if (!ValidRate(rate)) {
    QJError("%s: unsupported sample rate (use a value between 8kHz and 48kHz)\n", kWho);
    return -1;
  }
  if (offset < 0) {
    QJError("%s: offset cannot be a negative value\n", kWho);
    return -1;
  }
  if (!RangeInside(*buffer, offset, length)) {
    QJError("%s: not enough data in buffer to create sound with offset %d length %d", kWho, offset, length);
    return -1;
  }
  if (!ValidChannels(channels)) {
    QJError("%s: channels should be audio_mono, audio_stereo, or audio_3d", kWho);
    return -1;
  }
  if (length <= 0) {
    QJError("%s: length must be greater than zero", kWho);
    return -1;
  }
  int32_t id = -1;
  CheckQJAL(QJAL_BufferSoundCreate(buffer->Data(), bufferId, BytesPerSample(format), rate, offset, length,
                                   channels, &id));
  if (id != -1) Audio_TakeBufferUse(buffer);
  return id;
}

bool Audio_BufferSoundFree(int32_t sound) {
  if (!Audio_Guard("Audio_BufferSoundFree")) return false;
  int32_t bufferId = -1;
  CheckQJAL(QJAL_BufferSoundFree(sound, &bufferId));
  if (bufferId == -1) return false;
  // The sound's use kept the buffer alive; a missing one is left alone.
  if (IBuffer* buffer = GetIBuffer(bufferId); buffer != nullptr) Audio_ReleaseBufferUse(buffer);
  return true;
}

int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool report) {
  if (!Audio_Guard("Audio_QueueCreate")) return -1;
  constexpr const char* kWho = "audio_create_play_queue";
  if (!ValidChannels(channels)) {
    QJError("%s: channels should be audio_mono, audio_stereo, or audio_3d", kWho);
    return -1;
  }
  if (!ValidRate(rate)) {
    QJError("%s: unsupported sample rate (use a value between 8kHz and 48kHz)\n", kWho);
    return -1;
  }
  if (!ValidFormat(format)) {
    QJError("%s: unsupported format (use buffer_u8 or buffer_s16)", kWho);
    return -1;
  }
  int32_t queue = -1;
  CheckQJAL(QJAL_QueueCreate(BytesPerSample(format), rate, channels, report, &queue));
  return queue;
}

bool Audio_QueueFree(int32_t queue) {
  if (!Audio_Guard("Audio_QueueFree")) return false;
  const qjal_result_t result = QJAL_QueueFree(queue);
  if (result == QJAL_OK) {
    // The buffers the shut-down gave back are released and reported now.
    Audio_GenerateQueueEvents();
    return true;
  }
  CheckQJAL(result);
  return false;
}

int32_t Audio_QueueBuffer(int32_t queue, int32_t bufferId, int32_t offset, int32_t length) {
  if (!Audio_Guard("Audio_QueueBuffer")) return -1;
  constexpr const char* kWho = "audio_queue_sound";
  IBuffer* buffer = CheckedBuffer(kWho, bufferId);
  if (buffer == nullptr) return -1;
  if (offset < 0) {
    QJError("%s: offset cannot be a negative value\n", kWho);
    return -1;
  }
  if (!RangeInside(*buffer, offset, length)) {
    QJError("%s: not enough data in buffer to queue sound with offset %d and length %d", kWho, offset,
            length);
    return -1;
  }
  if (length <= 0) {
    QJError("%s: length must be greater than zero", kWho);
    return -1;
  }
  int32_t voice = -1;
  CheckQJAL(QJAL_QueueBuffer(queue, buffer->Data(), bufferId, offset, length, &voice));
  if (voice != -1) Audio_TakeBufferUse(buffer);
  return voice;
}

int32_t Audio_QueueGetNumBuffers(int32_t queue) {
  return Audio_Get("Audio_QueueGetNumBuffers", int32_t(0),
                   [&](int32_t* out) { return QJAL_QueueGetNumBuffers(queue, out); });
}

int32_t Audio_StreamCreate(const char* name) {
  if (!Audio_Guard("Audio_StreamCreate")) return -1;
  // The save area first: a file the game wrote shadows the bundle's.
  std::string path;
  if (LoadSave::SaveFileExists(name)) {
    path = LoadSave::GetSaveFileName(name);
  } else if (LoadSave::BundleFileExists(name)) {
    path = LoadSave::GetBundleFileName(name);
  } else {
    QJError("audio_create_stream: could not find file '%s'\n", name);
    return -1;
  }
  int32_t stream = -1;
  if (CheckQJAL(QJAL_StreamCreate(path.c_str(), &stream)) == QJAL_OK) Audio_CheckedFiles().insert(stream);
  return stream;
}

int32_t Audio_StreamFree(int32_t stream) {
  if (!Audio_Guard("Audio_StreamFree")) return -1;
  const qjal_result_t result = QJAL_StreamFree(stream);
  if (result == QJAL_OK) {
    Audio_CheckedFiles().erase(stream);
    return 1;
  }
  CheckQJAL(result);
  return -1;
}
