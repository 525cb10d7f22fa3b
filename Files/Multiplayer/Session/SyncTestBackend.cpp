/*
 * Checks that the game is deterministic by running frames twice. The first run goes through
 * AddLocalInput, SyncInput and IncrementFrame, which calls CheckFrame; that loads the last
 * verified state and has the listener advance the game again. The second run re-enters SyncInput
 * and IncrementFrame with _rollingback set, which makes them replay the recorded inputs and skip
 * the check. The two checksums of the frame must then agree.
 */
#include "Files/Multiplayer/Session/SyncTestBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Files/Multiplayer/Session/RollbackAssert.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace rollback_session {

SyncTestBackend::SyncTestBackend(SessionListener* listener, const char*, int num_players, int input_size,
                                 bool manual_start, bool use_prefs)
    : _listener(listener),
      _sync(nullptr),
      _num_players(num_players),
      _input_size(input_size),
      _start(listener, manual_start, use_prefs) {
  ROLLBACK_ASSERT(num_players >= 1 && num_players <= kMaxPlayers);
  Sync::Config config;
  config.listener = listener;
  config.num_prediction_frames = kDefaultPredictionFrames;
  config.num_players = 0;  // the sync test keeps its own inputs
  config.input_size = 0;
  _sync.Init(config);
  _current_input.resize(size_t(num_players));
  for (GameInput& input : _current_input) input.init(nullptr, input_size);
  _last_input = _current_input;
}

SessionResult SyncTestBackend::DoPoll() {
  _start.Poll();
  return Ok;
}

SessionResult SyncTestBackend::AddPlayer(Player& player, int& queue) {
  if (player.player_num < 1 || player.player_num > _num_players) return BadPlayerNumber;
  queue = player.player_num - 1;
  return Ok;
}

SessionResult SyncTestBackend::AddLocalInput(int queue, void* values, int size) {
  if (!_start.running()) return StillSynchronizing;
  if (queue < 0 || queue >= _num_players) return BadPlayerNumber;
  if (values == nullptr || size <= 0) return Ok;
  const auto* bytes = static_cast<const uint8_t*>(values);
  GameInput& input = _current_input[size_t(queue)];
  const int count = std::min(size, _input_size);
  for (int i = 0; i < count; ++i) input.bits[i] |= bytes[i];
  return Ok;
}

SessionResult SyncTestBackend::SyncInput(void* values, int size, int& disconnect_flags) {
  // The replay must see the first run's inputs, or a difference would say nothing about the
  // simulation.
  if (_rollingback) {
    _saved.inputs = _last_input;  // the recorded inputs
  } else {
    // IncrementFrame saves frame 1 and later; frame 0 has to be saved before the game changes it.
    if (_sync.GetFrameCount() == 0) _sync.SaveCurrentFrame();
    if (_random_input && _num_players >= 2) {
      // Player 0 keeps its real input. The random bytes end up in _saved.inputs, so the replay
      // gets the same ones.
      for (int player = 1; player < _num_players; ++player) {
        GameInput& input = _current_input[size_t(player)];
        for (int i = 0; i < _input_size; ++i) input.bits[i] = uint8_t(RollbackPlatform::Random() & 0xFF);
      }
    }
    _saved.inputs = _current_input;
  }
  disconnect_flags = 0;
  if (values == nullptr || size <= 0) return Ok;
  auto* out = static_cast<uint8_t*>(values);
  std::memset(out, 0, size_t(size));
  for (int player = 0; player < _num_players; ++player) {
    const int offset = player * _input_size;
    // A short buffer is filled as far as it goes: three players of 4 bytes in a size of 10 get 4,
    // 4 and 2.
    if (offset >= size) break;
    const int count = std::min(_input_size, size - offset);
    std::memcpy(out + offset, _saved.inputs[size_t(player)].bits, size_t(count));
  }
  return Ok;
}

SessionResult SyncTestBackend::IncrementFrame() {
  const int previous = _sync.GetFrameCount();
  _sync.IncrementFrame();
  for (GameInput& input : _current_input) input.clear_bits();
  // Without this return the replay would start a check of its own from inside CheckFrame.
  if (_rollingback) return Ok;  // the re-simulation's own advance
  CheckFrame(previous);
  return Ok;
}

void SyncTestBackend::CheckFrame(int previous) {
  const int frame = previous + 1;
  _saved.frame = frame;
  _last_input = _saved.inputs;
  const SavedFrame* last = _sync.GetLastSavedFrame();
  // Copied because the replay saves into the same ring entry, which frees the first run's buffer.
  _saved.state.assign(last->state, last->state + last->state_size);
  _saved.checksum = last->checksum;

  // The frames at a synchronisation point are not checked (the first frame
  // counts as one: nothing before it is saved).
  if (previous == _sync_frame || previous == _sync_frame + 1) {
    // With a synchronisation on frame 40, states 41 and 42 are taken as verified unchecked; the
    // first replay then loads 42 to check 43.
    _last_verified = frame;
    return;
  }
  if (frame <= _last_verified) return;

  _sync.LoadFrame(_last_verified);
  _rollingback = true;
  _listener->advance_frame();

  // One advance from the last verified frame must land on the frame just played, or the checksums
  // belong to different frames.
  if (_saved.frame != _sync.GetFrameCount()) {
    std::fprintf(stderr, "Frame number %d does not match saved frame number %d\n", _saved.frame,
                 _sync.GetFrameCount());
    std::fflush(stderr);
    RollbackPlatform::DebugBreak();
  }
  // The replay has overwritten the ring entry, so this is the second run's state.
  const SavedFrame* again = _sync.GetLastSavedFrame();
  if (again->checksum != _saved.checksum) {
    // Each dump gets its own buffer's size: the two states may differ in length.
    _listener->log_game_state("state-original.log", _saved.state.data(), int(_saved.state.size()));
    _listener->log_game_state("state-rollback.log", again->state, again->state_size);
    _listener->log_game_state_diff(_saved.state.data(), int(_saved.state.size()), again->state,
                                   again->state_size);
    std::fprintf(stderr, "Checksum for frame %d does not match saved (%u != %u)\n", frame, again->checksum,
                 _saved.checksum);
    std::fflush(stderr);
    RollbackPlatform::DebugBreak();
  }
  _last_verified = frame;
  _rollingback = false;
}

SessionResult SyncTestBackend::UseRandomInput(bool random) {
  _random_input = random;
  return Ok;
}

// The mark makes CheckFrame pass over the frames around it; the call succeeds at once, as there
// are no remote inputs to wait for.
SessionResult SyncTestBackend::SyncOnFrame(bool) {
  _sync_frame = _sync.GetFrameCount();
  return Ok;
}

SessionResult SyncTestBackend::StartGame() { return _start.StartGame(); }

SessionResult SyncTestBackend::SendChatMsg(const char* text, int recipient) {
  return _start.SendChat(text, recipient);
}

SessionResult SyncTestBackend::SetPlayerPrefs(char* data, unsigned size) {
  return _start.SetPlayerPrefs(0, data, size);
}

SessionResult SyncTestBackend::SetPlayerPrefs(char* data, unsigned size, unsigned queue) {
  if (queue >= unsigned(_num_players)) return BadPlayerNumber;
  return _start.SetPlayerPrefs(int(queue), data, size);
}

// At frame 5 this answers 4 in normal play and 5 during a replay, never below 0.
int SyncTestBackend::GetLastConfirmedFrame() {
  const int frame = _sync.GetFrameCount();
  return _rollingback ? std::max(0, frame) : std::max(0, frame - 1);
}

}  // namespace rollback_session
