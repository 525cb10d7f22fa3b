// Hands arbitrary bytes to the device-bound map loads: "ds_map_secure_load"
// of a save-area file and "ds_map_secure_load_buffer" of a buffer holding
// them, half of the time behind this machine's correct signature so the
// Base64 and JSON readers see the payload. Every map made is destroyed.
//
// Input: a byte (bit 0: prefix the signature; bit 1: the buffer form; bits
// 2..7: the buffer position before the bytes), then the bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptException.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/DataStructures/DataStructureBuiltins.h"
#include "Files/IO/DeviceSignature.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

std::string SecureSetup() {
  EnsureTestObjectContainer();
  InitBufferFunctions();
  InitDataStructuresFunctions();
  const std::string pattern = MakeFuzzScratchFolder("fuzz_ds_secure");
  LoadSave::SetBundleDirectory(pattern);
  LoadSave::SetSaveDirectory(std::string(pattern) + "/save");
  return pattern;
}

void LoadWith(const char* name, QJRValue argument) {
  RValue* pointers[] = {&argument};
  QJRValue result;
  try {
    QJKZL_CallLegacyFunction(nullptr, nullptr, result, 1, Function_FindBuiltin(name), pointers);
  } catch (const QJKZLException&) {
  }
  if (RefTypeOf(result.v64) == REFTYPE_DS_MAP) DsPools_DestroyMap(RefIndexOf(result.v64));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = SecureSetup();
  static const std::string signature = BuildDsSecureSignature();
  if (size == 0 || folder.empty()) return 0;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) bytes = signature + bytes;
  if (data[0] & 2) {
    const int position = data[0] >> 2;
    const int buffer = CreateBuffer(static_cast<int>(bytes.size()) + position + 1, eBuffer_Format_Fixed, 1);
    IBuffer* target = GetIBuffer(buffer);
    target->Seek(eBuffer_Start, position);
    target->Write(bytes.data(), 1, bytes.size());
    target->Seek(eBuffer_Start, position);
    RValue handle;
    RValue_SetRef(&handle, REFTYPE_BUFFER, buffer);
    LoadWith("ds_map_secure_load_buffer", QJRValue(handle));
    FreeIBuffer(buffer);
  } else {
    std::ofstream(LoadSave::GetSaveDirectory() + "/fuzz.dat", std::ios::binary | std::ios::trunc) << bytes;
    LoadWith("ds_map_secure_load", QJRValue("fuzz.dat"));
  }
  SweepUnreachableForTest();
  return 0;
}
