#include "Files/Json/JsonFirstMembers.h"

#include <json.h>

#include <cctype>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// json-c's own limit is far lower; this only keeps a text that was not
// json-c's from recursing without end.
constexpr int kMemberScanDepth = 512;

int HexDigitOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Walks one JSON value the way json-c's lenient parser reads it (either
// quote, comments where white space may stand, a comma before a closing
// bracket), counting object members and, when asked, recording the spans of
// members whose key the object already had.
class MemberScanner {
 public:
  MemberScanner(const char* text, bool findRepeats) : p_(text), findRepeats_(findRepeats) {}

  void Run() {
    SkipSpace();
    Value(0);
  }
  const char* End() const { return p_; }
  size_t Members() const { return members_; }
  // Disjoint spans [from, to) of repeated members, in text order.
  const std::vector<std::pair<const char*, const char*>>& Cuts() const { return cuts_; }

 private:
  void SkipSpace() {
    for (;;) {
      while (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r' || *p_ == '\f' || *p_ == '\v') ++p_;
      if (p_[0] == '/' && p_[1] == '*') {
        SkipBlockComment();
      } else if (p_[0] == '/' && p_[1] == '/') {
        while (*p_ != '\0' && *p_ != '\n') ++p_;
      } else {
        return;
      }
    }
  }

  // Inside a block comment json-c takes stars in pairs: a '/' ends the
  // comment only after an odd run of them, so "/* a **/" is still open and
  // "/* a ***/" is closed. Ending it at the first "*/" would read members
  // json-c skipped (or skip ones it read) and cut the wrong text.
  void SkipBlockComment() {
    p_ += 2;
    bool afterStar = false;
    for (; *p_ != '\0'; ++p_) {
      if (afterStar && *p_ == '/') {
        ++p_;
        return;
      }
      afterStar = !afterStar && *p_ == '*';
    }
  }

  // A quoted text; its decoded form goes to key when one is given.
  void String(std::string* key) {
    const char quote = *p_++;
    while (*p_ != '\0' && *p_ != quote) {
      if (*p_ != '\\') {
        if (key != nullptr) *key += *p_;
        ++p_;
        continue;
      }
      ++p_;
      if (*p_ == '\0') return;
      const char escaped = *p_++;
      if (key == nullptr) continue;
      switch (escaped) {
        case 'b':
          *key += '\b';
          break;
        case 'f':
          *key += '\f';
          break;
        case 'n':
          *key += '\n';
          break;
        case 'r':
          *key += '\r';
          break;
        case 't':
          *key += '\t';
          break;
        case 'u':
          AppendEscapedCode(*key);
          break;
        default:
          *key += escaped;
          break;
      }
    }
    if (*p_ == quote) ++p_;
  }

  // The four hex digits after "\u" (and a second "\uXXXX" completing a
  // surrogate pair); a surrogate left alone is the replacement character.
  void AppendEscapedCode(std::string& key) {
    const unsigned code = ReadHex4();
    if (code >= 0xD800 && code < 0xDC00 && p_[0] == '\\' && p_[1] == 'u') {
      const char* save = p_;
      p_ += 2;
      const unsigned low = ReadHex4();
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(key, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        return;
      }
      p_ = save;
    }
    AppendUtf8(key, code >= 0xD800 && code < 0xE000 ? 0xFFFD : code);
  }

  unsigned ReadHex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigitOf(*p_);
      if (digit < 0) break;
      code = code * 16 + static_cast<unsigned>(digit);
      ++p_;
    }
    return code;
  }

  void Value(int depth) {
    if (depth > kMemberScanDepth) {
      p_ += std::strlen(p_);
      return;
    }
    switch (*p_) {
      case '{':
        Object(depth);
        break;
      case '[':
        Array(depth);
        break;
      case '"':
      case '\'':
        String(nullptr);
        break;
      default:
        // A number or a word (true, null, NaN, -Infinity ...).
        while (*p_ != '\0' &&
               (std::strchr("+-.", *p_) != nullptr || std::isalnum(static_cast<unsigned char>(*p_))))
          ++p_;
        break;
    }
  }

  void Array(int depth) {
    ++p_;
    for (;;) {
      SkipSpace();
      if (*p_ == ']') break;
      if (*p_ == '\0') return;
      Value(depth + 1);
      SkipSpace();
      if (*p_ != ',') break;
      ++p_;
    }
    if (*p_ == ']') ++p_;
  }

  void Object(int depth) {
    ++p_;
    std::unordered_set<std::string> keys;
    // The end of the previous member's value: a repeated member is cut from
    // there, so its comma goes with it.
    const char* previousEnd = nullptr;
    for (;;) {
      SkipSpace();
      if (*p_ != '"' && *p_ != '\'') break;
      std::string key;
      String(findRepeats_ ? &key : nullptr);
      // json-c's keys are C texts: an escaped NUL ends them.
      if (const size_t nul = key.find('\0'); nul != std::string::npos) key.resize(nul);
      SkipSpace();
      if (*p_ != ':') return;
      ++p_;
      SkipSpace();
      Value(depth + 1);
      ++members_;
      if (findRepeats_ && !keys.insert(std::move(key)).second && previousEnd != nullptr) {
        // Repeats inside the value go with it.
        while (!cuts_.empty() && cuts_.back().first >= previousEnd) cuts_.pop_back();
        cuts_.emplace_back(previousEnd, p_);
      }
      previousEnd = p_;
      SkipSpace();
      if (*p_ != ',') break;
      ++p_;
    }
    if (*p_ == '}') ++p_;
  }

  const char* p_;
  bool findRepeats_;
  size_t members_ = 0;
  std::vector<std::pair<const char*, const char*>> cuts_;
};

}  // namespace

size_t JsonTreeMemberCount(json_object* json) {
  size_t count = 0;
  if (json_object_is_type(json, json_type_object)) {
    count += static_cast<size_t>(json_object_object_length(json));
    json_object_object_foreach(json, key, child) {
      (void)key;
      count += JsonTreeMemberCount(child);
    }
  } else if (json_object_is_type(json, json_type_array)) {
    for (size_t i = 0, n = json_object_array_length(json); i < n; ++i)
      count += JsonTreeMemberCount(json_object_array_get_idx(json, i));
  }
  return count;
}

size_t JsonTextMemberCount(const char* text) {
  MemberScanner scanner(text, false);
  scanner.Run();
  return scanner.Members();
}

std::string JsonDropRepeatedMembers(const char* text) {
  MemberScanner scanner(text, true);
  scanner.Run();
  if (scanner.Cuts().empty()) return {};
  std::string kept;
  kept.reserve(static_cast<size_t>(scanner.End() - text));
  const char* from = text;
  for (const auto& [cutStart, cutEnd] : scanner.Cuts()) {
    kept.append(from, cutStart);
    from = cutEnd;
  }
  kept.append(from, scanner.End());
  return kept;
}
