// The byte cipher of the game's content and save files. Both hold one zlib
// stream enciphered byte by byte under a key stream drawn from MD5 and SHA-1
// digests of a key text; the same transform, run the other way, reads them.
// Stored files depend on every detail here, including the digit rule of
// HexToDecFast, so none of it may change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace game_cipher {

// Key bytes per key set, and the bytes enciphered under one set before the
// next is drawn.
constexpr int kKeyBytes = 144;
constexpr int kBytesPerKeySet = 5000;

// The value of the characters read as base-16 digits, one nibble each:
// ((code + 4) mod 23) - 6 in its low four bits. "0"-"9" give 0-9 and "A"-"F"
// 10-15, but "a"-"f" give 3-8, which the lower-case digests feed it; "" is 0.
int64_t HexToDecFast(std::string_view hex);

// The 144 lower-case hex characters of MD5 and SHA-1 over the text's UTF-16
// little-endian units, then MD5 and SHA-1 over its UTF-8 bytes. The text
// ends at its first zero byte, as a runner string does.
std::string DigestBlock(std::string_view text);

enum class Direction { kWrite = 1, kRead = -1 };

// One pass over a file's bytes. The state carries over between Apply calls,
// so a stream may be processed in pieces; a new file needs a new cipher.
class ByteCipher {
 public:
  ByteCipher(std::string_view key, Direction direction);
  void Apply(uint8_t* bytes, size_t count);

 private:
  void DrawKeySet(const std::string& first);
  void Rekey();

  uint8_t key_[kKeyBytes];
  // Each key set's low bits in mirror order (mirror_[j] = key_[143 - j] & 1):
  // the offset's step then reads forward with the key index.
  uint8_t mirror_[kKeyBytes];
  std::string second_;  // the later digest block of the current set, which seeds the next
  int counter_ = 1;     // 1 .. kBytesPerKeySet
  int offset_ = 128;    // 1 .. 255
  int index_ = 0;       // 0 .. kKeyBytes - 1
  int step_;
};

}  // namespace game_cipher
