/*
 * Unpacks zip archives for scripts, at once or in the background, and builds new ones. The two
 * unzip handlers resolve an archive and a save-area destination, then hand both to Command_Unzip
 * or Command_Unzip_Async. Building takes three calls in order: zip_create returns a QJZipFile
 * object, zip_add_file adds entries to it, and zip_save starts writing it out. The object's
 * m_Saving flag ties the last two together, barring additions and a second save while one is
 * running.
 */
#include <string>

#include "Files/Base/Console.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/UnzipAsync.h"
#include "Files/Function/File/ZipFile.h"
#include "Files/IO/LoadSave.h"
#include "Files/Unzip/Unzip.h"

namespace {

// The archive: the save area's copy, else the bundle's, else the save-area path.
std::string ArchivePath(const char* name) {
  if (LoadSave::SaveFileExists(name)) return LoadSave::GetSaveFileName(name);
  if (LoadSave::BundleFileExists(name)) {
    std::string bundled = LoadSave::GetBundleFileName(name);
    // An empty bundle path cannot be opened, so it falls through to the save-area path.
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
  // An empty destination gives 0 without the archive being opened.
  SetRealResult(result, entries);
}

void F_ZipUnzipAsync(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  SetRealResult(result, -1);
  const std::string archive = ArchivePath(QJGetString(arguments, 0));
  const std::string destination = LoadSave::GetSaveFileName(QJGetString(arguments, 1));
  // An empty destination is passed on, not stopped here: UnzipAsync_Extract refuses it, so the
  // script can get a request id first and learn of the failure from the event's status of -1. The
  // request copies both paths, so these local strings may end with this call.
  SetRealResult(result, Command_Unzip_Async(archive.c_str(), destination.c_str()));
}

void F_ZipCreate(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, -1);
  int level = count > 0 ? QJGetInt32(given, 0) : 0;
  // A level of 12 is reported and becomes 0, the same value as when no level is given; the object
  // is still created.
  if (level < 0 || level > 9) {
    dbg_csol->Output(
        "zip_create() - compression level must be between 0 and 9 but specified value was %d - reverting to "
        "default\n",
        level);
    level = 0;
  }
  // The result already holds -1 from above, so it is released before the object takes its place.
  FREE_RValue(&result);
  RValue_SetObject(&result, new QJZipFile(level));
}

void F_ZipAddFile(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, -1);
  // The count is checked before any element of given is read. A fourth argument is optional and
  // counts as 0 when absent.
  if (count < 3) {
    QJError("zip_add_file() - wrong number of arguments passed to function");
    return;
  }
  QJZipFile* zip = ZipFileOf(given[0]);
  if (zip == nullptr) {
    QJError("zip_add_file() - first argument should be zip file object");
    return;
  }
  if (given[1].Kind() != VALUE_STRING) {
    QJError("zip_add_file() - second argument should be path to destination location in zip file");
    return;
  }
  if (given[2].Kind() != VALUE_STRING) {
    QJError("zip_add_file() - third argument should be path to source file");
    return;
  }
  // The list of entries must not change while a save is using the object.
  if (zip->m_Saving) {
    QJError("zip_add_file() - can't add new file as specified zip file is currently being saved");
    return;
  }
  zip->AddFile(QJGetString(given, 1), QJGetString(given, 2), count > 3 ? QJGetInt32(given, 3) : 0);
  SetRealResult(result, 0);
}

void F_ZipSave(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  SetRealResult(result, -1);
  // Refused before the arguments are looked at, under the same rule as Command_Unzip_Async.
  if (IsInBufferGroupOperation()) {
    QJError("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    return;
  }
  // Exactly two arguments are required, whereas zip_add_file accepts extra ones.
  if (count != 2) {
    QJError("zip_save() - wrong number of arguments passed to function");
    return;
  }
  QJZipFile* zip = ZipFileOf(given[0]);
  if (zip == nullptr) {
    QJError("zip_save() - first argument should be zip file object");
    return;
  }
  if (given[1].Kind() != VALUE_STRING) {
    QJError("zip_save() - second argument should be output path");
    return;
  }
  if (zip->m_Saving) {
    QJError("zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    return;
  }
  // Replaces the -1 set at the start with whatever ZipFile_Save answers.
  SetRealResult(result, ZipFile_Save(zip, QJGetString(given, 1)));
}
