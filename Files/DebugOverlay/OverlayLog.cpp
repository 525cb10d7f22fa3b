#include "Files/DebugOverlay/OverlayLog.h"

#include <imgui.h>

#include <cstring>

#include "Platform/Thread.h"

size_t g_ImGuiTextBuffLimit = 10240;

namespace {

// The text is the buffer from `s_front` on: a cut only moves the front, and
// the dropped bytes are given back once they outweigh the limit, so a line
// costs its own length rather than a move of the whole text.
size_t s_front = 0;

// Both live for the whole program: console output may arrive from any
// thread until the process ends.
ImGuiTextBuffer& TextBuffer() {
  static ImGuiTextBuffer* buffer = new ImGuiTextBuffer();
  return *buffer;
}

Mutex& TextMutex() {
  static Mutex* mutex = new Mutex("g_ImGuiTextMutex");
  return *mutex;
}

class Hold {
 public:
  Hold() { TextMutex().Lock(); }
  ~Hold() { TextMutex().Unlock(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;
};

bool IsBreak(char c) { return c == '\n' || c == '\r'; }

void Compact(ImGuiTextBuffer& buffer) {
  const size_t size = size_t(buffer.size());
  std::memmove(buffer.Buf.Data, buffer.Buf.Data + s_front, size - s_front + 1);
  buffer.Buf.resize(int(size - s_front + 1));
  s_front = 0;
}

}  // namespace

size_t OverlayLog_CutPoint(const char* text, size_t length, size_t limit) {
  if (length <= limit) return 0;
  const size_t after = length - limit;
  // A break that begins before after - 1 starts its line at `after` at the
  // latest; the scan starts at the run of line-break characters holding
  // after - 1, where the pairing of "\r\n" and "\n\r" is the same as from the
  // text's start.
  size_t i = after - 1;
  while (i > 0 && IsBreak(text[i]) && IsBreak(text[i - 1])) --i;
  while (i < length) {
    const char c = text[i];
    if (!IsBreak(c)) {
      ++i;
      continue;
    }
    const char pair = c == '\n' ? '\r' : '\n';
    i += (i + 1 < length && text[i + 1] == pair) ? 2 : 1;
    if (i > after) return i;
  }
  return 0;
}

void ImGui_OutputFunc(const char* text) {
  if (text == nullptr) return;
  Hold hold;
  ImGuiTextBuffer& buffer = TextBuffer();
  buffer.append(text);
  const size_t length = size_t(buffer.size()) - s_front;
  const size_t cut = OverlayLog_CutPoint(buffer.c_str() + s_front, length, g_ImGuiTextBuffLimit);
  if (cut == 0) return;
  s_front += cut;
  if (s_front > g_ImGuiTextBuffLimit) Compact(buffer);
}

std::string OverlayLog_Copy() {
  Hold hold;
  const ImGuiTextBuffer& buffer = TextBuffer();
  return std::string(buffer.c_str() + s_front, size_t(buffer.size()) - s_front);
}

void OverlayLog_Read(void (*reader)(const char* begin, const char* end, void* user), void* user) {
  Hold hold;
  const ImGuiTextBuffer& buffer = TextBuffer();
  reader(buffer.c_str() + s_front, buffer.c_str() + buffer.size(), user);
}

void OverlayLog_Clear() {
  Hold hold;
  TextBuffer().clear();
  TextBuffer().Buf.clear();
  s_front = 0;
}
