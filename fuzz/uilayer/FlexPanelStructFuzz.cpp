// Arbitrary text given to flexpanel node creation, either as JSON text or
// (first byte odd) read into a script struct first: nodes, styles, names,
// data and element structs are built or refused with a script error. What
// was built is laid out, written back as a struct, and that struct applied
// to a fresh node; every node is freed after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptException.h"
#include "Files/Json/JsonDecode.h"
#include "Files/UILayer/FlexPanelStruct.h"
#include "Files/UILayer/KZYoga.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// Runs fn, taking the script error it may raise as an answer.
template <class Fn>
void Guarded(Fn&& fn) {
  try {
    fn();
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_fInhibitDefaultOutput = true;
  EnsureTestObjectContainer();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  RValue input;
  RValue_SetUndefined(&input);
  if ((data[0] & 1) != 0) {
    if (!JsonParse(&input, text.c_str())) FREE_RValue(&input), RValue_SetUndefined(&input);
  }
  if (input.Kind() == VALUE_UNDEFINED) {
    RValue_SetUndefined(&input);
    JsonDecodeText(&input, text.c_str(), true);
  }
  YGNodeRef node = FLEXPANEL_Create_Node(nullptr);
  Guarded([&] { FLEXPANEL_Handle_Struct(node, &input); });
  FREE_RValue(&input);
  YGNodeCalculateLayout(node, (data[0] & 2) != 0 ? 640.0f : YGUndefined, 360.0f, YGDirectionLTR);
  RValue written;
  RValue_SetUndefined(&written);
  Guarded([&] { FLEXPANEL_GetStruct(node, &written); });
  YGNodeRef again = FLEXPANEL_Create_Node(nullptr);
  Guarded([&] { FLEXPANEL_Handle_Struct(again, &written); });
  FREE_RValue(&written);
  FLEXPANEL_Reset();
  SweepUnreachableForTest();
  return 0;
}
