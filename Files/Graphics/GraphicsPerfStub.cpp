/*
 * Defines variables GraphicsPerf.cpp also defines, without its logic; link only one.
 */
#include "Files/Graphics/GraphicsPerfStub.h"

namespace GraphicsPerf {
uint32_t ms_frameCount = 0;
uint32_t ms_DisplayFlags = 0;
uint32_t ms_MinimisedFlags = 0;
float ms_frameScale = 1.0f;
float ms_debugAlpha = 1.0f;
}  // namespace GraphicsPerf
