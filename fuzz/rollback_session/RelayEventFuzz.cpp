// Relay events, as fuzzed as the relay could send them, handed to a running
// peer-to-peer backend between the frames of a small game. The backend is
// seated alone in a room of up to four (the other seats are free for joins)
// and started; then each record is either a frame of the game or one relay
// event built from the bytes. Checks: no crash, no assertion, no undefined
// behaviour, whatever the relay says.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Multiplayer/Session/Peer2PeerBackend.h"
#include "Files/Multiplayer/Session/RollbackPlatform.h"
#include "Files/Multiplayer/Session/UdpSocket.h"

namespace {

using namespace rollback_session;

class FuzzClock : public IRollbackClock {
 public:
  timespec Now() override {
    timespec t = {};
    t.tv_sec = time_t(100 + ms / 1000);
    t.tv_nsec = long(ms % 1000) * 1000000L;
    return t;
  }
  uint64_t ms = 0;
};

// Relay events reach the backend by direct calls, so nothing has to arrive here, and what the
// backend sends is dropped.
class NullSocket : public UdpSocket {
 public:
  NullSocket() : UdpSocket(NoSocket{}) {}
  void Send(const char*, int, int, const sockaddr*, socklen_t) override {}
  int Receive(uint8_t*, sockaddr_in&, int) override { return -1; }
};

class Game : public SessionListener {
 public:
  // Two 4-byte members, so a saved state is 8 bytes; load_game_state refuses any other size and
  // leaves the current state as it was.
  struct State {
    int32_t frame = 0;
    uint32_t mix = 0;
  };
  bool save_game_state(unsigned char*& state, int& size, unsigned char*& extra, int& extra_size) override {
    state = allocate_buffer(sizeof(State));
    std::memcpy(state, &_state, sizeof(State));
    size = int(sizeof(State));
    extra = nullptr;
    extra_size = 0;
    return true;
  }
  bool compress_game_state(unsigned char* state, unsigned size, unsigned char*& out,
                           unsigned& out_size) override {
    // The copy is unchanged, so the same code serves for decompressing. It takes data of any
    // length; the size is judged only in load_game_state.
    out = allocate_buffer(size);
    std::memcpy(out, state, size);
    out_size = size;
    return true;
  }
  bool load_game_state(unsigned char* state, int size, unsigned char*, int) override {
    if (size != int(sizeof(State))) return false;
    std::memcpy(&_state, state, sizeof(State));
    return true;
  }
  bool decompress_game_state(unsigned char* data, unsigned size, unsigned char*& out,
                             unsigned& out_size) override {
    return compress_game_state(data, size, out, out_size);
  }
  bool log_game_state(const char*, unsigned char*, int) override { return true; }
  bool log_game_state_diff(unsigned char*, int, unsigned char*, int) override { return true; }
  unsigned char* allocate_buffer(unsigned size) override { return new unsigned char[size > 0 ? size : 1]; }
  void free_buffer(unsigned char* buffer) override { delete[] buffer; }
  // Runs the frame without polling or adding local input, which are left to Step.
  bool advance_frame() override { return Simulate(); }
  bool on_event(const Event&) override { return true; }
  bool is_ready_to_start() override { return true; }

  bool Step() {
    backend->DoPoll();
    uint8_t input[2] = {uint8_t(_state.frame), 1};
    // A refused input leaves the frame unsimulated, so neither the game's count nor the backend's
    // is advanced by this step.
    if (backend->AddLocalInput(backend->LocalPlayer(), input, 2) != Ok) return false;
    return Simulate();
  }
  bool Simulate() {
    uint8_t inputs[kMaxPlayers * 2] = {};
    int flags = 0;
    if (backend->SyncInput(inputs, int(sizeof inputs), flags) != Ok) return false;
    for (uint8_t b : inputs) _state.mix = _state.mix * 31 + b;
    ++_state.frame;
    backend->IncrementFrame();
    return true;
  }
  // Set after the backend is built, because its constructor takes the game; Step and Simulate need
  // it.
  Peer2PeerBackend* backend = nullptr;

