// Arbitrary text as a filter or effect definition, as a global "<name>_info"
// variable gives one: refused texts raise their script error, and every
// parameter that was read has blocks that fit its type and count.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/ScriptException.h"
#include "Files/Effects/EffectInfo.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  const std::string text(reinterpret_cast<const char*>(data), size);
  EffectInfo info;
  try {
    info.SetupFromJson(text.c_str());
  } catch (const QJKZLException&) {
    return 0;
  }
  for (const EffectParameterInfo& parameter : info.parameters) {
    const size_t bytes = size_t(parameter.Total()) * size_t(EffectType_ElementSize(parameter.type));
    for (const auto* block : {&parameter.defaults, &parameter.min, &parameter.max})
      if (!block->empty() && block->size() != bytes) std::abort();
  }
  SweepUnreachableForTest();
  return 0;
}
