// Arbitrary bytes read as a detached managed-instance section, then split in
// two saved frames (the first byte says where) for the difference report.
// Refusals and script errors are expected answers; anything the sanitizers
// see is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Multiplayer/DumpDiff.h"
#include "Files/Multiplayer/InstanceDeserializer.h"
#include "fuzz/multiplayer/RollbackFuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (rollback_fuzz::LoadWorld(), true);
  (void)ready;
  if (size < 1) return 0;
  g_fSuppressErrors = true;
  rollback_fuzz::FreshRoom();
  std::vector<uint8_t> bytes(data + 1, data + size);
  bytes.push_back(0);
  {
    IBuffer buffer(bytes.data(), int(size - 1), eBuffer_Format_Fixed, 1, false);
    std::vector<CInstance*> instances;
    Rollback::DeserializeInstances(&buffer, instances);
    for (CInstance* instance : instances) delete instance;
  }
  const size_t split = (size - 1) * data[0] / 255;
  try {
    Rollback::DumpDiff().Show(bytes.data(), int(split), bytes.data() + split, int(size - 1 - split));
  } catch (const QJKZLException&) {
  }
  ScriptErrors_Reset();
  return 0;
}
