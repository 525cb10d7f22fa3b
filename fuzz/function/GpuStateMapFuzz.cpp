// gpu_set_state over fuzzed ds_maps: keys near the state names (a known key
// or sampler prefix with a fuzzed tail, or any text, or a number key) with
// values of every kind, requested into the state manager on the null back
// end. Reader errors are answers; the data-structure lock must be free after
// each call, and anything the sanitizers see is a fault.
//
// Input: a byte giving the pair count, then per pair a key form, its bytes,
// a value kind and its payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/DataStructures/DsMap.h"
#include "Files/DataStructures/DsMutex.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Platform/Thread.h"
#include "fuzz/function/BuiltinFuzzInput.h"
#include "fuzz/function/CallBuiltinByName.h"

namespace {

const char* const kNames[] = {"blendenable",      "zfunc",     "fogstart",  "fogcolor",  "stencilref",
                              "colorwriteenable", "magfilter", "minfilter", "mipfilter", "addressu",
                              "addressv",         "mipmip",    "maxmip",    "mipbias",   "maxaniso",
                              "mipenable"};

std::string Key(Input& input) {
  switch (input.Byte() % 3) {
    case 0:
      return std::string(kNames[input.Byte() % (sizeof kNames / sizeof kNames[0])]) + input.Text();
    case 1:
      return kNames[input.Byte() % (sizeof kNames / sizeof kNames[0])];
    default:
      return input.Text();
  }
}

bool Setup() {
  DsMutex_Create();
  Init3DFunctions();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  Input input(data, size);
  const int map = CreateDsMap(0);
  CDS_Map* store = GetDsMap(map);
  const int pairs = input.Byte() % 12;
  for (int i = 0; i < pairs; ++i) {
    QJRValue key = input.Byte() % 8 == 0 ? QJRValue(input.Number()) : QJRValue(Key(input).c_str());
    QJRValue value = Argument(input, 0);
    store->Add(&key, &value);
  }
  CallBuiltinByName("gpu_set_state", {QJRValue(static_cast<double>(map))});
  if (input.Byte() % 4 == 0) {
    const QJRValue snapshot = CallBuiltinByName("gpu_get_state", {});
    DestroyDsMap(static_cast<int>(snapshot.val));
  }
  // The lock is released on every way out, a reader error included
  // (checked now and then: a thread per input would halve the rate).
  static int calls = 0;
  if (++calls % 64 == 0) {
    bool free = false;
    std::thread([&] {
      free = g_DsMutex->TryLock();
      if (free) g_DsMutex->Unlock();
    }).join();
    if (!free) std::abort();
  }
  DestroyDsMap(map);
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
