// Reading the saved form of values from outside bytes: no crash, no leak, no
// huge allocation from a forged count, and what was read writes back to
// bytes that read again to the same text form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RValueSavedForm.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/TextForm.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/common/SavedFormBuffer.h"

namespace {
std::string TextOf(const RValue& value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  QJScopedBlock owner(&start);
  STRING_RValue(&position, &start, &capacity, &value);
  return std::string(start, static_cast<size_t>(position - start));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_fSuppressErrors = true;  // unset kinds print through the error path
  {
    SavedFormBuffer input(data, size);
    QJRValue value;
    if (value.DeSerialise(&input)) {
      SavedFormBuffer output;
      value.Serialise(&output);
      output.Rewind();
      QJRValue again;
      if (!again.DeSerialise(&output)) std::abort();
      if (again.kind != value.kind) std::abort();
      if (TextOf(again) != TextOf(value)) std::abort();
    }
  }
  SweepUnreachableForTest();
  g_fSuppressErrors = false;
  return 0;
}
