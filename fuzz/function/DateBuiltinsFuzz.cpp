// Calls the date built-ins with arbitrary doubles (NaN, infinities, huge and
// subnormal values) and arbitrary 32-bit fields, under UTC and under a
// daylight-saving zone. Refused inputs raise script errors, which end the
// call; nothing may read past the arguments or overflow (UBSan).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Misc/DateBuiltins.h"
#include "Files/Support/DateTime.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

constexpr int kMaxArguments = 6;

struct Input {
  const uint8_t* data;
  size_t size;
  bool Take(void* out, size_t bytes) {
    if (size < bytes) return false;
    std::memcpy(out, data, bytes);
    data += bytes;
    size -= bytes;
    return true;
  }
};

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  EnsureTestObjectContainer();
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  FINALIZE_Code_Function();
  AddDateFunctions();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Setup();
  Input in{data, size};
  uint8_t head[2];
  if (!in.Take(head, sizeof head)) return 0;
  const int index = head[0] % the_numb;
  Date_SetLocalTime((head[1] & 1) != 0);
  RValue arguments[kMaxArguments];
  for (int i = 0; i < kMaxArguments; ++i) {
    RValue& argument = arguments[i];
    argument.flags = 0;
    argument.kind = VALUE_REAL;
    argument.val = 0;
    // Each argument is a raw double or a whole 32-bit field, as the bit says.
    if ((head[1] >> (i + 1)) & 1) {
      int32_t field = 0;
      in.Take(&field, sizeof field);
      argument.val = field;
    } else {
      in.Take(&argument.val, sizeof argument.val);
    }
  }
  RValue result;
  RValue_SetUndefined(&result);
  g_pFunction = &the_functions[index];
  try {
    the_functions[index].f_routine(result, nullptr, nullptr, the_functions[index].f_argnumb, arguments);
  } catch (const QJKZLException&) {
  }
  g_pFunction = nullptr;
  FREE_RValue(&result);
  // The errors raised made their exception structs.
  SweepUnreachableForTest();
  return 0;
}
