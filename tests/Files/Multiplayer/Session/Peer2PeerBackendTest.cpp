// The peer-to-peer backend over the in-memory bus, through the test relay,
// which seats the peers, starts the game and routes their datagrams; a
// small game plays on each peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "tests/Files/Multiplayer/Session/RelayWorld.h"

using namespace rollback_world;

// Plays whole games between several peers in virtual time and checks what each backend reports.
// Cases that need a running game tick a World until every peer runs, with a cap on the ticks so
// that a failed start ends in an assertion and not in an endless loop. They then act on a backend,
// found by its seat, and look at its events, connect status and confirmed frames. Cases about
// assignment rules build a lone Peer on a bus instead.
TEST(Peer2PeerBackend, PeersOverTheRelayPlayTheSameGame) {
  const BusImpairment bad{0.10, 0.02, 0.05, 30, 10};
  for (int players : {2, 3, 4}) {
    SCOPED_TRACE(players);
    World world(players, bad);
    for (int tick = 0; tick < 2000 && !world.AllRunning(); ++tick) world.Tick();
    ASSERT_TRUE(world.AllRunning());
    for (auto& peer : world.peers) {
      EXPECT_EQ(peer->game.Count(GameRunning), 1);
      for (int other = 0; other < players; ++other) {
        if (other != peer->Seat()) {
          EXPECT_EQ(peer->game.Count(SynchronizedWithPlayer, other), 1);
        }
      }
    }
    for (int tick = 0; tick < 600; ++tick) world.Tick();
    std::vector<int> live;
    for (int seat = 0; seat < players; ++seat) live.push_back(seat);
    // Half of the 600 ticks just played, which leaves room for frames held up by the impaired bus.
    ExpectEqualUpToConfirmed(world, live, 300);
    for (auto& peer : world.peers) {
      // A poor connection alone must not be taken for a peer that left.
      EXPECT_EQ(peer->game.Count(DisconnectedFromPlayer), 0);
      // 16 ms a frame on the virtual clock: 62.5 frames a second.
      EXPECT_EQ(peer->backend.FrameRate(), 63);
    }
  }
}

TEST(Peer2PeerBackend, AKilledPeerIsDisconnectedAndTheOthersPlayOn) {
  World world(3, BusImpairment{0.05, 0, 0, 20, 5});
  for (int tick = 0; tick < 2000 && !world.AllRunning(); ++tick) world.Tick();
  ASSERT_TRUE(world.AllRunning());
  for (int tick = 0; tick < 200; ++tick) world.Tick();
  // Nobody calls DisconnectPlayer for seat 2: the two others have to find out by themselves that
  // it is gone.
  world.BySeat(2).dead = true;
  world.bus.Blackhole(world.BySeat(2).port, true);
  // Taken at the moment of the loss, as the base for the progress demanded below.
  const int confirmed_before = world.BySeat(0).backend.GetLastConfirmedFrame();
  for (int tick = 0; tick < 800; ++tick) world.Tick();
  for (int seat : {0, 1}) {
    EXPECT_EQ(world.BySeat(seat).game.Count(DisconnectedFromPlayer, 2), 1) << seat;
    EXPECT_TRUE(world.BySeat(seat).backend.LocalConnectStatus(2).disconnected);
  }
  // 300 more frames are asked of 800 ticks, which leaves time for seat 2 to be given up. If its
  // queue still held back confirmation after that, the count would stay near the old value.
  EXPECT_GT(world.BySeat(0).backend.GetLastConfirmedFrame(), confirmed_before + 300);
  ExpectEqualUpToConfirmed(world, {0, 1}, confirmed_before + 300);
}

