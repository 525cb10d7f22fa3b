// The relay connection against a hand-driven relay on the in-memory bus:
// the ping handshake and its time-out, the request-info bytes, ordering of
// start-game, chat and preference events, the chat throttle, acknowledgement
// of everything reliable, the resend interval, and game states in slices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/UdpRelayProtocol.h"
#include "tests/Files/Multiplayer/Session/LogCapture.h"
#include "tests/Files/Multiplayer/Session/RelayLink.h"

namespace {

using namespace rollback_session;
using rollback_test::RelayLink;
using Ev = UdpRelayProtocol::Event;

// The echo a relay sends for a ping. The connection gets its round trip as the clock minus this
// time, so a test picks the round trip by how far it moves the clock before it sends a ping's own
// time back.
UdpRelayMsg Pong(uint64_t time) {
  UdpRelayMsg pong(UdpRelayMsg::Pong);
  pong.ping.time = time;
  return pong;
}

// Reads a little-endian 32-bit value straight from the datagram, so the byte layout is checked
// without UdpRelayMsg::Read. Each byte is widened before its shift, because a promoted int would
// shift a high byte into the sign bit. Nothing checks the bounds: the caller must know that at + 3
// is inside, as the size check of 49 does for offset 45.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(UdpRelayProtocol, ThreePongsThenTheRequestInfoThenRoomInfo) {
  RelayLink link;
  ASSERT_EQ(link.relay.SetPlayerToken("00112233-4455-6677-8899-AABBCCDDEEFF"), Ok);
  // A bad token afterwards keeps the good one.
  EXPECT_EQ(link.relay.SetPlayerToken("00112233-4455-6677-8899-AABBCCDDEEF"), BadPlayerToken);
  // The mean is (40 + 60 + 80) / 3 = 60, which differs from the last sample, so an average that
  // merely kept the newest round trip would fail.
  const uint32_t rtts[] = {40, 60, 80};
  for (uint32_t rtt : rtts) {
    // From the second round on, this one poll takes the pong sent at the end of the round before
    // and sends the next ping, hence exactly one datagram per round.
    link.Pump();
    auto sent = link.Drain();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].msg->hdr.type, UdpRelayMsg::Ping);
    // Pings go out with id 0 and the test never acknowledges them; the pong is their answer.
    EXPECT_EQ(sent[0].msg->hdr.message_id, 0u);
    EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingPong);
    link.clock.Advance(rtt);
    link.Send(Pong(sent[0].msg->ping.time));
  }
  // The poll that takes the third pong sends the request-info.
  EXPECT_TRUE(link.DrainOf(UdpRelayMsg::RequestInfo).empty());
  // No clock step here: the third pong was sent after the 80 ms had passed, so its round trip
  // stays 80.
  link.Pump();
  EXPECT_FLOAT_EQ(link.relay.AveragePing(), 60.0f);
  auto infos = link.DrainOf(UdpRelayMsg::RequestInfo);
  ASSERT_EQ(infos.size(), 1u);
  // The layout adds up to 49: a header of 16, session id 4, client data 8, token 16, one byte for
  // the preferences flag and 4 for the ping. That puts the token at 28, the flag at 44 and the
  // ping at 45.
  const std::vector<uint8_t>& bytes = infos[0].bytes;
  ASSERT_EQ(bytes.size(), 49u);
  EXPECT_EQ(U32At(bytes, 16), RelayLink::kSessionId);
  // The token's bytes follow the order of its hex digits. The first groups are not byte-swapped,
  // as they would be in a little-endian GUID structure.
  const uint8_t token[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(std::memcmp(bytes.data() + 28, token, 16), 0);
  EXPECT_EQ(bytes[44], 0);                   // no preferences
  EXPECT_EQ(int32_t(U32At(bytes, 45)), 60);  // the average round trip
  EXPECT_EQ(infos[0].msg->request_info.client_data, 0x1122334455667788);
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingRoomInfo);

  UdpRelayMsg info(UdpRelayMsg::ResponseInfo);
  info.response_info.room_size = 3;
  info.response_info.you = 2;
  info.response_info.start_frame = -1;
  info.response_info.active_players = 5;
  link.SendReliable(info);
  link.Pump();
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::RoomInfoReceived);
  auto events = link.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, Ev::kConnected);
  EXPECT_EQ(events[0].room_size, 3);
  EXPECT_EQ(events[0].you, 2);
  EXPECT_EQ(events[0].start_frame, -1);
  EXPECT_EQ(events[0].active_players, 5u);
  // Acknowledged, and the request-info, acknowledged in turn, is not resent.
  auto acks = link.DrainOf(UdpRelayMsg::MsgAck);
  ASSERT_EQ(acks.size(), 1u);
  // SendReliable numbers its messages from next_id and moves it on, so the message just sent
  // carries next_id - 1.
  EXPECT_EQ(acks[0].msg->msg_ack.message_id, link.next_id - 1);
  UdpRelayMsg ack(UdpRelayMsg::MsgAck);
  ack.msg_ack.message_id = infos[0].msg->hdr.message_id;
  link.Send(ack);
  link.Pump();
  // Zero also shows that the acknowledgement the connection sent for the room information does not
  // itself wait for one.
  EXPECT_EQ(link.relay.PendingReliable(), 0u);
  // A repeated room information is acknowledged and changes nothing.
  link.SendReliable(info);
  link.Pump();
  EXPECT_TRUE(link.Events().empty());
  EXPECT_EQ(link.DrainOf(UdpRelayMsg::MsgAck).size(), 1u);
  // Once connected a ping keeps the round trip current every second.
  link.clock.Advance(1001);
  link.Pump();
  EXPECT_EQ(link.DrainOf(UdpRelayMsg::Ping).size(), 1u);
}

