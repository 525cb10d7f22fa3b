// The session's events as the listener hands them on: each code's console
// line, its change to the game record and the rollback event (other 78) with
// its parameter struct; and whether the game may start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/InputDefinition.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/Session/SessionTypes.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Multiplayer/RollbackGame.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

using namespace Rollback;
using rollback_session::Event;
using Strings = std::vector<std::string>;

// Sets up a two-player session seen from player 0, with player 1 as the joined remote player most
// events are about.
class SessionEvents : public RollbackGame {
 protected:
  void SetUp() override {
    RollbackGame::SetUp();
    MakeDefaultInputDefinition();
    MultiplayerVars& vars = multiplayerVars;
    vars.num_players = 2;
    vars.player_id = 0;
    vars.session_type = kSyncTest;
    vars.player_info[1].name = "player 1";
    vars.player_info[1].status = "JOINED";
  }
  // Fills in only the code and the player; a test writes the part of the union that its code uses.
  static Event EventOf(int code, int player) {
    Event event;
    event.code = code;
    event.player = player;
    return event;
  }
};

// Runs one table row per event through the listener. Rows share the game record and run in order,
// so what one row leaves behind, such as the player count, is still there for the next.
TEST_F(SessionEvents, EveryCodeLogsChangesTheRecordAndRaisesTheRollbackEvent) {
  // A second unit is needed because the disconnect row destroys the avatar, and later rows still
  // need a receiver for their events.
  Make(kUnit);  // receives the rollback events
  CInstance* avatar = Make(kUnit, 5, 5);
  // The id is copied out because the object is destroyed partway through the table.
  const int avatarId = avatar->i_id;
  // fill prepares the event, and sometimes the record, before the call; check looks at the record
  // afterwards. members must match the event's parameters exactly.
  const struct {
    const char* name;
    std::function<void(Event&)> fill;
    const char* line;  // null: none
    Strings members;
    std::function<void()> check;
  } cases[] = {
      {"connected to a player with an object",
       [](Event&) { multiplayerVars.player_instances[1] = 123; },
       "Connected to player 1.\n",
       {"player_id=1"},
       [] { EXPECT_EQ(multiplayerVars.player_instances.at(1), -1); }},
      {"synchronizing, first of four",
       [](Event& e) {
         // Step 1 of 4 is logged as 25%.
         e.u.synchronizing.count = 1;
         e.u.synchronizing.total = 4;
       },
       "Synchronizing with player 1, progress: 25%\n",
       {"count=1", "player_id=1", "total=4"},
       [] {}},
      {"synchronizing, later steps are not logged",
       [](Event& e) {
         // The event is still raised with its parameters; only the console stays silent.
         e.u.synchronizing.count = 2;
         e.u.synchronizing.total = 4;
       },
       nullptr,
       {"count=2", "player_id=1", "total=4"},
       [] {}},
      {"synchronized", [](Event&) {}, "Synchronized with player 1.\n", {"player_id=1"}, [] {}},
      {"disconnected, its object destroyed",
       [avatarId](Event&) { multiplayerVars.player_instances[1] = avatarId; },
       "Disconnected from player 1.\n",
       {"player_id=1"},
       [avatarId] {
         // The map entry must be gone, not merely reset to -1 as it is after a connect.
         EXPECT_EQ(multiplayerVars.player_instances.count(1), 0u);
         EXPECT_EQ(multiplayerVars.player_info.at(1).status, "DISCONNECTED");
         EXPECT_NE(std::find(Trace().begin(), Trace().end(), "destroy #" + std::to_string(avatarId)),
                   Trace().end());
       }},
      {"interrupted",
       [](Event& e) { e.u.connection_interrupted.timeout_ms = 750; },
       "Connection to player 1 interrupted, timeout: 750\n",
       {"player_id=1", "timeout=750"},
       [] { EXPECT_EQ(multiplayerVars.player_info.at(1).status, "INTERRUPTED"); }},
      {"resumed",
       [](Event&) {},
       "Connection to player 1 resumed.\n",
       {"player_id=1"},
       [] { EXPECT_EQ(multiplayerVars.player_info.at(1).status, "RESUMED"); }},
      {"game full",
       [](Event&) {},
       "Game is full!\n",
       {},
       [] { EXPECT_TRUE(multiplayerVars.leave_requested); }},
      {"player assigned",
       [](Event& e) {
         e.u.player_assigned.num_players = 3;
         // A start frame of -1 marks an ordinary start, so late_joined stays false; the next row
         // uses 30 to get the opposite.
         e.u.player_assigned.start_frame = -1;
       },
       "Server says you are player 1 of total 3 players.\n",
       {"num_players=3", "player_id=1"},
       [] {
         // The event names player 1, so the local id moves from 0 to 1.
         EXPECT_EQ(multiplayerVars.player_id, 1);
         EXPECT_EQ(multiplayerVars.num_players, 3);
         EXPECT_TRUE(multiplayerVars.connected);
         EXPECT_FALSE(multiplayerVars.late_joined);
         // The input storage must follow the new player count.
         EXPECT_EQ(player_input.size(), 3u);
       }},
      {"player assigned late",
       [](Event& e) {
         e.u.player_assigned.num_players = 2;
         // Becomes the current frame and marks the player as a late joiner.
         e.u.player_assigned.start_frame = 30;
       },
       "Server says you are player 1 of total 2 players.\n",
       {"num_players=2", "player_id=1"},
       [] {
         EXPECT_EQ(multiplayerVars.current_frame, 30);
         EXPECT_TRUE(multiplayerVars.late_joined);
       }},
      {"client version",
       [](Event&) {},
       "Client version unsupported\n",
       {},
       [] { EXPECT_TRUE(multiplayerVars.leave_requested); }},
      {"protocol version",
       [](Event& e) { std::strcpy(e.u.protocol_unsupported.text, "v9"); },
       "Unsupported protocol version. Error: v9\n",
       {},
       [] { EXPECT_TRUE(multiplayerVars.leave_requested); }},
      {"game ended",
       [](Event& e) {
         // Switched on first, so that finding it off afterwards shows the handler did it.
         g_enableManagedObjects = true;
         std::strcpy(e.u.game_ended.text, "host left");
       },
       "The game has ended. Error: host left\n",
       {},
       [] {
         EXPECT_FALSE(g_enableManagedObjects);
         EXPECT_TRUE(multiplayerVars.leave_requested);
         EXPECT_FALSE(multiplayerVars.game_running);
       }},
      {"chat to everyone",
       [](Event& e) {
         // Recipient -1 is logged as "everyone", while the script parameter keeps the raw -1.
         e.u.chat.recipient = -1;
         std::strcpy(e.u.chat.text, "hi");
       },
       "Received chat message from player 1 to everyone: \"hi\".\n",
       {"from=1", "message=\"hi\"", "to=-1"},
       [] {}},
      {"chat to one",
       [](Event& e) {
         e.u.chat.recipient = 0;
         std::strcpy(e.u.chat.text, "psst");
       },
       "Received chat message from player 1 to 0: \"psst\".\n",
       {"from=1", "message=\"psst\"", "to=0"},
       [] {}},
      {"preferences",
       [](Event& e) {
         // Three bytes without a terminator, so the stored size and a memcmp are what count.
         e.u.preferences.size = 3;
         std::memcpy(e.u.preferences.data, "abc", 3);
       },
       "Preferences set for player 1.\n",
       {"player_id=1", "preferences=undefined"},
       [] {
         // at() throws when the entry is missing, which fails the test instead of creating an
         // empty preference.
         const PlayerPref& pref = multiplayerVars.player_prefs.at(1);
         EXPECT_TRUE(pref.valid);
         EXPECT_EQ(pref.size, 3u);
         EXPECT_EQ(std::memcmp(pref.data, "abc", 3), 0);
       }},
      {"latency",
       [](Event&) {},
       "Latency too high, not allowed to join game.\n",
       {},
       [] { EXPECT_TRUE(multiplayerVars.leave_requested); }},
      {"player joined",
       [](Event&) {},
       "Player 1 joined the game.\n",
       {},
       [] { EXPECT_EQ(multiplayerVars.player_instances.count(1), 0u) << "no player object yet"; }},
  };
  // Pairs with cases by position. The repeated codes 1001, 1009 and 1013 are the ones with two
  // variants in the table.
  const int codes[] = {1000, 1001, 1001, 1002, 1004, 1006, 1007, 1008, 1009,
                       1009, 1010, 1011, 1012, 1013, 1013, 1014, 1015, 1016};
  // Catches a row added to one array only; the order still has to be kept by hand.
  static_assert(std::size(codes) == std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    // Reset for every row, so a leave request or a stopped game can only come from the event under
    // test.
    multiplayerVars.leave_requested = false;
    multiplayerVars.game_running = true;
    Raised().clear();
    Event event = EventOf(codes[i], 1);
    c.fill(event);
    // Created inside the loop so that each row is checked against its own output.
    runner_test::ConsoleCapture console;
    EXPECT_TRUE(kzSessionListener.on_event(event));
    if (c.line != nullptr) {
      EXPECT_TRUE(console.Has(c.line)) << console.Text();
    } else {
      EXPECT_EQ(console.Text(), "");
    }
    // An assertion, not an expectation, because back() on an empty list would be undefined.
    ASSERT_FALSE(Raised().empty()) << "one per unit in the room";
    EXPECT_EQ(Raised().back().subtype, kRollbackEvent);
    EXPECT_EQ(Raised().back().id, codes[i]);
    EXPECT_EQ(multiplayerVars.event_id, codes[i]);
    EXPECT_EQ(Raised().back().members, c.members);
    c.check();
  }
  // An unrecognized code is still passed to the script, with its number and no parameters.
  Raised().clear();
  Event unknown = EventOf(2000, 0);
  kzSessionListener.on_event(unknown);
  ASSERT_FALSE(Raised().empty());
  EXPECT_EQ(Raised().back().id, 2000);
  EXPECT_TRUE(Raised().back().members.empty());
}

