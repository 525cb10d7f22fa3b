/*
 * Draws placeholder pictures: a shape, then optionally a wrapped label and a second line, then a
 * progress bar for animations. The text is laid out before it is drawn, by trying sizes downwards
 * until the measured lines fit. A boxed request is drawn as a smaller unboxed picture on the same
 * canvas, which is then widened to the full size. The font is shared by measuring and drawing.
 */
#include "tools/gameart/PlaceholderArt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gameart {

namespace {

constexpr int kMinTextPx = 6;
constexpr int kMaxTextPx = 48;

// Weighs the channels by perceived brightness, scaled by 1000, so the limit is 128 of 255. Mid
// grey 0x808080 gives exactly 128000, which is not above it, and gets the light ink.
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
    // Without a given border the thickness follows the shorter side: 120 x 60 gives 5. The side
    // strips run between the top and bottom ones.
    const int t = std::max(1, r.border > 0 ? r.border : std::min(w, h) / 12);
    c.FillRect(0, 0, w, t, r.colour);
    c.FillRect(0, h - t, w, t, r.colour);
    c.FillRect(0, t, t, h - 2 * t, r.colour);
    c.FillRect(w - t, t, t, h - 2 * t, r.colour);
    c.FillRect(t, t, w - 2 * t, h - 2 * t, r.colour, 48);  // a faint inside, so the label stays readable
  } else if (r.shape == "silhouette") {
    // For 64 x 64 the head is 21 across and the body starts at y 18, so the two overlap and read
    // as one figure.
    const int head = std::max(2, std::min(w * 2 / 3, h / 3));
    c.FillEllipse((w - head) / 2, 0, head, head, r.colour);
    c.FillRoundedRect(w / 8, head * 9 / 10, w - w / 4, h - head * 9 / 10, std::max(1, w / 6), r.colour);
  } else {
    c.FillRect(0, 0, w, h, r.colour);
  }
}

// Splits text at spaces into lines no wider than width at px (a single word
// wider than width stays on its own line).
std::vector<std::string> Wrap(LabelFont& font, const std::string& text, int width, int px) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  // The last word ends at text.size(), which moves at one past it and ends the loop. Empty text
  // yields no lines.
  while (at <= text.size()) {
    const size_t space = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, space - at);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && font.Measure(joined, px) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    at = space + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct Layout {
  std::vector<std::string> lines;
  int px = kMinTextPx;
};

// The largest size at which the label, wrapped at spaces, fits the box.
Layout FitLabel(LabelFont& font, const std::string& text, int width, int height, int maxPx) {
  Layout best;
  // The clamp makes the loop run at least once. If no size fits, the layout at kMinTextPx is
  // returned and may exceed the box.
  for (int px = std::clamp(maxPx, kMinTextPx, kMaxTextPx); px >= kMinTextPx; --px) {
    best.lines = Wrap(font, text, width, px);
    best.px = px;
    bool fits = int(best.lines.size()) * px * 6 / 5 <= height;
    for (const std::string& line : best.lines) fits = fits && font.Measure(line, px) <= width;
    if (fits) break;
  }
  return best;
}

// The largest size (kMinTextPx..kMaxTextPx) at which one line fits width.
int FitSize(LabelFont& font, const std::string& text, int width, int maxPx) {
  int px = std::clamp(maxPx, kMinTextPx, kMaxTextPx);
  while (px > kMinTextPx && font.Measure(text, px) > width) --px;
  return px;
}

void DrawCentred(Canvas& c, LabelFont& font, const std::string& text, int y, int px, uint32_t colour) {
  const int width = font.Measure(text, px);
  // Text wider than the canvas starts at the left edge, so its beginning stays visible and the end
  // is clipped.
  font.Draw(c, std::max(0, (c.Width() - width) / 2), y, text, px, colour);
}

}  // namespace

