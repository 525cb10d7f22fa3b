// Whole-file reads and writes by resolved name.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

namespace fs = std::filesystem;

namespace LoadSave {
namespace {

constexpr size_t kStreamBufferSize = 32768;
constexpr size_t kTemporaryBaseBytes = 200;

void ReportOpenFailure(const char* operation, const std::string& path) {
  const int error = errno;
  std::fprintf(stderr, "%s : %.1023s : %s\n", operation, path.c_str(), std::strerror(error));
}

// A name in the target's folder that no other writer uses: the rename that
// replaces the target must not cross file systems.
std::string TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned> s_counter{0};
  const fs::path target(path);
  // Cut so that the name stays within a folder entry's 255 bytes.
  const std::string base = target.filename().string().substr(0, kTemporaryBaseBytes);
  const std::string unique =
      "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(s_counter.fetch_add(1)) + ".tmp";
  return (target.parent_path() / unique).string();
}

// The writer's process id in a name TemporaryNameBeside made
// (".<name>.<pid>.<n>.tmp"); 0 for any other name.
pid_t WriterOfTemporary(const std::string& name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 8 || name[0] != '.' || !name.ends_with(kSuffix)) return 0;
  const std::string_view stem(name.data(), name.size() - kSuffix.size());
  const size_t counterDot = stem.rfind('.');
  if (counterDot == std::string_view::npos || counterDot + 1 == stem.size() || counterDot == 0) return 0;
  const size_t pidDot = stem.rfind('.', counterDot - 1);
  if (pidDot == std::string_view::npos || pidDot == 0 || pidDot + 1 == counterDot) return 0;
  const auto digits = [](std::string_view text) {
    return text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pid = stem.substr(pidDot + 1, counterDot - pidDot - 1);
  if (!digits(stem.substr(counterDot + 1)) || !digits(pid) || pid.size() > 9) return 0;
  return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A writer that died (killed, out of space, its machine turned off) leaves
// its temporary file for good: those of processes that are gone are removed
// before another save lands in the folder. Ours, and those of writers still
// running, are theirs to finish.
void RemoveTemporariesOfDeadWriters(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error), end;
       !error && entry != end; entry.increment(error)) {
    const pid_t writer = WriterOfTemporary(entry->path().filename().string());
    if (writer <= 0 || writer == ::getpid()) continue;
    if (::kill(writer, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) fs::remove(entry->path(), ignored);
  }
}

bool WriteAll(int file, const char* data, size_t length) {
  size_t done = 0;
  while (done < length) {
    const ssize_t wrote = ::write(file, data + done, length - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

}  // namespace

char* ReadFile(const std::string& path, int* length) {
  if (length != nullptr) *length = 0;
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (path.empty()) errno = ENOENT;
    ReportOpenFailure("_ReadFile", path);
    dbg_csol->Output("filename is %s\n", path.c_str());
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOFBF, kStreamBufferSize);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // Lengths are 32-bit throughout the runner; a folder opens but has no length.
  if (size < 0 || size >= 0x7FFFFFFF || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  auto* block =
      static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(size) + 1, __FILE__, __LINE__, false));
  size_t done = 0;
  while (done < static_cast<size_t>(size)) {
    const size_t got = std::fread(block + done, 1, static_cast<size_t>(size) - done, file);
    if (got == 0) break;
    done += got;
  }
  std::fclose(file);
  if (done < static_cast<size_t>(size)) std::fprintf(stderr, "read underflow detected\n");
  block[done] = '\0';
  if (length != nullptr) *length = static_cast<int>(done);
  return block;
}

ReplacingFile::ReplacingFile(const std::string& path) : m_path(path) {
  if (path.empty()) return;
  struct stat existing;
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or pipe is written in place (a rename would replace the node
    // itself); a folder cannot be opened for writing and fails here.
    m_inPlace = true;
    m_file = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (m_file < 0) ReportOpenFailure("_WriteFile", path);
    return;
  }
  if (exists) {
    // Through a link to the file it names, so the link stays a link.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      m_path = real;
      std::free(real);
    }
  }
  RemoveTemporariesOfDeadWriters(fs::path(m_path).parent_path());
  m_temporary = TemporaryNameBeside(m_path);
  m_file = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (m_file < 0) {
    ReportOpenFailure("_WriteFile", path);
    return;
  }
  if (exists) ::fchmod(m_file, existing.st_mode & 07777);
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
  if (m_file < 0) return;
  ::close(m_file);
  if (!m_inPlace) ::unlink(m_temporary.c_str());
  m_file = -1;
}

