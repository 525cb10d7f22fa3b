#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/GameImage.h"
#include "Files/Runner/Header.h"
#include "tests/Files/Runner/RunnerTestSupport.h"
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

class ObjectTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FINALIZE_Object_Main();
    Wad_SetImage(nullptr, 0);
    Header_Reset();
    g_AnyManagedObject = false;
  }
  std::vector<uint8_t> image;
};

}  // namespace object_test
