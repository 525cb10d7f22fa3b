/*
 * Carries each datagram from a socket to Route, which draws its fate and queues what survives on a
 * heap ordered by due time, and from there to SendDue, which sends it. Pump drives this: it sleeps
 * until traffic or the nearest deadline, drains the readable sockets, releases overdue held
 * datagrams and then sends. The heap, the one-datagram hold slot per direction and the counters
 * are shared by these steps without locks, so calls must come from one thread. Deadlines are
 * milliseconds of the same monotonic clock.
 */
#include "tests/Files/Multiplayer/Session/proxy/ImpairmentProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

namespace udpproxy {
namespace {

constexpr int kUp = 0;
constexpr int kDown = 1;
constexpr size_t kMaxDatagram = 65536;

uint64_t NowMs() {
  // Monotonic, so a change of the wall clock can't move deadlines already stored. 2 s and 5999999
  // ns give 2005.
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

// A non-blocking UDP socket on 127.0.0.1:port; its port in `bound`.
int OpenLoopback(uint16_t port, uint16_t& bound) {
  // Non-blocking matters: the receive loops read until recvfrom returns -1, and would hang on an
  // empty socket otherwise.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  local.sin_port = htons(port);
  socklen_t length = sizeof local;
  // getsockname overwrites `local`, which turns a requested port 0 into the one the system picked.
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    close(fd);
    return -1;
  }
  bound = ntohs(local.sin_port);
  return fd;
}

uint64_t Key(const sockaddr_in& address) {
  return (uint64_t{ntohl(address.sin_addr.s_addr)} << 16) | ntohs(address.sin_port);
}

// The standard heap functions keep the greatest element in front; comparing by "later" puts the
// earliest there instead. Equal due times fall back to the order of scheduling, so without jitter
// datagrams leave in the order they were queued.
bool Later(const auto& a, const auto& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }

struct Field {
  const char* name;
  uint64_t Counters::*member;
};
// Both FormatStats and ParseStats walk this table, so a new counter needs a row here to be written
// and read back.
constexpr Field kFields[] = {
    {"received", &Counters::received},
    {"received_bytes", &Counters::received_bytes},
    {"forwarded", &Counters::forwarded},
    {"forwarded_bytes", &Counters::forwarded_bytes},
    {"lost", &Counters::lost},
    {"duplicated", &Counters::duplicated},
    {"reordered", &Counters::reordered},
    {"truncated", &Counters::truncated},
    {"blackholed", &Counters::blackholed},
};

}  // namespace

std::string FormatStats(const Counters& up, const Counters& down) {
  std::string text;
  for (int direction = 0; direction < 2; ++direction) {
    const Counters& counters = direction == kUp ? up : down;
    for (const Field& field : kFields) {
      if (!text.empty()) text += ' ';
      text += std::string(direction == kUp ? "up." : "down.") + field.name + "=" +
              std::to_string(counters.*field.member);
    }
  }
  return text;
}

// Order and unknown keys don't matter, and a repeated key takes its last value. A word without '='
// fails before either output is touched; a missing key is noticed only while filling them, so
// after false they may be partly written.
bool ParseStats(const std::string& text, Counters& up, Counters& down) {
  std::map<std::string, uint64_t> values;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    values[word.substr(0, equals)] = std::strtoull(word.c_str() + equals + 1, nullptr, 10);
  }
  for (int direction = 0; direction < 2; ++direction) {
    Counters& counters = direction == kUp ? up : down;
    for (const Field& field : kFields) {
      const auto found = values.find(std::string(direction == kUp ? "up." : "down.") + field.name);
      if (found == values.end()) return false;
      counters.*field.member = found->second;
    }
  }
  return true;
}

ImpairmentProxy::ImpairmentProxy(const ProxySettings& settings) : _settings(settings) {
  _listen = OpenLoopback(settings.listen_port, _listenPort);
  _control = OpenLoopback(settings.control_port, _controlPort);
  // Separate generators keep the directions independent: how many datagrams go up doesn't change
  // what happens to those coming down.
  _random[kUp].seed(settings.seed);
  _random[kDown].seed(settings.seed ^ 0x9E3779B97F4A7C15ull);
}

ImpairmentProxy::~ImpairmentProxy() {
  if (_listen >= 0) close(_listen);
  if (_control >= 0) close(_control);
  for (auto& [key, client] : _clients) {
    if (client.fd >= 0) close(client.fd);
  }
}

double ImpairmentProxy::Draw(int direction) {
  // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 1/2^53. The
  // result is at least 0 and below 1, so with `draw < chance` a chance of 0 never hits and 1
  // always does.
  return double(_random[direction]() >> 11) * (1.0 / 9007199254740992.0);
}

