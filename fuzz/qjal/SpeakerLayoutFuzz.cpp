// The speaker layout text ("fl=-30, fr=30, ...") comes from configuration:
// any text must leave a valid, sorted speaker list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QJAL/src/QJAL.h"
#include "QJAL/src/QJOpenAL/ALCodes.h"
#include "QJAL/src/QJOpenAL/SpeakerLayout.h"

namespace {
void Quiet(unsigned, const char*, va_list) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const qjal_log_fns_t log = {Quiet};
  QJAL_SetLogFunctions(&log);
  std::string text(reinterpret_cast<const char*>(data), size);  // stops at an embedded NUL like any C string
  float angles[8] = {-2.6f, -1.57f, -0.52f, 0.0f, 0.52f, 1.57f, 2.6f, 0.0f};
  int channels[8] = {BACK_LEFT,   SIDE_LEFT,  FRONT_LEFT, FRONT_CENTER,
                     FRONT_RIGHT, SIDE_RIGHT, BACK_RIGHT, LFE};
  ApplySpeakerLayout(text.c_str(), angles, channels, 8);
  int seen = 0;
  for (int i = 0; i < 8; ++i) {
    if (channels[i] < 0 || channels[i] >= MAXCHANNELS) std::abort();
    if (seen & (1 << channels[i])) std::abort();  // a speaker lost or duplicated
    seen |= 1 << channels[i];
    if (!(angles[i] >= -3.1416f && angles[i] <= 3.1416f)) std::abort();
    if (i > 0 && !text.empty() && text[0] != '\0' && angles[i] < angles[i - 1]) std::abort();
  }
  return 0;
}
