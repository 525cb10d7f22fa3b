#pragma once

#include <cstdint>
#include <string>

#include "tools/gameart/Canvas.h"
#include "tools/gameart/LabelFont.h"

namespace gameart {

// A rectangle of a picture's pixels: columns left .. right - 1, rows top ..
// bottom - 1.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// One placeholder picture: a shape in a colour, with a label, and for
// animations the frame number and a bar that grows frame by frame, so that a
// running animation is visible on screen.
struct ArtRequest {
  std::string shape = "rectangle";  // rectangle, rounded-rect, ellipse, frame, silhouette
  int width = 64;
  int height = 64;
  uint32_t colour = 0x808080;
  int border = 0;       // frame thickness in pixels of this picture
  std::string label;    // first line
  std::string caption;  // second line (variant), may be empty
  // When boxed, frame k of n draws the picture only inside the box between
  // firstBox (frame 0) and lastBox (frame n - 1), moving linearly, and leaves
  // the rest transparent: the art of a panel that grows or shrinks.
  bool boxed = false;
  PixelBox firstBox, lastBox;
  bool frameBar = true;  // animations: the growing bar; off where colours tell the frames apart
  // The label, caption and frame number written on the picture. The game's
  // art carries none (a player would read a sprite's name on the screen);
  // shape, colour and the frame bar tell it apart. A developer's build may
  // ask for them.
  bool words = true;
};

// The box frame `frame` of `frames` draws in (edges rounded to the nearest
// pixel).
PixelBox FrameBox(const ArtRequest& request, int frame, int frames);

// Draws frame `frame` of `frames`. Labels shrink to fit the width and are
// drawn in black or white, whichever reads better on the colour.
Canvas RenderPlaceholder(const ArtRequest& request, int frame, int frames, LabelFont& font);
// The same picture drawn into `into`, which is first reset to the request's
// size: a caller drawing many pictures reuses one canvas.
void RenderPlaceholder(const ArtRequest& request, int frame, int frames, LabelFont& font, Canvas& into);

}  // namespace gameart
