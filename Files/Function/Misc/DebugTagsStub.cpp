/*
 * Formats tags in the manner of printf and keeps them in one process-wide list, in the order they
 * were added, until DebugTags_Clear empties it.
 */
#include "Files/Function/Misc/DebugTagsStub.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::vector<DebugTag>& QueuedTags() {
  static std::vector<DebugTag> tags;
  return tags;
}

}  // namespace

void Debug_AddTag(int kind, const char* format, ...) {
  std::vector<DebugTag>& tags = QueuedTags();
  if (format == nullptr || tags.size() >= size_t(kMaxDebugTags)) return;
  va_list arguments;
  va_start(arguments, format);
  va_list measuring;
  // vsnprintf uses up the argument list it is given, so the measuring pass runs on a copy and the
  // writing pass on the first list.
  va_copy(measuring, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  va_end(arguments);
  tags.push_back(DebugTag{kind, std::move(text)});
}

const std::vector<DebugTag>& DebugTags_Queued() { return QueuedTags(); }

void DebugTags_Clear() { QueuedTags().clear(); }
