// Runs sequences of the vertex-format, vertex-buffer and copy built-ins (with
// buffer_create and buffer_write for copy sources, and the byte buffers made
// from vertex buffers, as a big-endian host or this one) through the registry, in
// the checking or the fast variants, on the null back end: negative lengths
// and offsets, misaligned offsets, formats without elements, deleted formats
// and buffers, frozen and open buffers. Script errors are expected answers;
// anything the sanitizers see is a fault.
//
// Input: a byte choosing the variants, then per call a byte choosing the
// built-in, a byte giving the argument count and per argument a kind byte and
// its payload. The tables start empty for every input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Buffers/VertexBufferBuiltins.h"
#include "Files/Function/Shaders/VertexFormatBuiltins.h"
#include "Files/Support/Support_Various.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

constexpr int kCallsPerInput = 24;

QJRValue Ref(uint32_t refType, int index) {
  QJRValue value;
  value.kind = VALUE_REF;
  value.v64 = MakeRefPayload(refType, index);
  return value;
}

QJRValue VertexArgument(Input& input) {
  switch (input.Byte() % 6) {
    case 0:
      return Ref(REFTYPE_VERTEX_BUFFER, static_cast<int8_t>(input.Byte() % 6) - 1);
    case 1:
      return Ref(REFTYPE_VERTEX_FORMAT, kScriptFormatBit + input.Byte() % 5);
    case 2:
      return Ref(REFTYPE_BUFFER, static_cast<int8_t>(input.Byte() % 5) - 1);
    case 3:
      // Small counts, offsets and codes, negative ones included.
      return QJRValue(static_cast<double>(static_cast<int8_t>(input.Byte())) * (1 + input.Byte() % 4));
    default:
      return Argument(input, 0);
  }
}

std::vector<int> Targets() {
  InitBufferFunctions();
  InitVertexFormats();
  InitBufferVertexFunctions();
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i) {
    const char* name = the_functions[i].f_name;
    if (std::strncmp(name, "vertex_", 7) == 0 || std::strcmp(name, "buffer_create") == 0 ||
        std::strncmp(name, "buffer_create_from_vertex_buffer", 32) == 0 ||
        std::strcmp(name, "buffer_write") == 0 || std::strcmp(name, "buffer_delete") == 0)
      targets.push_back(i);
  }
  return targets;
}

void ResetTables() {
  VertexBuffers_Reset();
  VertexFormats_Reset();
  BufferTable_Reset();
}

// One call of the sequence; script errors are answers.
void CallOne(const std::vector<int>& targets, Input& input) {
  const int index = targets[input.Byte() % targets.size()];
  const int count = input.Byte() % 6;
  std::vector<QJRValue> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(VertexArgument(input));
  // The size is read unsigned: a negative or text one asks for up to 4 GiB,
  // which the fuzzer has no use for (sizes elsewhere stay negative).
  static const int createExt = Function_FindBuiltin("vertex_create_buffer_ext");
  if (index == createExt && count > 0) {
    const bool real = arguments[0].kind == VALUE_REAL && std::isfinite(arguments[0].val);
    arguments[0] = QJRValue(real ? std::fmod(std::fabs(arguments[0].val), 65536.0) : 300.0);
  }
  std::vector<RValue*> pointers;
  for (QJRValue& argument : arguments) pointers.push_back(&argument);
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, count, index, pointers.data());
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = [] {
    std::atexit(ResetTables);
    return Targets();
  }();
  ResetTables();
  Input input(data, size);
  // Bit 0 picks the checking or the fast variants, bit 1 a big-endian host
  // (the copies between vertex and byte buffers then turn every component).
  const uint8_t variants = input.Byte();
  Setup_VertexBufferFunctions(variants % 2 == 0);
  Support_ForceBigEndian((variants >> 1) & 1);
  for (int call = 0; call < kCallsPerInput; ++call) CallOne(targets, input);
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
