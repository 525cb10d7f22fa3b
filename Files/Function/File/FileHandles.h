// The handle tables of binary and text files: handles 1 to 31, the lowest
// free one taken first; slot 0 is never used.
#pragma once

#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/IO/LoadSave.h"

constexpr int kFileHandleSlots = 32;

// The handle argument when it names a slot in 1 to 31, else -1.
inline int FileHandleArgument(RValue* arguments) {
  const int handle = QJGetInt32(arguments, 0);
  return handle >= 1 && handle < kFileHandleSlots ? handle : -1;
}

// Where a script name is read from: the save area's copy when there is one,
// else the name itself (the bundle's copy, when that exists).
inline std::string ReadableFilePath(const char* name) {
  if (LoadSave::SaveFileExists(name)) {
    std::string saved = LoadSave::GetSaveFileName(name);
    if (!saved.empty()) return saved;
  }
  return name;
}
