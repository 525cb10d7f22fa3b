// Reads arbitrary text as JSON into script values, strict and lenient, then
// writes what was read back to text. Everything made is freed after each
// input so memory stays flat however long the fuzzer runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnsureTestObjectContainer();
  g_strictJsonHandling = (data[0] & 1) != 0;
  g_JSONKeepStrings = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  RValue value;
  if (JsonParse(&value, text.c_str())) {
    char* written = JSON_RValue(&value, (data[0] & 4) != 0);
    QJFree(written);
  }
  FREE_RValue(&value);
  SweepUnreachableForTest();
  return 0;
}
