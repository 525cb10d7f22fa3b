/*
 * Draws an ImGui window that shows one entry of the texture table with its figures, its image and
 * a magnified tooltip. Render looks the entry up by index, lays out the rows and controls, then
 * passes the image and the tooltip's cut-out to DrawImage, which only records commands. Sampler
 * and blend changes are callbacks in the same draw list, so they run later, when the list is
 * walked. The states they save live in the window's members, so one image's save, change and
 * restore must be complete before the next image's begins.
 */
#include "Files/DebugOverlay/TextureWindow.h"

#include <algorithm>

#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"

namespace {

// Entry i is the state that kAlphaBlend[i] is written to and m_savedBlend[i] keeps, so a new order
// here needs the same order in kAlphaBlend.
constexpr eRenderState kBlendStates[4] = {eRenderState_SrcBlend, eRenderState_SrcBlendAlpha,
                                          eRenderState_DestBlend, eRenderState_DestBlendAlpha};
// Zero, zero, source alpha, one: the destination's white scaled by alpha.
constexpr uint32_t kAlphaBlend[4] = {1, 1, 5, 2};

// The callbacks are static, so the window travels as the user data DrawImage gives to AddCallback.
// It is a bare pointer: the window must still exist when the draw list is walked.
KZTextureView* ViewOf(const ImDrawCmd* command) {
  return static_cast<KZTextureView*>(command->UserCallbackData);
}

ImU32 Colour(const float rgb[3]) { return ImGui::ColorConvertFloat4ToU32(ImVec4(rgb[0], rgb[1], rgb[2], 1)); }

}  // namespace

int TextureView_DisplayWidth(float contentWidth) {
  int n = int(contentWidth) - 1;
  if (n <= 0) return 0;
  // Each shift copies the highest set bit further down until all bits below it are set. A width of
  // 300 gives n = 299, which fills up to 511, and (511 + 1) / 2 is 256.
  n |= n >> 1;
  n |= n >> 2;
  n |= n >> 4;
  n |= n >> 8;
  n |= n >> 16;
  return (n + 1) / 2;
}

// The square shrinks as the zoom grows while the tooltip stops at 256 pixels: zoom 1 shows 64
// pixels over 128, zoom 3 shows 16 over 256.
TextureMagnifier TextureView_Magnifier(ImVec2 mouse, ImVec2 origin, ImVec2 size, int zoom) {
  // An ImGui slider also takes typed values beyond its ends, and the shift below needs a small
  // positive count.
  zoom = std::clamp(zoom, 1, 5);
  const float magnification = float(1 << zoom);
  TextureMagnifier magnifier;
  magnifier.side = 128.0f / magnification;
  magnifier.shown = std::min(64.0f * magnification, 256.0f);
  const float half = magnifier.side / 2;
  // With origin 10, size 256 and side 64, a mouse at 20 asks for -12 and gets 10, and one at 260
  // asks for 228 and gets 202. The inner max keeps the upper bound from dropping below the lower
  // one, which std::clamp forbids, when the display is smaller than the square.
  const float x =
      std::clamp(mouse.x - half, origin.x, std::max(origin.x, origin.x + size.x - magnifier.side));
  const float y =
      std::clamp(mouse.y - half, origin.y, std::max(origin.y, origin.y + size.y - magnifier.side));
  magnifier.min = ImVec2(x, y);
  return magnifier;
}

KZTextureView::KZTextureView() : KZDebugWindowBase("Texture", kPerfWindowTexture) {}

// The callbacks run while the renderer back end walks the draw list: what is
// batched so far goes out under the states it was made with first.
void KZTextureView::setNoTexFilter(const ImDrawList*, const ImDrawCmd* command) {
  KZTextureView* view = ViewOf(command);
  Graphics::Flush();
  // Read while drawing rather than in Render, because the filters in force at this point of the
  // list are the ones to put back.
  view->m_savedFilter[0] = g_States.GetSamplerState(0, eSamplerState_MagFilter);
  view->m_savedFilter[1] = g_States.GetSamplerState(0, eSamplerState_MinFilter);
  g_States.SetSamplerState(0, eSamplerState_MagFilter, 0);
  g_States.SetSamplerState(0, eSamplerState_MinFilter, 0);
}

