// A recording back end and window with every graphics global at its start
// value, for the frame, view-area and transform suites.
#pragma once

#include <gtest/gtest.h>

#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "tests/common/graphics/RecordingGraphics.h"
#include "tests/common/graphics/RecordingWindow.h"

struct GraphicsSetupFixture : ::testing::Test {
  GraphicsSetupFixture() {
    ViewArea_Reset();
    ViewArea_SetRoomSizeSource(nullptr);
    ViewFrustum_Reset();
    GraphicsFrame_Reset();
    GraphicsPerf_Reset();
    Transforms3D_Reset();
    RenderStateSetters_Reset();
  }
  ~GraphicsSetupFixture() override {
    ViewArea_Reset();
    ViewArea_SetRoomSizeSource(nullptr);
    GraphicsFrame_Reset();
    GraphicsPerf_Reset();
    Transforms3D_Reset();
  }

  ScopedRecordingGraphics graphics;
  ScopedRecordingWindow window;
};
