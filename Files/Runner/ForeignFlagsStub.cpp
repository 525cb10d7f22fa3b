// Replaced by the owning modules' own definitions as they land (see the header).
// g_fNoErrorWindow and option_displayerrors: defined by the error report.
#include "Files/Runner/ForeignFlagsStub.h"

// g_fNoErrorWindow and option_displayerrors are the error report's (Files/Code).
bool g_fVMTrace = false;
bool g_fVMDebug = false;
bool g_fVMUse = true;
bool g_fHeadless = false;
bool g_fNoAudio = false;
uint32_t g_PerfDisplayFlags = 0;
uint32_t g_PerfMinimisedFlags = 0;
bool g_bBorderlessFullscreen = false;
bool g_bWindowFullscreen = false;