bool ImpairmentProxy::Blackhole(uint16_t client_port, int ms) {
  bool found = false;
  for (auto& [key, client] : _clients) {
    if (ntohs(client.address.sin_port) != client_port) continue;
    // Replaces an earlier deadline rather than adding to it, so 0 ms ends a running blackhole.
    client.blackhole_until = NowMs() + uint64_t(std::max(ms, 0));
    found = true;
  }
  return found;
}

bool ImpairmentProxy::Pump(int timeout_ms) {
  if (!Ok()) return false;
  const uint64_t now = NowMs();
  int wait = timeout_ms;
  // The heap's front is the earliest due: with a time-out of 50 and a datagram due in 12 ms, the
  // wait is 12. An overdue one gives 0, since the unsigned difference would wrap.
  if (!_scheduled.empty())
    wait = int(
        std::min<uint64_t>(uint64_t(wait), _scheduled.front().due > now ? _scheduled.front().due - now : 0));
  for (const Held& held : _held) {
    if (!held.present) continue;
    const uint64_t release = held.since + uint64_t(_settings.reorder_hold_ms);
    wait = int(std::min<uint64_t>(uint64_t(wait), release > now ? release - now : 0));
  }

  std::vector<pollfd> fds = {{_listen, POLLIN, 0}, {_control, POLLIN, 0}};
  // Entry i of `fds` belongs to keys[i - 2]. Keys are noted beforehand because FromClient may
  // insert clients into the map, shifting positions; those newcomers are polled from the next Pump
  // on.
  std::vector<uint64_t> keys;
  for (auto& [key, client] : _clients) {
    fds.push_back({client.fd, POLLIN, 0});
    keys.push_back(key);
  }
  if (poll(fds.data(), fds.size(), std::max(wait, 0)) > 0) {
    if (fds[0].revents & POLLIN) FromClient();
    if (fds[1].revents & POLLIN) Control();
    for (size_t i = 2; i < fds.size(); ++i) {
      if (fds[i].revents & POLLIN) FromTarget(_clients[keys[i - 2]]);
    }
  }
  // Held datagrams whose successor never came go now.
  const uint64_t after = NowMs();
  for (Held& held : _held) {
    if (held.present && after >= held.since + uint64_t(_settings.reorder_hold_ms)) {
      held.present = false;
      // Its original due time still applies, so a long delay can outlast the hold.
      Schedule(std::move(held.datagram));
    }
  }
  // Comes last so that datagrams routed in this pass with no delay leave in the same pass.
  SendDue();
  return !_quit;
}