// A ping times out strictly after 2000 ms. The time-out adds no sample to the average, yet the
// late answer does, since a round trip is worked out from the time inside the pong and not from
// the latest ping.
TEST(UdpRelayProtocol, ALatePongRestartsPingingAndStillCounts) {
  RelayLink link;
  link.Pump();
  auto first = link.DrainOf(UdpRelayMsg::Ping);
  ASSERT_EQ(first.size(), 1u);
  link.clock.Advance(2000);
  link.Pump();
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingPong);  // not beyond 2000 yet
  link.clock.Advance(1);
  // This poll finds the time-out and just falls back to Idle; the new ping needs another poll, so
  // the two states can be checked apart.
  link.Pump();
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::Idle);
  link.Pump();  // the phase starts over with a fresh ping
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingPong);
  ASSERT_EQ(link.DrainOf(UdpRelayMsg::Ping).size(), 1u);
  link.clock.Advance(9);
  // This echoes the first ping, sent 2000 + 1 + 9 = 2010 ms ago. Echoing the second one would give
  // 9.
  link.Send(Pong(first[0].msg->ping.time));
  link.Pump();
  EXPECT_FLOAT_EQ(link.relay.AveragePing(), 2010.0f);
  // An echo of a time the clock has not reached answers no ping: ignored
  // (taken as a round trip it would overflow the sum).
  for (uint64_t ahead : {uint64_t(link.clock.Ms()) + 1, uint64_t(0x80000000u) + link.clock.Ms()}) {
    // The two times lie 1 ms and 2^31 ms ahead. As unsigned 32-bit differences they would come out
    // as 4294967295 and 2147483648, so both ends of the "negative" half are tried.
    link.Send(Pong(ahead));
    link.Pump();
    EXPECT_FLOAT_EQ(link.relay.AveragePing(), 2010.0f) << ahead;
  }
}

// One step of a scripted arrival order. Chats have a sequence of their own, while start-game and
// preferences share one; both begin at 0 on a new connection.
struct Arrival {
  int type;  // UdpRelayMsg type: StartGame, ChatMsg or PlayerPrefs
  uint32_t sequence;
};

