// An option of any kind (the first byte) whose value is the Base64 text of
// the remaining bytes, read through every option query.
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Buffer/Base64.h"
#include "Files/Code/RValue.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/GameReader/GameImage.h"

namespace {

void Put(std::vector<uint8_t>& out, uint32_t word) {
  const size_t at = out.size();
  out.resize(at + 4);
  WriteU32LE(out.data() + at, word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  g_fInhibitDefaultOutput = true;
  const int32_t kind = int8_t(data[0]);
  std::string value(size * 2 + 8, '\0');
  base64_encode(data + 1, size - 1, value.data(), value.size());
  value.resize(value.find('\0'));
  // One package with one option: the chunk's words, then the texts.
  std::vector<uint8_t> image;
  Put(image, 1);  // 0: package count
  Put(image, 8);  // 4: the package
  const uint32_t texts = 8 + 24 + 8 + 12;
  const uint32_t name = texts, optionName = texts + 4, optionValue = texts + 8;
  for (uint32_t text : {name, name, name, name}) Put(image, text);  // folder, name, version, class
  Put(image, 0);                                                    // no includes
  Put(image, 32);                                                   // 28: option list
  Put(image, 1);                                                    // 32: option count
  Put(image, 40);                                                   // 36: the option
  Put(image, optionName);
  Put(image, optionValue);
  Put(image, uint32_t(kind));
  image.insert(image.end(), {'p', 0, 0, 0, 'o', 0, 0, 0});
  image.insert(image.end(), value.begin(), value.end());
  image.push_back(0);
  Wad_SetImage(image.data(), uint32_t(image.size()));
  if (Extension_Load(image.data(), uint32_t(image.size()), image.data())) {
    RValue result;
    RValue_SetUndefined(&result);
    Extension_Option_GetValue(0, "o", result);
    Extension_Option_GetOptions(0, result);
    FREE_RValue(&result);
  }
  Extension_Free();
  Wad_SetImage(nullptr, 0);
  return 0;
}
