/*
 * Keeps two lists of admitted paths, one for loading and one for saving, and answers whether a
 * path matches an entry. The free functions reject null arguments and canonicalise the path, then
 * QJWhitelist compares it with both spellings stored by Add. The member queries do no
 * canonicalising, so their callers must have done it.
 */
#include "Files/IO/WhiteList.h"

#include "Files/IO/CanonicalPath.h"
#include "Files/Support/UTF8.h"

namespace {

QJWhitelist g_loadWhitelist;
QJWhitelist g_saveWhitelist;

// Directory entries are kept without their trailing "/" so "/a/" and "/a"
// admit the same paths.
std::string WithoutTrailingSeparator(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

QJWhitelist* const g_pLoadWhitelist = &g_loadWhitelist;
QJWhitelist* const g_pSaveWhitelist = &g_saveWhitelist;

void QJWhitelist::Add(const char* name, bool directory) {
  if (name == nullptr || *name == '\0') return;
  QJWhitelistFilename entry;
  entry.name = directory ? WithoutTrailingSeparator(name) : name;
  entry.canonical = LoadSavePath::Canonical(entry.name);
  if (directory) entry.canonical = WithoutTrailingSeparator(entry.canonical);
  entry.directory = directory;
  // Taken only once the entry is complete, so resolving its path doesn't hold up threads that are
  // querying the list.
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.insert(m_entries.begin(), std::move(entry));
}

bool QJWhitelist::Admits(const std::string& path, bool directoriesOnly) const {
  std::lock_guard<std::mutex> hold(m_lock);
  for (const QJWhitelistFilename& entry : m_entries) {
    for (const std::string* name : {&entry.name, &entry.canonical}) {
      // The canonical form may be empty, and is then skipped so that it can't match anything.
      if (name->empty()) continue;
      if (entry.directory) {
        if (LoadSavePath::IsBelow(path, *name)) return true;
      } else if (!directoriesOnly && utf8_stricmp(path.c_str(), name->c_str()) == 0) {
        return true;
      }
    }
  }
  return false;
}

bool QJWhitelist::AdmitsFile(const std::string& path) const { return Admits(path, false); }
bool QJWhitelist::AdmitsDirectory(const std::string& path) const { return Admits(path, true); }

void QJWhitelist::Clear() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_entries.clear();
}

void AddToWhiteList(QJWhitelist* list, const char* name, bool directory) {
  if (list != nullptr) list->Add(name, directory);
}

bool IsFilenameInWhiteList(const QJWhitelist* list, const char* path) {
  if (list == nullptr || path == nullptr) return false;
  const std::string canonical = LoadSavePath::Canonical(path);
  // A path with an empty canonical form is refused without consulting the list.
  return !canonical.empty() && list->AdmitsFile(canonical);
}

bool IsDirectoryInWhitelist(const QJWhitelist* list, const char* path) {
  if (list == nullptr || path == nullptr) return false;
  const std::string canonical = LoadSavePath::Canonical(path);
  return !canonical.empty() && list->AdmitsDirectory(canonical);
}
