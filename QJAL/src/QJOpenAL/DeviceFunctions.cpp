// Device-level functions and the output device factory.
#include <cstring>
#include <string>
#include <vector>

#include "QJAL/src/Log.h"
#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/Device.h"
#include "QJAL/src/QJOpenAL/NullDevice.h"
#include "QJAL/src/QJOpenAL/PlatformDevice.h"
#include "QJAL/src/QJOpenAL/QJOpenAL.h"

namespace {

// The capture device names, each ended by a zero byte, the list by an empty
// name; valid until the next call. Null when there is no capture device.
const char* CaptureDeviceList() {
  static std::string list;
  const std::vector<std::string> names = ListCaptureDevices();
  if (names.empty()) return nullptr;
  list.clear();
  // The extra byte copies each name's terminator, so names A and B are stored as A, 0, B, 0. A
  // name with a zero byte inside is cut there.
  for (const std::string& name : names) list.append(name.c_str(), std::strlen(name.c_str()) + 1);
  return list.c_str();  // its own terminator is the empty name
}

}  // namespace

// The requested name is ignored. The caller owns the result and releases it through
// qjalcCloseDevice; the dummy device stands in when no output opens.
ALCdevice_struct* qjalcOpenDevice(const char*) {
  if (ALCdevice_struct* device = OpenOutputDevice()) return device;

  qjal::log::print(QJAL_LOG_WARNING,
                   "Warning: Could not initialize audio output device. Falling back to dummy device.\n");
  qjal::log::print(QJAL_LOG_WARNING, "Note: No audio will be heard.\n");
  auto* fallback = new ALCdevice_null;
  fallback->openPlayback("null");
  // The speaker map and panning table must be filled before startPlayback, which starts the thread
  // that renders with them.
  fallback->initPanning();
  fallback->resetPlayback();
  fallback->startPlayback();
  return fallback;
}

int qjalcCloseDevice(ALCdevice_struct* device) {
  if (!device) return 1;
  // Playback stops first so that the null device's render thread is joined before the object it
  // works on is closed and deleted. A null device counts as closed.
  device->stopPlayback();
  device->closePlayback();
  delete device;
  return 1;
}

// Reading the error leaves it set; a null device reports 0.
int qjalcGetError(ALCdevice_struct* device) { return device ? device->m_error : 0; }

void qjalcGetIntegerv(ALCdevice_struct* device, int param, int size, int* out) {
  if (param != ALC_CAPTURE_SAMPLES) {
    qjal::log::print(QJAL_LOG_UNSUPPORTED,
                     "QJOpenAl qjalcGetIntegerv currently does not support parameter %d\n", param);
    return;
  }
  // Writes a single value however large size is, and 0 when there is no device.
  if (size > 0 && out) *out = device ? device->getRecordingDataLen() : 0;
}

const char* qjalcGetString(ALCdevice_struct* device, int param) {
  switch (param) {
    case ALC_DEVICE_SPECIFIER:
      return device ? "QJOpenAL Device" : nullptr;
    case ALC_CAPTURE_DEVICE_SPECIFIER:
      // A null device asks for the whole list of capture devices; naming one open device is
      // unsupported and gives null.
      if (!device) return CaptureDeviceList();
      qjal::log::print(QJAL_LOG_UNSUPPORTED,
                       "QJOpenAl qjalcGetString currently does not support getting the name of a device\n");
      return nullptr;
    default:
      qjal::log::print(QJAL_LOG_UNSUPPORTED,
                       "QJOpenAl qjalcGetString currently does not support parameter %d\n", param);
      return nullptr;
  }
}

ALCdevice_struct* qjalcCaptureOpenDevice(const char* name, unsigned, int, int) {
  // Only the name selects the device; the three numeric arguments are ignored.
  return OpenCaptureDevice(name);
}

int qjalcCaptureCloseDevice(ALCdevice_struct* device) {
  if (device) {
    device->stopRecording();
    device->closeRecording();
  }
  return 1;
}

void qjalcCaptureStart(ALCdevice_struct* device) {
  if (device) device->startRecording();
}

void qjalcCaptureStop(ALCdevice_struct* device) {
  if (device) device->stopRecording();
}

void qjalcCaptureSamples(ALCdevice_struct* device, void* out, int samples) {
  if (device) device->getRecordingData(out, samples);
}
