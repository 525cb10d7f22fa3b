// A toy deterministic game for the session library's tests: each player
// moves a few integers by the bits of their input, and the game keeps a
// running mix of everything. It implements the session listener the way a
// real game does (save, load, re-simulate one frame) and records the dump,
// difference and re-simulation calls the library makes. The leaking variant
// also writes a counter the saved state does not hold, as a game that reads
// the wall clock would, so every re-simulated frame differs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/Session.h"
#include "Files/Multiplayer/Session/SessionListener.h"

namespace toy {

struct ToyState {
  int32_t frame = 0;
  int32_t x[4] = {};
  int32_t y[4] = {};
  uint32_t mix = 0;
  int32_t leaked = 0;  // only the leaking variant writes it
};

class ToyGame : public rollback_session::SessionListener {
 public:
  ToyGame(rollback_session::Session& session, int num_players, int input_size, bool leaks = false);
  ~ToyGame() override;

  // One frame as the game drives it: idle, local inputs (the given bytes for
  // player 0, a pattern of the frame for the others), synchronise, simulate,
  // advance. Answers false when the session refused the inputs.
  bool RunFrame();
  // Input bytes player `queue` gives at the toy's current frame.
  std::vector<uint8_t> LocalInput(int queue) const;

  // Calls sync_on_frame(true) from the update of this frame (-1: never).
  int sync_frame = -1;
  // The one queue this machine gives inputs for (-1: every queue, as in a sync test).
  int local_queue = -1;

  const ToyState& state() const { return _state; }
  int live_buffers() const { return _live_buffers; }

  // What the library asked for.
  std::vector<int> resimulated_frames;  // the toy's frame at each re-simulation
  // File names of log_game_state, and "diff" for each log_game_state_diff, in call order.
  std::vector<std::string> dumps;
  std::vector<rollback_session::Event> events;

  // SessionListener.
  bool save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) override;
  // A copy: the toy's state is small.
  bool compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                           unsigned& out_size) override;
  bool load_game_state(unsigned char* state, int size, unsigned char* extra, int extra_size) override;
  bool decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                             unsigned& out_size) override;
  bool log_game_state(const char* filename, unsigned char* state, int size) override;
  bool log_game_state_diff(unsigned char* a, int a_size, unsigned char* b, int b_size) override;
  unsigned char* allocate_buffer(unsigned size) override;
  void free_buffer(unsigned char* buffer) override;
  bool advance_frame() override;
  bool on_event(const rollback_session::Event& event) override;
  bool is_ready_to_start() override { return true; }

 private:
  // Reads every player's input and simulates one frame.
  bool SimulateFrame();
  void Update(const uint8_t* inputs, int disconnect_flags);

  rollback_session::Session& _session;
  int _num_players;
  int _input_size;
  bool _leaks;
  int32_t _wall_clock = 0;
  int _live_buffers = 0;
  ToyState _state;
};

// Runs a 4-player sync test of the toy for `frames` frames with random
// inputs; answers the process status the toy program ends with.
int RunToySyncTest(int frames, bool leaks);

}  // namespace toy
