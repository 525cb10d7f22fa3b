// What the relay steers in the peer-to-peer backend: player assignment with
// and without a start frame, the checksum schedule, preferences, chat and
// manual start, relay input that would break the session (refused), and a
// player joining a running game with the state one of the others sends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/Files/Multiplayer/Session/RelayWorld.h"

using namespace rollback_world;
using RelayEvent = UdpRelayProtocol::Event;

namespace {

RelayEvent Assigned(int room_size, int you, int start_frame, uint32_t active) {
  RelayEvent event;
  event.type = RelayEvent::kConnected;
  event.room_size = room_size;
  event.you = you;
  event.start_frame = start_frame;
  event.active_players = active;
  return event;
}

// Frames seat `seat` reported to the relay.
std::vector<int> ReportedFrames(World& world, int seat) {
  std::vector<int> frames;
  for (const auto& [frame, seats] : world.relay.relay.Checksums())
    if (seats.count(seat) != 0) frames.push_back(frame);
  return frames;
}

void ExpectReportsAgree(World& world) {
  for (const auto& [frame, seats] : world.relay.relay.Checksums()) {
    std::set<uint32_t> distinct;
    for (const auto& [seat, checksum] : seats) distinct.insert(checksum);
    EXPECT_EQ(distinct.size(), 1u) << "frame " << frame;
  }
}

}  // namespace

TEST(RelaySessionControl, PlayersAssignedWithAndWithoutAStartFrame) {
  struct Case {
    int start_frame;
    int frame_count;
    int next_checksum;
    bool have_state;
  };
  for (const Case& c : {Case{-1, 0, 0, true}, Case{100, 100, 101, false}}) {
    SCOPED_TRACE(c.start_frame);
    VirtualClock clock;
    SeededRandom random(3);
    MemoryBus bus;
    Peer peer(bus, 0, 2);
    peer.backend.OnUdpRelayProtocolEvent(Assigned(2, 1, c.start_frame, 3));
    ASSERT_EQ(peer.game.Count(PlayerAssigned), 1);
    const Event& assigned = peer.game.events.back();
    EXPECT_EQ(assigned.player, 1);
    EXPECT_EQ(assigned.u.player_assigned.num_players, 2);
    EXPECT_EQ(assigned.u.player_assigned.start_frame, c.start_frame);
    EXPECT_EQ(peer.backend.GetSync().GetFrameCount(), c.frame_count);
    EXPECT_EQ(peer.backend.NextChecksumFrame(), c.next_checksum);
    EXPECT_EQ(peer.backend.HaveGameState(), c.have_state);
    EXPECT_EQ(peer.backend.GameStarted(), c.start_frame >= 0);
    if (c.start_frame >= 0) {
      EXPECT_EQ(peer.backend.JoinFrame(1), 100);
      EXPECT_EQ(peer.backend.LocalConnectStatus(0).last_frame, 99);
      EXPECT_EQ(peer.backend.Endpoint(0)->StartFrame(), 100);
    }
  }
}

TEST(RelaySessionControl, ChecksumsFollowTheirSchedule) {
  struct Case {
    int players;
    int sync_at;
    std::vector<int> expected_from_480;
  };
  // With two players one side usually begins the new generation first, so
  // the other receives its first inputs of it before confirming the frame
  // itself; both must still report the same checksums after it.
  const std::vector<int> after_sync = {480, 501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 540, 600};
  for (const Case& c : {Case{2, -1, {480, 540, 600}}, Case{1, -1, {480, 540, 600}}, Case{1, 500, after_sync},
                        Case{2, 500, after_sync}}) {
    SCOPED_TRACE(testing::Message() << c.players << " players, sync at " << c.sync_at);
    World world(c.players, BusImpairment{0, 0.02, 0.05, 20, 5});
    world.Assign();
    for (auto& peer : world.peers) {
      peer->backend.SetReportChecksum(true);
      peer->game.sync_at = c.sync_at;
    }
    for (int tick = 0; tick < 3000 && world.BySeat(0).backend.GetLastConfirmedFrame() < 640; ++tick)
      world.Tick();
    for (int tick = 0; tick < 60; ++tick) world.Tick();  // the reports reach the relay
    for (int seat = 0; seat < c.players; ++seat) {
      SCOPED_TRACE(seat);
      std::vector<int> frames = ReportedFrames(world, seat);
      std::vector<int> first(frames.begin(), frames.begin() + std::min<size_t>(13, frames.size()));
      EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 60, 120}));
      std::vector<int> later;
      for (int f : frames)
        if (f >= 480 && f <= 600) later.push_back(f);
      EXPECT_EQ(later, c.expected_from_480);
    }
    ExpectReportsAgree(world);
  }
}

