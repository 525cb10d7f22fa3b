/*
 * Replaces, trims, expands, splits and formats text. Replacement and placeholder expansion work
 * alike: a pointer marks the first source byte not yet copied, and at each hit the stretch before
 * it is appended in one go, followed by what takes its place. Replacement writes to a
 * memory-manager buffer that can move as it grows, so its start, write position and capacity
 * travel together. Splitting returns views into the caller's text, which must outlive them.
 */
#include "Files/Support/TextOps.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Support/UTF8.h"

namespace {

constexpr size_t kReplaceStartCapacity = 256;

// Placeholder k at p ("{k}" with k written without leading zeros) for k below
// count; its byte length, or 0 when none begins there.
size_t PlaceholderAt(const char* p, size_t count, size_t* index) {
  // The tests run left to right, so p[1] is read only after a '{' and p[2] only after a '0', never
  // beyond the terminator.
  if (p[0] != '{' || p[1] < '0' || p[1] > '9') return 0;
  if (p[1] == '0' && p[2] != '}') return 0;
  size_t k = 0;
  size_t i = 1;
  for (; p[i] >= '0' && p[i] <= '9'; ++i) {
    k = k * 10 + static_cast<size_t>(p[i] - '0');
    // With 3 arguments, "{12}" passes with k at 1, then fails here at 12 and stays ordinary text.
    if (k >= count) return 0;  // also stops the number growing without bound
  }
  if (p[i] != '}') return 0;
  *index = k;
  // i stands on the closing brace, so one more covers it: "{12}" ends with i at 3 and gives 4.
  return i + 1;
}

}  // namespace

void AppendStringToBuffer(char** write, char** start, size_t* capacity, const char* text, size_t length) {
  if (length == SIZE_MAX) length = std::strlen(text);
  const size_t used = static_cast<size_t>(*write - *start);
  // The extra 1 is the terminator's byte. When start and write are both null, used is 0 and the
  // first append makes the block.
  if (*start == nullptr || used + length + 1 > *capacity) {
    // A fresh block and one copy: the manager's reallocation would first
    // zero-fill the whole new block.
    const size_t grown = std::max(*capacity * 2, used + length + 2);
    char* block = static_cast<char*>(MemoryManager::Alloc(grown, __FILE__, __LINE__, false));
    if (used > 0) std::memcpy(block, *start, used);
    // The old block goes before the new text is copied in, so text must not point into this same
    // buffer.
    MemoryManager::Free(*start);
    *start = block;
    *capacity = grown;
    *write = *start + used;
  }
  if (length > 0) std::memcpy(*write, text, length);
  *write += length;
  **write = '\0';
}

void StringReplace(const char* source, char** out, const char* substring, const char* replacement, bool all) {
  if (source == nullptr) return;
  const size_t sourceLength = std::strlen(source);
  const size_t subLength = std::strlen(substring);
  // An empty substring would match everywhere without moving p, and a source shorter than the
  // substring cannot hold it, so both end in a plain copy.
  if (subLength == 0 || sourceLength < subLength) {
    *out = static_cast<char*>(MemoryManager::Alloc(sourceLength + 1, __FILE__, __LINE__, false));
    std::memcpy(*out, source, sourceLength + 1);
    return;
  }
  const size_t replacementLength = std::strlen(replacement);
  // Room for the source up front: most replacements need no more.
  size_t capacity = std::max(kReplaceStartCapacity, sourceLength + 1);
  char* start = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, false));
  char* write = start;
  *write = '\0';
  const char* end = source + sourceLength;
  const char* copied = source;
  const char* p = source;
  // Stepping stops on the NUL and a match lies wholly inside the source, so p never passes end and
  // the subtraction cannot wrap. The test also keeps memcmp within the source.
  while (static_cast<size_t>(end - p) >= subLength) {
    if (std::memcmp(p, substring, subLength) != 0) {
      // Step one character, then on to the next character that could start a match.
      utf8_next_char(&p);
      while (*p != 0 && *p != substring[0]) utf8_next_char(&p);
      continue;
    }
    AppendStringToBuffer(&write, &start, &capacity, copied, static_cast<size_t>(p - copied));
    AppendStringToBuffer(&write, &start, &capacity, replacement, replacementLength);
    // The search resumes behind the match and never looks at inserted text: replacing "aa" with
    // "b" in "aaa" gives "ba".
    p += subLength;
    copied = p;
    if (!all) break;
  }
  // The tail behind the last match. After a single replacement it still holds the later
  // occurrences, unchanged.
  AppendStringToBuffer(&write, &start, &capacity, copied, static_cast<size_t>(end - copied));
  const size_t length = static_cast<size_t>(write - start);
  // The caller gets a block of exactly the text's size. A full buffer is handed over as it is;
  // otherwise the text moves to a fitted block and the working buffer is freed.
  if (length + 1 == capacity) {
    *out = start;
    return;
  }
  *out = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
  std::memcpy(*out, start, length + 1);
  MemoryManager::Free(start);
}

