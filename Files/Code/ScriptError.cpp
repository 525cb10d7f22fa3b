/*
 * Formats script errors and passes them on to be raised, or just sets a flag while errors are
 * suppressed.
 */
#include "Files/Code/ScriptError.h"

#include <cstdarg>
#include <cstdio>

bool g_fSuppressErrors = false;
bool Code_Error_Occured = false;

namespace {
constexpr int kMessageBytes = 1024;
}

void ScriptErrors_Reset() {
  g_fSuppressErrors = false;
  Code_Error_Occured = false;
}

void QJError(const char* format, ...) {
  if (g_fSuppressErrors) {
    Code_Error_Occured = true;
    return;
  }
  char message[kMessageBytes];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // va_end has to come first, since this call can leave by exception.
  Error_Show_Action(message, true, false);
}

// Going through "%s" keeps percent signs in the text from being read as format directives.
void QJErrorC(const char* text) { QJError("%s", text); }