void ImpairmentProxy::FromClient() {
  std::vector<uint8_t> bytes(kMaxDatagram);
  for (;;) {
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    const ssize_t got =
        recvfrom(_listen, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    // Usually just means the queue is drained. An empty datagram yields 0 and is routed like the
    // others.
    if (got < 0) return;
    auto found = _clients.find(Key(from));
    if (found == _clients.end()) {
      Client client;
      client.address = from;
      uint16_t ignored = 0;
      // A socket per client tells replies apart: the one a reply arrives on names its client. The
      // map entry keeps the descriptor until the destructor closes it.
      client.fd = OpenLoopback(0, ignored);
      if (client.fd < 0) continue;
      found = _clients.emplace(Key(from), client).first;
    }
    const bool blackholed = NowMs() < found->second.blackhole_until;
    Route(kUp, blackholed, found->second.fd, _settings.target,
          std::vector<uint8_t>(bytes.begin(), bytes.begin() + got));
  }
}

void ImpairmentProxy::FromTarget(Client& client) {
  std::vector<uint8_t> bytes(kMaxDatagram);
  for (;;) {
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    const ssize_t got =
        recvfrom(client.fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return;
    const bool blackholed = NowMs() < client.blackhole_until;
    // Replies leave through the listening socket, so the client sees them come from the address it
    // sent to. SendDue also relies on this to tell the direction.
    Route(kDown, blackholed, _listen, client.address,
          std::vector<uint8_t>(bytes.begin(), bytes.begin() + got));
  }
}

void ImpairmentProxy::Route(int direction, bool blackholed, int fd, const sockaddr_in& to,
                            std::vector<uint8_t> bytes) {
  Counters& counters = _counters[direction];
  const Impairment& impairment = direction == kUp ? _settings.upstream : _settings.downstream;
  counters.received += 1;
  counters.received_bytes += bytes.size();
  // Every datagram takes the same draws, so one decision never shifts the
  // ones of later datagrams.
  const double lose = Draw(direction);
  const double cut = Draw(direction);
  const double cutAt = Draw(direction);
  const double twice = Draw(direction);
  const double hold = Draw(direction);
  const double jitter = Draw(direction);
  // Tested after the draws, so a blackhole doesn't disturb the random sequence. Dropped datagrams
  // return before the hold slot is touched; one waiting there stays for the next survivor or the
  // time-out.
  if (blackholed) {
    counters.blackholed += 1;
    return;
  }
  if (lose < impairment.loss) {
    counters.lost += 1;
    return;
  }
  if (cut < impairment.truncate && !bytes.empty()) {
    // `cutAt` is below 1, so the result is always shorter: 0.5 of 101 bytes leaves 50. It can
    // reach 0, and the empty datagram is still sent.
    bytes.resize(size_t(cutAt * double(bytes.size())));
    counters.truncated += 1;
  }
  // jitter_ms + 1 equal steps of 0 to jitter_ms.
  const uint64_t due =
      NowMs() + uint64_t(impairment.delay_ms) + uint64_t(jitter * double(impairment.jitter_ms + 1));
  // Only the first copy can be held; the second is then scheduled at once and so goes ahead of it.
  const int copies = twice < impairment.duplicate ? 2 : 1;
  if (copies == 2) counters.duplicated += 1;
  // A datagram held back earlier goes right after this one, which overtook
  // it; when this one is held back too, the earlier one goes first. Either
  // way each hold counts once, whatever the timing.
  Held& held = _held[direction];
  std::optional<Scheduled> overtaken;
  if (held.present) {
    overtaken = std::move(held.datagram);
    held.present = false;
  }
  for (int copy = 0; copy < copies; ++copy) {
    Scheduled datagram;
    datagram.due = due;
    datagram.fd = fd;
    datagram.to = to;
    datagram.bytes = bytes;
    if (copy == 0 && hold < impairment.reorder) {
      if (overtaken) {
        Schedule(std::move(*overtaken));
        // Cleared so that the block after the loop doesn't schedule it a second time.
        overtaken.reset();
      }
      held.present = true;
      held.since = NowMs();
      held.datagram = std::move(datagram);
      counters.reordered += 1;
      continue;
    }
    Schedule(std::move(datagram));
  }
  if (overtaken) {
    // If it was due at 100 and this one is due at 112, it moves to 112, and its higher order
    // number puts it second. A due time already later stays.
    overtaken->due = std::max(overtaken->due, due);
    Schedule(std::move(*overtaken));
  }
}

void ImpairmentProxy::Schedule(Scheduled datagram) {
  datagram.order = _nextOrder++;
  _scheduled.push_back(std::move(datagram));
  std::push_heap(_scheduled.begin(), _scheduled.end(),
                 [](const Scheduled& a, const Scheduled& b) { return Later(a, b); });
}

void ImpairmentProxy::SendDue() {
  const uint64_t now = NowMs();
  const auto later = [](const Scheduled& a, const Scheduled& b) { return Later(a, b); };
  while (!_scheduled.empty() && _scheduled.front().due <= now) {
    std::pop_heap(_scheduled.begin(), _scheduled.end(), later);
    Scheduled datagram = std::move(_scheduled.back());
    _scheduled.pop_back();
    // Upstream datagrams use a client's own socket, so the descriptor alone gives the direction.
    const int direction = datagram.fd == _listen ? kDown : kUp;
    const ssize_t sent = sendto(datagram.fd, datagram.bytes.data(), datagram.bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&datagram.to), sizeof datagram.to);
    // A failed send is neither retried nor counted as forwarded.
    if (sent >= 0) {
      _counters[direction].forwarded += 1;
      _counters[direction].forwarded_bytes += datagram.bytes.size();
    }
  }
}

void ImpairmentProxy::Control() {
  char text[512];
  for (;;) {
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    const ssize_t got =
        recvfrom(_control, text, sizeof text - 1, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) return;
    text[got] = '\0';
    std::istringstream words(text);
    std::string command;
    words >> command;
    std::string answer = "error unknown command";
    if (command == "stats") {
      answer = FormatStats(_counters[kUp], _counters[kDown]);
    } else if (command == "quit") {
      _quit = true;
      answer = "ok";
    } else if (command == "blackhole") {
      // A missing number leaves its -1 in place, so "blackhole 5000" gets the usage answer.
      int port = -1;
      int ms = -1;
      words >> port >> ms;
      if (port < 0 || port > 65535 || ms < 0) {
        answer = "error usage: blackhole <client-port> <ms>";
      } else {
        answer = Blackhole(uint16_t(port), ms) ? "ok" : "error no such client";
      }
    }
    sendto(_control, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
  }
}

}  // namespace udpproxy
