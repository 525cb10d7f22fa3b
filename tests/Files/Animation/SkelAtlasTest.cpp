// Atlas text reading: both page layouts, region fields with their defaults,
// texture coordinates after the host sized the page, and the host's calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Animation/SkelAtlas.h"

namespace skel {
namespace {

// Notes what the reader asks of its host: the path handed to CreatePage and the name of the page
// handed to DisposePage, each in call order. A test can then compare texts and order in one step.
struct RecordingHost : AtlasHost {
  std::vector<std::string> made, disposed;
  int forcedWidth = 0, forcedHeight = 0;
  void CreatePage(Atlas&, AtlasPage& page, const std::string& path) override {
    made.push_back(path);
    // The comma joins both assignments under the one condition, so the height is replaced only
    // together with the width. With the forced sizes left at 0, the page keeps the size its text
    // gave.
    if (forcedWidth > 0) page.width = forcedWidth, page.height = forcedHeight;
  }
  void DisposePage(Atlas&, AtlasPage& page) override { disposed.push_back(page.name); }
};

std::unique_ptr<Atlas> Read(const std::string& text, AtlasHost* host = nullptr, const std::string& dir = "") {
  return Atlas::Parse(text.data(), text.size(), dir, host, nullptr);
}

// The leading empty line must not count as a page, and the later one ends the first page, so that
// hero2.png opens a second page instead of naming a region.
const char* const kCurrentLayout =
    "\n"
    "hero.png\n"
    "size: 64,32\n"
    "filter: Linear,Linear\n"
    "pma: true\n"
    "body\n"
    "  bounds: 0,0,40,20\n"
    "head\n"
    "  bounds: 40,0,8,16\n"
    "  offsets: 1,2,10,20\n"
    "  rotate: 90\n"
    "  index: 3\n"
    "\n"
    "hero2.png\n"
    "size: 16,16\n"
    "hat\n"
    "  bounds: 0,0,16,16\n";

// Line ends are CR LF and numbers follow a comma and a space, so names and values compare equal
// only if both are stripped. It describes one page, which is why the shared checks ask for at
// least one.
const char* const kOlderLayout =
    "hero.png\r\n"
    "size: 64, 32\r\n"
    "format: RGBA8888\r\n"
    "body\r\n"
    "  rotate: false\r\n"
    "  xy: 0, 0\r\n"
    "  size: 40, 20\r\n"
    "  orig: 40, 20\r\n"
    "  offset: 0, 0\r\n"
    "  index: -1\r\n"
    "head\r\n"
    "  rotate: true\r\n"
    "  xy: 40, 0\r\n"
    "  size: 8, 16\r\n"
    "  orig: 10, 20\r\n"
    "  offset: 1, 2\r\n"
    "  index: 3\r\n";

TEST(SkelAtlas, BothLayoutsReadTheSameRegions) {
  for (const char* text : {kCurrentLayout, kOlderLayout}) {
    SCOPED_TRACE(text);
    auto atlas = Read(text);
    ASSERT_GE(atlas->PageCount(), 1u);
    EXPECT_EQ(atlas->Page(0)->name, "hero.png");
    EXPECT_EQ(atlas->Page(0)->width, 64);
    EXPECT_EQ(atlas->Page(0)->height, 32);
    const AtlasRegion* body = atlas->FindRegion("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->width, 40);
    EXPECT_EQ(body->originalWidth, 40);  // no offsets: the stored size
    EXPECT_FLOAT_EQ(body->u2, 40.0f / 64);
    EXPECT_FLOAT_EQ(body->v2, 20.0f / 32);
    const AtlasRegion* head = atlas->FindRegion("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->degrees, 90);
    EXPECT_EQ(head->index, 3);
    EXPECT_EQ(head->originalWidth, 10);
    EXPECT_EQ(head->originalHeight, 20);
    EXPECT_FLOAT_EQ(head->offsetX, 1);
    EXPECT_FLOAT_EQ(head->offsetY, 2);
    // Turned a quarter: it covers 16 x 8 pixels of the page.
    EXPECT_FLOAT_EQ(head->u, 40.0f / 64);
    // The stored size is 8 x 16, and a quarter turn swaps the sides on the page: 40 + 16 = 56
    // across and 0 + 8 = 8 down.
    EXPECT_FLOAT_EQ(head->u2, 56.0f / 64);
    EXPECT_FLOAT_EQ(head->v2, 8.0f / 32);
  }
  auto current = Read(kCurrentLayout);
  EXPECT_TRUE(current->Page(0)->premultiplied);
  ASSERT_EQ(current->PageCount(), 2u);
  EXPECT_EQ(current->FindRegion("hat")->page, current->Page(1));
}

TEST(SkelAtlas, HostSeesEveryPageWithItsPathAndSizesTheTextureCoordinates) {
  RecordingHost host;
  // Twice the 64 x 32 in the text. The right edge of body must then be 40 / 128 and not 40 / 64,
  // which shows that the division waits until CreatePage has returned.
  host.forcedWidth = 128;
  host.forcedHeight = 64;
  {
    auto atlas = Read(kCurrentLayout, &host, "dir/");
    EXPECT_EQ(host.made, (std::vector<std::string>{"dir/hero.png", "dir/hero2.png"}));
    EXPECT_FLOAT_EQ(atlas->FindRegion("body")->u2, 40.0f / 128);
    // The pages are given back when the atlas is destroyed at the end of this block. The host is
    // declared outside it because that destruction still calls it.
    EXPECT_TRUE(host.disposed.empty());
  }
  EXPECT_EQ(host.disposed, (std::vector<std::string>{"hero.png", "hero2.png"}));
}

TEST(SkelAtlas, DamagedTextsGiveWhatCanBeRead) {
  struct Case {
    const char* name;
    std::string text;
    size_t pages, regions;
  };
  // Entries before any page name open no page. In the huge case, 99999999999 does not fit a 32-bit
  // int, and x + width would be 2147483647 + 2147483647, past its range too.
  const Case cases[] = {
      {"empty", "", 0, 0},
      {"only header entries", "size: 1,1\nfilter: x\n", 0, 0},
      {"page without size", "p.png\nr\n  bounds: 1,2,3,4\n", 1, 1},
      {"huge numbers", "p.png\nsize: 99999999999,-5\nr\n  bounds: 2147483647,2147483647,2147483647,9\n", 1,
       1},
      {"values missing", "p.png\nsize:\nr\n  bounds:\n  offsets: ,,\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto atlas = Read(c.text);
    EXPECT_EQ(atlas->PageCount(), c.pages);
    EXPECT_EQ(atlas->RegionCount(), c.regions);
    for (size_t i = 0; i < atlas->RegionCount(); ++i) {
      const AtlasRegion* r = atlas->Region(i);
      // Texture coordinates are divided by the page size, which these texts leave out or make
      // negative, so a plain division could give infinity or NaN.
      EXPECT_TRUE(std::isfinite(r->u2) && std::isfinite(r->v2));
    }
  }
}

TEST(SkelAtlas, ReadsOnlyTheGivenLength) {
  const std::string text = "p.png\nsize: 8,8\nfirst\n  bounds: 0,0,1,1\nsecond\n";
  // The cut falls right before the second region's name. A reader that ran past the length would
  // count two regions.
  const size_t cut = text.find("second");
  auto atlas = Atlas::Parse(text.data(), cut, "", nullptr, nullptr);
  EXPECT_EQ(atlas->RegionCount(), 1u);
}

}  // namespace
}  // namespace skel
