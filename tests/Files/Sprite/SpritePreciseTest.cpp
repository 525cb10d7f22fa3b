// The precise tests of both generations on sprites drawn as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>

#include "Files/Base/Setting.h"
#include "Files/Option/Option.h"
#include "Files/Sprite/SpriteMaskWords.h"
#include "Files/Sprite/SpriteSampling.h"
#include "SpriteMaskFixture.h"

namespace {
using sprite_test::DrawnSprite;

// A full box, so clear pixels stay inside it.
std::unique_ptr<CSprite> FullBox(const std::vector<std::string>& rows, int xorigin = 0, int yorigin = 0) {
  auto sprite = DrawnSprite({rows}, xorigin, yorigin);
  sprite->SetBoundingBoxMode(1);
  sprite->CreateMask();
  return sprite;
}

// The tests' own floor and ceil must give the library's bits, the sign of a
// zero included, wherever the fast path or the fallback answers.
TEST(SpritePrecise, FloorAndCeilMatchTheLibraryBitForBit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,
                           -0.0,
                           0.5,
                           -0.5,
                           1.0,
                           -1.0,
                           2.5,
                           -2.5,
                           10.5,
                           -10.5,
                           0.999,
                           -0.999,
                           1e-300,
                           -1e-300,
                           4503599627370495.5,
                           -4503599627370495.5,
                           4503599627370496.0,
                           -4503599627370497.0,
                           1e300,
                           -1e300,
                           inf,
                           -inf,
                           std::nextafter(1.0, 0.0),
                           -std::nextafter(1.0, 0.0)};
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(bits(sprite_sampling::Floor(v)), bits(std::floor(v)));
    EXPECT_EQ(bits(sprite_sampling::Ceil(v)), bits(std::ceil(v)));
  }
  EXPECT_TRUE(std::isnan(sprite_sampling::Floor(std::nan(""))));
  EXPECT_TRUE(std::isnan(sprite_sampling::Ceil(std::nan(""))));
}

