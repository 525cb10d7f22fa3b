// A small game over a bare synchronisation layer: two or more queues, a
// state that mixes every input it reads, and a listener that saves, loads
// and re-simulates that state and records what the layer asked for.
#pragma once

#include <cstring>
#include <vector>

#include "Files/Multiplayer/Session/Sync.h"

namespace sync_harness {

using namespace rollback_session;

class SyncHarness : public SessionListener {
 public:
  SyncHarness(int players, int input_size, const ConnectStatus* connect_status = nullptr)
      : sync(connect_status), _players(players), _input_size(input_size) {
    Sync::Config config;
    config.listener = this;
    config.num_players = players;
    config.input_size = input_size;
    sync.Init(config);
    active.assign(size_t(players), true);
  }
  ~SyncHarness() override = default;

  // The local player's input for the current frame.
  SessionResult Local(uint8_t byte) {
    GameInput input;
    input.init(&byte, 1);
    return sync.AddLocalInput(0, input, active).result;
  }
  void Remote(int queue, int generation, int frame, uint8_t byte) {
    GameInput input;
    input.init(&byte, 1);
    input.generation = generation;
    input.frame = frame;
    sync.AddRemoteInput(queue, input);
  }
  // One game frame: read every input, fold it into the state, synchronise
  // when asked to, advance (which saves the new frame).
  void Simulate() {
    std::vector<uint8_t> values(static_cast<size_t>(_players * _input_size));
    flags = sync.SynchronizeInputs(values.data(), int(values.size()));
    for (uint8_t byte : values) state.mix = state.mix * 31 + byte;
    if (sync.GetFrameCount() == sync_at) sync_result = sync.SyncOnFrame(true, active) ? 1 : 0;
    state.frame += 1;
    sync.IncrementFrame();
  }

  struct State {
    int32_t frame = 0;
    uint32_t mix = 0;
  } state;
  Sync sync;
  std::vector<bool> active;
  int flags = 0;
  int sync_at = -1;
  int sync_result = -1;
  int saves = 0;
  std::vector<int> loaded_frames;
  std::vector<int> advanced_frames;

  bool save_game_state(unsigned char*& buffer, int& size, unsigned char*& extra, int& extra_size) override {
    saves += 1;
    buffer = new unsigned char[sizeof(State)];
    std::memcpy(buffer, &state, sizeof(State));
    size = int(sizeof(State));
    extra = nullptr;
    extra_size = 0;
    return true;
  }
  bool load_game_state(unsigned char* buffer, int size, unsigned char*, int) override {
    if (size != int(sizeof(State))) return false;
    std::memcpy(&state, buffer, sizeof(State));
    loaded_frames.push_back(state.frame);
    return true;
  }
  bool advance_frame() override {
    advanced_frames.push_back(state.frame);
    Simulate();
    return true;
  }
  unsigned char* allocate_buffer(unsigned size) override { return new unsigned char[size]; }
  void free_buffer(unsigned char* buffer) override { delete[] buffer; }
  bool compress_game_state(unsigned char*, unsigned, unsigned char*&, unsigned&) override { return false; }
  bool decompress_game_state(unsigned char*, unsigned, unsigned char*&, unsigned&) override { return false; }
  bool log_game_state(const char*, unsigned char*, int) override { return true; }
  bool log_game_state_diff(unsigned char*, int, unsigned char*, int) override { return true; }
  bool on_event(const Event&) override { return true; }
  bool is_ready_to_start() override { return true; }

 private:
  int _players;
  int _input_size;
};

}  // namespace sync_harness
