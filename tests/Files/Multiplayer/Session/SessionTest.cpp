// The session's front door: what an empty session answers, closing, and
// replacing one backend by another; the poll loop the backends pump.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Files/Multiplayer/Session/Poll.h"
#include "Files/Multiplayer/Session/Session.h"
#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

namespace {

using namespace rollback_session;

// Each operation is wrapped in a lambda so that one loop can call them all on a session in which
// no backend was ever started, and hold each to the same answer.
TEST(Session, WithoutABackendEveryOperationAnswersNoSession) {
  Session session;
  Player player;
  player.player_num = 1;
  // 77 here and 5 in the statistics are marker values: the checks after the loop find them
  // unchanged only if no call wrote to its output arguments.
  int queue = 77, flags = 77;
  unsigned char bytes[8] = {};
  char prefs[4] = {};
  NetworkStats stats;
  stats.round_trip_ms = 5;
  // The lambdas capture the locals by reference and run only in the loop below, so every call
  // shares the same session, queue, flags and stats.
  const std::pair<const char*, std::function<int()>> cases[] = {
      {"add_player", [&] { return session.add_player(player, queue); }},
      {"add_local_input", [&] { return session.add_local_input(0, bytes, 1); }},
      {"synchronize_input", [&] { return session.synchronize_input(bytes, 8, flags); }},
      {"advance_frame", [&] { return session.advance_frame(); }},
      {"idle", [&] { return session.idle(); }},
      {"disconnect_player", [&] { return session.disconnect_player(0); }},
      {"get_network_stats", [&] { return session.get_network_stats(0, stats); }},
      {"set_frame_delay", [&] { return session.set_frame_delay(2); }},
      {"set_disconnect_timeout", [&] { return session.set_disconnect_timeout(100); }},
      {"set_disconnect_notify_start", [&] { return session.set_disconnect_notify_start(100); }},
      {"set_report_checksum", [&] { return session.set_report_checksum(true); }},
      {"use_random_input", [&] { return session.use_random_input(false); }},
      {"sync_on_frame", [&] { return session.sync_on_frame(true); }},
      {"start_game", [&] { return session.start_game(); }},
      {"send_chat_message", [&] { return session.send_chat_message("hi", -1); }},
      {"set_player_prefs", [&] { return session.set_player_prefs(prefs, 4); }},
      {"set_player_prefs (queue)", [&] { return session.set_player_prefs(prefs, 4, 0); }},
      {"set_extra_network_latency", [&] { return session.set_extra_network_latency(10); }},
      {"close", [&] { return session.close(); }},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    // EXPECT rather than ASSERT lets the loop go on after a wrong answer, so one run reports every
    // operation that fails, each under its traced name.
    EXPECT_EQ(call(), NoSession);
  }
  // This query stays out of the table because it returns a frame number, with -1 for none, and not
  // a result code.
  EXPECT_EQ(session.get_last_confirmed_frame(), -1);
  // Nothing was touched.
  EXPECT_EQ(queue, 77);
  EXPECT_EQ(flags, 77);
  EXPECT_EQ(stats.round_trip_ms, 5);
}

TEST(Session, CloseReleasesTheBackendOnce) {
  Session session;
  toy::ToyGame game(session, 2, 2);
  ASSERT_EQ(session.start_synctest(&game, "toy", 2, 2, false, false), Ok);
  // The frames make the backend hold saved states. Without the check that some buffers are live,
  // the zero after close would prove nothing.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(game.RunFrame());
  EXPECT_GT(game.live_buffers(), 0);
  EXPECT_EQ(session.close(), Ok);
  EXPECT_EQ(game.live_buffers(), 0);  // every saved state went back to the listener
  EXPECT_EQ(session.close(), NoSession);
  EXPECT_EQ(session.idle(), NoSession);
}

// Answers, from inside the first backend's tear-down, what the session holds then.
class TearDownProbe : public toy::ToyGame {
 public:
  TearDownProbe(Session& session) : ToyGame(session, 1, 1), _session(session) {}
  void free_buffer(unsigned char* buffer) override {
    // Only the first release is recorded, since later ones find the marker already replaced. The
    // call re-enters the session while a buffer is being released.
    if (idle_during_teardown == -100) idle_during_teardown = _session.idle();
    // The base class still has to release the buffer, or live_buffers() would not come back to
    // zero.
    ToyGame::free_buffer(buffer);
  }
  // -100 means no buffer has been released yet. If none ever is, the value stays and the test's
  // comparison with Ok fails.
  int idle_during_teardown = -100;

