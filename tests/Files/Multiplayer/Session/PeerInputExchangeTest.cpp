// The input half of the peer endpoint: a long stream between two endpoints
// over a bad in-memory network, and the exchange's edge cases against a
// hand-written far end (old frames, empty messages, generations, connect
// status, acknowledgements, messages that break the protocol, the bound of
// one message).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/InputCompression.h"
#include "Files/Multiplayer/Session/UdpProtocol.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"
#include "tests/Files/Multiplayer/Session/PeerFixture.h"

namespace {

using namespace rollback_session;
using rollback_test::BusImpairment;
using rollback_test::HasLine;
using rollback_test::LogCapture;
using rollback_test::MemoryBus;
using rollback_test::PeerWorld;
using rollback_test::SeededRandom;
using rollback_test::TestOwner;
using rollback_test::VirtualClock;
using PeerEvent = UdpProtocol::Event;

// The input's size is the number of bytes given, so a braced list sets content and size together.
// StreamInput builds on this with 2 bytes and the splitting case with 30.
GameInput MakeInput(int generation, int frame, std::vector<uint8_t> bytes) {
  GameInput input;
  input.init(bytes.data(), int(bytes.size()));
  input.generation = generation;
  input.frame = frame;
  return input;
}

// The changing 2-byte input of a frame in the streams.
GameInput StreamInput(int frame) {
  // Byte 0 moves on by 9 or 10 each frame and byte 1 holds for five frames, so neighbouring frames
  // differ and a shifted or repeated one shows up. Frame 10 gives 370 / 4 = 92 and 2 * 13 = 26;
  // frame 11 gives 101 and 26 again.
  return MakeInput(0, frame, {uint8_t((frame * 37 / 4) & 0xFF), uint8_t(((frame / 5) * 13) & 0xFF)});
}

bool HasLineStartingWith(const LogCapture& log, const std::string& start) {
  // rfind limited to position 0 is a prefix test. It serves log lines whose tail carries sequence
  // numbers or reasons that vary.
  for (const std::string& l : log.Lines())
    if (l.rfind(start, 0) == 0) return true;
  return false;
}

// An input message of the far end: `inputs` coded as a chain against `base`.
UdpMsg InputMessage(int generation, int start_frame, const std::vector<GameInput>& inputs, GameInput base,
                    int ack_generation = -1, int ack_frame = -1) {
  UdpMsg msg(UdpMsg::Input);
  msg.input.generation = generation;
  msg.input.start_frame = start_frame;
  msg.input.ack_generation = ack_generation;
  msg.input.ack_frame = ack_frame;
  // With no inputs, the size, the bits and num_bits stay as the constructor left them. The cases
  // use such a message to carry only acknowledgements, connect statuses or a disconnect request.
  if (!inputs.empty()) {
    msg.input.input_size = uint8_t(inputs[0].size);
    BitVectorWriter writer(msg.input.bits, 4095);
    for (const GameInput& input : inputs) {
      GameInputCompressor::EncodeGameInput(input, base, writer);
      // Each input is coded against the one before it, so the caller's base matters for the first
      // input only. That base has to equal what the receiver holds for start_frame - 1, or the
      // whole chain decodes wrong. The parameter is a copy, so the caller's object stays as it
      // was.
      base = input;
    }
    msg.input.num_bits = uint16_t(writer.Offset());
  }
  return msg;
}

// The inputs an endpoint's input message carries, decoded against `base`.
std::vector<GameInput> Decode(const UdpMsg& msg, GameInput base) {
  std::vector<GameInput> out;
  // The message has no frame count, so the count comes from walking the coded chain.
  const int count =
      GameInputCompressor::CheckInputChain(msg.input.bits, msg.input.num_bits, msg.input.input_size);
  // A negative count fails the case without leaving the function, as gtest's ASSERT macros need a
  // void return. The loop below then runs zero times and the result is empty.
  EXPECT_GE(count, 0);
  BitVectorReader reader(msg.input.bits, msg.input.num_bits);
  base.size = msg.input.input_size;
  for (int i = 0; i < count; i++) {
    // Decoding works in place: base goes in as the previous frame and comes out as this one, ready
    // to serve as the base of the next. Changing the order of these lines would break the chain.
    GameInputCompressor::DecodeGameInput(base, reader, true);
    base.generation = msg.input.generation;
    // Only the first frame number travels in the message; the others are counted up from it. A
    // start of 10 with three inputs gives 10, 11 and 12.
    base.frame = msg.input.start_frame + i;
    out.push_back(base);
  }
  return out;
}

// Keeps the order of arrival, so on an undelayed bus back() is the message sent last. The result
// holds copies and outlives the drained list.
std::vector<UdpMsg> InputMessages(const std::vector<UdpMsg>& all) {
  std::vector<UdpMsg> out;
  for (const UdpMsg& m : all)
    if (m.hdr.type == UdpMsg::Input) out.push_back(m);
  return out;
}

// --- Two endpoints, one stream each way ----------------------------------

struct Pair {
  // Member order matters: the clock and the random source install themselves in their
  // constructors, so they have to stand before the two endpoints that use them. Destruction runs
  // in reverse, so the endpoints go while both are still installed.
  VirtualClock clock;
  SeededRandom random{99};
  MemoryBus bus{2024};
  // The ports are crossed: what one endpoint sends from its own port is addressed to the port the
  // other listens on.
  TestOwner a{bus, 7001, 7002, 1};
  TestOwner b{bus, 7002, 7001, 0};

