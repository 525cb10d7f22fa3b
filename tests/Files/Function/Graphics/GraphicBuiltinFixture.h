// The graphics group registered over the real driver: built-ins called by
// name as the registry calls them, drawing into a surface whose pixels are
// read back, and the draw colour, alpha and text state reset around each
// test.
#pragma once

#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Font/TextLayout.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Surface/SurfaceTargets.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Surface/SurfaceFixture.h"

class GraphicBuiltinTest : public SurfaceTest {
 protected:
  static constexpr int kSide = 32;
  static constexpr uint32_t kClear = 0x00000000;

  void SetUp() override {
    SurfaceTest::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
    DrawColour_Reset();
    GR_Text_ResetToDefault();
  }
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    GR_Draw_Circle_Precision(24);
    // The built-in font goes with the test that made it, its texture freed
    // while the driver that holds it is still installed: a font kept past
    // the suite's driver would leave the texture table holding a texture
    // the driver's reset has already deleted.
    FINALIZE_Graphics_Text();
    DrawColour_Reset();
    FINALIZE_Code_Function();
    SurfaceTest::TearDown();
  }
  // Calls the built-in with the arguments (released after the test) and
  // returns its result, also kept until the test ends.
  const RValue& Call(const char* name, std::vector<RValue> args = {}) {
    for (const RValue& value : args) m_kept.push_back(value);
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back();
  }
  double Real(const char* name, std::vector<RValue> args = {}) { return Call(name, std::move(args)).val; }
  std::string Error(const char* name, std::vector<RValue> args = {}) {
    return SurfaceTest::ErrorOf([&] { Call(name, std::move(args)); });
  }
  static RValue N(double value) { return Number(value); }
  static std::vector<RValue> Ns(std::initializer_list<double> values) {
    std::vector<RValue> out;
    for (double v : values) out.push_back(N(v));
    return out;
  }
  static RValue Undefined() {
    RValue v;
    RValue_SetUndefined(&v);
    return v;
  }

  // A kSide x kSide surface cleared to transparent black, made the target;
  // Finish() flushes and goes back to the window.
  int Canvas() {
    const int id = GR_Surface_Create(kSide, kSide, -1, eTextureFormat_RGBA8);
    EXPECT_TRUE(QJKZL_surface_set_target(id, -1));
    GR_Draw_Clear(kClear);
    return id;
  }
  static void Finish() { EXPECT_TRUE(QJKZL_surface_reset_target()); }
  // The canvas's pixels, one string row per y ('#' drawn, '.' untouched).
  static std::vector<std::string> Rows(int id) {
    std::vector<std::string> rows(kSide, std::string(kSide, '?'));
    IBitmap* bitmap = GR_Surface_Screenshot_Part(id, 0, 0, kSide, kSide);
    if (bitmap == nullptr) return rows;
    int stride = 0;
    const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
    for (int y = 0; y < kSide; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
      for (int x = 0; x < kSide; ++x) rows[y][x] = row[x] >> 24 != 0 ? '#' : '.';
    }
    bitmap->UnlockBits();
    delete bitmap;
    return rows;
  }
  static bool Set(int id, int x, int y) { return SurfacePixel(id, x, y) >> 24 != 0; }

  std::vector<RValue> m_kept;
};
