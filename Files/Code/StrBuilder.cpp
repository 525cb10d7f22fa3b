/*
 * Collects text in one heap buffer that grows by half as pieces are appended. Numbers and values
 * are first turned into text, then copied in. m_length leaves out the terminator, so the next
 * piece overwrites it and the text stays terminated after each append.
 */
#include "Files/Code/StrBuilder.h"

#include <cstring>

#include "Files/Code/NumberParse.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/TextForm.h"
#include "Files/Code/ValueSizeLimits.h"

QJStrBuilder::~QJStrBuilder() {
  QJFree(m_text);
  m_text = nullptr;
  m_capacity = 0;
  m_length = 0;
}

// need: the total bytes required; fromEmpty: the first capacity's base.
// Sizes are worked out in 64 bits and capped at the longest string, so a
// large demand raises "string too long" rather than wrapping round.
bool QJStrBuilder::Grow(int64_t need, int64_t fromEmpty) {
  QJCheckStringLength(need - 1);
  // need counts the terminator, hence the 1. The limit is tested again because the check above may
  // return after reporting.
  if (need - 1 > QJStringLengthLimit()) return false;
  int64_t grown = m_capacity == 0 ? fromEmpty * 3 / 2 : int64_t{m_capacity} * 3 / 2;
  // Appending "hello" to an empty builder asks for 6 bytes and gets 9; five more characters need
  // 11, and 9 * 3 / 2 = 13 covers that.
  if (grown < need) grown = need * 3 / 2;
  if (grown > QJStringLengthLimit() + 1) grown = QJStringLengthLimit() + 1;
  char* text = static_cast<char*>(QJAlloc(static_cast<size_t>(grown)));
  if (text == nullptr) {
    QJError("out of memory building a string of %lld characters", static_cast<long long>(need - 1));
    return false;
  }
  if (m_text != nullptr) std::memcpy(text, m_text, static_cast<size_t>(m_capacity));
  QJFree(m_text);
  m_text = text;
  m_capacity = static_cast<int32_t>(grown);
  return true;
}

// Does not move m_length; the writer adds what it used. The pointer holds only until the next
// growth, which frees the old buffer.
char* QJStrBuilder::ensureSpace(int n) {
  if (m_capacity - m_length - 1 < n) Grow(int64_t{m_length} + n, n);
  return m_text + m_length;
}

QJStrBuilder& QJStrBuilder::operator<<(const char* text) {
  if (text == nullptr) return *this;
  const size_t textLength = std::strlen(text);
  // The sum is checked in 64 bits before the length is narrowed to int.
  QJCheckStringLength(int64_t{m_length} + static_cast<int64_t>(textLength));
  if (int64_t{m_length} + static_cast<int64_t>(textLength) > QJStringLengthLimit()) return *this;
  const int length = static_cast<int>(textLength);
  if (m_capacity - m_length - 1 <= length && !Grow(int64_t{m_length} + length + 1, length + 1)) return *this;
  std::memcpy(m_text + m_length, text, static_cast<size_t>(length) + 1);
  m_length += length;
  return *this;
}

QJStrBuilder& QJStrBuilder::operator<<(int value) {
  char digits[66];
  return *this << qjitoa(value, digits, 10);
}

QJStrBuilder& QJStrBuilder::operator<<(const RValue* value) {
  int scratchCapacity = 256;
  char* scratch = static_cast<char*>(QJAlloc(static_cast<size_t>(scratchCapacity)));
  // Holds the address of scratch, not its value, so the block in use at the end is freed even if
  // the text outgrew the first one.
  QJScopedBlock scratchOwner(&scratch);
  scratch[0] = '\0';
  char* position = scratch;
  STRING_RValue(&position, &scratch, &scratchCapacity, value);
  int length = static_cast<int>(position - scratch);
  char* at = ensureSpace(length + 1);
  std::memcpy(at, scratch, static_cast<size_t>(length) + 1);
  m_length += length;
  return *this;
}
