// Reads arbitrary text as JSON into script values, strict and lenient, then
// writes what was read back to text, by the text writer and through json-c's
// tree, which must agree. A text the plain reader takes must give the same
// values through json-c's tree. Everything made is freed after each
// input so memory stays flat however long the fuzzer runs.
#include <json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonPlainReader.h"
#include "tests/Files/Code/ObjectSweepForTest.h"
#include "tests/Files/Json/SameValuesForTest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnsureTestObjectContainer();
  g_strictJsonHandling = (data[0] & 1) != 0;
  g_JSONKeepStrings = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  RValue value;
  if (JsonParse(&value, text.c_str())) {
    const bool pretty = (data[0] & 4) != 0;
    char* written = JSON_RValue(&value, pretty);
    // The text writer and json-c printing the tree give one text.
    json_object* tree = EncodeValue("", &value);
    const char* printed =
        tree != nullptr
            ? json_object_to_json_string_ext(tree, pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN)
            : "null";
    if (std::strcmp(written, printed) != 0) __builtin_trap();
    json_object_put(tree);
    QJFree(written);
  }
  FREE_RValue(&value);
  RValue plain;
  if (JsonReadPlain(&plain, text.c_str(), std::strlen(text.c_str()))) {
    RValue tree;
    if (!JsonParseTree(&tree, text.c_str()) || !SameValuesForTest(plain, tree).empty()) __builtin_trap();
    FREE_RValue(&tree);
  }
  FREE_RValue(&plain);
  SweepUnreachableForTest();
  return 0;
}
