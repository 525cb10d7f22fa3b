// Dear ImGui's renderer back end on the runner's batch: every draw command
// becomes triangles in the shared vertex batch (24-byte vertices, the
// command's texture), clipped by the scissor rectangle, with the runner's
// states and matrices set for device pixels and put back afterwards.
// Main thread only.
#pragma once

struct ImDrawData;
struct Texture;

void ImGui_ImplKZGFX_Init();
void ImGui_ImplKZGFX_Shutdown();
// Creates the font texture when there is none.
void ImGui_ImplKZGFX_NewFrame();
void ImGui_ImplKZGFX_RenderDrawData(ImDrawData* drawData);
// The font atlas as an RGBA texture, also the atlas's texture id.
bool ImGui_ImplKZGFX_CreateFontsTexture();
// Frees the font texture and clears the atlas's id.
void ImGui_ImplKZGFX_DestroyFontsTexture();
bool ImGui_ImplKZGFX_CreateDeviceObjects();
void ImGui_ImplKZGFX_DestroyDeviceObjects();
Texture* ImGui_ImplKZGFX_FontTexture();

// The most vertices one reservation of a draw command takes: whole
// triangles within the batch's largest request.
constexpr int kImGuiMaxVertsPerReservation = 16383;
