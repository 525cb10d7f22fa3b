// Wrapping any head by any length in every loop mode: the head that comes
// back is inside [0, length] whenever the length and head could be wrapped,
// and ping-pong always leaves a direction of +1 or -1 or the one it had.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Files/Sequence/Sequence.h"
#include "Files/Sequence/SequencePlayback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  float length = 0, head = 0, direction = 0;
  std::memcpy(&length, data, 4);
  std::memcpy(&head, data + 4, 4);
  std::memcpy(&direction, data + 8, 4);
  CSequence sequence;
  sequence.loopmode = data[12] % 4;
  sequence.length = length;
  const float before = direction;
  bool end = false, wrapped = false;
  HandleSequenceWrapping(&sequence, head, direction, end, wrapped);
  const bool wrappable = std::isfinite(length) && length > 0;
  if ((sequence.loopmode == 1 || sequence.loopmode == 2) && wrappable && wrapped) {
    if (!(head >= 0 && head <= length)) std::abort();
  }
  if (sequence.loopmode == 2 &&
      !(direction == 1 || direction == -1 || std::memcmp(&direction, &before, 4) == 0))
    std::abort();
  if (sequence.loopmode != 0 && end) std::abort();
  return 0;
}
