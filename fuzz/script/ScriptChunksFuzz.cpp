// Arbitrary bytes as the chunks of the code, variable, function, script,
// option and language loaders. The first byte picks the record layouts; the
// rest is both the image and the chunk, so every offset, chain distance and
// code index read from it is checked against the image.
#include <cstdint>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Language/LangMan.h"
#include "Files/Option/Option.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"
#include "Files/Variable/VariableNames.h"

namespace {

RValue& Compiled(CInstance*, CInstance*, RValue& result, int, RValue**) { return result; }
void Builtin(RValue&, CInstance*, CInstance*, int, RValue*) {}

QJCompiledFunction g_table[] = {
    {"a", Compiled, nullptr}, {"kzl_Script_b", Compiled, nullptr}, {"c", nullptr, nullptr}};
SLLVMVars g_vars{};

int SilentForm(const char*, bool) { return 0; }
void NoExit(int) {}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  g_fInhibitDefaultOutput = true;
  g_pShowErrorForm = SilentForm;
  g_pExitProcess = NoExit;
  Function_Add("a", Builtin, 0, false);
  Function_Add("f", Builtin, 1, false);
  g_vars.nCodeFuncs = 3;
  g_vars.pKZLFuncs = g_table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  SetUpOnce();
  const uint8_t selector = data[0];
  std::vector<uint8_t> image(data + 1, data + size);
  const uint32_t length = uint32_t(image.size());
  uint8_t* base = image.data();
  Wad_SetImage(base, length);
  g_subFunctionsOption = (selector & 1) != 0;
  g_fQJC = (selector & 2) == 0;
  g_pLLVMVars = &g_vars;
  aborterror = false;

  Code_Load(base, length, base);
  VARI_Load(base, length, base);
  Code_Patch(base, length, base);
  FUNC_Load(base, length, base);
  Script_Load(base, length, base);
  Option_Load(base, length, base);
  CLangMan::Language_Load(base, length, base);
  for (int i = 0; i < Script_Number(); ++i) {
    if (CScript* script = Script_Data(i)) script->Compile();
  }

  Script_Free();
  CodeChunks_Reset();
  CLangMan::Reset();
  Option_Quit();
  g_pLLVMVars = nullptr;
  Wad_SetImage(nullptr, 0);
  return 0;
}