void String_Trim_Start(const char* text, size_t* count) {
  const char* p = text;
  while (*p != 0 && utf8_is_space(p)) utf8_next_char(&p);
  *count = static_cast<size_t>(p - text);
}

void String_Trim_End(const char* text, size_t* length) {
  const char* p = text;
  // The scan runs forward because a character's length is known only from its lead byte. kept is
  // the end of the last non-space so far: "a b  " moves it to 1, then 3, and a text of spaces
  // leaves it at 0.
  const char* kept = text;
  while (*p != 0) {
    const bool space = utf8_is_space(p);
    utf8_next_char(&p);
    if (!space) kept = p;
  }
  *length = static_cast<size_t>(kept - text);
}

std::string StringExpandPlaceholders(const char* format, const std::vector<const char*>& arguments) {
  if (format == nullptr) return std::string();
  if (arguments.empty()) return std::string(format);
  std::string out;
  out.reserve(128);
  const char* pending = format;
  const char* p = format;
  while (*p != 0) {
    if (*p != '{' && *p != '}') {
      utf8_next_char(&p);
      continue;
    }
    size_t index = 0;
    // With one argument, "{{0}}" is no placeholder at its first brace, as a digit must follow. The
    // pair becomes "{", the 0 is kept and "}}" becomes "}", giving "{0}".
    if (const size_t length = PlaceholderAt(p, arguments.size(), &index)) {
      out.append(pending, static_cast<size_t>(p - pending));
      out.append(arguments[index]);
      p += length;
      pending = p;
    } else if (p[1] == p[0]) {  // "{{" or "}}"
      out.append(pending, static_cast<size_t>(p - pending));
      out.push_back(*p);
      p += 2;
      pending = p;
    } else {
      // A lone brace stays in the pending stretch and is copied with the next append.
      ++p;
    }
  }
  out.append(pending, static_cast<size_t>(p - pending));
  return out;
}

std::vector<std::string_view> String_Split(std::string_view text,
                                           const std::vector<std::string_view>& delimiters, bool removeEmpty,
                                           int64_t maxSplits) {
  std::vector<std::string_view> pieces;
  size_t pieceStart = 0;
  size_t position = 0;
  int64_t splits = 0;
  while (position < text.size() && splits < maxSplits) {
    const size_t left = text.size() - position;
    bool tried = false;
    const std::string_view* matched = nullptr;
    for (const std::string_view& delimiter : delimiters) {
      if (delimiter.empty() || delimiter.size() > left) continue;
      tried = true;
      // The first byte decides most places without a comparison call.
      if (text[position] == delimiter[0] && text.compare(position, delimiter.size(), delimiter) == 0) {
        matched = &delimiter;
        break;
      }
    }
    // The space left only shrinks, so once no delimiter fits, none will later.
    if (!tried) break;
    if (matched == nullptr) {
      const char* p = text.data() + position;
      position += static_cast<size_t>(utf8_char_size(p));
      continue;
    }
    // Splitting ",a,,b" at "," gives "", "a", "", "b", or "a", "b" with removeEmpty. With
    // maxSplits 2 as well, the dropped first piece uses up a split and the result is "a", ",b".
    const std::string_view piece = text.substr(pieceStart, position - pieceStart);
    if (!(piece.empty() && removeEmpty)) pieces.push_back(piece);
    position += matched->size();
    pieceStart = position;
    ++splits;
  }
  const std::string_view rest = text.substr(pieceStart);
  // A text ending in a delimiter leaves an empty rest, so "a," gives "a" and "" unless empty
  // pieces are removed.
  if (!(rest.empty() && removeEmpty)) pieces.push_back(rest);
  return pieces;
}

std::string String_FormatNumber(double value, int32_t total, int32_t decimals) {
  if (total < 0) total = 0;
  if (decimals < 0) decimals = 0;
  // Summed in 64 bits because two large 32-bit arguments could overflow an int32_t.
  const int64_t width = int64_t(total) + decimals + (decimals > 0 ? 1 : 0);
  // Digits of the largest double, its sign and point, and the decimals asked
  // for; on the stack for the usual few decimals, so a short result (drawn
  // every frame, say) allocates nothing.
  const size_t room = static_cast<size_t>(decimals) + 330;
  char local[512];
  std::string large;
  char* buffer = local;
  // Up to 182 decimals fit the local array; from 183 on the string supplies the space.
  if (room > sizeof local) {
    large.resize(room);
    buffer = large.data();
  }
  const auto [end, error] = std::to_chars(buffer, buffer + room, value, std::chars_format::fixed, decimals);
  const size_t length = error == std::errc() ? static_cast<size_t>(end - buffer) : 0;
  std::string digits;
  // 3.14159 with total 5 and decimals 2 is "3.14", 4 characters for a width of 8, so four spaces
  // go in front. A number longer than the width is kept whole.
  if (static_cast<int64_t>(length) < width) digits.assign(static_cast<size_t>(width) - length, ' ');
  digits.append(buffer, length);
  return digits;
}
