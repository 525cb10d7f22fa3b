/*
 * Answers questions about file names, the command line and the environment, and loads a CSV file
 * into a grid. The name handlers fetch their argument through NameOrNull; name, extension and
 * drive then answer a missing one with an empty string, while path and folder raise an error.
 * Those two share PathOf, which may look at the files on disk and not just at the text. The
 * command line is whatever File_SetArguments last stored.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsGridCsv.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileFunctions.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/Function/File/FileNames.h"
#include "Files/IO/LoadSave.h"

namespace {

// Holds copies of the strings. File_Arguments hands out a reference to this vector, so its callers
// see a later File_SetArguments.
std::vector<std::string> g_arguments;

// The name argument, or null when absent (undefined or missing).
const char* NameOrNull(int count, RValue* given) {
  // The count is tested first, so given[0] is not touched when there are no arguments.
  if (count < 1 || given[0].Kind() == VALUE_UNDEFINED) return nullptr;
  return QJGetString(given, 0);
}

// The folder part; a bare name takes the folder of its file in the save area,
// else the bundle, else none. A folder always ends in '/'.
std::string PathOf(const char* name) {
  std::string path = FileName_Path(name);
  // The disk is consulted only for a name without a folder; an empty name is left alone and gives
  // an empty path.
  if (path.empty() && *name != '\0') {
    std::string file;
    if (LoadSave::SaveFileExists(name))
      file = LoadSave::GetSaveFileName(name);
    else if (LoadSave::BundleFileExists(name))
      file = LoadSave::GetBundleFileName(name);
    // When neither area has the file, this works on an empty name.
    path = FileName_Path(file);
  }
  // A backslash counts as an ending too, so a path that already has one gets no second separator.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path;
}

}  // namespace

void File_SetArguments(int count, const char* const* arguments) {
  // A negative count is treated as zero and clears the list. The text is copied, so the caller's
  // array need not outlive the call.
  g_arguments.assign(arguments, arguments + (count > 0 ? count : 0));
}

const std::vector<std::string>& File_Arguments() { return g_arguments; }

void F_FilenameName(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  const char* name = NameOrNull(count, given);
  SetStringResult(result, name != nullptr ? FileName_Name(name) : std::string());
}

void F_FilenameExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  const char* name = NameOrNull(count, given);
  SetStringResult(result, name != nullptr ? FileName_Ext(name) : std::string());
}

void F_FilenameDrive(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  // No drive letters here: the name is its own drive part.
  const char* name = NameOrNull(count, given);
  SetStringResult(result, name != nullptr ? name : "");
}

void F_FilenamePath(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  const char* name = NameOrNull(count, given);
  if (name == nullptr) {
    QJError("null string passed to filename_path");
    return;
  }
  SetStringResult(result, PathOf(name));
}

void F_FilenameDir(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  const char* name = NameOrNull(count, given);
  if (name == nullptr) {
    QJError("null string passed to filename_dir");
    return;
  }
  std::string path = PathOf(name);
  // A path from PathOf ends in exactly the separator to remove, so "save/" becomes "save". The
  // emptiness test is needed because pop_back on an empty string is undefined.
  if (!path.empty()) path.pop_back();
  SetStringResult(result, path);
}

void F_FilenameChangeExt(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  // Copied into a string before the second argument is read, so it does not depend on the first
  // pointer staying valid.
  const std::string name = QJGetString(arguments, 0);
  SetStringResult(result, FileName_ChangeExt(name, QJGetString(arguments, 1)));
}

void F_ParameterCount(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Counts the program's own path as well: started with one parameter, the answer is 2.
  SetRealResult(result, static_cast<double>(g_arguments.size()));
}

void F_ParameterString(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int index = QJGetInt32(arguments, 0);
  // With two arguments stored, indices 0 and 1 are inside; -1 and 2 give an empty string and no
  // error.
  const bool inside = index >= 0 && static_cast<size_t>(index) < g_arguments.size();
  SetStringResult(result, inside ? g_arguments[static_cast<size_t>(index)] : std::string());
}

void F_EnvironmentGetVariable(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* value = std::getenv(QJGetString(arguments, 0));
  // getenv returns null for an unset variable, so unset and set to nothing look the same to the
  // script.
  SetStringResult(result, value != nullptr ? value : "");
}

void F_LoadCSV(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  FREE_RValue(&result);
  // Set before the argument is checked, so the error return still leaves a grid reference, with
  // index -1, in the result.
  RValue_SetRef(&result, REFTYPE_DS_GRID, -1);
  // The kind must be a string already; a number is refused and not converted to text.
  if (count < 1 || given[0].Kind() != VALUE_STRING) {
    QJError("load_csv - parameter should be a filename");
    return;
  }
  RValue_SetRef(&result, REFTYPE_DS_GRID, LoadCSV(QJGetString(given, 0)));
}
