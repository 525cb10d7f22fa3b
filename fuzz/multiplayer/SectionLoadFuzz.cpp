// Arbitrary bytes as a managed-instance section from another machine (no
// instance id list), restored into a room of managed instances, with
// script errors raised or suppressed (the first byte). Refusals and script
// errors are expected answers; anything the sanitizers see is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Instance/RollbackState.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "fuzz/multiplayer/RollbackFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (rollback_fuzz::LoadWorld(), true);
  (void)ready;
  if (size < 1) return 0;
  g_fSuppressErrors = (data[0] & 1) != 0;
  SetInRollbackMultiplayer(true);
  CRoom* room = rollback_fuzz::FreshRoom();
  std::vector<uint8_t> section(data + 1, data + size);
  section.push_back(0);  // the buffer is never empty
  IBuffer buffer(section.data(), int(size - 1), eBuffer_Format_Fixed, 1, false);
  try {
    Rollback::LoadManagedInstances(&buffer, nullptr, 0);
  } catch (const QJKZLException&) {
  }
  room->RemoveMarked(true);
  CInstance::ms_provisionallyDeadCount = 0;
  ScriptErrors_Reset();
  return 0;
}
