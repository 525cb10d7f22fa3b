/*
 * Checks a player token's text and packs its digits into bytes: a first pass tests length and
 * symbols, a second skips the hyphens and joins the hexadecimal digits in pairs.
 */
#include "Files/Multiplayer/Session/PlayerToken.h"

#include <cstdio>

namespace rollback_session {

namespace {

constexpr size_t kTokenLength = 36;
constexpr int kTokenDigits = 32;

}  // namespace

uint8_t ascii_to_nibble(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
  return 255;
}

std::optional<PlayerTokenBytes> string_to_uuid_bytes(std::string_view token) {
  bool symbols_ok = token.size() == kTokenLength;
  for (char c : token) symbols_ok = symbols_ok && (c == '-' || ascii_to_nibble(c) != 255);
  if (!symbols_ok) {
    std::printf(
        "User token should be a valid UUID string. Uuid contains wrong symbols or has invalid length: "
        "(%zu characters)\n",
        token.size());
    return std::nullopt;
  }
  PlayerTokenBytes bytes{};
  int digits = 0;
  for (char c : token) {
    if (c == '-') continue;
    // Digits past the 32nd are counted but never stored.
    if (digits < kTokenDigits) {
      const uint8_t nibble = ascii_to_nibble(c);
      uint8_t& byte = bytes[size_t(digits / 2)];
      // The first digit of a pair sets the high nibble, the second fills the low one: "a7" gives
      // 0xa0, then 0xa7.
      byte = (digits % 2 == 0) ? uint8_t(nibble << 4) : uint8_t(byte | nibble);
    }
    ++digits;
  }
  // Needed after the symbol test: 36 characters with five hyphens pass that but hold 31 digits. A
  // token that gets through has four hyphens, wherever they stand.
  if (digits != kTokenDigits) {
    std::printf("User token should be a valid UUID string. Wrong format: (%zu characters)\n", token.size());
    return std::nullopt;
  }
  return bytes;
}

}  // namespace rollback_session
