/*
 * Tests, copies, renames and deletes whole files and directories by script name. Each handler has
 * LoadSave turn the name into a path in the save area, the bundle or both, then works on that path
 * with the system's own calls. Existence tests and copy sources may use the bundle, while
 * everything created, moved or removed lies at a save-area path. An empty path means the name was
 * refused, and it has to be tested before the path is used. No state is kept between calls.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/FileHandles.h"
#include "Files/Function/File/FileSupport.h"
#include "Files/IO/LoadSave.h"

namespace fs = std::filesystem;

namespace {

const char* Name(RValue* arguments, int index) { return QJGetString(arguments, index); }

// Copies in blocks; a source the system cannot open is read whole through the
// file layer (a bundle file known only by its lowered name).
bool CopyFile(const std::string& source, const char* sourceName, const std::string& destination,
              const char* destinationName) {
  // Past the checks below exactly one of `in` and `whole` holds the source, and the later branches
  // rely on that.
  std::FILE* in = std::fopen(source.c_str(), "rb");
  int length = 0;
  char* whole = nullptr;
  if (in == nullptr) {
    whole = LoadSave::ReadBundleFile(sourceName, &length);
    if (whole == nullptr) {
      dbg_csol->Output("Unable to open source file %s\n", sourceName);
      return false;
    }
  }
  // Opened only once the source is known to be readable, because "wb" empties an existing
  // destination.
  std::FILE* out = destination.empty() ? nullptr : std::fopen(destination.c_str(), "wb");
  bool ok = out != nullptr;
  if (!ok) {
    dbg_csol->Output("Unable to open destination file %s\n", destinationName);
  } else if (in != nullptr) {
    char block[4096];
    size_t got = 0;
    // A source of 10000 bytes comes in blocks of 4096, 4096 and 1808, then a read of 0 ends the
    // loop. A short write ends it early.
    while (ok && (got = std::fread(block, 1, sizeof block, in)) > 0)
      ok = std::fwrite(block, 1, got, out) == got;
    // fread returns 0 both at the end and on an error; ferror tells them apart, so a source that
    // broke off does not pass for a full copy.
    ok = ok && !std::ferror(in);
  } else {
    ok = std::fwrite(whole, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
  }
  // Closing flushes what is still buffered, so a full disk may show up only here. It has to run
  // even when the copy has already failed.
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (in != nullptr) std::fclose(in);
  if (whole != nullptr) MemoryManager::Free(whole, false);
  return ok;
}

}  // namespace

void F_FileExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* name = Name(arguments, 0);
  SetRealResult(result, LoadSave::BundleFileExists(name) || LoadSave::SaveFileExists(name) ? 1 : 0);
}

void F_FileDelete(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* name = Name(arguments, 0);
  // Only the save area's copy may go; a bundle file stays.
  const std::string path = LoadSave::GetSaveFileName(name);
  // Passing an error code makes the filesystem calls report failure through it, so a file that
  // cannot be removed gives 0 and throws nothing.
  std::error_code error;
  // symlink_status looks at the entry itself, so a link or a directory is not a regular file and
  // stays in place.
  const bool removed =
      !path.empty() && fs::is_regular_file(fs::symlink_status(path, error)) && fs::remove(path, error);
  SetRealResult(result, removed ? 1 : 0);
}

void F_FileRename(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const std::string from = LoadSave::GetSaveFileName(Name(arguments, 0));
  const std::string to = LoadSave::GetSaveFileName(Name(arguments, 1));
  // Both names resolve to the save area, so a file that exists only in the bundle fails the
  // existence test and gives 0.
  const bool moved = !from.empty() && !to.empty() && LoadSave::FileExistsAt(from) &&
                     std::rename(from.c_str(), to.c_str()) == 0;
  SetRealResult(result, moved ? 1 : 0);
}

void F_FileCopy(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  const char* sourceName = Name(arguments, 0);
  const std::string destinationName = Name(arguments, 1);
  // The save area's copy wins over the bundle's file of the same name, so a changed file is copied
  // in its changed form.
  std::string source = LoadSave::SaveFileExists(sourceName) ? LoadSave::GetSaveFileName(sourceName)
                                                            : LoadSave::GetBundleFileName(sourceName);
  const std::string destination = LoadSave::GetSaveFileName(destinationName.c_str());
  // Done before the copy, because fopen creates the file but not the folders leading to it.
  if (!destination.empty()) LoadSave::EnsureDirectoryIsCreated(destination);
  const bool ok = CopyFile(source, sourceName, destination, destinationName.c_str());
  // Answers 0 for success and -1 for failure, unlike the 1 and 0 of the other handlers here.
  SetRealResult(result, ok ? 0 : -1);
}

void F_DirectoryExists(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* name = Name(arguments, 0);
  const std::string saved = LoadSave::GetSaveFileName(name);
  const std::string bundled = LoadSave::GetBundleFileName(name);
  // Either place is enough; the empty tests keep a refused name from being looked up.
  const bool found = (!saved.empty() && LoadSave::DirectoryExists(saved.c_str())) ||
                     (!bundled.empty() && LoadSave::DirectoryExists(bundled.c_str()));
  SetRealResult(result, found ? 1 : 0);
}

void F_DirectoryCreate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const std::string path = LoadSave::GetSaveFileName(Name(arguments, 0));
  SetRealResult(result, !path.empty() && ForceDirectories(path.c_str()) ? 1 : 0);
}

void F_DirectoryDestroy(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const std::string path = LoadSave::GetSaveFileName(Name(arguments, 0));
  // Never the save area itself ("" and "." name it), and links are removed as
  // links: what they point at is not the game's to delete.
  std::error_code error;
  if (path.empty() || fs::equivalent(path, LoadSave::GetSaveDirectory(), error)) return;
  // A missing path is not a directory, so nothing happens. A link named as the target is left
  // alone as well, and remove_all deletes links inside the tree without following them.
  if (fs::is_directory(fs::symlink_status(path, error))) fs::remove_all(path, error);
}

void F_FileAttributes(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // This platform keeps no attributes, so every mask gives 0.
  SetRealResult(result, 0);
}
