/*
 * Turns ImGui's draw lists into triangles in the runner's vertex batch. Rendering saves render
 * states and the view and projection matrices, sets up its own, then walks the commands: each
 * visible one flushes the batch, moves the scissor rectangle and appends its triangles, and a last
 * flush comes before the saved values return. The back end's data hangs on the ImGui context, so
 * Init must precede a new frame, which creates the font texture if it is missing. Destroying and
 * creating that texture again is how a changed atlas reaches the screen.
 */
#include "Files/DebugOverlay/ImGuiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/PerfDebugDraw.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/OpenGL/VertexBatch.h"
#include "Files/OpenGL/VertexFormats.h"

namespace {

struct RendererData {
  int vertexBufferSize = 5000;  // kept for the record; this renderer has no buffers of its own
  int indexBufferSize = 10000;
  Texture* fontTexture = nullptr;
};

struct EngineVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
// AllocVerts hands out untyped memory that is written as this struct, so a change of size would
// shift every vertex after the first.
static_assert(sizeof(EngineVertex) == 24, "the batch's textured layout");

// Null without a context or before Init, so callers that test the result may run at either time.
RendererData* Data() {
  return ImGui::GetCurrentContext() != nullptr
             ? static_cast<RendererData*>(ImGui::GetIO().BackendRendererUserData)
             : nullptr;
}

// The four states are filled in by the render call, the matrices by SetupRenderState.
struct SavedStates {
  uint32_t zEnable, cullMode, lighting, fog;
  float view[16], projection[16];
};

void SetupRenderState(SavedStates& saved) {
  // Reads the matrices before replacing them, so a second call with the same struct would store
  // the overlay's own.
  Graphics::GetMatrix(eMatrix_View, saved.view);
  Graphics::GetMatrix(eMatrix_Projection, saved.projection);
  float view[16], projection[16], world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  PerfDebugDraw_Matrices(g_DeviceWidth, g_DeviceHeight, view, projection);
  Graphics::SetMatrices(world, view, projection);
  g_States.SetRenderState(eRenderState_CullMode, 0);
  g_States.SetRenderState(eRenderState_ZTestEnable, 0);
  g_States.SetRenderState(eRenderState_Lighting, 0);
  g_States.SetRenderState(eRenderState_FogEnable, 0);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
}

// The command's triangles in reservations of whole triangles the batch can take.
void DrawCommand(const ImDrawList* list, const ImDrawCmd& command, float scaleX, float scaleY) {
  // Indices count from the command's own vertex offset, which lets 16-bit indices serve a list of
  // more than 65536 vertices.
  const ImDrawVert* vertices = list->VtxBuffer.Data + command.VtxOffset;
  const ImDrawIdx* indices = list->IdxBuffer.Data + command.IdxOffset;
  void* texture = command.GetTexID();
  unsigned done = 0;
  while (done < command.ElemCount) {
    // The limit is 3 * 5461, so a split never cuts a triangle: 20001 indices go out as 16383 and
    // 3618.
    const int count = int(std::min<unsigned>(command.ElemCount - done, kImGuiMaxVertsPerReservation));
    auto* out =
        static_cast<EngineVertex*>(Graphics::AllocVerts(kPrimTriangleList, texture, kLayoutTextured, count));
    if (out == nullptr) return;  // nothing to draw into (no device)
    for (int k = 0; k < count; ++k) {
      const ImDrawVert& in = vertices[indices[done + unsigned(k)]];
      out[k] = EngineVertex{in.pos.x * scaleX, in.pos.y * scaleY, 0.0f, in.col, in.uv.x, in.uv.y};
    }
    done += unsigned(count);
  }
}

}  // namespace

void ImGui_ImplKZGFX_Init() {
  ImGuiIO& io = ImGui::GetIO();
  IM_ASSERT(io.BackendRendererUserData == nullptr && "renderer back end already initialised");
  io.BackendRendererUserData = IM_NEW(RendererData)();
  io.BackendRendererName = "imgui_impl_kz_gfx";
  // Promises ImGui that vertex offsets are honoured, as DrawCommand does.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
}

void ImGui_ImplKZGFX_Shutdown() {
  RendererData* data = Data();
  if (data == nullptr) return;
  // The texture goes first, as freeing it needs the data deleted next.
  ImGui_ImplKZGFX_DestroyDeviceObjects();
  IM_DELETE(data);
  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererUserData = nullptr;
  io.BackendRendererName = nullptr;
}

