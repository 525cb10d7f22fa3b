/*
 * Connects the byte stream to the save and bundle readers through one callback, which
 * StreamFiles_Init registers.
 */
#include "Files/IO/StreamFiles.h"

#include "Files/IO/LoadSave.h"
#include "Files/Support/Support_Stream.h"

namespace {

uint8_t* ReadSaveThenBundle(const char* name, int64_t* length) {
  int read = 0;
  char* block = LoadSave::ReadSaveFile(name, &read);
  // Only a null block leads on to the bundle.
  if (block == nullptr) block = LoadSave::ReadBundleFile(name, &read);
  *length = block != nullptr ? read : 0;
  return reinterpret_cast<uint8_t*>(block);
}

}  // namespace

void StreamFiles_Init() { CStream_SetFileReader(ReadSaveThenBundle); }
