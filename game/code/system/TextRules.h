// The text rules of the game's CSV reader, JSON layout and letter filter, on
// plain C++ text, so the compiled functions stay thin and the rules can be
// checked on their own. Characters are stepped as the runner's string
// functions step them: a character's length comes from its lead byte alone
// (below 0x80: 1; 0xF0-0xF7: 4; else bit 5 set: 3; else 2), cut short at the
// end of the text, and nothing is validated. So a cell or a string boundary
// falls exactly where string_char_at would put it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game_text {

// Bytes of the character starting at text[at] (at < text.size()).
int CharacterLength(std::string_view text, size_t at);
// The code point of that character, as ord() reads it (missing bytes are 0).
uint32_t CharacterCode(std::string_view text, size_t at);

// Reads CSV text: commas end cells, LF ends rows, double quotes open and
// close quoting anywhere in a cell, "" inside quotes is one quote, CR is kept
// (outside quotes it is dropped when dropCarriageReturns), and an
// unterminated quote takes the rest of the text. Each finished cell goes to
// sink.Cell(std::string&) (which may take its contents), each finished row
// to sink.RowEnd(). One pass, linear in the text's length.
template <typename Sink>
void ReadCsv(std::string_view text, Sink& sink, bool dropCarriageReturns = false);

using CsvRows = std::vector<std::vector<std::string>>;
// The rows of cells ReadCsv finds.
CsvRows ParseCsv(std::string_view text, bool dropCarriageReturns = false);

// JSON laid out with a line per value: indent blanks per level (level times
// indent, truncated; none when 0 or less), every line after the first
// starting with prefix, and the output starting with it too. Blanks and tabs
// outside strings are dropped, and LF too when prefix is empty. Inside a
// string a backslash escapes the next character only.
// The layout replaces out (whose capacity is kept, so a caller may reuse
// one buffer); false when it would be longer than kMaxFormattedJson bytes
// (deep nesting with a large indent).
constexpr size_t kMaxFormattedJson = 0x7FFFFFFE;
bool FormatJson(std::string_view json, double indent, std::string_view prefix, std::string& out);

// Whether string_lettersdigits_universal keeps a code point: ASCII digits and
// letters, the micro sign and the Latin-1 letters (not 215 or 247).
bool KeepsCode(uint32_t code);
std::string KeepLettersDigits(std::string_view text);

// Every byte but the unreserved ones (letters, digits, - . _ ~) as %XX, so a
// URL or form decoder gives the text back whole ("+" stays "+").
std::string PercentEncoded(std::string_view text);

template <typename Sink>
void ReadCsv(std::string_view text, Sink& sink, bool dropCarriageReturns) {
  bool rowStarted = false;
  std::string cell;
  bool quoted = false;
  // Only ASCII characters steer the reader, and a multi-byte character never
  // holds one (its length comes from the lead byte), so whole characters are
  // copied as they come.
  for (size_t i = 0; i < text.size();) {
    const int length = CharacterLength(text, i);
    const char ch = length == 1 ? text[i] : '\0';
    if (quoted) {
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        i += 2;
        continue;
      }
      if (ch == '"') {
        quoted = false;
      } else {
        cell.append(text.substr(i, size_t(length)));
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',' || ch == '\n') {
      sink.Cell(cell);
      cell.clear();
      rowStarted = ch == ',';
      if (ch == '\n') sink.RowEnd();
    } else if (ch == '\r' && dropCarriageReturns) {
      // dropped
    } else {
      cell.append(text.substr(i, size_t(length)));
    }
    i += size_t(length);
  }
  if (!cell.empty() || rowStarted) {
    sink.Cell(cell);
    sink.RowEnd();
  }
}

}  // namespace game_text
