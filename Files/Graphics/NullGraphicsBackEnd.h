// The back end in use while none is installed: keeps the contract of
// GraphicsBackEnd.h and the matrices, draws nothing, opens windows without a
// context (g_GraphicsInitialised stays false) and reads back no pixels.
// Back ends that only need to answer a few calls differently (a benchmark's
// vertex sink) derive from it.
#pragma once

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/MatrixSlots.h"

class NullGraphicsBackEnd : public IGraphicsBackEnd {
 public:
  bool OpenWindow(void* window, int width, int height, int flags) override;
  void Init() override {}
  void Quit() override;
  bool GraphicsReset() override { return true; }
  void UpdateWindowSize() override {}
  void SceneBegin() override {}
  void SceneEnd() override {}
  void Flip() override {}
  void FreeAllVertexData() override {}
  void Flush() override;
  void SetRenderState(int, uint32_t) override {}
  void SetSamplerState(int, int, uint32_t) override {}
  void SetTexture(int stage, void* texture) override;
  void FreeTexture(void* texture) override;
  int FogType() override { return 1; }
  void ResetBlends() override {}
  void SetTextureBlending(bool) override {}
  void SetMatrix(int slot, const float* matrix) override { m_matrices.Set(slot, matrix); }
  void GetMatrix(int slot, float* matrix) override { m_matrices.Get(slot, matrix); }
  void SetViewPort(int, int, int, int) override {}
  void Clear(uint32_t, float, int, int) override {}
  uint8_t* GrabScreenRect(int, int, int, int, int*, int*, int*) override { return nullptr; }

 private:
  MatrixSlots m_matrices;
};
