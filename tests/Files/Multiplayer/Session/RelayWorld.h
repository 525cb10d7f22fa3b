// The relayed world of the backend cases: peers on the in-memory bus, each
// with a small game that mixes every input it reads and records its state
// after each simulated frame, and the test relay at kRelayPort.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/Peer2PeerBackend.h"
#include "tests/Files/Multiplayer/Session/PeerHarness.h"
#include "tests/Files/Multiplayer/Session/relay/TestRelay.h"

namespace rollback_world {

using namespace rollback_session;
using rollback_test::BusImpairment;
using rollback_test::BusSocket;
using rollback_test::MemoryBus;
using rollback_test::SeededRandom;
using rollback_test::VirtualClock;

constexpr uint16_t kRelayPort = 9000;
constexpr uint32_t kSessionId = 0x5150;
constexpr int kInputSize = 2;

// The test relay on the bus, at kRelayPort.
class BusRelay {
 public:
  BusRelay(MemoryBus& bus, int room_size, uint32_t late_seats = 0, int join_lead = 90)
      : relay(std::make_unique<BusSocket>(bus, kRelayPort), Config(room_size, late_seats, join_lead)) {}
  static rollback_test::TestRelay::Config Config(int room_size, uint32_t late_seats, int join_lead) {
    rollback_test::TestRelay::Config config;
    config.room_size = room_size;
    config.session_id = kSessionId;
    config.late_seats = late_seats;
    config.join_lead = join_lead;
    return config;
  }
  void Pump() { relay.Poll(); }
  rollback_test::TestRelay relay;
};

// A game whose state mixes every input it reads; it records its state after
// each simulated frame (a re-simulation overwrites the entry).
class MiniGame : public SessionListener {
 public:
  struct State {
    int32_t frame = 0;
    uint32_t mix = 0;
  };

  MiniGame(int num_players) : num_players(num_players) {}

  bool save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) override {
    state = allocate_buffer(sizeof(State));
    std::memcpy(state, &_state, sizeof(State));
    size = int(sizeof(State));
    extra = nullptr;
    extra_size = 0;
    return true;
  }
  bool compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                           unsigned& out_size) override {
    out = allocate_buffer(size);
    std::memcpy(out, state, size);
    out_size = size;
    return true;
  }
  bool load_game_state(unsigned char* state, int size, unsigned char*, int) override {
    if (size != int(sizeof(State))) return false;
    std::memcpy(&_state, state, sizeof(State));
    return true;
  }
  bool decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                             unsigned& out_size) override {
    return compress_game_state(data, size, out, out_size);
  }
  bool log_game_state(const char*, unsigned char*, int) override { return true; }
  bool log_game_state_diff(unsigned char*, int, unsigned char*, int) override { return true; }
  unsigned char* allocate_buffer(unsigned size) override {
    return static_cast<unsigned char*>(std::malloc(size));
  }
  void free_buffer(unsigned char* buffer) override { std::free(buffer); }
  bool advance_frame() override {
    Simulate();
    return true;
  }
  bool on_event(const Event& event) override {
    events.push_back(event);
    return true;
  }
  bool is_ready_to_start() override { return true; }

  static uint8_t InputOf(int player, int frame) { return uint8_t((frame * 7 + player * 13) >> 2); }

  // One frame as a game drives it; false when the backend did not advance.
  bool Step(int local) {
    backend->DoPoll();
    uint8_t input[kInputSize] = {InputOf(local, _state.frame), uint8_t(local)};
    if (backend->AddLocalInput(local, input, kInputSize) != Ok) return false;
    return Simulate();
  }

  bool Simulate() {
    uint8_t inputs[kMaxPlayers * kInputSize] = {};
    int flags = 0;
    if (backend->SyncInput(inputs, int(sizeof inputs), flags) != Ok) return false;
    // A game that starts a new generation after a frame asks for it each
    // time it runs that frame; until every input up to it is confirmed the
    // frame is run again later.
    if (_state.frame == sync_at) backend->SyncOnFrame(true);
    for (int i = 0; i < num_players * kInputSize; ++i) _state.mix = _state.mix * 31 + inputs[i] + 1;
    _state.mix ^= uint32_t(flags) << 24;
    ++_state.frame;
    if (history.size() <= size_t(_state.frame)) history.resize(size_t(_state.frame) + 1);
    history[size_t(_state.frame)] = _state.mix;
    backend->IncrementFrame();
    return true;
  }

  int Count(EventCode code, int player = -2) const {
    return int(std::count_if(events.begin(), events.end(), [&](const Event& e) {
      return e.code == code && (player == -2 || e.player == player);
    }));
  }

  const State& state() const { return _state; }

  int num_players;
  int sync_at = -1;
  Peer2PeerBackend* backend = nullptr;
  std::vector<uint32_t> history;
  std::vector<Event> events;

 private:
  State _state;
};

