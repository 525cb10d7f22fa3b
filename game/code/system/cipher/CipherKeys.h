// The keys of the content files and of the save file. They are settings:
// each comes from its environment variable (RUNNER_CONTENT_KEY,
// RUNNER_SAVE_KEY; docs/game-data.md), else from the project's default
// below, which the game and its build tools share so that files the project
// makes read back. The keys only obscure the files; they protect nothing.
// Never log or show them.
#pragma once

#include <string>

namespace game_cipher {

inline constexpr char kContentKeyVariable[] = "RUNNER_CONTENT_KEY";
inline constexpr char kSaveKeyVariable[] = "RUNNER_SAVE_KEY";
inline constexpr char kDefaultContentKey[] = "g8B5qeLhndCi7MxtEcxz3wh6E5Lo5H";
inline constexpr char kDefaultSaveKey[] = "iVuN4AuViuxpMnrHchThmt2jc9KgXi";

// The variable's text when it is set and not empty, else the default. Read
// at each call, so a test may set the variable between calls.
std::string ContentKey();
std::string SaveKey();

}  // namespace game_cipher
