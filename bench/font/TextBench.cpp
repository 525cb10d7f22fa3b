// Text per frame: 10k lines of 80 characters wrapped at 300 pixels, each
// measured and drawn with a FreeType font (DejaVu Sans at 10 points, 96 dpi)
// into a batch that hands out one reused block, against Dear ImGui's
// CalcTextSizeA and ImDrawList::AddText with the same face at the same pixel
// size and the same wrap width. And the glyph cache under churn: 2000
// distinct glyphs cycled through a cache holding fewer, rendered on each
// miss, against FreeType's FTC_SBitCache_Lookup with a byte budget that also
// holds fewer. Everything is warmed up before timing.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/TextLayout.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/IO/LoadSave.h"

namespace {

constexpr const char* kFolder = "/usr/share/fonts/truetype/dejavu";
constexpr const char* kFile = "DejaVuSans.ttf";
constexpr float kPoints = 10;
constexpr float kPixels = kPoints * 96.0f / 72.0f;
constexpr int kLines = 10000;
constexpr int kWrap = 300;
constexpr int kDistinctGlyphs = 2000;

// One reused block for every request, and textures with CPU pixels.
class VertexSink final : public NullGraphicsBackEnd {
 public:
  void* AllocVerts(int, void*, int format, int count) override {
    const size_t bytes = size_t(format) * size_t(count);
    if (m_block.size() < bytes) m_block.resize(bytes);
    vertices += count;
    return m_block.data();
  }
  Texture* CreateTexture(int width, int height, int, int, eTextureFormat format) override {
    Texture* t = Texture_NewRecord();
    t->m_Width = width;
    t->m_Height = height;
    t->m_Format = format;
    t->m_pPixelAlloc = static_cast<uint8_t*>(QJ_MEM_ALLOC(size_t(width) * size_t(height) * 4));
    t->m_pPixels = t->m_pPixelAlloc;
    return t;
  }
  bool UpdateRegion(Texture*, int, int, int, int) override { return true; }
  int64_t vertices = 0;

 private:
  std::vector<uint8_t> m_block;
};

std::vector<std::string> Lines() {
  const char* words[] = {"quick", "brown", "fox",    "jumps", "over", "the", "lazy", "dog",    "Sphinx",
                         "of",    "black", "quartz", "judge", "my",   "vow", "WAVE", "AVATAR", "typography"};
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) {
    std::string line;
    for (int w = i; line.size() < 80; ++w) line += std::string(words[w % 18]) + " ";
    line.resize(80);
    lines.push_back(line);
  }
  return lines;
}

void BM_TextBaseline(benchmark::State& state) {
  ImFontAtlas atlas;
  ImFont* font = atlas.AddFontFromFileTTF((std::string(kFolder) + "/" + kFile).c_str(), kPixels);
  atlas.Build();
  ImDrawListSharedData shared;
  shared.ClipRectFullscreen = ImVec4(-8192.0f, -8192.0f, 8192.0f, 8192.0f);
  shared.Font = font;
  shared.FontSize = kPixels;
  shared.TexUvWhitePixel = atlas.TexUvWhitePixel;
  ImDrawList list(&shared);
  const std::vector<std::string> lines = Lines();
  auto frame = [&] {
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(atlas.TexID);
    float height = 0;
    for (const std::string& line : lines) {
      const ImVec2 size =
          font->CalcTextSizeA(kPixels, FLT_MAX, kWrap, line.data(), line.data() + line.size());
      list.AddText(font, kPixels, ImVec2(0, height), 0xFFFFFFFF, line.data(), line.data() + line.size(),
                   kWrap);
      height += size.y * 0.0001f;
    }
    return height;
  };
  for (int warm = 0; warm < 2; ++warm) frame();
  for (auto _ : state) benchmark::DoNotOptimize(frame());
}
BENCHMARK(BM_TextBaseline)->Name("text/baseline")->Unit(benchmark::kMillisecond);

