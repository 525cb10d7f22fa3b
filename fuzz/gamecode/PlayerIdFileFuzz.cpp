// Login_get_ID over a player id file of any bytes: it always answers a
// text, never raises a script error, and the id it answers is the one the
// file then holds (read back by a second call). A file it cannot read as an
// id gets a new "T_" and nine digits.
//
// Input: the bytes of "ID.klt".
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

RValue& kzl_Script_Login_get_ID(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using namespace fuzz_world;

std::string& IdFile() {
  static std::string path;
  return path;
}

bool Setup() {
  StartRuntime();
  const std::string folder = MakeFuzzScratchFolder("fuzz_player_id_file");
  if (folder.empty()) return false;
  LoadSave::SetBundleDirectory(folder);
  LoadSave::SetSaveDirectory(folder + "/save");
  IdFile() = folder + "/save/ID.klt";
  return true;
}

// The answer, or "" with a script error (which would be a fault).
std::string Answer() {
  QJRValue result;
  try {
    kzl_Script_Login_get_ID(Global(), Global(), result, 0, nullptr);
  } catch (const QJKZLException&) {
    std::abort();
  }
  if (result.Kind() != VALUE_STRING) std::abort();
  const char* text = RValue_StringText(&result);
  return text != nullptr ? text : "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  std::filesystem::create_directories(std::filesystem::path(IdFile()).parent_path());
  std::ofstream(IdFile(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  const std::string first = Answer();
  if (first == "_ERRO_") std::abort();
  if (Answer() != first) std::abort();
  SweepUnreachableForTest();
  return 0;
}
