/*
 * Keeps a list of capture device names and a map of recording slots, both in one static state.
 * Starting by index refreshes the list, turns the index into a name and looks for a slot with that
 * name, so a paused slot is restarted under its old handle instead of a new one being made. The
 * returned handle, not the index, is what stop and the data calls take. Pausing remembers which
 * slots were active so that resuming can restart those. Data can be read from active slots only.
 */
#include "QJAL/src/InputApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QJAL/src/ApiErrors.h"
#include "QJAL/src/HandleMap.h"
#include "QJAL/src/Log.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

constexpr unsigned kCaptureRate = 16000;
// Two seconds of room: 32000 frames at 16000 frames a second.
constexpr int kCaptureFrames = 32000;

struct InputDeviceSlot {
  std::string name;
  std::unique_ptr<ALCdevice_struct> device;  // none when opening failed
  bool active = false;
};

struct Inputs {
  std::vector<std::string> devices;
  qjal::handle_map<InputDeviceSlot> slots;
  std::vector<int32_t> paused;
};

Inputs& State() {
  static Inputs inputs;
  return inputs;
}

int32_t EnumerateCaptureDevices() {
  std::vector<std::string>& stored = State().devices;
  const char* list = qjalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
  if (!list) {
    stored.clear();
    return 0;
  }
  std::vector<std::string> names;
  // Names lie back to back, each ended by a zero byte, hence the step of length plus one; an empty
  // name ends the list.
  for (const char* name = list; *name; name += std::strlen(name) + 1) names.emplace_back(name);
  // The size test comes first because this form of is_permutation reads as many stored names as
  // there are new ones. Keeping the old order means an index the host already holds still names
  // the same device.
  const bool same =
      names.size() == stored.size() && std::is_permutation(names.begin(), names.end(), stored.begin());
  if (!same) stored = std::move(names);
  return static_cast<int32_t>(stored.size());
}

qjal_result_t NoDevice() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Index does not map to an existing audio input device\n");
}

qjal_result_t NoActiveSlot() {
  return qjal::error::set(QJAL_ERR_INVALID_INDEX, "Handle did not map to an active audio input\n");
}

InputDeviceSlot* ActiveSlot(int32_t handle) {
  InputDeviceSlot* slot = State().slots.find(handle);
  return slot && slot->active ? slot : nullptr;
}

}  // namespace

qjal_result_t QJAL_InputEnumerateDevices(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = EnumerateCaptureDevices();
  return QJAL_OK;
}

qjal_result_t QJAL_InputGetCount(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = static_cast<int32_t>(State().devices.size());
  return QJAL_OK;
}

qjal_result_t QJAL_InputGetSlotCount(int32_t* count) {
  if (!count) return qjal::fail::NullParameter();
  *count = static_cast<int32_t>(State().slots.size());
  return QJAL_OK;
}

qjal_result_t QJAL_InputGetInfo(int32_t index, const char** name) {
  if (!name) return qjal::fail::NullParameter();
  const int32_t count = EnumerateCaptureDevices();
  if (index < 0 || index >= count) return NoDevice();
  *name = State().devices[static_cast<size_t>(index)].c_str();
  return QJAL_OK;
}

qjal_result_t QJAL_InputStart(int32_t index, int32_t* out) {
  if (!out) return qjal::fail::NullParameter();
  const int32_t count = EnumerateCaptureDevices();
  if (index < 0 || index >= count) return NoDevice();
  Inputs& inputs = State();
  const std::string& name = inputs.devices[static_cast<size_t>(index)];
  int32_t handle = -1;
  // Matched by name because an index can shift when the list is refreshed. A new slot is made only
  // when no name matches, so no two slots share a name.
  for (auto& [h, slot] : inputs.slots.entries()) {
    if (slot.name == name) handle = h;
  }
  if (handle < 0) {
    ALCdevice_struct* device =
        qjalcCaptureOpenDevice(name.c_str(), kCaptureRate, AL_FORMAT_MONO16, kCaptureFrames);
    if (!device) {
      qjal::log::print(QJAL_LOG_ERROR, "Error: Unable to open audio input device '%s'\n", name.c_str());
      return qjal::error::set(QJAL_ERR_FAILED, "Failed to open audio input device\n");
    }
    handle = inputs.slots.insert(InputDeviceSlot{name, std::unique_ptr<ALCdevice_struct>(device), false});
  }
  // The handle was just found or inserted, so the lookup cannot give null.
  InputDeviceSlot& slot = *inputs.slots.find(handle);
  if (slot.active)
    return qjal::error::set(QJAL_ERR_INVALID_REQUEST, "Audio input device is already active\n");
  if (!slot.device) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: Unable to capture from audio input device '%s'\n",
                     slot.name.c_str());
    return qjal::error::set(QJAL_ERR_FAILED, "Failed to start audio input device\n");
  }
  qjalcCaptureStart(slot.device.get());
  slot.active = true;
  *out = handle;
  return QJAL_OK;
}

