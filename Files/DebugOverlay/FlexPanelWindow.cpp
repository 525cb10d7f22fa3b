/*
 * Shows a JSON text box beside a drawing of the flex layout it describes. A change to the text
 * sets m_dirty, and Render then applies the text to a root node kept between edits and shows the
 * error or "ok" under the box. While the window is open and expanded, each frame lays the tree
 * out, measures it, picks a scale that shrinks a large tree, and draws the nodes as coloured boxes
 * recorded in m_boxes.
 */
#include "Files/DebugOverlay/FlexPanelWindow.h"

#include <json.h>

#include <algorithm>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/RValue.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Json/JsonDecode.h"
#include "Files/UILayer/FlexPanelStruct.h"
#include "Files/UILayer/KZYoga.h"

const ImU32 g_colours[14] = {0xff808080, 0xff000080, 0xff008000, 0xff800000, 0xff008080,
                             0xff808000, 0xff800080, 0xffc0c0c0, 0xff0000c0, 0xff00c000,
                             0xffc00000, 0xff00c0c0, 0xffc0c000, 0xffc000c0};

const char* const kFlexPanelDefaultSource =
    "{\r\n"
    "  \"width\": 250,\r\n"
    "  \"height\": 475,\r\n"
    "  \"padding\": 10,\r\n"
    "  \"nodes\": [\r\n"
    "    {\r\n"
    "      \"flex\": 1,\r\n"
    "      \"rowGap\": 10,\r\n"
    "      \"nodes\": [\r\n"
    "        { \"height\": 60 },\r\n"
    "        { \"flex\": 1, \"marginInline\": 10 },\r\n"
    "        { \"flex\": 2, \"marginInline\": 10 },\r\n"
    "        {\r\n"
    "          \"position\": \"absolute\",\r\n"
    "          \"width\": \"100%\",\r\n"
    "          \"bottom\": 0,\r\n"
    "          \"height\": 64,\r\n"
    "          \"flexDirection\": \"row\",\r\n"
    "          \"alignItems\": \"center\",\r\n"
    "          \"justifyContent\": \"space-around\",\r\n"
    "          \"nodes\": [\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 }\r\n"
    "          ]\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}\r\n";

namespace {

// The largest right and bottom edge among the node's descendants.
void Extent(YGNodeRef node, float left, float top, ImVec2& extent) {
  // Yoga gives positions relative to the parent, so left and top carry the sum down: a child at 10
  // with width 40, inside a node at 30, reaches 80. The starting node's own size is not counted.
  const uint32_t count = uint32_t(YGNodeGetChildCount(node));
  for (uint32_t i = 0; i < count; ++i) {
    YGNodeRef child = YGNodeGetChild(node, i);
    const float x = left + YGNodeLayoutGetLeft(child);
    const float y = top + YGNodeLayoutGetTop(child);
    extent.x = std::max(extent.x, x + YGNodeLayoutGetWidth(child));
    extent.y = std::max(extent.y, y + YGNodeLayoutGetHeight(child));
    Extent(child, x, y, extent);
  }
}

}  // namespace

// Returns true when there is an error to show, not on success. A null root or a JSON null returns
// false with an empty error.
bool FlexPanel_ConvertSource(YGNodeRef root, const char* source, std::string* error) {
  error->clear();
  if (root == nullptr) return false;
  json_tokener_error code = json_tokener_success;
  json_object* json = json_tokener_parse_verbose(source != nullptr ? source : "", &code);
  if (json == nullptr) {
    if (code != json_tokener_success) {
      *error = json_tokener_error_desc(code);
      return true;
    }
    return false;  // "null": nothing to apply
  }
  RValue parsed;
  RValue_SetUndefined(&parsed);
  json_parse_ext(&parsed, "", json);
  json_object_put(json);
  bool failed = false;
  try {
    if (!FLEXPANEL_Init_From_Struct(root, &parsed)) {
      *error = FLEXPANEL_InitError();
      failed = true;
    }
  } catch (const QJKZLException& raised) {
    // A value of the wrong kind raises a script error: shown, not thrown
    // into the overlay's drawing.
    *error = raised.message();
    failed = true;
  }
  // Reached after success, a refused struct and a caught script error alike, so parsed is released
  // in all three cases.
  FREE_RValue(&parsed);
  return failed;
}

