// The two local backends: the single player's OR-ed input, the start rules
// they share (manual start, preferences), chat, and the bounds of their
// fixed input buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Multiplayer/Session/Session.h"
#include "tests/Files/Multiplayer/Session/toy/ToyGame.h"

namespace {

using namespace rollback_session;

// Drives a Session started either as single player or as a sync test, with a toy game collecting
// the events it raises, and checks return codes, events and output buffers. Each case starts the
// session first, hands it inputs, preferences or chat, and calls idle where the game has to be
// running, since the start happens in that poll. Output arrays are filled with 0xEE beforehand, so
// a byte that was written can be told from one left alone. Reducing the events to their codes lets
// a case compare the whole history at once, so an extra or misplaced event fails too.
std::vector<int> Codes(const toy::ToyGame& game) {
  std::vector<int> codes;
  for (const Event& event : game.events) codes.push_back(event.code);
  return codes;
}

TEST(SinglePlayer, InputsOfAFrameAreOredAndClearedByTheAdvance) {
  Session session;
  toy::ToyGame game(session, 1, 1);
  ASSERT_EQ(session.start_singleplayer(&game, false, false), Ok);
  uint8_t one = 0x01, two = 0x02;
  EXPECT_EQ(session.add_local_input(0, &one, 1), StillSynchronizing);  // not running before the first poll
  EXPECT_EQ(session.get_last_confirmed_frame(), -1);

  // This poll performs the start: it raises GameRunning, and the same add_local_input that was
  // refused above is accepted after it.
  EXPECT_EQ(session.idle(), Ok);
  EXPECT_EQ(Codes(game), std::vector<int>{GameRunning});
  EXPECT_EQ(session.add_local_input(0, &one, 1), Ok);
  EXPECT_EQ(session.add_local_input(5, &two, 1), Ok);  // the queue is not looked at
  uint8_t values[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Starts at -1 so that the 0 checked below must have been written by the call.
  int flags = -1;
  EXPECT_EQ(session.synchronize_input(values, 4, flags), Ok);
  // 0x01 | 0x02 = 0x03. Keeping just the latest input would give 0x02, and dropping the one for
  // queue 5 would give 0x01.
  EXPECT_EQ(values[0], 0x03);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(flags, 0);

  EXPECT_EQ(session.advance_frame(), Ok);
  // One advance moves the confirmed frame from -1 to 0: there is no remote input to wait for.
  EXPECT_EQ(session.get_last_confirmed_frame(), 0);
  EXPECT_EQ(session.synchronize_input(values, 4, flags), Ok);
  // The array still held 0x03 from the call before, so a 0 here shows that the advance emptied the
  // gathered input.
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(session.idle(), Ok);
  EXPECT_EQ(game.events.size(), 1u);  // GameRunning once
}

TEST(SinglePlayer, OnlyPlayerOneAndTheLocalOperations) {
  Session session;
  toy::ToyGame game(session, 1, 1);
  ASSERT_EQ(session.start_singleplayer(&game, false, false), Ok);
  Player player;
  // Player numbers count from 1 and queues from 0, so player 1 must turn this -1 into 0.
  int queue = -1;
  player.player_num = 2;
  EXPECT_EQ(session.add_player(player, queue), BadPlayerNumber);
  player.player_num = 1;
  EXPECT_EQ(session.add_player(player, queue), Ok);
  EXPECT_EQ(queue, 0);
  char prefs[1] = {};
  NetworkStats stats;
  // The session calls run while this table is being filled, in row order, and the loop below
  // merely compares their results. A row therefore sees whatever state the rows before it left
  // behind.
  const struct {
    const char* name;
    int result;
    int expected;
  } cases[] = {
      {"set_frame_delay", session.set_frame_delay(3), Unsupported},
      {"set_disconnect_timeout", session.set_disconnect_timeout(1), Unsupported},
      {"set_disconnect_notify_start", session.set_disconnect_notify_start(1), Unsupported},
      {"set_report_checksum", session.set_report_checksum(true), Unsupported},
      {"use_random_input", session.use_random_input(true), Unsupported},
      {"set_player_prefs (queue)", session.set_player_prefs(prefs, 1, 0), Unsupported},
      {"set_extra_network_latency", session.set_extra_network_latency(5), Unsupported},
      {"sync_on_frame", session.sync_on_frame(true), Ok},
      {"disconnect_player", session.disconnect_player(0), Ok},
      {"get_network_stats", session.get_network_stats(0, stats), Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, c.expected);
  }
}

TEST(SinglePlayer, BytesPastTheInputBufferAreIgnored) {
  Session session;
  toy::ToyGame game(session, 1, 1);
  ASSERT_EQ(session.start_singleplayer(&game, false, false), Ok);
  session.idle();
  // 64 bytes go in and 30 are held: indices 0 to 29 come back as 0xFF, and 30 to 63 must be
  // overwritten with 0. The checks at 29 and 30 pin the exact border.
  std::vector<uint8_t> many(64, 0xFF);
  EXPECT_EQ(session.add_local_input(0, many.data(), int(many.size())), Ok);
  std::vector<uint8_t> out(64, 0xEE);
  int flags = 0;
  EXPECT_EQ(session.synchronize_input(out.data(), int(out.size()), flags), Ok);
  EXPECT_EQ(out[29], 0xFF);
  EXPECT_EQ(out[30], 0);  // zeros past the 30 bytes held
  EXPECT_EQ(out[63], 0);
  // The array has two bytes but the call is told one, so the second byte is a guard against
  // writing past the stated size.
  uint8_t small[2] = {0xEE, 0xEE};
  EXPECT_EQ(session.synchronize_input(small, 1, flags), Ok);  // copies only what fits
  EXPECT_EQ(small[1], 0xEE);
}

// Both local backends follow the same start rules.
void CheckStartRules(const char* which, bool synctest) {
  SCOPED_TRACE(which);
  // Hides the different start calls, so that the blocks below run unchanged against either
  // backend.
  const auto start = [&](Session& session, toy::ToyGame& game, bool manual, bool prefs) {
    return synctest ? session.start_synctest(&game, "toy", 2, 1, manual, prefs)
                    : session.start_singleplayer(&game, manual, prefs);
  };
  {
    // Preferences on: the start waits for them.
    Session session;
    toy::ToyGame game(session, 1, 1);
    ASSERT_EQ(start(session, game, false, true), Ok);
    EXPECT_EQ(session.idle(), Ok);
    EXPECT_TRUE(game.events.empty());
    // Refused because no preferences have been set yet. The same call succeeds further down, once
    // they have been.
    EXPECT_EQ(session.start_game(), NotAllowedNow);
    // 801 is one byte over the limit, and the 800 bytes below are exactly at it. The refused call
    // must raise nothing: the list of codes afterwards holds a single PreferencesSet.
    std::vector<char> huge(801, 'x');
    EXPECT_EQ(session.set_player_prefs(huge.data(), unsigned(huge.size())), PrefsTooLarge);
    char prefs[800];
    std::memset(prefs, 'p', sizeof prefs);
    EXPECT_EQ(session.set_player_prefs(prefs, 800), Ok);
    // The event is raised inside set_player_prefs itself, with no poll in between.
    ASSERT_EQ(Codes(game), std::vector<int>{PreferencesSet});
    EXPECT_EQ(game.events[0].player, 0);
    EXPECT_EQ(game.events[0].u.preferences.size, 800);
    // Index 799 is the last byte of the 800, so the data was not cut short.
    EXPECT_EQ(game.events[0].u.preferences.data[799], 'p');
    EXPECT_EQ(session.idle(), Ok);
    EXPECT_EQ(game.events.size(), 1u);  // still waiting for start_game
    EXPECT_EQ(session.start_game(), Ok);
    EXPECT_EQ(game.events.size(), 1u);  // the start comes with the next poll
    EXPECT_EQ(session.idle(), Ok);
    EXPECT_EQ(Codes(game), (std::vector<int>{PreferencesSet, GameRunning}));
    EXPECT_EQ(session.set_player_prefs(prefs, 4), NotAllowedNow);  // too late
  }
  {
    // Manual start without preferences: preferences are refused, start_game suffices.
    Session session;
    toy::ToyGame game(session, 1, 1);
    ASSERT_EQ(start(session, game, true, false), Ok);
    char prefs[4] = {};
    // The game has not started here, so this refusal comes from starting without preferences,
    // unlike the one above, which comes from being too late.
    EXPECT_EQ(session.set_player_prefs(prefs, 4), NotAllowedNow);
    EXPECT_EQ(session.idle(), Ok);
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ(session.start_game(), Ok);
    EXPECT_EQ(session.idle(), Ok);
    EXPECT_EQ(Codes(game), std::vector<int>{GameRunning});
  }
  {
    // Chat is raised locally, cut to 127 characters.
    Session session;
    toy::ToyGame game(session, 1, 1);
    ASSERT_EQ(start(session, game, false, false), Ok);
    const std::string text(300, 'c');
    // No poll has been made yet, so chat does not depend on the game running, and its event is
    // there as soon as the call returns.
    EXPECT_EQ(session.send_chat_message(text.c_str(), 3), Ok);
    ASSERT_EQ(Codes(game), std::vector<int>{ChatMessage});
    EXPECT_EQ(game.events[0].player, 0);
    EXPECT_EQ(game.events[0].u.chat.recipient, 3);
    // Building a string from the array stops at the first zero byte, so equality also shows that
    // the cut text is terminated: 300 characters in, 127 out.
    EXPECT_EQ(std::string(game.events[0].u.chat.text), std::string(127, 'c'));
  }
}

TEST(LocalBackends, StartWaitsForManualStartAndPreferences) {
  CheckStartRules("single player", false);
  CheckStartRules("sync test", true);
}

// Two players with two input bytes each, so a frame is four bytes with queue 0 first.
TEST(SyncTestBackend, QueuesAndBuffersAreChecked) {
  Session session;
  toy::ToyGame game(session, 2, 2);
  ASSERT_EQ(session.start_synctest(&game, "toy", 2, 2, false, true), Ok);
  char prefs[2] = {};
  EXPECT_EQ(session.set_player_prefs(prefs, 2, 1), Ok);
  EXPECT_EQ(game.events.back().player, 1);
  EXPECT_EQ(session.set_player_prefs(prefs, 2, 2), BadPlayerNumber);
  // Queue 1 alone has handed in preferences, and that is enough for the start to be accepted.
  ASSERT_EQ(session.start_game(), Ok);
  session.idle();
  // Turned off so that the exact bytes given below can be expected back.
  ASSERT_EQ(session.use_random_input(false), Ok);

  uint8_t bytes[5] = {0x01, 0x02, 0x03, 0x04, 0x05};
  // The valid queues are 0 and 1; 2 and -1 are the nearest numbers outside them.
  EXPECT_EQ(session.add_local_input(2, bytes, 2), BadPlayerNumber);
  EXPECT_EQ(session.add_local_input(-1, bytes, 2), BadPlayerNumber);
  EXPECT_EQ(session.add_local_input(1, bytes, 5), Ok);  // bytes past the input size are ignored
  // Passes the single byte 0x03. The first byte becomes 0x01 | 0x03 = 0x03, and the second keeps
  // 0x02 from the call before because this one does not reach it.
  EXPECT_EQ(session.add_local_input(1, bytes + 2, 1), Ok);
  uint8_t values[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  int flags = -1;
  EXPECT_EQ(session.synchronize_input(values, 6, flags), Ok);
  EXPECT_EQ(flags, 0);
  // Queue 0 was given nothing and reads 0, 0. Queue 1 follows at index 2 with 0x03, 0x02, and the
  // two bytes past the four of the frame are zeroed.
  EXPECT_EQ(std::vector<uint8_t>(values, values + 6), (std::vector<uint8_t>{0, 0, 0x03, 0x02, 0, 0}));
  uint8_t short_buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  // Three bytes cut queue 1's input in half; the fourth byte keeps its 0xEE.
  EXPECT_EQ(session.synchronize_input(short_buffer, 3, flags), Ok);  // only what fits
  EXPECT_EQ(std::vector<uint8_t>(short_buffer, short_buffer + 4), (std::vector<uint8_t>{0, 0, 0x03, 0xEE}));
}

}  // namespace
