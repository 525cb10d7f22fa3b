#pragma once

#include <string>

#include "Files/Base/Console.h"

namespace runner_test {

// Collects every console line while alive (and keeps them off standard output).
class ConsoleCapture {
 public:
  ConsoleCapture() {
    s_text.clear();
    g_pOutputFunc = &ConsoleCapture::Collect;
    g_fInhibitDefaultOutput = true;
    CopyDebugConsoleToInitConsole();
  }
  ~ConsoleCapture() {
    g_pOutputFunc = nullptr;
    g_fInhibitDefaultOutput = false;
    ResetInitConsole();
  }
  const std::string& Text() const { return s_text; }
  bool Has(const std::string& piece) const { return s_text.find(piece) != std::string::npos; }

 private:
  static void Collect(const char* text) { s_text += text; }
  static inline std::string s_text;
};

}  // namespace runner_test
