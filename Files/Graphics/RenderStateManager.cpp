#include "Files/Graphics/RenderStateManager.h"

#include <cstring>

#include "Files/Base/ByteOrder.h"
#include "Files/Base/Console.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/QuadLane.h"

RenderStateManager g_States;

namespace {

constexpr uint64_t kAllDirty = ~uint64_t(0);

// Defaults of render states 1-35; 0, 36 and 37 keep what was applied.
constexpr int kFirstDefaulted = 1;
constexpr int kLastDefaulted = 35;
constexpr uint32_t kRenderDefaults[eRenderState_Count] = {
    0,           // 0 none
    0,           // 1 depth test
    3,           // 2 reserved
    2,           // 3 smooth shading
    1,           // 4 depth writes
    0,           // 5 alpha test
    5,           // 6 source alpha
    6,           // 7 one minus source alpha
    0,           // 8 no culling
    4,           // 9 less or equal
    0,           // 10 alpha reference
    5,           // 11 greater
    1,           // 12 blending on
    0,           // 13 fog off
    0,           // 14 reserved
    0,           // 15 fog colour
    1,           // 16 fog table mode
    0x00000000,  // 17 fog start 0.0f
    0x3F800000,  // 18 fog end 1.0f
    0,           // 19 reserved
    0,           // 20 range fog
    0,           // 21 lighting
    0,           // 22 reserved
    3,           // 23 fog vertex mode
    15,          // 24 all colour channels
    0,           // 25 stencil off
    1,           // 26 keep
    1,           // 27 keep
    1,           // 28 keep
    8,           // 29 always
    0,           // 30 stencil reference
    0xFFFFFFFF,  // 31 stencil read mask
    0xFFFFFFFF,  // 32 stencil write mask
    0,           // 33 separate alpha blend
    5,           // 34 source alpha
    6,           // 35 one minus source alpha
    0,           // 36 add
    0,           // 37 add
};

constexpr uint32_t kSamplerDefaults[eSamplerState_Count] = {
    1,           // linear magnification
    1,           // linear minification
    1,           // clamp u
    1,           // clamp v
    1,           // linear mip filter
    0x00000000,  // lowest mip 0.0f
    0x41800000,  // highest mip 16.0f
    0x00000000,  // mip bias 0.0f
    16,          // anisotropy limit
    2,           // mip-maps where a texture asks
};

bool SamplerSlot(int stage, eSamplerState state, int& slot) {
  if (stage < 0 || stage >= RenderStateManager::kStages || state < 0 || state >= eSamplerState_Count)
    return false;
  slot = stage * eSamplerState_Count + state;
  return true;
}

}  // namespace

uint32_t RenderState_FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float RenderState_BitsFloat(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

RenderStateManager::RenderStateManager()
    : m_renderDirty(0), m_samplerDirty{kAllDirty, kAllDirty}, m_anyDirty(0), m_stackTop(0) {
  Reset();
}

void RenderStateManager::Reset() {
  m_renderDirty = kAllDirty;
  m_samplerDirty[0] = m_samplerDirty[1] = kAllDirty;
  m_anyDirty = kAllDirty;
  QuadLane_Close();
  for (int n = kFirstDefaulted; n <= kLastDefaulted; ++n) m_appliedRender[n] = kRenderDefaults[n];
  std::memcpy(m_requestedRender, m_appliedRender, sizeof m_requestedRender);
  for (int k = 0; k < kSamplerSlots; ++k) m_appliedSampler[k] = kSamplerDefaults[k % eSamplerState_Count];
  std::memcpy(m_requestedSampler, m_appliedSampler, sizeof m_requestedSampler);
  for (void*& texture : m_textures) texture = nullptr;
}

void RenderStateManager::UpdateAnyDirty() {
  m_anyDirty = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) != 0 ? 1u : 0u);
  if (m_anyDirty != 0) QuadLane_Close();
}

// One comparison and one bit: the mark follows the difference from the
// applied value, not from the previous request.
void RenderStateManager::RequestRender(int state, uint32_t value) {
  if (m_requestedRender[state] == value) return;
  const uint64_t bit = uint64_t(1) << state;
  if (value == m_appliedRender[state])
    m_renderDirty &= ~bit;
  else
    m_renderDirty |= bit;
  m_requestedRender[state] = value;
  UpdateAnyDirty();
}

void RenderStateManager::RequestSampler(int slot, uint32_t value) {
  if (m_requestedSampler[slot] == value) return;
  uint64_t& word = m_samplerDirty[slot / 64];
  const uint64_t bit = uint64_t(1) << (slot % 64);
  if (value == m_appliedSampler[slot])
    word &= ~bit;
  else
    word |= bit;
  m_requestedSampler[slot] = value;
  UpdateAnyDirty();
}

void RenderStateManager::SetRenderState(eRenderState state, uint32_t value) {
  if (state < 0 || state >= eRenderState_Count) return;
  RequestRender(state, value);
}