bool ImGui_ImplKZGFX_CreateFontsTexture() {
  RendererData* data = Data();
  IM_ASSERT(data != nullptr && "renderer back end not initialised");
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  data->fontTexture = Graphics::CreateTextureFromData(pixels, width * height * 4, width, height, nullptr,
                                                      eTextureFormat_RGBA8, 0);
  // Draw commands using the atlas carry this id. After a failed creation it is null, and the next
  // new frame tries again.
  io.Fonts->SetTexID(data->fontTexture);
  return data->fontTexture != nullptr;
}

void ImGui_ImplKZGFX_DestroyFontsTexture() {
  RendererData* data = Data();
  if (data == nullptr || data->fontTexture == nullptr) return;
  // A rebuilt atlas gets a new texture; the old one would only be lost.
  Graphics::FreeTexture(data->fontTexture);
  data->fontTexture = nullptr;
  ImGui::GetIO().Fonts->SetTexID(nullptr);
}

bool ImGui_ImplKZGFX_CreateDeviceObjects() { return ImGui_ImplKZGFX_CreateFontsTexture(); }
void ImGui_ImplKZGFX_DestroyDeviceObjects() { ImGui_ImplKZGFX_DestroyFontsTexture(); }

Texture* ImGui_ImplKZGFX_FontTexture() {
  RendererData* data = Data();
  return data != nullptr ? data->fontTexture : nullptr;
}

void ImGui_ImplKZGFX_NewFrame() {
  RendererData* data = Data();
  IM_ASSERT(data != nullptr && "renderer back end not initialised");
  if (data->fontTexture == nullptr) ImGui_ImplKZGFX_CreateDeviceObjects();
}

void ImGui_ImplKZGFX_RenderDrawData(ImDrawData* drawData) {
  if (drawData == nullptr) return;
  const ImVec2 scale = drawData->FramebufferScale;
  const int framebufferWidth = int(drawData->DisplaySize.x * scale.x);
  const int framebufferHeight = int(drawData->DisplaySize.y * scale.y);
  if (framebufferWidth <= 0 || framebufferHeight <= 0) return;

  g_States.SaveStates();
  SavedStates saved;
  saved.zEnable = g_States.GetRenderState(eRenderState_ZTestEnable);
  saved.cullMode = g_States.GetRenderState(eRenderState_CullMode);
  saved.lighting = g_States.GetRenderState(eRenderState_Lighting);
  saved.fog = g_States.GetRenderState(eRenderState_FogEnable);
  SetupRenderState(saved);

  const ImVec2 origin = drawData->DisplayPos;
  for (int n = 0; n < drawData->CmdListsCount; ++n) {
    const ImDrawList* list = drawData->CmdLists[n];
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback != nullptr) {
        if (command.UserCallback == ImDrawCallback_ResetRenderState) {
          // The matrices in force are now the overlay's; reading them into saved would lose the
          // ones to put back.
          SavedStates ignored;
          SetupRenderState(ignored);
        } else {
          command.UserCallback(list, &command);
        }
        continue;
      }
      // ClipRect holds left, top, right and bottom, while ScissorRect takes a width and height: at
      // scale 2 with origin 0, left 10 and right 110 become x 20 and width 200.
      const ImVec2 clipMin((command.ClipRect.x - origin.x) * scale.x,
                           (command.ClipRect.y - origin.y) * scale.y);
      const ImVec2 clipMax((command.ClipRect.z - origin.x) * scale.x,
                           (command.ClipRect.w - origin.y) * scale.y);
      if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
      // Triangles already batched belong to the previous rectangle and must be drawn before it
      // changes.
      Graphics::Flush();
      Graphics::ScissorRect(int(clipMin.x), int(clipMin.y), int(clipMax.x - clipMin.x),
                            int(clipMax.y - clipMin.y));
      DrawCommand(list, command, scale.x, scale.y);
    }
  }

  // The last command's triangles go out under the overlay's own setup.
  Graphics::Flush();
  g_States.SetRenderState(eRenderState_CullMode, saved.cullMode);
  g_States.SetRenderState(eRenderState_ZTestEnable, saved.zEnable);
  g_States.SetRenderState(eRenderState_Lighting, saved.lighting);
  g_States.SetRenderState(eRenderState_FogEnable, saved.fog);
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);
  Graphics::SetMatrices(nullptr, saved.view, saved.projection);
  g_States.RestoreStates(false);
  Graphics::Flush();
  // Without this, later drawing would stay clipped to the last command's rectangle.
  Graphics::ScissorRect(0, 0, g_DeviceWidth, g_DeviceHeight);
}
