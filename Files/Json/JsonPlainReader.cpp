#include "Files/Json/JsonPlainReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/SharedPrototypes.h"
#include "Files/Json/JsonDecode.h"

namespace {

// Deeper texts are left to json-c, which reports its own nesting limit.
constexpr int kPlainDepthLimit = 64;
// Offsets into the text and the token list are 32 bits wide.
constexpr size_t kPlainLengthLimit = size_t(1) << 30;
// Longer integers may pass int64's range, where json-c clamps: left to it.
constexpr int kPlainIntegerDigits = 18;
// Objects with more members find repeated names by sorting them.
constexpr uint32_t kPairwiseMemberLimit = 16;

enum class TokenKind : uint8_t { Null, True, False, Integer, Real, String, Array, Object };

// One value of the text. A container's elements follow it (an object's as
// name, value, name, value...), and end is the index after its last one.
struct Token {
  explicit Token(TokenKind made) : kind(made) {}

  TokenKind kind;
  uint32_t count = 0;
  union {
    int64_t integer = 0;
    double real;
    uint32_t text;  // offset of the zero-terminated string in the texts
    uint32_t end;
  };
};

bool IsPlainSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Checks the whole text first, so a text that turns out not to be plain
// leaves no trace; then makes the values from the tokens in the order the
// json-c tree reader does: members in turn, elements from the last down.
class PlainReader {
 public:
  explicit PlainReader(const char* text) : m_at(text) {}

  bool Scan() {
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    return *m_at == '\0';
  }

  void Make(RValue* value) { Make(0, value); }

 private:
  void SkipSpace() {
    while (IsPlainSpace(*m_at)) ++m_at;
  }

