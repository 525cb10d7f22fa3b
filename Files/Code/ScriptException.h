// The host exception a script error travels in to the frame boundary.
#pragma once

#include "Files/Code/RValue.h"

class QJKZLException {
 public:
  // Holds a counted copy of the thrown value.
  explicit QJKZLException(const RValue& value);
  QJKZLException(const QJKZLException& other);
  QJKZLException& operator=(const QJKZLException&) = delete;
  ~QJKZLException();

  const RValue& value() const { return m_value; }
  // The message text when the value is a string, else the empty text.
  const char* message() const;

 private:
  RValue m_value;
};