TEST(Peer2PeerBackend, AddPlayerRules) {
  // The clock and the random source are not passed to anything here. Declared first, they exist
  // before the bus and the peer and are destroyed after them.
  VirtualClock clock;
  SeededRandom random(3);
  MemoryBus bus;
  Peer peer(bus, 0, 2);
  Player player;
  // The address is in network byte order, while the port is given in host order.
  player.ip_address = htonl(INADDR_LOOPBACK);
  player.port = kRelayPort;
  int queue = -1;
  // Before the assignment no player number is valid.
  for (int type : {PlayerLocal, PlayerRemote}) {
    player.player_type = type;
    player.player_num = 1;
    EXPECT_EQ(peer.backend.AddPlayer(player, queue), BadPlayerNumber) << type;
  }
  // Two players with queue 0 as the local one. Player 1 is thus local and player 2 remote.
  ASSERT_TRUE(peer.backend.DelayedInit(2, 0, 0));
  struct Case {
    int type, num;
    SessionResult expected;
    int queue;
  };
  // With two players the valid numbers are 1 and 2, and the queue is the number less one: player 2
  // gets queue 1. 0, -1 and 3 lie outside, and a refusal must leave the queue at -1.
  for (const Case& c :
       {Case{PlayerRemote, 0, BadPlayerNumber, -1}, Case{PlayerRemote, 3, BadPlayerNumber, -1},
        Case{PlayerLocal, -1, BadPlayerNumber, -1}, Case{PlayerRemote, 2, Ok, 1},
        Case{PlayerLocal, 1, Ok, 0}}) {
    player.player_type = c.type;
    player.player_num = c.num;
    // Reset for each row, so that a queue written by an earlier row cannot pass for this one's
    // result.
    queue = -1;
    EXPECT_EQ(peer.backend.AddPlayer(player, queue), c.expected) << c.type << " " << c.num;
    EXPECT_EQ(queue, c.queue) << c.type << " " << c.num;
  }
  player.player_type = PlayerSpectator;
  for (int i = 0; i < kMaxSpectators; ++i) {
    // A separate port for each spectator, so each one is a different address.
    player.port = uint16_t(8000 + i);
    ASSERT_EQ(peer.backend.AddPlayer(player, queue), Ok) << i;
  }
  EXPECT_EQ(peer.backend.AddPlayer(player, queue), SpectatorsFull);
  EXPECT_EQ(peer.backend.NumSpectators(), kMaxSpectators);
  // Assignment is refused twice and for numbers out of range.
  EXPECT_FALSE(peer.backend.DelayedInit(2, 0, 0));
}

TEST(Peer2PeerBackend, InvalidAssignmentsAreRefused) {
  VirtualClock clock;
  SeededRandom random(3);
  MemoryBus bus;
  struct Case {
    int players, local;
  };
  // No players, more players than the four played above, and a local queue just past either end of
  // 0 to 1.
  for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{2, 2}, Case{2, -1}}) {
    // A new peer for each row: an assignment is accepted only once, so after a wrongly accepted
    // row a shared peer would refuse the next ones for another reason.
    Peer peer(bus, 0, 2);
    EXPECT_FALSE(peer.backend.DelayedInit(c.players, c.local, 0)) << c.players << " " << c.local;
    // A refusal must not leave the player count half set.
    EXPECT_EQ(peer.backend.NumPlayers(), 0);
  }
}

TEST(Peer2PeerBackend, SpectatorAfterTheStartIsNotAllowed) {
  World world(2);
  for (int tick = 0; tick < 500 && !world.AllRunning(); ++tick) world.Tick();
  ASSERT_TRUE(world.AllRunning());
  Player spectator;
  spectator.player_type = PlayerSpectator;
  spectator.ip_address = htonl(INADDR_LOOPBACK);
  spectator.port = 8100;
  int queue = -1;
  // The same kind of request succeeds in the spectator case below, where it is made before the
  // start; the running game is what makes the difference.
  EXPECT_EQ(world.BySeat(0).backend.AddPlayer(spectator, queue), NotAllowedNow);
}

