#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/CodeBinding.h"
#include "tests/common/ChunkDriver.h"
#include "tests/common/ConsoleCapture.h"
#include "tools/gamedata/ObjectWriter.h"

namespace object_test {

// Writes an OBJT chunk (the first chunk of its file) and runs the loader on
// it, with the file as the game image. The bytes stay alive in image.
inline bool LoadObjects(const gamedata::ObjectListSpec& spec, int version, std::vector<uint8_t>& image) {
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, spec, version);
  image = writer.Finish();
  g_wadVersion = version;
  Wad_SetImage(image.data(), uint32_t(image.size()));
  Object_Init();
  const uint32_t size = ReadU32LE(image.data() + 12);
  return Object_Load(image.data() + 16, size, image.data());
}

inline gamedata::ObjectSpec Named(const char* name, int parent = -1) {
  gamedata::ObjectSpec spec;
  spec.name = name;
  spec.parentIndex = parent;
  return spec;
}

// Event functions sit in the compiled table's script-function field.
inline PFUNC_QJC AsCompiled(PFUNC_QJC_EVENT function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

// Compiled event functions answering code entries 0 to 39; the last one to
// run records its self and whether Argument_Relative was clear.
struct CompiledEvents {
  static inline CInstance* lastSelf = nullptr;
  static inline CInstance* lastOther = nullptr;
  static inline int calls = 0;
  static void Event(CInstance* self, CInstance* other) {
    lastSelf = self;
    lastOther = other;
    ++calls;
  }
  QJCompiledFunction table[40];
  CompiledEvents() {
    for (auto& entry : table) entry = {"kzl_Object_test_Event", AsCompiled(&Event), nullptr};
  }
  void Install() { QJC_StubSetFunctionTable(table, 40); }
};

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { m_compiled.Install(); }
  void TearDown() override {
    CodeBinding_Reset();
    FINALIZE_Object_Main();
    Wad_SetImage(nullptr, 0);
    HeaderFields_Reset();
  }
  std::vector<uint8_t> image;
  CompiledEvents m_compiled;
};

}  // namespace object_test