struct Peer {
  Peer(MemoryBus& bus, int index, int num_players, bool use_prefs = false)
      : game(num_players),
        backend(&game, kInputSize, kSessionId, htonl(INADDR_LOOPBACK), kRelayPort, 0, false, use_prefs),
        port(uint16_t(7000 + index)) {
    game.backend = &backend;
    backend.GetUdp().SetSocket(std::make_unique<BusSocket>(bus, port));
  }
  // The seat the relay gave (-1 before).
  int Seat() const { return backend.LocalPlayer(); }
  MiniGame game;
  Peer2PeerBackend backend;
  uint16_t port;
  bool dead = false;  // stops stepping, as a killed process would
};

struct World {
  explicit World(int num_players, BusImpairment impairment = {}, uint32_t late_seats = 0,
                 bool use_prefs = false, int join_lead = 90)
      : random(11), bus(5), relay(bus, num_players, late_seats, join_lead) {
    for (int index = 0; index < num_players; ++index) {
      peers.push_back(std::make_unique<Peer>(bus, index, num_players, use_prefs));
      // Only the way into the relay is impaired: with both hops at 10 % a
      // handshake round trip fails a third of the time, and a peer that
      // finished its own handshake may time out the one still retrying.
      bus.Impair(peers.back()->port, impairment);
    }
  }
  // One 16 ms tick: the relay forwards, every live peer takes a step.
  void Tick() {
    clock.Advance(16);
    relay.Pump();
    for (auto& peer : peers)
      if (!peer->dead && peer->Seat() >= 0) {
        peer->game.Step(peer->Seat());
      } else if (!peer->dead) {
        peer->backend.DoPoll();
      }
  }
  // Ticks until every peer has its seat.
  void Assign() {
    for (int tick = 0; tick < 1000 && !AllAssigned(); ++tick) Tick();
    ASSERT_TRUE(AllAssigned());
  }
  bool AllAssigned() const {
    return std::all_of(peers.begin(), peers.end(), [](const auto& p) { return p->Seat() >= 0; });
  }
  Peer& BySeat(int seat) {
    for (auto& peer : peers)
      if (peer->Seat() == seat) return *peer;
    ADD_FAILURE() << "no peer at seat " << seat;
    return *peers[0];
  }
  bool AllRunning() const {
    return std::all_of(peers.begin(), peers.end(), [](const auto& p) { return !p->backend.Synchronizing(); });
  }
  VirtualClock clock;
  SeededRandom random;
  MemoryBus bus;
  BusRelay relay;
  std::vector<std::unique_ptr<Peer>> peers;
};

// Frames every peer in `live` has confirmed must have the same state everywhere.
inline void ExpectEqualUpToConfirmed(World& world, const std::vector<int>& live, int at_least) {
  int confirmed = 1 << 30;
  for (int seat : live) confirmed = std::min(confirmed, world.BySeat(seat).backend.GetLastConfirmedFrame());
  // Inputs are confirmed up to a few frames past the one being simulated.
  for (int seat : live) confirmed = std::min(confirmed, world.BySeat(seat).game.state().frame);
  ASSERT_GE(confirmed, at_least);
  const auto& first = world.BySeat(live[0]).game.history;
  for (int seat : live) {
    const auto& other = world.BySeat(seat).game.history;
    for (int frame = 1; frame <= confirmed; ++frame)
      ASSERT_EQ(first[size_t(frame)], other[size_t(frame)]) << "seat " << seat << " frame " << frame;
  }
}

}  // namespace rollback_world
