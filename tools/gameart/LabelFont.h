#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/gameart/Canvas.h"

namespace gameart {

// Text drawn with a TrueType face through FreeType, grey-scale anti-aliased.
// Texts are UTF-8; a byte sequence that is not UTF-8 draws as "?".
class LabelFont {
 public:
  LabelFont();
  ~LabelFont();
  LabelFont(const LabelFont&) = delete;
  LabelFont& operator=(const LabelFont&) = delete;

  // False with a message when the face cannot be opened.
  bool Open(const std::string& path, std::string& error);

  // Width in pixels of text at pixel size px.
  int Measure(const std::string& text, int px);
  // Draws text with its top-left corner at (x, y) (the line's top, not the
  // baseline); a line is px * 1.2 high.
  void Draw(Canvas& canvas, int x, int y, const std::string& text, int px, uint32_t colour);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The path of the Debian font the placeholder labels are drawn with
// (fonts-dejavu-core).
constexpr const char* kDefaultLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

}  // namespace gameart
