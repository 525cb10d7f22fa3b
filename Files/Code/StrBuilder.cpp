#include "Files/Code/StrBuilder.h"

#include <cstring>

#include "Files/Code/NumberParse.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/TextForm.h"

QJStrBuilder::~QJStrBuilder() {
  QJFree(m_text);
  m_text = nullptr;
  m_capacity = 0;
  m_length = 0;
}

// need: the total bytes required; fromEmpty: the first capacity's base.
void QJStrBuilder::Grow(int need, int fromEmpty) {
  int grown = m_capacity == 0 ? fromEmpty * 3 / 2 : m_capacity * 3 / 2;
  if (grown < need) grown = need * 3 / 2;
  char* text = static_cast<char*>(QJAlloc(static_cast<size_t>(grown)));
  if (m_text != nullptr) std::memcpy(text, m_text, static_cast<size_t>(m_capacity));
  QJFree(m_text);
  m_text = text;
  m_capacity = grown;
}

char* QJStrBuilder::ensureSpace(int n) {
  if (m_capacity - m_length - 1 < n) Grow(m_length + n, n);
  return m_text + m_length;
}

QJStrBuilder& QJStrBuilder::operator<<(const char* text) {
  if (text == nullptr) return *this;
  int length = static_cast<int>(std::strlen(text));
  if (m_capacity - m_length - 1 <= length) Grow(m_length + length + 1, length + 1);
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
