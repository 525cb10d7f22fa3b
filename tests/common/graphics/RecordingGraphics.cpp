/*
 * Turns back-end calls into GraphicsCall entries that a test can read back whole, by kind or as
 * text. An override adds its entry through Record, fills in what Record does not take through
 * calls.back(), and where needed updates state the test can inspect. Flushes and texture changes
 * also go to the shared g_States, while opening and quitting write the global device values. The
 * scoped holder installs a recorder over reset globals and undoes that in its destructor, so
 * nested holders must end in reverse order.
 */
#include "tests/common/graphics/RecordingGraphics.h"

#include <cstdio>
#include <cstring>

#include "Files/Base/MemoryManager.h"

namespace {

const char* OpName(GraphicsOp op) {
  switch (op) {
    case GraphicsOp::OpenWindow:
      return "OpenWindow";
    case GraphicsOp::Init:
      return "Init";
    case GraphicsOp::Quit:
      return "Quit";
    case GraphicsOp::GraphicsReset:
      return "GraphicsReset";
    case GraphicsOp::UpdateWindowSize:
      return "UpdateWindowSize";
    case GraphicsOp::SceneBegin:
      return "SceneBegin";
    case GraphicsOp::SceneEnd:
      return "SceneEnd";
    case GraphicsOp::Flip:
      return "Flip";
    case GraphicsOp::FreeAllVertexData:
      return "FreeAllVertexData";
    case GraphicsOp::Flush:
      return "Flush";
    case GraphicsOp::SetRenderState:
      return "SetRenderState";
    case GraphicsOp::SetSamplerState:
      return "SetSamplerState";
    case GraphicsOp::SetTexture:
      return "SetTexture";
    case GraphicsOp::FreeTexture:
      return "FreeTexture";
    case GraphicsOp::FogType:
      return "FogType";
    case GraphicsOp::ResetBlends:
      return "ResetBlends";
    case GraphicsOp::SetTextureBlending:
      return "SetTextureBlending";
    case GraphicsOp::SetMatrix:
      return "SetMatrix";
    case GraphicsOp::GetMatrix:
      return "GetMatrix";
    case GraphicsOp::SetViewPort:
      return "SetViewPort";
    case GraphicsOp::ScissorRect:
      return "ScissorRect";
    case GraphicsOp::Clear:
      return "Clear";
    case GraphicsOp::GrabScreenRect:
      return "GrabScreenRect";
  }
  // With no default case above, the compiler can warn about an operation that has no name; this
  // answer is left for values outside the enumeration.
  return "?";
}

}  // namespace

std::string GraphicsCall::Text() const {
  char text[160];
  switch (op) {
    case GraphicsOp::OpenWindow:
      std::snprintf(text, sizeof text, "OpenWindow(%d, %d, %d)", a, b, c);
      break;
    case GraphicsOp::SetRenderState:
      std::snprintf(text, sizeof text, "SetRenderState(%d, %u)", a, value);
      break;
    case GraphicsOp::SetSamplerState:
      std::snprintf(text, sizeof text, "SetSamplerState(%d, %d, %u)", a, b, value);
      break;
    case GraphicsOp::SetTexture:
      // The C library chooses how an address looks, and addresses change between runs, so compare
      // the pointer field rather than a fixed text.
      std::snprintf(text, sizeof text, "SetTexture(%d, %p)", a, pointer);
      break;
    case GraphicsOp::FreeTexture:
      std::snprintf(text, sizeof text, "FreeTexture(%p)", pointer);
      break;
    case GraphicsOp::SetTextureBlending:
      std::snprintf(text, sizeof text, "SetTextureBlending(%d)", a);
      break;
    case GraphicsOp::SetMatrix:
    case GraphicsOp::GetMatrix:
      std::snprintf(text, sizeof text, "%s(%d)", OpName(op), a);
      break;
    case GraphicsOp::SetViewPort:
      std::snprintf(text, sizeof text, "SetViewPort(%d, %d, %d, %d)", a, b, c, d);
      break;
    case GraphicsOp::ScissorRect:
      std::snprintf(text, sizeof text, "ScissorRect(%d, %d, %d, %d)", a, b, c, d);
      break;
    case GraphicsOp::Clear:
      // The stencil sits in a and the flags in b, so Clear(255, 1.0f, 0, 7) reads "Clear(0xFF, 1,
      // 0, 7)".
      std::snprintf(text, sizeof text, "Clear(0x%X, %g, %d, %d)", value, double(real), a, b);
      break;
    case GraphicsOp::GrabScreenRect:
      std::snprintf(text, sizeof text, "GrabScreenRect(%d, %d, %d, %d)", a, b, c, d);
      break;
    // Operations logged without arguments share this form, such as "Flip()".
    default:
      std::snprintf(text, sizeof text, "%s()", OpName(op));
      break;
  }
  return text;
}