  bool Value(int depth) {
    switch (*m_at) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"': {
        Token token{TokenKind::String};
        if (!String(&token.text)) return false;
        m_tokens.push_back(token);
        return true;
      }
      case 't':
        return Literal("true", TokenKind::True);
      case 'f':
        return Literal("false", TokenKind::False);
      case 'n':
        return Literal("null", TokenKind::Null);
      default:
        return Number();
    }
  }

  bool Literal(const char* word, TokenKind kind) {
    const size_t length = std::strlen(word);
    if (std::strncmp(m_at, word, length) != 0) return false;
    m_at += length;
    m_tokens.push_back(Token(kind));
    return true;
  }

  bool Number() {
    const char* start = m_at;
    const char* at = m_at;
    if (*at == '-') ++at;
    const char* digits = at;
    if (*at == '0') {
      ++at;
    } else if (IsDigit(*at)) {
      while (IsDigit(*at)) ++at;
    } else {
      return false;
    }
    const char* integerEnd = at;
    bool real = false;
    if (*at == '.') {
      real = true;
      ++at;
      if (!IsDigit(*at)) return false;
      while (IsDigit(*at)) ++at;
    }
    if (*at == 'e' || *at == 'E') {
      real = true;
      ++at;
      if (*at == '+' || *at == '-') ++at;
      if (!IsDigit(*at)) return false;
      while (IsDigit(*at)) ++at;
    }
    Token token{real ? TokenKind::Real : TokenKind::Integer};
    if (real) {
      // Correctly rounded like strtod, which json-c uses; out of range is left
      // to json-c.
      const auto [end, error] = std::from_chars(start, at, token.real);
      if (error != std::errc() || end != at) return false;
    } else {
      if (integerEnd - digits > kPlainIntegerDigits) return false;
      int64_t number = 0;
      for (const char* d = digits; d < integerEnd; ++d) number = number * 10 + (*d - '0');
      token.integer = *start == '-' ? -number : number;
    }
    m_at = at;
    m_tokens.push_back(token);
    return true;
  }

  // A string after its opening quote is decoded into the texts; escapes that
  // give a zero byte or half of a surrogate pair are left to json-c, as are
  // control characters.
  bool String(uint32_t* offset) {
    *offset = static_cast<uint32_t>(m_texts.size());
    const char* at = m_at + 1;
    for (;;) {
      const char* run = at;
      while (static_cast<unsigned char>(*at) >= 0x20 && *at != '"' && *at != '\\') ++at;
      m_texts.append(run, at);
      if (*at == '"') break;
      if (*at != '\\') return false;
      ++at;
      switch (*at++) {
        case '"':
          m_texts += '"';
          break;
        case '\\':
          m_texts += '\\';
          break;
        case '/':
          m_texts += '/';
          break;
        case 'b':
          m_texts += '\b';
          break;
        case 'f':
          m_texts += '\f';
          break;
        case 'n':
          m_texts += '\n';
          break;
        case 'r':
          m_texts += '\r';
          break;
        case 't':
          m_texts += '\t';
          break;
        case 'u': {
          uint32_t code = 0;
          for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(at[i]);  // stops at the terminating zero
            if (digit < 0) return false;
            code = code << 4 | static_cast<uint32_t>(digit);
          }
          at += 4;
          if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return false;
          AppendUtf8(code);
          break;
        }
        default:
          return false;
      }
    }
    m_texts += '\0';
    m_at = at + 1;
    return true;
  }

  void AppendUtf8(uint32_t code) {
    if (code < 0x80) {
      m_texts += static_cast<char>(code);
    } else if (code < 0x800) {
      m_texts += static_cast<char>(0xC0 | code >> 6);
      m_texts += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      m_texts += static_cast<char>(0xE0 | code >> 12);
      m_texts += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      m_texts += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Array(int depth) {
    if (depth > kPlainDepthLimit) return false;
    const size_t at = m_tokens.size();
    m_tokens.push_back(Token(TokenKind::Array));
    ++m_at;
    SkipSpace();
    uint32_t count = 0;
    if (*m_at == ']') {
      ++m_at;
    } else {
      for (;;) {
        if (!Value(depth)) return false;
        ++count;
        SkipSpace();
        if (*m_at == ']') break;
        if (*m_at != ',') return false;
        ++m_at;
        SkipSpace();
      }
      ++m_at;
    }
    m_tokens[at].count = count;
    m_tokens[at].end = static_cast<uint32_t>(m_tokens.size());
    return true;
  }

  bool Object(int depth) {
    if (depth > kPlainDepthLimit) return false;
    const size_t at = m_tokens.size();
    m_tokens.push_back(Token(TokenKind::Object));
    const size_t names = m_names.size();
    ++m_at;
    SkipSpace();
    uint32_t count = 0;
    if (*m_at == '}') {
      ++m_at;
    } else {
      for (;;) {
        Token name{TokenKind::String};
        if (*m_at != '"' || !String(&name.text)) return false;
        m_tokens.push_back(name);
        m_names.push_back(name.text);
        SkipSpace();
        if (*m_at != ':') return false;
        ++m_at;
        SkipSpace();
        if (!Value(depth)) return false;
        ++count;
        SkipSpace();
        if (*m_at == '}') break;
        if (*m_at != ',') return false;
        ++m_at;
        SkipSpace();
      }
      ++m_at;
    }
    // json-c keeps a repeated name at its first place with its last value
    // and never converts the others: such objects are left to it.
    const bool repeats = HasRepeatedName(names);
    m_names.resize(names);
    if (repeats) return false;
    m_tokens[at].count = count;
    m_tokens[at].end = static_cast<uint32_t>(m_tokens.size());
    return true;
  }

  bool HasRepeatedName(size_t first) {
    const char* texts = m_texts.data();
    const auto begin = m_names.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = m_names.end();
    if (static_cast<size_t>(end - begin) <= kPairwiseMemberLimit) {
      for (auto a = begin; a != end; ++a) {
        for (auto b = a + 1; b != end; ++b) {
          if (std::strcmp(texts + *a, texts + *b) == 0) return true;
        }
      }
      return false;
    }
    std::sort(begin, end, [texts](uint32_t a, uint32_t b) { return std::strcmp(texts + a, texts + b) < 0; });
    return std::adjacent_find(begin, end, [texts](uint32_t a, uint32_t b) {
             return std::strcmp(texts + a, texts + b) == 0;
           }) != end;
  }

  uint32_t Next(uint32_t index) const {
    const Token& token = m_tokens[index];
    return token.kind == TokenKind::Array || token.kind == TokenKind::Object ? token.end : index + 1;
  }

  void Make(uint32_t index, RValue* value) {
    const Token& token = m_tokens[index];
    RValue_SetUndefined(value);
    switch (token.kind) {
      case TokenKind::Null:
        break;
      case TokenKind::True:
      case TokenKind::False:
        RValue_SetBool(value, token.kind == TokenKind::True);
        break;
      case TokenKind::Real:
        RValue_SetReal(value, token.real);
        break;
      case TokenKind::Integer:
        if (token.integer >= -2147483647 && token.integer <= 2147483647) {
          RValue_SetReal(value, static_cast<double>(token.integer));
        } else {
          RValue_SetInt64(value, token.integer);
        }
        break;
      case TokenKind::String:
        JsonDecodeText(value, m_texts.data() + token.text, g_JSONKeepStrings);
        break;
      case TokenKind::Object:
        MakeObject(index, value);
        break;
      case TokenKind::Array:
        MakeArray(index, value);
        break;
    }
  }

  void MakeObject(uint32_t index, RValue* value) {
    QJSetInstance(value);
    value->flags = 0;
    JS_GenericObjectConstructor(*value, nullptr, nullptr, 0, nullptr);
    QJObjectBase* object = value->pObj;
    const uint32_t count = m_tokens[index].count;
    uint32_t at = index + 1;
    for (uint32_t i = 0; i < count; ++i) {
      const char* name = m_texts.data() + m_tokens[at].text;
      RValue member;
      Make(at + 1, &member);
      at = Next(at + 1);
      object->Add(name, member, MEMBER_DEFAULT);
      FREE_RValue(&member);
    }
  }

  void MakeArray(uint32_t index, RValue* value) {
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
    array->m_refCount = 1;
    RValue_SetArray(value, array);
    const uint32_t count = m_tokens[index].count;
    const size_t first = m_starts.size();
    for (uint32_t i = 0, at = index + 1; i < count; ++i, at = Next(at)) m_starts.push_back(at);
    // From the last element down, so the array is sized once by its first
    // store.
    for (uint32_t i = count; i-- > 0;) {
      RValue element;
      Make(m_starts[first + i], &element);
      SET_RValue_Array(value, &element, nullptr, static_cast<int>(i));
      FREE_RValue(&element);
    }
    m_starts.resize(first);
  }

  const char* m_at;
  std::vector<Token> m_tokens;
  std::string m_texts;
  std::vector<uint32_t> m_names;   // offsets of the names of the objects open while scanning
  std::vector<uint32_t> m_starts;  // token indexes of the elements of the arrays being made
};

}  // namespace

bool JsonReadPlain(RValue* value, const char* text, size_t length) {
  RValue_SetUndefined(value);
  if (length >= kPlainLengthLimit) return false;
  PlainReader reader(text);
  if (!reader.Scan()) return false;
  reader.Make(value);
  return true;
}
