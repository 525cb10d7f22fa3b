// The host exception a script error travels in to the frame boundary.
#pragma once

#include "Files/Code/RValue.h"

class QJKZLException {
 public:
  // Holds a counted copy of the thrown value.
  explicit QJKZLException(const RValue& value);
  // A runtime error: holds a struct of class "QJKZLException" with the
  // members "message", "longMessage", "script", "line" and "stacktrace"
  // (frame texts, innermost first). Takes over the frame texts and frees them.
  QJKZLException(class CInstance* self, class CInstance* other, const char* message, const char* longMessage,
                 const char* script, int line, char** frames, int frameCount);
  QJKZLException(const QJKZLException& other);
  QJKZLException& operator=(const QJKZLException&) = delete;
  ~QJKZLException();

  const RValue& value() const { return m_value; }
  // The message text when the value is a string, else the empty text.
  const char* message() const;

 private:
  RValue m_value;
};
