/*
 * Steps through text by lead byte to split CSV, lay out JSON and filter letters, and escapes text
 * byte by byte for URLs. CharacterLength sets the pace for the first three, and its result of at
 * least 1 is what moves their loops forward. The functions share no state, so they can be called
 * in any order; FormatJson writes to a buffer its caller owns.
 */
#include "game/code/system/TextRules.h"

#include <algorithm>

namespace game_text {

int CharacterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  // The four-byte test must come first, because those lead bytes have bit 5 set too. A stray
  // continuation byte is treated as a lead: 0x85 counts as 2 and 0xA9 as 3.
  const int length = (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) ? 3 : 2;
  const size_t left = text.size() - at;
  return left < size_t(length) ? int(left) : length;
}

uint32_t CharacterCode(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return lead;
  // The full length picks the shifts even when the text ends early, and the absent bytes stay 0.
  // The bytes C3 A9 give (3 << 6) | 0x29 = 233.
  const int length = (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) ? 3 : 2;
  uint32_t tail[3] = {0, 0, 0};
  const int present = CharacterLength(text, at);
  for (int i = 1; i < present; ++i) tail[i - 1] = static_cast<unsigned char>(text[at + i]) & 0x3F;
  switch (length) {
    case 2:
      return (uint32_t(lead & 0x1F) << 6) | tail[0];
    case 3:
      return (uint32_t(lead & 0x0F) << 12) | (tail[0] << 6) | tail[1];
    default:
      return (uint32_t(lead & 0x07) << 18) | (tail[0] << 12) | (tail[1] << 6) | tail[2];
  }
}

// "a,b\nc" gives the rows {a, b} and {c}; an empty text gives no rows, and a final LF adds none.
CsvRows ParseCsv(std::string_view text, bool dropCarriageReturns) {
  struct Rows {
    CsvRows rows;
    std::vector<std::string> row;
    // Taking the contents is fine here, as ReadCsv clears the cell after each call.
    void Cell(std::string& cell) { row.push_back(std::move(cell)); }
    void RowEnd() {
      rows.push_back(std::move(row));
      row.clear();
    }
  } sink;
  ReadCsv(text, sink, dropCarriageReturns);
  // A member of a local is not moved implicitly, so without std::move all the rows would be
  // copied.
  return std::move(sink.rows);
}

namespace {

// False, with nothing added, when the line would take the output past the
// longest text a string may hold.
bool NewLine(std::string& out, std::string_view prefix, int64_t level, double indent) {
  const double blanks = double(level) * indent;
  // Capped before the cast, since converting a double beyond size_t's range is undefined. Level 1
  // with an indent of 1.5 gives one blank, level 2 gives three.
  const size_t count = blanks >= 1 ? size_t(std::min(blanks, double(kMaxFormattedJson))) : 0;
  if (out.size() + 1 + prefix.size() + count > kMaxFormattedJson) return false;
  out += '\n';
  out.append(prefix);
  out.append(count, ' ');
  return true;
}

}  // namespace

// On false, out holds the part laid out so far and must not be used as a result.
bool FormatJson(std::string_view json, double indent, std::string_view prefix, std::string& out) {
  out.assign(prefix);
  int64_t level = 0;
  bool inString = false;
  bool escaped = false;
  bool afterBackslash = false;
  for (size_t i = 0; i < json.size();) {
    const int length = CharacterLength(json, i);
    const std::string_view ch = json.substr(i, size_t(length));
    const char c = length == 1 ? json[i] : '\0';
    // Read before afterBackslash is updated: outside a string, a quote right after a backslash is
    // copied but opens nothing.
    const bool quoteOpens = !afterBackslash;
    afterBackslash = c == '\\';
    i += size_t(length);
    if (inString) {
      // A backslash escapes the next character only, so "\\" ends a string
      // at the quote after it.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      out.append(ch);
      continue;
    }
    switch (c) {
      case '"':
        if (quoteOpens) inString = true;
        out += c;
        break;
      case '{':
      case '[':
        out += c;
        if (!NewLine(out, prefix, ++level, indent)) return false;
        break;
      case '}':
      case ']':
        // The level drops first, so the bracket lines up with the line that opened it. Surplus
        // closing brackets make the level negative, which gives no blanks for a positive indent.
        if (!NewLine(out, prefix, --level, indent)) return false;
        out += c;
        break;
      case ',':
        out += c;
        if (!NewLine(out, prefix, level, indent)) return false;
        break;
      case ':':
        out += ": ";
        break;
      case ' ':
      case '\t':
        break;
      case '\n':
        if (!prefix.empty()) out += c;
        break;
      default:
        out.append(ch);
    }
  }
  return true;
}

bool KeepsCode(uint32_t code) {
  // Codes above 255 are dropped, and so are the ordinal signs 170 and 186.
  return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 97 && code <= 122) ||
         code == 181 || (code >= 192 && code <= 214) || (code >= 216 && code <= 246) ||
         (code >= 248 && code <= 255);
}

std::string KeepLettersDigits(std::string_view text) {
  std::string kept;
  for (size_t i = 0; i < text.size();) {
    const int length = CharacterLength(text, i);
    if (KeepsCode(CharacterCode(text, i))) kept.append(text.substr(i, size_t(length)));
    i += size_t(length);
  }
  return kept;
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    // Unsigned, because a negative char would give a negative index into kHex. Multi-byte
    // characters are escaped per byte: "é" becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      encoded += c;
      continue;
    }
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 15];
  }
  return encoded;
}

}  // namespace game_text
