// The surface and texture-UV built-ins through the function table, on the
// real driver: their checks, messages and results.
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/MainLoop/RunGlobals.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/Files/Surface/SurfaceFixture.h"

namespace {

// Runs the surface and texture-UV built-ins by their registered names on a real driver and
// compares their return values, error texts and effects on global state. The fixture refills the
// function table before each test, and a call goes through Call, or through Error when its message
// is what matters. Both keep arguments and results alive until TearDown. Surfaces are made, filled
// and read back directly through the GR layer and the base fixture, so a built-in is checked
// against something other than itself. In kRed the low byte is red and the top byte alpha.
constexpr uint32_t kRed = 0xFF0000FF;

class SurfaceBuiltins : public SurfaceTest {
 protected:
  // The table is emptied before the graphics functions are registered, so a test finds no entries
  // left by an earlier suite.
  void SetUp() override {
    SurfaceTest::SetUp();
    FINALIZE_Code_Function();
    InitGraphicFunctions();
  }
  // Kept values are released first, then the table and the globals these tests change are put
  // back, all before the base fixture tears down its part.
  void TearDown() override {
    for (RValue& value : m_kept) FREE_RValue(&value);
    m_kept.clear();
    FINALIZE_Code_Function();
    g_TextureScale = 1;
    g_NewApplicationSize = false;
    g_ApplicationSurface = kNoApplicationSurface;
    SurfaceTest::TearDown();
  }
  // Arguments are stored before the call, so they are still released in TearDown when the built-in
  // raises an error. The returned reference points into m_kept: the next Call may reallocate the
  // vector, so read the result before calling again.
  const RValue& Call(const char* name, std::vector<RValue> args = {}) {
    for (const RValue& value : args) m_kept.push_back(value);
    m_kept.push_back(CallRegistered(name, args));
    return m_kept.back();
  }
  std::string Error(const char* name, std::vector<RValue> args = {}) {
    return ErrorOf([&] { Call(name, std::move(args)); });
  }
  static RValue N(double value) {
    RValue v;
    RValue_SetReal(&v, value);
    return v;
  }
  static RValue Undefined() {
    RValue v;
    RValue_SetUndefined(&v);
    return v;
  }
  static RValue S(const char* text) {
    RValue v;
    RValue_SetUndefined(&v);
    QJCreateString(&v, text);
    return v;
  }
  std::vector<RValue> m_kept;
};

// Id 9 is never created here, so those rows reach the missing-surface checks, each with the
// wording of its own built-in.
TEST_F(SurfaceBuiltins, CreationAndResizingCheckTheirArguments) {
  const RValue& made = Call("surface_create", {N(64), N(64)});
  EXPECT_EQ(made.Kind(), VALUE_REF);
  const struct {
    const char* name;
    std::vector<double> args;
    const char* message;
  } cases[] = {
      {"surface_create",
       {0, 10},
       "Can't create a surface with either a width or height with a value less than or equal to zero"},
      {"surface_create", {8, 8, 7}, "Surface can't be created with format 7\n"},
      {"surface_resize", {0, 8193, 10}, "Invalid surface dimensions"},
      {"surface_resize", {0, 10, 0}, "Invalid surface dimensions"},
      {"surface_resize", {9, 10, 10}, "Surface does not exist"},
      {"surface_create_ext", {1, 2, 3}, "surface_create_ext() not supported"},
      {"surface_has_depth", {9}, "surface_has_depth() - surface does not exist!"},
      {"draw_surface", {9, 0, 0}, "Trying to use non-existing surface."},
      {"surface_getpixel", {9, 0, 0}, "Trying to use non-existing surface."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(N(a));
    EXPECT_EQ(Error(c.name, args), c.message);
  }
  // With errors suppressed the same refusals come back as values: 0 from surface_create, -1 from
  // surface_create_ext.
  Setting<bool> suppressed(g_fSuppressErrors, true);
  EXPECT_EQ(Call("surface_create", {N(0), N(10)}).val, 0);
  EXPECT_EQ(Call("surface_create_ext", {N(1), N(2), N(3)}).val, -1);
  // Only the 64 by 64 surface made at the top exists; no refused creation left one behind.
  EXPECT_EQ(GR_Surface_Count(), 1);
}

// Sizes are read from val, but texture ids are 64-bit integers and are read from v64. For an
// unknown surface, width and texture answer -1 while the format answers 0.
TEST_F(SurfaceBuiltins, QueriesAnswerTheRecordOrMinusOne) {
  const int s = GR_Surface_Create(64, 32, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(Call("surface_get_width", {N(s)}).val, 64);
  EXPECT_EQ(Call("surface_get_height", {N(s)}).val, 32);
  EXPECT_EQ(Call("surface_get_format", {N(s)}).val, eTextureFormat_RGBA8);
  const RValue& texture = Call("surface_get_texture", {N(s)});
  EXPECT_EQ(texture.Kind(), VALUE_INT64);
  EXPECT_EQ(texture.v64, GR_Surface_Get_Texture(s));
  EXPECT_EQ(Call("surface_get_texture_depth", {N(s)}).v64, GR_Surface_Get_Texture_Depth(s));
  EXPECT_EQ(Call("surface_get_width", {N(9)}).val, -1);
  EXPECT_EQ(Call("surface_get_texture", {N(9)}).v64, -1);
  EXPECT_EQ(Call("surface_get_format", {N(9)}).val, 0);
}

TEST_F(SurfaceBuiltins, TheApplicationSurfaceResizesLater) {
  Setting<int32_t> width(g_ApplicationWidth, 0), height(g_ApplicationHeight, 0);
  g_ApplicationSurface = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  // Made again in place as a resize does, its first textures freed before:
  // kept, they would outlive the driver the suite ends with.
  GR_Texture_Free_Only(g_ApplicationSurface);
  // Passing an existing id instead of -1 rebuilds that surface under the same id, now 32 by 16.
  ASSERT_EQ(GR_Surface_Create(32, 16, g_ApplicationSurface, eTextureFormat_RGBA8), g_ApplicationSurface);
  EXPECT_EQ(Call("surface_resize", {N(g_ApplicationSurface), N(64), N(48)}).val, 1);
  EXPECT_TRUE(g_NewApplicationSize);
  EXPECT_EQ(g_NewApplicationWidth, 64);
  // The resize to 64 by 48 only raised the flag and noted the wanted size; the surface itself
  // still has its old width.
  EXPECT_EQ(GR_Surface_Get_Width(g_ApplicationSurface), 32);
}

// An undefined argument raises no error in either built-in. Freeing the current target does raise
// one and leaves the surface in place, until surface_reset_target takes it off the stack.
TEST_F(SurfaceBuiltins, UndefinedIsNoSurfaceAndTheCurrentTargetIsNotFreed) {
  EXPECT_EQ(Error("surface_exists", {Undefined()}), "");
  EXPECT_EQ(Call("surface_exists", {Undefined()}).val, 0);
  EXPECT_EQ(Error("surface_free", {Undefined()}), "");
  const int s = GR_Surface_Create(8, 8, -1, eTextureFormat_RGBA8);
  EXPECT_EQ(Call("surface_set_target", {N(s)}).val, 1);
  EXPECT_EQ(Error("surface_free", {N(s)}),
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
            "surface "
            "stack.");
  EXPECT_TRUE(GR_Surface_Exists(s));
  EXPECT_EQ(Call("surface_reset_target").val, 1);
  Call("surface_free", {N(s)});
  EXPECT_FALSE(GR_Surface_Exists(s));
}

TEST_F(SurfaceBuiltins, PixelsComeWithoutAlphaOrWithItOnTop) {
  const int s = FilledSurface(4, 4, kRed);
  // 0xFF0000FF without its alpha byte is 0x0000FF, or 255; with alpha on top it is 4278190080 +
  // 255 = 4278190335.
  EXPECT_EQ(Call("surface_getpixel", {N(s), N(1), N(1)}).val, 255);
  EXPECT_EQ(Call("surface_getpixel_ext", {N(s), N(1), N(1)}).val, 4278190335.0);
  const int floats = GR_Surface_Create(4, 4, -1, eTextureFormat_RGBA32F);
  const RValue& channels = Call("surface_getpixel", {N(floats), N(0), N(0)});
  ASSERT_EQ(channels.Kind(), VALUE_ARRAY);
  // A float surface can't pack its pixel into one number, so the plain form answers an array of
  // three channels, again without alpha.
  EXPECT_EQ(channels.pRefArray->m_length, 3);
  EXPECT_EQ(Error("surface_save", {N(floats), S("f.png")}),
            "F_SurfaceSave: surface format is surface_rgba32float but must be surface_rgba8unorm");
}

TEST_F(SurfaceBuiltins, CopiesMoveSourcePixelsAndIgnoreEmptyRectangles) {
  const int source = FilledSurface(4, 4, kRed);
  const int destination = FilledSurface(8, 8, 0xFF000000);
  // A width of -5 makes the rectangle empty, so the black destination stays as it was.
  Call("surface_copy_part", {N(destination), N(2), N(2), N(source), N(0), N(0), N(-5), N(3)});
  EXPECT_EQ(SurfacePixel(destination, 3, 3), 0xFF000000u);
  // Two by two pixels placed at (2, 2) cover columns and rows 2 and 3: (3, 3) turns red and (4,
  // 4), one past the corner, stays black.
  Call("surface_copy_part", {N(destination), N(2), N(2), N(source), N(0), N(0), N(2), N(2)});
  EXPECT_EQ(SurfacePixel(destination, 3, 3), kRed);
  EXPECT_EQ(SurfacePixel(destination, 4, 4), 0xFF000000u);
  // The copy must leave no render target pushed on the stack.
  EXPECT_EQ(Surface_StackDepth(), 0);
}

TEST_F(SurfaceBuiltins, TheGlobalTextureScaleIsAPositivePowerOfTwo) {
  for (double scale : {3.0, 0.0, -2.0}) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(Error("texture_global_scale", {N(scale)}),
              "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
  }
  // The three refused values left the scale untouched.
  EXPECT_EQ(g_TextureScale, 1);
  Call("texture_global_scale", {N(4)});
  EXPECT_EQ(g_TextureScale, 4);
  Call("texture_global_scale", {N(1)});
  EXPECT_EQ(g_TextureScale, 1);
}

// Copies the numbers out, so the list stays valid after later calls. The value must be an array of
// reals, as neither is checked here.
std::vector<double> Reals(const RValue& array) {
  std::vector<double> values;
  for (int i = 0; i < array.pRefArray->m_length; ++i) values.push_back(array.pRefArray->m_Array[i].val);
  return values;
}

// The eight numbers are left, top, right and bottom as fractions of the page, then the x and y
// offsets, then the kept share of the original width and height.
TEST_F(SurfaceBuiltins, UVsOfUnknownTexturesAndWholePagesCoverThePage) {
  const std::vector<double> whole = {0, 0, 1, 1, 0, 0, 1, 1};
  EXPECT_EQ(Reals(Call("texture_get_uvs", {N(-1)})), whole);
  EXPECT_EQ(Reals(Call("texture_get_uvs", {N(12345)})), whole);
  const int page = GR_Texture_Create_Empty(1024, 1024, false, false, eTextureFormat_RGBA8);
  QJTPageEntry full{0, 0, 1024, 1024, 0, 0, 1024, 1024, 1024, 1024, int16_t(page)};
  EXPECT_EQ(Reals(Call("texture_get_uvs", {N(double(GR_Texture_Handle(&full)))})), whole);
  // On the 1024 page: 256/1024 = 0.25, 512/1024 = 0.5, (256+256)/1024 = 0.5 and (512+128)/1024 =
  // 0.625. The offsets 3 and 4 pass through unscaled, and 100/200 and 50/100 both give 0.5.
  QJTPageEntry part{256, 512, 256, 128, 3, 4, 100, 50, 200, 100, int16_t(page)};
  EXPECT_EQ(Reals(Call("texture_get_uvs", {N(double(GR_Texture_Handle(&part)))})),
            (std::vector<double>{0.25, 0.5, 0.5, 0.625, 3, 4, 0.5, 0.5}));
  // The handles were made from the addresses of local entries, so they are dropped before those
  // entries go out of scope.
  GR_Texture_ForgetHandle(&full);
  GR_Texture_ForgetHandle(&part);
  GR_Texture_Free(page);
}

}  // namespace