TEST(SpritePrecise, OverlapIsSampledAtPixelCentresEachSpriteDeciding) {
  auto dot = FullBox({"#"});
  const tagQJRECT left = {0, 0, 10.9f, 1}, right = {10.6f, 0, 20, 1};
  struct Case {
    float x1;
    bool hit;
  } cases[] = {{10.0f, true}, {10.6f, false}, {9.6f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    // Both overlap edges lie within one pixel: its centre 10.5 is the sample.
    EXPECT_EQ(dot->PreciseCollision(0, &right, c.x1, 0, 1, 1, 0, dot.get(), 0, &left, 10, 0, 1, 1, 0), c.hit);
  }
  EXPECT_FALSE(dot->PreciseCollision(0, &right, 10, 0, 0, 1, 0, dot.get(), 0, &left, 10, 0, 1, 1, 0));
  EXPECT_FALSE(dot->PreciseCollision(0, &right, 10, 0, 1, 1, 0, dot.get(), 0, &left, 10, 0, 1, 0, 0));
  EXPECT_FALSE(dot->OrigPreciseCollision(0, &right, 10, 0, 0, 1, 0, dot.get(), 0, &left, 10, 0, 1, 1, 0));
}

TEST(SpritePrecise, NegativeScaleMirrorsAndCompatibilityMovesOnePixelLeft) {
  auto flag = FullBox({"#..."});
  // Current: u = (px - x) / xscale reads the mask from the right.
  EXPECT_TRUE(flag->PreciseCollisionPoint(0, 10, 0, -1, 1, 0, 9.5f, 0.5f));
  EXPECT_FALSE(flag->PreciseCollisionPoint(0, 10, 0, -1, 1, 0, 6.5f, 0.5f));
  EXPECT_FALSE(flag->PreciseCollisionPoint(0, 10, 0, 1, 1, 0, 9.5f, 0.5f));
  // Compatibility: the mirrored sprite's solid pixel lands on 9, not 10.
  auto dot = FullBox({"#"});
  const tagQJRECT wide = {0, 0, 20, 0};
  for (int at : {9, 10}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(
        flag->OrigPreciseCollision(0, &wide, 10, 0, -1, 1, 0, dot.get(), 0, &wide, float(at), 0, 1, 1, 0),
        at == 9);
  }
}

// A one-pixel sprite whose image lies 600000 pixels below its position: a
// turn of 0.00005 degrees moves that far point half a pixel sideways, so it
// shows which tests take such an angle as a turn.
TEST(SpritePrecise, TinyAnglesTurnOnlyTheTestsWithTheEpsilonThreshold) {
  auto far = FullBox({"#"}, 0, -600000);
  auto dot = FullBox({"#"});
  const tagQJRECT box = {0, 600000, 1, 600001};
  const tagQJRECT pixel = {0, 600000, 0, 600000};
  const tagQJRECT around = {-1, 599999, 1, 600001};
  const tagQJRECT centre = {0.2f, 600000.2f, 0.8f, 600000.8f};
  struct Case {
    float angle;
    bool straightPoint;  // point, compatibility rectangle, ellipse: below 0.0001
    bool straightPair;   // sprite against sprite, current rectangle: below epsilon
  } cases[] = {{0, true, true}, {0.00005f, true, false}, {0.001f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(far->PreciseCollisionPoint(0, 0, 0, 1, 1, c.angle, 0.5f, 600000.5f), c.straightPoint);
    EXPECT_EQ(far->OrigPreciseCollisionPoint(0, 0, 0, 1, 1, c.angle, 0, 600000), c.straightPoint);
    EXPECT_EQ(far->OrigPreciseCollisionRectangle(0, &box, 0, 0, 1, 1, c.angle, &pixel), c.straightPoint);
    EXPECT_EQ(far->PreciseCollisionEllipse(0, &box, 0, 0, 1, 1, c.angle, &around), c.straightPoint);
    EXPECT_EQ(far->PreciseCollisionRectangle(0, &box, 0, 0, 1, 1, c.angle, &centre), c.straightPair);
    EXPECT_EQ(far->PreciseCollision(0, &box, 0, 0, 1, 1, c.angle, dot.get(), 0, &box, 0, 600000, 1, 1, 0),
              c.straightPair);
  }
}

TEST(SpritePrecise, RectangleCountsOnlyCentresInsideIt) {
  auto dot = FullBox({"#"});
  const tagQJRECT box = {10, 0, 11, 1};
  for (float left : {10.7f, 10.4f}) {
    SCOPED_TRACE(left);
    const tagQJRECT rect = {left, 0, 12, 1};
    EXPECT_EQ(dot->PreciseCollisionRectangle(0, &box, 10, 0, 1, 1, 0, &rect), left < 10.5f);
  }
}

TEST(SpritePrecise, ShapeTestsAnswerTrueWithoutAMask) {
  auto clear = DrawnSprite({{"."}});
  clear->FreeMask();
  const tagQJRECT box = {0, 0, 1, 1}, far = {50, 50, 60, 60};
  EXPECT_TRUE(clear->PreciseCollisionPoint(0, 0, 0, 1, 1, 0, 40, 40));
  EXPECT_TRUE(clear->PreciseCollisionRectangle(0, &box, 0, 0, 1, 1, 0, &far));
  EXPECT_TRUE(clear->PreciseCollisionLine(0, &box, 0, 0, 1, 1, 0, 50, 50, 60, 60));
  EXPECT_TRUE(clear->OrigPreciseCollisionLine(0, &box, 0, 0, 1, 1, 0, 50, 50, 60, 60));
}

TEST(SpritePrecise, LinesWalkTheirPixels) {
  auto half = FullBox({"#.", "#."});
  const tagQJRECT box = {10.7f, 0, 12.7f, 2};
  // A zero-length line is a point test with the position truncated.
  EXPECT_TRUE(half->PreciseCollisionLine(0, &box, 10.7f, 0, 1, 1, 0, 10.5f, 0.5f, 10.5f, 0.5f));
  EXPECT_FALSE(half->PreciseCollisionLine(0, &box, 10.7f, 0, 1, 1, 0, 11.5f, 0.5f, 11.5f, 0.5f));
  const tagQJRECT whole = {0, 0, 1, 1};
  EXPECT_TRUE(half->PreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, 0.5f, 0, 0.5f, 1.5f));  // steep
  EXPECT_FALSE(
      half->PreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, 1.5f, 0, 1.7f, 1.5f));  // steep, clear column
  EXPECT_TRUE(half->PreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, 0, 0.5f, 1.5f, 0.5f));  // flat
  // Compatibility: a vertical line is a rectangle one pixel wide.
  for (int x : {0, 1}) {
    SCOPED_TRACE(x);
    const tagQJRECT column = {float(x), 0, float(x), 1};
    EXPECT_EQ(half->OrigPreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, x, 0, x, 1),
              half->OrigPreciseCollisionRectangle(0, &whole, 0, 0, 1, 1, 0, &column));
    EXPECT_EQ(half->OrigPreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, x, 0, x, 1), x == 0);
  }
  EXPECT_TRUE(half->OrigPreciseCollisionLine(0, &whole, 0, 0, 1, 1, 0, 0, 0, 1, 1));  // diagonal
}

