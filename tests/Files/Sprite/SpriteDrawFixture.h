// A recording back end with one 64 x 64 page, a 640 x 480 view, and sprites
// whose frames are page entries on it, for the drawing suites.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Code/ScriptError.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "tests/Files/Graphics/TextureBackEnd.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace sprite_test {

class SpriteDrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics_SetBackEnd(&backEnd);
    GR_Texture_Init();
    page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
    GR_D3D_Set_View_Area(0, 0, 640, 480, 0);
    Sprite_Init();
  }
  void TearDown() override {
    FINALIZE_Sprite_Main();
    CSprite::ms_ignoreCull = false;
    GR_Texture_End();
    ViewFrustum_Reset();
    Graphics_SetBackEnd(nullptr);
    Wad_SetImage(nullptr, 0);
    ScriptErrors_Reset();
  }

  // Three untrimmed 8 x 8 frames side by side on the page, origin at the centre.
  gamedata::SpriteSpec ThreeFrames() const {
    gamedata::SpriteSpec spec = Named("spr_test", 3);
    spec.frames = {0, 1, 2};
    spec.width = spec.height = 8;
    spec.xorigin = spec.yorigin = 4;
    spec.bboxRight = spec.bboxBottom = 7;
    return spec;
  }
  std::vector<gamedata::PageEntrySpec> Entries(int count, int size) const {
    std::vector<gamedata::PageEntrySpec> entries;
    for (int i = 0; i < count; ++i) {
      const auto s = int16_t(size);
      entries.push_back({int16_t(s * i), 0, s, s, 0, 0, s, s, s, s, int16_t(page)});
    }
    return entries;
  }
  CSprite* Load(const gamedata::SpriteSpec& spec, int entrySize = 8) {
    EXPECT_TRUE(LoadSprites({spec}, Entries(3, entrySize), m_image));
    return Sprite_Data(0);
  }
  // The frame of the last draw, from the smallest u of its vertices.
  int DrawnFrame() const {
    if (backEnd.requests.empty()) return -1;
    const std::vector<BatchVertex>& v = backEnd.requests.back().vertices;
    const float u = std::min_element(v.begin(), v.end(), [](auto& a, auto& b) { return a.u < b.u; })->u;
    return int(std::lround(u * 64 / 8));
  }

  TextureBackEnd backEnd;
  int page = -1;
  std::vector<uint8_t> m_image;
};

}  // namespace sprite_test