  void Pump(uint32_t ms) {
    // Time moves before either side polls, so both see the same instant. As a polls first, an
    // undelayed datagram it sends can reach b within the same call, while one from b waits for a's
    // next poll.
    clock.Advance(ms);
    a.Pump();
    b.Pump();
  }
  bool Synchronise() {
    a.endpoint.Synchronize();
    b.endpoint.Synchronize();
    // One side may be running before the other, so both are tested. The limit of 20000 virtual ms
    // leaves room for handshake messages lost on the way and turns a stuck handshake into a false
    // result instead of an endless loop.
    for (int i = 0; i < 20000 && !(a.endpoint.IsRunning() && b.endpoint.IsRunning()); i++) Pump(1);
    return a.endpoint.IsRunning() && b.endpoint.IsRunning();
  }
};

// Checks that `owner` received frames 0 to frames - 1 of the stream, each
// once and in order.
void ExpectWholeStream(const TestOwner& owner, int frames) {
  // next is both the frame expected and the number seen. For events 0, 1, 1 the third fails
  // because 2 was expected; a gap fails the same way.
  int next = 0;
  for (const PeerEvent& e : owner.events) {
    if (e.type != PeerEvent::Input) continue;
    ASSERT_EQ(e.input.frame, next);
    ASSERT_EQ(e.input.generation, 0);
    ASSERT_EQ(e.input.size, 2);
    const GameInput expected = StreamInput(next);
    ASSERT_EQ(e.input.bits[0], expected.bits[0]) << "frame " << next;
    ASSERT_EQ(e.input.bits[1], expected.bits[1]) << "frame " << next;
    next++;
  }
  // Catches a missing tail, which the loop can't see: a stream that ends at frame 9998 leaves next
  // at 9999 instead of 10000.
  EXPECT_EQ(next, frames);
}

// Both endpoints send `frames` inputs, one every 16 virtual ms, then keep
// polling until every input arrived and both pending queues drained.
void RunStreams(Pair& pair, int frames) {
  int sent = 0;
  int polls = 0;
  // Having received everything isn't enough. The last acknowledgements may still be on their way,
  // so both pending queues have to be empty as well.
  auto done = [&] {
    return sent == frames && pair.a.endpoint.LastReceivedFrame() == frames - 1 &&
           pair.b.endpoint.LastReceivedFrame() == frames - 1 && pair.a.endpoint.PendingOutput().empty() &&
           pair.b.endpoint.PendingOutput().empty();
  };
  // The limit grows with the stream and leaves ample time for resends after the last input. For
  // 10000 frames it is 180000 polls, of which the sending takes about 80000.
  for (; polls < frames * 8 + 100000 && !done(); polls++) {
    // Eight polls of 2 ms make the 16 ms between inputs. Both sides send the same content at the
    // same instant.
    if (polls % 8 == 0 && sent < frames) {
      pair.a.endpoint.SendInput(StreamInput(sent));
      pair.b.endpoint.SendInput(StreamInput(sent));
      sent++;
    }
    pair.Pump(2);
  }
  EXPECT_TRUE(done()) << "a got " << pair.a.endpoint.LastReceivedFrame() << " b got "
                      << pair.b.endpoint.LastReceivedFrame() << " a pending "
                      << pair.a.endpoint.PendingOutput().size() << " b pending "
                      << pair.b.endpoint.PendingOutput().size();
}

TEST(PeerInputStream, TenThousandFramesOverABadNetworkArriveOnceAndInOrder) {
  Pair pair;
  // The fields are loss, duplicate, reorder, delay and jitter. A datagram takes 20 to 40 ms, and a
  // reordered one up to 90 ms more. The impairment is set before the handshake, which therefore
  // has to survive it too.
  const BusImpairment bad = {0.20, 0.05, 0.10, 30, 10};
  pair.bus.Impair(7001, bad);
  pair.bus.Impair(7002, bad);
  ASSERT_TRUE(pair.Synchronise());
  RunStreams(pair, 10000);
  // The network was as bad as asked: about a fifth lost.
  EXPECT_GT(pair.bus.lost * 100, pair.bus.sent * 15);
  // The limits sit below the expected rates to leave room for chance. Duplication is rolled only
  // for the 80 % that survive loss, so about 4 % of the sends are doubled; reordering is rolled
  // for each copy, which comes to about 8.4 %.
  EXPECT_GT(pair.bus.duplicated * 100, pair.bus.sent * 3);
  EXPECT_GT(pair.bus.reordered * 100, pair.bus.sent * 5);
  ExpectWholeStream(pair.a, 10000);
  ExpectWholeStream(pair.b, 10000);
  EXPECT_TRUE(pair.a.Take(PeerEvent::Disconnected).empty());
}

// The bus itself is unimpaired here, so any delay or disorder comes from the endpoints' own
// sending. The variables are set before the pair is built and removed straight after, which keeps
// them out of later cases.
TEST(PeerInputStream, TheLatencyAndOutOfOrderHooksLoseNothing) {
  setenv("zelp_network_delay", "30", 1);
  setenv("zelp_oop_percent", "10", 1);
  LogCapture log;
  Pair pair;
  unsetenv("zelp_network_delay");
  unsetenv("zelp_oop_percent");
  // The variable is already gone at this point, so a value of 30 shows that the endpoint took it
  // over while the pair was being built.
  ASSERT_EQ(pair.a.endpoint.SendLatency(), 30);
  ASSERT_TRUE(pair.Synchronise());
  RunStreams(pair, 2000);
  ExpectWholeStream(pair.a, 2000);
  ExpectWholeStream(pair.b, 2000);
  // Without these lines a complete stream would prove little, as the hooks might not have fired at
  // all.
  EXPECT_TRUE(HasLineStartingWith(log, "creating rogue oop (seq: "));
  EXPECT_TRUE(HasLineStartingWith(log, "sending rogue oop!"));
  EXPECT_TRUE(HasLineStartingWith(log, "dropping out of order packet"));
}

// --- Edge cases against a hand-written far end ------------------------------

struct ExchangeRow {
  const char* what;
  // Runs against a fresh, synchronised world whose handshake events are cleared, with a log that
  // starts after the handshake.
  std::function<void(PeerWorld&, LogCapture&)> run;
};

// Local inputs 0 to 3, unacknowledged.
void PendFrames(PeerWorld& w, int first, int last, int generation = 0) {
  // Both ends of the range are included. The bytes depend on the frame alone, so frame 13 has the
  // same content in generation 0 and in generation 13. The inputs stay pending until the far end
  // acknowledges them.
  for (int f = first; f <= last; f++) {
    GameInput input = StreamInput(f);
    input.generation = generation;
    w.owner.endpoint.SendInput(input);
  }
}

std::vector<GameInput> Frames(int generation, int first, int last) {
  std::vector<GameInput> out;
  for (int f = first; f <= last; f++) {
    // The far end's inputs are shifted by three frames so that they differ from the local input of
    // the same number; mixing up the two directions would show. Frame 0 here carries the bytes of
    // stream frame 3, and its own number is set again below.
    GameInput input = StreamInput(f + 3);
    input.generation = generation;
    input.frame = f;
    out.push_back(input);
  }
  return out;
}

// Serves as the base for the first frame of a generation, which has no predecessor. The size has
// to match the inputs coded against it: 2 for the streams, 30 in the splitting case.
GameInput Zero(int size = 2) {
  GameInput zero;
  zero.init(nullptr, size);
  return zero;
}

void ExpectFrames(const PeerWorld& w, const std::vector<GameInput>& expected) {
  std::vector<GameInput> got;
  for (const PeerEvent& e : w.owner.events)
    if (e.type == PeerEvent::Input) got.push_back(e.input);
  // Stops here on a different count, since the loop below indexes both lists by the same position.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_EQ(got[i].generation, expected[i].generation);
    EXPECT_EQ(got[i].frame, expected[i].frame);
    EXPECT_TRUE(got[i].equal(expected[i], true)) << "frame " << got[i].frame;
  }
}