 private:
  Session& _session;
};

TEST(Session, ASecondStartDestroysTheFirstBackendAfterInstallingTheNewOne) {
  Session session;
  TearDownProbe first(session);
  ASSERT_EQ(session.start_synctest(&first, "toy", 1, 1, false, false), Ok);
  ASSERT_TRUE(first.RunFrame());
  ASSERT_GT(first.live_buffers(), 0);

  toy::ToyGame second(session, 1, 1);
  // There is no close() before this second start, so the start itself has to dispose of the first
  // backend. That calls back into `first`, which must still be alive here.
  ASSERT_EQ(session.start_singleplayer(&second, false, false), Ok);
  // The old backend's saved states were released while the new one already
  // answered: its poll ran and raised the game start on the new listener.
  EXPECT_EQ(first.idle_during_teardown, Ok);
  EXPECT_EQ(first.live_buffers(), 0);
  // The test never calls idle() itself, so the event comes from the probe's call. ASSERT on the
  // size protects the index below.
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].code, GameRunning);
  EXPECT_EQ(session.get_last_confirmed_frame(), -1);  // the single player's, not the sync test's 0
}

TEST(Session, AddPlayerGivesTheZeroBasedQueue) {
  Session session;
  toy::ToyGame game(session, 4, 1);
  ASSERT_EQ(session.start_synctest(&game, "toy", 4, 1, false, false), Ok);
  const struct {
    int player_num;
    int result;
    int queue;
  } cases[] = {{1, Ok, 0}, {4, Ok, 3}, {0, BadPlayerNumber, -1}, {5, BadPlayerNumber, -1}};
  // With four players the valid numbers are 1 to 4, so 4 gives queue 3, while 0 and 5 fall just
  // outside either end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.player_num);
    Player player;
    player.player_num = c.player_num;
    player.player_type = PlayerRemote;  // any type
    // Reset for each row, so a rejected number is seen to leave -1 and not a queue from the row
    // before.
    int queue = -1;
    EXPECT_EQ(session.add_player(player, queue), c.result);
    EXPECT_EQ(queue, c.queue);
  }
}

TEST(Session, IdleAnswersThePollAndLeavesTheStatisticsOfLocalBackendsAtZero) {
  Session session;
  toy::ToyGame game(session, 1, 1);
  ASSERT_EQ(session.start_singleplayer(&game, false, false), Ok);
  EXPECT_EQ(session.idle(), Ok);
  EXPECT_EQ(session.stats().rollback_frames, 0);
  EXPECT_EQ(session.stats().peer_count, 0);
  EXPECT_TRUE(session.stats().peers.empty());
}

}  // namespace

namespace {

using rollback_session::IPollSink;
using rollback_session::Poll;

// Appends its name to a string shared by all sinks, which turns the order of the calls into text
// that can be compared, then gives its fixed answer.
class Sink : public IPollSink {
 public:
  Sink(std::string& order, char name, bool answer) : _order(order), _name(name), _answer(answer) {}
  bool OnLoopPoll() override {
    _order += _name;
    return _answer;
  }

 private:
  std::string& _order;
  char _name;
  bool _answer;
};

TEST(Poll, PumpsEverySinkInOrderAndReportsOneThatWantsAttention) {
  std::string order;
  Sink a(order, 'a', true), b(order, 'b', false), c(order, 'c', true);
  Poll quiet;
  EXPECT_FALSE(quiet.Pump());  // no sinks
  quiet.RegisterLoop(&a);
  quiet.RegisterLoop(nullptr);  // skipped
  quiet.RegisterLoop(&c);
  // Pump's result is the reverse of the sinks' answers: a and c both answer true, so it reports
  // false.
  EXPECT_FALSE(quiet.Pump());
  EXPECT_EQ(order, "ac");

  // The sinks keep writing to this same string, so without the clear the next check would see
  // "acabc".
  order.clear();
  Poll busy;
  busy.RegisterLoop(&a);
  // The sink that answers false sits in the middle, so that c's turn after it shows the loop did
  // not stop early.
  busy.RegisterLoop(&b);
  busy.RegisterLoop(&c);
  EXPECT_TRUE(busy.Pump());
  EXPECT_EQ(order, "abc");  // every sink is pumped even after one answered false
}

}  // namespace
