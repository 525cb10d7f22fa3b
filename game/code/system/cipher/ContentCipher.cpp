#include "game/code/system/cipher/ContentCipher.h"

#include <vector>

#include "Files/Support/MD5.h"
#include "Files/Support/SHA1.h"
#include "Files/Support/UTF8.h"

namespace game_cipher {

namespace {

// The units as md5_string_unicode takes them: a code point above U+FFFF
// gives its low 16 bits, then the rest.
std::vector<unsigned char> Utf16LittleEndian(const char* text) {
  std::vector<unsigned char> bytes;
  auto unit = [&](uint32_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
  };
  while (*text != 0) {
    const uint32_t codepoint = utf8_extract_char(&text);
    unit(codepoint & 0xFFFF);
    if (codepoint > 0xFFFF) unit(codepoint >> 16);
  }
  return bytes;
}

int Nibble(unsigned char code) { return (((code + 4) % 23) - 6) & 15; }

}  // namespace

int64_t HexToDecFast(std::string_view hex) {
  uint64_t value = 0;
  for (const char c : hex)
    value = (value << 4) | static_cast<uint64_t>(Nibble(static_cast<unsigned char>(c)));
  return static_cast<int64_t>(value);
}

std::string DigestBlock(std::string_view text) {
  const std::string plain(text.substr(0, text.find('\0')));
  const auto* utf8 = reinterpret_cast<const unsigned char*>(plain.data());
  const std::vector<unsigned char> utf16 = Utf16LittleEndian(plain.c_str());
  std::string block = MD5_Hex(utf16.data(), utf16.size());
  block += SHA1_Hex(utf16.data(), utf16.size());
  block += MD5_Hex(utf8, plain.size());
  block += SHA1_Hex(utf8, plain.size());
  return block;
}

ByteCipher::ByteCipher(std::string_view key, Direction direction) : step_(static_cast<int>(direction)) {
  DrawKeySet(DigestBlock(key));
}

// The set's key text is first + digest(first); its byte i is read from the
// text's characters 2i and 2i + 1.
void ByteCipher::DrawKeySet(const std::string& first) {
  second_ = DigestBlock(first);
  const std::string text = first + second_;
  for (int i = 0; i < kKeyBytes; ++i) {
    key_[i] = static_cast<uint8_t>(HexToDecFast(std::string_view(text).substr(2 * i, 2)));
  }
  for (int i = 0; i < kKeyBytes; ++i) mirror_[i] = key_[kKeyBytes - 1 - i] & 1;
}

void ByteCipher::Rekey() { DrawKeySet(DigestBlock(second_)); }

void ByteCipher::Apply(uint8_t* bytes, size_t count) {
  int counter = counter_;
  int offset = offset_;
  int index = index_;
  const int step = step_;
  for (size_t p = 0; p < count; ++p) {
    const int v = bytes[p];
    const int k = key_[index];
    // Only the counter's low eight bits reach the stored byte.
    const int out = step > 0 ? (((v + offset + k) & 0xFF) ^ counter ^ k) : ((v ^ counter ^ k) + offset - k);
    bytes[p] = static_cast<uint8_t>(out);
    if (++counter > kBytesPerKeySet) {
      counter = 1;
      Rekey();  // the offset step below already reads the new set
    }
    offset += step * mirror_[index];
    if (offset > 255) {
      offset = 1;
    } else if (offset < 1) {
      offset = 255;
    }
    if (++index == kKeyBytes) index = 0;
  }
  counter_ = counter;
  offset_ = offset;
  index_ = index;
}

}  // namespace game_cipher
