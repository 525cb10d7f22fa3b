/*
 * Resolves the two cipher keys by one shared rule, rereading the environment at each call.
 */
#include "game/code/system/cipher/CipherKeys.h"

#include <cstdlib>

namespace game_cipher {

namespace {

std::string Setting(const char* variable, const char* fallback) {
  const char* given = std::getenv(variable);
  // getenv gives null for an unset variable, so this test precedes given[0].
  return given != nullptr && given[0] != '\0' ? given : fallback;
}

}  // namespace

std::string ContentKey() { return Setting(kContentKeyVariable, kDefaultContentKey); }
std::string SaveKey() { return Setting(kSaveKeyVariable, kDefaultSaveKey); }

}  // namespace game_cipher
