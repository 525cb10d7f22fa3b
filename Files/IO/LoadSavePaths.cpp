// The two roots and name resolution into them.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Files/IO/CanonicalPath.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/Sandbox.h"
#include "Files/IO/WhiteList.h"
#include "Files/IO/WorkingDirectory.h"
#include "Files/Support/UTF8.h"

namespace fs = std::filesystem;

// Turns a name into an absolute path in the bundle or the save area, or into the empty text.
// GetFullPathName first makes the name absolute and normal; BundlePath and GetSaveFileName then
// move it under their root by comparing prefixes, bound its length and let Allowed decide. The
// root prefixes sit in one locked Roots object, are computed at the first query and are computed
// again after a setter clears the flag.
bool option_disablesandbox = false;

namespace LoadSave {
namespace {

// The paths, name and overrides are inputs; the three prefixes are derived from them and hold good
// only while computed is true. Every access goes through the lock.
struct Roots {
  std::mutex lock;
  std::string gamePath;
  std::string gameName;
  std::string bundleOverride;
  std::string saveOverride;
  bool computed = false;
  std::string filePrefix;
  std::string savePrefix;
  std::string cachePrefix;
};

Roots& TheRoots() {
  static Roots roots;
  return roots;
}

// A name with "/" or ".." would move the save folder out of the data home, and an empty one would
// make it the data home itself.
bool IsPlainFolderName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The closing "/" keeps prefix tests honest: "/games/demo/" does not match "/games/demo2/x". Empty
// stays empty, so a missing root never turns into "/".
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// $<variable>/<name>/ when the variable holds an absolute path, else
// $HOME/<fallback>/<name>/; created with its parents. Creation failures are
// left to the first write to report.
std::string UserFolder(const char* variable, const char* fallback, const std::string& name) {
  fs::path base;
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    base = value;
  } else {
    const char* home = std::getenv("HOME");
    // Without an absolute home there is no folder to offer, and the prefix stays empty.
    if (home == nullptr || home[0] != '/') return {};
    base = fs::path(home) / fallback;
  }
  const fs::path folder = base / name;
  std::error_code error;
  fs::create_directories(folder, error);
  return WithSeparator(folder.string());
}

// The save area's folder name: the one set, else the game data file's name
// without its extension, else "runner".
std::string GameNameOf(const Roots& roots) {
  // With no usable name set, a game path of "/games/Demo.win" gives "Demo".
  if (IsPlainFolderName(roots.gameName)) return roots.gameName;
  const std::string stem = fs::path(roots.gamePath).stem().string();
  return IsPlainFolderName(stem) ? stem : "runner";
}

// The caller holds roots.lock; taking it again here would deadlock, as the mutex is not recursive.
void ComputeLocked(Roots& roots) {
  if (roots.computed) return;
  if (!roots.bundleOverride.empty()) {
    roots.filePrefix = WithSeparator(roots.bundleOverride);
  } else if (!roots.gamePath.empty()) {
    roots.filePrefix = WithSeparator(fs::path(roots.gamePath).parent_path().string());
  } else {
    // Without a game there is no bundle: nothing resolves into one.
    roots.filePrefix.clear();
  }
  const std::string name = GameNameOf(roots);
  // An override is used as given and not created here. It replaces the save folder only; the cache
  // folder still follows the game name.
  roots.savePrefix = roots.saveOverride.empty() ? UserFolder("XDG_DATA_HOME", ".local/share", name)
                                                : WithSeparator(roots.saveOverride);
  roots.cachePrefix = UserFolder("XDG_CACHE_HOME", ".cache", name);
  roots.computed = true;
}

// Picks the prefix by member pointer. The returned copy is made while the lock is still held, so a
// recomputation on another thread cannot change it midway.
template <typename Field>
std::string Prefix(Field field) {
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  ComputeLocked(roots);
  return roots.*field;
}

// The change runs under the lock, so it must not call a setter or ask for a prefix.
void Forget(void (*change)(Roots&)) {
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  change(roots);
  roots.computed = false;
}

std::string CurrentDirectoryWithSeparator() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  return error ? std::string() : WithSeparator(current.string());
}