TEST(SpritePrecise, RotatedSpriteCollidesWhereItsTurnedFootprintReaches) {
  // A bar three wide, one tall, turned 90 degrees about its left end: it
  // then reaches up from the position, where the unturned bar never goes.
  auto bar = FullBox({"###"});
  const tagQJRECT box = {0, -3, 3, 1};
  const tagQJRECT above = {0.2f, -2.8f, 0.8f, -2.2f};
  EXPECT_TRUE(bar->PreciseCollisionRectangle(0, &box, 0, 0, 1, 1, 90, &above));
  EXPECT_FALSE(bar->PreciseCollisionRectangle(0, &box, 0, 0, 1, 1, 0, &above));
}

TEST(SpritePrecise, CompatibilityPairsCompareWholePixels) {
  auto ring = FullBox({"###", "#.#", "###"});
  auto dot = FullBox({"#"});
  const tagQJRECT wide = {0, 0, 20, 20};
  EXPECT_FALSE(ring->OrigPreciseCollision(0, &wide, 5, 5, 1, 1, 0, dot.get(), 0, &wide, 6, 6, 1, 1, 0));
  EXPECT_TRUE(ring->OrigPreciseCollision(0, &wide, 5, 5, 1, 1, 0, dot.get(), 0, &wide, 7, 6, 1, 1, 0));
  // Scaled by two, the hole covers 7 and 8.
  EXPECT_FALSE(ring->OrigPreciseCollision(0, &wide, 5, 5, 2, 2, 0, dot.get(), 0, &wide, 8, 8, 1, 1, 0));
  EXPECT_TRUE(ring->OrigPreciseCollision(0, &wide, 5, 5, 2, 2, 0, dot.get(), 0, &wide, 9, 8, 1, 1, 0));
  EXPECT_FALSE(ring->PreciseCollision(0, &wide, 5, 5, 1, 1, 0, dot.get(), 0, &wide, 6, 6, 1, 1, 0));
  EXPECT_TRUE(ring->PreciseCollision(0, &wide, 5, 5, 1, 1, 0, dot.get(), 0, &wide, 7, 6, 1, 1, 0));
}

}  // namespace

