// The checksum of saved game states, compared between a frame and its
// re-simulation (sync test) and between peers, so its value must never
// change: a Fletcher-32 variant over signed little-endian 16-bit words in
// blocks of 360, an odd last byte added unsigned, and the final OR of the
// once-reduced first sum (which can set bit 16 and above).
#pragma once

#include <cstdint>

namespace rollback_session {

uint32_t fletcher32_checksum(const unsigned char* data, unsigned long length);

}  // namespace rollback_session