// Bundle names are stored lowered with spaces as "_": byte by byte here.
std::string LowerBytes(std::string text) {
  for (char& c : text) {
    if (c == ' ') {
      c = '_';
    } else {
      // The cast matters: tolower is undefined for the negative values that bytes above 127 have
      // as signed char.
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return text;
}

// The same by code points, for the retry of TryGetBundleFilePath.
std::string LowerCodePoints(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const char* cursor = text.c_str();
  while (*cursor != '\0') {
    uint32_t codepoint = utf8_extract_char(&cursor);
    if (codepoint == ' ') codepoint = '_';
    char buffer[8];
    const int size = utf8_set_char(buffer, utf8_tolower(codepoint));
    out.append(buffer, static_cast<size_t>(size));
  }
  return out;
}

std::string Refused() { return {}; }

std::string Bounded(std::string path) { return path.size() > kMaxPathLength ? Refused() : path; }

// The folder a relative name is taken against.
std::string BaseFolder() {
  return g_pWorkingDirectory.empty() ? FilePrePend() : WithSeparator(g_pWorkingDirectory);
}

// Whether the resolved path may be used: inside the root once links are
// followed, or admitted by the root's white list, or the sandbox is off.
bool Allowed(const std::string& path, const std::string& prefix, const QJWhitelist* list) {
  if (path.empty()) return false;
  if (option_disablesandbox) return true;
  const std::string canonical = LoadSavePath::Canonical(path);
  if (canonical.empty()) return false;
  // The root is made canonical too; if it is itself reached through a link, the two paths would
  // otherwise not compare.
  const std::string root = LoadSavePath::Canonical(prefix);
  if (!root.empty() && LoadSavePath::IsBelow(canonical, root) && !LoadSavePath::HasLinkBelow(root, canonical))
    return true;
  // The white list is asked about the canonical path, so a link is judged by where it leads.
  return list->AdmitsFile(canonical);
}

// The bundle path with the part below the bundle as given (lower == false) or lowered.
std::string BundlePath(const char* name, bool lower) {
  // With the bundle "/games/demo/" and the working directory "/work/", "Snd/A b.ogg" becomes
  // "/work/Snd/A b.ogg" and, lowered, "/games/demo/snd/a_b.ogg".
  const std::string full = GetFullPathName(name);
  if (full.empty()) return Refused();
  const std::string prefix = FilePrePend();
  const std::string work = WithSeparator(g_pWorkingDirectory);
  const std::string current = CurrentDirectoryWithSeparator();
  auto into = [&](size_t cut) {
    const std::string rest = full.substr(std::min(cut, full.size()));
    return prefix + (lower ? LowerBytes(rest) : rest);
  };
  std::string out;
  if (!prefix.empty() && full.compare(0, prefix.size(), prefix) == 0) {
    // The bundle is tested first, so with a working directory of "/games/demo/mods/" the "mods/"
    // step is kept.
    out = into(prefix.size());
  } else if (!prefix.empty() && !g_pWorkingDirectory.empty() && full.compare(0, work.size(), work) == 0) {
    out = into(work.size());
  } else if (!prefix.empty() && current.size() > 1 && full.compare(0, current.size(), current) == 0 &&
             prefix.compare(0, current.size(), current) != 0) {
    // A name below the process's current folder is looked up in the bundle.
    out = into(current.size());
  } else {
    out = full;
  }
  // Bounded again, because the new root can be longer than the part it replaced.
  out = Bounded(out);
  return Allowed(out, prefix, g_pLoadWhitelist) ? out : Refused();
}

}  // namespace

void SetGamePath(const char* path) {
  std::string absolute;
  if (path != nullptr && *path != '\0') {
    std::error_code error;
    // Made absolute now, so a later change of the current folder does not move the bundle. A null
    // or empty path leaves no game path.
    absolute = fs::absolute(fs::path(path), error).lexically_normal().string();
  }
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.gamePath = absolute;
  roots.computed = false;
}

void SetGameName(const std::string& gameName) {
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.gameName = gameName;
  roots.computed = false;
}

void SetBundleDirectory(const std::string& folder) {
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.bundleOverride = folder;
  roots.computed = false;
}

void SetSaveDirectory(const std::string& folder) {
  Roots& roots = TheRoots();
  std::lock_guard<std::mutex> hold(roots.lock);
  roots.saveOverride = folder;
  roots.computed = false;
}

void ForgetPrefixes() {
  Forget([](Roots&) {});
}

void Reset() {
  // After this the next query finds no bundle and, with no name left, uses "runner" as the folder
  // name.
  Forget([](Roots& roots) {
    roots.gamePath.clear();
    roots.gameName.clear();
    roots.bundleOverride.clear();
    roots.saveOverride.clear();
  });
  g_pLoadWhitelist->Clear();
  g_pSaveWhitelist->Clear();
  WorkingDirectory_Reset();
  option_disablesandbox = false;
}

std::string FilePrePend() { return Prefix(&Roots::filePrefix); }
std::string SavePrePend() { return Prefix(&Roots::savePrefix); }
std::string CacheDir() { return Prefix(&Roots::cachePrefix); }

std::string GetBundleDirectory() {
  std::string prefix = FilePrePend();
  // A root of "/" keeps its only character; cutting it would read as no folder at all.
  if (prefix.size() > 1) prefix.pop_back();
  return prefix;
}

std::string GetSaveDirectory() {
  std::string prefix = SavePrePend();
  if (prefix.size() > 1) prefix.pop_back();
  return prefix;
}

std::string GetFullPathName(const char* name) {
  if (name == nullptr) return Refused();
  std::string text(name);
  // Done before the test for a leading "/", so "\data\x" counts as absolute.
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  if (text.empty() || text[0] != '/') {
    const std::string base = BaseFolder();
    if (base.empty()) return Refused();
    text = base + text;
  }
  // Normalized after joining, so "../x" against "/games/demo/" becomes "/games/x" and the later
  // prefix tests see that it left the folder. This works on the text alone; links are followed in
  // Allowed.
  std::string full = fs::path(text).lexically_normal().string();
  return Bounded(full);
}

std::string GetSaveFileName(const char* name) {
  const std::string full = GetFullPathName(name);
  if (full.empty()) return Refused();
  const std::string save = SavePrePend();
  const std::string base = BaseFolder();
  std::string out;
  // Tested before the base, since a save folder lying inside the base would otherwise have its own
  // path prepended twice.
  if (!save.empty() && full.compare(0, save.size(), save) == 0) {
    out = full;
  } else if (!save.empty() && !base.empty() && full.compare(0, base.size(), base) == 0) {
    // With the base "/games/demo/" and the save folder "/saves/demo/", "Slot 1.ini" becomes
    // "/saves/demo/Slot 1.ini"; case and spaces stay, unlike in bundle names.
    out = save + full.substr(base.size());
  } else {
    out = full;
  }
  out = Bounded(out);
  return Allowed(out, save, g_pSaveWhitelist) ? out : Refused();
}

std::string GetBundleFileName(const char* name) { return BundlePath(name, true); }

bool TryGetBundleFilePath(const char* name, std::string& out) {
  out.clear();
  if (name == nullptr) return false;
  out = BundlePath(name, false);
  if (out.empty()) return false;
  if (FileExistsAt(out)) return true;
  const std::string prefix = FilePrePend();
  // A path admitted from outside the bundle gets no second try.
  if (prefix.empty() || out.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string lowered = prefix + LowerCodePoints(out.substr(prefix.size()));
  // The lowered name may be another file or a link, so it is checked anew; when refused, out keeps
  // the first path.
  if (!Allowed(lowered, prefix, g_pLoadWhitelist)) return false;
  out = lowered;
  return FileExistsAt(out);
}

bool TryGetSaveFilePath(const char* name, std::string& out) {
  out = GetSaveFileName(name);
  return FileExistsAt(out);
}

std::string ExactFilePath(const char* name) {
  const std::string full = GetFullPathName(name);
  if (full.empty() || !FileExistsAt(full)) return Refused();
  // Both roots are tried with the load white list, as this path is for reading.
  if (Allowed(full, FilePrePend(), g_pLoadWhitelist) || Allowed(full, SavePrePend(), g_pLoadWhitelist))
    return full;
  return Refused();
}

}  // namespace LoadSave
