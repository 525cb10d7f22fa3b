// A late joiner's state going to the relay: 255 000 bytes in 255 reliable
// slices from a relay connection on 127.0.0.1, through the impairment proxy
// (2 % duplication, 5 % reordering, 30 +- 10 ms each way; 0 % and 10 % loss)
// to a relay that acknowledges each slice, until every slice has been
// acknowledged. The baseline resends every unacknowledged slice on every
// poll (and sending each slice resends the ones before it); the connection
// as built resends each one every 200 ms. The connection is polled once a
// 16 ms frame, as a game's idle call does; the proxy and the relay move
// every millisecond. An upload not done in 20 s counts as failed. Both
// report the datagrams the connection sent;
// aims (our choice): at most 0.05 times the baseline's datagrams and 1.5
// times its time.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/Udp.h"
#include "Files/Multiplayer/Session/UdpRelayProtocol.h"
#include "Files/Multiplayer/Session/UdpSocket.h"
#include "tests/Files/Multiplayer/Session/proxy/ImpairmentProxy.h"

namespace {

using namespace rollback_session;

constexpr int kStateSize = 255000;

class Quiet : public Udp::Callbacks {
 public:
  explicit Quiet(UdpRelayProtocol** relay) : _relay(relay) {}
  void OnMsg(sockaddr_in&, const uint8_t*, int) override {}
  void OnRelayMsg(sockaddr_in& from, UdpRelayMsg* msg, int) override {
    if (*_relay != nullptr && (*_relay)->HandlesMsg(from)) (*_relay)->OnMsg(*msg);
  }

 private:
  UdpRelayProtocol** _relay;
};

uint16_t PortOf(const UdpSocket& socket) {
  sockaddr_in bound = {};
  socklen_t length = sizeof bound;
  getsockname(socket.Descriptor(), reinterpret_cast<sockaddr*>(&bound), &length);
  return ntohs(bound.sin_port);
}

// One upload; answers the datagrams the connection sent.
int64_t Upload(bool every_poll, double loss, uint32_t seed) {
  UdpSocket relay_socket(0);
  udpproxy::ProxySettings settings;
  settings.target.sin_family = AF_INET;
  settings.target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  settings.target.sin_port = htons(PortOf(relay_socket));
  settings.seed = seed;
  for (udpproxy::Impairment* way : {&settings.upstream, &settings.downstream}) {
    way->loss = loss;
    way->duplicate = 0.02;
    way->reorder = 0.05;
    way->delay_ms = 20;
    way->jitter_ms = 20;
  }
  udpproxy::ImpairmentProxy proxy(settings);
  Poll poll;
  UdpRelayProtocol* relay = nullptr;
  Quiet callbacks(&relay);
  Udp udp;
  udp.InitSocket(0, &poll, &callbacks);
  UdpRelayProtocol connection(&udp, 1, htonl(INADDR_LOOPBACK), proxy.ListenPort(), 0, false);
  relay = &connection;
  poll.RegisterLoop(&connection);
  connection.SetResendEveryPoll(every_poll);
  std::vector<uint8_t> state(kStateSize);
  for (size_t i = 0; i < state.size(); ++i) state[i] = uint8_t(i * 31);
  connection.SendGameState(5, 0, state.data(), kStateSize, true);
  std::set<int> slices;
  uint8_t buffer[1500];
  for (int step = 0; connection.PendingReliable() != 0; ++step) {
    if (step >= 20000) return -1;
    if (step % 16 == 0) poll.Pump();
    proxy.Pump(0);
    for (;;) {
      sockaddr_in from = {};
      const int len = relay_socket.Receive(buffer, from, int(sizeof buffer));
      if (len < 0) break;
      UdpRelayMsg msg;
      Buffer buf;
      buf.m_pData = buffer;
      buf.m_Size = uint32_t(len);
      msg.Read(buf);
      if (msg.hdr.type != UdpRelayMsg::StateResponse) continue;
      slices.insert(msg.state_response.slice_index);
      UdpRelayMsg ack(UdpRelayMsg::MsgAck);
      ack.msg_ack.message_id = msg.hdr.message_id;
      uint8_t out[64];
      Buffer wbuf;
      wbuf.m_pData = out;
      wbuf.m_Size = sizeof out;
      ack.Write(wbuf);
      relay_socket.Send(reinterpret_cast<const char*>(out), int(wbuf.m_Position), 0,
                        reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
    proxy.Pump(0);
    usleep(1000);
  }
  return slices.size() == 255 ? udp.packets_sent : -1;
}

std::map<int64_t, double> g_baseline_datagrams;

void Run(benchmark::State& state, bool every_poll) {
  const double loss = double(state.range(0)) / 100.0;
  int64_t datagrams = 0;
  uint32_t seed = 17;
  for (auto _ : state) {
    const int64_t sent = Upload(every_poll, loss, seed++);
    if (sent < 0) {
      state.SkipWithError("not every slice acknowledged within 20 s");
      return;
    }
    datagrams += sent;
  }
  const double per_upload = double(datagrams) / double(state.iterations());
  state.counters["datagrams"] = per_upload;
  if (every_poll) {
    g_baseline_datagrams[state.range(0)] = per_upload;
  } else if (g_baseline_datagrams.count(state.range(0)) != 0) {
    state.counters["datagrams_aim"] = 0.05 * g_baseline_datagrams[state.range(0)];
  }
}

void ResendEveryPoll(benchmark::State& state) { Run(state, true); }
void ResendOnInterval(benchmark::State& state) { Run(state, false); }

}  // namespace

BENCHMARK(ResendEveryPoll)
    ->Name("state_upload/baseline")
    ->Arg(0)
    ->Arg(10)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ResendOnInterval)
    ->Name("state_upload/interval")
    ->Arg(0)
    ->Arg(10)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