// Builds the message for one arrival. The sequence is repeated in the chat text and in the single
// preferences byte; anything that is neither a start nor a chat is built as preferences.
UdpRelayMsg Ordered(const Arrival& a) {
  UdpRelayMsg msg(UdpRelayMsg::Type(a.type));
  if (a.type == UdpRelayMsg::StartGame) {
    msg.start_game.sequence = a.sequence;
    msg.start_game.peers = 3;
  } else if (a.type == UdpRelayMsg::ChatMsg) {
    msg.chat_msg.sequence = a.sequence;
    std::snprintf(msg.chat_msg.content, sizeof msg.chat_msg.content, "chat %u", a.sequence);
  } else {
    msg.player_prefs.sequence = a.sequence;
    msg.player_prefs.length = 1;
    msg.player_prefs.data[0] = uint8_t(a.sequence);
  }
  return msg;
}

// Turns an event into a label such as "chat1", so a whole delivery order compares as a list of
// strings. Types other than start and chat read as "prefs", which is enough for the three kinds
// sent here.
std::string Describe(const Ev& e) {
  const char* kind = e.type == Ev::kStartGame ? "start" : e.type == Ev::kChatMsg ? "chat" : "prefs";
  return std::string(kind) + std::to_string(e.sequence);
}

// An event is delivered when its number is the next of its own count. The two counts still meet in
// one queue: in the fourth case prefs 3 is due after prefs 2, but chat 1 waits for chat 0 and
// holds it back. Numbers already delivered are dropped.
TEST(UdpRelayProtocol, OrderedEventsWaitForTheirTurn) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<std::string> delivered;
  };
  const int S = UdpRelayMsg::StartGame, C = UdpRelayMsg::ChatMsg, P = UdpRelayMsg::PlayerPrefs;
  const std::vector<Case> cases = {
      {"chat 1 and 2 wait for 0; a repeat of 1 is dropped",
       {{C, 1}, {C, 2}, {C, 0}, {C, 1}},
       {"chat0", "chat1", "chat2"}},
      {"start 3 after prefs 0 to 2 comes after them",
       {{P, 0}, {P, 1}, {P, 2}, {S, 3}},
       {"prefs0", "prefs1", "prefs2", "start3"}},
      {"start 3 before prefs 2 waits for it",
       {{P, 0}, {P, 1}, {S, 3}, {P, 2}},
       {"prefs0", "prefs1", "prefs2", "start3"}},
      {"a waiting chat 1 holds back prefs 3",
       {{P, 0}, {P, 1}, {P, 2}, {C, 1}, {P, 3}},
       {"prefs0", "prefs1", "prefs2"}},
      {"... until chat 0 arrives",
       {{P, 0}, {P, 1}, {P, 2}, {C, 1}, {P, 3}, {C, 0}},
       {"prefs0", "prefs1", "prefs2", "chat0", "chat1", "prefs3"}},
      {"repeated start and prefs are dropped",
       {{P, 0}, {P, 0}, {S, 1}, {S, 1}, {P, 0}},
       {"prefs0", "start1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh link, as the expected sequence numbers live as long as the
    // connection.
    RelayLink link;
    link.Connect();
    // Connecting leaves its own event and datagrams behind; both are thrown away so that the
    // counts below belong to the case alone.
    link.Events();
    link.Drain();
    for (const Arrival& a : c.arrivals) {
      link.SendReliable(Ordered(a));
      // Polling after each arrival makes the messages come in over separate polls, so a waiting
      // event has to survive from one poll to the next.
      link.Pump();
    }
    std::vector<std::string> got;
    for (const Ev& e : link.Events()) got.push_back(Describe(e));
    EXPECT_EQ(got, c.delivered);
    // Every one of them is acknowledged, repeats and waiting ones included.
    EXPECT_EQ(link.DrainOf(UdpRelayMsg::MsgAck).size(), c.arrivals.size());
  }
}

// The three messages are handed over at the same clock time. The loop then covers 20 steps of 10
// ms, twice the 100 ms the second chat has to wait, and the preferences must overtake that chat.
TEST(UdpRelayProtocol, ChatsLeaveAtLeast100msApartAndPrefsAreNotHeld) {
  RelayLink link(true);
  link.Connect();
  link.Drain();
  link.relay.SendChatMsg("first", -1);
  link.relay.SetPlayerPrefs("p", 1);
  link.relay.SendChatMsg("second", 1);
  std::vector<rollback_test::SentRelayMsg> seen;
  for (int i = 0; i < 20; ++i) {
    for (auto& sent : link.Drain()) {
      // A connected link pings on its own timer, and those pings would disturb the count of three.
      if (sent.msg->hdr.type == UdpRelayMsg::Ping) continue;
      // Acknowledge at once so that only first sendings are seen.
      UdpRelayMsg ack(UdpRelayMsg::MsgAck);
      ack.msg_ack.message_id = sent.msg->hdr.message_id;
      link.Send(ack);
      seen.push_back(std::move(sent));
    }
    link.clock.Advance(10);
    link.Pump();
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].msg->hdr.type, UdpRelayMsg::ChatMsg);
  EXPECT_EQ(seen[1].msg->hdr.type, UdpRelayMsg::PlayerPrefs);
  EXPECT_EQ(seen[1].at, seen[0].at);
  EXPECT_EQ(seen[2].msg->hdr.type, UdpRelayMsg::ChatMsg);
  EXPECT_STREQ(seen[2].msg->chat_msg.content, "second");
  // At least, not exactly: the clock moves in steps of 10 ms and a send can happen only in a poll.
  EXPECT_GE(seen[2].at - seen[0].at, 100u);
  EXPECT_EQ(seen[0].msg->chat_msg.src, -1);
  EXPECT_EQ(seen[2].msg->chat_msg.dest, 1);
  // Chat and preferences count separately; a start request shares the prefs count.
  EXPECT_EQ(seen[2].msg->chat_msg.sequence, 1u);
  EXPECT_EQ(seen[1].msg->player_prefs.sequence, 0u);
  // The preferences used number 0 of the shared count, so this request gets 1. The chats have used
  // 0 and 1, so a request drawn from their count would show 2. It is drained without a poll: the
  // call sends at once.
  link.relay.SendStartGameRequest(3);
  auto starts = link.DrainOf(UdpRelayMsg::StartGameRequest);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].msg->start_game.sequence, 1u);
  EXPECT_EQ(starts[0].msg->start_game.peers, 3u);
}

