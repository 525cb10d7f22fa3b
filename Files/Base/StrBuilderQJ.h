// A growing text the platform layer formats into (the URL encoder, the
// machine description). Grows by half again as it fills.
#pragma once

#include <cstdarg>
#include <cstdint>

class QJStrBuilderQJ {
 public:
  QJStrBuilderQJ() = default;
  QJStrBuilderQJ(const QJStrBuilderQJ&) = delete;
  QJStrBuilderQJ& operator=(const QJStrBuilderQJ&) = delete;
  ~QJStrBuilderQJ();

  // Appends printf-style text. Text that cannot be formatted (a format
  // error) appends nothing.
  __attribute__((format(printf, 2, 3))) void AddFormat(const char* format, ...);
  void AddVarArgs(const char* format, va_list arguments);

  // The text so far (never null).
  const char* c_str() const { return data != nullptr ? data : ""; }
  int32_t Length() const { return length; }
  int32_t Capacity() const { return capacity; }
  // A memory-manager copy of the text the caller frees.
  char* Copy() const;

 private:
  void GrowTo(int64_t newCapacity);

  char* data = nullptr;
  int32_t capacity = 0;
  int32_t length = 0;
};
