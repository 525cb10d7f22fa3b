#include <string>

#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/UnzipAsync.h"
#include "Files/IO/LoadSave.h"
#include "Files/Unzip/Unzip.h"

namespace {

// The archive: the save area's copy, else the bundle's, else the save-area path.
std::string ArchivePath(const char* name) {
  if (LoadSave::SaveFileExists(name)) return LoadSave::GetSaveFileName(name);
  if (LoadSave::BundleFileExists(name)) {
    std::string bundled = LoadSave::GetBundleFileName(name);
    if (!bundled.empty()) return bundled;
  }
  return LoadSave::GetSaveFileName(name);
}

}  // namespace

void F_ZipUnzip(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const std::string archive = ArchivePath(QJGetString(arguments, 0));
  const std::string destination = LoadSave::GetSaveFileName(QJGetString(arguments, 1));
  // A refused destination extracts nothing: every entry path would be outside it.
  const int entries =
      destination.empty() ? 0 : Command_Unzip(archive.c_str(), destination.c_str(), 0, 0, nullptr);
  SetRealResult(result, entries);
}

void F_ZipUnzipAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetRealResult(result, -1);
  const std::string archive = ArchivePath(QJGetString(arguments, 0));
  const std::string destination = LoadSave::GetSaveFileName(QJGetString(arguments, 1));
  SetRealResult(result, Command_Unzip_Async(archive.c_str(), destination.c_str()));
}