TEST(Peer2PeerBackend, DisconnectingTheLocalPlayerDisconnectsEveryRemoteOne) {
  World world(3);
  for (int tick = 0; tick < 500 && !world.AllRunning(); ++tick) world.Tick();
  ASSERT_TRUE(world.AllRunning());
  for (int tick = 0; tick < 30; ++tick) world.Tick();
  Peer2PeerBackend& backend = world.BySeat(0).backend;
  // Queue 0 is seat 0's own. Queues 1 and 2 must be disconnected by the time this call returns, as
  // no tick follows before the checks.
  EXPECT_EQ(backend.DisconnectPlayer(0), Ok);
  for (int queue : {1, 2}) {
    EXPECT_TRUE(backend.LocalConnectStatus(queue).disconnected) << queue;
    EXPECT_EQ(world.BySeat(0).game.Count(DisconnectedFromPlayer, queue), 1) << queue;
    EXPECT_EQ(backend.DisconnectPlayer(queue), AlreadyDisconnected) << queue;
  }
  EXPECT_EQ(backend.DisconnectPlayer(0), AlreadyDisconnected);
  // An unknown queue is told apart from one that has already been disconnected.
  EXPECT_EQ(backend.DisconnectPlayer(7), BadPlayerNumber);
}

TEST(Peer2PeerBackend, WithEveryQueueDisconnectedNothingIsConfirmed) {
  World world(2);
  for (int tick = 0; tick < 500 && !world.AllRunning(); ++tick) world.Tick();
  ASSERT_TRUE(world.AllRunning());
  for (int tick = 0; tick < 30; ++tick) world.Tick();
  Peer2PeerBackend& backend = world.BySeat(0).backend;
  // With two players, dropping the local one also drops the only remote, so no connected queue
  // remains.
  ASSERT_EQ(backend.DisconnectPlayer(0), Ok);
  // Read after the disconnect, so that only the steps below could change it.
  const int before = backend.GetLastConfirmedFrame();
  // Steps seat 0's game alone; the other peer and the bus are not ticked.
  for (int tick = 0; tick < 20; ++tick) world.BySeat(0).game.Step(0);
  // The computation has no frame left; it must not be taken as one.
  EXPECT_EQ(backend.GetLastConfirmedFrame(), before);
}

TEST(Peer2PeerBackend, FrameDelaySettings) {
  World world(2);
  world.Assign();
  Peer2PeerBackend& backend = world.BySeat(0).backend;
  // Read from the backend instead of written as a number, so the case holds whatever the starting
  // delay is.
  const int initial = backend.GetSync().GetFrameDelay(0);
  // -1 asks for the adaptive delay. It switches the mode and leaves the current delay as it was.
  EXPECT_EQ(backend.SetFrameDelay(-1), Ok);
  EXPECT_TRUE(backend.AdaptiveDelay());
  EXPECT_EQ(backend.GetSync().GetFrameDelay(0), initial);
  // Any fixed value turns the adaptive mode off, even one that has to be adjusted: 0 becomes a
  // delay of 1.
  EXPECT_EQ(backend.SetFrameDelay(0), Ok);
  EXPECT_FALSE(backend.AdaptiveDelay());
  EXPECT_EQ(backend.GetSync().GetFrameDelay(0), 1);
}

TEST(Peer2PeerBackend, BeforeTheStartInputsAreRefused) {
  World world(2);
  uint8_t input[kInputSize] = {1, 2};
  int flags = 0;
  // Peers are taken by index here because no seats have been assigned yet.
  EXPECT_EQ(world.peers[0]->backend.AddLocalInput(0, input, kInputSize), StillSynchronizing);
  EXPECT_EQ(world.peers[0]->backend.SyncInput(input, kInputSize, flags), StillSynchronizing);
  EXPECT_EQ(world.peers[0]->backend.GetLastConfirmedFrame(), -1);
}

