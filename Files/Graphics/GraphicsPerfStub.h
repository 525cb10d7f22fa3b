// The performance overlay's state that other modules read and write.
// Replaced when the overlay lands. Until then the frame loop raises the
// frame counter, and the flag words and tuning values are only kept, never
// drawn.
#pragma once

#include <cstdint>

namespace GraphicsPerf {
// Frames run since start, raised once a frame; the camera cache stamps its
// slots with it to find the least recently used.
extern uint32_t ms_frameCount;
// Bit 0x40000000 of the display flags: the overlay is open. The window bits
// (0x2 FPS, 0x4 Log, 0x10 Audio, 0x100 DebugView, 0x400 Texture,
// 0x1000 FlexPanel) show a window in the display flags and show it collapsed
// in the minimised flags.
extern uint32_t ms_DisplayFlags;
extern uint32_t ms_MinimisedFlags;
extern float ms_frameScale;  // the frame graph's scale, 0.5 to 4
extern float ms_debugAlpha;  // the windows' background alpha, 0 to 1
}  // namespace GraphicsPerf

constexpr uint32_t kPerfOverlayOpen = 0x40000000;
constexpr uint32_t kPerfWindowFps = 0x2;
constexpr uint32_t kPerfWindowLog = 0x4;