TEST(UdpRelayProtocol, UnacknowledgedMessagesAreResentOnAnIntervalNotEveryPoll) {
  struct Case {
    bool every_poll;
    // With resending on every poll it is 101: the first send plus one for each of the 100 polls.
    size_t expected_in_1000ms;
  };
  // 100 polls 10 ms apart: every 200 ms gives the first send and five resends.
  for (const Case& c : {Case{false, 6}, Case{true, 101}}) {
    SCOPED_TRACE(c.every_poll);
    RelayLink link;
    link.Connect();
    link.Drain();
    link.relay.SetResendEveryPoll(c.every_poll);
    link.relay.SendChecksumReport(60, 0xDEADBEEF);
    for (int i = 0; i < 100; ++i) {
      link.clock.Advance(10);
      link.Pump();
    }
    auto reports = link.DrainOf(UdpRelayMsg::ChecksumReport);
    EXPECT_EQ(reports.size(), c.expected_in_1000ms);
    EXPECT_EQ(reports[0].msg->checksum_report.frame, 60);
    EXPECT_EQ(reports[0].msg->checksum_report.checksum, 0xDEADBEEFu);
    // Acknowledging the id of the first copy settles the message, however many copies went out.
    UdpRelayMsg ack(UdpRelayMsg::MsgAck);
    ack.msg_ack.message_id = reports[0].msg->hdr.message_id;
    link.Send(ack);
    link.Pump();
    // A second is five resend intervals, so a message still pending would surely show up again.
    link.clock.Advance(1000);
    link.Pump();
    EXPECT_TRUE(link.DrainOf(UdpRelayMsg::ChecksumReport).empty());
    EXPECT_EQ(link.relay.PendingReliable(), 0u);
  }
}

