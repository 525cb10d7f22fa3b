// Whole-file reads and writes by resolved name.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/IO/LoadSave.h"

namespace fs = std::filesystem;

namespace LoadSave {
namespace {

constexpr size_t kStreamBufferSize = 32768;

void ReportOpenFailure(const char* operation, const std::string& path) {
  const int error = errno;
  std::fprintf(stderr, "%s : %.1023s : %s\n", operation, path.c_str(), std::strerror(error));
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

bool WriteFileAt(const std::string& path, const char* data, size_t length) {
  if (path.empty() || (data == nullptr && length > 0)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    ReportOpenFailure("_WriteFile", path);
    return false;
  }
  size_t done = 0;
  while (done < length) {
    const size_t wrote = std::fwrite(data + done, 1, length - done, file);
    if (wrote == 0) break;
    done += wrote;
  }
  // A short write or a failed flush is a failed save, not a saved file.
  return std::fclose(file) == 0 && done == length;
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
