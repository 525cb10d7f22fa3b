// Every console line, kept for the overlay's log window: the text grows as
// lines arrive and, once past its limit, drops whole lines from the front so
// that what is left starts at a line start. Any thread may write; readers
// take a copy under the same lock.
#pragma once

#include <cstddef>
#include <string>

// The console's output hook: appends the text, then trims.
void ImGui_OutputFunc(const char* text);

// The limit in bytes of text (10240 unless a test changes it).
extern size_t g_ImGuiTextBuffLimit;

// Where to cut `text` (length L) so that it keeps at most `limit` bytes:
// the start of the first line that begins after L - limit, a line ending
// at "\n", "\r", "\r\n" or "\n\r"; 0 when the text fits or no line break
// allows a cut (the text then keeps growing until one arrives). A cut may
// leave nothing when the only line start past that point is the end.
size_t OverlayLog_CutPoint(const char* text, size_t length, size_t limit);

// A copy of the text; the text thrown away (its storage freed).
std::string OverlayLog_Copy();
// Hands the text to `reader` under the lock (the log window draws it so).
void OverlayLog_Read(void (*reader)(const char* begin, const char* end, void* user), void* user);
void OverlayLog_Clear();