TEST(RelaySessionControl, PreferencesChatAndManualStart) {
  {
    World world(2);
    world.Assign();
    char prefs[4] = {1, 2, 3, 4};
    EXPECT_EQ(world.BySeat(0).backend.SetPlayerPrefs(prefs, 4), NotAllowedNow);
  }
  World world(2, {}, 0, true);
  world.Assign();
  Peer2PeerBackend& first = world.BySeat(0).backend;
  std::vector<char> prefs(801, 'p');
  struct Case {
    unsigned size;
    SessionResult expected;
    size_t sent;
  };
  for (const Case& c : {Case{801, PrefsTooLarge, 0}, Case{800, Ok, 1}, Case{0, Ok, 1}}) {
    const size_t before = first.Relay().PendingReliable();
    EXPECT_EQ(first.SetPlayerPrefs(prefs.data(), c.size), c.expected) << c.size;
    EXPECT_EQ(first.Relay().PendingReliable() - before, c.sent) << c.size;
  }
  EXPECT_EQ(first.SendChatMsg("hello there", -1), Ok);
  // With preferences on, nobody starts until a player asks.
  for (int tick = 0; tick < 300; ++tick) world.Tick();
  EXPECT_FALSE(world.AllRunning());
  Peer& second = world.BySeat(1);
  ASSERT_EQ(second.game.Count(PreferencesSet, 0), 2);
  EXPECT_EQ(second.game.Count(ChatMessage, 0), 1);
  for (const Event& e : second.game.events) {
    if (e.code == ChatMessage) {
      EXPECT_STREQ(e.u.chat.text, "hello there");
      EXPECT_EQ(e.u.chat.recipient, -1);
    }
  }
  EXPECT_EQ(first.StartGame(), Ok);
  for (int tick = 0; tick < 500 && !world.AllRunning(); ++tick) world.Tick();
  ASSERT_TRUE(world.AllRunning());
  for (int tick = 0; tick < 30; ++tick) world.Tick();
  // Once running, preferences and start requests answer Ok and send nothing.
  for (int tick = 0; tick < 30 && first.Relay().PendingReliable() != 0; ++tick) world.Tick();
  ASSERT_EQ(first.Relay().PendingReliable(), 0u);
  EXPECT_EQ(first.SetPlayerPrefs(prefs.data(), 10), Ok);
  EXPECT_EQ(first.StartGame(), Ok);
  EXPECT_EQ(first.Relay().PendingReliable(), 0u);
  EXPECT_EQ(world.BySeat(0).game.Count(GameRunning), 1);
}

