// The map's text form: tag 403, the entry count, then each entry's key and
// value records in iteration order; and the legacy map text read before it.
#include <cstring>
#include <string>

#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsText.h"
#include "Files/Support/Support_Stream.h"

namespace {

constexpr int kMapTagBase = 400;
constexpr int kLegacyNumberBytes = 8;

int LegacyDigit(char digit) { return CStream::Hex2Int(digit); }

// The field from at up to the next "," or ":" or the end of the text.
size_t LegacyFieldEnd(const char* text, size_t at) {
  while (text[at] != '\0' && text[at] != ',' && text[at] != ':') ++at;
  return at;
}

// A string field: pairs of hex digits, one byte each (a trailing odd digit
// is dropped). A number field: up to 8 such bytes of the double's bit
// pattern, most significant first, the missing low bytes zero.
void ReadLegacyField(RValue& value, const char* text, size_t from, size_t to, bool isString) {
  const size_t pairs = (to - from) / 2;
  if (isString) {
    std::string bytes;
    bytes.reserve(pairs);
    for (size_t i = 0; i < pairs; ++i) {
      bytes.push_back(
          static_cast<char>(LegacyDigit(text[from + 2 * i]) << 4 | LegacyDigit(text[from + 2 * i + 1])));
    }
    QJCreateString(&value, bytes.c_str());
    return;
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < kLegacyNumberBytes; ++i) {
    const uint64_t byte = i < pairs ? static_cast<uint64_t>(LegacyDigit(text[from + 2 * i]) << 4 |
                                                            LegacyDigit(text[from + 2 * i + 1]))
                                    : 0;
    bits |= (byte & 0xFF) << (8 * (kLegacyNumberBytes - 1 - i));
  }
  double number = 0.0;
  std::memcpy(&number, &bits, sizeof number);
  RValue_SetReal(&value, number);
}

}  // namespace

void CDS_Map::WriteToString(const char*& out) const {
  CStream stream;
  stream.WriteInteger(kMapTagBase + 3);
  stream.WriteInteger(Size());
  ForEach([&stream](const MapStore& entry) {
    WriteValue(stream, entry.m_key);
    WriteValue(stream, entry.m_value);
  });
  out = DsText_Render(stream);
}

void CDS_Map::ReadLegacyText(const char* text) {
  size_t at = 0;
  while (text[at] != '\0') {
    const char flags = text[at];
    if (text[at + 1] == '\0') return;
    at += 2;  // the flag and its ":"
    if (text[at] == '\0') return;
    const size_t keyEnd = LegacyFieldEnd(text, at);
    RValue key;
    RValue value;
    RValue_SetUndefined(&key);
    RValue_SetUndefined(&value);
    ReadLegacyField(key, text, at, keyEnd, (flags & 1) != 0);
    // A key that runs to the end of the text has no value field: the text
    // is cut, and the end is never stepped over.
    at = text[keyEnd] == '\0' ? keyEnd : keyEnd + 1;
    const size_t valueEnd = LegacyFieldEnd(text, at);
    ReadLegacyField(value, text, at, valueEnd, (flags & 2) != 0);
    Append(&key, &value, DsMap_KeyHash(&key));
    FREE_RValue(&key);
    FREE_RValue(&value);
    if (text[valueEnd] == '\0') return;
    at = valueEnd + 1;
  }
}

bool CDS_Map::ReadFromString(const char* text, bool) {
  Clear();
  if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
  if (text[1] == ':') {
    ReadLegacyText(text);
    return true;
  }
  CStream stream;
  stream.ConvertFromString(text);
  const int layout = DsText_LayoutOfTag(stream.ReadInteger(), kMapTagBase);
  if (layout < 0) return false;
  const int count = stream.ReadInteger();
  if (!DsText_CountFits(stream, count, 8)) return false;
  DsReadValues pairs;
  if (!pairs.Read(stream, layout, 2 * count)) return false;
  for (int i = 0; i < count; ++i) Add(&pairs[2 * i], &pairs[2 * i + 1]);
  return true;
}
