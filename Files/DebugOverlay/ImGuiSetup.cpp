#include "Files/DebugOverlay/ImGuiSetup.h"

#include <imgui.h>

#include "Files/Base/Console.h"
#include "Files/DebugOverlay/FontData.h"
#include "Files/DebugOverlay/ImGuiPlatform.h"
#include "Files/DebugOverlay/ImGuiRenderer.h"
#include "Files/DebugOverlay/OverlayLog.h"

struct DebugFontInfo {
  DebugFontInfo* next;
  void* data;
  int size;
  int pixelSize;
  int kind;
};

namespace {

bool s_initialised = false;
DebugFontInfo* s_fontQueue = nullptr;  // newest first
ImFont* s_lastFont = nullptr;

// Whatever received console output before the overlay did keeps receiving it.
void (*s_previousOutput)(const char* text) = nullptr;

void OverlayOutput(const char* text) {
  ImGui_OutputFunc(text);
  if (s_previousOutput != nullptr) s_previousOutput(text);
}

// This library version has no Greek table of its own.
const ImWchar kGreekRanges[] = {0x0020, 0x00FF, 0x0370, 0x03FF, 0};

}  // namespace

void ImGui_DoInit() {
  if (s_initialised) return;
  IMGUI_CHECKVERSION();
  static_assert(sizeof(ImDrawIdx) == 2, "the renderer reads 16-bit indices");
  ImGui::CreateContext();
  ImGui::StyleColorsDark();
  // The runner writes only into its save area; the overlay keeps no
  // settings file in the working folder.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplKZ_Init();
  ImGui_ImplKZGFX_Init();
  s_initialised = true;
  ImGui_InstallOutputHook();
}

bool ImGui_IsInitialised() { return s_initialised; }

void ImGui_InstallOutputHook() {
  if (g_pOutputFunc == OverlayOutput) return;
  s_previousOutput = g_pOutputFunc;
  g_pOutputFunc = OverlayOutput;
}

const unsigned short* Debug_FontGlyphRanges(int kind) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  switch (kind) {
    case 0:
      return kGreekRanges;
    case 1:
      return atlas->GetGlyphRangesKorean();
    case 2:
      return atlas->GetGlyphRangesJapanese();
    case 3:
      return atlas->GetGlyphRangesChineseFull();
    case 4:
      return atlas->GetGlyphRangesChineseSimplifiedCommon();
    case 5:
      return atlas->GetGlyphRangesCyrillic();
    case 6:
      return atlas->GetGlyphRangesThai();
    case 7:
      return atlas->GetGlyphRangesVietnamese();
    default:
      return atlas->GetGlyphRangesDefault();
  }
}

DebugFontInfo* Debug_AddFont(void* data, int size, int pixelSize, int kind) {
  auto* info = new DebugFontInfo{s_fontQueue, data, size, pixelSize, kind};
  s_fontQueue = info;
  return info;
}

int Debug_QueuedFontCount() {
  int count = 0;
  for (DebugFontInfo* info = s_fontQueue; info != nullptr; info = info->next) ++count;
  return count;
}

void ActionFontInfo() {
  if (s_fontQueue == nullptr) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Merging needs a font to merge into.
  if (atlas->Fonts.empty()) atlas->AddFontDefault();
  while (s_fontQueue != nullptr) {
    DebugFontInfo* info = s_fontQueue;
    s_fontQueue = info->next;
    ImFontConfig config;
    config.MergeMode = true;
    config.FontDataOwnedByAtlas = false;
    // What is not a font is dropped here: the atlas would stop the program on it.
    if (info->size > 0 && info->pixelSize > 0 && DebugFont_LooksValid(info->data, size_t(info->size))) {
      ImFont* font = atlas->AddFontFromMemoryTTF(info->data, info->size, float(info->pixelSize), &config,
                                                 Debug_FontGlyphRanges(info->kind));
      if (font != nullptr) s_lastFont = font;
      atlas->Build();
      ImGui_ImplKZGFX_DestroyFontsTexture();
      ImGui_ImplKZGFX_CreateFontsTexture();
    }
    delete info;
  }
}
