// The legacy PVR header check: any bytes, any length, never a read past them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "desktop/GLUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  GLUploadPVRTTexture(0, 0, bytes.empty() ? nullptr : bytes.data(), int(bytes.size()));
  return 0;
}
