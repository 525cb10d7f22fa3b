/*
 * Passes each message to one replaceable function pointer, initially a writer that flushes
 * standard error so the text appears at once.
 */
#include "Files/Base/MessageWindow.h"

#include <cstdio>

namespace {

void ShowOnStandardError(const char* text) {
  std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
  std::fflush(stderr);
}

MessageWindowFunc g_show = ShowOnStandardError;

}  // namespace

void MessageWindow_Show(const char* text) { g_show(text); }

void MessageWindow_Install(MessageWindowFunc show) { g_show = show != nullptr ? show : ShowOnStandardError; }
