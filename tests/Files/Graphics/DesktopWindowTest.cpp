/*
 * Checks what CreateDesktopWindow leaves behind: the window globals, the calls it makes on a
 * recording platform window, and the byte it writes to a pipe whose descriptor number comes from
 * the environment. The window cases read the recorder's log, so they fix the order of the calls as
 * well as their arguments. The game title, the environment variables and the window globals belong
 * to the whole process, so the cases put them back around a creation and one case does not colour
 * the next.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/Graphics/WindowSettings.h"
#include "Files/IO/GameTitle.h"
#include "tests/common/graphics/RecordingWindow.h"

namespace {

// F_GETFD only reads the descriptor's flags, so asking changes nothing. A failure other than EBADF
// still counts as open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(DesktopWindow, CreateSetsTheWindowGlobalsAndKeepsThePlatformWindow) {
  // The 5 gives the later check for 0 something to detect. The address serves only as a
  // recognisable non-null pointer for the main window.
  g_WindowClientX = 5;
  g_pMainWindow = &g_WindowClientX;
  CreateDesktopWindow(640, 360);
  EXPECT_EQ(g_WindowClientX, 0);
  EXPECT_EQ(g_WindowClientY, 0);
  EXPECT_EQ(g_WindowWidth, 640);
  EXPECT_EQ(g_WindowHeight, 360);
  EXPECT_EQ(wind_regionwidth, 640);
  EXPECT_EQ(wind_regionheight, 360);
  EXPECT_EQ(g_pMainWindow, &g_WindowClientX);  // the shell's window object stays
  g_pMainWindow = nullptr;
  qjDestroyWindow(nullptr);
}

TEST(DesktopWindow, TheResizedWindowIsCentredAgainUnlessFullScreenOrPlaced) {
  // The calls are the whole expected log, so an extra call fails a case just as a missing one
  // does. A placed window is still centred first; SetPosition comes last and so decides where it
  // ends up.
  struct Case {
    const char* what;
    bool fullScreen;
    bool placed;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"in a window", false, false, {"SetSize(1280, 720)", "Centre()", "SetCaption(Game)", "Show()"}},
      {"full screen", true, false, {"SetSize(1280, 720)", "SetCaption(Game)", "Show()"}},
      {"placed by the launcher",
       false,
       true,
       {"SetSize(1280, 720)", "Centre()", "SetCaption(Game)", "Show()", "SetPosition(30, 40)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRecordingWindow window;
    GameTitle_Reset();
    PropagateGameName("Game");
    Setting<bool> fullScreen(wind_fullscreen, c.fullScreen);
    if (c.placed) {
      setenv("KAZMER_INITIAL_WINDOW_X", "30", 1);
      setenv("KAZMER_INITIAL_WINDOW_Y", "40", 1);
    }
    CreateDesktopWindow(1280, 720);
    // Removed straight after the creation, or the next case would be placed too.
    unsetenv("KAZMER_INITIAL_WINDOW_X");
    unsetenv("KAZMER_INITIAL_WINDOW_Y");
    EXPECT_EQ(window->log, c.calls);
    GameTitle_Reset();
    qjDestroyWindow(nullptr);
  }
}

// The window has its title before it is first shown: the name the options
// file gave, else the game's display name from its header.
TEST(DesktopWindow, TheWindowIsTitledBeforeItIsShown) {
  struct Case {
    const char* what;
    const char* optionsName;  // nullptr: the options file names none
    const char* displayName;
    const char* title;
  };
  const Case cases[] = {
      {"the options file's name", "\"Cards Deluxe\"", "Cartas", "Cards Deluxe"},
      {"no name in the options file", nullptr, "Cartas", "Cartas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedRecordingWindow window;
    GameTitle_Reset();
    if (c.optionsName != nullptr) PropagateGameName(c.optionsName);
    // The display name is copied here and put back before the checks run, so a failing check
    // cannot leave the changed name to later tests.
    const std::string kept = g_pGameDisplayName;
    g_pGameDisplayName = c.displayName;
    CreateDesktopWindow(1280, 720);
    g_pGameDisplayName = kept;
    GameTitle_Reset();
    const std::vector<std::string>& log = window->log;
    const auto caption = std::find(log.begin(), log.end(), std::string("SetCaption(") + c.title + ")");
    const auto shown = std::find(log.begin(), log.end(), "Show()");
    EXPECT_NE(caption, log.end());
    EXPECT_LT(caption, shown);
    qjDestroyWindow(nullptr);
  }
}

// window_set_caption's text titles the window and becomes the displayed name.
TEST(DesktopWindow, ASetCaptionIsTheDisplayedName) {
  ScopedRecordingWindow window;
  GameTitle_Reset();
  GR_Window_Set_Caption("Cartas 2");
  EXPECT_EQ(Platform_DisplayedGameName(), "Cartas 2");
  EXPECT_EQ(window->log, (std::vector<std::string>{"SetCaption(Cartas 2)"}));
  GameTitle_Reset();
}

TEST(DesktopWindow, NotifiesAnOpenPipeOnceAndRemovesTheVariable) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The write end's number is passed as text, the way a launcher would hand it to a process it
  // starts.
  setenv("KAZMER_EXEC_NOTIFY_PIPE", std::to_string(ends[1]).c_str(), 1);
  CreateDesktopWindow(320, 240);
  EXPECT_EQ(getenv("KAZMER_EXEC_NOTIFY_PIPE"), nullptr);
  EXPECT_FALSE(IsOpen(ends[1]));
  unsigned char byte = 0;
  EXPECT_EQ(read(ends[0], &byte, 1), 1);
  EXPECT_EQ(byte, 1);
  // A pipe reports end of file only when it is empty and its write end is closed. Were the write
  // end still open, this read would block instead of returning 0.
  EXPECT_EQ(read(ends[0], &byte, 1), 0);  // writer closed, nothing more
  close(ends[0]);
}

TEST(DesktopWindow, LeavesDescriptorsThatAreNotPipesAlone) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  int fd = fileno(file);
  // The first value names a descriptor that is open but is a regular file, so being open is not
  // enough to be written to. The variable must be gone afterwards whatever it held.
  const std::string values[] = {std::to_string(fd), "9999", "-1", "3x", ""};
  for (const std::string& value : values) {
    setenv("KAZMER_EXEC_NOTIFY_PIPE", value.c_str(), 1);
    CreateDesktopWindow(10, 10);
    EXPECT_EQ(getenv("KAZMER_EXEC_NOTIFY_PIPE"), nullptr) << value;
  }
  EXPECT_TRUE(IsOpen(fd));
  // A byte written through the descriptor would have moved the file's offset away from 0.
  EXPECT_EQ(ftell(file), 0);  // nothing written
  fclose(file);
}

}  // namespace
