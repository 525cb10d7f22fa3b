#pragma once

#include <string>
#include <vector>

// Joins process arguments into one command line for ProcessCommandLine. Each
// argument is quoted so that blanks and non-ASCII bytes stay inside it.
std::string Launch_JoinArguments(const std::vector<std::string>& args);

// Whether the arguments name a game with "-game".
bool Launch_HasGameOption(const std::vector<std::string>& args);

// The default game data file: "game.ios" beside the executable, then in the
// current folder; empty when neither exists.
std::string Launch_FindDefaultGame(const std::string& executableDir, const std::string& currentDir);

// The folder of the running executable (empty when it cannot be found).
std::string Launch_ExecutableDir();
