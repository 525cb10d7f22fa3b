// The 3D group's fixture: the group registered over a recording back end,
// the states it keeps at their start values, and helpers for matrix arrays.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Function/3D/ThreeDBuiltins.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/GLStates.h"
#include "Files/Sprite/Sprite.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/graphics/CapturedConsole.h"
#include "tests/common/graphics/RecordingGraphics.h"

// An array value of reals.
inline RValue Reals(std::vector<double> numbers) {
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(static_cast<int32_t>(numbers.size()));
  for (size_t i = 0; i < numbers.size(); ++i) RValue_SetReal(&array->m_Array[i], numbers[i]);
  RValue value;
  RValue_SetArray(&value, array);
  return value;
}

// The reals of an array result (empty for anything else).
inline std::vector<double> RealsOf(const RValue& value) {
  std::vector<double> numbers;
  if (value.Kind() != VALUE_ARRAY || value.pRefArray == nullptr) return numbers;
  for (int i = 0; i < value.pRefArray->m_length; ++i) numbers.push_back(value.pRefArray->m_Array[i].val);
  return numbers;
}

// Every requested render state (0-37) and sampler slot (stage x 10 + state).
struct RequestedStates {
  std::array<uint32_t, eRenderState_Count> render{};
  std::array<uint32_t, RenderStateManager::kSamplerSlots> sampler{};
  bool operator==(const RequestedStates&) const = default;
};

inline RequestedStates Requested() {
  RequestedStates states;
  for (int i = 0; i < eRenderState_Count; ++i) states.render[i] = g_States.GetRenderState(eRenderState(i));
  for (int stage = 0; stage < RenderStateManager::kStages; ++stage) {
    for (int state = 0; state < eSamplerState_Count; ++state)
      states.sampler[stage * eSamplerState_Count + state] =
          g_States.GetSamplerState(stage, eSamplerState(state));
  }
  return states;
}

class ThreeDTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Init3DFunctions();
    ThreeDBuiltins_Reset();
    GLStates_Reset();
    Transforms3D_Reset();
    ViewArea_Reset();
    CSprite::ms_ignoreCull = false;
    Graphics::Flush();  // the start values reach the back end; later flushes carry changes only
    graphics->ClearLog();
  }
  void TearDown() override {
    ThreeDBuiltins_Reset();
    GLStates_Reset();
    Transforms3D_Reset();
    ViewArea_Reset();
    DrawColour_Reset();
    CSprite::ms_ignoreCull = false;
    BuiltinTest::TearDown();
  }

  // The script error a call raises ("" for none).
  std::string ErrorOf(const char* name, std::vector<RValue> args = {}) {
    return ScriptErrorOf([&] { Call(name, std::move(args)); });
  }

  CapturedConsole console;
  ScopedRecordingGraphics graphics;
};