TEST(RelaySessionControl, RelayInputThatBreaksTheSessionIsRefused) {
  // Seat 2 joins late, so it has no endpoint running yet.
  World world(3, {}, 1u << 2);
  for (int tick = 0; tick < 1000 && world.peers[0]->Seat() < 0; ++tick) world.Tick();
  for (int tick = 0; tick < 1000 && world.BySeat(0).game.Count(GameRunning) == 0; ++tick) world.Tick();
  for (int tick = 0; tick < 100; ++tick) world.Tick();
  Peer2PeerBackend& backend = world.BySeat(0).backend;
  ASSERT_FALSE(backend.Synchronizing());
  const int frame = backend.GetSync().GetFrameCount();
  ASSERT_GT(frame, 40);
  RelayEvent join;
  join.type = RelayEvent::kJoinPlayer;
  struct JoinCase {
    int player, frame;
  };
  // A connected seat, the local seat, no seat, a frame not beyond the current one.
  for (const JoinCase& c : {JoinCase{1, frame + 50}, JoinCase{0, frame + 50}, JoinCase{7, frame + 50},
                            JoinCase{-1, frame + 50}, JoinCase{2, frame}, JoinCase{2, frame - 5}}) {
    join.player = c.player;
    join.frame = c.frame;
    backend.OnUdpRelayProtocolEvent(join);
    EXPECT_FALSE(backend.Synchronizing()) << c.player << " " << c.frame;
  }
  // A state request older than the saved frames is not taken.
  RelayEvent request;
  request.type = RelayEvent::kStateRequest;
  request.frame = frame - 30;
  backend.OnUdpRelayProtocolEvent(request);
  EXPECT_TRUE(backend.StateRequests().empty());
  request.frame = frame + 5;
  backend.OnUdpRelayProtocolEvent(request);
  EXPECT_EQ(backend.StateRequests(), std::set<int>{frame + 5});
  // A game state beyond the current frame cannot be rolled back to.
  RelayEvent state;
  state.type = RelayEvent::kGameState;
  state.frame = frame + 3;
  state.data.assign(sizeof(MiniGame::State), 0);
  const MiniGame::State before = world.BySeat(0).game.state();
  backend.OnUdpRelayProtocolEvent(state);
  EXPECT_EQ(backend.GetSync().GetFrameCount(), frame);
  EXPECT_EQ(world.BySeat(0).game.state().mix, before.mix);
  // Nor one whose generation would begin after its frame (or before frame 0).
  for (int generation : {frame + 1, -1, 0x7FFFFFFF}) {
    state.frame = frame;
    state.generation = generation;
    backend.OnUdpRelayProtocolEvent(state);
    EXPECT_EQ(backend.GetSync().GetCurrentGeneration(), 0) << generation;
  }
  // A drop while running does nothing and is not confirmed to the relay.
  RelayEvent drop;
  drop.type = RelayEvent::kDropPlayer;
  drop.player = 1;
  const size_t pending = backend.Relay().PendingReliable();
  backend.OnUdpRelayProtocolEvent(drop);
  EXPECT_EQ(backend.Relay().PendingReliable(), pending);
  EXPECT_FALSE(backend.LocalConnectStatus(1).disconnected);
  // A join of the free seat beyond the current frame is taken.
  join.player = 2;
  join.frame = frame + 50;
  backend.OnUdpRelayProtocolEvent(join);
  EXPECT_TRUE(backend.Synchronizing());
  EXPECT_EQ(backend.JoinFrame(2), frame + 50);
}

TEST(RelaySessionControl, ALatePlayerJoinsWithTheStateAndStaysInStep) {
  World world(3, BusImpairment{0.05, 0.02, 0.05, 20, 5}, 1u << 2);
  for (auto& peer : world.peers) peer->backend.SetReportChecksum(true);
  for (int tick = 0; tick < 6000 && !world.relay.relay.StateForwarded(); ++tick) world.Tick();
  ASSERT_TRUE(world.relay.relay.StateForwarded());
  const int join = world.relay.relay.JoinFrame();
  ASSERT_GE(join, 600);
  Peer& joiner = world.BySeat(2);
  for (int tick = 0; tick < 3000 && joiner.game.Count(GameRunning) == 0; ++tick) world.Tick();
  ASSERT_EQ(joiner.game.Count(GameRunning), 1);
  for (int tick = 0; tick < 600; ++tick) world.Tick();
  for (int seat : {0, 1}) {
    ASSERT_EQ(world.BySeat(seat).game.Count(PlayerJoined, 2), 1) << seat;
    EXPECT_EQ(world.BySeat(seat).game.Count(GameRunning), 1) << seat;
  }
  for (const Event& e : joiner.game.events) {
    if (e.code == PlayerAssigned) {
      EXPECT_EQ(e.u.player_assigned.start_frame, join);
    }
  }
  // The joiner's first report is for the frame after its start; every frame
  // all three reported agrees.
  std::vector<int> frames = ReportedFrames(world, 2);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), join + 1);
  int shared = 0;
  for (const auto& [frame, seats] : world.relay.relay.Checksums()) shared += seats.size() == 3 ? 1 : 0;
  EXPECT_GE(shared, 3);
  ExpectReportsAgree(world);
  // The joiner's states from the join on are the others'.
  int confirmed = joiner.backend.GetLastConfirmedFrame();
  for (int seat : {0, 1}) confirmed = std::min(confirmed, world.BySeat(seat).backend.GetLastConfirmedFrame());
  for (auto& peer : world.peers) confirmed = std::min(confirmed, peer->game.state().frame);
  ASSERT_GT(confirmed, join + 300);
  for (int frame = join + 1; frame <= confirmed; ++frame) {
    ASSERT_EQ(joiner.game.history[size_t(frame)], world.BySeat(0).game.history[size_t(frame)]) << frame;
    ASSERT_EQ(world.BySeat(1).game.history[size_t(frame)], world.BySeat(0).game.history[size_t(frame)])
        << frame;
  }
}

