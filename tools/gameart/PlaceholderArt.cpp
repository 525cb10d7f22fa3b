#include "tools/gameart/PlaceholderArt.h"

#include <algorithm>

namespace gameart {

namespace {

constexpr int kMinTextPx = 6;
constexpr int kMaxTextPx = 48;

uint32_t TextColour(uint32_t fill) {
  const int r = fill >> 16 & 255, g = fill >> 8 & 255, b = fill & 255;
  return r * 299 + g * 587 + b * 114 > 128000 ? 0x101010 : 0xF8F8F8;
}

void DrawShape(Canvas& c, const ArtRequest& r) {
  const int w = r.width, h = r.height;
  if (r.shape == "ellipse") {
    c.FillEllipse(0, 0, w, h, r.colour);
  } else if (r.shape == "rounded-rect") {
    c.FillRoundedRect(0, 0, w, h, std::min(w, h) / 5, r.colour);
  } else if (r.shape == "frame") {
    const int t = std::max(1, r.border > 0 ? r.border : std::min(w, h) / 12);
    c.FillRect(0, 0, w, t, r.colour);
    c.FillRect(0, h - t, w, t, r.colour);
    c.FillRect(0, t, t, h - 2 * t, r.colour);
    c.FillRect(w - t, t, t, h - 2 * t, r.colour);
    c.FillRect(t, t, w - 2 * t, h - 2 * t, r.colour, 48);  // a faint inside, so the label stays readable
  } else if (r.shape == "silhouette") {
    const int head = std::max(2, std::min(w * 2 / 3, h / 3));
    c.FillEllipse((w - head) / 2, 0, head, head, r.colour);
    c.FillRoundedRect(w / 8, head * 9 / 10, w - w / 4, h - head * 9 / 10, std::max(1, w / 6), r.colour);
  } else {
    c.FillRect(0, 0, w, h, r.colour);
  }
}

// The largest size (kMinTextPx..kMaxTextPx) at which text fits width.
int FitSize(LabelFont& font, const std::string& text, int width, int maxPx) {
  int px = std::clamp(maxPx, kMinTextPx, kMaxTextPx);
  while (px > kMinTextPx && font.Measure(text, px) > width) --px;
  return px;
}

void DrawCentred(Canvas& c, LabelFont& font, const std::string& text, int y, int px, uint32_t colour) {
  const int width = font.Measure(text, px);
  font.Draw(c, std::max(0, (c.Width() - width) / 2), y, text, px, colour);
}

}  // namespace

Canvas RenderPlaceholder(const ArtRequest& r, int frame, int frames, LabelFont& font) {
  Canvas c(std::max(1, r.width), std::max(1, r.height));
  DrawShape(c, r);
  const uint32_t ink = r.shape == "frame" ? TextColour(0xFFFFFF) : TextColour(r.colour);
  const int room = std::max(1, c.Width() - 4);
  std::string second = r.caption;
  if (frames > 1) {
    if (!second.empty()) second += ' ';
    second += '#';
    second += std::to_string(frame);
  }
  const int lines = second.empty() ? 1 : 2;
  const int maxPx = std::min(c.Height() / (lines + 1), c.Width() / 6 + 4);
  const int px1 = FitSize(font, r.label, room, maxPx);
  const int px2 = second.empty() ? 0 : FitSize(font, second, room, px1 * 3 / 4);
  const int block = px1 * 6 / 5 + (px2 ? px2 * 6 / 5 : 0);
  const int top = std::max(0, (c.Height() - block) / 2);
  DrawCentred(c, font, r.label, top, px1, ink);
  if (px2) DrawCentred(c, font, second, top + px1 * 6 / 5, px2, ink);
  if (frames > 1) {
    // Progress bar along the bottom edge: frame k of n fills (k + 1) / n of it.
    const int barH = std::max(2, c.Height() / 24);
    c.FillRect(0, c.Height() - barH, c.Width() * (frame + 1) / frames, barH, ink, 200);
  }
  return c;
}

}  // namespace gameart
