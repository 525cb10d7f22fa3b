#include "Files/Base/ConsoleSinksStub.h"

// Replaced when the debugger link lands.
void Debug_BufferOutput(const char* /*text*/) {}

// Replaced when the platform log lands.
void SystemLog_Output(const char* /*text*/) {}
