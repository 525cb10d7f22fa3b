// The test relay server as a program, on a UDP socket of 127.0.0.1.
//
//   rollback_relay_server [--port P] --room N --session ID [--late MASK] [--join-after F]
//
// Prints "port <port>" once bound, then a line per seat, start, join and
// forwarded state. Commands on its standard input: "drop <seat>", "report"
// (one line per frame with checksum reports, then "report end") and "quit"
// (a report, then the end; so does the end of the input).
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Files/Multiplayer/Session/UdpSocket.h"
#include "tests/Files/Multiplayer/Session/relay/TestRelay.h"

int main(int argc, char** argv) {
  rollback_test::TestRelay::Config config;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const int value = int(std::strtol(argv[i + 1], nullptr, 0));
    if (flag == "--port") {
      port = value;
    } else if (flag == "--room") {
      config.room_size = value;
    } else if (flag == "--session") {
      config.session_id = uint32_t(std::strtoul(argv[i + 1], nullptr, 0));
    } else if (flag == "--late") {
      config.late_seats = uint32_t(value);
    } else if (flag == "--join-after") {
      config.join_after_frame = value;
    } else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  auto socket = std::make_unique<rollback_session::UdpSocket>(uint16_t(port));
  const int fd = socket->Descriptor();
  if (fd < 0) return 1;
  sockaddr_in bound = {};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  rollback_test::TestRelay relay(std::move(socket), config);
  relay.print = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  std::printf("port %u\n", unsigned(ntohs(bound.sin_port)));
  std::fflush(stdout);
  std::string pending;
  for (;;) {
    pollfd waiting[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
    poll(waiting, 2, 5);
    relay.Poll();
    if ((waiting[0].revents & (POLLIN | POLLHUP)) == 0) continue;
    char chunk[256];
    const ssize_t got = read(0, chunk, sizeof chunk);
    if (got <= 0) break;
    pending.append(chunk, size_t(got));
    bool quit = false;
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (command == "quit") {
        quit = true;
      } else if (command == "report") {
        relay.Report();
        relay.print("report end");
      } else if (command.rfind("drop ", 0) == 0) {
        relay.DropPlayer(std::atoi(command.c_str() + 5));
      }
    }
    if (quit) break;
  }
  relay.Report();
  relay.print("report end");
  return 0;
}
