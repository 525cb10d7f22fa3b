// Formats and buffers made through the vertex module's own entries, and the
// module's state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/OpenGL/VertexFormats.h"
#include "Files/Vertex/BufferVertex.h"
#include "Files/Vertex/VertexFormat.h"

// A registered format of (type, usage) elements with the bits the typed
// adders give, and its native description.
inline VertexFormat* MakeFormat(std::initializer_list<std::pair<int, int>> elements) {
  auto* format = new VertexFormat();
  uint32_t bit = 1;
  for (const auto& [type, usage] : elements) {
    format->Add(type, usage, bit);
    bit <<= 1;
  }
  AddVertexFormat(format);
  CreateNativeVertexFormat(&format->m_Native);
  return format;
}

class VertexTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  static void ResetAll() {
    VertexBuffers_Reset();
    VertexFormats_Reset();
    VertexFormats_SetLookup(nullptr);
    HandleValidation_SetVertexBufferCountSource(nullptr);
    HandleValidation_SetVertexFormatCountSource(nullptr);
    GraphicsFrame_SetHooks(GraphicsFrameHooks());
  }
};
