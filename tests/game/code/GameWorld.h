// A headless game for the game's code: a data file written with
// tools/gamedata whose code, script and global-script entries name the
// file-level scripts of the boot, the save file, the utilities, the cipher,
// the content loaders, the presentation, the camera, the localised texts,
// depth sorting, the battle ground's scenery, the equipment and the cards, whose room 0 has a view
// (the world tests add objects and rooms: world/PlacementWorld.h; the equipment's
// objects: attributes/EquipmentWorld.h; obj_carta: cards/CardWorld.h; the hand's planning neighbours:
// cards/HandWorld.h), loaded and started
// by the real start-up once per test program (and quit after the last test). Functions are called as the
// game calls them: through the global names the file-level scripts bound.
//
// Built-ins that other modules have not written yet are installed as
// recording doubles under their names (each goes when its module lands); the
// calls they receive are logged as "name(arg, ...)".
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/QJRValue.h"

namespace game_world {

// The content key the world runs with, and the healer table that its one
// content file holds at start (every other content file is missing then).
inline constexpr char kTestContentKey[] = "TestContentKey0123456789abcdef";
inline constexpr char kStartHealerTable[] = "[[1,true,\"TXT_A\"],[2,false,\"TXT_B\"]]";

// What the console showed while the game started, and the world's folder
// (the data file's, so working_directory; the save area is its "save").
const std::string& StartConsole();
std::string WorldFolder();
// The game's settings file in the world's save area.
std::string SettingsPath();

// The game is started before the first test; this clears what the doubles
// recorded or were told.
void Start();

// Calls the global function `name` with the given arguments.
QJRValue Call(const char* name, std::initializer_list<QJRValue> arguments = {});

// A built-in called by name, as the game's scripts call it.
QJRValue Builtin(const char* name, std::initializer_list<QJRValue> arguments = {});

// A global variable, as `global.name` reads and writes it.
QJRValue Global(const char* name);
void SetGlobal(const char* name, const QJRValue& value);

// Arrays and texts for expectations: [1, "a", [2]].
QJRValue Array(std::initializer_list<QJRValue> elements);
std::string Show(const RValue& value);

// The recorded calls of the doubles since the last Start() or TakeCalls().
std::vector<std::string> TakeCalls();
// Adds a line to those calls, for a test's own doubles of game functions.
void LogCall(const std::string& line);

// Replaces built-ins with recorders for the running test (Start() puts the
// built-ins back); a recorder answers 0 or what SetAnswer gave its name.
void RecordBuiltins(std::initializer_list<const char*> names);
void SetAnswer(const char* name, double answer);

// What the asset_get_index double finds: name -> index; anything else is -1.
// sprite_exists and sprite_get_name answer over the same names.
void SetAssets(std::vector<std::pair<std::string, int>> assets);
// Lines the file_text_* doubles read for a path; a path not given cannot be opened.
void SetTextFile(const std::string& path, std::vector<std::string> lines);

// The script error a call raised, "" when none.
std::string ErrorOf(const char* name, std::initializer_list<QJRValue> arguments);

class GameCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { Start(); }
};

}  // namespace game_world
