// A rectangle of four floats: left, top, right, bottom (sprite and instance
// boxes, frame and query rectangles).
#pragma once

struct tagQJRECT {
  float left;
  float top;
  float right;
  float bottom;
};
