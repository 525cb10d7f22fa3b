// The reference side of the game-text fuzz targets: a text as the list of
// characters string_char_at would hand out one by one, so the references can
// follow the rules character by character, as the game's scripts are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz_reference {

// Script strings end at their first NUL.
inline std::string ScriptText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  return text.substr(0, text.find('\0'));
}

// A character's length comes from its lead byte (0xF0-0xF7: 4, bit 5 set: 3,
// else 2 above 0x7F), cut at the end of the text.
inline std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < text.size();) {
    const unsigned lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 && lead <= 0xF7 ? 4 : (lead & 0x20) ? 3 : 2;
    if (length > text.size() - at) length = text.size() - at;
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

// CSV rows read character by character: commas end cells, LF ends rows,
// double quotes open and close quoting, "" inside quotes is one quote; CR
// outside quotes is dropped when dropCarriageReturns, else kept.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text, bool dropCarriageReturns) {
  const std::vector<std::string> ch = Characters(text);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool inQuotes = false;
  for (size_t i = 0; i < ch.size(); ++i) {
    if (inQuotes) {
      if (ch[i] == "\"" && i + 1 < ch.size() && ch[i + 1] == "\"") {
        cell += "\"";
        ++i;
      } else if (ch[i] == "\"") {
        inQuotes = false;
      } else {
        cell += ch[i];
      }
    } else if (ch[i] == "\"") {
      inQuotes = true;
    } else if (ch[i] == ",") {
      row.push_back(cell);
      cell = "";
    } else if (ch[i] == "\n") {
      row.push_back(cell);
      rows.push_back(row);
      row = {};
      cell = "";
    } else if (ch[i] != "\r" || !dropCarriageReturns) {
      cell += ch[i];
    }
  }
  if (!cell.empty() || !row.empty()) {
    row.push_back(cell);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace fuzz_reference
