// The player token: the relay identifies a player by a 36-character
// identifier (hexadecimal digits and hyphens, 32 digits, e.g. the
// 8-4-4-4-12 form), sent as its 16 bytes in reading order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rollback_session {

using PlayerTokenBytes = std::array<uint8_t, 16>;

// 0-9, a-f and A-F give 0 to 15; anything else 255.
uint8_t ascii_to_nibble(char c);

// The 16 bytes of a token, high nibble first; nothing for any other text,
// with a line on the standard output that names the fault and the text's
// length (the token is a credential, so its text is never written).
std::optional<PlayerTokenBytes> string_to_uuid_bytes(std::string_view token);

}  // namespace rollback_session