TEST(Peer2PeerBackend, ABadPlayerTokenKeepsThePreviousOne) {
  World world(2);
  Peer2PeerBackend& backend = world.peers[0]->backend;
  EXPECT_EQ(backend.Token(), PlayerTokenBytes{});
  // Captured to keep whatever the calls print out of the test output; the text itself is not
  // checked.
  testing::internal::CaptureStdout();
  EXPECT_EQ(backend.SetPlayerToken("not a token"), BadPlayerToken);
  EXPECT_EQ(backend.Token(), PlayerTokenBytes{});
  // 32 hex digits give 16 bytes in the order written: the first pair, 00, is byte 0 and the last,
  // ff, is byte 15.
  ASSERT_EQ(backend.SetPlayerToken("00112233-4455-6677-8899-aabbccddeeff"), Ok);
  const PlayerTokenBytes set = backend.Token();
  EXPECT_EQ(set[0], 0x00);
  EXPECT_EQ(set[15], 0xff);
  // Wrong only in its last character, after 15 good bytes. The comparison at the end shows that
  // neither this nor the null token replaced the stored one.
  EXPECT_EQ(backend.SetPlayerToken("00112233-4455-6677-8899-aabbccddeefg"), BadPlayerToken);
  EXPECT_EQ(backend.SetPlayerToken(nullptr), BadPlayerToken);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(backend.Token(), set);
}

TEST(Peer2PeerBackend, ASpectatorGetsEveryConfirmedFrameInOrder) {
  World world(2, BusImpairment{0.05, 0.02, 0.05, 20, 5});
  world.Assign();
  // The spectator's machine: one endpoint addressed straight at host 0.
  rollback_test::TestOwner spectator(world.bus, 8100, world.BySeat(0).port, 0);
  Player player;
  player.player_type = PlayerSpectator;
  player.ip_address = htonl(INADDR_LOOPBACK);
  player.port = 8100;
  int queue = -1;
  // Has to come before the game starts, since a spectator is refused afterwards.
  ASSERT_EQ(world.BySeat(0).backend.AddPlayer(player, queue), Ok);
  spectator.endpoint.Synchronize();
  for (int tick = 0; tick < 2000 && !world.AllRunning(); ++tick) {
    world.Tick();
    // The spectator is not one of the world's peers, so Tick does not drive it and it is pumped by
    // hand.
    spectator.Pump();
  }
  ASSERT_TRUE(world.AllRunning());
  for (int tick = 0; tick < 400; ++tick) {
    world.Tick();
    spectator.Pump();
    // The spectator sends no inputs of its own, so it acknowledges the received ones explicitly.
    spectator.endpoint.SendInputAck();
  }
  const auto inputs = spectator.Take(UdpProtocol::Event::Input);
  ASSERT_GT(inputs.size(), 300u);
  const int delay = world.BySeat(0).backend.GetSync().GetFrameDelay(0);
  // The loop below uses one delay for both players, which holds only if the two sides agree on it.
  ASSERT_EQ(delay, world.BySeat(1).backend.GetSync().GetFrameDelay(1));
  for (size_t i = 0; i < inputs.size(); ++i) {
    const GameInput& input = inputs[i].input;
    // Record i must be frame i, which rules out gaps, repeats and reordering in spite of the
    // impaired bus.
    ASSERT_EQ(input.frame, int(i));
    ASSERT_EQ(input.size, 2 * kInputSize);
    // Both players' confirmed inputs, in queue order; each side's input
    // lands `delay` frames after the frame it was given at.
    for (int p = 0; p < 2; ++p) {
      // With a delay of 2, for example, frame 5 carries the input given at frame 3, while frames 0
      // and 1 give negative numbers and must hold zeros.
      const int given = int(i) - delay;
      ASSERT_EQ(input.bits[p * kInputSize], given < 0 ? 0 : MiniGame::InputOf(p, given)) << i;
      ASSERT_EQ(input.bits[p * kInputSize + 1], given < 0 ? 0 : p) << i;
    }
  }
  // Frames count from 0, so n records end at frame n - 1. The spectator must not have received a
  // frame the host has not confirmed.
  EXPECT_LE(int(inputs.size()), world.BySeat(0).backend.GetLastConfirmedFrame() + 1);
}
