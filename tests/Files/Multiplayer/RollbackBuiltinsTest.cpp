// The rollback built-ins and variables as scripts call them: registration,
// game creation and its refusals, configuration closed after creation, the
// reads of a running game, command-line parameters, preferences, and the
// player objects the game makes.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/QJRandom.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/Multiplayer/OnlineTestStart.h"
#include "Files/Function/Multiplayer/RollbackBuiltins.h"
#include "Files/GameFlow/RoomCommands.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Instance/Room.h"
#include "Files/Multiplayer/FrameStep.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/PlayerPrefs.h"
#include "Files/Multiplayer/Players.h"
#include "Files/Multiplayer/RollbackListener.h"
#include "Files/Multiplayer/SavedState.h"
#include "Files/Multiplayer/Session/Session.h"
#include "Files/Multiplayer/Session/UdpSocket.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteAdd.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Code/ValueTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"
#include "tests/Files/Multiplayer/RollbackGame.h"
#include "tests/Files/Multiplayer/Session/relay/TestRelay.h"
#include "tests/common/ConsoleCapture.h"

namespace rollback_test {
namespace {

using namespace Rollback;
using Strings = std::vector<std::string>;

RValue Num(double n) {
  RValue value;
  RValue_SetReal(&value, n);
  return value;
}
RValue Truth(bool b) {
  RValue value;
  RValue_SetBool(&value, b);
  return value;
}
// Made undefined first so that QJCreateString is given a defined value to overwrite.
RValue Str(const std::string& text) {
  RValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text.c_str());
  return value;
}

// A missing value or one of another kind gives "<not text>", which keeps it apart from a real
// empty text in the comparisons.
std::string TextOf(const RValue* value) {
  if (value == nullptr || value->Kind() != VALUE_STRING) return "<not text>";
  const char* text = RValue_StringText(value);
  return text != nullptr ? text : "";
}

// The command line as start-up keeps it, program path first.
void SetParameters(const Strings& parameters) {
  // An empty list still leaves one argument, the program, so SetParameters({}) means a command
  // line without parameters.
  std::vector<const char*> pointers = {"runner"};
  for (const std::string& p : parameters) pointers.push_back(p.c_str());
  File_SetArguments(static_cast<int>(pointers.size()), pointers.data());
}

// A stand-in for the surface layer's placeholder drawing: a 64 x 64 image.
int SquarePlaceholder(int slot) {
  // 64 * 64 pixels of four bytes, 16384 in all, every byte 0xFF. The tests recognise the
  // placeholder by its size.
  std::vector<uint8_t> pixels(64 * 64 * 4, 0xFF);
  Sprite_Data(slot)->LoadFromData(pixels.data(), 64, 64, 1, false, false, false, 0, 0, true);
  return slot;
}

// The rollback variables as start-up registers them, served by the group.
void RegisterVariables() {
  // Registers only when the name can't be found, since each test's set-up comes through here; the
  // install step is repeated every time.
  if (Variable_BuiltIn_Find("rollback_current_frame") < 0) InitMultiplayerVariables();
  InstallMultiplayerVariables();
}

// Runs built-ins through the function table as a script call would, with a managed instance as the
// caller. Arguments and results go into m_kept, so tests can look into returned objects without
// freeing them.
class RollbackBuiltins : public RollbackGame {
 protected:
  void SetUp() override {
    // The base goes first, because the room it sets up is needed by Make at the end.
    RollbackGame::SetUp();
    RegisterVariables();
    // Looked up first, because the registration test finishes with FINALIZE_Code_Function and the
    // table may or may not be filled when this runs.
    if (Function_FindBuiltin("rollback_create_game") < 0) InitMultiplayerFunctions();
    Sprite_SetPlaceholderMaker(SquarePlaceholder);
    // The sprite count before the test; TearDown drops sprites from the end until it is reached
    // again.
    m_sprites = Sprite_Number();
    SetParameters({});
    api_env = prod_api_env;
    frontend_env = prod_fe_env;
    g_fSuppressErrors = false;
    m_caller = Make(kUnit);
  }
  void TearDown() override {
    // The kept values are freed before the base tears the game down, while what they refer to
    // still has its surroundings.
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    Sprite_SetPlaceholderMaker(nullptr);
    // The avatar sprites the players' records made.
    while (Sprite_Number() > m_sprites) Sprite_DropLast();
    SetParameters({});
    g_fSuppressErrors = false;
    ScriptErrors_Reset();
    RollbackGame::TearDown();
  }

