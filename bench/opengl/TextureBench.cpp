// Textures on Mesa's software renderer, 2048 x 2048 pages.
//
// "mips_2048": the whole chain below level 0 of a bound page. "baseline"
// resizes each level from its parent with stb_image_resize and uploads it;
// "generate_mips" is the back end's chain (2 x 2 averages, uploaded level by
// level); "gl_generate_mipmap" asks the driver. Every variant ends by reading
// the 1 x 1 level back, so the driver's work is inside the timing.
//
// "png_page_2048": a PNG page from file data to a bound object. "baseline"
// decodes and makes the object with a plain glTexImage2D; "first_bind" makes
// a texture record over the file and binds it, as drawing does.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "BenchContext.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/OpenGL/GLTextures.h"
#include "ImageEncoders.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

constexpr int kPage = 2048;
constexpr int kLevels = 12;  // 2048 ... 1

const Image& PagePixels() {
  static const Image image = [] {
    std::mt19937 random(7);
    return MakeVariedImage(kPage, kPage, random);
  }();
  return image;
}

const Bytes& PagePNG() {
  static const Bytes png = EncodeRGBAPNG(PagePixels());
  return png;
}

// A texture holding level 0 of the page, and a framebuffer on its last level.
struct MipTarget {
  GLuint texture = 0;
  GLuint framebuffer = 0;

  MipTarget() {
    g_GL.GenTextures(1, &texture);
    g_GL.BindTexture(GL_TEXTURE_2D, texture);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPage, kPage, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    PagePixels().rgba.data());
    g_GL.GenFramebuffers(1, &framebuffer);
  }
  ~MipTarget() {
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g_GL.DeleteFramebuffers(1, &framebuffer);
    g_GL.DeleteTextures(1, &texture);
  }
  uint32_t LastLevelPixel() const {
    uint32_t pixel = 0;
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, kLevels - 1);
    g_GL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g_GL.BindTexture(GL_TEXTURE_2D, texture);
    return pixel;
  }
};

void MipsWithStb(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  MipTarget target;
  std::vector<uint8_t> levels[2] = {std::vector<uint8_t>(size_t(kPage) * kPage),
                                    std::vector<uint8_t>(size_t(kPage) * kPage)};
  for (auto _ : state) {
    const uint8_t* parent = PagePixels().rgba.data();
    for (int level = 1, w = kPage; w > 1; ++level, w /= 2) {
      uint8_t* child = levels[level & 1].data();
      stbir_resize_uint8(parent, w, w, 0, child, w / 2, w / 2, 0, 4);
      g_GL.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w / 2, w / 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, child);
      parent = child;
    }
    benchmark::DoNotOptimize(target.LastLevelPixel());
  }
}

void MipsOfTheBackEnd(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  MipTarget target;
  Texture record;
  for (auto _ : state) {
    GenerateMips(&record, kPage, kPage, 4, PagePixels().rgba.data());
    benchmark::DoNotOptimize(target.LastLevelPixel());
  }
}

void MipsOfTheDriver(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  MipTarget target;
  for (auto _ : state) {
    g_GL.GenerateMipmap(GL_TEXTURE_2D);
    benchmark::DoNotOptimize(target.LastLevelPixel());
  }
}

void PNGWithPlainUpload(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  const Bytes& png = PagePNG();
  for (auto _ : state) {
    int w = 0, h = 0;
    unsigned char* pixels = ReadPNGFile(png.data(), int(png.size()), &w, &h, true);
    GLuint name = 0;
    g_GL.GenTextures(1, &name);
    g_GL.BindTexture(GL_TEXTURE_2D, name);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    FreePNGFile();
    g_GL.BindTexture(GL_TEXTURE_2D, 0);
    g_GL.DeleteTextures(1, &name);
  }
}

void PNGFirstBind(benchmark::State& state) {
  if (!OpenBenchContext(state)) return;
  static const Bytes* s_png = &PagePNG();
  // The page stays the benchmark's: textures do not free it.
  Texture_SetForeignMemoryTest([](const void* data) { return data == s_png->data(); });
  for (auto _ : state) {
    Texture* t = Graphics::CreateTextureFromFile(const_cast<unsigned char*>(s_png->data()),
                                                 unsigned(s_png->size()), nullptr, eTextureFormat_None, true);
    Graphics::SetTexture(0, t);
    Graphics::FreeTexture(t);
  }
  Texture_SetForeignMemoryTest(nullptr);
}

}  // namespace

BENCHMARK(MipsWithStb)->Name("mips_2048/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(MipsOfTheBackEnd)
    ->Name("mips_2048/generate_mips")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(MipsOfTheDriver)
    ->Name("mips_2048/gl_generate_mipmap")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(PNGWithPlainUpload)
    ->Name("png_page_2048/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(PNGFirstBind)->Name("png_page_2048/first_bind")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
