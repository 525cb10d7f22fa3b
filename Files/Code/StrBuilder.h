// A growable text for building strings piece by piece.
#pragma once

#include <cstdint>

struct RValue;

class QJStrBuilder {
 public:
  QJStrBuilder() = default;
  QJStrBuilder(const QJStrBuilder&) = delete;
  QJStrBuilder& operator=(const QJStrBuilder&) = delete;
  ~QJStrBuilder();

  // Room for n more bytes; returns the position after the last used byte.
  char* ensureSpace(int n);

  QJStrBuilder& operator<<(const char* text);  // null appends nothing
  QJStrBuilder& operator<<(int value);
  QJStrBuilder& operator<<(const RValue* value);  // the value's text form

  const char* text() const { return m_text ? m_text : ""; }
  int length() const { return m_length; }
  int capacity() const { return m_capacity; }

 private:
  bool Grow(int64_t need, int64_t fromEmpty);

  char* m_text = nullptr;
  int32_t m_capacity = 0;
  int32_t m_length = 0;
};