  // Calls the built-in as `self` (the managed caller unless given); the
  // result is kept until the test ends.
  const RValue& Call(const char* name, std::vector<RValue> args = {}, CInstance* self = nullptr) {
    // Arguments are kept as well as the result, so a test can pass fresh values inline and leave
    // their release to TearDown.
    for (const RValue& value : args) m_kept.push_back(value);
    RValue result;
    RValue_SetUndefined(&result);
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    if (index >= 0) {
      // The built-in runs with g_pFunction pointing at its own entry. The old value is put back on
      // both ways out, since refusals leave the built-in as exceptions.
      RFunction* saved = g_pFunction;
      g_pFunction = &the_functions[index];
      CInstance* caller = self != nullptr ? self : m_caller;
      try {
        the_functions[index].f_routine(result, caller, caller, static_cast<int>(args.size()), args.data());
      } catch (...) {
        // Without this, a refused call would leave g_pFunction on its entry for whatever runs
        // next, and a result already begun would never be freed.
        g_pFunction = saved;
        m_kept.push_back(result);
        throw;
      }
      g_pFunction = saved;
    }
    m_kept.push_back(result);
    // The reference points into a vector, so the next Call or Variable may move it. Read what is
    // needed first, or keep a pointer to something inside the returned object.
    return m_kept.back();
  }
  // Gives the message of the error the call raised, or an empty text when it raised none, so
  // comparing with "" checks that a call is accepted.
  std::string ErrorOfCall(const char* name, std::vector<RValue> args = {}, CInstance* self = nullptr) {
    return ErrorOf([&] { Call(name, std::move(args), self); });
  }
  // The built-in variable's value, kept until the test ends.
  const RValue& Variable(const char* name) {
    RValue value;
    RValue_SetUndefined(&value);
    const int id = Variable_BuiltIn_Find(name);
    EXPECT_GE(id, 0) << name;
    // Reads through the registered getter, as index 0 of the caller. An unknown name records a
    // failure and yields undefined.
    if (id >= 0) builtin_variables[id].f_get(m_caller, 0, &value);
    m_kept.push_back(value);
    return m_kept.back();
  }
  // Frames until the game runs (at most 10).
  void RunUntilRunning() {
    // The limit makes a game that never starts fail the test instead of hanging it.
    for (int i = 0; i < 10 && !multiplayerVars.game_running; ++i) Frame();
    // A failed ASSERT ends only this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(multiplayerVars.game_running);
  }
  // The living instances of the object in the room, in room order.
  static std::vector<CInstance*> InstancesOf(int object) {
    std::vector<CInstance*> found;
    // A destroyed instance can still be linked in the active list until it is removed, so the flag
    // is checked as well as the object.
    for (CInstance* i = Run_Room->m_Active.first(); i != nullptr; i = i->m_pRoomNext)
      if (i->i_objindex == object && !i->Is(INSTANCE_DESTROYED)) found.push_back(i);
    return found;
  }
  static std::string Text(CInstance* instance, const char* name) {
    return TextOf(AsObject(instance)->FindValue(name));
  }

