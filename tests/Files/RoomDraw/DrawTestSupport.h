// A room to draw: objects written as an OBJT chunk whose draw events record
// each call (subtype, current view, instance id) into one trace, a recording
// back end with a 640 x 480 window, the layer manager, a default camera and
// a current room with no layers yet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Room/LayerManager.h"
#include "tests/Files/Graphics/TextureBackEnd.h"

namespace draw_test {

enum : int {
  kDrawer = 0,   // every draw subtype
  kPlain = 1,    // no events: draws its sprite
  kDrawer2 = 2,  // draw (0), draw begin (72) and draw end (73) only
};

// "72 v7 #100001" per event, with " c<n>" added (n colour clears so far)
// while TraceClears() is set.
std::vector<std::string>& Trace();
bool& TraceClears();
// Runs in every recorded draw event after its trace line (empty: nothing).
std::function<void(CInstance* self)>& OnDraw();

class DrawWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CLayer* Layer(int depth, int type = kLayerTypeRoom, const char* name = nullptr);
  CInstance* Add(CLayer* layer, int object, float x = 10, float y = 10);
  // A camera looking at (x, y, width, height) made for view `index`, shown
  // through the port.
  void ShowView(int index, int portX, int portY, int portW, int portH, float viewW, float viewH);
  // The trace lines since the last call.
  std::vector<std::string> TakeTrace();
  // Trace lines of one subtype.
  std::vector<std::string> Lines(int subtype) const;

  // Three 8 x 8 sprite frames on a 64 x 64 page, in sprite slot 0.
  void LoadSprite(bool nineSlice = false);
  size_t ColourClears() const;

  TextureBackEnd m_backEnd;
  int m_page = -1;
  std::vector<uint8_t> m_spriteImage;
  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

}  // namespace draw_test