void RenderStateManager::SetSamplerState(int stage, eSamplerState state, uint32_t value) {
  int slot;
  if (SamplerSlot(stage, state, slot)) RequestSampler(slot, value);
}

void RenderStateManager::SetTexture(int stage, void* texture) {
  if (stage >= 0 && stage < kStages) m_textures[stage] = texture;
}

// Every stack entry is searched, not only those below the top: a restore on
// an empty stack reads the bottom entry, which still holds the last save.
void RenderStateManager::ClearTexture(void* texture) {
  if (texture == nullptr) return;
  for (void*& recorded : m_textures)
    if (recorded == texture) recorded = nullptr;
  for (SavedState& entry : m_stack)
    for (void*& saved : entry.textures)
      if (saved == texture) saved = nullptr;
}

uint32_t RenderStateManager::GetRenderState(eRenderState state) const {
  return state >= 0 && state < eRenderState_Count ? m_requestedRender[state] : 0;
}

uint32_t RenderStateManager::GetSamplerState(int stage, eSamplerState state) const {
  int slot;
  return SamplerSlot(stage, state, slot) ? m_requestedSampler[slot] : 0;
}

uint32_t RenderStateManager::GetCurrentSamplerState(int stage, eSamplerState state) const {
  int slot;
  return SamplerSlot(stage, state, slot) ? m_appliedSampler[slot] : 0;
}

void* RenderStateManager::GetTexture(int stage) const {
  return stage >= 0 && stage < kStages ? m_textures[stage] : nullptr;
}

void RenderStateManager::SaveStates() {
  SavedState& entry = m_stack[m_stackTop];
  std::memcpy(entry.render, m_requestedRender, sizeof entry.render);
  std::memcpy(entry.sampler, m_requestedSampler, sizeof entry.sampler);
  std::memcpy(entry.textures, m_textures, sizeof entry.textures);
  if (m_stackTop <= kStackEntries - 2)
    ++m_stackTop;
  else
    rel_csol->Output("GPU state stack has run out of space\n");
}

void RenderStateManager::RestoreStates(bool rebindTextures) {
  if (m_stackTop < 1)
    rel_csol->Output("Attempting to drop below bottom of GPU state stack\n");
  else
    --m_stackTop;
  const SavedState& entry = m_stack[m_stackTop];
  for (int n = 0; n < eRenderState_Count; ++n) RequestRender(n, entry.render[n]);
  for (int k = 0; k < kSamplerSlots; ++k) RequestSampler(k, entry.sampler[k]);
  if (!rebindTextures) return;
  Graphics::Flush();
  for (int stage = 0; stage < kStages; ++stage) Graphics::SetTexture(stage, entry.textures[stage]);
}

uint32_t RenderStateManager::PeekPrevState(eRenderState state) {
  if (m_stackTop < 1) {
    rel_csol->Output("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    return 0;
  }
  if (state < 0 || state >= eRenderState_Count) return 0;
  return m_stack[m_stackTop - 1].render[state];
}

uint32_t RenderStateManager::PeekPrevSamplerState(int stage, eSamplerState state) {
  if (m_stackTop < 1) {
    rel_csol->Output(
        "RenderStateManager::PeekPrevSamplerState() - state stack is empty so nothing to read\n");
    return 0;
  }
  int slot;
  return SamplerSlot(stage, state, slot) ? m_stack[m_stackTop - 1].sampler[slot] : 0;
}

void RenderStateManager::Flush() {
  if (m_renderDirty != 0) {
    for (int n = 0; n < eRenderState_Count; ++n) {
      if ((m_renderDirty & (uint64_t(1) << n)) == 0) continue;
      Graphics::SetRenderState(n, m_requestedRender[n]);
      m_appliedRender[n] = m_requestedRender[n];
    }
    m_renderDirty = 0;
  }
  if ((m_samplerDirty[0] | m_samplerDirty[1]) != 0) {
    for (int k = 0; k < kSamplerSlots; ++k) {
      if ((m_samplerDirty[k / 64] & (uint64_t(1) << (k % 64))) == 0) continue;
      Graphics::SetSamplerState(k / eSamplerState_Count, k % eSamplerState_Count, m_requestedSampler[k]);
      m_appliedSampler[k] = m_requestedSampler[k];
    }
    m_samplerDirty[0] = m_samplerDirty[1] = 0;
  }
  m_anyDirty = 0;
}

void RenderStateManager::Force() {
  QuadLane_Close();
  m_anyDirty = m_renderDirty = kAllDirty;
  m_samplerDirty[0] = m_samplerDirty[1] = kAllDirty;
  Flush();
}

int RenderStateManager::WriteStatesToBuffer(void* buffer, WordWriter write) const {
  uint8_t words[kWrittenStates * 4];
  for (int n = 1; n <= kWrittenStates; ++n) WriteU32LE(words + (n - 1) * 4, m_requestedRender[n]);
  write(buffer, words, 4, kWrittenStates);
  return kWrittenStates;
}
