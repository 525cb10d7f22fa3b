// Hands arbitrary bytes to the buffer built-ins that read outside data:
// "buffer_base64_decode" of a text, "buffer_decompress" of a buffer holding
// the bytes, and "buffer_load" of a file holding them. Script errors are
// answers; anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, then the bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/Nursery.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

std::string Setup() {
  EnsureTestObjectContainer();
  InitBufferFunctions();
  const std::string pattern = MakeFuzzScratchFolder("fuzz_buffer_inputs");
  LoadSave::SetBundleDirectory(pattern);
  LoadSave::SetSaveDirectory(std::string(pattern) + "/save");
  return pattern;
}

void Call(const char* name, QJRValue argument) {
  RValue* pointers[] = {&argument};
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, 1, Function_FindBuiltin(name), pointers);
  } catch (const QJKZLException&) {
  }
  // A buffer it made must hold what its size says.
  if (result.Kind() == VALUE_REF && RefIndexOf(result.v64) >= 0) {
    IBuffer* made = GetIBuffer(RefIndexOf(result.v64));
    if (made == nullptr || made->UsedSize() > made->Size()) __builtin_trap();
    volatile unsigned char sum = 0;
    for (int i = 0; i < made->Size(); ++i) sum = sum + made->Data()[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = Setup();
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0:
      Call("buffer_base64_decode", QJRValue(std::string(bytes.c_str()).c_str()));
      break;
    case 1: {
      const int handle = CreateBuffer(static_cast<int>(bytes.size()), eBuffer_Format_Grow, 1);
      IBuffer* buffer = GetIBuffer(handle);
      if (!bytes.empty()) std::memcpy(buffer->Data(), bytes.data(), bytes.size());
      buffer->SetUsedSize(static_cast<int>(bytes.size()));
      Call("buffer_decompress", QJRValue(static_cast<double>(handle)));
      break;
    }
    default: {
      const std::string path = folder + "/input.bin";
      if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
      }
      Call("buffer_load", QJRValue("input.bin"));
      break;
    }
  }
  BufferTable_Reset();
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
