// The synchronisation layer and its input queues driven by arbitrary bytes
// the way backends drive them (the local player's input, remote inputs in
// order, late and stale ones, delay changes, synchronisations on frames,
// rollbacks), against a small model of what each player's input for each
// frame truly is. The model follows the frames, delays and generations; after
// every rollback check, each frame the game read whose inputs are all known
// must have been read with exactly those inputs, and every local input must
// be stored where the model expects. A broken invariant aborts through the
// library's assertion report, which fails the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Files/Multiplayer/Session/Sync.h"

namespace {

using namespace rollback_session;
using Bytes = std::vector<uint8_t>;

#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "model mismatch: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (false)

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
  bool empty() const { return _at >= _size; }
  uint8_t Byte() { return _at < _size ? _data[_at++] : 0; }

 private:
  const uint8_t* _data;
  size_t _size;
  size_t _at = 0;
};

// What the library should hold, kept the plain way.
struct Model {
  int players = 2;
  int input_size = 1;
  int generation = 0;
  // Local player (queue 0): the frame delay and the stored frames of the
  // current generation.
  int delay = 0;
  int local_last_frame = -1;  // last frame stored, any generation
  int local_last_generation = -1;
  std::map<int, Bytes> local;
  // Remote players: the next frame each sends, and what it sent this generation.
  std::vector<int> remote_next;
  std::vector<int> remote_last;  // last frame delivered, any generation
  std::vector<std::map<int, Bytes>> remote;

  int Confirmed() const {
    int minimum = local_last_frame;
    for (int q = 1; q < players; ++q) minimum = std::min(minimum, remote_last[size_t(q)]);
    return minimum;
  }
  // The local input given at `frame` of the current generation: the stored
  // frames in order (padding, then the input), or none when dropped.
  std::vector<std::pair<int, Bytes>> StoreLocal(int frame, const Bytes& value) {
    const bool new_generation = generation != local_last_generation;
    const int expected = new_generation ? generation : local_last_frame + 1;
    const int target = frame + delay;
    std::vector<std::pair<int, Bytes>> stored;
    if (expected > target) return stored;
    for (int p = expected; p < target; ++p) {
      const Bytes pad = new_generation ? Bytes(size_t(input_size), 0) : local[p - 1];
      local[p] = pad;
      stored.emplace_back(p, pad);
    }
    local[target] = value;
    stored.emplace_back(target, value);
    local_last_frame = target;
    local_last_generation = generation;
    return stored;
  }
  static int Clamp(int frames) { return frames < 0 ? 5 : frames == 0 ? 1 : frames >= 20 ? 20 : frames; }
  void SetDelay(int frames) {
    if (frames != delay) delay = Clamp(frames);
  }
  void AdjustDelay(int frames) {
    if (frames == delay) return;
    const int target = frames < delay ? std::max(frames, delay - 5) : std::min(frames, delay + 5);
    if (std::abs(target - delay) < 3) return;
    delay = Clamp(target);
  }
  // A synchronisation at `frame` succeeded: the next generation begins.
  void NewGeneration(int frame) {
    generation = frame + 1;
    // Frames stored past the old generation's end no longer count.
    local_last_frame = std::min(local_last_frame, frame);
    for (int q = 1; q < players; ++q) remote_last[size_t(q)] = std::min(remote_last[size_t(q)], frame);
    local.clear();
    for (int f = generation; f < generation + delay; ++f) local[f] = Bytes(size_t(input_size), 0);
    for (int q = 1; q < players; ++q) {
      remote[size_t(q)].clear();
      remote_next[size_t(q)] = generation;
    }
  }
  // Every player's true input of `frame`, when all are known.
  bool Truth(int frame, Bytes* out) const {
    out->clear();
    const auto mine = local.find(frame);
    if (mine == local.end()) return false;
    out->insert(out->end(), mine->second.begin(), mine->second.end());
    for (int q = 1; q < players; ++q) {
      const auto theirs = remote[size_t(q)].find(frame);
      if (theirs == remote[size_t(q)].end()) return false;
      out->insert(out->end(), theirs->second.begin(), theirs->second.end());
    }
    return true;
  }
};

class Game : public SessionListener {
 public:
  Game(Model& model) : sync(nullptr), _model(model) {
    Sync::Config config;
    config.listener = this;
    config.num_players = model.players;
    config.input_size = model.input_size;
    sync.Init(config);
    active.assign(size_t(model.players), true);
  }

  // One game frame: read the inputs, synchronise when this frame asks to, advance.
  void Simulate() {
    const int frame = sync.GetFrameCount();
    FUZZ_CHECK(state.frame == frame);
    Bytes values(static_cast<size_t>(_model.players * _model.input_size));
    sync.SynchronizeInputs(values.data(), int(values.size()));
    reads[frame] = values;
    for (uint8_t byte : values) state.mix = state.mix * 31u + byte;
    if (sync_frames.count(frame) != 0) {
      const bool expected = _model.Confirmed() >= frame;
      FUZZ_CHECK(sync.SyncOnFrame(true, active) == expected);
      if (expected) {
        _model.NewGeneration(frame);
        FUZZ_CHECK(sync.GetCurrentGeneration() == frame + 1);
      }
    }
    state.frame += 1;
    sync.IncrementFrame();
  }

