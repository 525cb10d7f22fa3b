// external_define and external_call on arbitrary argument lists: the counts,
// kinds and names are checked before any library is asked. Libraries are
// looked for in an empty bundle and beside this program, where none lies.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Extension/NativeLibrary.h"
#include "Files/Function/Misc/MiscFunctions.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/function/BuiltinFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = [] {
    g_fInhibitDefaultOutput = true;
    const std::filesystem::path bundle = std::filesystem::temp_directory_path() / "external_define_fuzz";
    std::filesystem::create_directories(bundle);
    LoadSave::SetBundleDirectory(bundle.string());
    InitMiscFunctions();
    return std::vector<int>{Function_FindBuiltin("external_define"), Function_FindBuiltin("external_call"),
                            Function_FindBuiltin("external_free")};
  }();
  CallBuiltinWithInput(
      targets, data, size, [](Input& input) { return Argument(input, 0); }, 22);
  DLL_Clear();
  return 0;
}
