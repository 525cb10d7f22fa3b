#include "Files/DebugOverlay/OverlayLog.h"

#include <imgui.h>

#include <cstring>

#include "Platform/Thread.h"

size_t g_ImGuiTextBuffLimit = 10240;

namespace {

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

}  // namespace

size_t OverlayLog_CutPoint(const char* text, size_t length, size_t limit) {
  if (length <= limit) return 0;
  const size_t after = length - limit;
  for (size_t i = 0; i < length;) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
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
  const size_t length = size_t(buffer.size());
  const size_t cut = OverlayLog_CutPoint(buffer.c_str(), length, g_ImGuiTextBuffLimit);
  if (cut == 0) return;
  // The rest moves to the front with its terminating zero.
  std::memmove(buffer.Buf.Data, buffer.Buf.Data + cut, length - cut + 1);
  buffer.Buf.resize(int(length - cut + 1));
}

std::string OverlayLog_Copy() {
  Hold hold;
  return std::string(TextBuffer().c_str(), size_t(TextBuffer().size()));
}

void OverlayLog_Clear() {
  Hold hold;
  TextBuffer().clear();
  TextBuffer().Buf.clear();
}
