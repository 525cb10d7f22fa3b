// A UDP impairment proxy for tests between real sockets (and real
// processes): it forwards datagrams between any number of clients and one
// target, with a socket of its own towards the target per client source
// address, and spoils the traffic on the way as set per direction: seeded
// loss, delay with jitter, duplication, reordering and truncation. A control
// socket takes text commands ("blackhole <client-port> <ms>", "stats",
// "quit") and answers each. Counters say what it did.
//
// Single-threaded: the owner calls Pump, which waits for traffic up to a
// time-out and moves whatever is due. Everything listens on 127.0.0.1.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace udpproxy {

// Chances are 0 to 1 per datagram.
struct Impairment {
  double loss = 0;
  double duplicate = 0;
  double reorder = 0;   // held back until the next datagram of the direction has gone
  double truncate = 0;  // cut to a random shorter length
  int delay_ms = 0;
  int jitter_ms = 0;  // each datagram waits delay_ms plus 0 to jitter_ms more
};

struct Counters {
  uint64_t received = 0;  // datagrams that came in, and their bytes
  uint64_t received_bytes = 0;
  uint64_t forwarded = 0;  // datagrams sent on (duplicates included), and their bytes
  uint64_t forwarded_bytes = 0;
  uint64_t lost = 0;
  uint64_t duplicated = 0;
  uint64_t reordered = 0;  // held back behind a later datagram
  uint64_t truncated = 0;
  uint64_t blackholed = 0;
};

struct ProxySettings {
  sockaddr_in target = {};    // where clients' datagrams go
  uint16_t listen_port = 0;   // 0: the system picks
  uint16_t control_port = 0;  // 0: the system picks
  uint64_t seed = 1;
  Impairment upstream;       // client to target
  Impairment downstream;     // target to client
  int reorder_hold_ms = 50;  // a held datagram goes anyway after this long
};

// "up.received=N up.received_bytes=N ... down.blackholed=N", the answer to
// "stats"; ParseStats reads it back (false when a key is missing).
std::string FormatStats(const Counters& up, const Counters& down);
bool ParseStats(const std::string& text, Counters& up, Counters& down);

class ImpairmentProxy {
 public:
  explicit ImpairmentProxy(const ProxySettings& settings);
  ~ImpairmentProxy();
  ImpairmentProxy(const ImpairmentProxy&) = delete;
  ImpairmentProxy& operator=(const ImpairmentProxy&) = delete;

  // Whether both sockets opened.
  bool Ok() const { return _listen >= 0 && _control >= 0; }
  uint16_t ListenPort() const { return _listenPort; }
  uint16_t ControlPort() const { return _controlPort; }

  // Waits up to `timeout_ms` (less when a held datagram falls due) for
  // traffic and moves everything that has arrived or fallen due. False once
  // a "quit" command came.
  bool Pump(int timeout_ms);
  // Whether datagrams wait (delayed or held back).
  bool Idle() const { return _scheduled.empty() && !_held[0].present && !_held[1].present; }

  // Drops everything from and to the client with this source port for `ms`
  // milliseconds; false when no such client has been seen.
  bool Blackhole(uint16_t client_port, int ms);

  const Counters& Upstream() const { return _counters[0]; }
  const Counters& Downstream() const { return _counters[1]; }
  size_t ClientCount() const { return _clients.size(); }

 private:
  struct Client {
    sockaddr_in address = {};
    int fd = -1;  // towards the target
    uint64_t blackhole_until = 0;
  };
  struct Scheduled {
    uint64_t due = 0;
    uint64_t order = 0;
    int fd = -1;
    sockaddr_in to = {};
    std::vector<uint8_t> bytes;
  };
  struct Held {
    bool present = false;
    uint64_t since = 0;
    Scheduled datagram;
  };

  void FromClient();
  void FromTarget(Client& client);
  void Control();
  // Applies the direction's impairments to one datagram and schedules what
  // is left of it.
  void Route(int direction, bool blackholed, int fd, const sockaddr_in& to, std::vector<uint8_t> bytes);
  void Schedule(Scheduled datagram);
  void SendDue();
  double Draw(int direction);

  ProxySettings _settings;
  int _listen = -1;
  int _control = -1;
  uint16_t _listenPort = 0;
  uint16_t _controlPort = 0;
  bool _quit = false;
  std::map<uint64_t, Client> _clients;  // by address and port
  std::vector<Scheduled> _scheduled;    // a heap by (due, order)
  uint64_t _nextOrder = 0;
  Held _held[2];
  Counters _counters[2];
  std::mt19937_64 _random[2];  // one stream per direction
};

}  // namespace udpproxy
