// What zenity printed, read back: the text panel's answer, the login form's
// two fields and the file chooser's path. zenity ends with status 0 when the
// player confirms and 1 when they cancel or close the panel; anything else
// (a crash, a missing display, a time-out) is a failure, and so is output
// that cannot be a confirmed answer (several lines where one is expected, a
// NUL byte, text that is not UTF-8, a relative path). A failure is answered
// as a cancel by the panels, with its error on the console.
#pragma once

#include <string>
#include <string_view>

enum class ZenityAnswer { Confirmed, Cancelled, Failed };

struct ZenityReply {
  ZenityAnswer answer = ZenityAnswer::Failed;
  std::string text;      // the entered text, the user name or the path
  std::string password;  // login only
  std::string error;     // Failed only: why, never the output itself
};

// More output than any answer needs: the reader stops there and fails.
constexpr size_t kZenityOutputLimit = 64 * 1024;

// One line: the text (may be empty).
ZenityReply Zenity_ParseEntry(int exitStatus, std::string_view output);
// The user name and password lines of the login form, in that order.
ZenityReply Zenity_ParseLogin(int exitStatus, std::string_view output);
// One absolute path.
ZenityReply Zenity_ParsePath(int exitStatus, std::string_view output);
