// What the registry adds to the built-ins nearly every draw event calls:
// 100k draw_sprite_ext, draw_sprite or draw_text calls a frame, each through
// QJKZL_CallLegacyFunction with its arguments already made (as compiled
// code calls them), against the same 100k calls of CSprite::Draw,
// CSprite::DrawSimple or GR_Text_Draw made directly. All fill the real
// vertex batch, flushed once a frame into a vertex sink, so the ratio is the
// dispatch and argument reading the built-ins add; each reports the vertices
// it made, which must match. The first frame (the built-in font's creation,
// the batch's growth) is drawn before timing.
//
// Two kinds of registry row: "registry" cycles through 640 argument sets
// made before timing (about 150 KB of values and pointer arrays, so every
// call reads its arguments from L2); "registry_frame" makes the numbers in
// the caller's frame on every call and passes their addresses, as compiled
// code does, with a text argument kept made as a constant string is.
// draw_sprite has the second kind only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/QJRValue.h"
#include "Files/Font/Font.h"
#include "Files/Font/TextLayout.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/NullGraphicsBackEnd.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

constexpr int kCalls = 100000;
constexpr int kFrame = 16;

// One reused block for every request, and textures with CPU pixels;
// otherwise the null back end.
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
  Texture* CreateTextureFromData(const void*, int, int width, int height, ImageInfo* info,
                                 eTextureFormat format, int) override {
    if (info != nullptr) *info = ImageInfo{width, height, 32, format};
    return CreateTexture(width, height, 0, 0, format);
  }
  bool UpdateRegion(Texture*, int, int, int, int) override { return true; }
  bool CopySurface(Texture*, int, int, const void*, int, eTextureFormat) override { return true; }
  int64_t vertices = 0;

 private:
  std::vector<uint8_t> m_block;
};

// One sprite of one 16 x 16 frame on a page of its own, drawn everywhere in
// a 640 x 480 view (no culling).
class SpriteScene {
 public:
  SpriteScene() {
    Graphics_SetBackEnd(&m_sink);
    g_GraphicsInitialised = true;  // as after a window opened: drawing is on
    GR_Texture_Init();
    Sprite_Init();
    const int page = GR_Texture_Create_Empty(kFrame, kFrame, false, false, eTextureFormat_RGBA8);
    m_entry = QJTPageEntry{0, 0, kFrame, kFrame, 0, 0, kFrame, kFrame, kFrame, kFrame, int16_t(page)};
    m_entries[0] = &m_entry;
    m_index = Sprite_AddEmpty();
    m_sprite = Sprite_Data(m_index);
    m_sprite->i_width = m_sprite->i_height = kFrame;
    m_sprite->i_numFrames = 1;
    m_sprite->ComputeCullRadius();
    m_sprite->i_pageEntries = m_entries;  // borrowed; taken back before the table goes
    CSprite::ms_ignoreCull = true;
    // The sink decodes no image files, so the built-in font's glyphs are
    // drawn from a blank page of the size of its own.
    CFontKZ* font = GR_Text_Font();
    if (font->texturePageEntry != nullptr)
      font->texturePageEntry->tp = int16_t(GR_Texture_Create_Empty(
          font->texturePageEntry->w, font->texturePageEntry->h, false, false, eTextureFormat_RGBA8));
    FINALIZE_Code_Function();
    InitGraphicFunctions();
  }
  ~SpriteScene() {
    m_sprite->i_pageEntries = nullptr;
    CSprite::ms_ignoreCull = false;
    FINALIZE_Code_Function();
    FINALIZE_Sprite_Main();
    FINALIZE_Graphics_Text();
    GR_Texture_End();
    g_GraphicsInitialised = false;
    Graphics_SetBackEnd(nullptr);
  }
  CSprite* Sprite() const { return m_sprite; }
  int Index() const { return m_index; }
  int64_t Vertices() const { return m_sink.vertices; }

 private:
  VertexSink m_sink;
  QJTPageEntry m_entry{};
  QJTPageEntry* m_entries[1] = {};
  int m_index = -1;
  CSprite* m_sprite = nullptr;
};

float X(int i) { return float(i % 640); }
float Y(int i) { return float((i / 640) % 480); }

// Arguments for each call, made before timing as compiled code has them.
struct CallArguments {
  std::vector<QJRValue> values;
  std::vector<RValue*> pointers;
  explicit CallArguments(std::vector<QJRValue> made) : values(std::move(made)) {
    for (QJRValue& value : values) pointers.push_back(&value);
  }
};