 private:
  State _state;
};

// memcpy reads the four bytes at any alignment, and the result can be any int32_t, negatives
// included.
int32_t I32(const uint8_t* p) {
  uint32_t v = 0;
  std::memcpy(&v, p, 4);
  return int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzClock clock;
  RollbackPlatform::SetClock(&clock);
  {
    Game game;
    Peer2PeerBackend backend(&game, 2, 0x5150, 0x0100007F, 9000, 0, false, data[0] & 1);
    backend.GetUdp().SetSocket(std::make_unique<NullSocket>());
    game.backend = &backend;
    UdpRelayProtocol::Event event;
    event.type = UdpRelayProtocol::Event::kConnected;
    // Bit 0 of the first byte goes to the constructor above and the next two bits give 1 to 4
    // seats: a byte of 6 gives 1 + 3 = 4.
    event.room_size = 1 + (data[0] >> 1) % 4;
    event.you = 0;
    event.start_frame = -1;
    event.active_players = 1;
    backend.OnUdpRelayProtocolEvent(event);
    UdpRelayProtocol::Event start;
    start.type = UdpRelayProtocol::Event::kStartGame;
    start.peers = 1;
    backend.OnUdpRelayProtocolEvent(start);
    backend.SetReportChecksum(true);
    size_t at = 1;
    // A record is r[0] to r[9]; a shorter remainder at the end is ignored.
    while (at + 10 <= size) {
      const uint8_t* r = data + at;
      at += 10;
      clock.ms += r[1];
      // 96 of the 256 values run frames and the rest make relay events. With r[2] = 10 there are 1
      // + 2 = 3 steps, and a step that fails does not stop the others.
      if (r[0] < 96) {
        for (int i = 0; i < 1 + r[2] % 8; ++i) game.Step();
        continue;
      }
      UdpRelayProtocol::Event e;
      e.type = UdpRelayProtocol::Event::Type(r[0] % 13);
      // With bit 7 of r[2] clear, the event's frame is this count plus a signed byte: at frame 20,
      // r[3] = 0xFB (-5) gives 15.
      const int current = backend.GetSync().GetFrameCount();
      // Frames near the game's, or anywhere.
      const int frame = (r[2] & 0x80) != 0 ? I32(r + 6) : current + int(int8_t(r[3]));
      e.frame = frame;
      e.start_frame = frame;
      // Fields are filled whatever the event type, and several share a byte: r[4] = 0xFF is player
      // -1 here but 255 for the room size.
      e.player = int(int8_t(r[4]));
      e.room_size = r[4];
      e.you = r[5];
      e.active_players = r[5];
      e.peers = r[5];
      e.src = int(int8_t(r[4]));
      e.dest = int(int8_t(r[5]));
      e.reason = r[5];
      e.generation = I32(r + 6);
      e.is_compressed = r[2] & 1;
      e.sequence = r[5];
      // The fill stops short of index kTextSize, which is the place of the terminator.
      std::memset(e.message, 'm', UdpRelayMsg::kTextSize);
      std::memset(e.content, 'c', UdpRelayMsg::kChatContentSize);
      // Data: a game state of the game's size, or of a fuzzed size.
      const size_t length = (r[2] & 0x40) != 0 ? size_t(r[5]) * 3 : sizeof(Game::State);
      // A fuzzed length runs from 0 to 765 bytes; the other choice gives the 8 bytes that
      // load_game_state accepts, all equal to r[3].
      e.data.assign(length, r[3]);
      backend.OnUdpRelayProtocolEvent(e);
    }
  }
  // The inner block has ended by now, so the backend and the game were destroyed while the clock
  // was still installed.
  RollbackPlatform::SetClock(nullptr);
  return 0;
}
