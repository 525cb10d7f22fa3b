/*
 * Collects console text, tags and one error message in memory until they are read or cleared. Text
 * goes into a single fixed-size block, made on first use, which clearing empties but keeps
 * allocated. Tags form a capped list of formatted lines. The error is one slot that each set
 * replaces and a take hands out once.
 */
#include "Files/Base/DebugCollectors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Text lines come from the main thread; the debugger's background loop reads
// them only while the main thread is blocked, so no lock is taken here.
struct OutputBlock {
  std::unique_ptr<char[]> text;
  size_t used = 0;
};

OutputBlock& Output() {
  static OutputBlock block;
  return block;
}

std::vector<DebugTag>& Tags() {
  static std::vector<DebugTag> tags;
  return tags;
}

std::string& ErrorText() {
  static std::string text;
  return text;
}
// Tells an empty message that was set from no message, and keeps the moved-from text from being
// handed out again.
bool g_errorPending = false;

}  // namespace

void Debug_BufferOutput(const char* text) {
  if (text == nullptr) return;
  OutputBlock& block = Output();
  if (!block.text) {
    block.text = std::make_unique<char[]>(kDebugOutputBlockBytes);
    block.text[0] = '\0';
    block.used = 0;
  }
  const size_t length = std::strlen(text);
  // Text that doesn't fit is dropped whole, though a shorter piece may still fit later. The limit
  // leaves room for the terminator copied along with it.
  if (block.used + length > size_t(kDebugOutputBlockBytes - 2)) return;
  std::memcpy(block.text.get() + block.used, text, length + 1);
  block.used += length;
}

int Debug_OutputBufferSize() { return Output().text ? kDebugOutputBlockBytes : 0; }
bool Debug_HasOutputBlock() { return Output().text != nullptr; }
const char* Debug_PendingOutput() { return Output().text ? Output().text.get() : ""; }

void Debug_ClearOutput() {
  OutputBlock& block = Output();
  if (!block.text) return;
  block.used = 0;
  block.text[0] = '\0';
}

void Debug_AddTag(int kind, const char* format, ...) {
  std::vector<DebugTag>& tags = Tags();
  if (format == nullptr || tags.size() >= size_t(kMaxDebugTags)) return;
  if (tags.size() == tags.capacity()) tags.reserve(tags.empty() ? 64 : tags.capacity() * 2);
  char text[kDebugTagTextMax + 1];
  va_list arguments;
  va_start(arguments, format);
  // Longer text is cut to kDebugTagTextMax characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  tags.push_back(DebugTag{kind, text});
}

const std::vector<DebugTag>& DebugTags_Queued() { return Tags(); }

void Debug_FreeTags() {
  Tags().clear();
  // Clearing alone would keep the vector's capacity.
  Tags().shrink_to_fit();
}

void Debug_SetErrorMessage(const char* text) {
  ErrorText() = text != nullptr ? text : "";
  g_errorPending = text != nullptr;
}

std::string Debug_TakeErrorMessage() {
  if (!g_errorPending) return std::string();
  g_errorPending = false;
  return std::move(ErrorText());
}
