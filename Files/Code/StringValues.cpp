/*
 * Puts text into values as shared, counted records and joins strings under one common length
 * limit. The Create methods release what the value held before, while the Set and Const ones
 * overwrite it, so those are for values that own nothing yet.
 */
#include <cstring>

#include "Files/Code/QJMemory.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ValueSizeLimits.h"

void QJCreateString(RValue* value, const char* text) {
  // Comes before text is copied, so text must not point into the string that value itself holds.
  FREE_RValue(value);
  value->flags = 0;
  QJSetString(value, text);
}

void QJSetString(RValue* value, const char* text) {
  value->pRefString = RefString::CreateCopy(text);
  value->kind = VALUE_STRING;
}

void QJConstString(RValue* value, const char* text) {
  value->pRefString = RefString::CreateConstant(text);
  value->kind = VALUE_STRING;
}

// Two records pointing at one owned text would free it twice, so the value
// shares the given record instead and takes a count on it.
void QJCreateString(RValue* value, RefString* record) {
  if (record != nullptr) record->inc();  // before the release: record may be value's own
  FREE_RValue(value);
  RValue_SetString(value, record);
}

void QJSetString(RValue* value, RefString* record) {
  // The value takes its own count on the record, and the caller keeps the one it had. A null
  // record is accepted.
  if (record != nullptr) record->inc();
  value->kind = VALUE_STRING;
  value->pRefString = record;
}

namespace {
int64_t g_stringLengthLimit = kMaxStringLength;
}  // namespace

int64_t QJStringLengthLimit() { return g_stringLengthLimit; }

void QJSetStringLengthLimit(int64_t length) {
  // A negative or too large length restores the full limit, so -1 serves as a reset; 0 is taken as
  // given.
  g_stringLengthLimit = length < 0 || length > kMaxStringLength ? kMaxStringLength : length;
}

void QJCheckStringLength(int64_t length) {
  // A string of exactly the limit passes. QJError may return, so callers that must not go on test
  // the limit again.
  if (length > QJStringLengthLimit()) {
    QJError("string too long: %lld characters, a string holds at most %lld", static_cast<long long>(length),
            static_cast<long long>(QJStringLengthLimit()));
  }
}

// The result is a new block that the caller must free, also when one side is null and the other is
// just duplicated.
char* QJKZL_AddString(const char* left, const char* right) {
  if (left == nullptr) return QJStrDup(right);
  if (right == nullptr) return QJStrDup(left);
  size_t leftLength = std::strlen(left);
  size_t rightLength = std::strlen(right);
  QJCheckStringLength(static_cast<int64_t>(leftLength) + static_cast<int64_t>(rightLength));
  char* text = static_cast<char*>(QJAlloc(leftLength + rightLength + 1));
  std::memcpy(text, left, leftLength);
  std::memcpy(text + leftLength, right, rightLength + 1);
  return text;
}

// Both values must already hold strings, as their kind is not tested. The joined text goes into a
// new record, so other values sharing the old left record keep their text. A missing record counts
// as empty; two of them give an empty string.
void QJKZL_AddString(RValue* left, const RValue* right) {
  RefString* leftRecord = left->pRefString;
  const char* leftText = leftRecord ? leftRecord->get() : nullptr;
  uint32_t leftLength = leftText ? leftRecord->size() : 0;
  const RefString* rightRecord = right->pRefString;
  const char* rightText = rightRecord ? rightRecord->get() : nullptr;
  uint32_t rightLength = rightText ? rightRecord->size() : 0;

  const int64_t total = int64_t{leftLength} + int64_t{rightLength};
  QJCheckStringLength(total);
  if (total > QJStringLengthLimit()) return;  // errors suppressed: left stays as it was
  const uint32_t length = static_cast<uint32_t>(total);
  char* text = static_cast<char*>(QJAlloc(static_cast<size_t>(length) + 1));
  if (leftLength) std::memcpy(text, leftText, leftLength);
  if (rightLength) std::memcpy(text + leftLength, rightText, rightLength);
  text[length] = '\0';

  // The record takes over the buffer, which is why text is not freed here.
  left->pRefString = RefString::Adopt(text, length);
  left->kind = VALUE_STRING;
  // Dropped last: right may share the old left record.
  if (leftRecord != nullptr) leftRecord->dec();
}