// Recorded for every image, even with alpha drawing off, because restoreDrawAlphaBlend is recorded
// every time too and would otherwise write back old values. It changes no state, so it needs no
// flush.
void KZTextureView::storeDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* command) {
  KZTextureView* view = ViewOf(command);
  for (int i = 0; i < 4; ++i) view->m_savedBlend[i] = g_States.GetRenderState(kBlendStates[i]);
}

void KZTextureView::setDrawAlphaBlend(const ImDrawList*, const ImDrawCmd*) {
  // Sends out the white rectangle under the old factors; the image that follows is the first thing
  // drawn with the new ones. An alpha of 0.25 then turns the white into a grey of 0.25.
  Graphics::Flush();
  for (int i = 0; i < 4; ++i) g_States.SetRenderState(kBlendStates[i], kAlphaBlend[i]);
}

void KZTextureView::restoreDrawAlphaBlend(const ImDrawList*, const ImDrawCmd* command) {
  KZTextureView* view = ViewOf(command);
  // The image has to go out under the alpha factors before they are replaced.
  Graphics::Flush();
  for (int i = 0; i < 4; ++i) g_States.SetRenderState(kBlendStates[i], view->m_savedBlend[i]);
}

void KZTextureView::restoreTexFilter(const ImDrawList*, const ImDrawCmd* command) {
  KZTextureView* view = ViewOf(command);
  Graphics::Flush();
  g_States.SetSamplerState(0, eSamplerState_MagFilter, view->m_savedFilter[0]);
  g_States.SetSamplerState(0, eSamplerState_MinFilter, view->m_savedFilter[1]);
}

void KZTextureView::DrawImage(ImDrawList* list, void* texture, ImVec2 min, ImVec2 max, ImVec2 uv0, ImVec2 uv1,
                              float cell) {
  list->AddCallback(setNoTexFilter, this);
  list->AddCallback(storeDrawAlphaBlend, this);
  const float width = max.x - min.x;
  const float height = max.y - min.y;
  if (m_grid && width > 0 && height > 0) {
    const ImU32 light = Colour(m_light);
    const ImU32 dark = Colour(m_dark);
    int row = 0;
    // The parity of row plus column alternates the two colours. The last squares are cut at the
    // edge: a width of 100 with cells of 32 gives 32, 32, 32 and 4.
    for (float y = min.y; y < max.y; y += cell, ++row) {
      int column = 0;
      for (float x = min.x; x < max.x; x += cell, ++column) {
        const ImU32 colour = ((row + column) & 1) == 0 ? light : dark;
        list->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + cell, max.x), std::min(y + cell, max.y)),
                            colour);
      }
    }
  }
  if (m_drawAlpha) {
    // The alpha blend scales what is already there, so the white must cover the checkerboard
    // first.
    list->AddRectFilled(min, max, IM_COL32_WHITE);
    list->AddCallback(setDrawAlphaBlend, this);
  }
  list->AddImage(texture, min, max, uv0, uv1, IM_COL32_WHITE);
  list->AddCallback(restoreDrawAlphaBlend, this);
  list->AddCallback(restoreTexFilter, this);
}

