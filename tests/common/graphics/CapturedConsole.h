// Collects the lines written to the consoles for a test's lifetime: dbg_csol,
// rel_csol and init_csol all point at it and are put back afterwards.
#pragma once

#include <string>
#include <vector>

#include "Files/Base/Console.h"

class CapturedConsole : public tagIConsole {
 public:
  CapturedConsole();
  ~CapturedConsole() override;
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  bool Create(const wchar_t*, bool) override { return true; }
  __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;

  // Everything written, in order, one entry per Output call.
  std::vector<std::string> lines;

 private:
  tagIConsole* m_debug;
  tagIConsole* m_release;
  tagIConsole* m_init;
};