std::vector<std::string> RecordingGraphics::Log() const {
  std::vector<std::string> texts;
  for (const GraphicsCall& call : calls) texts.push_back(call.Text());
  return texts;
}

std::vector<std::string> RecordingGraphics::Log(GraphicsOp op) const {
  std::vector<std::string> texts;
  for (const GraphicsCall& call : calls)
    if (call.op == op) texts.push_back(call.Text());
  return texts;
}

std::vector<GraphicsCall> RecordingGraphics::Calls(GraphicsOp op) const {
  std::vector<GraphicsCall> found;
  for (const GraphicsCall& call : calls)
    if (call.op == op) found.push_back(call);
  return found;
}

size_t RecordingGraphics::Count(GraphicsOp op) const {
  size_t count = 0;
  for (const GraphicsCall& call : calls) count += call.op == op;
  return count;
}

// Reads the slots directly instead of through GetMatrix, so looking at a matrix adds nothing to
// the log.
std::array<float, 16> RecordingGraphics::Matrix(int slot) const {
  std::array<float, 16> matrix{};
  m_slots.Get(slot, matrix.data());
  return matrix;
}

bool RecordingGraphics::OpenWindow(void* window, int width, int height, int flags) {
  Record(GraphicsOp::OpenWindow, width, height, flags);
  // Record takes integers only. The other fields are set on the newest entry, so nothing that
  // could log another call may come between the two lines.
  calls.back().pointer = window;
  // A refused open is still logged, but the device size and the initialised flag keep their
  // values.
  if (!openSucceeds) return false;
  g_DeviceWidth = width;
  g_DeviceHeight = height;
  if (initialiseOnOpen) g_GraphicsInitialised = true;
  return true;
}

void RecordingGraphics::Init() { Record(GraphicsOp::Init); }

void RecordingGraphics::Quit() {
  Record(GraphicsOp::Quit);
  g_GraphicsInitialised = false;
}

bool RecordingGraphics::GraphicsReset() {
  Record(GraphicsOp::GraphicsReset);
  return resetSucceeds;
}

void RecordingGraphics::UpdateWindowSize() { Record(GraphicsOp::UpdateWindowSize); }
void RecordingGraphics::SceneBegin() { Record(GraphicsOp::SceneBegin); }
void RecordingGraphics::SceneEnd() { Record(GraphicsOp::SceneEnd); }
void RecordingGraphics::Flip() { Record(GraphicsOp::Flip); }
void RecordingGraphics::FreeAllVertexData() { Record(GraphicsOp::FreeAllVertexData); }

void RecordingGraphics::Flush() {
  // Logged before g_States is flushed, so any calls the flush makes to this back end come after
  // the Flush entry.
  Record(GraphicsOp::Flush);
  g_States.Flush();
}

void RecordingGraphics::SetRenderState(int state, uint32_t value) {
  Record(GraphicsOp::SetRenderState, state);
  calls.back().value = value;
  // A state outside the array is logged but not stored.
  if (state >= 0 && state < eRenderState_Count) appliedRender[state] = value;
}

void RecordingGraphics::SetSamplerState(int stage, int state, uint32_t value) {
  Record(GraphicsOp::SetSamplerState, stage, state);
  calls.back().value = value;
  // Stages lie one after another in a flat array: stage 0 starts at 0, stage 1 at
  // eSamplerState_Count.
  const int slot = stage * eSamplerState_Count + state;
  if (slot >= 0 && slot < RenderStateManager::kSamplerSlots) appliedSampler[slot] = value;
}

