// The fixture of the buffer built-in tests: registered built-ins, an empty
// table, temporary bundle and save folders, and a console that records.
#pragma once

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/IO/LoadSave.h"
#include "tests/Files/Function/Math/StringTestSupport.h"
#include "tests/common/RecordingConsole.h"

// A buffer reference of that index.
inline QJRValue Buf(int handle) {
  RValue value;
  RValue_SetRef(&value, REFTYPE_BUFFER, handle);
  return QJRValue(value);
}

// The handle a creating built-in gave; -2 when it gave no buffer reference.
inline int HandleOf(const RValue& value) {
  if (value.Kind() != VALUE_REF || RefTypeOf(value.v64) != REFTYPE_BUFFER) return -2;
  return RefIndexOf(value.v64);
}

class BufferBuiltins : public StringBuiltins {
 protected:
  void SetUp() override {
    StringBuiltins::SetUp();
    EnsureBuiltinsRegistered(InitBufferFunctions, "buffer_create");
    BufferTable_Reset();
    char pattern[] = "/tmp/buffer_builtins_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ / "bundle");
    std::filesystem::create_directories(root_ / "save");
    LoadSave::SetBundleDirectory((root_ / "bundle").string());
    LoadSave::SetSaveDirectory((root_ / "save").string());
    savedConsole_ = dbg_csol;
    dbg_csol = &console_;
  }
  void TearDown() override {
    dbg_csol = savedConsole_;
    BufferTable_Reset();
    LoadSave::SetBundleDirectory("");
    LoadSave::SetSaveDirectory("");
    std::filesystem::remove_all(root_);
    StringBuiltins::TearDown();
  }

  void PutBundleFile(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "bundle" / name, std::ios::binary) << bytes;
  }
  // The bytes of a buffer's whole size.
  static std::string Bytes(int handle) {
    IBuffer* buffer = GetIBuffer(handle);
    if (buffer == nullptr) return "<no buffer>";
    return std::string(reinterpret_cast<const char*>(buffer->Data()), static_cast<size_t>(buffer->Size()));
  }

  std::filesystem::path root_;
  RecordingConsole console_;
  tagIConsole* savedConsole_ = nullptr;
};
