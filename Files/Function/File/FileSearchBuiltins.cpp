/*
 * Lists the files matching a mask in the save area and the bundle, handing the names to the script
 * one per call. F_FileFindFirst collects the whole list at once in g_find and answers its first
 * name; F_FileFindNext moves the cursor through that list without searching again. A new search or
 * F_FileFindClose throws the list away.
 */
#include <string>
#include <unordered_set>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/File/FileHandlers.h"
#include "Files/IO/FileSearch.h"
#include "Files/IO/LoadSave.h"

namespace {

// One search at a time: the names found and the cursor into them.
struct FindData {
  std::vector<std::string> names;
  size_t cursor = 0;
  bool open = false;
};

FindData g_find;

}  // namespace

void FileSearch_Close() { g_find = FindData{}; }

void F_FileFindFirst(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<2> arguments(count, given);
  FileSearch_Close();
  // The attributes argument has nothing to select on this platform.
  const char* mask = QJGetString(arguments, 0);
  const std::string saved = LoadSave::GetSaveFileName(mask);
  const std::string bundled = LoadSave::GetBundleFileName(mask);
  std::unordered_set<std::string> seen;
  for (std::string& name : CreateFindData(saved.c_str(), bundled.c_str())) {
    // The set holds its own copy of the name, so a file found in both places is listed once and
    // the name can still be moved afterwards.
    if (name == "." || name == ".." || !seen.insert(name).second) continue;
    g_find.names.push_back(std::move(name));
  }
  g_find.open = !g_find.names.empty();
  SetStringResult(result, g_find.open ? g_find.names[0] : std::string());
}

void F_FileFindNext(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // The cursor stops at the list's size: with two names the second call and later ones answer "".
  if (g_find.open && g_find.cursor < g_find.names.size()) ++g_find.cursor;
  const bool inside = g_find.open && g_find.cursor < g_find.names.size();
  SetStringResult(result, inside ? g_find.names[g_find.cursor] : std::string());
}

void F_FileFindClose(RValue&, CInstance*, CInstance*, int, RValue*) { FileSearch_Close(); }
