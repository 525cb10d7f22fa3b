// A graphics back end that logs every call in order and draws nothing.
//
// Shared by every suite that checks what runner code asks of the back end
// (link `runner_test_graphics`). It keeps the back-end contract of
// Files/Graphics/GraphicsBackEnd.h: Flush flushes g_States, SetTexture and
// FreeTexture tell g_States, OpenWindow sets the device size and (unless told
// otherwise) g_GraphicsInitialised, SetMatrix keeps the five matrices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/MatrixSlots.h"
#include "Files/Graphics/RenderStateManager.h"

enum class GraphicsOp {
  OpenWindow,
  Init,
  Quit,
  GraphicsReset,
  UpdateWindowSize,
  SceneBegin,
  SceneEnd,
  Flip,
  FreeAllVertexData,
  Flush,
  SetRenderState,
  SetSamplerState,
  SetTexture,
  FreeTexture,
  FogType,
  ResetBlends,
  SetTextureBlending,
  SetMatrix,
  GetMatrix,
  SetViewPort,
  ScissorRect,
  Clear,
  GrabScreenRect,
};

struct GraphicsCall {
  GraphicsOp op;
  // Integer arguments in order (state, stage, slot, x, y, w, h ...).
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  uint32_t value = 0;             // a state value, a clear colour
  const void* pointer = nullptr;  // a texture, a window
  float real = 0;                 // a clear depth
  int matrix = -1;                // SetMatrix: index into RecordingGraphics::matrices

  // "SetRenderState(12, 1)", "SetViewPort(0, 0, 640, 480)" ...
  std::string Text() const;
};

class RecordingGraphics : public IGraphicsBackEnd {
 public:
  std::vector<GraphicsCall> calls;
  std::vector<std::array<float, 16>> matrices;  // what each SetMatrix passed

  // How the back end answers.
  bool openSucceeds = true;
  bool initialiseOnOpen = true;  // OpenWindow sets g_GraphicsInitialised
  bool resetSucceeds = true;
  int fogType = 1;
  // GrabScreenRect hands out a copy of these pixels (none: null) in this format.
  std::vector<uint8_t> grabPixels;
  int grabFormat = 6;

  // What reached the back end (state values as last applied, bound textures).
  uint32_t appliedRender[eRenderState_Count] = {};
  uint32_t appliedSampler[RenderStateManager::kSamplerSlots] = {};
  void* boundTextures[RenderStateManager::kStages] = {};
  int scissor[4] = {};  // set by SetViewPort and ScissorRect
  // Whether FillViewportOpaque answers that it filled; the colours it took.
  bool fillsViewport = false;
  std::vector<uint32_t> viewportFills;

  // The log as texts, all of it or one kind of call.
  std::vector<std::string> Log() const;
  std::vector<std::string> Log(GraphicsOp op) const;
  std::vector<GraphicsCall> Calls(GraphicsOp op) const;
  size_t Count(GraphicsOp op) const;
  void ClearLog() {
    calls.clear();
    matrices.clear();
  }
  // The current matrix of a slot (0-4).
  std::array<float, 16> Matrix(int slot) const;

  bool OpenWindow(void* window, int width, int height, int flags) override;
  void Init() override;
  void Quit() override;
  bool GraphicsReset() override;
  void UpdateWindowSize() override;
  void SceneBegin() override;
  void SceneEnd() override;
  void Flip() override;
  void FreeAllVertexData() override;
  void Flush() override;
  void SetRenderState(int state, uint32_t value) override;
  void SetSamplerState(int stage, int state, uint32_t value) override;
  void SetTexture(int stage, void* texture) override;
  void FreeTexture(void* texture) override;
  int FogType() override;
  void ResetBlends() override;
  void SetTextureBlending(bool on) override;
  void SetMatrix(int slot, const float* matrix) override;
  void GetMatrix(int slot, float* matrix) override;
  void SetViewPort(int x, int y, int width, int height) override;
  void ScissorRect(int x, int y, int width, int height) override;
  void GetScissorRect(int rect[4]) override;
  void Clear(uint32_t colour, float depth, int stencil, int flags) override;
  bool FillViewportOpaque(uint32_t colour) override {
    if (fillsViewport) viewportFills.push_back(colour);
    return fillsViewport;
  }
  uint8_t* GrabScreenRect(int targetWidth, int targetHeight, int x, int y, int* width, int* height,
                          int* format) override;

 private:
  void Record(GraphicsOp op, int a = 0, int b = 0, int c = 0, int d = 0) {
    calls.push_back({op, a, b, c, d});
  }

  MatrixSlots m_slots;
};

// For a test's lifetime: a fresh recording back end installed, the back-end
// globals and g_States at their start values (stack emptied); afterwards the
// previous back end is put back and both are at their start values again.
class ScopedRecordingGraphics {
 public:
  ScopedRecordingGraphics();
  ~ScopedRecordingGraphics();
  ScopedRecordingGraphics(const ScopedRecordingGraphics&) = delete;
  ScopedRecordingGraphics& operator=(const ScopedRecordingGraphics&) = delete;

  RecordingGraphics& operator*() { return m_backEnd; }
  RecordingGraphics* operator->() { return &m_backEnd; }

 private:
  RecordingGraphics m_backEnd;
  IGraphicsBackEnd* m_previous;
};