template <typename Frame>
void RunFrames(benchmark::State& state, const SpriteScene& scene, Frame frame) {
  frame();  // warm up
  Graphics::Flush();
  const int64_t before = scene.Vertices();
  for (auto _ : state) {
    frame();
    Graphics::Flush();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kCalls);
  if (state.iterations() > 0)
    state.counters["vertices_per_frame"] = double(scene.Vertices() - before) / double(state.iterations());
}

void SpriteBaseline(benchmark::State& state) {
  SpriteScene scene;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i)
      scene.Sprite()->Draw(0, X(i), Y(i), 1.5f, 0.5f, float(i % 360), 0xFFFFFF, 1);
  });
}

void SpriteRegistry(benchmark::State& state) {
  SpriteScene scene;
  const int index = Function_FindBuiltin("draw_sprite_ext");
  std::vector<CallArguments> calls;
  for (int i = 0; i < 640; ++i)
    calls.emplace_back(std::vector<QJRValue>{
        QJRValue(double(scene.Index())), QJRValue(0.0), QJRValue(double(X(i))), QJRValue(0.0), QJRValue(1.5),
        QJRValue(0.5), QJRValue(double(i % 360)), QJRValue(double(0xFFFFFF)), QJRValue(1.0)});
  QJRValue result;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) {
      CallArguments& call = calls[size_t(i % 640)];
      call.values[3].val = double(Y(i));
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 9, index, call.pointers.data());
    }
  });
}

void SpriteRegistryFrame(benchmark::State& state) {
  SpriteScene scene;
  const int index = Function_FindBuiltin("draw_sprite_ext");
  QJRValue result;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue sprite(double(scene.Index())), subimg(0.0), x(double(X(i))), y(double(Y(i))), xscale(1.5),
          yscale(0.5), angle(double(i % 360)), colour(double(0xFFFFFF)), alpha(1.0);
      RValue* arguments[] = {&sprite, &subimg, &x, &y, &xscale, &yscale, &angle, &colour, &alpha};
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 9, index, arguments);
    }
  });
}

// draw_sprite: the plain form, drawn at the frame's own size and angle.
void SimpleSpriteBaseline(benchmark::State& state) {
  SpriteScene scene;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) scene.Sprite()->DrawSimple(0, X(i), Y(i));
  });
}

void SimpleSpriteRegistryFrame(benchmark::State& state) {
  SpriteScene scene;
  const int index = Function_FindBuiltin("draw_sprite");
  QJRValue result;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue sprite(double(scene.Index())), subimg(0.0), x(double(X(i))), y(double(Y(i)));
      RValue* arguments[] = {&sprite, &subimg, &x, &y};
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 4, index, arguments);
    }
  });
}

void TextBaseline(benchmark::State& state) {
  SpriteScene scene;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) GR_Text_Draw(X(i), Y(i), "Hi", -1, -1);
  });
}

void TextRegistry(benchmark::State& state) {
  SpriteScene scene;
  const int index = Function_FindBuiltin("draw_text");
  std::vector<CallArguments> calls;
  for (int i = 0; i < 640; ++i)
    calls.emplace_back(std::vector<QJRValue>{QJRValue(double(X(i))), QJRValue(0.0), QJRValue("Hi")});
  QJRValue result;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) {
      CallArguments& call = calls[size_t(i % 640)];
      call.values[1].val = double(Y(i));
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, index, call.pointers.data());
    }
  });
}

void TextRegistryFrame(benchmark::State& state) {
  SpriteScene scene;
  const int index = Function_FindBuiltin("draw_text");
  const QJRValue text("Hi");
  QJRValue result;
  RunFrames(state, scene, [&] {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue x(double(X(i))), y(double(Y(i)));
      RValue* arguments[] = {&x, &y, const_cast<QJRValue*>(&text)};
      QJKZL_CallLegacyFunction(nullptr, nullptr, result, 3, index, arguments);
    }
  });
}

}  // namespace

BENCHMARK(SpriteBaseline)->Name("draw_sprite_ext_100k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteRegistry)->Name("draw_sprite_ext_100k/registry")->Unit(benchmark::kMillisecond);
BENCHMARK(SpriteRegistryFrame)->Name("draw_sprite_ext_100k/registry_frame")->Unit(benchmark::kMillisecond);
BENCHMARK(SimpleSpriteBaseline)->Name("draw_sprite_100k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SimpleSpriteRegistryFrame)->Name("draw_sprite_100k/registry_frame")->Unit(benchmark::kMillisecond);
BENCHMARK(TextBaseline)->Name("draw_text_100k/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(TextRegistry)->Name("draw_text_100k/registry")->Unit(benchmark::kMillisecond);
BENCHMARK(TextRegistryFrame)->Name("draw_text_100k/registry_frame")->Unit(benchmark::kMillisecond);
