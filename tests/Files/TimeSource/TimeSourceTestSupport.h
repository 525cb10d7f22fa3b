// The fixture of the time-source tests: fresh built-in sources, a debug
// console that records its lines, and callbacks that count their calls and
// run a per-test action.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/ScriptRef.h"
#include "Files/TimeSource/TimeSources.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace time_source_test {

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

// Calls of the test callback, and what it does when called.
inline int& Fired() {
  static int fired = 0;
  return fired;
}
inline std::function<void()>& OnFire() {
  static std::function<void()> action;
  return action;
}

inline RValue& CountingCallback(CInstance*, CInstance*, RValue& result, int, RValue**) {
  ++Fired();
  if (OnFire()) OnFire()();
  return result;
}

class TimeSourceTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    TimeSources_Init();
    TimeSources_Reset();
    Fired() = 0;
    OnFire() = nullptr;
    m_savedConsole = dbg_csol;
    dbg_csol = &m_console;
    QJSetScriptRef(&m_callback, CountingCallback, nullptr);
  }
  void TearDown() override {
    OnFire() = nullptr;
    TimeSources_Reset();
    dbg_csol = m_savedConsole;
    ObjectTest::TearDown();
  }

  // One frame of real time, then the step's phase with the same game time.
  static void Frame(int64_t microseconds) {
    TimeSources_TickFrame(microseconds);
    HandleTimeSources(microseconds);
  }

  // A started source under parent.
  int Make(int parent, double period, int units, int64_t repetitions = 1,
           int expiry = TIME_SOURCE_EXPIRY_AFTER) {
    const QJRValue none = EmptyArguments();
    const int id = TimeSource_Create(parent, period, units, m_callback, &none, repetitions, expiry);
    TimeSource_Start(id);
    return id;
  }

  static QJRValue EmptyArguments() {
    QJRValue value;
    RValue_SetArray(&value, ARRAY_RefAlloc(0));
    return value;
  }

  static CConfigurableTimeSource* Source(int id) {
    return static_cast<CConfigurableTimeSource*>(TimeSource_Find(id));
  }

  RecordingConsole m_console;
  tagIConsole* m_savedConsole = nullptr;
  QJRValue m_callback;
};

}  // namespace time_source_test
