#include "Files/Base/ConsoleSinksStub.h"

// Replaced when the debugger link lands.
void Debug_BufferOutput(const char* /*text*/) {}