  struct State {
    int32_t frame = 0;
    uint32_t mix = 0;
  } state;
  Sync sync;
  std::vector<bool> active;
  std::set<int> sync_frames;
  std::map<int, Bytes> reads;  // the inputs the game last read for each frame

  bool save_game_state(unsigned char*& buffer, int& size, unsigned char*& extra, int& extra_size) override {
    buffer = new unsigned char[sizeof(State)];
    std::memcpy(buffer, &state, sizeof(State));
    size = int(sizeof(State));
    extra = nullptr;
    extra_size = 0;
    return true;
  }
  bool load_game_state(unsigned char* buffer, int size, unsigned char*, int) override {
    FUZZ_CHECK(size == int(sizeof(State)));
    std::memcpy(&state, buffer, sizeof(State));
    return true;
  }
  bool advance_frame() override {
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
  Model& _model;
};

Bytes Value(Reader& in, int size) {
  Bytes value(static_cast<size_t>(size));
  for (uint8_t& byte : value) byte = in.Byte();
  return value;
}

// Rolls back where needed, then checks every frame read against the truth.
void Check(Game& game, Model& model) {
  game.sync.CheckSimulation();
  const int frame = game.sync.GetFrameCount();
  FUZZ_CHECK(game.state.frame == frame);
  FUZZ_CHECK(frame <= std::max(kDefaultPredictionFrames, model.Confirmed() + kDefaultPredictionFrames));
  Bytes truth;
  for (int f = std::max(model.generation, frame - kDefaultPredictionFrames - 2); f < frame; ++f) {
    if (model.Truth(f, &truth)) FUZZ_CHECK(game.reads[f] == truth);
  }
}

void Advance(Game& game, Model& model, const Bytes& value) {
  Check(game, model);
  const int frame = game.sync.GetFrameCount();
  const bool barrier =
      frame >= kDefaultPredictionFrames && frame - model.Confirmed() >= kDefaultPredictionFrames;
  GameInput input;
  input.init(value.data(), model.input_size);
  AddLocalInputResult added = game.sync.AddLocalInput(0, input, game.active);
  FUZZ_CHECK((added.result == PredictionBarrier) == barrier);
  if (barrier) return;
  const auto expected = model.StoreLocal(frame, value);
  FUZZ_CHECK(added.stored.size() == expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    FUZZ_CHECK(added.stored[i].frame == expected[i].first);
    FUZZ_CHECK(added.stored[i].generation == model.generation);
    FUZZ_CHECK(std::memcmp(added.stored[i].bits, expected[i].second.data(), expected[i].second.size()) == 0);
  }
  FUZZ_CHECK(game.sync.Queue(0).GetLastConfirmedFrame() == model.local_last_frame);
  game.Simulate();
}

void Deliver(Game& game, Model& model, int queue, const Bytes& value) {
  int& next = model.remote_next[size_t(queue)];
  // A peer runs at most a prediction window and the largest delay ahead.
  if (next > game.sync.GetFrameCount() + kDefaultPredictionFrames + kMaxFrameDelay) return;
  GameInput input;
  input.init(value.data(), model.input_size);
  input.generation = model.generation;
  input.frame = next;
  game.sync.AddRemoteInput(queue, input);
  model.remote[size_t(queue)][next] = value;
  model.remote_last[size_t(queue)] = next;
  next += 1;
  FUZZ_CHECK(game.sync.Queue(queue).GetLastConfirmedFrame() == model.remote_last[size_t(queue)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Model model;
  model.players = 2 + in.Byte() % 3;
  model.input_size = 1 + in.Byte() % 3;
  model.remote_next.assign(size_t(model.players), 0);
  model.remote_last.assign(size_t(model.players), -1);
  model.remote.resize(size_t(model.players));
  Game game(model);
  while (!in.empty()) {
    const uint8_t op = in.Byte();
    switch (op % 8) {
      case 0:
      case 1:
        Advance(game, model, Value(in, model.input_size));
        break;
      case 2:
      case 3:
        Deliver(game, model, 1 + (op >> 3) % (model.players - 1), Value(in, model.input_size));
        break;
      case 4: {
        const int frames = int(int8_t(in.Byte())) % 24;
        game.sync.SetFrameDelay(0, frames);
        model.SetDelay(frames);
        FUZZ_CHECK(game.sync.GetFrameDelay(0) == model.delay);
        break;
      }
      case 5: {
        const int frames = int(int8_t(in.Byte())) % 24;
        game.sync.AdjustFrameDelay(0, frames);
        model.AdjustDelay(frames);
        FUZZ_CHECK(game.sync.GetFrameDelay(0) == model.delay);
        break;
      }
      case 6:
        game.sync_frames.insert(game.sync.GetFrameCount() + (op >> 3) % 4);
        break;
      case 7: {
        // A late input of an older generation is dropped on arrival.
        if (model.generation == 0) break;
        const int queue = 1 + (op >> 3) % (model.players - 1);
        GameInput input;
        Bytes value = Value(in, model.input_size);
        input.init(value.data(), model.input_size);
        input.generation = model.generation - 1;
        input.frame = model.generation + in.Byte() % 8;
        game.sync.AddRemoteInput(queue, input);
        FUZZ_CHECK(game.sync.Queue(queue).GetLastConfirmedFrame() == model.remote_last[size_t(queue)]);
        break;
      }
    }
  }
  Check(game, model);
  return 0;
}
