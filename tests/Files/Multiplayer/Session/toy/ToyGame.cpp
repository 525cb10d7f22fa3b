/*
 * Simulates a tiny integer game on top of a rollback session. RunFrame hands in local inputs and
 * then shares SimulateFrame with advance_frame, the callback for replayed frames, so both paths
 * read inputs from the session and update the state identically. Everything a replay depends on
 * sits in the flat ToyState, which saving and loading copy whole. The leak counter is deliberately
 * kept outside it.
 */
#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

#include <cstring>

namespace toy {

using rollback_session::Event;
using rollback_session::Ok;
using rollback_session::Session;

ToyGame::ToyGame(Session& session, int num_players, int input_size, bool leaks)
    : _session(session), _num_players(num_players), _input_size(input_size), _leaks(leaks) {}

// The session gives its saved states back through this listener: end it first.
ToyGame::~ToyGame() { _session.close(); }

std::vector<uint8_t> ToyGame::LocalInput(int queue) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(_input_size));
  for (int i = 0; i < _input_size; ++i)
    bytes[size_t(i)] = uint8_t((_state.frame * 7 + queue * 13 + i) & 0xFF);
  return bytes;
}

bool ToyGame::RunFrame() {
  _session.idle();
  for (int queue = 0; queue < _num_players; ++queue) {
    if (local_queue >= 0 && queue != local_queue) continue;
    std::vector<uint8_t> bytes = LocalInput(queue);
    if (_session.add_local_input(queue, bytes.data(), int(bytes.size())) != Ok) return false;
  }
  return SimulateFrame();
}

bool ToyGame::SimulateFrame() {
  std::vector<uint8_t> inputs(static_cast<size_t>(_num_players * _input_size));
  int flags = 0;
  if (_session.synchronize_input(inputs.data(), int(inputs.size()), flags) != Ok) return false;
  Update(inputs.data(), flags);
  return _session.advance_frame() == Ok;
}

void ToyGame::Update(const uint8_t* inputs, int disconnect_flags) {
  // Tested before the frame number goes up, so it fires in the update that starts at sync_frame.
  if (_state.frame == sync_frame) _session.sync_on_frame(true);
  for (int player = 0; player < _num_players; ++player) {
    const uint8_t* bytes = inputs + player * _input_size;
    // Bits 0 and 1 move right and left, bits 2 and 3 change y up and down; opposite bits cancel.
    // Input 34 (0b100010) gives dx -1 and dy 0.
    int dx = (bytes[0] & 1) - ((bytes[0] >> 1) & 1);
    int dy = ((bytes[0] >> 2) & 1) - ((bytes[0] >> 3) & 1);
    _state.x[player] += dx;
    _state.y[player] += dy;
    for (int i = 0; i < _input_size; ++i) _state.mix = _state.mix * 31 + bytes[i] + player;
  }
  _state.mix ^= uint32_t(disconnect_flags);
  // Loading a state does not rewind _wall_clock, so a frame that first wrote 6 writes a higher
  // number when replayed.
  if (_leaks) _state.leaked = ++_wall_clock;
  _state.frame += 1;
}

bool ToyGame::save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) {
  state = allocate_buffer(sizeof(ToyState));
  std::memcpy(state, &_state, sizeof(ToyState));
  size = int(sizeof(ToyState));
  // The auxiliary buffer travels beside the state; the toy keeps its frame.
  extra = allocate_buffer(sizeof(int32_t));
  std::memcpy(extra, &_state.frame, sizeof(int32_t));
  extra_size = int(sizeof(int32_t));
  return true;
}

bool ToyGame::load_game_state(unsigned char* state, int size, unsigned char* extra, int extra_size) {
  if (state == nullptr || size != int(sizeof(ToyState))) return false;
  std::memcpy(&_state, state, sizeof(ToyState));
  // Checks that both buffers belong to the same save. On a mismatch _state has already been
  // overwritten.
  if (extra != nullptr && extra_size == int(sizeof(int32_t))) {
    int32_t frame = 0;
    std::memcpy(&frame, extra, sizeof frame);
    if (frame != _state.frame) return false;
  }
  return true;
}

bool ToyGame::compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                                  unsigned& out_size) {
  out = allocate_buffer(size);
  std::memcpy(out, state, size);
  out_size = size;
  return true;
}

bool ToyGame::decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                                    unsigned& out_size) {
  return compress_game_state(data, size, out, out_size);
}

bool ToyGame::log_game_state(const char* filename, unsigned char*, int) {
  dumps.emplace_back(filename != nullptr ? filename : "");
  return true;
}

bool ToyGame::log_game_state_diff(unsigned char*, int, unsigned char*, int) {
  dumps.emplace_back("diff");
  return true;
}

// Every buffer made here raises the live count and free_buffer lowers it, so zero means all came
// back.
unsigned char* ToyGame::allocate_buffer(unsigned size) {
  _live_buffers += 1;
  return new unsigned char[size];
}

void ToyGame::free_buffer(unsigned char* buffer) {
  _live_buffers -= 1;
  delete[] buffer;
}

// Records the frame before simulating raises it. Inputs are not added again, since the session
// already holds them.
bool ToyGame::advance_frame() {
  resimulated_frames.push_back(_state.frame);
  return SimulateFrame();
}

bool ToyGame::on_event(const Event& event) {
  events.push_back(event);
  return true;
}

// Status 2 means the session did not start, 3 that a frame was refused, 4 that the final frame
// number is off. The game is declared after the session so that it is destroyed first, while the
// session it closes still exists.
int RunToySyncTest(int frames, bool leaks) {
  Session session;
  ToyGame game(session, 4, 2, leaks);
  if (session.start_synctest(&game, "toy", 4, 2, false, false) != Ok) return 2;
  for (int frame = 0; frame < frames; ++frame) {
    if (!game.RunFrame()) return 3;
  }
  return game.state().frame == frames ? 0 : 4;
}

}  // namespace toy
