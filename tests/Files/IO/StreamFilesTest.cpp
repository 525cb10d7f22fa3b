// The byte stream reads script-named files through the file layer: the save
// area's copy first, the bundle's otherwise.
#include "Files/IO/StreamFiles.h"
#include "Files/Support/Support_Stream.h"
#include "LoadSaveTestSupport.h"

namespace {

using StreamFiles = LoadSaveTree;

std::string Held(const CStream& stream) {
  return std::string(reinterpret_cast<const char*>(stream.GetMemory()),
                     static_cast<size_t>(stream.GetSize()));
}

TEST_F(StreamFiles, SaveAreaFirstThenBundle) {
  StreamFiles_Init();
  Put(Bundle() + "both.bin", "bundle");
  Put(Save() + "both.bin", "saved");
  Put(Bundle() + "only.bin", "from the bundle");
  CStream both;
  both.LoadFromFile("both.bin", 0);
  EXPECT_EQ(Held(both), "saved");
  CStream only;
  only.LoadFromFile("only.bin", 5);
  EXPECT_EQ(Held(only), "the bundle");
  CStream missing;
  missing.LoadFromFile("none.bin", 0);
  EXPECT_EQ(missing.GetSize(), 0);
  CStream_SetFileReader(nullptr);
}

}  // namespace