// A slice holds up to 1000 bytes and the slice count travels in one byte, so 255 slices or 255000
// bytes is the limit. One byte more is refused as a whole, with nothing sent. An empty state is
// accepted and gives no slices.
TEST(UdpRelayProtocol, GameStatesGoOutInSlices) {
  struct Case {
    int size;
    bool accepted;
    std::vector<int> lengths;
  };
  std::vector<int> full(255, 1000);
  for (const Case& c : {Case{2500, true, {1000, 1000, 500}}, Case{1000, true, {1000}}, Case{0, true, {}},
                        Case{255000, true, full}, Case{255001, false, {}}}) {
    SCOPED_TRACE(c.size);
    RelayLink link;
    link.Connect();
    link.Drain();
    std::vector<uint8_t> state(size_t(c.size));
    // The i / 1000 term keeps the slices distinct. With i * 7 alone the pattern repeats every 256
    // bytes, and slice 32 would equal slice 0 because 32000 is a multiple of 256; a mixed-up slice
    // could then pass the comparison.
    for (size_t i = 0; i < state.size(); ++i) state[i] = uint8_t(i * 7 + i / 1000);
    EXPECT_EQ(link.relay.SendGameState(42, 7, state.data(), c.size, true), c.accepted);
    // No poll comes between: SendGameState puts out all its slices before it returns.
    auto slices = link.DrainOf(UdpRelayMsg::StateResponse);
    ASSERT_EQ(slices.size(), c.lengths.size());
    for (size_t i = 0; i < slices.size(); ++i) {
      const auto& s = slices[i].msg->state_response;
      EXPECT_EQ(int(s.length), c.lengths[i]);
      EXPECT_EQ(s.slice_index, i);
      EXPECT_EQ(s.slice_count, slices.size());
      EXPECT_EQ(s.frame, 42);
      EXPECT_EQ(s.generation, 7);
      EXPECT_EQ(s.is_compressed, 1);
      EXPECT_EQ(std::memcmp(s.data, state.data() + i * 1000, s.length), 0);
      // 31 is the header of 16 plus 15 for the flag, count and index bytes and the length, frame
      // and generation of 4 bytes each.
      EXPECT_EQ(slices[i].bytes.size(), 31u + s.length);
    }
  }
}

// Cuts one slice out of a state as a sender would: for 2500 bytes, index 2 gives the last 500. An
// index past the end is allowed and gives an empty slice, which the test of a bad index relies on.
UdpRelayMsg Slice(const std::vector<uint8_t>& state, int index, int count, int frame = 42) {
  UdpRelayMsg msg(UdpRelayMsg::StateResponse);
  const int offset = index * 1000;
  const int length = std::min(1000, int(state.size()) - offset);
  msg.state_response.is_compressed = 1;
  msg.state_response.slice_count = uint8_t(count);
  msg.state_response.slice_index = uint8_t(index);
  // Index 5 of 2500 bytes gives a length of -2500. Without the clamp it would turn into a claim of
  // over four billion bytes.
  msg.state_response.length = uint32_t(std::max(length, 0));
  msg.state_response.frame = frame;
  msg.state_response.generation = 9;
  if (length > 0) std::memcpy(msg.state_response.data, state.data() + offset, size_t(length));
  return msg;
}

