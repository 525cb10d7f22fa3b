// The fixture of the wallpaper suites: a runtime for script values, the
// runner's clock under the test's control, console capture and a host on a
// free loopback port that the link's port setting points at.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Json/JsonDecode.h"
#include "Files/Option/Option.h"
#include "Files/Step/StepHooks.h"
#include "Files/Wallpaper/WallpaperConfig.h"
#include "Files/Wallpaper/WallpaperLink.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/Platform/FakeClock.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/wallpaperhost/WallpaperHost.h"

namespace wallpaper_test {

constexpr int64_t kStepMicroseconds = 16667;

class WallpaperFixture : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    Wallpaper::Config_InstallRoots();
    Timing_Init();
    ASSERT_TRUE(m_host.Start());
    setenv(Wallpaper::kPortSetting, std::to_string(m_host.Port()).c_str(), 1);
    g_bWallpaperMode = true;
  }
  void TearDown() override {
    Wallpaper::Link_Reset();
    Wallpaper::Config_Reset();
    unsetenv(Wallpaper::kPortSetting);
    g_bWallpaperMode = false;
    ObjectTest::TearDown();
  }

  // Runner time since the clock's base, in microseconds.
  int64_t Now() { return Timing_Time(); }
  // One step: time moves on, the step's wallpaper phase runs (when
  // installed), the host reads what came.
  void Step(int64_t microseconds = kStepMicroseconds) {
    m_clock.Advance(microseconds);
    if (Step_Hooks().wallpaper != nullptr) Step_Hooks().wallpaper();
    m_host.Pump(0);
  }
  // Steps until runner time reaches `time`.
  void StepUntil(int64_t time) {
    while (Now() + kStepMicroseconds <= time) Step();
    if (Now() < time) Step(time - Now());
  }

  FakeClock m_clock{1000000};
  runner_test::ConsoleCapture m_console;
  wallpaper_host::Host m_host;
};

// The script value of a JSON text (structs, arrays, numbers, bools).
inline RValue Parse(const std::string& json) {
  RValue value;
  RValue_SetUndefined(&value);
  EXPECT_TRUE(JsonParse(&value, json.c_str())) << json;
  return value;
}

// A member of a struct value ("a.b" walks nested structs); null when absent.
inline const RValue* MemberOf(const RValue& value, const std::string& path) {
  const RValue* at = &value;
  size_t start = 0;
  while (start <= path.size()) {
    if (at->Kind() != VALUE_OBJECT) return nullptr;
    const size_t dot = path.find('.', start);
    const std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    at = at->pObj->FindValue(name.c_str());
    if (at == nullptr || at->Kind() == VALUE_UNSET) return nullptr;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return at;
}

// The current settings values (undefined kind when there are none).
inline RValue ConfigValues() {
  RValue value;
  RValue_SetUnset(&value);
  Wallpaper::GetConfigValues(&value);
  return value;
}

inline double NumberAt(const RValue& value, const std::string& path) {
  const RValue* member = MemberOf(value, path);
  return member != nullptr && member->Kind() == VALUE_REAL ? member->val : -12345;
}

}  // namespace wallpaper_test