KZFlexPanelView::KZFlexPanelView() : KZDebugWindowBase("FlexPanel", kPerfWindowFlexPanel) {
  m_pSource = static_cast<char*>(MemoryManager::Alloc(kSourceSize, __FILE__, __LINE__, true));
  SetSource(kFlexPanelDefaultSource);
}

KZFlexPanelView::~KZFlexPanelView() { MemoryManager::Free(m_pSource, false); }

void KZFlexPanelView::SetSource(const char* text) {
  // Longer text is cut to leave room for the terminator.
  const size_t length = std::min(std::strlen(text), m_sourceSize - 1);
  std::memcpy(m_pSource, text, length);
  m_pSource[length] = '\0';
  m_dirty = true;
}

bool KZFlexPanelView::ConvertJSONToFLEXPANEL() {
  if (m_pRoot == nullptr) m_pRoot = FLEXPANEL_Create_Node(nullptr);
  m_hasError = FlexPanel_ConvertSource(m_pRoot, m_pSource, &m_error);
  return m_hasError;
}

// parent is a scaled screen position, while Yoga's values are unscaled and relative: at scale 0.5,
// left 10 under a parent at 100 gives 105, and width 40 ends at 125. counter is shared through the
// recursion, so colours follow drawing order, parent before children, and the fifteenth box gets
// the first colour again.
void KZFlexPanelView::DrawFlexPanel(ImDrawList* list, YGNodeRef node, ImVec2 parent, int& counter) {
  const ImVec2 min(parent.x + YGNodeLayoutGetLeft(node) * m_scale,
                   parent.y + YGNodeLayoutGetTop(node) * m_scale);
  const ImVec2 max(min.x + YGNodeLayoutGetWidth(node) * m_scale,
                   min.y + YGNodeLayoutGetHeight(node) * m_scale);
  const ImU32 colour = g_colours[counter % 14];
  list->AddRectFilled(min, max, colour);
  list->AddRect(min, max, IM_COL32_BLACK, 0, 0, 1.0f);
  m_boxes.push_back({min, max, colour});
  ++counter;
  const uint32_t count = uint32_t(YGNodeGetChildCount(node));
  for (uint32_t i = 0; i < count; ++i) DrawFlexPanel(list, YGNodeGetChild(node, i), min, counter);
}

void KZFlexPanelView::Render() {
  ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_Once);
  if (ImGui::Begin("FlexPanel", &m_open)) {
    ImGui::Columns(2);
    ImGui::BeginGroup();
    // New text from SetSource leaves the box out for one frame. An input being edited works on its
    // own copy of the text; a frame without it ends the editing, so the new text is picked up.
    if (!m_dirty) {
      const ImVec2 size(-1, ImGui::GetContentRegionAvail().y - ImGui::GetTextLineHeightWithSpacing());
      if (ImGui::InputTextMultiline("##flexpanelsource", m_pSource, m_sourceSize, size,
                                    ImGuiInputTextFlags_AllowTabInput))
        m_dirty = true;
    }
    if (m_dirty) {
      ConvertJSONToFLEXPANEL();
      m_dirty = false;
    }
    ImGui::Text("%s", m_hasError ? m_error.c_str() : "ok");
    ImGui::EndGroup();
    ImGui::NextColumn();
    m_boxes.clear();
    if (m_pRoot != nullptr) {
      // Has to come before Extent and DrawFlexPanel, which only read the results.
      YGNodeCalculateLayout(m_pRoot, 1920, 1080, YGDirectionLTR);
      ImVec2 extent(0, 0);
      Extent(m_pRoot, 0, 0, extent);
      m_available = ImGui::GetContentRegionAvail();
      // Starting at 1, the scale can shrink the tree but never enlarge it: an extent 500 wide with
      // 250 available, and height to spare, gives 0.5. The tests against 0 keep an empty extent
      // from becoming a divisor.
      m_scale = 1;
      if (extent.x > m_available.x && extent.x > 0) m_scale = m_available.x / extent.x;
      if (extent.y > m_available.y && extent.y > 0) m_scale *= m_available.y / extent.y;
      int counter = 0;
      DrawFlexPanel(ImGui::GetWindowDrawList(), m_pRoot, ImGui::GetCursorScreenPos(), counter);
    }
    ImGui::Columns(1);
  }
  // Runs even when Begin returned false, which is how a collapse reaches the minimised flags, and
  // before End, while this window is still current.
  UpdateWindowState();
  ImGui::End();
}
