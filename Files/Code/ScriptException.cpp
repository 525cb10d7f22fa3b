#include "Files/Code/ScriptException.h"

#include "Files/Code/RefString.h"

QJKZLException::QJKZLException(const RValue& value) { COPY_RValue(&m_value, &value); }

QJKZLException::QJKZLException(const QJKZLException& other) { COPY_RValue(&m_value, &other.m_value); }

QJKZLException::~QJKZLException() { FREE_RValue(&m_value); }

const char* QJKZLException::message() const {
  const char* text = RValue_StringText(&m_value);
  return text ? text : "";
}
