// The saved form of the global variables, read from untrusted bytes (a saved
// game state). The count of globals is taken from the data's first four bytes
// so that most inputs get past the count check into the values, the
// declaration flags and the pairs.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Code/ScriptError.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/GlobalSaveForm.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/common/SavedFormBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    g_fSuppressErrors = true;
    EnsureTestObjectContainer();
    INITIALIZE_Variable_BuiltIn();
    return true;
  }();
  (void)ready;
  int32_t count = 0;
  if (size >= 4) std::memcpy(&count, data, 4);
  // Keep the global object small: a huge count is refused by the reader
  // anyway, it only needs a matching one to read further.
  if (count < 0 || count > 64) count = count < 0 ? 0 : count % 65;
  g_nGlobalVariables = count;
  g_nInstanceVariables = count;
  Variable_CreateGlobalObject(nullptr);
  Variable_Global_Init();

  SavedFormBuffer buffer(data, size);
  Variable_Global_DeSerialise(&buffer);
  // What was read must save again.
  SavedFormBuffer out;
  Variable_Global_Serialise(&out);

  Variable_Global_Forget();
  Variable_Global_ReleaseDeclarations();
  SweepUnreachableForTest();
  return 0;
}
