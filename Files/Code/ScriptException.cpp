/*
 * Keeps a counted copy of a thrown script value alive while the exception is copied and unwound,
 * and digs the message text out of it.
 */
#include "Files/Code/ScriptException.h"

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"

QJKZLException::QJKZLException(const RValue& value) { COPY_RValue(&m_value, &value); }

QJKZLException::QJKZLException(const QJKZLException& other) { COPY_RValue(&m_value, &other.m_value); }

QJKZLException::~QJKZLException() { FREE_RValue(&m_value); }

// A struct is asked for its "message" member; a missing or non-string one gives the empty text.
// The pointer belongs to the held value, so it must not outlive the exception.
const char* QJKZLException::message() const {
  const RValue* text = &m_value;
  if (m_value.Kind() == VALUE_OBJECT && m_value.pObj != nullptr) {
    text = m_value.pObj->FindValue("message");
    if (text == nullptr) return "";
  }
  const char* string = RValue_StringText(text);
  return string ? string : "";
}
