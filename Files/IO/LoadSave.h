// The runner's file-name layer. Every file read or written by a script-given
// name goes through here. Two roots:
//   the bundle     - the folder of the game data file (read only in spirit)
//   the save area  - $XDG_DATA_HOME/<game name>/ (default ~/.local/share/<game name>/)
// A name is resolved into one of them, or refused (the empty text) unless it
// is on a white list or the sandbox is switched off. Relative names are taken
// against the working directory, or the bundle when none is set; "\" reads as
// "/"; bundle names are looked up lowered with spaces as "_".
//
// Whether a path is inside a root is decided on its canonical form (symbolic
// links followed), so a link inside the save area that points elsewhere
// counts as elsewhere, and a dangling link is refused (writing through it
// would create its target wherever it points). Resolved names longer than
// kMaxPathLength are refused rather than cut into another file's name.
//
// All functions may run on loading threads; the prefixes are computed under a
// lock and handed out as copies.
#pragma once

#include <cstddef>
#include <string>

struct ASYNC_SAVE_LOAD_REQ_CONTEXT;

namespace LoadSave {

constexpr size_t kMaxPathLength = 2047;

// --- Roots ---------------------------------------------------------------
// The game data file's path (made absolute against the current directory);
// its folder is the bundle. Forgets the computed prefixes.
void SetGamePath(const char* path);
// The save area's folder name under the data home (no "/", not "." or "..";
// anything else leaves the name derived from the game data file). Forgets the
// computed prefixes.
void SetGameName(const std::string& gameName);
// Direct overrides of the two folders (tests, the launcher); empty goes back
// to the derived folder.
void SetBundleDirectory(const std::string& folder);
void SetSaveDirectory(const std::string& folder);
// The prefixes are computed again at the next query (the game path changed).
void ForgetPrefixes();
// Game path, name, overrides, white lists and the working directory back to
// their start values.
void Reset();

// The bundle folder followed by "/", empty without a game path.
std::string FilePrePend();
// The save folder followed by "/" (created when missing).
std::string SavePrePend();
// The cache folder ($XDG_CACHE_HOME/<game name>/, default ~/.cache/<game name>/) followed by "/".
std::string CacheDir();
// The folders without their trailing "/".
std::string GetBundleDirectory();
std::string GetSaveDirectory();

// --- Resolution ----------------------------------------------------------
// Relative names appended to the working directory (or the bundle), then
// "." and ".." steps and doubled separators resolved; "" when too long.
std::string GetFullPathName(const char* name);
// The save-area path of the name, or "" when refused or null.
std::string GetSaveFileName(const char* name);
// The bundle path of the name (the part below the bundle lowered), or "".
std::string GetBundleFileName(const char* name);
// Bundle resolution without lowering first; when that file does not exist
// and the name was inside a root, retried lowered by code points. `out`
// receives the path tried last; true when it exists.
bool TryGetBundleFilePath(const char* name, std::string& out);
bool TryGetSaveFilePath(const char* name, std::string& out);
// The name made full but not lowered, when a file exists there inside the
// bundle or the save area (or on the load white list); else "".
std::string ExactFilePath(const char* name);

// --- Whole files ---------------------------------------------------------
// A file exists at the name as given (made full, not lowered) inside an
// allowed place, or at its bundle path.
bool BundleFileExists(const char* name);
bool SaveFileExists(const char* name);
// 1 when the resolved file exists, else 0: a presence flag, not a length,
// which is what callers of these two have always been given.
int GetBundleFileSize(const char* name);
int GetSaveFileSize(const char* name);
// A new memory-manager block with the whole file and a zero byte after it;
// `length` receives its length. Null when the file cannot be read.
char* ReadSaveFile(const char* name, int* length);
// The name as given when a file exists there in an allowed place, else its
// bundle path.
char* ReadBundleFile(const char* name, int* length);
char* ReadFile(const std::string& path, int* length);
// Writes the bytes as the whole save-area file, creating missing folders;
// true only when every byte reached the file.
bool WriteFile(const char* name, const char* data, int length, ASYNC_SAVE_LOAD_REQ_CONTEXT* request = nullptr,
               void* user = nullptr);
// A file replaced whole or not at all: the bytes go to a new file beside the
// target (same folder, so the rename stays on one file system); Commit
// flushes it to the disk and renames it over the target. Dropped without a
// commit, or after a failed write, the new file is removed and the target
// stays as it was. A target that existed keeps its permission bits, and a
// link to it stays a link (the file it names is replaced). A target that is
// not a regular file (a device, a pipe) is written in place. Safe on any
// thread; the folder must exist.
class ReplacingFile {
 public:
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool IsOpen() const { return m_file >= 0; }
  // False when not every byte was written; the file is then abandoned.
  bool Write(const char* data, size_t length);
  // True when the target now holds exactly the bytes written.
  bool Commit();

 private:
  void Abandon();

  std::string m_path;
  std::string m_temporary;
  int m_file = -1;
  bool m_failed = false;
  bool m_inPlace = false;
};

// The bytes as the whole file at `path` through a ReplacingFile: the target
// holds the old bytes or the new ones, never a part.
bool WriteFileAt(const std::string& path, const char* data, size_t length);
// Puts the finished file at `temporary` in the place of `path` as a
// ReplacingFile commits: flushed to the disk first, a link at `path` left a
// link to the file it names, which is replaced. The temporary file is gone
// afterwards either way; false when `path` still holds what it held.
bool ReplaceFileWith(const std::string& temporary, const std::string& path);
bool RemoveSaveFile(const char* name);
bool FileExistsAt(const std::string& path);
// The file's length, -1 when it cannot be opened.
long long GetSize(const std::string& path);

// The executable's full path as the launcher gives it (else /proc/self/exe),
// and the process's current folder.
void SetExecutablePath(const char* path);
std::string GetExeName();
std::string GetCurrentDir();

// Whether the folder exists.
bool DirectoryExists(const char* path);
// Removes the folder with everything in it; errors are ignored.
void DeleteDirectory(const char* path);
// Creates the missing folders of a file path's folder part.
void EnsureDirectoryIsCreated(const std::string& filePath);

}  // namespace LoadSave
