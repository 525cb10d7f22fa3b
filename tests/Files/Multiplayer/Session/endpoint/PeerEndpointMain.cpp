// One peer endpoint as a program of its own, for cases that put two of them
// in separate processes with the impairment proxy between them. It plays
// the backend: its own Udp on 127.0.0.1, one UdpProtocol, the connect-status
// table, a stream of changing 2-byte inputs it sends and the other side's
// stream it checks, frame by frame.
//
//   rollback_peer_endpoint (--peer 127.0.0.1:PORT | --learn-peer) [--frames N]
//     [--timeout MS] [--notify MS] [--window N]
//
// Prints "port <port>" once its socket is bound, then one line per event
// ("connected", "synchronizing <count>", "synchronized", "interrupted <ms>",
// "resumed", "disconnected") and "done" once the whole stream went both ways
// and nothing is left unacknowledged. With --learn-peer the peer is whoever
// sends the first datagram (the proxy's socket for this client). Runs until
// "quit" or the end of its standard input, then prints "result ok" or
// "result bad: <why>" and exits 0 or 1.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Multiplayer/Session/ConnectStatus.h"
#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpMsg.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"

namespace {

using namespace rollback_session;

GameInput StreamInput(int frame) {
  const uint8_t bytes[2] = {uint8_t((frame * 37 / 4) & 0xFF), uint8_t(((frame / 5) * 13) & 0xFF)};
  GameInput input;
  input.init(bytes, 2);
  input.generation = 0;
  input.frame = frame;
  return input;
}

class Owner : public Udp::Callbacks {
 public:
  void OnMsg(sockaddr_in& from, const uint8_t* data, int len) override {
    if (!UdpMsg::Read(data, len, *_msg)) return;
    if (endpoint.HandlesMsg(from, *_msg)) endpoint.OnMsg(*_msg, len);
  }

  Poll poll;
  Udp udp;
  UdpProtocol endpoint;
  ConnectStatus connect_status[4];
  int join_frames[4] = {0, 0, 0, 0};

 private:
  std::unique_ptr<UdpMsg> _msg = std::make_unique<UdpMsg>();
};

bool ParsePeer(const char* text, uint32_t& ip, uint16_t& port) {
  const char* colon = std::strrchr(text, ':');
  if (colon == nullptr) return false;
  const std::string host(text, colon);
  in_addr address = {};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  ip = address.s_addr;
  port = uint16_t(std::atoi(colon + 1));
  return true;
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  uint32_t peerIp = 0;
  uint16_t peerPort = 0;
  bool learn = false;
  int frames = 10000;
  int timeout = 5000;
  int notify = 750;
  size_t window = 128;
  for (int i = 1; i < argc; i++) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (option == "--learn-peer") {
      learn = true;
      continue;
    }
    i++;
    if (option == "--peer" && ParsePeer(value, peerIp, peerPort)) continue;
    if (option == "--frames")
      frames = std::atoi(value);
    else if (option == "--timeout")
      timeout = std::atoi(value);
    else if (option == "--notify")
      notify = std::atoi(value);
    else if (option == "--window")
      window = size_t(std::atoi(value));
    else {
      std::fprintf(stderr, "rollback_peer_endpoint: bad option %s %s\n", option.c_str(), value);
      return 2;
    }
  }
  if (!learn && peerPort == 0) {
    std::fprintf(stderr, "rollback_peer_endpoint: --peer or --learn-peer\n");
    return 2;
  }

  Owner owner;
  owner.udp.InitSocket(0, &owner.poll, &owner);
  const int fd = owner.udp.Socket()->Descriptor();
  sockaddr_in local = {};
  socklen_t length = sizeof local;
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return 2;
  Say("port " + std::to_string(ntohs(local.sin_port)));

  if (learn) {
    // The first datagram's sender, left in the socket for the endpoint.
    pollfd waiting = {fd, POLLIN, 0};
    if (poll(&waiting, 1, 30000) <= 0) return 2;
    sockaddr_in from = {};
    socklen_t fromLength = sizeof from;
    uint8_t byte = 0;
    if (recvfrom(fd, &byte, 1, MSG_PEEK, reinterpret_cast<sockaddr*>(&from), &fromLength) < 0) return 2;
    peerIp = from.sin_addr.s_addr;
    peerPort = ntohs(from.sin_port);
  }
  owner.endpoint.Init(&owner.udp, owner.poll, 1, peerIp, peerPort, owner.connect_status, owner.join_frames,
                      0);
  owner.endpoint.SetDisconnectTimeout(timeout);
  owner.endpoint.SetDisconnectNotifyStart(notify);
  owner.endpoint.Synchronize();

  int sent = 0;
  int received = 0;
  bool announcedDone = false;
  std::string bad;
  const uint32_t start = RollbackPlatform::GetCurrentTimeMS();
  std::string command;
  for (;;) {
    pollfd waiting[2] = {{fd, POLLIN, 0}, {0, POLLIN, 0}};
    poll(waiting, 2, 1);
    if ((waiting[1].revents & (POLLIN | POLLHUP)) != 0) {
      char c = 0;
      const ssize_t got = read(0, &c, 1);
      if (got <= 0) break;
      if (c == '\n') {
        if (command == "quit") break;
        command.clear();
      } else {
        command += c;
      }
    }
    owner.poll.Pump();
    UdpProtocol::Event event;
    while (owner.endpoint.GetEvent(event)) {
      switch (event.type) {
        case UdpProtocol::Event::Connected:
          Say("connected");
          break;
        case UdpProtocol::Event::Synchronizing:
          Say("synchronizing " + std::to_string(event.count));
          break;
        case UdpProtocol::Event::Synchronized:
          Say("synchronized");
          break;
        case UdpProtocol::Event::Input: {
          const GameInput expected = StreamInput(received);
          if (bad.empty() && (event.input.frame != received || !event.input.equal(expected, true)))
            bad = "frame " + std::to_string(event.input.frame) + " where " + std::to_string(received) +
                  " was due";
          received++;
          break;
        }
        case UdpProtocol::Event::Disconnected:
          Say("disconnected");
          break;
        case UdpProtocol::Event::NetworkInterrupted:
          Say("interrupted " + std::to_string(event.disconnect_timeout));
          break;
        case UdpProtocol::Event::NetworkResumed:
          Say("resumed");
          break;
        default:
          break;
      }
    }
    if (owner.endpoint.IsRunning()) {
      for (int i = 0; i < 4 && sent < frames && owner.endpoint.PendingOutput().size() < window; i++) {
        owner.endpoint.SendInput(StreamInput(sent));
        sent++;
      }
      owner.endpoint.SetLocalFrameDelay(sent, 0);
    }
    if (!announcedDone && sent == frames && received >= frames && owner.endpoint.PendingOutput().empty()) {
      Say("done");
      announcedDone = true;
    }
    if (RollbackPlatform::GetCurrentTimeMS() - start > 120000) {
      bad = "ran out of time";
      break;
    }
  }
  if (bad.empty() && received != frames) bad = "received " + std::to_string(received) + " frames";
  if (bad.empty() && !owner.endpoint.PendingOutput().empty()) bad = "inputs left unacknowledged";
  Say(bad.empty() ? "result ok" : "result bad: " + bad);
  return bad.empty() ? 0 : 1;
}