bool ReplacingFile::Write(const char* data, size_t length) {
  if (m_file < 0 || m_failed || (data == nullptr && length > 0)) return false;
  if (!WriteAll(m_file, data, length)) m_failed = true;
  return !m_failed;
}

bool ReplacingFile::Commit() {
  if (m_file < 0) return false;
  const int file = m_file;
  m_file = -1;
  if (m_inPlace) return (::close(file) == 0) && !m_failed;
  // A short write, a failed flush or a failed rename is a failed save, not a
  // saved file; the old file stays as it was.
  const bool flushed = !m_failed && ::fsync(file) == 0;
  if (::close(file) == 0 && flushed && std::rename(m_temporary.c_str(), m_path.c_str()) == 0) return true;
  ::unlink(m_temporary.c_str());
  return false;
}

bool WriteFileAt(const std::string& path, const char* data, size_t length) {
  if (path.empty() || (data == nullptr && length > 0)) return false;
  ReplacingFile file(path);
  return file.Write(data, length) && file.Commit();
}

bool ReplaceFileWith(const std::string& temporary, const std::string& path) {
  const int file = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = file >= 0 && ::fsync(file) == 0;
  if (file >= 0) ::close(file);
  std::string target = path;
  struct stat existing;
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  // Only a file is replaced: a folder or a device at the target stays.
  bool ok = flushed && (!exists || S_ISREG(existing.st_mode));
  if (ok && exists) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
    // The file a link names may sit on another file system: its bytes go
    // through a file written beside it.
    ok = false;
    if (errno == EXDEV) {
      int length = 0;
      if (char* bytes = ReadFile(temporary, &length)) {
        ok = WriteFileAt(target, bytes, static_cast<size_t>(length));
        MemoryManager::Free(bytes);
      }
    }
  }
  ::unlink(temporary.c_str());
  return ok;
}

bool FileExistsAt(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

long long GetSize(const std::string& path) {
  std::error_code error;
  if (!FileExistsAt(path)) return -1;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

bool BundleFileExists(const char* name) {
  return !ExactFilePath(name).empty() || FileExistsAt(GetBundleFileName(name));
}

bool SaveFileExists(const char* name) { return FileExistsAt(GetSaveFileName(name)); }

int GetBundleFileSize(const char* name) { return FileExistsAt(GetBundleFileName(name)) ? 1 : 0; }

int GetSaveFileSize(const char* name) { return SaveFileExists(name) ? 1 : 0; }

char* ReadSaveFile(const char* name, int* length) { return ReadFile(GetSaveFileName(name), length); }

char* ReadBundleFile(const char* name, int* length) {
  const std::string exact = ExactFilePath(name);
  return ReadFile(exact.empty() ? GetBundleFileName(name) : exact, length);
}

void EnsureDirectoryIsCreated(const std::string& filePath) {
  const fs::path folder = fs::path(filePath).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  fs::create_directories(folder, error);
}

bool WriteFile(const char* name, const char* data, int length, ASYNC_SAVE_LOAD_REQ_CONTEXT*, void*) {
  const std::string path = GetSaveFileName(name);
  if (path.empty() || length < 0) return false;
  EnsureDirectoryIsCreated(path);
  return WriteFileAt(path, data, static_cast<size_t>(length));
}

bool RemoveSaveFile(const char* name) {
  const std::string path = GetSaveFileName(name);
  std::error_code error;
  return !path.empty() && fs::remove(path, error) && !error;
}

namespace {

std::mutex g_executableLock;
std::string g_executablePath;

}  // namespace

void SetExecutablePath(const char* path) {
  std::lock_guard<std::mutex> hold(g_executableLock);
  g_executablePath = path != nullptr ? path : "";
}

std::string GetExeName() {
  {
    std::lock_guard<std::mutex> hold(g_executableLock);
    if (!g_executablePath.empty()) return g_executablePath;
  }
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

std::string GetCurrentDir() {
  std::error_code error;
  const fs::path current = fs::current_path(error);
  return error ? std::string() : current.string();
}

bool DirectoryExists(const char* path) {
  std::error_code error;
  return path != nullptr && *path != '\0' && fs::is_directory(path, error);
}

void DeleteDirectory(const char* path) {
  if (path == nullptr || *path == '\0') return;
  std::error_code error;
  fs::remove_all(path, error);
}

}  // namespace LoadSave
