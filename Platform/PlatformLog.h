#pragma once

// Diagnostics of the platform layer. The platform sits below the consoles, so
// the runner's start-up points this at the debug console; until then lines go
// to standard error.
using PlatformLogFunction = void (*)(const char* text);

void Platform_SetLogFunction(PlatformLogFunction function);
void Platform_Log(const char* text);

// The system log ("-outputdebugstring" copies console lines there): standard
// error, whatever Platform_Log is pointed at, so a console line never comes
// back to the console.
void Platform_SystemLog(const char* text);
