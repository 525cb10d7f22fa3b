#pragma once

#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Runner/PlatformSetup.h"
#include "Files/Runner/Startup.h"
#include "tools/gamedata/GameDataWriter.h"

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

// Every start-up module back to its process-start state.
inline void ResetAll() {
  CommandLine_ResetAll();
  Header_Reset();
  GameData_Reset();
  PlatformSetup_Reset();
  Startup_Reset();
}

// A mutable copy of writer output that also serves as the loaded image.
struct Image {
  std::vector<uint8_t> bytes;
  explicit Image(std::vector<uint8_t> b) : bytes(std::move(b)) {}
  uint8_t* data() { return bytes.data(); }
  uint32_t size() const { return uint32_t(bytes.size()); }
};

}  // namespace runner_test