namespace {
// Random frames, wider than one mask word, at random fractional places: the
// word-wise pair test against sampling every pixel centre one by one.
std::vector<std::string> RandomFrame(std::mt19937& random, int w, int h) {
  std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
  for (auto& row : rows)
    for (char& c : row) c = random() % 15 == 0 ? '#' : '.';
  return rows;
}

bool SampledOverlap(const CSprite& a, float ax, float ay, const CSprite& b, float bx, float by,
                    const tagQJRECT& boxA, const tagQJRECT& boxB) {
  const float low = std::max(boxA.left, boxB.left), high = std::min(boxA.right, boxB.right);
  const float top = std::max(boxA.top, boxB.top), bottom = std::min(boxA.bottom, boxB.bottom);
  auto solid = [](const CSprite& s, float x, float y, double px, double py) {
    const double u = float(px) - x + s.i_xorigin, v = float(py) - y + s.i_yorigin;
    if (u < s.i_bbox.left || u >= s.i_bbox.right + 1 || v < s.i_bbox.top || v >= s.i_bbox.bottom + 1)
      return false;
    return s.ColMaskSet(int(u), int(v), s.GetMaskData(0));
  };
  for (double px = std::floor(low) + 0.5; px < std::ceil(high); ++px)
    for (double py = std::floor(top) + 0.5; py < std::ceil(bottom); ++py)
      if (solid(a, ax, ay, px, py) && solid(b, bx, by, px, py)) return true;
  return false;
}

TEST(SpritePrecise, WordWisePairsAgreeWithSamplingEachPixel) {
  std::mt19937 random(7);
  int hits = 0;
  for (int round = 0; round < 400; ++round) {
    auto a = FullBox(RandomFrame(random, 70, 9), int(random() % 5));
    auto b = DrawnSprite({RandomFrame(random, 13, 11)});  // automatic box
    const float ax = float(random() % 4000) / 100.0f, ay = float(random() % 1000) / 100.0f;
    const float bx = float(random() % 8000) / 100.0f, by = float(random() % 1000) / 100.0f;
    const tagQJRECT boxA = {ax + a->i_bbox.left - a->i_xorigin, ay + a->i_bbox.top,
                            ax + a->i_bbox.right + 1 - a->i_xorigin, ay + a->i_bbox.bottom + 1};
    const tagQJRECT boxB = {bx + b->i_bbox.left, by + b->i_bbox.top, bx + b->i_bbox.right + 1,
                            by + b->i_bbox.bottom + 1};
    const bool expected = SampledOverlap(*a, ax, ay, *b, bx, by, boxA, boxB);
    SCOPED_TRACE(testing::Message() << round << ": " << ax << ", " << ay << " / " << bx << ", " << by);
    EXPECT_EQ(a->PreciseCollision(0, &boxA, ax, ay, 1, 1, 0, b.get(), 0, &boxB, bx, by, 1, 1, 0), expected);
    hits += expected;
  }
  EXPECT_GT(hits, 40);
  EXPECT_LT(hits, 360);
}
}  // namespace

namespace {
// A sprite of random size, frames and pixels, its box and masks made one of
// the ways a game makes them; `packed` keeps the bytes of data-file masks.
std::unique_ptr<CSprite> RandomSprite(std::mt19937& random, std::vector<uint8_t>& packed) {
  const int w = 1 + int(random() % 150), h = 1 + int(random() % 40), frames = 1 + int(random() % 3);
  const int density = 2 + int(random() % 12);
  // Drawn straight into the frames, pixel by pixel in reading order, as
  // sprite_test::Picture draws '#' and '.': text rows would cost this test
  // most of its time under the sanitizers.
  std::vector<CBitmap32*> pictures;
  for (int f = 0; f < frames; ++f) {
    auto* bitmap = new CBitmap32(w, h, 0);
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap->GetData(nullptr));
    for (int i = 0; i < w * h; ++i) pixels[i] = random() % unsigned(density) == 0 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    pictures.push_back(bitmap);
  }
  auto sprite = sprite_test::SpriteOfFrames(pictures, int(random() % 11) - 5, int(random() % 11) - 5);
  auto edge = [&](int size) { return float(int(random() % unsigned(size + 4)) - 2); };
  switch (random() % 7) {
    case 0:  // automatic, as drawn
      break;
    case 1:
      sprite->SetBoundingBoxMode(BBOX_MODE_FULL);
      sprite->CreateMask();
      break;
    case 2: {  // manual, clamped into the image (maybe reversed)
      const tagQJRECT rect = {edge(w), edge(h), edge(w), edge(h)};
      sprite->ComputeMask(random() % 2 == 0, BBOX_MODE_MANUAL, rect, int(random() % 4), 0x80000000u);
      break;
    }
    case 3: {  // an ellipse or diamond box may reach past the image, or not be whole
      const float fraction = random() % 2 == 0 ? 0.0f : 0.5f;
      const tagQJRECT rect = {edge(w), edge(h), edge(w) + 3 + fraction, edge(h) + 3};
      sprite->ComputeMask(true, BBOX_MODE_MANUAL, rect, MASK_SHAPE_ELLIPSE + int(random() % 2), 0);
      break;
    }
    case 4:  // no masks: the box is solid
      sprite->FreeMask();
      break;
    case 5: {  // masks as the data file packs them, any bytes, the box's unused bits too
      sprite->FreeMask();
      const size_t bytes = size_t(sprite->MaskRowBytes()) * size_t(sprite->MaskRows());
      const int count = 1 + int(random() % 3);
      packed.resize(bytes * size_t(count));
      for (uint8_t& b : packed) b = uint8_t(random() % 4 == 0 ? random() : 0);
      sprite->i_maskData = packed.empty() ? nullptr : packed.data();
      sprite->i_numMasks = count;
      sprite->i_maskPerFrame = random() % 2 == 0;
      break;
    }
    default:  // masks of one frame for all
      sprite->i_maskPerFrame = false;
      break;
  }
  return sprite;
}

