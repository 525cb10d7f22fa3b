// Relayed games between processes on 127.0.0.1: the test relay program, one
// impairment proxy between each player and the relay (10 % loss, 2 %
// duplication, 5 % reordering, 10 +- 5 ms each way), and one program per
// player running the toy game. The relay compares the checksums the
// players report; a late joiner, a killed player and a spectator following
// one player directly are checked on top. Every run is bounded at 60 s.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"

namespace {

using runner_test::Child;

constexpr const char* kSession = "0x5150";
constexpr int kRunMs = 60000;
// Each program steps its game every 4 ms rather than the default 10, so the
// 1200 frames do not cost 12 s of waiting on the clock. An input takes 10 to
// 30 ms from one player to another (two proxies), three to eight frames: the
// players run on predictions and roll back, and at the slow end of the
// jitter they reach the 8-frame prediction window and wait. At 20 to 40 ms a
// hop the network, not the pace, would set the speed (about 7 ms a frame),
// so the proxies' delay stays short.
const std::string kFrameMs = "4";

int PortAfter(Child& child, const char* format) {
  std::string line;
  unsigned port = 0;
  for (int i = 0; i < 20; ++i) {
    if (!child.ReadLine(line, 10000)) return 0;
    if (std::sscanf(line.c_str(), format, &port) == 1) return int(port);
  }
  return 0;
}

// A UDP port free at the moment (the spectator binds it a moment later).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
  close(fd);
  return ntohs(a.sin_port);
}

struct Game {
  explicit Game(int room, const std::vector<std::string>& relay_extra = {}) {
    std::vector<std::string> words = {TEST_RELAY_EXE, "--room", std::to_string(room), "--session", kSession};
    words.insert(words.end(), relay_extra.begin(), relay_extra.end());
    relay = std::make_unique<Child>(words);
    relay_port = PortAfter(*relay, "port %u");
  }

  // Players behind a proxy each, one per entry of `extras` (each entry the
  // player's extra options); answers their programs. The proxies start
  // together: each takes a moment to load, and a player needs its proxy's port.
  std::vector<Child*> AddPlayers(const std::vector<std::vector<std::string>>& extras) {
    const size_t first = proxies.size();
    for (size_t i = 0; i < extras.size(); ++i) {
      const std::string seed = std::to_string(31 + proxies.size());
      proxies.push_back(
          std::make_unique<Child>(std::vector<std::string>{IMPAIRMENT_PROXY_EXE,
                                                           "--target",
                                                           "127.0.0.1:" + std::to_string(relay_port),
                                                           "--seed",
                                                           seed,
                                                           "--up-loss",
                                                           "0.1",
                                                           "--down-loss",
                                                           "0.1",
                                                           "--up-duplicate",
                                                           "0.02",
                                                           "--down-duplicate",
                                                           "0.02",
                                                           "--up-reorder",
                                                           "0.05",
                                                           "--down-reorder",
                                                           "0.05",
                                                           "--up-delay",
                                                           "5",
                                                           "--down-delay",
                                                           "5",
                                                           "--up-jitter",
                                                           "10",
                                                           "--down-jitter",
                                                           "10"}));
    }
    std::vector<Child*> added;
    for (size_t i = 0; i < extras.size(); ++i) {
      std::string line;
      unsigned listen = 0;
      unsigned control = 0;
      if (!proxies[first + i]->ReadLine(line, 10000) ||
          std::sscanf(line.c_str(), "listening %u control %u", &listen, &control) != 2) {
        ADD_FAILURE() << "proxy: " << line;
      }
      // The silence time-out is longer than the default: with a tenth lost
      // on each hop, a handshake retry every 2 s can stay unanswered for 5 s.
      std::vector<std::string> words = {RELAY_PEER_EXE, "--relay",   std::to_string(listen),
                                        "--session",    kSession,    "--frames",
                                        "1200",         "--report",  "--limit",
                                        "52000",        "--timeout", "9000",
                                        "--frame-ms",   kFrameMs};
      words.insert(words.end(), extras[i].begin(), extras[i].end());
      players.push_back(std::make_unique<Child>(words));
      added.push_back(players.back().get());
    }
    return added;
  }

