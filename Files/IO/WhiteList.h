// Names outside the bundle and the save area that may still be read
// (g_pLoadWhitelist) or written (g_pSaveWhitelist): added by the extension
// system, the temporary and cache folders and file pickers. A file entry
// matches its own path (case ignored, UTF-8 aware); a directory entry matches
// every path below it, at a separator boundary ("/save/a" admits "/save/a/x",
// never "/save/ab"). Entries are compared by where they lead: both the entry
// and the path are taken with symbolic links resolved.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct QJWhitelistFilename {
  std::string name;       // as added
  std::string canonical;  // with links resolved, when they could be
  bool directory = false;
};

class QJWhitelist {
 public:
  void Add(const char* name, bool directory);
  // Whether a file or directory entry admits the path (already canonical).
  bool AdmitsFile(const std::string& path) const;
  // Whether a directory entry admits the path.
  bool AdmitsDirectory(const std::string& path) const;
  void Clear();

 private:
  bool Admits(const std::string& path, bool directoriesOnly) const;

  mutable std::mutex m_lock;                   // loading threads consult the lists
  std::vector<QJWhitelistFilename> m_entries;  // newest first
};

extern QJWhitelist* const g_pLoadWhitelist;
extern QJWhitelist* const g_pSaveWhitelist;

void AddToWhiteList(QJWhitelist* list, const char* name, bool directory);
// The path is canonicalised before matching.
bool IsFilenameInWhiteList(const QJWhitelist* list, const char* path);
bool IsDirectoryInWhitelist(const QJWhitelist* list, const char* path);
