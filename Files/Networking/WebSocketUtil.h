// RFC 6455 frames as the client and the server write them, and the random
// bytes for keys and masks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace WebSocketUtil {

constexpr uint8_t kFinalFragment = 0x80;
constexpr uint8_t kMaskBit = 0x80;
enum Opcode : uint8_t {
  kOpcodeContinuation = 0,
  kOpcodeText = 1,
  kOpcodeBinary = 2,
  kOpcodeClose = 8,
  kOpcodePing = 9,
  kOpcodePong = 10,
};
// Opcodes 8 and up are control frames, which carry at most 125 bytes.
constexpr uint64_t kMaxControlPayload = 125;
// Close codes (RFC 6455 7.4.1).
constexpr uint16_t kCloseProtocolError = 1002;
constexpr uint16_t kClosePolicyViolation = 1008;
constexpr uint16_t kCloseMessageTooBig = 1009;

// Header bytes of a frame of `length` payload bytes: 2, 4 or 10, plus 4 masked.
size_t FrameHeaderSize(uint64_t length, bool mask);

// One final frame, text (0x81) or binary (0x82). On entry `size` is the
// buffer's capacity, on return the frame's size; false, nothing written,
// when the frame does not fit (so capacity 0 asks for the size).
bool EncodeWSPacket(uint8_t* buffer, size_t& size, const uint8_t* payload, size_t length, bool mask,
                    bool text);
// The same with any opcode (pongs and closes).
bool EncodeWSFrame(uint8_t* buffer, size_t& size, const uint8_t* payload, size_t length, bool mask,
                   uint8_t opcode);

// XORs the bytes with the 4-byte key, the first byte with key[offset % 4].
void ApplyMask(uint8_t* bytes, size_t length, const uint8_t key[4]);

// Unpredictable bytes (the system's CSPRNG): RFC 6455 requires keys and masks
// a peer cannot guess.
void RandomBytes(uint8_t* out, size_t count);
// Test-only: a source of "random" bytes (null: the system's again).
void SetRandomSourceForTest(void (*source)(uint8_t* out, size_t count));

}  // namespace WebSocketUtil
