/*
 * Spawns one handler process per URL and tracks the running ones in g_running, guarded by
 * g_runningLock. OpenURL raises the count, a detached Collect thread lowers it after the exit, and
 * OpenURL_WaitForLaunches sleeps until it is 0.
 */
#include "Files/IO/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::mutex g_runningLock;
std::condition_variable g_runningChanged;
int g_running = 0;

void Collect(pid_t child) {
  int status = 0;
  // A signal can interrupt the wait, which is then repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> hold(g_runningLock);
  --g_running;
  g_runningChanged.notify_all();
}

}  // namespace

bool OpenURL(const char* url) {
  if (url == nullptr) return false;
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(url), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0) return false;
  {
    std::lock_guard<std::mutex> hold(g_runningLock);
    // Raised before the thread starts, or Collect could lower it first.
    ++g_running;
  }
  // Collected on a thread of its own so no zombie is left behind.
  std::thread(Collect, child).detach();
  return true;
}

void OpenURL_WaitForLaunches() {
  std::unique_lock<std::mutex> hold(g_runningLock);
  g_runningChanged.wait(hold, [] { return g_running == 0; });
}
