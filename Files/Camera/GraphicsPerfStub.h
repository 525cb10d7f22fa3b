// The frame counter of the performance overlay, which its end of frame
// raises once per frame. Replaced when the overlay lands; until then nothing
// raises it, so every frame reads as frame 0 unless a test sets it.
#pragma once

#include <cstdint>

namespace GraphicsPerf {
extern uint32_t ms_frameCount;
}
