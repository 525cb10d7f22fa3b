// Watches a game: connects to one host (a peer-to-peer session that took it
// as a spectator) and hands the game the host's confirmed inputs frame by
// frame, in order; it never predicts or rolls back. The host's inputs are
// kept in a ring of 64 frames, so a spectator that falls further behind
// fails instead of reading a later frame's input.
// Single-threaded: every call runs on the thread that pumps the session.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>

#include "Files/Multiplayer/Session/Backend.h"
#include "Files/Multiplayer/Session/GameInput.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/SessionListener.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"

namespace rollback_session {

class SpectatorBackend : public Backend, public Udp::Callbacks {
 public:
  static constexpr int kInputRing = 64;

  // Binds to `local_port` (0: the system picks) and starts synchronising
  // with the host; a host address that does not parse is logged, and the
  // spectator then never connects.
  SpectatorBackend(SessionListener* listener, uint16_t local_port, int num_players, int input_size,
                   const char* host_address, uint16_t host_port);
  ~SpectatorBackend() override;
  SpectatorBackend(const SpectatorBackend&) = delete;
  SpectatorBackend& operator=(const SpectatorBackend&) = delete;

  SessionResult DoPoll() override;
  SessionResult AddPlayer(Player& player, int& queue) override;
  SessionResult AddLocalInput(int queue, void* values, int size) override;
  // The next frame's inputs of every player: PredictionBarrier while they
  // have not arrived, Failure when they were overwritten.
  SessionResult SyncInput(void* values, int size, int& disconnect_flags) override;
  SessionResult IncrementFrame() override;
  // The rest of the player and session settings keep the base's Unsupported.
  SessionResult DisconnectPlayer(int queue) override;
  SessionResult GetNetworkStats(NetworkStats& stats, int queue) override;
  int GetLastConfirmedFrame() override { return -1; }

  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override;

  // For tests.
  Udp& GetUdp() { return _udp; }
  UdpProtocol& Host() { return _host; }
  bool Synchronizing() const { return _synchronizing; }
  int NextInputToSend() const { return _next_input_to_send; }

 private:
  void PollHostEvents();
  void Raise(Event& event);

  SessionListener* _listener;
  Poll _poll;
  Udp _udp;
  UdpProtocol _host;
  bool _synchronizing = true;
  int _input_size;
  int _num_players;
  int _next_input_to_send = 0;
  GameInput _inputs[kInputRing];
  std::unique_ptr<UdpMsg> _msg;
};

}  // namespace rollback_session
