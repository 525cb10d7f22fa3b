// Drives the file-stream readers over arbitrary file bytes: the input is
// written to a save-area file, opened in text and binary mode, and read with
// fgetc, qjfeoln and freadreal until the end, in an order the input picks.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Files/Base/MemoryManager.h"
#include "Files/Buffer/LoadSaveFOpen.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"

namespace {

const std::string& SaveFolder() {
  static const std::string folder = [] {
    const std::string made = MakeFuzzScratchFolder("fuzz_file_stream");
    const std::string save = made + "/save";
    if (mkdir(save.c_str(), 0700) != 0) std::abort();
    LoadSave::SetBundleDirectory(made + "/bundle");
    LoadSave::SetSaveDirectory(save);
    return save;
  }();
  return folder;
}

void ReadThrough(_QJFILE* file, uint8_t pick) {
  // Every step consumes at least one byte or ends, so this terminates; the
  // bound only keeps pathological inputs fast.
  for (int step = 0; step < 100000 && !LoadSave::qjfeof(file); ++step) {
    double value = 0;
    if (LoadSave::qjfeoln(file) || ((pick >> (step % 8)) & 1) == 0) {
      LoadSave::fgetc(file);
    } else if (LoadSave::freadreal(file, &value) == 0) {
      LoadSave::fgetc(file);
    }
  }
  LoadSave::fgetc(file);  // past the end
  LoadSave::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = SaveFolder() + "/input.txt";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const uint8_t pick = size > 0 ? data[0] : 0;
  for (const char* mode : {"rt", "r"}) {
    _QJFILE* file = LoadSave::fopen("input.txt", mode);
    if (file != nullptr) ReadThrough(file, pick);
  }
  return 0;
}