TEST(PeerInputExchange, EdgeCases) {
  const ExchangeRow rows[] = {
      {"a message whose frames are all old consumes its bits, raises nothing and still acknowledges",
       [](PeerWorld& w, LogCapture& log) {
         PendFrames(w, 0, 3);
         const std::vector<GameInput> first = Frames(0, 0, 5);
         w.peer.Send(InputMessage(0, 0, first, Zero()));
         w.Step();
         w.owner.events.clear();
         // Holds frames 2 to 4, all below the 5 already received. The message is coded against
         // frame 1, the one before its start, and acknowledges local frame 2, which leaves only
         // frame 3 of the four pending.
         const std::vector<GameInput> old(first.begin() + 2, first.begin() + 5);
         w.peer.Send(InputMessage(0, 2, old, first[1], 0, 2));
         w.Step();
         EXPECT_TRUE(w.owner.Take(PeerEvent::Input).empty());
         EXPECT_EQ(w.owner.endpoint.LastReceivedFrame(), 5);
         ASSERT_EQ(w.owner.endpoint.PendingOutput().size(), 1u);
         EXPECT_EQ(w.owner.endpoint.PendingOutput().front().frame, 3);
         EXPECT_TRUE(HasLine(log, "Skipping past frame:(0, 2) current is (0, 5).\n"));
         EXPECT_TRUE(HasLine(log, "Throwing away acked pending output frame (0, 2)\n"));
       }},
      {"num_bits 0 updates only the connect status and the acknowledgements",
       [](PeerWorld& w, LogCapture&) {
         PendFrames(w, 0, 3);
         // Acknowledges frame 1, so of the pending frames 0 to 3 the last two remain.
         UdpMsg msg = InputMessage(0, 0, {}, Zero(), 0, 1);
         msg.input.peer_connect_status[2] = ConnectStatus{false, 0, 33};
         w.peer.Send(msg);
         w.Step();
         EXPECT_TRUE(w.owner.Take(PeerEvent::Input).empty());
         EXPECT_EQ(w.owner.endpoint.LastReceivedFrame(), -1);
         int frame = 0;
         EXPECT_TRUE(w.owner.endpoint.GetPeerConnectStatus(2, &frame));
         EXPECT_EQ(frame, 33);
         EXPECT_EQ(w.owner.endpoint.PendingOutput().size(), 2u);
       }},
      {"a new generation restarts decoding from zero at start_frame - 1",
       [](PeerWorld& w, LogCapture&) {
         const std::vector<GameInput> old = Frames(0, 0, 5);
         w.peer.Send(InputMessage(0, 0, old, Zero()));
         w.Step();
         // Frames 6 and 7 of generation 0 never arrive.
         const std::vector<GameInput> next = Frames(8, 8, 10);
         // The jump from 5 to 8 would be refused within one generation. It is accepted here
         // because the generation is new, and the first frame is coded against zero because the
         // far end can't rely on frame 7 having arrived.
         w.peer.Send(InputMessage(8, 8, next, Zero()));
         w.Step();
         std::vector<GameInput> all = old;
         all.insert(all.end(), next.begin(), next.end());
         ExpectFrames(w, all);
       }},
      {"pending 10-15 of generation 0 and OnNewGeneration(13) keep 10-12; the walk stops at the new "
       "generation",
       [](PeerWorld& w, LogCapture& log) {
         PendFrames(w, 10, 15);
         w.owner.endpoint.OnNewGeneration(13);
         EXPECT_TRUE(HasLine(log, "Throwing away old generation pending output frame (0, 13)\n"));
         PendFrames(w, 13, 14, 13);
         // The second call must leave the inputs already queued for generation 13 alone, although
         // their frames are not below 13.
         w.owner.endpoint.OnNewGeneration(13);
         std::vector<int> frames;
         for (const GameInput& p : w.owner.endpoint.PendingOutput())
           frames.push_back(p.generation * 100 + p.frame);
         // Generation times 100 plus frame keeps equal frame numbers apart: frame 13 of generation
         // 13 reads 1313, while frame 10 of generation 0 reads 10.
         EXPECT_EQ(frames, (std::vector<int>{10, 11, 12, 1313, 1314}));
       }},
      {"a message carries only the older generation; the newer follows once it is acknowledged, coded from "
       "zero",
       [](PeerWorld& w, LogCapture&) {
         // Byte 0 alternates between FF and 00: a frame coded against zero
         // instead of its predecessor decodes wrong.
         auto alt = [](int generation, int f) {
           return MakeInput(generation, f, {uint8_t(f % 2 ? 0xFF : 0x00), uint8_t(f)});
         };
         for (int f = 0; f <= 15; f++) w.owner.endpoint.SendInput(alt(0, f));
         w.peer.Send(InputMessage(0, 0, {}, Zero(), 0, 9));  // acknowledges up to 9
         w.Step();
         // Drops 13 to 15 of generation 0, leaving 10 to 12 unacknowledged. The two inputs sent
         // next queue up behind them, so the pending list spans two generations.
         w.owner.endpoint.OnNewGeneration(13);
         for (int f = 13; f <= 14; f++) w.owner.endpoint.SendInput(alt(13, f));
         std::vector<UdpMsg> sent = InputMessages(w.peer.Drain());
         ASSERT_FALSE(sent.empty());
         // Refers into sent, so it must not be used once sent is assigned again further down.
         const UdpMsg& older = sent.back();
         EXPECT_EQ(older.input.generation, 0);
         EXPECT_EQ(older.input.start_frame, 10);
         // Coded against frame 9 as the far end holds it.
         const std::vector<GameInput> got = Decode(older, alt(0, 9));
         ASSERT_EQ(got.size(), 3u);
         for (const GameInput& g : got) EXPECT_TRUE(g.equal(alt(0, g.frame), true)) << g.frame;
         w.peer.Send(InputMessage(0, 0, {}, Zero(), 0, 12));
         w.Step(300);  // the resend
         sent = InputMessages(w.peer.Drain());
         ASSERT_FALSE(sent.empty());
         EXPECT_EQ(sent.back().input.generation, 13);
         EXPECT_EQ(sent.back().input.start_frame, 13);
         // The new generation's first frame is coded against zero.
         const std::vector<GameInput> newer = Decode(sent.back(), Zero());
         ASSERT_EQ(newer.size(), 2u);
         EXPECT_TRUE(newer[0].equal(alt(13, 13), true));
         EXPECT_TRUE(newer[1].equal(alt(13, 14), true));
       }},
      {"an acknowledgement of a newer generation empties pending_output",
       [](PeerWorld& w, LogCapture&) {
         PendFrames(w, 0, 5);
         UdpMsg ack(UdpMsg::InputAck);
         // Frame 0 alone would clear just one of the six pending inputs. The newer generation
         // outranks all of them, and the last acked input becomes frame 5, the last one dropped,
         // not the frame named here.
         ack.input_ack.ack_generation = 7;
         ack.input_ack.ack_frame = 0;
         w.peer.Send(ack);
         w.Step();
         EXPECT_TRUE(w.owner.endpoint.PendingOutput().empty());
         EXPECT_EQ(w.owner.endpoint.LastAckedInput().frame, 5);
       }},
      {"a remote disconnect bit is not taken while the local last_frame is below the join frame",
       [](PeerWorld& w, LogCapture&) {
         w.owner.join_frames[1] = 50;
         // The check looks at the last_frame held before the message is applied. The message with
         // 60 still finds 10, below the join frame 50, so its disconnect bit is ignored; the one
         // with 61 finds 60 and disconnects. The frame itself is taken each time.
         const int lastFrames[] = {10, 60, 61};
         const bool connected[] = {true, true, false};
         for (int i = 0; i < 3; i++) {
           UdpMsg msg = InputMessage(0, 0, {}, Zero());
           msg.input.peer_connect_status[1] = ConnectStatus{true, 0, lastFrames[i]};
           w.peer.Send(msg);
           w.Step();
           int frame = 0;
           EXPECT_EQ(w.owner.endpoint.GetPeerConnectStatus(1, &frame), connected[i]) << i;
           EXPECT_EQ(frame, lastFrames[i]);
         }
       }},
      {"a higher remote generation wins with a smaller last_frame",
       [](PeerWorld& w, LogCapture&) {
         struct Step {
           ConnectStatus remote;
           int last_frame;
         };
         // Generation 5 replaces 100 by 20. Within the same generation the smaller 10 is ignored
         // and 20 stays. An older generation with a larger last_frame still raises the value, to
         // 500.
         const Step steps[] = {
             {{false, 0, 100}, 100}, {{false, 5, 20}, 20}, {{false, 5, 10}, 20}, {{false, 2, 500}, 500}};
         for (const Step& s : steps) {
           UdpMsg msg = InputMessage(0, 0, {}, Zero());
           msg.input.peer_connect_status[3] = s.remote;
           w.peer.Send(msg);
           w.Step();
           int frame = 0;
           w.owner.endpoint.GetPeerConnectStatus(3, &frame);
           EXPECT_EQ(frame, s.last_frame);
         }
       }},
      {"SendInput below the start frame does nothing, time sync included",
       [](PeerWorld& w, LogCapture&) {
         // An advantage of 100 frames once frame 0 of the far end arrived.
         w.peer.Send(InputMessage(0, 0, Frames(0, 0, 0), Zero()));
         w.Step();
         w.owner.endpoint.SetLocalFrameDelay(100, 0);
         ASSERT_EQ(w.owner.endpoint.LocalFrameAdvantage(), 100);
         w.owner.endpoint.SetStartState(50);
         // Clears what was sent so far, so that the check below sees only what the ignored inputs
         // might have caused.
         w.peer.Drain();
         PendFrames(w, 0, 49);
         EXPECT_TRUE(w.owner.endpoint.PendingOutput().empty());
         EXPECT_TRUE(InputMessages(w.peer.Drain()).empty());
         EXPECT_EQ(w.owner.endpoint.RecommendFrameDelay(), 0);
         // With the same advantage, 40 accepted inputs raise the recommendation to 9. The 0 above
         // therefore comes from the ignored inputs and not from a missing advantage.
         PendFrames(w, 50, 89);
         EXPECT_EQ(w.owner.endpoint.PendingOutput().size(), 40u);
         EXPECT_EQ(w.owner.endpoint.RecommendFrameDelay(), 9);
       }},
      {"the disconnect request of the other side disconnects once and ignores its statuses",
       [](PeerWorld& w, LogCapture& log) {
         for (int i = 0; i < 2; i++) {
           UdpMsg msg = InputMessage(0, 0, {}, Zero());
           msg.input.disconnect_requested = true;
           msg.input.peer_connect_status[0] = ConnectStatus{true, 0, 40};
           w.peer.Send(msg);
           w.Step();
         }
         EXPECT_EQ(w.owner.Take(PeerEvent::Disconnected).size(), 1u);
         EXPECT_TRUE(HasLine(log, "Disconnecting endpoint on remote request.\n"));
         int frame = 0;
         EXPECT_TRUE(w.owner.endpoint.GetPeerConnectStatus(0, &frame));
         // Still connected and at -1: the status that came with the request, disconnected at 40,
         // was not applied.
         EXPECT_EQ(frame, -1);
       }},
      {"SendInputAck acknowledges the newest input received",
       [](PeerWorld& w, LogCapture&) {
         w.peer.Send(InputMessage(4, 4, Frames(4, 4, 6), Zero()));
         w.Step();
         // Removes earlier traffic, so the single message expected below is the explicit
         // acknowledgement. No step is needed before reading it, as an undelayed datagram is due
         // at once.
         w.peer.Drain();
         w.owner.endpoint.SendInputAck();
         const std::vector<UdpMsg> sent = w.peer.Drain();
         ASSERT_EQ(sent.size(), 1u);
         EXPECT_EQ(sent[0].hdr.type, UdpMsg::InputAck);
         EXPECT_EQ(sent[0].input_ack.ack_generation, 4);
         EXPECT_EQ(sent[0].input_ack.ack_frame, 6);
       }},
  };
  for (const ExchangeRow& row : rows) {
    SCOPED_TRACE(row.what);
    // Each world ends with its iteration. Its clock and random source are installed library-wide
    // and reset to null on destruction, so a second world alive at the same time would lose them
    // when the first one ends.
    PeerWorld w;
    w.Synchronise();
    w.owner.events.clear();
    LogCapture log;
    row.run(w, log);
  }
  // Not running: nothing is queued or sent.
  PeerWorld idle;
  GameInput input = StreamInput(0);
  idle.owner.endpoint.SendInput(input);
  EXPECT_TRUE(idle.owner.endpoint.PendingOutput().empty());
  EXPECT_TRUE(idle.peer.Drain().empty());
}