void BM_TextRunner(benchmark::State& state) {
  VertexSink sink;
  Graphics_SetBackEnd(&sink);
  LoadSave::SetBundleDirectory(kFolder);
  Font_Init();
  GR_Text_Set_Font(Font_Add(kFile, kPoints, false, false, 32, 127));
  const std::vector<std::string> lines = Lines();
  auto frame = [&] {
    int widths = 0;
    for (const std::string& line : lines) {
      widths += GR_Text_Width(line.c_str(), -1, kWrap);
      GR_Text_Draw(0, 0, line.c_str(), -1, kWrap);
    }
    ++GraphicsPerf::ms_frameCount;
    return widths;
  };
  for (int warm = 0; warm < 2; ++warm) frame();
  for (auto _ : state) benchmark::DoNotOptimize(frame());
  FINALIZE_Graphics_Text();
  FINALIZE_Font_Main();
  LoadSave::SetBundleDirectory("");
  Graphics_SetBackEnd(nullptr);
}
BENCHMARK(BM_TextRunner)->Name("text/runner")->Unit(benchmark::kMillisecond);

// The first kDistinctGlyphs characters the face maps, from U+0021.
std::vector<uint32_t> Characters(FT_Face face) {
  std::vector<uint32_t> codes;
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && codes.size() < size_t(kDistinctGlyphs);
       code = FT_Get_Next_Char(face, code, &index))
    if (code > 0x20 && code < 0x10000) codes.push_back(uint32_t(code));
  return codes;
}

FT_Error OpenFace(FTC_FaceID, FT_Library library, FT_Pointer, FT_Face* face) {
  return FT_New_Face(library, (std::string(kFolder) + "/" + kFile).c_str(), 0, face);
}

void BM_CacheBaseline(benchmark::State& state) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FTC_Manager manager;
  // A byte budget that holds a few hundred small bitmaps, fewer than the cycle.
  FTC_Manager_New(library, 1, 1, 64 * 1024, OpenFace, nullptr, &manager);
  FTC_SBitCache cache;
  FTC_SBitCache_New(manager, &cache);
  FT_Face face;
  FTC_Manager_LookupFace(manager, nullptr, &face);
  FTC_CMapCache cmaps;
  FTC_CMapCache_New(manager, &cmaps);
  std::vector<FT_UInt> indices;
  for (uint32_t code : Characters(face)) indices.push_back(FTC_CMapCache_Lookup(cmaps, nullptr, -1, code));
  FTC_ImageTypeRec type{nullptr, FT_UInt(kPixels), FT_UInt(kPixels), FT_LOAD_DEFAULT | FT_LOAD_RENDER};
  auto cycle = [&] {
    int64_t sum = 0;
    for (FT_UInt index : indices) {
      FTC_SBit sbit = nullptr;
      if (FTC_SBitCache_Lookup(cache, &type, index, &sbit, nullptr) == 0 && sbit != nullptr)
        sum += sbit->width;
    }
    return sum;
  };
  cycle();
  for (auto _ : state) benchmark::DoNotOptimize(cycle());
  FTC_Manager_Done(manager);
  FT_Done_FreeType(library);
}
BENCHMARK(BM_CacheBaseline)->Name("glyph_cache/baseline")->Unit(benchmark::kMillisecond);

void BM_CacheRunner(benchmark::State& state) {
  VertexSink sink;
  Graphics_SetBackEnd(&sink);
  LoadSave::SetBundleDirectory(kFolder);
  g_nFontTextureSize = 256;  // a few hundred cells, fewer than the cycle
  Font_Init();
  CFontKZ* font = Font_Data(Font_Add(kFile, kPoints, false, false, 32, 127));
  std::vector<uint32_t> codes = Characters(font->cache.face);
  auto cycle = [&] {
    int64_t sum = 0;
    for (uint32_t code : codes) {
      // A new frame per glyph: slots are reused without flushing, as a cache lookup would.
      ++GraphicsPerf::ms_frameCount;
      sum += font->GetGlyph(int(code), true)->w;
    }
    return sum;
  };
  cycle();
  for (auto _ : state) benchmark::DoNotOptimize(cycle());
  state.counters["slots"] = font->cache.slotCount;
  FINALIZE_Font_Main();
  g_nFontTextureSize = 1024;
  LoadSave::SetBundleDirectory("");
  Graphics_SetBackEnd(nullptr);
}
BENCHMARK(BM_CacheRunner)->Name("glyph_cache/runner")->Unit(benchmark::kMillisecond);

}  // namespace
