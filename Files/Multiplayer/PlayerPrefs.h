// A player's preferences in their stored form: one script value written as
// the saved state writes values, at most 800 bytes. They travel between
// players through the session, so reading them back never trusts the bytes.
#pragma once

#include "Files/Code/RValue.h"

namespace Rollback {

struct PlayerPref;

// Writes the value into `pref` (valid, size, data). False, with `pref`
// untouched, when the value cannot be written or does not fit.
bool MakePlayerPref(RValue* value, PlayerPref& pref);
// The stored value turned back into a script value; undefined when the
// record is not valid or its bytes do not read as one value.
RValue PlayerPrefToRValue(const PlayerPref& pref);

}  // namespace Rollback
