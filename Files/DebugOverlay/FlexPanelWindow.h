// The "FlexPanel" window: a playground for the flex-panel layout of UI
// layers. The user edits the JSON struct form of a node tree on the left;
// on the right the tree, laid out by yoga, is drawn as nested coloured
// boxes scaled to fit the column.
#pragma once

#include <imgui.h>
#include <yoga/Yoga.h>

#include <cstddef>
#include <string>
#include <vector>

#include "Files/DebugOverlay/DebugWindows.h"

// The overlay's box colours (ImGui packed), taken in turn depth first.
extern const ImU32 g_colours[14];

// The description the window starts with (lines end in "\r\n").
extern const char* const kFlexPanelDefaultSource;

// Applies source (JSON of the struct form) to root. True with error set when
// the text is not JSON (json-c's description) or the flex-panel layer
// refused it (its message); a tree that is not JSON leaves root as it was.
bool FlexPanel_ConvertSource(YGNodeRef root, const char* source, std::string* error);

class KZFlexPanelView final : public KZDebugWindowBase {
 public:
  static constexpr size_t kSourceSize = 16384;

  KZFlexPanelView();
  ~KZFlexPanelView() override;
  void Render() override;

  // Replaces the source (cut to the buffer) and marks it for conversion.
  void SetSource(const char* text);
  // Converts the source (creating the root on first use).
  bool ConvertJSONToFLEXPANEL();

  struct Box {
    ImVec2 min, max;
    ImU32 colour;
  };

  char* m_pSource;
  size_t m_sourceSize = kSourceSize;
  YGNodeRef m_pRoot = nullptr;
  std::string m_error;
  bool m_hasError = false;
  bool m_dirty = true;
  // The last drawing (tests): its boxes in order, scale and column size.
  std::vector<Box> m_boxes;
  float m_scale = 1;
  ImVec2 m_available{0, 0};

 private:
  void DrawFlexPanel(ImDrawList* list, YGNodeRef node, ImVec2 parent, int& counter);
};
