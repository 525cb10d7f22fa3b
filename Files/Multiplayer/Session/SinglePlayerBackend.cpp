/*
 * Serves a session that has a single local player. Within a frame AddLocalInput fills one shared
 * buffer, SyncInput reads it and IncrementFrame wipes it, so the calls must come in that order.
 * Starting, chat and preferences go to _start, which DoPoll drives, and input is refused until it
 * is running.
 */
#include "Files/Multiplayer/Session/SinglePlayerBackend.h"

#include <algorithm>
#include <cstring>

namespace rollback_session {

SinglePlayerBackend::SinglePlayerBackend(SessionListener* listener, bool manual_start, bool use_prefs)
    : _start(listener, manual_start, use_prefs) {}

SessionResult SinglePlayerBackend::DoPoll() {
  _start.Poll();
  return Ok;
}

SessionResult SinglePlayerBackend::AddPlayer(Player& player, int& queue) {
  if (player.player_num != 1) return BadPlayerNumber;
  queue = 0;
  return Ok;
}

SessionResult SinglePlayerBackend::AddLocalInput(int, void* values, int size) {
  if (!_start.running()) return StillSynchronizing;
  if (values == nullptr || size <= 0) return Ok;
  const auto* bytes = static_cast<const uint8_t*>(values);
  const int count = std::min(size, kGameInputMaxBytes);
  // A bit set earlier in the frame stays set: 0x01 followed by 0x04 gives 0x05.
  for (int i = 0; i < count; ++i) _input[i] |= bytes[i];
  return Ok;
}

SessionResult SinglePlayerBackend::SyncInput(void* values, int size, int& disconnect_flags) {
  disconnect_flags = 0;
  if (values == nullptr || size <= 0) return Ok;
  auto* out = static_cast<uint8_t*>(values);
  const int count = std::min(size, kGameInputMaxBytes);
  std::memcpy(out, _input, size_t(count));
  if (size > count) std::memset(out + count, 0, size_t(size - count));
  return Ok;
}

SessionResult SinglePlayerBackend::IncrementFrame() {
  // Counting from -1, the first call gives 0, the number of the frame that has just ended.
  _frame += 1;
  std::memset(_input, 0, sizeof _input);
  return Ok;
}

SessionResult SinglePlayerBackend::SyncOnFrame(bool) { return Ok; }

SessionResult SinglePlayerBackend::StartGame() { return _start.StartGame(); }

SessionResult SinglePlayerBackend::SendChatMsg(const char* text, int recipient) {
  return _start.SendChat(text, recipient);
}

SessionResult SinglePlayerBackend::SetPlayerPrefs(char* data, unsigned size) {
  return _start.SetPlayerPrefs(0, data, size);
}

}  // namespace rollback_session
