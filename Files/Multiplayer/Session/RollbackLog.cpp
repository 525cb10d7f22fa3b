#include "Files/Multiplayer/Session/RollbackLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Files/Multiplayer/Session/RollbackPlatform.h"

namespace rollback_session {
namespace {

struct LogSettings {
  bool enabled = false;
  bool toFile = false;
};

// Read on first use; a function-local static makes that once per process.
const LogSettings& Settings() {
  static const LogSettings settings = [] {
    LogSettings read;
    read.enabled = RollbackPlatform::GetConfigBool("zelp_log");
    if (read.enabled) read.toFile = RollbackPlatform::GetConfigBool("zelp_log_file");
    return read;
  }();
  return settings;
}

// Guards the log file and the time origin. The file stays open for the
// process's lifetime, so a second session writes on into it.
std::mutex g_logLock;
FILE* g_logFile = nullptr;
bool g_haveLogOrigin = false;
uint32_t g_logOrigin = 0;

// The file, opened on first need; null when it cannot be opened (the next
// line tries again).
FILE* LogFile() {
  if (g_logFile == nullptr) {
    const std::string name = "log-" + std::to_string(RollbackPlatform::GetProcessID()) + ".log";
    g_logFile = std::fopen(name.c_str(), "w");
  }
  return g_logFile;
}

std::function<void(const std::string&)> g_observer;  // under g_logLock
std::atomic<bool> g_haveObserver{false};

void Observe(const char* format, va_list arguments) {
  char line[1024];
  std::vsnprintf(line, sizeof line, format, arguments);
  std::lock_guard<std::mutex> guard(g_logLock);
  if (g_observer) g_observer(line);
}

}  // namespace

void SetLogObserver(std::function<void(const std::string& message)> observer) {
  std::lock_guard<std::mutex> guard(g_logLock);
  g_haveObserver.store(bool(observer));
  g_observer = std::move(observer);
}

bool LogEnabled() { return Settings().enabled; }

void Log(const char* format, ...) {
  if (g_haveObserver.load(std::memory_order_relaxed)) {
    va_list arguments;
    va_start(arguments, format);
    Observe(format, arguments);
    va_end(arguments);
  }
  const LogSettings& settings = Settings();
  if (!settings.enabled) return;
  std::lock_guard<std::mutex> guard(g_logLock);
  FILE* out = settings.toFile ? LogFile() : nullptr;
  const uint32_t now = RollbackPlatform::GetCurrentTimeMS();
  if (!g_haveLogOrigin) {
    g_logOrigin = now;
    g_haveLogOrigin = true;
  }
  const uint32_t elapsed = now - g_logOrigin;
  FILE* target = out != nullptr ? out : stdout;
  std::fprintf(target, "%u.%03u : ", elapsed / 1000, elapsed % 1000);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(target, format, arguments);
  va_end(arguments);
  if (out != nullptr) std::fflush(out);
}

}  // namespace rollback_session