// Scales, angles and offsets: mostly the word-wise case, the rest to show
// the choice of path changes no answer.
float RandomScale(std::mt19937& random) {
  const float scales[] = {1, 1, 1, 1, 1, 1, -1, 2, 0.5f};
  return scales[random() % std::size(scales)];
}
float RandomAngle(std::mt19937& random) {
  const float angles[] = {0, 0, 0, 0, 0, 0, 0.00005f, -0.00005f, 30};
  return angles[random() % std::size(angles)];
}
float RandomPlace(std::mt19937& random, int span) {
  // 0.5019531 and 0.502: first image points 2^-9 and 0.002 below a whole
  // pixel, either side of where the word-wise test stops taking a short cut.
  const float fractions[] = {0,        0.5f,    0.25f,      0.75f,      0.999f,
                             -0.0001f, 0.0001f, 0.5000001f, 0.5019531f, 0.502f};
  return float(int(random() % unsigned(span)) - span / 2) +
         (random() % 3 == 0 ? float(random() % 1000) / 1000.0f : fractions[random() % std::size(fractions)]);
}

// The instance's box: the scaled box at its place, sometimes trimmed.
tagQJRECT InstanceBox(std::mt19937& random, const CSprite& sprite, float x, float y, float xscale,
                      float yscale) {
  tagQJRECT box = sprite.GetScaledBoundingBox(xscale, yscale);
  box = {box.left + x, box.top + y, box.right + x, box.bottom + y};
  if (random() % 4 == 0) box.left += float(random() % 8) * 0.375f;
  if (random() % 4 == 0) box.bottom -= float(random() % 8) * 0.375f;
  return box;
}

