// A relay server for tests, speaking the relay wire format over one UDP
// socket (a real one, or the in-memory bus's). It
// - answers pings with pongs, acknowledges every reliable message (handling
//   each message id once) and resends its own until they are acknowledged;
// - gives each client a seat in order of arrival and answers its
//   request-info with the room size, the seat, the start frame (-1) and the
//   seats taking part; a seat named "late" is held back until the others
//   have reported `join_after_frame`, then joins the running game: the
//   others get a join-player, the first of them a state request, and the
//   joiner the state once all of its slices arrived;
// - broadcasts start-game on the first start request, and relays chat and
//   preferences, with sequence counters per client (start-game and
//   preferences share one);
// - forwards peer datagrams of its session by the destination byte,
//   rewriting byte 0 to the sender's seat; datagrams of unknown senders or
//   another session are dropped;
// - collects checksum reports and, on Report(), prints one line per frame:
//   "frame <f> reports <n> distinct <d>".
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/UdpRelayMsg.h"
#include "Files/Multiplayer/Session/UdpSocket.h"

namespace rollback_test {

class TestRelay {
 public:
  struct Config {
    int room_size = 2;
    uint32_t session_id = 0;
    uint32_t late_seats = 0;     // seats that join the running game
    int join_after_frame = 600;  // a late seat joins once a player reported this frame
    int join_lead = 90;          // frames between the newest report and the join frame
  };

  TestRelay(std::unique_ptr<rollback_session::UdpSocket> socket, const Config& config);

  // Drains the socket and resends what is unacknowledged.
  void Poll();

  // Commands.
  void DropPlayer(int seat);
  void EndGame(const char* text);

  // One line per frame with a checksum report, through `print`.
  void Report();

  std::function<void(const std::string&)> print;

  bool Started() const { return _started; }
  int SeatsTaken() const { return int(_clients.size()); }
  int JoinFrame() const { return _join_frame; }
  bool StateForwarded() const { return _state_forwarded; }
  uint64_t Forwarded() const { return _forwarded; }
  // Frame -> seat -> checksum.
  const std::map<int, std::map<int, uint32_t>>& Checksums() const { return _checksums; }

 private:
  struct Pending {
    std::vector<uint8_t> bytes;
    uint32_t last_sent = 0;
  };
  struct Client {
    sockaddr_in addr = {};
    int seat = -1;
    bool active = false;   // has its room information
    bool waiting = false;  // a late seat waiting for its turn
    uint32_t next_id = 1;
    uint32_t prefs_sequence = 0;
    uint32_t chat_sequence = 0;
    std::set<uint32_t> seen;
    std::map<uint32_t, Pending> pending;
    int last_frame = -1;
  };

  void OnRelayDatagram(const sockaddr_in& from, const uint8_t* data, int len);
  void OnPeerDatagram(const sockaddr_in& from, uint8_t* data, int len);
  void OnRequestInfo(const sockaddr_in& from);
  void OnStateSlice(const rollback_session::UdpRelayMsg& msg);
  void AdmitLateJoiner(Client& joiner);
  void SendReliable(Client& client, rollback_session::UdpRelayMsg& msg);
  void SendRaw(const sockaddr_in& to, const rollback_session::UdpRelayMsg& msg);
  Client* Find(const sockaddr_in& addr);
  Client* BySeat(int seat);
  uint32_t ActiveMask() const;

  std::unique_ptr<rollback_session::UdpSocket> _socket;
  Config _config;
  std::vector<std::unique_ptr<Client>> _clients;
  bool _started = false;
  int _join_frame = -1;
  // The state being collected for the joiner.
  std::map<int, std::vector<uint8_t>> _slices;
  int _slice_count = 0;
  int _state_frame = 0;
  int _state_generation = 0;
  uint8_t _state_compressed = 0;
  bool _state_forwarded = false;
  uint64_t _forwarded = 0;
  std::map<int, std::map<int, uint32_t>> _checksums;
};

}  // namespace rollback_test
