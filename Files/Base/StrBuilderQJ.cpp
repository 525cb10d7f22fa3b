/*
 * Appends printf-style text to a growing buffer from MemoryManager. AddFormat passes its arguments
 * to AddVarArgs, which formats straight into the free space and, if the text does not fit, calls
 * GrowTo and formats again. The capacity counts the terminator, so it stays above length once a
 * buffer exists.
 */
#include "Files/Base/StrBuilderQJ.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace {

constexpr int64_t kMaxCapacity = 0x7FFFFFFF;

// Worked in 64 bits, since three times a capacity near the limit would overflow 32.
int64_t HalfAgain(int64_t n) { return n * 3 / 2; }

}  // namespace

QJStrBuilderQJ::~QJStrBuilderQJ() { MemoryManager::Free(data); }

void QJStrBuilderQJ::GrowTo(int64_t newCapacity) {
  newCapacity = std::min(newCapacity, kMaxCapacity);
  if (newCapacity <= capacity) return;
  auto* grown =
      static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(newCapacity), __FILE__, __LINE__, false));
  if (length > 0) std::memcpy(grown, data, static_cast<size_t>(length));
  grown[length] = '\0';
  MemoryManager::Free(data);
  data = grown;
  capacity = static_cast<int32_t>(newCapacity);
}

void QJStrBuilderQJ::AddVarArgs(const char* format, va_list arguments) {
  if (format == nullptr) return;
  const int64_t formatLength = static_cast<int64_t>(std::strlen(format));
  const int64_t f = std::max<int64_t>(formatLength, 16);
  // An empty builder given "%d" counts the format as 16 and starts with 24 bytes.
  if (capacity - length - 1 < f) {
    GrowTo(std::max(capacity != 0 ? HalfAgain(capacity) : HalfAgain(f), HalfAgain(length + f)));
  }
  for (;;) {
    data[length] = '\0';
    const int64_t room = capacity - length;  // the terminator included
    // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
    va_list copy;
    va_copy(copy, arguments);
    const int written = std::vsnprintf(data + length, static_cast<size_t>(room), format, copy);
    va_end(copy);
    // A format error would fail the same way every time: append nothing.
    if (written < 0) {
      data[length] = '\0';
      return;
    }
    // The text fits only with its terminator; text of exactly the free space
    // does not, and grows rather than losing its last character.
    if (written < room) {
      length += written;
      return;
    }
    // GrowTo cannot go past this limit, so the loop would never end; the partial text is cut off
    // again.
    if (capacity == kMaxCapacity) {
      data[length] = '\0';
      return;
    }
    const int64_t g = HalfAgain(std::max<int64_t>(formatLength, 32));
    GrowTo(std::max({capacity != 0 ? HalfAgain(capacity) : HalfAgain(g), HalfAgain(g + capacity + length),
                     static_cast<int64_t>(length) + written + 1}));
  }
}

void QJStrBuilderQJ::AddFormat(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  AddVarArgs(format, arguments);
  va_end(arguments);
}

// The builder keeps no pointer to the result, so freeing it falls to the caller.
char* QJStrBuilderQJ::Copy() const {
  const size_t size = static_cast<size_t>(length) + 1;
  auto* copy = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
  std::memcpy(copy, c_str(), size);
  return copy;
}
