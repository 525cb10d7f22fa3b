#pragma once

#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/NewRoom.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Runner/GameData.h"
#include "Files/Runner/Header.h"
#include "Files/Script/CodeChunks.h"
#include "Files/Script/Script.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

namespace script_test {

// What a raised script error would have shown and the exit it asked for.
struct ErrorCatcher {
  static inline std::string s_form;
  static inline int s_exitCode = -1;
  static int Form(const char* text, bool) {
    s_form += text;
    return 1;
  }
  static void Exit(int code) { s_exitCode = code; }

  ErrorCatcher() {
    s_form.clear();
    s_exitCode = -1;
    m_form = g_pShowErrorForm;
    m_exit = g_pExitProcess;
    g_pShowErrorForm = Form;
    g_pExitProcess = Exit;
  }
  ~ErrorCatcher() {
    g_pShowErrorForm = m_form;
    g_pExitProcess = m_exit;
  }
  ErrorFormFunc m_form;
  ExitProcessFunc m_exit;
};

// Everything this module and start-up keep, back to process start.
inline void ResetScripts() {
  Script_Free();
  CodeChunks_Reset();
  runner_test::ResetAll();
  g_fQJC = true;
  New_Room = -1;
  ErrorReport_Reset();
}

// The file's words at a file offset.
inline uint32_t WordAt(runner_test::Image& image, uint32_t offset) {
  return ReadU32LE(image.data() + offset);
}

}  // namespace script_test

namespace script_test {

// The instruction stream of code record i as the loader found it.
inline uint8_t* StreamOf(size_t record) {
  uint8_t* r = g_CodeRecords.at(record).pRecord;
  if (!g_subFunctionsOption) return r + 8;
  return r + 12 + int32_t(ReadU32LE(r + 12));
}

inline uint32_t StreamWord(size_t record, size_t word) { return ReadU32LE(StreamOf(record) + 4 * word); }

}  // namespace script_test
