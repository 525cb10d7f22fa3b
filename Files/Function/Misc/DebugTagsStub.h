// The debugger link's tag queue: messages and debug commands handed to the
// development environment. Replaced when the debugger link lands; until then
// the tags are only kept, so tests can read what was queued.
#pragma once

#include <string>
#include <vector>

// The queue holds at most this many tags; later ones are dropped.
constexpr int kMaxDebugTags = 4096;

void Debug_AddTag(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

struct DebugTag {
  int kind;
  std::string text;
};
const std::vector<DebugTag>& DebugTags_Queued();
void DebugTags_Clear();
