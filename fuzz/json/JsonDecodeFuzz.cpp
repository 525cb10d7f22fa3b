// "json_decode" on arbitrary text: the text becomes a ds_map (or a wrapped
// value), which is written back as JSON and destroyed with everything it
// owns, so memory stays flat however long the fuzzer runs. A text json-c
// accepts must stay accepted without its repeated members, and the text
// writer must print what json-c prints for the same map.
#include <json.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Code/QJMemory.h"
#include "Files/Code/QJRValue.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Json/JsonCallbacks.h"
#include "Files/Json/JsonDataStructures.h"
#include "Files/Json/JsonEncode.h"
#include "Files/Json/JsonFirstMembers.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

// A text that ends inside a comment still gives json-c a value: the innermost
// one it had finished ("[2/* x" gives 2, "{\"a\":{\"b\":2}// c" gives
// {"b":2}). Cutting members from the outer text can then leave one json-c
// refuses, so such texts skip the check. json-c itself tells them apart: only
// then does it read the text's closing NUL as well.
bool EndsInComment(const char* text) {
  json_tokener* tokener = json_tokener_new();
  const size_t length = std::strlen(text);
  json_object_put(json_tokener_parse_ex(tokener, text, static_cast<int>(length) + 1));
  const bool inComment = json_tokener_get_parse_end(tokener) > length;
  json_tokener_free(tokener);
  return inComment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EnsureTestObjectContainer();
  DataStructures_Init();
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // A text json-c takes is still taken once its repeated members are cut.
  if (const JsonTree whole(json_tokener_parse(text.c_str()));
      whole != nullptr && !EndsInComment(text.c_str())) {
    const std::string firsts = JsonDropRepeatedMembers(text.c_str());
    if (!firsts.empty() && JsonTree(json_tokener_parse(firsts.c_str())) == nullptr) __builtin_trap();
  }
  const QJRValue argument(text.c_str());
  const int map = JsonDecodeToDsMap(&argument);
  char* written = JsonEncodeDsMap(map, (data[0] & 1) != 0);
  // The text writer and json-c printing the tree give one text.
  const JsonTree tree(EncodeDSMap(map));
  const int flags = (data[0] & 1) != 0 ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN;
  if (std::strcmp(written, json_object_to_json_string_ext(tree.get(), flags)) != 0) __builtin_trap();
  QJFree(written);
  char* spaced = nullptr;
  DSMapToJSON(map, &spaced);
  const int again = JSONToDSMap(spaced, -1);
  QJFree(spaced);
  DsPools_DestroyMap(again);
  DsPools_DestroyMap(map);
  SweepUnreachableForTest();
  return 0;
}
