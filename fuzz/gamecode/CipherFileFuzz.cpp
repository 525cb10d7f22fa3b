// Arbitrary content and save files through the game's readers: the bytes are
// deciphered, inflated and parsed by array_from_json_file_carregar (as JSON)
// or ini_open_encrypted_zlib (as an ini). Raw bytes almost never decipher to
// a zlib stream, so half of the inputs are enciphered text instead, which
// carries the fuzzer on to the parsers. A script error (a JSON text that does
// not parse) is an answer, not a fault.
//
// Input: a byte (bit 0: encipher the rest as text first; bit 1: read it as
// the save file's ini), then the bytes.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/Startup.h"
#include "fuzz/FuzzScratch.h"
#include "game/code/system/ContentCipher.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

namespace {

std::string Setup() {
  EnsureTestObjectContainer();
  InitKZLFunctions();
  const std::string pattern = MakeFuzzScratchFolder("fuzz_cipher_file");
  LoadSave::SetBundleDirectory(pattern);
  LoadSave::SetSaveDirectory(std::string(pattern) + "/save");
  return std::string(pattern) + "/save/file.zklemt";
}

void Read(PFUNC_QJC reader, std::initializer_list<QJRValue> arguments) {
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  try {
    reader(nullptr, nullptr, result, int(pointers.size()), pointers.data());
  } catch (const QJKZLException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = Setup();
  static const std::string key = game_cipher::ContentKey();
  static QJBuiltin s_close("ini_close");
  if (size == 0 || path.empty()) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] & 1) bytes = game_cipher::EncodeFile(key, std::string(bytes.begin(), bytes.end()));
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (data[0] & 2) {
    Read(kzl_Script_ini_open_encrypted_zlib, {path.c_str(), key.c_str()});
    QJRValue closed;
    s_close.Call(nullptr, nullptr, closed);
  } else {
    Read(kzl_Script_array_from_json_file_carregar, {path.c_str()});
  }
  SweepUnreachableForTest();
  return 0;
}
