// The one cache between everything that wants to change how the GPU draws
// and the back end (g_States).
//
// Callers only request values. A request that differs from what the back end
// already has marks its state dirty; one that returns a state to the applied
// value clears the mark again, so toggling a state back and forth between two
// draws costs nothing. The vertex batch tests AnyDirty() before every
// allocation and flushes when it is non-zero; its flush draws the pending
// vertices with the old states and then calls Flush() here, which hands the
// dirty states to the back end in ascending order.
//
// A state stack of 32 entries saves and restores the requested values and the
// textures bound on the 8 stages. Main thread only.
#pragma once

#include <cstdint>

enum eRenderState : int {
  eRenderState_None = 0,
  eRenderState_ZTestEnable = 1,  // depth test on/off
  eRenderState_Reserved2 = 2,
  eRenderState_ShadeMode = 3,  // 1 flat, 2 smooth
  eRenderState_ZWriteEnable = 4,
  eRenderState_AlphaTestEnable = 5,
  eRenderState_SrcBlend = 6,  // blend factor codes
  eRenderState_DestBlend = 7,
  eRenderState_CullMode = 8,   // 0 off, 1 and 2 front-face winding
  eRenderState_ZFunc = 9,      // comparison codes
  eRenderState_AlphaRef = 10,  // 0-255
  eRenderState_AlphaFunc = 11,
  eRenderState_AlphaBlendEnable = 12,
  eRenderState_FogEnable = 13,
  eRenderState_Reserved14 = 14,
  eRenderState_FogColour = 15,     // red in bits 0-7
  eRenderState_FogTableMode = 16,  // 3 linear while fog is on
  eRenderState_FogStart = 17,      // float bits
  eRenderState_FogEnd = 18,        // float bits
  eRenderState_Reserved19 = 19,
  eRenderState_RangeFogEnable = 20,
  eRenderState_Lighting = 21,
  eRenderState_Reserved22 = 22,
  eRenderState_FogVertexMode = 23,
  eRenderState_ColourWriteEnable = 24,  // bit 0 red .. bit 3 alpha
  eRenderState_StencilEnable = 25,
  eRenderState_StencilFail = 26,  // stencil action codes
  eRenderState_StencilZFail = 27,
  eRenderState_StencilPass = 28,
  eRenderState_StencilFunc = 29,
  eRenderState_StencilRef = 30,
  eRenderState_StencilMask = 31,
  eRenderState_StencilWriteMask = 32,
  eRenderState_SeparateAlphaBlendEnable = 33,
  eRenderState_SrcBlendAlpha = 34,
  eRenderState_DestBlendAlpha = 35,
  eRenderState_BlendOp = 36,  // equation codes
  eRenderState_BlendOpAlpha = 37,
  eRenderState_Count = 38,
};

enum eSamplerState : int {
  eSamplerState_MagFilter = 0,  // 1 linear, else nearest
  eSamplerState_MinFilter = 1,  // 0 point, 1 linear, 2 anisotropic
  eSamplerState_AddressU = 2,   // 1 clamp, else repeat
  eSamplerState_AddressV = 3,
  eSamplerState_MipFilter = 4,
  eSamplerState_MinMip = 5,   // float bits
  eSamplerState_MaxMip = 6,   // float bits
  eSamplerState_MipBias = 7,  // float bits
  eSamplerState_MaxAniso = 8,
  eSamplerState_MipEnable = 9,  // 0 off, 1 all textures, 2 textures that ask
  eSamplerState_Count = 10,
};

class RenderStateManager {
 public:
  static constexpr int kStages = 8;
  static constexpr int kSamplerSlots = kStages * eSamplerState_Count;  // slot = stage * 10 + state
  static constexpr int kStackEntries = 32;
  static constexpr int kWrittenStates = 37;  // states 1-37 in WriteStatesToBuffer

  RenderStateManager();

  // Every state back to its default, every state dirty, no textures; nothing
  // is applied until the next flush. The stack top is kept.
  void Reset();

  // Requests. Render states above 37 and stages or sampler states out of range
  // are ignored.
  void SetRenderState(eRenderState state, uint32_t value);
  void SetSamplerState(int stage, eSamplerState state, uint32_t value);
  // Records what the back end last bound on a stage (0-7).
  void SetTexture(int stage, void* texture);
  // Forgets a texture being freed, on the stages and in every stack entry, so
  // no restore can bind it again. Null does nothing.
  void ClearTexture(void* texture);

  // Requested values; 0 out of range.
  uint32_t GetRenderState(eRenderState state) const;
  uint32_t GetSamplerState(int stage, eSamplerState state) const;
  // Applied value; 0 out of range.
  uint32_t GetCurrentSamplerState(int stage, eSamplerState state) const;
  void* GetTexture(int stage) const;  // null above stage 7

  // Saves the requested state and the textures. 31 saves are held; a save
  // beyond that prints a message and is lost.
  void SaveStates();
  // Requests the last save back (on an empty stack: prints a message and
  // requests the bottom entry). With rebindTextures the batch is flushed and
  // the saved textures are bound again.
  void RestoreStates(bool rebindTextures);
  // The value in the last save; 0 (and a message) on an empty stack.
  uint32_t PeekPrevState(eRenderState state);
  uint32_t PeekPrevSamplerState(int stage, eSamplerState state);

  // Hands every dirty state to the back end in ascending order.
  void Flush();
  // Hands every state to the back end: 38 render states, then 80 sampler slots.
  void Force();

  // The requested values of render states 1-37 as 37 little-endian 32-bit words
  // in one write of 37 elements of 4 bytes; answers 37.
  using WordWriter = void (*)(void* buffer, const void* data, int elementSize, int count);
  int WriteStatesToBuffer(void* buffer, WordWriter write) const;

  // Non-zero while anything is dirty: the render mask, OR 1 when a sampler is.
  uint64_t AnyDirty() const { return m_anyDirty; }
  uint64_t RenderDirtyMask() const { return m_renderDirty; }
  uint64_t SamplerDirtyMask(int word) const { return m_samplerDirty[word & 1]; }
  int StackTop() const { return m_stackTop; }

 private:
  struct SavedState {
    uint32_t render[eRenderState_Count];
    uint32_t sampler[kSamplerSlots];
    void* textures[kStages];
  };

  void RequestRender(int state, uint32_t value);
  void RequestSampler(int slot, uint32_t value);
  // Also closes the quad lane once anything is dirty: the batch flushes
  // before its next vertices, which must then go through AllocVerts.
  void UpdateAnyDirty();

  uint64_t m_renderDirty;
  uint64_t m_samplerDirty[2];
  uint32_t m_appliedRender[eRenderState_Count] = {};
  uint32_t m_appliedSampler[kSamplerSlots] = {};
  void* m_textures[kStages] = {};
  uint32_t m_requestedRender[eRenderState_Count] = {};
  uint32_t m_requestedSampler[kSamplerSlots] = {};
  uint64_t m_anyDirty;
  SavedState m_stack[kStackEntries] = {};
  int32_t m_stackTop;
};

extern RenderStateManager g_States;

// A 32-bit float carried in a state word, and back.
uint32_t RenderState_FloatBits(float value);
float RenderState_BitsFloat(uint32_t bits);