// Slices may come in any order and more than once. In the first case three messages have arrived
// after 2, 0, 0 but slice 1 is still missing, so counting arrivals would finish too early with a
// hole in the data.
TEST(UdpRelayProtocol, ReceivedSlicesMakeOneGameState) {
  std::vector<uint8_t> state(2500);
  for (size_t i = 0; i < state.size(); ++i) state[i] = uint8_t(i * 13 + i / 1000);
  struct Case {
    const char* name;
    std::vector<UdpRelayMsg> arrivals;
    int events;
  };
  const std::vector<Case> cases = {
      {"2, 0, 0, 1", {Slice(state, 2, 3), Slice(state, 0, 3), Slice(state, 0, 3), Slice(state, 1, 3)}, 1},
      {"a slice of another frame is ignored",
       {Slice(state, 0, 3), Slice(state, 1, 3, 43), Slice(state, 2, 3), Slice(state, 1, 3)},
       1},
      {"an index beyond the count is ignored",
       {Slice(state, 0, 3), Slice(state, 5, 3), Slice(state, 2, 3), Slice(state, 1, 3)},
       1},
      {"nothing until the last slice", {Slice(state, 0, 3), Slice(state, 2, 3)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RelayLink link;
    link.Connect();
    link.Events();
    link.Drain();
    for (const UdpRelayMsg& msg : c.arrivals) {
      link.SendReliable(msg);
      link.Pump();
    }
    // Acknowledging is separate from using: repeated and ignored slices are acknowledged too, or
    // the relay would have to keep resending them.
    EXPECT_EQ(link.DrainOf(UdpRelayMsg::MsgAck).size(), c.arrivals.size());
    auto events = link.Events();
    ASSERT_EQ(int(events.size()), c.events);
    if (c.events == 0) continue;
    EXPECT_EQ(events[0].type, Ev::kGameState);
    EXPECT_EQ(events[0].frame, 42);
    EXPECT_EQ(events[0].generation, 9);
    EXPECT_EQ(events[0].is_compressed, 1);
    EXPECT_EQ(events[0].data, state);
    // The one state of this connection is complete: a repeat adds nothing.
    link.SendReliable(Slice(state, 1, 3));
    link.Pump();
    EXPECT_TRUE(link.Events().empty());
  }
}

TEST(UdpRelayProtocol, ReceivedMessagesBecomeEvents) {
  RelayLink link;
  link.Connect();
  link.Events();
  link.Drain();
  UdpRelayMsg end(UdpRelayMsg::EndGame);
  std::memset(end.end_game.message, 'x',
              UdpRelayMsg::kTextSize);  // fills its area: no terminator on the wire
  UdpRelayMsg drop(UdpRelayMsg::DropPlayer);
  drop.drop_player.player = 2;
  UdpRelayMsg join(UdpRelayMsg::JoinPlayer);
  join.join_player.player = 3;
  join.join_player.frame = 600;
  UdpRelayMsg request(UdpRelayMsg::StateRequested);
  request.frame.frame = -1;
  // One poll takes all five messages, and their events keep the order of arrival.
  for (const UdpRelayMsg& msg : {end, drop, join, request}) link.SendReliable(msg);
  // A repeat of a drop gives a second event (no duplicate detection by id).
  link.Send(drop);
  link.Pump();
  auto events = link.Events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].type, Ev::kEndGame);
  // The text filled its area on the wire without a terminator, so this length shows that one was
  // added after it on receipt.
  EXPECT_EQ(std::strlen(events[0].message), size_t(UdpRelayMsg::kTextSize));
  EXPECT_EQ(events[1].type, Ev::kDropPlayer);
  EXPECT_EQ(events[1].player, 2);
  EXPECT_EQ(events[2].type, Ev::kJoinPlayer);
  EXPECT_EQ(events[2].player, 3);
  EXPECT_EQ(events[2].frame, 600);
  EXPECT_EQ(events[3].type, Ev::kStateRequest);
  EXPECT_EQ(events[3].frame, -1);
  EXPECT_EQ(events[4].type, Ev::kDropPlayer);
  EXPECT_STREQ(GetEventName(events[3]), "kStateRequest");
}

// Reasons 2, 3 and 5 are plain rejections, 4 and 6 have events of their own, and the other values
// tried, 200 among them, fall back to kGameFull.
TEST(UdpRelayProtocol, RejectionReasonsMapToEvents) {
  struct Case {
    uint8_t reason;
    Ev::Type type;
  };
  for (const Case& c :
       {Case{2, Ev::kConnectionRejected}, Case{3, Ev::kConnectionRejected}, Case{5, Ev::kConnectionRejected},
        Case{4, Ev::kNotSupportedProtocolVersion}, Case{6, Ev::kHighLatency}, Case{0, Ev::kGameFull},
        Case{1, Ev::kGameFull}, Case{200, Ev::kGameFull}}) {
    SCOPED_TRACE(int(c.reason));
    RelayLink waiting;
    // The handshake is played by hand because Connect would go on to the room information, and a
    // rejection has to arrive while that is still awaited. The clock stands still, so the round
    // trips are 0 ms.
    for (int i = 0; i < 3; ++i) {
      waiting.Pump();
      auto pings = waiting.DrainOf(UdpRelayMsg::Ping);
      ASSERT_EQ(pings.size(), 1u);
      waiting.Send(Pong(pings[0].msg->ping.time));
    }
    waiting.Pump();
    ASSERT_EQ(waiting.relay.CurrentState(), UdpRelayProtocol::AwaitingRoomInfo);
    UdpRelayMsg rejected(UdpRelayMsg::ConnectionRejected);
    rejected.connection_rejected.reason = c.reason;
    std::strcpy(rejected.connection_rejected.message, "version 9 needed");
    waiting.SendReliable(rejected);
    waiting.Pump();
    // A rejection ends the wait in the same state as an acceptance, so the state alone does not
    // tell them apart; the event does.
    EXPECT_EQ(waiting.relay.CurrentState(), UdpRelayProtocol::RoomInfoReceived);
    auto events = waiting.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.type);
    if (c.type == Ev::kNotSupportedProtocolVersion) {
      EXPECT_EQ(events[0].reason, 4);
      EXPECT_STREQ(events[0].message, "version 9 needed");
    }
  }
}

