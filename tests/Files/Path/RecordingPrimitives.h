// A drawing-primitives sink that keeps every call, installed for the life of
// the object.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Graphics/DrawPrimitives.h"

struct RecordedRectangle {
  float x1, y1, x2, y2;
  uint32_t colour;
};

class RecordingPrimitives final : public IDrawPrimitives {
 public:
  RecordingPrimitives() { DrawPrimitives_Set(this); }
  ~RecordingPrimitives() override { DrawPrimitives_Set(nullptr); }
  RecordingPrimitives(const RecordingPrimitives&) = delete;
  RecordingPrimitives& operator=(const RecordingPrimitives&) = delete;

  void LineStrip(const float* xy, int count) override { strips.emplace_back(xy, xy + 2 * count); }
  void FilledRectangle(float x1, float y1, float x2, float y2, uint32_t colour) override {
    rectangles.push_back({x1, y1, x2, y2, colour});
  }

  std::vector<std::vector<float>> strips;  // x0, y0, x1, y1 ... per strip
  std::vector<RecordedRectangle> rectangles;
};
