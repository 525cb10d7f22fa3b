/*
 * Holds the one definition of the frame counter, starting at zero.
 */
#include "Files/Camera/GraphicsPerfStub.h"

namespace GraphicsPerf {
uint32_t ms_frameCount = 0;
}