TEST(UdpRelayProtocol, UnknownTypesAreAcknowledgedAndLogged) {
  struct Case {
    uint8_t type;
    const char* line;  // null: no unknown-type line
  };
  for (const Case& c :
       {Case{19, "Unknown UdpRelayMsg type: 19.\n"}, Case{0, "Unknown UdpRelayMsg type: 0.\n"},
        Case{255, "Unknown UdpRelayMsg type: 255.\n"}, Case{UdpRelayMsg::FrameReport, nullptr}}) {
    SCOPED_TRACE(int(c.type));
    RelayLink link;
    link.Connect();
    link.Events();
    link.Drain();
    rollback_test::LogCapture log;
    UdpRelayMsg msg(UdpRelayMsg::Type(c.type));
    // Set as a raw byte, since 255 and 19 are no types of the enumeration.
    msg.hdr.type = c.type;
    msg.hdr.message_id = 77;
    link.Send(msg);
    link.Pump();
    auto acks = link.DrainOf(UdpRelayMsg::MsgAck);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].msg->msg_ack.message_id, 77u);
    EXPECT_TRUE(link.Events().empty());
    bool logged = false;
    for (const std::string& line : log.Lines()) logged = logged || (c.line != nullptr && line == c.line);
    EXPECT_EQ(logged, c.line != nullptr) << log.All();
  }
}

TEST(UdpRelayProtocol, OnlyTheRelaysAddressIsHeard) {
  RelayLink link;
  link.Pump();
  auto pings = link.DrainOf(UdpRelayMsg::Ping);
  ASSERT_EQ(pings.size(), 1u);
  // A pong from another port is not the relay's: it is refused.
  link.Send(Pong(pings[0].msg->ping.time), RelayLink::kRelayPort + 1);
  link.Pump();
  // The refused pong leaves the first ping unanswered.
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingPong);
  link.Send(Pong(pings[0].msg->ping.time));
  link.Pump();
  EXPECT_EQ(link.relay.CurrentState(), UdpRelayProtocol::AwaitingPong);  // answered, then pinged again
  // The state reads the same before and after the accepted pong, so the fresh ping is the proof
  // that it counted. Exactly one also shows that the refused pong started none.
  EXPECT_EQ(link.DrainOf(UdpRelayMsg::Ping).size(), 1u);
}

TEST(UdpRelayProtocol, ExtraLatencyHoldsReceivedMessagesBack) {
  RelayLink link;
  link.Connect();
  link.Events();
  // Set after connecting, so the handshake is not delayed.
  link.relay.SetExtraLatency(300);
  UdpRelayMsg drop(UdpRelayMsg::DropPlayer);
  link.SendReliable(drop);
  link.Pump();
  EXPECT_TRUE(link.Events().empty());
  // The bound works out to 1198 / 3, a little over 399, so after 400 ms the message is due
  // whatever delay was drawn.
  link.clock.Advance(400);  // at most (300 + 299) * 2 / 3
  link.Pump();
  EXPECT_EQ(link.Events().size(), 1u);
}

}  // namespace
