// The launcher's side of the command line: process arguments become the one
// text ProcessCommandLine tokenises, and the default game file is found when
// none was named.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One argument in the form the tokeniser (GetNextCmd) reads back as exactly
// that argument: between double quotes, with every `"` and `\` preceded by a
// backslash. Blanks and bytes from 0x80 stay inside the quotes. Everything
// that writes an argument into a command line uses this, so no path can end
// an argument early or add one.
std::string Launch_QuoteArgument(std::string_view argument);

// The arguments quoted one by one and joined with single blanks.
std::string Launch_JoinArguments(const std::vector<std::string>& args);

// Whether the arguments name a game with "-game".
bool Launch_HasGameOption(const std::vector<std::string>& args);

// The default game data file: "game.ios" beside the executable, then in the
// current folder; empty when neither exists.
std::string Launch_FindDefaultGame(const std::string& executableDir, const std::string& currentDir);

// The folder of the running executable (empty when it cannot be found).
std::string Launch_ExecutableDir();