qjal_result_t QJAL_InputStop(int32_t handle) {
  InputDeviceSlot* slot = State().slots.find(handle);
  if (!slot || !slot->active) {
    qjal::log::print(QJAL_LOG_ERROR, "Error: Audio input device '%s' is not currently capturing\n",
                     slot ? slot->name.c_str() : "");
    return qjal::error::set(QJAL_ERR_FAILED, "Failed to close audio input device\n");
  }
  qjalcCaptureCloseDevice(slot->device.get());
  // The handle goes back to the map, and a later start may be given it again.
  State().slots.remove(handle);
  return QJAL_OK;
}

qjal_result_t QJAL_InputPause() {
  Inputs& inputs = State();
  for (auto& [handle, slot] : inputs.slots.entries()) {
    if (!slot.active) continue;
    qjalcCaptureCloseDevice(slot.device.get());
    slot.active = false;
    inputs.paused.push_back(handle);
  }
  return QJAL_OK;
}

qjal_result_t QJAL_InputResume() {
  Inputs& inputs = State();
  // A handle may be listed twice after pause, start, pause; the second visit finds the slot active
  // and skips it.
  for (int32_t handle : inputs.paused) {
    InputDeviceSlot* slot = inputs.slots.find(handle);
    if (!slot || slot->active) continue;
    if (!slot->device) {
      qjal::log::print(QJAL_LOG_ERROR, "Error: Unable to capture from audio input device '%s'\n",
                       slot->name.c_str());
      continue;
    }
    qjalcCaptureStart(slot->device.get());
    slot->active = true;
  }
  // Cleared even if a slot could not be restarted, so the next resume does not try it again.
  inputs.paused.clear();
  return QJAL_OK;
}

qjal_result_t QJAL_InputGetDataSize(int32_t handle, int32_t* bytes) {
  if (!bytes) return qjal::fail::NullParameter();
  InputDeviceSlot* slot = ActiveSlot(handle);
  if (!slot) return NoActiveSlot();
  int frames = 0;
  // The count is in frames; a mono 16-bit frame is 2 bytes, so 100 frames are reported as 200.
  qjalcGetIntegerv(slot->device.get(), ALC_CAPTURE_SAMPLES, 1, &frames);
  *bytes = 2 * frames;
  return QJAL_OK;
}

qjal_result_t QJAL_InputGetData(int32_t handle, void* out, int32_t bytes) {
  if (!out) return qjal::fail::NullParameter();
  if (bytes < 0)
    return qjal::error::set(QJAL_ERR_INVALID_VALUE,
                            "Requested audio input data size cannot be less than 0\n");
  // An odd size would cut a 2-byte sample in half.
  if (bytes % 2 != 0)
    return qjal::error::set(QJAL_ERR_INVALID_VALUE,
                            "Requested audio input data size must be a multiple of 2\n");
  InputDeviceSlot* slot = ActiveSlot(handle);
  if (!slot) return NoActiveSlot();
  qjalcCaptureSamples(slot->device.get(), out, bytes / 2);
  return QJAL_OK;
}

void Audio_InputsShutdown() {
  Inputs& inputs = State();
  // Closing needs the device pointers, so it runs before the slots are cleared.
  for (auto& entry : inputs.slots.entries()) {
    if (entry.second.active) qjalcCaptureCloseDevice(entry.second.device.get());
  }
  inputs.slots.clear();
  inputs.paused.clear();
}
