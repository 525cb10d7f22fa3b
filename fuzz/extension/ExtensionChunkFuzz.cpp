// Arbitrary bytes as an EXTN chunk whose image is the chunk itself, so every
// package, include, function and option record and every text is checked
// against it; then every query over what loaded.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/GameReader/GameImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  g_fInhibitDefaultOutput = true;
  // An exact-size copy: any read past the end is caught by the sanitizer.
  std::vector<uint8_t> image(data, data + size);
  Wad_SetImage(image.data(), uint32_t(size));
  if (Extension_Load(image.data(), uint32_t(size), image.data())) {
    const auto& packages = Extension_Packages();
    for (size_t i = 0; i < packages.size() && i < 64; ++i) {
      RValue value;
      RValue_SetUndefined(&value);
      Extension_GetVersion(int(i), value);
      Extension_Option_GetCount(int(i), value);
      Extension_Option_GetNames(int(i), value);
      Extension_Option_GetOptions(int(i), value);
      if (packages[i] != nullptr) {
        for (const CExtensionOption& option : packages[i]->options)
          Extension_Option_GetValue(int(i), option.name.c_str(), value);
        for (const CExtensionFile& file : packages[i]->includes)
          for (const CExtensionFunction& function : file.functions) {
            (void)Extension_Function_FindId(function.name.c_str());
            (void)Extension_Function_ArgumentCount(function.id);
            (void)Extension_Function_GetName(function.id);
          }
        (void)Extension_FindName(packages[i]->name.c_str());
      }
      FREE_RValue(&value);
    }
  }
  Extension_Free();
  Wad_SetImage(nullptr, 0);
  return 0;
}