PixelBox FrameBox(const ArtRequest& r, int frame, int frames) {
  // Dividing by frames - 1 makes the last frame reach lastBox exactly; a single frame uses
  // firstBox. An edge going from 0 to 30 over 4 frames is at 10 in frame 1.
  const double t = frames > 1 ? double(std::clamp(frame, 0, frames - 1)) / (frames - 1) : 0;
  const auto edge = [t](int first, int last) { return int(std::lround(first + (last - first) * t)); };
  return {edge(r.firstBox.left, r.lastBox.left), edge(r.firstBox.top, r.lastBox.top),
          edge(r.firstBox.right, r.lastBox.right), edge(r.firstBox.bottom, r.lastBox.bottom)};
}

// Progress bar along the bottom edge: frame k of n fills (k + 1) / n of it.
void DrawFrameBar(Canvas& c, const ArtRequest& r, int frame, int frames, uint32_t ink) {
  if (frames <= 1 || !r.frameBar) return;
  const int barH = std::max(2, c.Height() / 24);
  // Multiplying before dividing keeps the integer result exact: frame 1 of 4 on a width of 240
  // fills 120.
  c.FillRect(0, c.Height() - barH, c.Width() * (frame + 1) / frames, barH, ink, 200);
}

Canvas RenderPlaceholder(const ArtRequest& r, int frame, int frames, LabelFont& font) {
  Canvas c;
  RenderPlaceholder(r, frame, frames, font, c);
  return c;
}

void RenderPlaceholder(const ArtRequest& r, int frame, int frames, LabelFont& font, Canvas& c) {
  if (r.boxed) {
    // The picture at the box's size, then moved into place.
    const int width = std::max(1, r.width), height = std::max(1, r.height);
    const PixelBox box = FrameBox(r, frame, frames);
    // These clamps leave at least one pixel inside the picture whatever the box says, which also
    // meets the size condition of Surround.
    const int left = std::clamp(box.left, 0, width - 1), top = std::clamp(box.top, 0, height - 1);
    ArtRequest inner = r;
    // Ends the recursion after one level.
    inner.boxed = false;
    inner.width = std::clamp(box.right, left + 1, width) - left;
    inner.height = std::clamp(box.bottom, top + 1, height) - top;
    RenderPlaceholder(inner, frame, frames, font, c);
    c.Surround(width, height, left, top);
    return;
  }
  c.Reset(std::max(1, r.width), std::max(1, r.height));
  DrawShape(c, r);
  // The inside of a frame is only faintly tinted, so its ink is chosen as if on white.
  const uint32_t ink = r.shape == "frame" ? TextColour(0xFFFFFF) : TextColour(r.colour);
  if (!r.words) {
    DrawFrameBar(c, r, frame, frames, ink);
    return;
  }
  const int room = std::max(1, c.Width() - 4);
  std::string second = r.caption;
  if (frames > 1) {
    if (!second.empty()) second += ' ';
    second += '#';
    second += std::to_string(frame);
  }
  // A 64 x 64 picture starts at min(32, 14) = 14 with one line of text; a second line lowers the
  // height limit to 21, and 14 still holds.
  const int maxPx = std::min(c.Height() / (second.empty() ? 2 : 3), c.Width() / 6 + 4);
  const int labelHeight = second.empty() ? c.Height() - 4 : c.Height() * 2 / 3;
  const Layout label = FitLabel(font, r.label, room, labelHeight, maxPx);
  // Zero means there is no second line; otherwise it starts at three quarters of the label's size.
  const int px2 = second.empty() ? 0 : FitSize(font, second, room, label.px * 3 / 4);
  const int lineHeight = label.px * 6 / 5;
  const int block = lineHeight * int(label.lines.size()) + (px2 ? px2 * 6 / 5 : 0);
  // A block taller than the picture starts at the top.
  int y = std::max(0, (c.Height() - block) / 2);
  for (const std::string& line : label.lines) {
    DrawCentred(c, font, line, y, label.px, ink);
    y += lineHeight;
  }
  if (px2) DrawCentred(c, font, second, y, px2, ink);
  DrawFrameBar(c, r, frame, frames, ink);
}

}  // namespace gameart
