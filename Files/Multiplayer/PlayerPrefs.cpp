/*
 * Converts one script value to and from the fixed 800-byte preference record, using the serializer
 * of the saved state. Writing goes through a growing scratch buffer, so the size is known before
 * the record is changed. Reading checks the stored bytes first and only then builds a value from
 * them.
 */
#include "Files/Multiplayer/PlayerPrefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "Files/Multiplayer/InstanceSerializer.h"
#include "Files/Multiplayer/MultiplayerVars.h"
#include "Files/Multiplayer/SectionCheck.h"

namespace Rollback {

bool MakePlayerPref(RValue* value, PlayerPref& pref) {
  IBuffer buffer(256, eBuffer_Format_Grow, 1);
  InstanceSerializingContext context{std::vector<CInstance*>()};
  if (!context.SerializeRValue(&buffer, nullptr, value)) return false;
  const int written = buffer.Position();
  // The position after writing is the byte count: 800 bytes still fit, 801 are refused.
  if (written < 0 || static_cast<size_t>(written) > sizeof pref.data) {
    dbg_csol->Output("Player preferences take %d bytes, more than the %d allowed.\n", written,
                     static_cast<int>(sizeof pref.data));
    return false;
  }
  pref.valid = true;
  pref.size = static_cast<uint32_t>(written);
  std::memcpy(pref.data, buffer.Data(), static_cast<size_t>(written));
  return true;
}

RValue PlayerPrefToRValue(const PlayerPref& pref) {
  RValue value;
  RValue_SetUndefined(&value);
  if (!pref.valid || pref.size == 0 || pref.size > sizeof pref.data) return value;
  // The record comes from another player: its bytes are checked whole
  // before anything is made from them.
  std::string why;
  if (!CheckValue(pref.data, pref.size, &why)) {
    dbg_csol->Output("Player preferences refused: %s.\n", why.c_str());
    return value;
  }
  // The record is const, so the buffer gets its own bytes; declared first, they outlive it.
  std::vector<unsigned char> copy(pref.data, pref.data + pref.size);
  IBuffer buffer(copy.data(), static_cast<int>(copy.size()), eBuffer_Format_Fixed, 1, false);
  InstanceDeserializingContext context{std::vector<int>()};
  if (!context.DeserializeRValue(&buffer, nullptr, nullptr, &value)) {
    // A failed read can leave the value partly built, so it is released before being marked
    // undefined.
    FREE_RValue(&value);
    RValue_SetUndefined(&value);
  }
  return value;
}

}  // namespace Rollback