// Covers the one event here that raises nothing for scripts, first for a normal start and then for
// a late joiner.
TEST_F(SessionEvents, GameRunningStartsTheGameWithoutAScriptEvent) {
  CInstance* unit = Make(kUnit);
  unit->i_imageindex = 3;
  // The stored seed differs from the running one, so a seed of 0 afterwards shows that the start
  // reseeded the generator.
  multiplayerVars.random_seed = 0;
  InitRandom(99);
  Raised().clear();
  runner_test::ConsoleCapture console;
  kzSessionListener.on_event(EventOf(rollback_session::GameRunning, 0));
  EXPECT_TRUE(console.Has("Game is running! You are player 0.\n"));
  EXPECT_TRUE(Raised().empty());
  EXPECT_TRUE(multiplayerVars.game_running);
  // One entry for each of the two players, with -1 because no object exists yet.
  EXPECT_EQ(multiplayerVars.player_instances, (std::map<int32_t, int32_t>{{0, -1}, {1, -1}}));
  EXPECT_EQ(player_input.size(), 2u);
  EXPECT_EQ(unit->i_imageindex, 0);
  EXPECT_EQ(g_nRandSeed, 0u);

  // A late joiner keeps its random state and images.
  multiplayerVars.game_running = false;
  // The first start left image 0 and seed 0, so both are set to 3 and 99 again; finding them
  // unchanged shows the start skipped its resets.
  multiplayerVars.late_joined = true;
  unit->i_imageindex = 3;
  InitRandom(99);
  kzSessionListener.on_event(EventOf(rollback_session::GameRunning, 0));
  EXPECT_EQ(unit->i_imageindex, 3);
  EXPECT_EQ(g_nRandSeed, 99u);
  EXPECT_TRUE(Raised().empty());
}

