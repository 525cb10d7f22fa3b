#include "Files/Graphics/DesktopWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/GameTitle.h"

int g_WindowClientX = 0;
int g_WindowClientY = 0;
int g_WindowWidth = 0;
int g_WindowHeight = 0;
int g_ClientWidth = 0;
int g_ClientHeight = 0;
int g_DisplayWidth = 0;
int g_DisplayHeight = 0;
int wind_regionwidth = 0;
int wind_regionheight = 0;
void* g_pMainWindow = nullptr;

namespace {

// A whole non-negative decimal number, or -1.
int ParseDescriptor(const char* text) {
  if (!text || !*text) return -1;
  long value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    if (value > INT_MAX) return -1;
  }
  return int(value);
}

// The launching tool hands us the write end of a pipe. The number comes from
// the environment, so only a descriptor that really is an open pipe is
// written to and closed; anything else is left alone.
void NotifyLauncher() {
  const char* text = getenv("KAZMER_EXEC_NOTIFY_PIPE");
  if (!text) return;
  int fd = ParseDescriptor(text);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
    const unsigned char one = 1;
    ssize_t written;
    do {
      written = write(fd, &one, 1);
    } while (written < 0 && errno == EINTR);
    close(fd);
  }
  unsetenv("KAZMER_EXEC_NOTIFY_PIPE");
}

}  // namespace

void CreateDesktopWindow(int width, int height) {
  PlatformWindow_Get()->SetSize(width, height);
  // The window opened centred at its first size; resizing keeps its corner,
  // so a larger game would hang off the screen's right and bottom edges.
  if (!wind_fullscreen) PlatformWindow_Get()->Centre();
  g_WindowClientX = 0;
  g_WindowClientY = 0;
  g_WindowWidth = width;
  g_WindowHeight = height;
  wind_regionwidth = width;
  wind_regionheight = height;
  // Titled before it is first seen: the name the options file gave, else the
  // game's display name.
  std::string title = Platform_DisplayedGameName();
  if (title.empty()) title = g_pGameDisplayName;
  PlatformWindow_Get()->SetCaption(title.c_str());
  PlatformWindow_Get()->Show();
  const char* x = getenv("KAZMER_INITIAL_WINDOW_X");
  const char* y = getenv("KAZMER_INITIAL_WINDOW_Y");
  if (x && y && !wind_fullscreen) PlatformWindow_Get()->SetPosition(atoi(x), atoi(y));
  NotifyLauncher();
}

void qjDestroyWindow(void*) {}