void RecordingGraphics::SetTexture(int stage, void* texture) {
  // g_States is told before the entry is made; should it call back into this object, calls.back()
  // below still means the SetTexture entry.
  g_States.SetTexture(stage, texture);
  Record(GraphicsOp::SetTexture, stage);
  calls.back().pointer = texture;
  if (stage >= 0 && stage < RenderStateManager::kStages) boundTextures[stage] = texture;
}

void RecordingGraphics::FreeTexture(void* texture) {
  g_States.ClearTexture(texture);
  Record(GraphicsOp::FreeTexture);
  calls.back().pointer = texture;
  // One texture can be bound to several stages, so the search goes through all of them and leaves
  // no stage pointing at a freed texture.
  for (void*& bound : boundTextures)
    if (bound == texture) bound = nullptr;
}

int RecordingGraphics::FogType() {
  Record(GraphicsOp::FogType);
  return fogType;
}

void RecordingGraphics::ResetBlends() { Record(GraphicsOp::ResetBlends); }

void RecordingGraphics::SetTextureBlending(bool on) { Record(GraphicsOp::SetTextureBlending, on ? 1 : 0); }

void RecordingGraphics::SetMatrix(int slot, const float* matrix) {
  Record(GraphicsOp::SetMatrix, slot);
  std::array<float, 16> copy;
  std::memcpy(copy.data(), matrix, sizeof(float) * 16);
  // The index is taken before the push: with two matrices kept, the new one gets 2. ClearLog
  // empties both lists together, which keeps these indices valid.
  calls.back().matrix = int(matrices.size());
  matrices.push_back(copy);
  m_slots.Set(slot, matrix);
}

void RecordingGraphics::GetMatrix(int slot, float* matrix) {
  Record(GraphicsOp::GetMatrix, slot);
  m_slots.Get(slot, matrix);
}

void RecordingGraphics::SetViewPort(int x, int y, int width, int height) {
  Record(GraphicsOp::SetViewPort, x, y, width, height);
  // A new viewport replaces the scissor rectangle too, so GetScissorRect answers with whichever of
  // the two was set last.
  scissor[0] = x, scissor[1] = y, scissor[2] = width, scissor[3] = height;
}

void RecordingGraphics::ScissorRect(int x, int y, int width, int height) {
  Record(GraphicsOp::ScissorRect, x, y, width, height);
  scissor[0] = x, scissor[1] = y, scissor[2] = width, scissor[3] = height;
}

// Unlike GetMatrix, this query leaves no entry in the log.
void RecordingGraphics::GetScissorRect(int rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = scissor[i];
}

void RecordingGraphics::Clear(uint32_t colour, float depth, int stencil, int flags) {
  Record(GraphicsOp::Clear, stencil, flags);
  calls.back().value = colour;
  calls.back().real = depth;
}

uint8_t* RecordingGraphics::GrabScreenRect(int, int, int x, int y, int* width, int* height, int* format) {
  // Width and height are read here, so the caller must set them first; they are not changed.
  Record(GraphicsOp::GrabScreenRect, x, y, *width, *height);
  // Without pixels the call is still logged, and the caller's format stays as it was.
  if (grabPixels.empty()) return nullptr;
  // Each grab gets a block of its own that this object does not keep or free, so changing
  // grabPixels later leaves earlier grabs alone.
  auto* pixels = static_cast<uint8_t*>(QJ_MEM_ALLOC(grabPixels.size()));
  std::memcpy(pixels, grabPixels.data(), grabPixels.size());
  *format = grabFormat;
  return pixels;
}

// The previous back end is read before anything is reset or replaced, or there would be nothing to
// go back to.
ScopedRecordingGraphics::ScopedRecordingGraphics() : m_previous(Graphics_BackEnd()) {
  GraphicsBackEnd_Reset();
  g_States = RenderStateManager();
  Graphics_SetBackEnd(&m_backEnd);
}

ScopedRecordingGraphics::~ScopedRecordingGraphics() {
  // Members are destroyed after this body, so the global pointer has moved off m_backEnd before
  // the recorder goes away.
  Graphics_SetBackEnd(m_previous);
  GraphicsBackEnd_Reset();
  g_States = RenderStateManager();
}