  // The managed instance used as self and other when a test names no caller. It is of object
  // kUnit, which tests that count units must allow for.
  CInstance* m_caller = nullptr;
  int m_sprites = 0;
  std::vector<RValue> m_kept;
};

// A plain test without the game fixture: it needs only the tables, which it clears before and
// after so that the list holds nothing but this registration.
TEST(RollbackRegistration, RegistersTheListedNamesInOrderAndServesTheVariablesReadOnly) {
  RegisterVariables();
  FINALIZE_Code_Function();
  InitMultiplayerFunctions();
  // Compares the whole list in order, so a missing, added or moved name fails.
  EXPECT_EQ(RegisteredNames(), ReadNameList("multiplayer_names.txt"));
  FINALIZE_Code_Function();
  for (const char* name : {"rollback_current_frame", "rollback_confirmed_frame", "rollback_event_id",
                           "rollback_event_param", "rollback_game_running", "rollback_api_server"}) {
    SCOPED_TRACE(name);
    const int id = Variable_BuiltIn_Find(name);
    ASSERT_GE(id, 0);
    EXPECT_NE(builtin_variables[id].f_get, nullptr);
    // Read-only is stated twice in a table entry, by the missing setter and by the flag, and both
    // are checked.
    EXPECT_EQ(builtin_variables[id].f_set, nullptr);
    EXPECT_FALSE(builtin_variables[id].f_canset);
  }
}

// Runs accepted and refused calls through the same checks. The session, the created flag, the seed
// guard and the managed-objects flag must all change together or all stay as they were.
TEST_F(RollbackBuiltins, CreateGameMakesTheAskedKindOrRefusesBeforeChangingAnything) {
  struct Case {
    const char* what;
    std::vector<double> args;  // the second, when given, is the sync-test flag
    std::string error;
    std::string line;
    int32_t sessionType;
    bool inRollback;
  };
  // A single argument means a sync test. With the flag given as false, one player gets single
  // player, while two would need an online game and are refused.
  const Case cases[] = {
      {"two players, sync test by default",
       {2},
       "",
       "Starting in local synctest mode, all events will fire twice.\n",
       kSyncTest,
       true},
      {"one player without sync test", {1, 0}, "", "Starting in single player mode.\n", kSinglePlayer, false},
      {"two players online",
       {2, 0},
       "Multiplayer rollback is only supported in the pomelox target.",
       "",
       kNoSession,
       false},
      {"no players",
       {0},
       "rollback_create_game, number of players set to 0 but must be in the range 1 to 4.",
       "",
       kNoSession,
       false},
      {"five players",
       {5},
       "rollback_create_game, number of players set to 5 but must be in the range 1 to 4.",
       "",
       kNoSession,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from open configuration and cleared flags; after an accepted case, a
    // refused one could otherwise not show that it left them alone.
    MultiplayerVars_ResetAll();
    SetInRollbackMultiplayer(false);
    g_enableManagedObjects = false;
    g_randomSeedGuard = false;
    std::vector<RValue> args = {Num(c.args[0])};
    // The flag is passed only when the case has one, so the first case really tests the default.
    if (c.args.size() > 1) args.push_back(Truth(c.args[1] != 0));
    runner_test::ConsoleCapture console;
    EXPECT_EQ(ErrorOfCall("rollback_create_game", args), c.error);
    EXPECT_EQ(multiplayerVars.session_type, c.sessionType);
    EXPECT_EQ(GetInRollbackMultiplayer(), c.inRollback);
    // An expected error text stands for a refusal, so this one value gives the expected state of
    // the globals below.
    const bool made = c.error.empty();
    if (made) {
      EXPECT_TRUE(console.Has(c.line)) << console.Text();
      EXPECT_EQ(multiplayerVars.num_players, static_cast<int>(c.args[0]));
      EXPECT_EQ(multiplayerVars.player_id, 0);
      EXPECT_EQ(static_cast<int>(multiplayerVars.player_info.size()), static_cast<int>(c.args[0]));
    }
    // A refused call leaves the configuration open and seeding allowed.
    EXPECT_EQ(multiplayer != nullptr, made);
    EXPECT_EQ(multiplayerVars.game_created, made);
    EXPECT_EQ(g_randomSeedGuard, made);
    EXPECT_EQ(g_enableManagedObjects, made);
    EXPECT_FALSE(console.Has("unmanaged instance")) << "called from a managed instance";
    if (!made) {
      // This call is refused once a game has been created, so its success shows that the
      // configuration is still open.
      EXPECT_EQ(ErrorOfCall("rollback_use_manual_start"), "");
    }
    // Ends the case's game, because the next rollback_create_game would be refused while one
    // exists.
    reset_game_state();
  }
}

TEST_F(RollbackBuiltins, ASecondGameIsRefusedWhileOneExists) {
  Call("rollback_create_game", {Num(2)});
  rollback_session::Session* first = multiplayer;
  RunUntilRunning();
  // Asks for a different kind and number of players than the running game has, so a refusal that
  // came too late would show in the type or the count.
  EXPECT_EQ(ErrorOfCall("rollback_create_game", {Num(1), Truth(false)}),
            "rollback_create_game cannot create a game while one exists; call rollback_leave_game first.");
  EXPECT_EQ(multiplayer, first);
  EXPECT_EQ(multiplayerVars.session_type, kSyncTest);
  EXPECT_EQ(multiplayerVars.num_players, 2);
  EXPECT_TRUE(multiplayerVars.game_running);
  // Once the leave has torn the game down, a new one may start.
  Call("rollback_leave_game", {Num(0)});
  // The leave is carried out by the next frame. Without this frame the session would still exist
  // and the call below would be refused.
  Frame();
  EXPECT_EQ(ErrorOfCall("rollback_create_game", {Num(1), Truth(false)}), "");
  EXPECT_EQ(multiplayerVars.session_type, kSinglePlayer);
}

TEST_F(RollbackBuiltins, AnInputDefinitionTooLargeForTheSessionIsRefused) {
  // 241 keys take 31 bytes; the session holds 30 per player.
  QJObjectBase* keys = AllocateGenericObject();
  // The keys are packed as bits: 240 would fill 30 bytes exactly, and the 241st starts a
  // thirty-first.
  for (int code = 1; code <= 241; ++code)
    keys->Add(("key" + std::to_string(code)).c_str(), code, MEMBER_DEFAULT);
  RValue definition;
  RValue_SetObject(&definition, keys);
  Call("rollback_define_input", {definition});
  EXPECT_EQ(ErrorOfCall("rollback_create_game", {Num(2)}),
            "rollback_create_game, the input definition takes 31 bytes per player but must take 1 to 30.");
  // The size is checked before anything is created: no session, no created flag, no seed guard.
  EXPECT_EQ(multiplayer, nullptr);
  EXPECT_FALSE(multiplayerVars.game_created);
  EXPECT_FALSE(g_randomSeedGuard);
}

TEST_F(RollbackBuiltins, CreateGameFromAnUnmanagedInstanceWarns) {
  CInstance* plain = Make(kPlain);
  runner_test::ConsoleCapture console;
  Call("rollback_create_game", {Num(2)}, plain);
  EXPECT_TRUE(console.Has("Warning: Function rollback_create_game is called from an unmanaged instance.\n"));
  // The warning doesn't stop the call; the sync test is made all the same.
  EXPECT_EQ(multiplayerVars.session_type, kSyncTest);
}

// Joining isn't possible here and returns false, yet it counts as the end of configuration just as
// creating a game does.
TEST_F(RollbackBuiltins, JoinGameClosesTheConfigurationWithoutASession) {
  runner_test::ConsoleCapture console;
  const RValue& result = Call("rollback_join_game", {Num(0)});
  EXPECT_EQ(result.Kind(), VALUE_BOOL);
  EXPECT_EQ(result.val, 0);
  EXPECT_TRUE(console.Has("Warning: You can only join multiplayer games in the pomelox target.\n"));
  EXPECT_EQ(multiplayer, nullptr);
  EXPECT_TRUE(g_randomSeedGuard);
  // Late join is refused although there is no session, so the closing doesn't depend on
  // `multiplayer`.
  EXPECT_NE(ErrorOfCall("rollback_use_late_join"), "");
}

// Goes through the calls that set up a game and expects the same refusal from each, with its own
// name in front.
TEST_F(RollbackBuiltins, ConfigurationCallsAfterCreationAreRefused) {
  RValue definition;
  QJObjectBase* def = AllocateGenericObject();
  def->Add("fire", 32, MEMBER_DEFAULT);
  RValue_SetObject(&definition, def);
  Call("rollback_define_player", {Num(kUnit)});
  Call("rollback_create_game", {Num(2)});
  // Holds kUnit. The refused call with kKeeper must not have replaced it.
  const int before = multiplayerVars.player_object;
  struct Case {
    const char* name;
    std::vector<RValue> args;
  };
  const Case cases[] = {
      {"rollback_use_manual_start", {}},       {"rollback_use_late_join", {}},
      {"rollback_use_player_prefs", {}},       {"rollback_define_player", {Num(kKeeper)}},
      {"rollback_define_input", {definition}}, {"rollback_define_mock_input", {Num(1), definition}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOfCall(c.name, c.args),
              std::string(c.name) + " must be called before rollback_create_game and rollback_join_game.");
  }
  EXPECT_EQ(multiplayerVars.player_object, before);
  EXPECT_FALSE(multiplayerVars.use_manual_start);
  EXPECT_FALSE(multiplayerVars.use_player_prefs);
  // Naming the object already defined is allowed.
  EXPECT_EQ(ErrorOfCall("rollback_define_player", {Num(kUnit)}), "");
}

// Two conditions are tested in order: the game must be running, and the player must be known, from
// the argument or from the caller's own player_id.
TEST_F(RollbackBuiltins, ReadsBeforeTheGameRunsAndWithoutAPlayerAreRefused) {
  Call("rollback_create_game", {Num(2)});
  EXPECT_EQ(ErrorOfCall("rollback_get_input", {Num(0)}),
            "Do not read player input before the game has started. Call to rollback_get_input().");
  EXPECT_EQ(ErrorOfCall("rollback_get_info", {Num(0)}),
            "Do not read player info before the game has started. Call to rollback_get_info().");
  // From here on the first condition is met, so the same calls fail for the other reason.
  RunUntilRunning();
  // The caller is not a player object: it has no player_id.
  EXPECT_EQ(ErrorOfCall("rollback_get_input"),
            "Could not find player_id on this instance, you need to pass it in to rollback_get_input().");
  EXPECT_EQ(ErrorOfCall("rollback_get_info"),
            "Could not find player_id on this instance, you need to pass it in to rollback_get_info().");
  // With its own player_id the caller reads its player.
  AsObject(m_caller)->Add("player_id", 1, MEMBER_DEFAULT);
  // Read completely before the next Call, which may move the kept values.
  const RValue& info = Call("rollback_get_info");
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  EXPECT_EQ(TextOf(info.pObj->FindValue("player_name")), "player 1");
  const RValue& input = Call("rollback_get_input");
  ASSERT_EQ(input.Kind(), VALUE_OBJECT);
  // The test defines no input, so this key has to come from the default definition.
  EXPECT_NE(input.pObj->FindValue("left"), nullptr);
}

// Preferences have a narrow window: rollback_use_player_prefs has to come first, and the game must
// not be running yet.
TEST_F(RollbackBuiltins, PreferenceCallsRefuseWithoutPrefsAndOnceRunning) {
  EXPECT_EQ(ErrorOfCall("rollback_set_player_prefs", {Num(1)}),
            "rollback_use_player_prefs must be called before rollback_set_player_prefs.");
  EXPECT_EQ(ErrorOfCall("rollback_get_player_prefs", {Num(0)}),
            "rollback_use_player_prefs must be called before rollback_get_player_prefs.");
  Call("rollback_use_player_prefs", {Num(1)});
  Call("rollback_create_game", {Num(2)});
  // A game with preferences waits for the script's start.
  Frame();
  // Creating the game isn't enough when preferences are in use, unlike in the tests without them,
  // where frames alone get it running.
  EXPECT_FALSE(multiplayerVars.game_running);
  Call("rollback_start_game", {Num(0)});
  RunUntilRunning();
  EXPECT_EQ(ErrorOfCall("rollback_set_player_prefs", {Num(1)}),
            "rollback_set_player_prefs has to be called before rollback_start_game.");
}

TEST_F(RollbackBuiltins, InfoOfSyncTestPlayers) {
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  const RValue& second = Call("rollback_get_info", {Num(1)});
  ASSERT_EQ(second.Kind(), VALUE_OBJECT);
  // The five members are the four texts and the avatar sprite checked here, so an extra member in
  // the struct fails the test.
  EXPECT_EQ(Members(second.pObj).size(), 5u);
  EXPECT_EQ(TextOf(second.pObj->FindValue("player_name")), "player 1");
  EXPECT_EQ(TextOf(second.pObj->FindValue("player_type")), "Guest");
  EXPECT_EQ(TextOf(second.pObj->FindValue("player_avatar_url")), "");
  EXPECT_EQ(TextOf(second.pObj->FindValue("player_user_id")), "");
  // Points into the info object and not into m_kept, so it can still be compared after the next
  // Call, when `second` may no longer be valid.
  const RValue* sprite = second.pObj->FindValue("player_avatar_sprite");
  ASSERT_NE(sprite, nullptr);
  const CSprite* image = Sprite_Data(static_cast<int>(sprite->v64));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->i_width, 64);
  EXPECT_EQ(image->i_height, 64);
  const RValue& first = Call("rollback_get_info", {Num(0)});
  EXPECT_EQ(TextOf(first.pObj->FindValue("player_type")), "User");
  EXPECT_EQ(TextOf(first.pObj->FindValue("player_name")), "player 0");
  // Each player's record makes its own avatar sprite, even though the placeholder images are
  // equal.
  EXPECT_NE(first.pObj->FindValue("player_avatar_sprite")->v64, sprite->v64) << "a sprite of its own";
  // Two players make 0 and 1 the only valid ids; the checks sit right above and right below that
  // range.
  EXPECT_EQ(ErrorOfCall("rollback_get_info", {Num(2)}), "Info player_id 2 is out of range.");
  EXPECT_EQ(ErrorOfCall("rollback_get_info", {Num(-1)}), "Info player_id -1 is out of range.");
  // The records are what readiness needs.
  EXPECT_TRUE(kzSessionListener.is_ready_to_start());
}

// A parameter matches when it begins with the key, and its value is everything after the first
// '='. The first match that has a value text wins.
TEST_F(RollbackBuiltins, ParametersAreFoundByPrefixAndGiveTheApiServer) {
  struct Case {
    Strings parameters;
    std::string game;
    std::string server;
  };
  const std::string production = "https://" + prod_api_env;
  // "gameplay=x" answers for "game", and the bare "game" before it is passed over. "game=a=b"
  // keeps its second '=', giving "a=b". An empty api_env counts as absent, so the production
  // server is used.
  const Case cases[] = {
      {{}, "", production},
      {{"game"}, "", production},
      {{"game", "gameplay=x"}, "x", production},
      {{"game=a=b", "game=c"}, "a=b", production},
      {{"api_env="}, "", production},
      {{"api_env=h"}, "", "https://h"},
      {{"api_envoy=h2", "api_env=h"}, "", "https://h2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.parameters));
    SetParameters(c.parameters);
    EXPECT_EQ(GetParameterByKey("game"), c.game);
    EXPECT_EQ(TextOf(&Variable("rollback_api_server")), c.server);
  }
  // The program's own path is never a parameter.
  const char* only[] = {"game=path"};
  File_SetArguments(1, only);
  EXPECT_EQ(GetParameterByKey("game"), "");
}

TEST_F(RollbackBuiltins, VariablesFollowTheGame) {
  // Before a game exists the variables still have fixed kinds and values: -1 for the confirmed
  // frame, false for running and undefined for the event parameter.
  EXPECT_EQ(Variable("rollback_confirmed_frame").Kind(), VALUE_INT64);
  EXPECT_EQ(Variable("rollback_confirmed_frame").v64, -1) << "no session";
  EXPECT_EQ(Variable("rollback_event_param").Kind(), VALUE_UNDEFINED) << "before any event";
  EXPECT_EQ(Variable("rollback_game_running").Kind(), VALUE_BOOL);
  EXPECT_EQ(Variable("rollback_game_running").val, 0);
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  // A few frames past the start, so that the current frame is above 0.
  for (int i = 0; i < 5; ++i) Frame();
  const RValue& frame = Variable("rollback_current_frame");
  EXPECT_EQ(frame.Kind(), VALUE_INT64);
  EXPECT_EQ(frame.v64, multiplayerVars.current_frame);
  EXPECT_GT(frame.v64, 0);
  // Compared with the session's own answer, since how far confirmation has got is the session's
  // business.
  EXPECT_EQ(Variable("rollback_confirmed_frame").v64, multiplayer->get_last_confirmed_frame());
  EXPECT_EQ(Variable("rollback_game_running").val, 1);
  EXPECT_EQ(Variable("rollback_event_id").Kind(), VALUE_INT64);
  EXPECT_EQ(Variable("rollback_event_id").v64, multiplayerVars.event_id);
  const RValue& param = Variable("rollback_event_param");
  ASSERT_EQ(param.Kind(), VALUE_OBJECT);
  // The variable hands out the very object kept in multiplayerVars, not a copy of it.
  EXPECT_EQ(param.pObj, multiplayerVars.event_param);
}

// These calls, unlike the configuration calls, are accepted before and after creation.
TEST_F(RollbackBuiltins, SettingsAllowedAtAnyTime) {
  const RValue& synced = Call("rollback_sync_on_frame", {Num(0)});
  EXPECT_EQ(synced.Kind(), VALUE_BOOL);
  EXPECT_EQ(synced.val, 0) << "no session";
  multiplayerVars.display_events = false;
  // Without an argument the call switches the display on.
  Call("rollback_display_events");
  EXPECT_TRUE(multiplayerVars.display_events);
  Call("rollback_display_events", {Truth(false)});
  EXPECT_FALSE(multiplayerVars.display_events);
  Call("rollback_define_input_frame_delay", {Num(3)});
  Call("rollback_define_extra_network_latency", {Num(40)});
  Call("rollback_use_random_input", {Truth(false)});
  Call("rollback_create_game", {Num(2)});
  // Creating the game must not reset what was set before it.
  EXPECT_EQ(multiplayerVars.frame_delay, 3);
  EXPECT_EQ(multiplayerVars.extra_network_latency, 40);
  EXPECT_FALSE(multiplayerVars.use_random_input);
  EXPECT_EQ(ErrorOfCall("rollback_chat", {Str("hi")}), "") << "no chat here, and no refusal";
  // Accepted after creation too, and it changes the flag in the existing game's variables.
  EXPECT_EQ(ErrorOfCall("rollback_use_random_input", {Truth(true)}), "");
  EXPECT_TRUE(multiplayerVars.use_random_input);
}

// Leaving happens in two parts: the call itself clears the managed-objects flag, and the next
// frame drops the session and gives the step back.
TEST_F(RollbackBuiltins, LeaveGameBringsBackTheDefaultStepTheNextFrame) {
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  // Throws away the phases recorded so far, so that the lists below cover one frame each.
  TakePhases();
  Call("rollback_leave_game", {Num(0)});
  EXPECT_FALSE(g_enableManagedObjects);
  Frame();
  EXPECT_EQ(TakePhases(), Strings{}) << "the frame that finds the leave runs nothing";
  EXPECT_EQ(multiplayer, nullptr);
  EXPECT_EQ(multiplayerVars.session_type, kNoSession);
  Frame();
  // The second frame after the call is the first to run the default step, with its phases in their
  // usual order.
  EXPECT_EQ(TakePhases(), (Strings{"begin", "io", "update", "draw", "end"}));
}

// A struct whose members are a number, a text and an array of two numbers.
RValue SampleStruct() {
  QJObjectBase* prefs = AllocateGenericObject();
  prefs->Add("speed", 2.5, MEMBER_DEFAULT);
  prefs->Add("colour", "red", MEMBER_DEFAULT);
  RValue value;
  RValue_SetObject(&value, prefs);
  return value;
}

// Takes preferences from value to record and back, then tries a value that is too large, one of
// exactly the largest size, damaged records, and the way through the built-ins.
TEST_F(RollbackBuiltins, PreferencesRoundTripAndRefuseWhatDoesNotFit) {
  RValue sample = SampleStruct();
  PlayerPref pref;
  ASSERT_TRUE(MakePlayerPref(&sample, pref));
  EXPECT_TRUE(pref.valid);
  EXPECT_GT(pref.size, 0u);
  RValue back = PlayerPrefToRValue(pref);
  ASSERT_EQ(back.Kind(), VALUE_OBJECT);
  // Members doesn't list in the order of adding: speed was added first but colour comes first
  // here.
  EXPECT_EQ(Members(back.pObj), (Strings{"colour=\"red\"", "speed=2.5"}));
  // Values made by direct calls are not in m_kept, so the test frees them itself.
  FREE_RValue(&back);

  // Too long for the record: refused with a message, nothing kept.
  RValue big = Str(std::string(900, 'x'));
  PlayerPref untouched;
  EXPECT_FALSE(MakePlayerPref(&big, untouched));
  EXPECT_FALSE(untouched.valid);
  EXPECT_EQ(ErrorOfCall("rollback_use_player_prefs", {big}),
            "rollback_use_player_prefs: the preferences must be a value that stores in at most 800 bytes.");
  // The refused preferences must not have reached the stored local ones.
  EXPECT_FALSE(multiplayerVars.local_prefs.valid);
  // Just fits: 4 kind bytes, the text and its end.
  RValue fits = Str(std::string(800 - 5, 'y'));
  EXPECT_TRUE(MakePlayerPref(&fits, untouched));
  // 4 + 795 + 1 = 800, the whole record. One more character would make 801 and be refused.
  EXPECT_EQ(untouched.size, 800u);
  FREE_RValue(&fits);

  // Records that do not read as one value give undefined.
  PlayerPref damaged = pref;
  // One byte short, so the value breaks off before its end.
  damaged.size = pref.size - 1;
  RValue none = PlayerPrefToRValue(damaged);
  EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);
  // Now a record of full length, filled with bytes that form no value. Both kinds of damage must
  // end in undefined and not in an error.
  damaged.size = 800;
  std::memset(damaged.data, 0xFF, sizeof damaged.data);
  none = PlayerPrefToRValue(damaged);
  EXPECT_EQ(none.Kind(), VALUE_UNDEFINED);

  // Set before the game, read back through the built-in once it runs.
  Call("rollback_use_player_prefs", {sample});
  Call("rollback_create_game", {Num(2)});
  Call("rollback_start_game", {Num(0)});
  RunUntilRunning();
  // Asks for player 1 although player 0 is the local one: in a sync test the preferences are there
  // for the other player as well.
  const RValue& read = Call("rollback_get_player_prefs", {Num(1)});
  ASSERT_EQ(read.Kind(), VALUE_OBJECT);
  EXPECT_EQ(Members(read.pObj), (Strings{"colour=\"red\"", "speed=2.5"}));
}

TEST_F(RollbackBuiltins, AMethodInARecordIsNeverBoundToAText) {
  // A method (with the empty method a missing function gives) whose bound
  // value is a text: only another player's damaged record holds one. A
  // method never releases its bound value, so the text would leak (the
  // suite runs under the leak checker).
  const uint8_t record[] = {0x06, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                            0x00, 0x01, 0x00, 0x00, 0x00, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2, 0xE2,
                            0xE2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x44, 0x44, 0x06, 0x00, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
  PlayerPref pref;
  // Set by hand so that the bytes are read as if a record had arrived whole; MakePlayerPref is not
  // involved.
  pref.valid = true;
  pref.size = sizeof record;
  std::memcpy(pref.data, record, sizeof record);
  RValue value = PlayerPrefToRValue(pref);
  ASSERT_EQ(value.Kind(), VALUE_OBJECT);
  // Has to hold before the cast below, which is only valid for an object of this kind.
  ASSERT_EQ(value.pObj->m_kind, OBJECT_KIND_SCRIPTREF);
  EXPECT_NE(static_cast<CScriptRef*>(value.pObj)->m_boundThis.Kind(), VALUE_STRING);
  FREE_RValue(&value);
}

// Gives the listener an event directly, without a session, and follows the preferences into the
// event parameter that scripts see.
TEST_F(RollbackBuiltins, ThePreferencesEventCarriesTheValue) {
  RValue sample = SampleStruct();
  PlayerPref pref;
  ASSERT_TRUE(MakePlayerPref(&sample, pref));
  // Set by hand since no game is created here; the event's player 1 needs a game of two.
  multiplayerVars.num_players = 2;
  rollback_session::Event event;
  event.code = rollback_session::PreferencesSet;
  event.player = 1;
  event.u.preferences.size = static_cast<int32_t>(pref.size);
  // Copies only the bytes in use, matching the size set in the event.
  std::memcpy(event.u.preferences.data, pref.data, pref.size);
  Raised().clear();
  kzSessionListener.on_event(event);
  ASSERT_EQ(Raised().size(), 1u);
  // The recorded text shows just the kind of a nested value, so the members are checked on
  // event_param below.
  EXPECT_EQ(Raised()[0].members, (Strings{"player_id=1", "preferences=kind 6"}));
  const RValue* carried = multiplayerVars.event_param->FindValue("preferences");
  ASSERT_NE(carried, nullptr);
  ASSERT_EQ(carried->Kind(), VALUE_OBJECT);
  EXPECT_EQ(Members(carried->pObj), (Strings{"colour=\"red\"", "speed=2.5"}));
}

// What a player object's Create event sees.
Strings& SeenInCreate() {
  static Strings seen;
  return seen;
}

// Scripts read their identity in the Create event, so the player variables have to be on the
// instance before that event runs.
TEST_F(RollbackBuiltins, PlayerObjectsAreMadeWithTheirIdentityBeforeTheirCreateEvent) {
  SeenInCreate().clear();
  OnCreate() = [](CInstance* self) {
    const RValue* id = AsObject(self)->FindValue("player_id");
    const RValue* name = AsObject(self)->FindValue("player_name");
    // A missing id is written as -1 and a missing name as "<not text>", so variables set too late
    // would give "-1 <not text>" instead of "0 player 0".
    SeenInCreate().push_back(std::to_string(id != nullptr ? int(id->val) : -1) + " " + TextOf(name));
  };
  Call("rollback_define_player", {Num(kUnit)});
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  while (multiplayerVars.create_players_pending) Frame();
  // The caller was made before the handler was set, so exactly the two player objects appear, in
  // player order.
  EXPECT_EQ(SeenInCreate(), (Strings{"0 player 0", "1 player 1"}));
  std::vector<CInstance*> units = InstancesOf(kUnit);
  std::vector<CInstance*> players;
  // The caller is a kUnit as well and has to be left out of the players.
  for (CInstance* unit : units)
    if (unit != m_caller) players.push_back(unit);
  ASSERT_EQ(players.size(), 2u);
  CLayer* instances = CLayerManager::GetLayerFromName(Run_Room, "Instances");
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    CInstance* player = players[static_cast<size_t>(p)];
    QJObjectBase* self = AsObject(player);
    // player_instances leads from the player index to the instance id; at() throws if a player has
    // no entry.
    EXPECT_EQ(multiplayerVars.player_instances.at(p), player->i_id);
    // No layer was passed to rollback_define_player, so the one called "Instances" is used.
    EXPECT_EQ(player->i_layer, instances->m_id);
    EXPECT_EQ(self->FindValue("player_id")->val, p);
    EXPECT_EQ(self->FindValue("player_local")->Kind(), VALUE_BOOL);
    EXPECT_EQ(self->FindValue("player_local")->val != 0, p == 0);
    EXPECT_EQ(Text(player, "player_type"), p == 0 ? "User" : "Guest");
    // The variable exists even when preferences are not in use, so a script can read it and finds
    // undefined.
    EXPECT_EQ(self->FindValue("player_prefs")->Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text(player, "player_avatar_url"), "");
    EXPECT_EQ(Text(player, "player_user_id"), "");
  }
  // rollback_get_input without an argument reads the caller's own player.
  const RValue& input = Call("rollback_get_input", {}, players[1]);
  EXPECT_EQ(input.Kind(), VALUE_OBJECT);
}

TEST_F(RollbackBuiltins, PlayerObjectsAreMadeAgainInANewRoom) {
  Call("rollback_define_player", {Num(kUnit)});
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  while (multiplayerVars.create_players_pending) Frame();
  // A copy, because the map itself is filled with the new ids after the room change.
  const std::map<int32_t, int32_t> before = multiplayerVars.player_instances;
  // Only asks for the change; the room is switched in one of the following frames, which the loop
  // waits for.
  New_Room = 1;
  for (int i = 0; i < 5 && Current_Room != 1; ++i) Frame();
  ASSERT_EQ(Current_Room, 1);
  const std::vector<CInstance*> made = InstancesOf(kUnit);
  // The caller stayed behind with the old room, so here the units are the players and nothing has
  // to be filtered out.
  ASSERT_EQ(made.size(), 2u);
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    // The ids must differ: the objects are made anew, not carried over from the old room.
    EXPECT_NE(multiplayerVars.player_instances.at(p), before.at(p));
    EXPECT_EQ(multiplayerVars.player_instances.at(p), made[static_cast<size_t>(p)]->i_id);
  }
}

