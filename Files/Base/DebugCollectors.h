// What the debugger shows in its output and event panes, collected between
// two replies: console text, short event tags raised by the runner, and the
// text of a script error that holds the game. The debugger link drains them
// when it answers; without a debugger nothing reads them, and the limits
// keep them from growing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Output collector: text between two replies, at most 32766 bytes; a text
// that would pass the limit is dropped whole (no line is cut).
constexpr int kDebugOutputBlockBytes = 32768;
// Called by the console for every line while g_bSendDebuggerOutput is set.
void Debug_BufferOutput(const char* text);
// 0 until the first output, then the block's size.
int Debug_OutputBufferSize();
// The pending text (empty when none) and its removal.
const char* Debug_PendingOutput();
bool Debug_HasOutputBlock();
void Debug_ClearOutput();

// Tag kinds.
enum eTagNameType : int {
  kDebugTagMessage = 1,
  kDebugTagGameFlow = 2,
  kDebugTagGraphics = 4,
};
// At most this many tags are pending; later ones are dropped.
constexpr int kMaxDebugTags = 4096;
// Texts are cut to their first 511 characters.
constexpr int kDebugTagTextMax = 511;

void Debug_AddTag(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct DebugTag {
  int kind;
  std::string text;
};
const std::vector<DebugTag>& DebugTags_Queued();
// Frees every pending tag.
void Debug_FreeTags();

// The error text the error form hands over while a debugger holds the game.
// The text is copied; the next reply sends it once.
void Debug_SetErrorMessage(const char* text);
// The pending error text (and forgets it); empty when none.
std::string Debug_TakeErrorMessage();
