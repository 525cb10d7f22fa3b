// 200 skeletons of 30 bones and 20 region slots posed and drawn per frame
// (4,000 quads) on Mesa's software renderer; a frame ends by reading a pixel
// back, so the driver's work is inside the timing.
//
// "baseline" is the same 4,000 quads drawn as sprite draws (what
// draw_sprite_ext does: one scaled, rotated 16 x 16 frame each). "skeletons"
// moves every skeleton's animation on one frame (its rotate keys on every
// bone), poses it (world transforms and bounds) and draws its slots through
// the skeleton drawer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchContext.h"
#include "Files/Animation/SkelScramble.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/SkeletonDraw.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kSkeletons = 200;
constexpr int kBones = 30;
constexpr int kSlots = 20;
constexpr int kQuads = kSkeletons * kSlots;
constexpr int kFrame = 16;

// A tree of bones (each the child of bone (i - 1) / 2), a region slot on
// each of the last twenty, and a looping animation turning every bone.
std::string SkeletonJson() {
  std::ostringstream out;
  out << R"({"skeleton": {"spine": "4.0"}, "bones": [{"name": "b0"})";
  for (int i = 1; i < kBones; ++i)
    out << R"(, {"name": "b)" << i << R"(", "parent": "b)" << (i - 1) / 2 << R"(", "x": 3, "rotation": )"
        << i * 7 << "}";
  out << R"(], "slots": [)";
  for (int s = 0; s < kSlots; ++s)
    out << (s > 0 ? ", " : "") << R"({"name": "s)" << s << R"(", "bone": "b)" << kBones - kSlots + s
        << R"(", "attachment": "r"})";
  out << R"(], "skins": [{"name": "default", "attachments": {)";
  for (int s = 0; s < kSlots; ++s)
    out << (s > 0 ? ", " : "") << R"("s)" << s << R"(": {"r": {"width": 16, "height": 16}})";
  out << R"(}}], "animations": {"move": {"bones": {)";
  for (int i = 0; i < kBones; ++i)
    out << (i > 0 ? ", " : "") << R"("b)" << i
        << R"(": {"rotate": [{"value": 0}, {"time": 1, "value": 40}]})";
  out << "}}}}";
  return out.str();
}

struct Placed {
  float x, y, angle;
};

Placed PlaceOf(int i) { return {float(i % 64), float((i / 64) % 48), float(i % 360)}; }

std::vector<uint32_t> FramePixels() { return std::vector<uint32_t>(kFrame * kFrame, 0xFF4080C0u); }

void Baseline(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  GR_Texture_Init();
  Sprite_Init();
  const std::vector<uint32_t> pixels = FramePixels();
  const int page =
      GR_Texture_Create_And_Fill(kFrame, kFrame, reinterpret_cast<const unsigned char*>(pixels.data()),
                                 unsigned(pixels.size() * 4), eTextureFormat_RGBA8, 0);
  QJTPageEntry entry{0, 0, kFrame, kFrame, 0, 0, kFrame, kFrame, kFrame, kFrame, int16_t(page)};
  QJTPageEntry* entries[1] = {&entry};
  CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
  sprite->i_width = sprite->i_height = kFrame;
  sprite->i_xorigin = sprite->i_yorigin = kFrame / 2;
  sprite->i_numFrames = 1;
  sprite->ComputeCullRadius();
  sprite->i_pageEntries = entries;  // borrowed for the run; taken back before the table goes
  for (auto _ : state) {
    for (int i = 0; i < kQuads; ++i) {
      const Placed p = PlaceOf(i);
      sprite->Draw(0, p.x, p.y, 1.25f, 0.75f, p.angle, 0xFFFFFF, 1);
    }
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
  state.counters["quads"] = kQuads;
  sprite->i_pageEntries = nullptr;
  FINALIZE_Sprite_Main();
  GR_Texture_End();
}

void Skeletons(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  GR_Texture_Init();
  const std::string text = SkeletonJson();
  const std::string atlasText = "p.png\nsize: 16,16\nr\n  bounds: 0,0,16,16\n";
  std::vector<uint8_t> json(text.begin(), text.end()), atlas(atlasText.begin(), atlasText.end());
  skel::SkelText_Scramble(json.data(), json.size());
  skel::SkelText_Scramble(atlas.data(), atlas.size());
  const std::vector<uint32_t> pixels = FramePixels();
  std::vector<uint8_t> image(16 + pixels.size() * 4);
  const uint8_t header[16] = {'R', 'A', 'W', ' ', kFrame, 0, 0, 0, kFrame, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(image.data(), header, sizeof header);
  std::memcpy(image.data() + 16, pixels.data(), pixels.size() * 4);
  CSkeletonSprite sprite(json.data(), uint32_t(json.size()), atlas.data(), uint32_t(atlas.size()),
                         image.data(), uint32_t(image.size()), kFrame, kFrame);
  if (!sprite.HasData()) {
    state.SkipWithError(("the skeleton does not read: " + sprite.LastError()).c_str());
    GR_Texture_End();
    return;
  }
  std::vector<std::unique_ptr<CSkeletonInstance>> skeletons;
  for (int i = 0; i < kSkeletons; ++i) skeletons.push_back(std::make_unique<CSkeletonInstance>(&sprite));
  float frame = 0;
  for (auto _ : state) {
    frame += 1;
    for (int i = 0; i < kSkeletons; ++i) {
      const Placed p = PlaceOf(i * kSlots);
      CSkeletonInstance& s = *skeletons[size_t(i)];
      s.SetAnimationTransform(frame, p.x, p.y, 1.25f, 0.75f, p.angle, nullptr, nullptr);
      SkeletonDraw_Skeleton(sprite, *s.GetSkeleton(), 0xFFFFFF, 1, p.angle, p.x, p.y);
    }
    Graphics::Flush();
    benchmark::DoNotOptimize(GLHarness_Pixel(0, 0));
  }
  state.counters["quads"] = kQuads;
  skeletons.clear();
  GR_Texture_End();
}

}  // namespace

BENCHMARK(Baseline)->Name("skeleton_draw_4k/baseline")->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
BENCHMARK(Skeletons)->Name("skeleton_draw_4k/skeletons")->MinWarmUpTime(0.5)->Unit(benchmark::kMillisecond);
