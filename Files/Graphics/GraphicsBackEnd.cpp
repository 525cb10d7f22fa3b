#include "Files/Graphics/GraphicsBackEnd.h"

#include "Files/Graphics/MatrixSlots.h"
#include "Files/Graphics/RenderStateManager.h"

bool g_GraphicsInitialised = false;
int g_RenderTargetActive = 1;
int g_DeviceWidth = 0;
int g_DeviceHeight = 0;
int g_DefaultTextureStage = 0;

namespace Graphics {
bool m_ViewFrustumDirty = true;
}  // namespace Graphics

namespace {

// No device: keeps the manager's contract and the matrices, draws nothing.
class NullGraphicsBackEnd final : public IGraphicsBackEnd {
 public:
  bool OpenWindow(void*, int width, int height, int) override {
    g_DeviceWidth = width;
    g_DeviceHeight = height;
    return true;
  }
  void Init() override {}
  void Quit() override { g_GraphicsInitialised = false; }
  bool GraphicsReset() override { return true; }
  void UpdateWindowSize() override {}
  void SceneBegin() override {}
  void SceneEnd() override {}
  void Flip() override {}
  void FreeAllVertexData() override {}
  void Flush() override { g_States.Flush(); }
  void SetRenderState(int, uint32_t) override {}
  void SetSamplerState(int, int, uint32_t) override {}
  void SetTexture(int stage, void* texture) override { g_States.SetTexture(stage, texture); }
  void FreeTexture(void* texture) override {
    g_States.ClearTexture(texture);
    // Records over file data are made without a device; free them all the same.
    Texture_DeleteRecord(static_cast<Texture*>(texture));
  }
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

NullGraphicsBackEnd& NullBackEnd() {
  static NullGraphicsBackEnd backEnd;
  return backEnd;
}

IGraphicsBackEnd* g_installedBackEnd = nullptr;

}  // namespace

void Graphics_SetBackEnd(IGraphicsBackEnd* backEnd) { g_installedBackEnd = backEnd; }

IGraphicsBackEnd* Graphics_BackEnd() {
  return g_installedBackEnd != nullptr ? g_installedBackEnd : &NullBackEnd();
}

void GraphicsBackEnd_Reset() {
  g_GraphicsInitialised = false;
  g_RenderTargetActive = 1;
  g_DeviceWidth = 0;
  g_DeviceHeight = 0;
  g_DefaultTextureStage = 0;
  Graphics::m_ViewFrustumDirty = true;
}

namespace Graphics {

void SetMatrix(int slot, const float* matrix) {
  if (slot == eMatrix_View || slot == eMatrix_Projection) m_ViewFrustumDirty = true;
  Graphics_BackEnd()->SetMatrix(slot, matrix);
}

void SetMatrices(const float* world, const float* view, const float* projection) {
  if (world != nullptr) SetMatrix(eMatrix_World, world);
  if (view != nullptr) SetMatrix(eMatrix_View, view);
  if (projection != nullptr) SetMatrix(eMatrix_Projection, projection);
}

}  // namespace Graphics