// Whatever the masks, boxes, frames and places, and after the masks are
// made again, the word-wise test answers as sampling each pixel centre.
TEST(SpritePrecise, WordWiseTestAnswersAsSamplingOverRandomSprites) {
  std::mt19937 random(2026);
  int hits = 0, misses = 0, wordWise = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> packedA, packedB;
    auto a = RandomSprite(random, packedA);
    auto b = RandomSprite(random, packedB);
    const Setting<bool> compatible(g_Collision_Compatibility_Mode, random() % 4 == 0);
    for (int change = 0; change < 3; ++change) {
      for (int place = 0; place < 4; ++place) {
        const bool plain = random() % 2 == 0;  // unscaled and unturned
        const float xs1 = plain ? 1 : RandomScale(random), ys1 = plain ? 1 : RandomScale(random);
        const float xs2 = plain ? 1 : RandomScale(random), ys2 = plain ? 1 : RandomScale(random);
        const float angle1 = plain ? 0 : RandomAngle(random), angle2 = plain ? 0 : RandomAngle(random);
        // Both moved far out at times: fractions are lost there, and past
        // 2^22 the word-wise test works out the window the careful way.
        const float offsets[] = {0, 0, 0, 0, 2048, -3000, 1 << 20, 4194300};
        const float far = offsets[random() % std::size(offsets)];
        const float x1 = far + RandomPlace(random, 60), y1 = RandomPlace(random, 20);
        const float x2 = far + RandomPlace(random, 200), y2 = RandomPlace(random, 50);
        const tagQJRECT box1 = InstanceBox(random, *a, x1, y1, xs1, ys1);
        const tagQJRECT box2 = InstanceBox(random, *b, x2, y2, xs2, ys2);
        const int img1 = int(random() % 7) - 3, img2 = int(random() % 7) - 3;
        const bool expected = SampledPairCollision(*a, img1, &box1, x1, y1, xs1, ys1, angle1, b.get(), img2,
                                                   &box2, x2, y2, xs2, ys2, angle2);
        // Said only on a failure: a trace made for each of 36 000 places
        // costs a tenth of this test's time.
        ASSERT_EQ(a->PreciseCollision(img1, &box1, x1, y1, xs1, ys1, angle1, b.get(), img2, &box2, x2, y2,
                                      xs2, ys2, angle2),
                  expected)
            << "round " << round << ", change " << change << ", place " << place;
        (expected ? hits : misses) += 1;
        wordWise += xs1 == 1 && ys1 == 1 && xs2 == 1 && ys2 == 1 && angle1 == 0 && angle2 == 0 &&
                    a->MaskWords().straight && b->MaskWords().straight;
      }
      // The masks made again, the box moved or the masks dropped: the word
      // copies must follow.
      std::unique_ptr<CSprite>& s = random() % 2 == 0 ? a : b;
      switch (random() % 4) {
        case 0:
          s->ComputeMask(true, BBOX_MODE_AUTOMATIC, {}, MASK_SHAPE_PRECISE, unsigned(random() % 256) << 24);
          break;
        case 1: {
          s->i_bboxMode = BBOX_MODE_MANUAL;
          const tagQJRECT rect = {float(random() % 5), float(random() % 5), float(s->i_width - 1),
                                  float(s->i_height - 1 - int(random() % 2))};
          s->SetBoundingBox(&rect);
          break;
        }
        case 2:
          s->FreeMask();
          s->CreateMask();
          break;
        default:
          s->FreeMask();
          break;
      }
    }
  }
  EXPECT_GT(hits, 4000);
  EXPECT_GT(misses, 4000);
  EXPECT_GT(wordWise, 12000);
}
}  // namespace
namespace {
// The sampling test rounds each image point to a float before it compares
// it with the box: a point just below the far edge may round onto it and
// fall out, and one just below the near edge may round onto it and count
// (its bit lies outside the mask, so only a sprite without one is solid
// there). The word-wise test must draw the same lines.
TEST(SpritePrecise, PointsRoundedOntoABoxEdgeCountAsSamplingCountsThem) {
  // Image point 2.99999988 rounds to 3, past the last row of a 3-row box.
  auto ring = DrawnSprite({{"..#.........#.......................", ".......#.#.....#...........#........",
                            "............#.....................#."}},
                          2, 1);
  ring->i_maskPerFrame = false;
  auto solid = FullBox({"#"});
  solid->FreeMask();
  solid->i_bbox = {3, 1, 71, 15};
  solid->i_xorigin = 4;
  solid->i_yorigin = -5;
  const tagQJRECT solidBox = {27.875f, 0.401f, 96.5f, 15.401f},
                  ringBox = {-3.9999001f, -0.4999999f, 29.0001f, 2.5f};
  EXPECT_FALSE(SampledPairCollision(*solid, 0, &solidBox, 28.5f, -5.599f, 1, 1, 0, ring.get(), 1, &ringBox,
                                    -3.9999001f, 0.500000119f, 1, 1, 0));
  EXPECT_FALSE(solid->PreciseCollision(0, &solidBox, 28.5f, -5.599f, 1, 1, 0, ring.get(), 1, &ringBox,
                                       -3.9999001f, 0.500000119f, 1, 1, 0));

  // A maskless box at columns 40000 and 40001, its first sample at image
  // x 0.999: sample 39999 (x 39999.999) rounds onto 40000 and counts,
  // sample 40001 (x 40001.999) rounds onto 40002 and does not.
  CSprite wide;
  wide.i_width = 40002;
  wide.i_bbox = {40000, 0, 40001, 0};
  auto dot = FullBox({"#"});
  const tagQJRECT box = {0, 0, 40010, 1};
  struct Case {
    float dotX;
    bool hit;
  } cases[] = {{39998, false}, {39999, true}, {40000, true}, {40001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dotX);
    EXPECT_EQ(
        SampledPairCollision(wide, 0, &box, -0.499f, 0, 1, 1, 0, dot.get(), 0, &box, c.dotX, 0, 1, 1, 0),
        c.hit);
    EXPECT_EQ(wide.PreciseCollision(0, &box, -0.499f, 0, 1, 1, 0, dot.get(), 0, &box, c.dotX, 0, 1, 1, 0),
              c.hit);
  }
}
}  // namespace
namespace {
// Places whose first image point lies just below a whole pixel, far out in
// the room, or past 2^22, where the word-wise test works out the window the
// careful way: wherever it takes a short cut, it answers as sampling. A
// one-pixel mask shows a window one column off. The maskless box at
// columns 65530-65535 has a large origin: placed at -3000, the sum of
// place and origin rounds up to a whole pixel where the image point does
// not, so a floor guessed from that sum is one too high.
TEST(SpritePrecise, PlacesNearAPixelEdgeOrFarOutAnswerAsSampling) {
  auto dot = FullBox({"#"});
  auto cross = FullBox({"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}, 2, 2);
  CSprite edge;  // maskless, its box at the widest columns a mask may have
  edge.i_width = 65536;
  edge.i_height = 2;
  edge.i_bbox = {65530, 0, 65535, 1};
  edge.i_xorigin = 65533;
  struct Pair {
    const CSprite* a;
    const CSprite* b;
  } pairs[] = {
      {dot.get(), cross.get()}, {cross.get(), cross.get()}, {&edge, dot.get()}, {cross.get(), &edge}};
  const float bases[] = {0, 2048, -3000, 1 << 20, 4194296, 4194312};
  // Fractions of the first sample's image point (place 0.5 - fraction).
  const float fractions[] = {0,      0.25f,    0.5f,    0.99f,      0.997f,    0.998f, 0.998046875f,
                             0.999f, 0.99999f, 0.0001f, 0.7509766f, 0.4990234f};
  const auto boxAt = [](const CSprite& s, float x, float y) {
    const tagQJRECT box = s.GetScaledBoundingBox(1, 1);
    return tagQJRECT{box.left + x, box.top + y, box.right + x, box.bottom + y};
  };
  int hits = 0, tests = 0;
  for (const Pair& pair : pairs)
    for (const float base : bases)
      for (const float fraction : fractions)
        for (int step = -8; step <= 8; ++step) {
          const float x1 = base + (0.5f - fraction), y1 = fraction - 0.5f;
          const float x2 = x1 + float(step) * 0.5f, y2 = y1 + float(step % 3) - fraction;
          const tagQJRECT box1 = boxAt(*pair.a, x1, y1), box2 = boxAt(*pair.b, x2, y2);
          const bool expected =
              SampledPairCollision(*pair.a, 0, &box1, x1, y1, 1, 1, 0, pair.b, 0, &box2, x2, y2, 1, 1, 0);
          SCOPED_TRACE(testing::Message()
                       << std::setprecision(12) << x1 << ", " << y1 << " / " << x2 << ", " << y2);
          ASSERT_EQ(pair.a->PreciseCollision(0, &box1, x1, y1, 1, 1, 0, pair.b, 0, &box2, x2, y2, 1, 1, 0),
                    expected);
          hits += expected;
          ++tests;
        }
  EXPECT_GT(hits, tests / 8);
  EXPECT_LT(hits, tests - tests / 8);

  // A long overlap: the samples walk from image x below 1 to a box at the
  // widest columns, where a float step is 2^-8. From a first point 2^-9
  // below a whole pixel, each sample there rounds onto the next column: the
  // one before the box counts, the box's last does not. From 0.998 none do.
  CSprite far;
  far.i_width = 65536;
  far.i_bbox = {65533, 0, 65535, 0};
  const tagQJRECT room = {0, 0, 65540, 1};
  int farHits = 0;
  for (const float fraction : {0.998f, 0.998046875f, 0.999f})
    for (float dotX = 65532; dotX <= 65536; ++dotX) {
      const float x = 0.5f - fraction;
      const bool expected =
          SampledPairCollision(far, 0, &room, x, 0, 1, 1, 0, dot.get(), 0, &room, dotX, 0, 1, 1, 0);
      SCOPED_TRACE(testing::Message() << fraction << ", dot at " << dotX);
      EXPECT_EQ(far.PreciseCollision(0, &room, x, 0, 1, 1, 0, dot.get(), 0, &room, dotX, 0, 1, 1, 0),
                expected);
      farHits += expected;
    }
  EXPECT_EQ(farHits, 3 * 3);
}
}  // namespace
