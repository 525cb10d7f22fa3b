// Replaced by the owning modules' own definitions as they land (see the header).
// g_fNoErrorWindow and option_displayerrors: defined by the error report.
#include "Files/Runner/ForeignFlagsStub.h"

// g_fNoErrorWindow and option_displayerrors are the error report's, the VM
// switches the interpreter's (Files/Code); the overlay words are in
// Files/Graphics/GraphicsPerf.h.
bool g_fHeadless = false;
bool g_bBorderlessFullscreen = false;
bool g_bWindowFullscreen = false;
