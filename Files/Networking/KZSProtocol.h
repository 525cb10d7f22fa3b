// The words and blocks the runner's own clients and servers exchange inside
// TCP streams, datagrams and WebSocket messages: the framed and debugger
// headers, the greeting, refusal, login and reply of the handshake, and the
// limits on what a peer may claim.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint32_t kDebuggerPacketMagic = 0xBE11C0DE;
constexpr uint32_t kDebuggerHeaderSizeWord = 44;
// The command payload of a debugger packet starts after magic, header size,
// packet size and command.
constexpr int kDebuggerPacketHead = 16;

constexpr char kKZSGreeting[] = "KZ:Bravon-Connect";  // sent with its NUL: 18 bytes
constexpr int kKZSGreetingSize = sizeof kKZSGreeting;
constexpr char kKZSRefusal[] = "KZ:BYE";  // sent without its NUL
constexpr int kKZSRefusalSize = sizeof kKZSRefusal - 1;

// Signature words of the login block and of the reply; any fixed values work
// as long as every client and server of the system shares them.
constexpr uint32_t kKZSLoginWord1 = 0x4C5A4B51;
constexpr uint32_t kKZSLoginWord2 = 0x00C0FFEE;
constexpr uint32_t kKZSReplyWord1 = 0x525A4B51;
constexpr uint32_t kKZSReplyWord2 = 0x0B0BCAFE;
constexpr int kKZSLoginSize = 16;
constexpr int kKZSReplySize = 12;

// The largest message a peer may announce (framed, debugger or WebSocket),
// the same limit the WebSocket client keeps.
constexpr int64_t kMaxNetworkMessageBytes = int64_t{16} << 20;
// The largest WebSocket upgrade request a server waits for.
constexpr size_t kMaxUpgradeRequestBytes = size_t{16} << 10;

inline uint32_t ReadWordLE(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline void WriteWordLE(uint8_t* out, uint32_t word) {
  out[0] = uint8_t(word);
  out[1] = uint8_t(word >> 8);
  out[2] = uint8_t(word >> 16);
  out[3] = uint8_t(word >> 24);
}

inline bool IsDatagramKind(int kind) { return kind == 1 || kind == 4 || kind == 5; }
inline bool IsWebSocketKind(int kind) { return kind == 6 || kind == 7; }
