// Calls the shader built-ins and texture_set_stage through the registry
// with arbitrary argument counts and kinds (shader and buffer references,
// arrays, pointers among them) over a table of two records without programs,
// an empty slot and an 8-byte buffer, on the null back end. Script errors are
// expected answers; anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count, then
// per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Shaders/ShaderBuiltins.h"
#include "Files/Shader/ShaderTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

int g_buffer = -1;

QJRValue ShaderArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 4) {
    case 0:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_SHADER, static_cast<int8_t>(input.Byte() % 6) - 1);
      return value;
    case 1:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_BUFFER, input.Byte() % 2 == 0 ? g_buffer : input.Byte());
      return value;
    case 2:
      // A pointer nobody handed out: never read as a page entry.
      RValue_SetPtr(&value, reinterpret_cast<void*>(uintptr_t(0x1000) + input.Byte()));
      return value;
    default:
      return Argument(input, 0);
  }
}

std::vector<int> Targets() {
  InitShaderFunctions();
  const char* sources[8] = {};
  AddShader("sh_a", 1, sources, nullptr, nullptr, 0, nullptr, 0);
  AddShader("sh_b", 1, sources, nullptr, nullptr, 0, nullptr, 2);  // slot 1 stays empty
  g_buffer = CreateBuffer(8, eBuffer_Format_Fixed, 1);
  // Freed before the table itself goes at exit, or the leak check counts them.
  std::atexit(Shader_Quit);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) targets.push_back(i);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  CallBuiltinWithInput(targets, data, size, ShaderArgument);
  return 0;
}
