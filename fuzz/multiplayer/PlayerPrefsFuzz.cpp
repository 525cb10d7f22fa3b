// Arbitrary bytes as a player's preference record (they come from the other
// players through the session): turned back into a value, which is then
// stored again. A record that does not read as one value gives undefined;
// anything the sanitizers see is a fault.
//
// Input: the record's bytes (at most 800; the size is the input's length).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/PlayerPrefs.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/multiplayer/RollbackFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (rollback_fuzz::LoadWorld(), true);
  (void)ready;
  EnsureTestObjectContainer();
  rollback_fuzz::FreshRoom();
  Rollback::PlayerPref pref;
  pref.valid = true;
  pref.size = static_cast<uint32_t>(size < sizeof pref.data ? size : sizeof pref.data);
  std::memcpy(pref.data, data, pref.size);
  try {
    RValue value = Rollback::PlayerPrefToRValue(pref);
    Rollback::PlayerPref again;
    Rollback::MakePlayerPref(&value, again);
    FREE_RValue(&value);
  } catch (const QJKZLException&) {
  }
  ScriptErrors_Reset();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