  // Waits for every player's end, then the relay's report.
  void Finish() {
    for (auto& player : players) EXPECT_EQ(player->Finish(kRunMs), 0) << player->All();
    relay->Send("quit\n");
    EXPECT_EQ(relay->Finish(10000), 0);
  }

  // Frame -> (reports, distinct checksums) from the relay's report.
  std::map<int, std::pair<int, int>> Reports() const {
    std::map<int, std::pair<int, int>> out;
    for (const std::string& line : relay->lines) {
      int frame = 0, reports = 0, distinct = 0;
      if (std::sscanf(line.c_str(), "frame %d reports %d distinct %d", &frame, &reports, &distinct) == 3)
        out[frame] = {reports, distinct};
    }
    return out;
  }

  std::unique_ptr<Child> relay;
  int relay_port = 0;
  std::vector<std::unique_ptr<Child>> proxies;
  std::vector<std::unique_ptr<Child>> players;
};

bool Printed(const Child& child, const std::string& line) {
  for (const std::string& l : child.lines)
    if (l == line) return true;
  return false;
}

int Seat(const Child& child) {
  for (const std::string& l : child.lines) {
    int seat = -1;
    if (std::sscanf(l.c_str(), "seat %d", &seat) == 1) return seat;
  }
  return -1;
}

std::map<int, std::string> Mixes(const Child& child) {
  std::map<int, std::string> out;
  for (const std::string& l : child.lines) {
    int frame = 0;
    char mix[16] = {};
    if (std::sscanf(l.c_str(), "mix %d %15s", &frame, mix) == 2) out[frame] = mix;
  }
  return out;
}

void PlayAndAgree(int players) {
  Game game(players);
  ASSERT_NE(game.relay_port, 0);
  game.AddPlayers(std::vector<std::vector<std::string>>(size_t(players)));
  game.Finish();
  for (auto& player : game.players) {
    EXPECT_TRUE(Printed(*player, "running")) << player->All();
    EXPECT_TRUE(Printed(*player, "done 1200")) << player->All();
    EXPECT_FALSE(Printed(*player, "disconnected 0") || Printed(*player, "disconnected 1")) << player->All();
  }
  int complete = 0;
  for (const auto& [frame, counts] : game.Reports()) {
    if (counts.first != players) continue;
    ++complete;
    EXPECT_EQ(counts.second, 1) << "frame " << frame;
  }
  // Frames 0 to 10 and every 60th up to about 1140.
  EXPECT_GE(complete, 25) << game.relay->All();
}

}  // namespace

TEST(RelayProcess, TwoPlayersAgree) { PlayAndAgree(2); }
TEST(RelayProcess, ThreePlayersAgree) { PlayAndAgree(3); }
TEST(RelayProcess, FourPlayersAgree) { PlayAndAgree(4); }

TEST(RelayProcess, ALateJoinerGetsTheStateAndAgrees) {
  Game game(3, {"--late", "4", "--join-after", "600"});
  ASSERT_NE(game.relay_port, 0);
  game.AddPlayers({{}, {}, {}});
  game.Finish();
  Child* joiner = nullptr;
  for (auto& player : game.players)
    if (Seat(*player) == 2) joiner = player.get();
  ASSERT_NE(joiner, nullptr) << game.relay->All();
  EXPECT_TRUE(Printed(*joiner, "running")) << joiner->All();
  for (auto& player : game.players)
    for (const char* gone : {"disconnected 0", "disconnected 1", "disconnected 2"})
      EXPECT_FALSE(Printed(*player, gone)) << player->All();
  int join = -1;
  for (const std::string& line : game.relay->lines) std::sscanf(line.c_str(), "join 2 at %d", &join);
  ASSERT_GE(join, 600) << game.relay->All();
  for (auto& player : game.players) {
    if (player.get() == joiner) continue;
    EXPECT_TRUE(Printed(*player, "joined 2 " + std::to_string(join))) << player->All();
  }
  int with_joiner = 0;
  for (const auto& [frame, counts] : game.Reports()) {
    EXPECT_EQ(counts.second, 1) << "frame " << frame;
    if (counts.first == 3) {
      ++with_joiner;
      EXPECT_GT(frame, join);
    }
  }
  EXPECT_GE(with_joiner, 3) << game.relay->All();
  // The joiner's toy from its start on is the others'.
  const auto joined = Mixes(*joiner);
  const auto host = Mixes(game.players[0].get() == joiner ? *game.players[1] : *game.players[0]);
  int compared = 0;
  for (const auto& [frame, mix] : joined) {
    const auto other = host.find(frame);
    if (other == host.end()) continue;
    EXPECT_EQ(mix, other->second) << "frame " << frame;
    ++compared;
  }
  EXPECT_GE(compared, 300);
}

