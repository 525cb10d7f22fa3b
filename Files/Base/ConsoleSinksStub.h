#pragma once

// Sinks of console lines that belong to modules not built yet.

// Hands a line to the debugger link. Replaced when the debugger link lands.
void Debug_BufferOutput(const char* text);
