// hex_to_dec_fast on arbitrary bytes: each character shifts the value left by
// one nibble and adds its own, so the whole equals the value of all but the
// last character shifted, with the last one's nibble below; and the lower-case
// digest letters keep their 3-8.
#include <cstdlib>
#include <string_view>

#include "game/code/system/cipher/ContentCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const uint64_t whole = static_cast<uint64_t>(game_cipher::HexToDecFast(text));
  if (size == 0) {
    if (whole != 0) std::abort();
    return 0;
  }
  // One character has no head to shift: splitting it says nothing the
  // longer inputs' last characters do not.
  if (size == 1) return 0;
  const uint64_t head = static_cast<uint64_t>(game_cipher::HexToDecFast(text.substr(0, size - 1)));
  const uint64_t last = static_cast<uint64_t>(game_cipher::HexToDecFast(text.substr(size - 1)));
  if (last > 15 || whole != ((head << 4) | last)) std::abort();
  const unsigned char c = data[size - 1];
  if (c >= 'a' && c <= 'f' && last != uint64_t(c - 'a' + 3)) std::abort();
  if (c >= '0' && c <= '9' && last != uint64_t(c - '0')) std::abort();
  return 0;
}
