// The impairment proxy as a program of its own, for tests that put it
// between processes. Prints "listening <port> control <port>" once its
// sockets are open, runs until a "quit" command or a termination signal,
// then prints its counters.
//
//   udp_impairment_proxy --target 127.0.0.1:PORT [--listen PORT] [--control PORT]
//     [--seed N] [--reorder-hold MS]
//     [--{up,down}-{loss,duplicate,reorder,truncate} CHANCE] [--{up,down}-{delay,jitter} MS]
#include <arpa/inet.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/Files/Multiplayer/Session/proxy/ImpairmentProxy.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool SetImpairment(udpproxy::Impairment& impairment, const std::string& what, const char* value) {
  if (what == "loss") {
    impairment.loss = std::atof(value);
  } else if (what == "duplicate") {
    impairment.duplicate = std::atof(value);
  } else if (what == "reorder") {
    impairment.reorder = std::atof(value);
  } else if (what == "truncate") {
    impairment.truncate = std::atof(value);
  } else if (what == "delay") {
    impairment.delay_ms = std::atoi(value);
  } else if (what == "jitter") {
    impairment.jitter_ms = std::atoi(value);
  } else {
    return false;
  }
  return true;
}

bool ParseTarget(const std::string& text, sockaddr_in& target) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  target.sin_family = AF_INET;
  target.sin_port = htons(uint16_t(std::atoi(text.c_str() + colon + 1)));
  return inet_pton(AF_INET, text.substr(0, colon).c_str(), &target.sin_addr) == 1;
}

}  // namespace

int main(int argc, char** argv) {
  udpproxy::ProxySettings settings;
  bool haveTarget = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    bool known = true;
    if (option == "--target") {
      known = haveTarget = ParseTarget(value, settings.target);
    } else if (option == "--listen") {
      settings.listen_port = uint16_t(std::atoi(value));
    } else if (option == "--control") {
      settings.control_port = uint16_t(std::atoi(value));
    } else if (option == "--seed") {
      settings.seed = std::strtoull(value, nullptr, 10);
    } else if (option == "--reorder-hold") {
      settings.reorder_hold_ms = std::atoi(value);
    } else if (option.rfind("--up-", 0) == 0) {
      known = SetImpairment(settings.upstream, option.substr(5), value);
    } else if (option.rfind("--down-", 0) == 0) {
      known = SetImpairment(settings.downstream, option.substr(7), value);
    } else {
      known = false;
    }
    if (!known) {
      std::fprintf(stderr, "udp_impairment_proxy: bad option %s %s\n", option.c_str(), value);
      return 2;
    }
  }
  if (!haveTarget || argc % 2 != 1) {
    std::fprintf(stderr, "usage: udp_impairment_proxy --target 127.0.0.1:PORT [options]\n");
    return 2;
  }
  udpproxy::ImpairmentProxy proxy(settings);
  if (!proxy.Ok()) {
    std::fprintf(stderr, "udp_impairment_proxy: cannot open its sockets\n");
    return 1;
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  std::printf("listening %u control %u\n", proxy.ListenPort(), proxy.ControlPort());
  std::fflush(stdout);
  while (g_stop == 0 && proxy.Pump(50)) {
  }
  // What is still delayed goes out before the counters are final.
  for (int i = 0; i < 100 && !proxy.Idle(); ++i) proxy.Pump(10);
  std::printf("%s\n", udpproxy::FormatStats(proxy.Upstream(), proxy.Downstream()).c_str());
  return 0;
}
