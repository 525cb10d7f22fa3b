/*
 * Turns a script's map into HTTP header lines and settles how many body bytes the request may
 * send. HttpHeaderMap_ToText walks the map twice: the first walk finds the length, the second
 * writes the lines, so a "Content-Length" line is right wherever its entry comes in the map.
 * KeyIs, TextOf and LengthOf read the script values for it.
 */
#include "Files/Function/File/HttpHeaderMap.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Files/Code/Conversions.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/TextForm.h"
#include "Files/DataStructures/DsMap.h"

namespace {

bool KeyIs(const RValue& key, const char* name) {
  // Keys that are not strings never match a header name, yet they are still written out as text.
  if (key.Kind() != VALUE_STRING) return false;
  const char* text = RValue_StringText(&key);
  return text != nullptr && strcasecmp(text, name) == 0;
}

std::string TextOf(const RValue& value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  STRING_RValue(&position, &start, &capacity, &value);
  std::string text(start, size_t(position - start));
  QJFree(start);
  return text;
}

// A whole non-negative integer, else -1.
int64_t LengthOf(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_REAL:
      // The upper limit keeps the cast inside the int64_t range, and NaN fails the comparison. A
      // fraction is cut off: 12.7 gives 12.
      return value.val >= 0 && value.val < 9.0e18 ? static_cast<int64_t>(value.val) : -1;
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return std::max<int64_t>(INT64_RValue(&value), -1);
    case VALUE_STRING: {
      const char* text = RValue_StringText(&value);
      if (text == nullptr) return -1;
      while (*text == ' ') ++text;
      int64_t number = -1;
      const char* end = text + std::strlen(text);
      // from_chars does not skip blanks itself, hence the loop above; a number too large for
      // int64_t sets an error and gives -1.
      const auto [stop, error] = std::from_chars(text, end, number);
      return error == std::errc() && number >= 0 ? number : -1;
    }
    default:
      return -1;
  }
}

}  // namespace

HttpHeaderMapText HttpHeaderMap_ToText(const CDS_Map* map, int64_t knownLength, bool hasBody) {
  HttpHeaderMapText out;
  out.bodyLength = knownLength;
  if (map == nullptr) return out;
  for (MapStore* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_key)) {
    if (KeyIs(entry->m_key, "Cookie")) out.ownCookies = true;
    if (!KeyIs(entry->m_key, "Content-Length")) continue;
    const int64_t given = LengthOf(entry->m_value);
    if (given < 0) continue;
    // With 10 known bytes, an entry of 50 gives 10 and an entry of 4 gives 4; the entry is taken
    // as it is only when the length is unknown.
    out.bodyLength = knownLength < 0 ? given : std::min(given, knownLength);
  }
  const int64_t sentLength = hasBody ? std::max<int64_t>(out.bodyLength, 0) : 0;
  for (MapStore* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->m_key)) {
    out.text += TextOf(entry->m_key);
    out.text += ": ";
    out.text += KeyIs(entry->m_key, "Content-Length") ? std::to_string(sentLength) : TextOf(entry->m_value);
    out.text += "\r\n";
  }
  return out;
}
