// A console that keeps every line written to it, for tests that check what a
// routine reported.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Base/Console.h"

struct RecordingConsole : tagIConsole {
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char* format, ...) override {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
  }
  std::string text;
};
