// The spectator backend following a host of a relayed game on the in-memory
// bus: its answers before the host connection synchronised, the host's
// frames replayed in order up to the newest that arrived, and a spectator
// that fell more than the input ring behind.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Multiplayer/Session/SpectatorBackend.h"
#include "tests/Files/Multiplayer/Session/RelayWorld.h"

using namespace rollback_world;

namespace {

constexpr uint16_t kSpectatorPort = 8200;

class Watcher : public SessionListener {
 public:
  bool save_game_state(unsigned char*&, int&, unsigned char*&, int&) override { return false; }
  bool compress_game_state(unsigned char*, unsigned, unsigned char*&, unsigned&) override { return false; }
  bool load_game_state(unsigned char*, int, unsigned char*, int) override { return false; }
  bool decompress_game_state(unsigned char*, unsigned, unsigned char*&, unsigned&) override { return false; }
  bool log_game_state(const char*, unsigned char*, int) override { return true; }
  bool log_game_state_diff(unsigned char*, int, unsigned char*, int) override { return true; }
  unsigned char* allocate_buffer(unsigned size) override { return new unsigned char[size]; }
  void free_buffer(unsigned char* buffer) override { delete[] buffer; }
  bool advance_frame() override { return true; }
  bool on_event(const Event& event) override {
    events.push_back(event.code);
    return true;
  }
  bool is_ready_to_start() override { return true; }
  std::vector<int> events;
};

struct Watch {
  explicit Watch(World& world) : spectator(&watcher, 0, 2, kInputSize, "127.0.0.1", world.BySeat(0).port) {
    spectator.GetUdp().SetSocket(std::make_unique<BusSocket>(world.bus, kSpectatorPort));
    spectator.Host().Synchronize();  // again, now that its socket is on the bus
    Player player;
    player.player_type = PlayerSpectator;
    player.ip_address = htonl(INADDR_LOOPBACK);
    player.port = kSpectatorPort;
    int queue = -1;
    EXPECT_EQ(world.BySeat(0).backend.AddPlayer(player, queue), Ok);
  }
  // Replays every frame that arrived, as the host's game mixes them; the
  // result of the call that stopped.
  SessionResult Replay() {
    for (;;) {
      uint8_t inputs[2 * kInputSize] = {};
      int flags = -1;
      const SessionResult result = spectator.SyncInput(inputs, int(sizeof inputs), flags);
      if (result != Ok) return result;
      EXPECT_EQ(flags, 0);
      for (uint8_t byte : inputs) mix = mix * 31 + byte + 1;
      states.push_back(mix);
      spectator.IncrementFrame();
    }
  }
  Watcher watcher;
  SpectatorBackend spectator;
  uint32_t mix = 0;
  std::vector<uint32_t> states;  // after frame 1, 2, ...
};

}  // namespace

TEST(SpectatorBackend, BeforeTheHostConnectionSynchronises) {
  World world(2);
  world.Assign();
  Watch watch(world);
  uint8_t inputs[2 * kInputSize] = {};
  int flags = 0;
  int queue = 0;
  Player player;
  EXPECT_EQ(watch.spectator.SyncInput(inputs, int(sizeof inputs), flags), StillSynchronizing);
  EXPECT_EQ(watch.spectator.AddPlayer(player, queue), Unsupported);
  EXPECT_EQ(watch.spectator.AddLocalInput(0, inputs, kInputSize), Ok);
  EXPECT_EQ(watch.spectator.DisconnectPlayer(0), Unsupported);
  EXPECT_EQ(watch.spectator.SetFrameDelay(2), Unsupported);
  EXPECT_EQ(watch.spectator.GetLastConfirmedFrame(), -1);
}

TEST(SpectatorBackend, ReplaysTheHostsFramesInOrder) {
  World world(2, BusImpairment{0.05, 0.02, 0.05, 20, 5});
  world.Assign();
  Watch watch(world);
  int barriers = 0;
  for (int tick = 0; tick < 1500; ++tick) {
    world.Tick();
    watch.spectator.DoPoll();
    if (watch.spectator.Synchronizing()) continue;
    // Inputs not there yet: the game waits, nothing is handed out.
    if (watch.Replay() == PredictionBarrier) ++barriers;
  }
  ASSERT_FALSE(watch.spectator.Synchronizing());
  EXPECT_GT(barriers, 100);
  ASSERT_GT(watch.states.size(), 600u);
  const auto& host = world.BySeat(0).game.history;
  for (size_t f = 1; f <= watch.states.size(); ++f) ASSERT_EQ(watch.states[f - 1], host[f]) << f;
  EXPECT_EQ(watch.watcher.events.front(), ConnectedToPlayer);
  int running = 0;
  for (int code : watch.watcher.events) running += code == GameRunning ? 1 : 0;
  EXPECT_EQ(running, 1);
}

TEST(SpectatorBackend, FallingMoreThanTheRingBehindFails) {
  World world(2);
  world.Assign();
  Watch watch(world);
  for (int tick = 0; tick < 1000 && watch.spectator.Synchronizing(); ++tick) {
    world.Tick();
    watch.spectator.DoPoll();
  }
  ASSERT_FALSE(watch.spectator.Synchronizing());
  // The spectator takes three frames, then reads nothing for a while.
  uint8_t inputs[2 * kInputSize] = {};
  int flags = 0;
  for (int tick = 0; tick < 20; ++tick) {
    world.Tick();
    watch.spectator.DoPoll();
  }
  for (int frame = 0; frame < 3; ++frame)
    ASSERT_EQ(watch.spectator.SyncInput(inputs, int(sizeof inputs), flags), Ok);
  EXPECT_EQ(watch.spectator.SyncInput(inputs, 1, flags), Failure);  // a buffer below both inputs
  EXPECT_EQ(watch.spectator.NextInputToSend(), 3);
  for (int tick = 0; tick < 200; ++tick) {
    world.Tick();
    watch.spectator.DoPoll();
  }
  EXPECT_EQ(watch.spectator.SyncInput(inputs, int(sizeof inputs), flags), Failure);
  EXPECT_EQ(watch.spectator.NextInputToSend(), 3);
}
