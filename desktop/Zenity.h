// The panels SDL has no form for (text entry, login, open and save file
// names) come from zenity, the desktop's dialog program. It is started
// straight from an argument vector found on PATH, never through a shell, and
// every game text travels as the value of a "--name=value" argument, so no
// text the game passes can become a command or an option. Passwords are never
// put on the command line (any local user can read it).
#pragma once

#include <string>
#include <vector>

struct ZenityRun {
  bool started = false;  // false: no zenity on PATH, or it could not start
  int exitStatus = -1;   // its exit status; -1 when it died of a signal
  std::string output;    // standard output, cut at kZenityOutputLimit + 1 bytes
};

// Runs zenity with these arguments (the program name is added) and waits
// for it to end. Its standard error is dropped: GTK's warnings are not ours.
// Main thread; it holds the game until the panel closes, as SDL's own
// message boxes do.
ZenityRun Zenity_Run(const std::vector<std::string>& arguments);

// The text panel, its field preset to the default.
std::vector<std::string> Zenity_EntryArguments(const char* caption, const char* prompt,
                                               const char* defaultText);
// A form with a user name and a hidden password field, one answer a line.
std::vector<std::string> Zenity_LoginArguments(const char* caption);
// The file chooser; any argument may be null. The filter's types (see
// FileFilter.h) become one file filter, none when it allows everything.
std::vector<std::string> Zenity_FileArguments(bool save, const char* filter, const char* name,
                                              const char* folder, const char* title);