TEST(RelayProcess, AKilledPlayerIsDroppedAndTheOthersPlayOn) {
  Game game(3);
  ASSERT_NE(game.relay_port, 0);
  Child& victim = *game.AddPlayers({{}, {}, {"--say-at", "300"}})[2];
  // Every player runs first: one still in its handshake with the victim
  // would wait for it for good. The victim dies at a point of the game, not
  // of the clock: its frame 300 (of 1200) whatever the machine's load.
  for (auto& player : game.players) ASSERT_TRUE(player->WaitFor("running", 40000)) << player->All();
  ASSERT_TRUE(victim.WaitFor("at 300", 40000)) << victim.All();
  const int seat = Seat(victim);
  victim.Kill();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(game.players[size_t(i)]->Finish(kRunMs), 0);
  game.relay->Send("quit\n");
  EXPECT_EQ(game.relay->Finish(10000), 0);
  for (int i = 0; i < 2; ++i) {
    const Child& survivor = *game.players[size_t(i)];
    EXPECT_TRUE(Printed(survivor, "disconnected " + std::to_string(seat))) << survivor.All();
    EXPECT_TRUE(Printed(survivor, "done 1200")) << survivor.All();
  }
  int late_frames = 0;
  for (const auto& [frame, counts] : game.Reports()) {
    EXPECT_EQ(counts.second, 1) << "frame " << frame;
    if (frame >= 900 && counts.first == 2) ++late_frames;
  }
  EXPECT_GE(late_frames, 3) << game.relay->All();
  // The survivors' toys agree on every frame both confirmed.
  const auto a = Mixes(*game.players[0]);
  const auto b = Mixes(*game.players[1]);
  int compared = 0;
  for (const auto& [frame, mix] : a) {
    const auto other = b.find(frame);
    if (other == b.end()) continue;
    EXPECT_EQ(mix, other->second) << "frame " << frame;
    ++compared;
  }
  EXPECT_GE(compared, 1000);
}

TEST(RelayProcess, ASpectatorReplaysItsHostsFrames) {
  Game game(2);
  ASSERT_NE(game.relay_port, 0);
  const int spectator_port = FreePort();
  Child& host = *game.AddPlayers({{"--spectator", std::to_string(spectator_port)}, {}})[0];
  const int host_port = PortAfter(host, "port %u");
  ASSERT_NE(host_port, 0);
  Child spectator({RELAY_PEER_EXE, "--spectate", std::to_string(host_port), "--port",
                   std::to_string(spectator_port), "--players", "2", "--frames", "1200", "--limit", "52000",
                   "--frame-ms", kFrameMs});
  game.Finish();
  EXPECT_EQ(spectator.Finish(kRunMs), 0);
  EXPECT_TRUE(Printed(spectator, "running")) << spectator.All();
  const auto watched = Mixes(spectator);
  const auto hosted = Mixes(host);
  ASSERT_GE(watched.size(), 600u) << spectator.All();
  // Frames 1, 2, ... in order, each the host's state of that frame, up to the last.
  int expected = 1;
  for (const auto& [frame, mix] : watched) {
    ASSERT_EQ(frame, expected);
    ++expected;
    const auto other = hosted.find(frame);
    ASSERT_NE(other, hosted.end()) << frame;
    EXPECT_EQ(mix, other->second) << "frame " << frame;
  }
}