// The pairs are player and player count: no players at all, a count of 5, player 3 of 2, and a
// negative player.
TEST_F(SessionEvents, PlayerAssignedOutsideTheGamesRangeIsIgnored) {
  for (const auto& [player, players] : std::vector<std::pair<int, int>>{{0, 0}, {0, 5}, {3, 2}, {-1, 2}}) {
    SCOPED_TRACE(players);
    Event event = EventOf(rollback_session::PlayerAssigned, player);
    event.u.player_assigned.num_players = players;
    event.u.player_assigned.start_frame = -1;
    runner_test::ConsoleCapture console;
    kzSessionListener.on_event(event);
    EXPECT_TRUE(console.Has("Player assignment ignored")) << console.Text();
    // Still the fixture's value, so a refused assignment leaves no partial change behind.
    EXPECT_EQ(multiplayerVars.num_players, 2);
    EXPECT_FALSE(multiplayerVars.connected);
  }
}

// Builds up the record step by step, so each expectation differs from the one before by a single
// condition.
TEST_F(SessionEvents, ReadinessNeedsEveryListedPlayersAvatarSprite) {
  // Left exactly as added, in contrast to the second sprite, which gets a size of 32 by 1.
  const int small = Sprite_AddEmpty();
  const int big = Sprite_AddEmpty();
  Sprite_Data(big)->i_width = 32;
  Sprite_Data(big)->i_height = 1;
  MultiplayerVars& vars = multiplayerVars;
  // The fixture lists player 1, so the records are emptied first.
  vars.player_info.clear();
  EXPECT_TRUE(kzSessionListener.is_ready_to_start()) << "no players listed";
  vars.player_instances = {{0, -1}, {1, -1}};
  EXPECT_FALSE(kzSessionListener.is_ready_to_start()) << "no records";
  vars.player_info[0].avatar_sprite = big;
  EXPECT_FALSE(kzSessionListener.is_ready_to_start()) << "player 1 has no record";
  const struct {
    // Kept at 64 bits for the last case: 1 << 40 has all low 32 bits zero, so narrowing it would
    // turn an invalid sprite into index 0.
    int64_t sprite;
    bool ready;
  } cases[] = {{big, true}, {small, false}, {-1, false}, {9999, false}, {int64_t(1) << 40, false}};
  // Player 0 keeps the usable sprite throughout, so the answer depends on player 1 alone.
  for (const auto& c : cases) {
    vars.player_info[1].avatar_sprite = c.sprite;
    EXPECT_EQ(kzSessionListener.is_ready_to_start(), c.ready) << c.sprite;
  }
  // Player 1 still has the unusable sprite of the last case, so only the running game can make
  // this true.
  vars.game_running = true;
  EXPECT_TRUE(kzSessionListener.is_ready_to_start());
  // Two drops for the two sprites added above, so the table is left as it was found.
  Sprite_DropLast();
  Sprite_DropLast();
}

}  // namespace
}  // namespace rollback_test