// "player_local" differs between the machines of one game; their saved
// states must not, or every online frame would count as a desync.
TEST_F(RollbackBuiltins, TheLocalPlayerFlagIsSavedTheSameOnEveryMachineAndSetAgainOnLoad) {
  Call("rollback_define_player", {Num(kUnit)});
  Call("rollback_create_game", {Num(2)});
  RunUntilRunning();
  while (multiplayerVars.create_players_pending) Frame();
  // The local flags of the player objects, by player index.
  const auto flags = [] {
    std::map<int, bool> seen;
    for (CInstance* unit : InstancesOf(kUnit)) {
      const RValue* id = AsObject(unit)->FindValue("player_id");
      const RValue* local = AsObject(unit)->FindValue("player_local");
      // Passes over the caller, which is a kUnit without player variables.
      if (id == nullptr || local == nullptr) continue;
      EXPECT_EQ(local->Kind(), VALUE_BOOL);
      seen[int(id->val)] = local->val != 0;
    }
    return seen;
  };
  struct Saved {
    std::vector<unsigned char> state;
    std::vector<unsigned char> extra;
  };
  const auto save = [] {
    unsigned char* state = nullptr;
    unsigned char* extra = nullptr;
    int size = 0, extraSize = 0;
    // SaveGameState hands over two arrays made with new[]. They are copied into vectors and
    // deleted here, so each saved state can be loaded several times.
    EXPECT_TRUE(SaveGameState(state, size, extra, extraSize));
    Saved saved{std::vector<unsigned char>(state, state + size),
                std::vector<unsigned char>(extra, extra + extraSize)};
    delete[] state;
    delete[] extra;
    return saved;
  };
  using Flags = std::map<int, bool>;
  ASSERT_EQ(flags(), (Flags{{0, true}, {1, false}}));
  const Saved atZero = save();
  // The flag may not go into the saved bytes as it is, but the live instances must still have
  // their own value when the save returns.
  EXPECT_EQ(flags(), (Flags{{0, true}, {1, false}})) << "saving leaves the game as it was";

  // The same frame on player 1's machine.
  multiplayerVars.player_id = 1;
  RefreshLocalPlayerFlags();
  EXPECT_EQ(flags(), (Flags{{0, false}, {1, true}}));
  const Saved atOne = save();
  EXPECT_EQ(atZero.state, atOne.state) << "the two machines' states are the same bytes";

  struct Load {
    const char* what;
    int local;
    const Saved* saved;
    bool withIds;  // false: a state sent by another machine
    Flags expected;
  };
  // Each state is loaded with a different local player than it was saved with. The flags must
  // follow the current player_id, so a flag taken from the bytes would fail in every case.
  for (const Load& load :
       {Load{"own state, player 1's machine", 1, &atZero, true, {{0, false}, {1, true}}},
        Load{"own state, player 0's machine", 0, &atOne, true, {{0, true}, {1, false}}},
        Load{"sent state, player 1's machine", 1, &atZero, false, {{0, false}, {1, true}}},
        Load{"sent state, player 0's machine", 0, &atOne, false, {{0, true}, {1, false}}}}) {
    SCOPED_TRACE(load.what);
    multiplayerVars.player_id = load.local;
    // Copied because the loader takes pointers it could write through and each saved state serves
    // two cases.
    std::vector<unsigned char> state = load.saved->state;
    std::vector<unsigned char> extra = load.saved->extra;
    ASSERT_TRUE(LoadGameState(state.data(), int(state.size()), load.withIds ? extra.data() : nullptr,
                              load.withIds ? int(extra.size()) : 0));
    EXPECT_EQ(flags(), load.expected);
  }
  // Back to the value the game was created with, before the fixture tears it down.
  multiplayerVars.player_id = 0;
}