// A message that breaks the protocol is dropped whole: no frame, status or
// acknowledgement of it is taken, and it does not count as traffic.
TEST(PeerInputExchange, MessagesThatBreakTheProtocolAreDroppedWhole) {
  struct Row {
    const char* what;
    std::function<UdpMsg()> make;
  };
  const std::vector<GameInput> valid = Frames(0, 5, 6);
  // The rows acknowledge frame 8, which would clear four of the five pending inputs if it were
  // taken. Each breaks one rule: 4 lies below the start state 5, 9 skips past the expected 7, and
  // five frames from INT_MAX - 1 run past the largest int.
  const Row rows[] = {
      {"start frame before the connection's first frame",
       [] { return InputMessage(0, 4, Frames(0, 4, 6), Zero(), 0, 8); }},
      {"first frame beyond the last received + 1",
       [] { return InputMessage(0, 9, Frames(0, 9, 10), Zero(), 0, 8); }},
      {"an index past the input's size",
       [] {
         // Starts at 7, the frame expected next, so the header is acceptable and only the
         // hand-written bits can cause the rejection.
         UdpMsg msg = InputMessage(0, 7, {}, Zero(), 0, 8);
         msg.input.input_size = 2;
         BitVectorWriter w(msg.input.bits, 4095);
         w.Write(1, 1);  // changed
         w.Write(1, 2);  // bytes
         w.Write(1, 1);
         w.Write(5, 4);  // byte 5 of 2
         w.Write(0xAA, 8);
         w.Write(0, 1);
         msg.input.num_bits = uint16_t(w.Offset());
         return msg;
       }},
      {"bits that run out",
       [] {
         UdpMsg msg = InputMessage(0, 7, {MakeInput(0, 7, {0x12, 0x34})}, StreamInput(6), 0, 8);
         msg.input.num_bits = uint16_t(msg.input.num_bits - 3);
         return msg;
       }},
      {"frames past the last frame number",
       [] { return InputMessage(3, INT_MAX - 1, Frames(3, 0, 4), Zero(), 0, 8); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PeerWorld w;
    // These limits let the 800 ms of silence below pass the notice at 750 but stay well short of
    // the disconnect at 5000.
    w.owner.endpoint.SetDisconnectTimeout(5000);
    w.owner.endpoint.SetDisconnectNotifyStart(750);
    w.Synchronise();
    w.owner.endpoint.SetStartState(5);
    PendFrames(w, 5, 9);
    w.peer.Send(InputMessage(0, 5, valid, Zero()));
    w.Step();
    w.owner.events.clear();
    w.Step(800);  // interrupted: a handled message would resume
    ASSERT_EQ(w.owner.Take(PeerEvent::NetworkInterrupted).size(), 1u);
    LogCapture log;
    UdpMsg bad = row.make();
    // A status that would be visible if taken: slot 0 would turn disconnected at frame 77, where
    // the checks below expect connected at -1.
    bad.input.peer_connect_status[0] = ConnectStatus{true, 0, 77};
    w.peer.Send(bad);
    w.Step();
    EXPECT_TRUE(HasLineStartingWith(log, "Discarding input message: "));
    EXPECT_TRUE(w.owner.Take(PeerEvent::Input).empty());
    EXPECT_TRUE(w.owner.Take(PeerEvent::NetworkResumed).empty());
    EXPECT_EQ(w.owner.endpoint.PendingOutput().size(), 5u);
    EXPECT_EQ(w.owner.endpoint.LastReceivedFrame(), 6);
    int frame = 0;
    EXPECT_TRUE(w.owner.endpoint.GetPeerConnectStatus(0, &frame));
    EXPECT_EQ(frame, -1);
  }
}

// Inputs that need 4096 bits or more go out as many as fit below the bound;
// the rest follows as the far end acknowledges.
TEST(PeerInputExchange, PendingInputsBeyondOneMessageAreSplit) {
  PeerWorld w;
  w.Synchronise();
  // Each of the 30 bytes flips from one frame to the next, which leaves the coding against the
  // predecessor nothing to save. The 40 frames hold 9600 bits of content, well over one message.
  auto frame = [](int f) { return MakeInput(0, f, std::vector<uint8_t>(30, f % 2 ? 0xFF : 0x00)); };
  w.peer.Drain();  // what the first running poll sent
  for (int f = 0; f < 40; f++) w.owner.endpoint.SendInput(frame(f));
  std::vector<UdpMsg> sent = InputMessages(w.peer.Drain());
  // Each SendInput sends a message of its own, starting from the oldest unacknowledged frame. The
  // last one therefore starts at 0 and is as full as the bound allows.
  ASSERT_EQ(sent.size(), 40u);
  for (const UdpMsg& m : sent) EXPECT_LT(m.input.num_bits, UdpMsg::kMaxCompressedBits);
  // The newest frame the far end has, and so the base for the next message. It advances together
  // with next; if the two drifted apart, the following chain would decode wrong.
  GameInput held = Zero(30);
  int next = 0;
  for (int round = 0; round < 5 && next < 40; round++) {
    const UdpMsg& last = sent.back();
    ASSERT_EQ(last.input.start_frame, next);
    // Decode takes its base by value, so updating held inside the loop doesn't disturb the frames
    // being walked.
    for (const GameInput& g : Decode(last, held)) {
      if (g.frame != next) continue;
      EXPECT_TRUE(g.equal(frame(next), true)) << next;
      held = g;
      next++;
    }
    w.peer.Send(InputMessage(0, 0, {}, Zero(), 0, next - 1));
    w.Step(300);  // acknowledged, then the resend
    sent = InputMessages(w.peer.Drain());
    // After the last acknowledgement nothing is left to resend, so a message is required only
    // while frames are outstanding.
    if (next < 40) {
      ASSERT_FALSE(sent.empty());
    }
  }
  EXPECT_EQ(next, 40);
  EXPECT_TRUE(w.owner.endpoint.PendingOutput().empty());
}

}  // namespace
