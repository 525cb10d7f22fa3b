/*
 * Builds WebSocket frames in a caller's buffer and supplies the random bytes for masks and keys.
 * EncodeWSPacket picks an opcode and calls EncodeWSFrame, which sizes the header, writes it,
 * copies the payload and, if asked, masks the copy with a key from RandomBytes. The bytes come
 * from a per-thread pool refilled by the system, unless a test source is set for the process.
 */
#include "Files/Networking/WebSocketUtil.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace WebSocketUtil {

namespace {

constexpr size_t kShortLengthLimit = 126;
constexpr size_t kMediumLengthLimit = 65536;
constexpr uint8_t kLength16 = 126;
constexpr uint8_t kLength64 = 127;
constexpr size_t kRandomPoolBytes = 256;

void (*s_randomSource)(uint8_t*, size_t) = nullptr;

// The system's random bytes, drawn a pool at a time: one call per frame
// would cost more than masking a short frame.
void SystemRandomBytes(uint8_t* out, size_t count) {
  thread_local uint8_t pool[kRandomPoolBytes];
  thread_local size_t left = 0;
  while (count > 0) {
    if (left == 0) {
      size_t filled = 0;
      while (filled < sizeof pool) {
        const ssize_t got = getrandom(pool + filled, sizeof pool - filled, 0);
        // A signal may interrupt the call before any bytes arrive; that is no failure.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) std::abort();  // no CSPRNG: never fall back to guessable masks
        filled += static_cast<size_t>(got);
      }
      left = sizeof pool;
    }
    const size_t take = count < left ? count : left;
    // Unused bytes lie at the pool's end. With 252 left, copying starts at offset 4, so no byte is
    // handed out twice.
    std::memcpy(out, pool + sizeof pool - left, take);
    left -= take;
    out += take;
    count -= take;
  }
}

}  // namespace

size_t FrameHeaderSize(uint64_t length, bool mask) {
  // 125 bytes need a 2-byte header, 126 to 65535 need 4, and 65536 or more need 10.
  const size_t header = length < kShortLengthLimit ? 2 : length < kMediumLengthLimit ? 4 : 10;
  return header + (mask ? 4 : 0);
}

void ApplyMask(uint8_t* bytes, size_t length, const uint8_t key[4]) {
  uint64_t wide = 0;
  // Repeats the key twice across eight bytes, so one XOR covers a whole word.
  for (int i = 0; i < 8; ++i) wide |= uint64_t{key[i % 4]} << (8 * i);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    // memcpy because the payload may start at any address.
    std::memcpy(&word, bytes + i, 8);
    word ^= wide;  // little-endian: byte j of the word meets key[j % 4]
    std::memcpy(bytes + i, &word, 8);
  }
  // i is a multiple of 8 here, so i % 4 carries on the key in step.
  for (; i < length; ++i) bytes[i] ^= key[i % 4];
}

bool EncodeWSFrame(uint8_t* buffer, size_t& size, const uint8_t* payload, size_t length, bool mask,
                   uint8_t opcode) {
  const size_t header = FrameHeaderSize(length, mask);
  const size_t frame = header + length;
  if (size < frame) {
    size = frame;
    return false;
  }
  uint8_t* out = buffer;
  *out++ = static_cast<uint8_t>(kFinalFragment | opcode);
  const uint8_t maskBit = mask ? kMaskBit : 0;
  if (length < kShortLengthLimit) {
    *out++ = static_cast<uint8_t>(maskBit | length);
  } else if (length < kMediumLengthLimit) {
    *out++ = static_cast<uint8_t>(maskBit | kLength16);
    *out++ = static_cast<uint8_t>(length >> 8);
    *out++ = static_cast<uint8_t>(length);
  } else {
    *out++ = static_cast<uint8_t>(maskBit | kLength64);
    for (int shift = 56; shift >= 0; shift -= 8) *out++ = static_cast<uint8_t>(uint64_t{length} >> shift);
  }
  // Leaves room for the key. Masking then changes only this copy, never the caller's payload.
  if (length != 0) std::memcpy(out + (mask ? 4 : 0), payload, length);
  if (mask) {
    RandomBytes(out, 4);
    ApplyMask(out + 4, length, out);
  }
  size = frame;
  return true;
}

bool EncodeWSPacket(uint8_t* buffer, size_t& size, const uint8_t* payload, size_t length, bool mask,
                    bool text) {
  return EncodeWSFrame(buffer, size, payload, length, mask, text ? kOpcodeText : kOpcodeBinary);
}

void RandomBytes(uint8_t* out, size_t count) {
  if (s_randomSource != nullptr) {
    s_randomSource(out, count);
    return;
  }
  SystemRandomBytes(out, count);
}

void SetRandomSourceForTest(void (*source)(uint8_t* out, size_t count)) { s_randomSource = source; }

}  // namespace WebSocketUtil
