#pragma once

#include <cstdint>

#include "Files/Code/ErrorReport.h"      // g_fNoErrorWindow, option_displayerrors
#include "Files/Code/VMExec.h"        // g_fVMDebug, g_fVMTrace, g_fVMUse

// Flags that the command line, the options file and start-up set but that
// other modules own. Each moves to its module when that module lands
// (interpreter, error display, game options, graphics); the
// definitions in ForeignFlagsStub.cpp then go.
extern bool g_fHeadless;
extern bool g_bBorderlessFullscreen;
extern bool g_bWindowFullscreen;