TEST(RelaySessionControl, AJoinFrameWithinTheInputDelayStillGetsTheStoredInputs) {
  // The relay names a join frame the others already stored their local
  // inputs for (they run ahead of their frame by the input delay, and the
  // frames they reported are that far ahead too) before the joiner's
  // endpoint could take them. The joiner must get them all the same.
  for (int lead : {-3, -2, -1}) {
    World world(3, {}, 1u << 2, false, lead);
    for (int tick = 0; tick < 6000 && !world.relay.relay.StateForwarded(); ++tick) world.Tick();
    ASSERT_TRUE(world.relay.relay.StateForwarded()) << lead;
    const int join = world.relay.relay.JoinFrame();
    Peer& joiner = world.BySeat(2);
    for (int tick = 0; tick < 3000 && joiner.game.Count(GameRunning) == 0; ++tick) world.Tick();
    ASSERT_EQ(joiner.game.Count(GameRunning), 1) << lead;
    for (int tick = 0; tick < 300; ++tick) world.Tick();
    for (int seat : {0, 1})
      ASSERT_EQ(world.BySeat(seat).game.Count(PlayerJoined, 2), 1) << lead << " " << seat;
    int confirmed = joiner.backend.GetLastConfirmedFrame();
    for (auto& peer : world.peers) confirmed = std::min(confirmed, peer->game.state().frame);
    ASSERT_GT(confirmed, join + 100) << lead;
    for (int frame = join + 1; frame <= confirmed; ++frame)
      ASSERT_EQ(joiner.game.history[size_t(frame)], world.BySeat(0).game.history[size_t(frame)])
          << "lead " << lead << " frame " << frame;
    ExpectReportsAgree(world);
  }
}

TEST(RelaySessionControl, AJoinersPredictionOfAnInputThatComesAfterTheStateIsChecked) {
  // The joiner got the state of its start frame and runs that frame on a
  // prediction of seat 1, whose first input (seat 1 is slow) comes after.
  World world(3, {}, 1u << 2);
  for (int tick = 0; tick < 6000 && world.relay.relay.JoinFrame() < 0; ++tick) world.Tick();
  auto assigned = [&] {
    return std::any_of(world.peers.begin(), world.peers.end(), [](const auto& p) { return p->Seat() == 2; });
  };
  for (int tick = 0; tick < 20 && !assigned(); ++tick) world.Tick();
  ASSERT_TRUE(assigned());
  Peer& joiner = world.BySeat(2);
  const int join = world.relay.relay.JoinFrame();
  Sync& sync = joiner.backend.GetSync();
  ASSERT_EQ(sync.GetFrameCount(), join);
  RelayEvent state;
  state.type = RelayEvent::kGameState;
  state.frame = join;
  state.generation = 0;
  state.data.assign(sizeof(MiniGame::State), 0);
  joiner.backend.OnUdpRelayProtocolEvent(state);
  ASSERT_TRUE(joiner.backend.HaveGameState());
  uint8_t inputs[kMaxPlayers * kInputSize] = {};
  sync.SynchronizeInputs(inputs, int(sizeof inputs));
  EXPECT_EQ(inputs[kInputSize], 0);  // seat 1 predicted
  GameInput first;
  const uint8_t bits[kInputSize] = {7, 1};
  first.init(bits, kInputSize);
  first.generation = 0;
  first.frame = join;
  sync.AddRemoteInput(1, first);
  EXPECT_EQ(sync.Queue(1).GetFirstIncorrectFrame(), join);
}

TEST(RelaySessionControl, AdaptiveDelayFollowsTheRoundTrips) {
  // 200 ms on the way into the relay: about 200 ms to the relay and back,
  // 400 ms to the other player and back, so one way is 12 frames at 60 a
  // second and the delay moves up from 5 in steps of at most 5.
  struct Case {
    bool adaptive;
    bool raised;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.adaptive);
    World world(2, BusImpairment{0, 0, 0, 200, 0});
    world.Assign();
    for (auto& peer : world.peers) peer->backend.SetFrameDelay(c.adaptive ? -1 : 5);
    for (int tick = 0; tick < 3000 && world.BySeat(0).game.state().frame < 300; ++tick) world.Tick();
    ASSERT_GE(world.BySeat(0).game.state().frame, 300);
    for (int seat : {0, 1}) {
      const int delay = world.BySeat(seat).backend.GetSync().GetFrameDelay(seat);
      EXPECT_EQ(delay > 5, c.raised) << "seat " << seat << " delay " << delay;
      EXPECT_LE(delay, 20);
    }
  }
}
