// One player of a relayed game as a program: the toy game over a
// peer-to-peer session whose relay (or the proxy in front of it) listens on
// 127.0.0.1:PORT; or, with --spectate, a spectator of one such player.
//
//   rollback_relay_peer --relay PORT --session ID [--frames N] [--frame-ms MS]
//     [--report] [--timeout MS] [--spectator PORT] [--limit MS] [--say-at F]
//   rollback_relay_peer --spectate HOSTPORT --port P --players N [--frames N] [--frame-ms MS] [--limit MS]
//
// Prints "port <port>" first, then "seat <s>", "running", "joined <player> <frame>", "disconnected
// <player>" as they happen, and "at <F>" once its game has simulated frame F
// (--say-at), for a test that acts at a point of the game rather than of
// the clock. After --frames frames (or at --limit ms) it
// polls two more seconds so that the others confirm, then prints
// "mix <frame> <hex>" for every frame it confirmed (a spectator: every frame
// it replayed) and "done <frame>", and ends with status 0. It steps a frame
// every --frame-ms while it can; while it cannot, it waits for a datagram.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Files/Multiplayer/Session/Peer2PeerBackend.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Multiplayer/Session/SpectatorBackend.h"
#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

namespace {

using namespace rollback_session;

constexpr int kInputSize = 2;
constexpr int kIdleWaitMs = 20;

uint64_t NowMs() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// A session that runs a backend made here (the runner's own start of a
// relayed session comes later).
class TestSession : public Session {
 public:
  template <class B, class... Args>
  B* Start(Args&&... args) {
    auto backend = std::make_unique<B>(std::forward<Args>(args)...);
    B* raw = backend.get();
    Install(std::move(backend));
    return raw;
  }
};

// The toy, recording its state after every frame it simulates (a
// re-simulated frame overwrites its entry) and printing the events a test
// looks for.
class RecordingToy : public toy::ToyGame {
 public:
  RecordingToy(Session& session, int players) : ToyGame(session, players, kInputSize) {}
  bool advance_frame() override {
    const bool ok = ToyGame::advance_frame();
    Record();
    return ok;
  }
  bool on_event(const Event& event) override {
    ToyGame::on_event(event);
    switch (event.code) {
      case PlayerAssigned:
        std::printf("seat %d\n", event.player);
        break;
      case GameRunning:
        std::printf("running\n");
        break;
      case PlayerJoined:
        std::printf("joined %d %d\n", event.player, event.u.player_joined.frame);
        break;
      case DisconnectedFromPlayer:
        std::printf("disconnected %d\n", event.player);
        break;
      default:
        break;
    }
    std::fflush(stdout);
    return true;
  }
  void Record() { mixes[state().frame] = state().mix; }
  std::map<int, uint32_t> mixes;
};

Peer2PeerBackend* p2p_or_null(Backend* backend) { return dynamic_cast<Peer2PeerBackend*>(backend); }

int Option(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return int(std::strtol(argv[i + 1], nullptr, 0));
  return fallback;
}

bool Flag(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = Option(argc, argv, "--frames", 1200);
  const int frame_ms = Option(argc, argv, "--frame-ms", 10);
  const int limit_ms = Option(argc, argv, "--limit", 50000);
  const int spectate = Option(argc, argv, "--spectate", 0);
  const int say_at = Option(argc, argv, "--say-at", -1);
  bool said = false;
  TestSession session;
  Backend* backend = nullptr;
  std::unique_ptr<RecordingToy> game;
  if (spectate != 0) {
    const int players = Option(argc, argv, "--players", 2);
    // Absent seats read as zeros, as on the players' side.
    game = std::make_unique<RecordingToy>(session, kMaxPlayers);
    backend = session.Start<SpectatorBackend>(game.get(), uint16_t(Option(argc, argv, "--port", 0)), players,
                                              kInputSize, "127.0.0.1", uint16_t(spectate));
  } else {
    const uint32_t session_id = uint32_t(Option(argc, argv, "--session", 0x5150));
    const int relay_port = Option(argc, argv, "--relay", 0);
    // The room size comes from the relay; the toy is made for the largest.
    game = std::make_unique<RecordingToy>(session, kMaxPlayers);
    auto* p2p = session.Start<Peer2PeerBackend>(game.get(), kInputSize, session_id, htonl(INADDR_LOOPBACK),
                                                uint16_t(relay_port));
    backend = p2p;
    session.set_report_checksum(Flag(argc, argv, "--report"));
    const int timeout = Option(argc, argv, "--timeout", 0);
    if (timeout > 0) session.set_disconnect_timeout(timeout);
    const int spectator = Option(argc, argv, "--spectator", 0);
    if (spectator != 0) {
      Player player;
      player.player_type = PlayerSpectator;
      player.ip_address = htonl(INADDR_LOOPBACK);
      player.port = uint16_t(spectator);
      int queue = 0;
      session.add_player(player, queue);
    }
  }
  // The bound port, for a spectator to find this player.
  Udp& udp = p2p_or_null(backend) != nullptr ? p2p_or_null(backend)->GetUdp()
                                             : static_cast<SpectatorBackend*>(backend)->GetUdp();
  sockaddr_in bound = {};
  socklen_t length = sizeof bound;
  if (udp.Socket() != nullptr)
    getsockname(udp.Socket()->Descriptor(), reinterpret_cast<sockaddr*>(&bound), &length);
  std::printf("port %u\n", unsigned(ntohs(bound.sin_port)));
  std::fflush(stdout);
  const int fd = udp.Socket() != nullptr ? udp.Socket()->Descriptor() : -1;
  const uint64_t start = NowMs();
  uint64_t next = start;
  uint64_t stop_at = 0;
  auto* p2p = dynamic_cast<Peer2PeerBackend*>(backend);
  while (NowMs() - start < uint64_t(limit_ms)) {
    if (p2p != nullptr) {
      if (p2p->LocalPlayer() >= 0) game->local_queue = p2p->LocalPlayer();
    }
    bool stepped = false;
    if (game->state().frame < frames && (p2p == nullptr || p2p->LocalPlayer() >= 0)) {
      stepped = game->RunFrame();
      if (stepped) game->Record();
      if (!said && say_at >= 0 && game->state().frame >= say_at) {
        said = true;
        std::printf("at %d\n", say_at);
        std::fflush(stdout);
      }
    } else {
      session.idle();
    }
    if (game->state().frame >= frames && stop_at == 0) stop_at = NowMs() + 2000;
    if (stop_at != 0 && NowMs() >= stop_at) break;
    if (stepped) {
      next += uint64_t(frame_ms);
      const uint64_t now = NowMs();
      if (next > now) usleep(useconds_t((next - now) * 1000));
    } else {
      // Nothing to step (the handshake, a full prediction window, the
      // closing polls): what changes that is a datagram, or a protocol
      // timer (200 ms and up), so wait for the one up to a tenth of the other
      // instead of polling every frame.
      pollfd readable = {fd, POLLIN, 0};
      if (fd < 0 || poll(&readable, 1, kIdleWaitMs) < 0) usleep(useconds_t(frame_ms) * 1000u);
      next = NowMs();
    }
  }
  const int confirmed = p2p != nullptr ? p2p->GetLastConfirmedFrame() : game->state().frame;
  for (const auto& [frame, mix] : game->mixes)
    if (frame <= confirmed) std::printf("mix %d %08x\n", frame, mix);
  std::printf("done %d\n", game->state().frame);
  std::fflush(stdout);
  session.close();
  return 0;
}