void KZTextureView::Render() {
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
  if (ImGui::Begin("Textures", &m_open)) {
    ImGui::Columns(2);
    ImGui::TextUnformatted("Texture Index");
    ImGui::NextColumn();
    ImGui::SliderInt("##1", &m_textureIndex, 0, std::max(0, GR_Texture_Count() - 1));
    ImGui::NextColumn();
    TextureTableEntry* entry = GR_Texture_Get(m_textureIndex, false, true, true, false);
    if (entry != nullptr) {
      // Fills one label and value pair. The closing NextColumn returns to the left column for the
      // next row, and the format must fit the type of the value passed.
      auto row = [](const char* label, const char* format, auto value) {
        ImGui::TextUnformatted(label);
        ImGui::NextColumn();
        ImGui::Text(format, value);
        ImGui::NextColumn();
      };
      row("width", "%d", int(entry->width));
      row("height", "%d", int(entry->height));
      const TextureGroupInfo* group = entry->group >= 0 && entry->group < TextureGroupInfo_Count()
                                          ? TextureGroupInfo_GetFromIndex(entry->group)
                                          : nullptr;
      row("group", "%s", group != nullptr && group->name != nullptr ? group->name : "<unknown>");
      int indexInGroup = -1;
      if (group != nullptr) {
        // The group's list is searched for the file index when the entry has one, else for the
        // table index. Without a group or a match the row shows -1.
        const int page = entry->fileIndex >= 0 ? entry->fileIndex : m_textureIndex;
        auto found = std::find(group->textures.begin(), group->textures.end(), page);
        if (found != group->textures.end()) indexInGroup = int(found - group->textures.begin());
      }
      row("index in group", "%d", indexInGroup);
      row("num mips", "%d", int(entry->mipLevels));
      ImGui::Columns(1);
      ImGui::Checkbox("Grid Enable", &m_grid);
      ImGui::SameLine();
      ImGui::ColorEdit3("dark", m_dark, ImGuiColorEditFlags_NoInputs);
      ImGui::SameLine();
      ImGui::ColorEdit3("light", m_light, ImGuiColorEditFlags_NoInputs);
      ImGui::SameLine();
      ImGui::Checkbox("Draw Alpha Enable", &m_drawAlpha);
      ImGui::SameLine();
      ImGui::Checkbox("Tooltip Zoom Enable", &m_tooltipZoom);
      ImGui::TextUnformatted("zoom");
      ImGui::SameLine();
      ImGui::SliderInt("##2", &m_zoom, 1, 5);
    } else {
      ImGui::Columns(1);
      ImGui::TextUnformatted("texture is NULL");
    }
    // A texture without width or height shows its rows and no image.
    if (entry != nullptr && entry->width > 0 && entry->height > 0) {
      const float width = float(TextureView_DisplayWidth(ImGui::GetContentRegionAvail().x));
      // Keeps the proportions: a 1024 by 512 texture shown 256 wide is 128 high.
      const float height = float(entry->height) * width / float(entry->width);
      m_displaySize = ImVec2(width, height);
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      m_displayOrigin = origin;
      const ImVec2 end(origin.x + width, origin.y + height);
      DrawImage(ImGui::GetWindowDrawList(), entry->texture, origin, end, ImVec2(0, 0), ImVec2(1, 1), 32);
      // Draw-list commands do not move ImGui's layout cursor, so the Dummy claims the image's
      // space.
      ImGui::Dummy(ImVec2(width, height));
      const ImVec2 mouse = ImGui::GetIO().MousePos;
      // The size checks also guard the divisions by width and height below.
      if (m_tooltipZoom && width > 0 && height > 0 && mouse.x >= origin.x && mouse.y >= origin.y &&
          mouse.x < end.x && mouse.y < end.y) {
        const TextureMagnifier magnifier = TextureView_Magnifier(mouse, origin, m_displaySize, m_zoom);
        // Turns the square into texture coordinates: 64 pixels right of the origin with side 64 on
        // a width of 256 gives u from 0.25 to 0.5.
        const ImVec2 uv0((magnifier.min.x - origin.x) / width, (magnifier.min.y - origin.y) / height);
        const ImVec2 uv1((magnifier.min.x - origin.x + magnifier.side) / width,
                         (magnifier.min.y - origin.y + magnifier.side) / height);
        ImGui::BeginTooltip();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        DrawImage(ImGui::GetWindowDrawList(), entry->texture, at,
                  ImVec2(at.x + magnifier.shown, at.y + magnifier.shown), uv0, uv1, 16);
        ImGui::Dummy(ImVec2(magnifier.shown, magnifier.shown));
        ImGui::EndTooltip();
      }
    } else {
      m_displaySize = ImVec2(0, 0);
    }
  }
  UpdateWindowState();
  // ImGui wants an End for each Begin, even when Begin answered false, so this stays outside the
  // if.
  ImGui::End();
}