// Covers a bad object or layer at the time the players are made. Wrong choices raise an error,
// while an object that is absent or unknown only prints a line and makes nothing.
TEST_F(RollbackBuiltins, PlayerObjectRefusals) {
  struct Case {
    const char* what;
    int object;
    const char* layer;
    std::string error;
    std::string line;
  };
  const Case cases[] = {
      {"unmanaged object", kPlain, nullptr, "Player objects must be managed when running multiplayer games.",
       ""},
      {"missing layer", kUnit, "Nowhere",
       "Could not get the layer to create players. You should pass layer name to the rollback_define_player "
       "function or create Instances layer.",
       ""},
      {"no object", -1, nullptr, "",
       "If player objects are created manually, make sure they are managed or multiplayer may not work "
       "correctly.\n"},
      {"object that does not exist", 40, nullptr, "", "Could not find the provided player object: 40.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MultiplayerVars_ResetAll();
    // Create_Players is called without a game, so the variables it relies on are filled in by hand
    // after the reset. The ids of -1 stand for players with no instance yet.
    multiplayerVars.num_players = 2;
    multiplayerVars.session_type = kSyncTest;
    multiplayerVars.player_instances = {{0, -1}, {1, -1}};
    std::vector<RValue> args = {Num(c.object)};
    // The layer is passed only in the case that names one; the others use the default.
    if (c.layer != nullptr) args.push_back(Str(c.layer));
    Call("rollback_define_player", args);
    runner_test::ConsoleCapture console;
    const size_t count = InstancesOf(kUnit).size() + InstancesOf(kPlain).size();
    // On just around the call, because no rollback_create_game has switched it on, and off again
    // so the next case starts alike.
    g_enableManagedObjects = true;
    EXPECT_EQ(ErrorOf([] { Create_Players(); }), c.error);
    g_enableManagedObjects = false;
    if (!c.line.empty()) {
      EXPECT_TRUE(console.Has(c.line)) << console.Text();
      // Counts both objects, so a player made from the wrong one would be noticed too.
      EXPECT_EQ(InstancesOf(kUnit).size() + InstancesOf(kPlain).size(), count);
    }
  }
}

// The online start test programs use, against the test relay on a loopback
// socket: what it refuses before changing anything, then a one-seat room
// played until the relay holds checksum reports.
TEST_F(RollbackBuiltins, TheOnlineTestStartPlaysThroughTheRelay) {
  constexpr char kToken[] = "0123abcd-4567-89ef-0123-456789abcdef";
  // Port 0 lets the system pick a free port, so the test can't collide with another program;
  // getsockname finds out which one it was.
  auto socket = std::make_unique<rollback_session::UdpSocket>(uint16_t(0));
  // Read before the socket is moved into the relay. The number stays usable because the relay
  // keeps the socket open.
  const int fd = socket->Descriptor();
  ASSERT_GE(fd, 0);
  sockaddr_in bound = {};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  TestRelay::Config config;
  config.room_size = 1;
  config.session_id = 0x6110;
  TestRelay relay(std::move(socket), config);

  OnlineTestStart start;
  // sin_port is in network byte order, and the start data takes the port in host order.
  start.relay_port = ntohs(bound.sin_port);
  start.relay_session_id = config.session_id;
  start.player_token = kToken;
  struct Refusal {
    const char* what;
    int players;
    const char* token;
  };
  // Each entry spoils one thing and keeps the relay's data as it is. The created flag and the seed
  // guard must stay clear, or the valid start below would begin from a changed state.
  for (const Refusal& refusal : {Refusal{"no players", 0, kToken}, Refusal{"five players", 5, kToken},
                                 Refusal{"a token that is not one", 1, "not-a-token"}}) {
    OnlineTestStart refused = start;
    refused.num_players = refusal.players;
    refused.player_token = refusal.token;
    EXPECT_FALSE(StartOnlineGameForTest(refused)) << refusal.what;
    EXPECT_EQ(multiplayer, nullptr) << refusal.what;
    EXPECT_FALSE(multiplayerVars.game_created) << refusal.what;
    EXPECT_FALSE(g_randomSeedGuard) << refusal.what;
  }

  // Must equal the relay's room_size of 1, so that the room is full as soon as this player is
  // seated.
  start.num_players = 1;
  ASSERT_TRUE(StartOnlineGameForTest(start));
  EXPECT_EQ(multiplayerVars.session_type, kOnline);
  EXPECT_TRUE(multiplayerVars.game_created);
  EXPECT_TRUE(g_randomSeedGuard);
  EXPECT_TRUE(GetInRollbackMultiplayer());
  EXPECT_FALSE(StartOnlineGameForTest(start)) << "a second game while one exists";
  EXPECT_TRUE(multiplayerVars.player_info.empty()) << "made when the relay seats the player";

  // Frames at about 60 a second until the relay holds reports past the
  // first generation's burst (frame 60), at most 10 s.
  for (int i = 0; i < 1000 && (relay.Checksums().empty() || relay.Checksums().rbegin()->first < 60); ++i) {
    // Relay and game share this thread, so the relay answers only when it is polled; without this
    // line the game would wait for its seat until the loop runs out.
    relay.Poll();
    Frame();
    usleep(10000);
  }
  ASSERT_TRUE(multiplayerVars.game_running);
  EXPECT_EQ(multiplayerVars.player_id, 0);
  // Empty right after the start, the records now hold the one player, added when the relay gave
  // out the seat.
  ASSERT_EQ(multiplayerVars.player_info.size(), 1u);
  EXPECT_FALSE(multiplayerVars.player_info[0].is_guest);
  const CSprite* avatar = Sprite_Data(static_cast<int>(multiplayerVars.player_info[0].avatar_sprite));
  ASSERT_NE(avatar, nullptr);
  EXPECT_EQ(avatar->i_width, 64);
  // Readiness depends on the players' records, so it holds only now that the seat and its avatar
  // exist.
  EXPECT_TRUE(kzSessionListener.is_ready_to_start());
  ASSERT_FALSE(relay.Checksums().empty());
  EXPECT_GE(relay.Checksums().rbegin()->first, 60) << "reports every 60 frames after the first ten";
  const RValue& info = Call("rollback_get_info", {Num(0)});
  ASSERT_EQ(info.Kind(), VALUE_OBJECT);
  EXPECT_EQ(TextOf(info.pObj->FindValue("player_type")), "User");
}

}  // namespace
}  // namespace rollback_test
