/*
 * Runs the matrix and light built-ins by name and checks both what scripts read back and what the
 * renderer's globals hold. Matrices travel as flat arrays of 16 numbers with the translation in
 * elements 12 to 14, and points multiply from the left as rows, so in a product the left matrix
 * acts first. The matrix stack and the light slots are shared state that successive calls build
 * on, which makes the order of calls within a test significant. Refused calls are checked for
 * their exact message and, in several tests, for leaving that state alone.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/OpenGL/GLStates.h"
#include "tests/Files/Function/3D/ThreeDTestSupport.h"
#include "tests/Files/Function/Common/NameListSupport.h"

namespace {

const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Gives a braced list a type inside EXPECT_EQ. The parentheses also keep the list's commas from
// splitting the macro's arguments.
std::vector<double> Args(std::initializer_list<double> numbers) { return numbers; }

class MatrixBuiltins : public ThreeDTest {
 protected:
  // Passes each number as a separate real argument and flattens the returned array, so it suits
  // only built-ins that take plain numbers.
  std::vector<double> Matrix(const char* name, std::vector<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    return RealsOf(Call(name, args));
  }
  // The matrix goes first and the coordinates follow one by one. Three coordinates give three
  // back, and a fourth, w, gives four.
  std::vector<double> Transform(const std::vector<double>& m, std::vector<double> point) {
    std::vector<RValue> args = {Reals(m)};
    for (double n : point) args.push_back(Number(n));
    return RealsOf(Call("matrix_transform_vertex", args));
  }
};

// The size check comes first so the loop can't index past a short result. ASSERT_EQ leaves only
// this helper, and the calling test carries on.
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

TEST_F(MatrixBuiltins, NamesAreRegisteredInTheirOrderWithWhiteAndAnIdentityBase) {
  // The names are cleared and the colour set to black beforehand, so the full list and the white
  // seen below must come from Init3DFunctions.
  FINALIZE_Code_Function();
  Draw_Color = 0xFF000000u;
  Init3DFunctions();
  EXPECT_EQ(RegisteredNames(), ReadNameList("3d_names.txt"));
  EXPECT_EQ(the_numb, 127);
  EXPECT_EQ(Draw_Color, 0xFFFFFFFFu);
  EXPECT_EQ(RealsOf(Call("matrix_stack_top")), kIdentity);
}

TEST_F(MatrixBuiltins, BuildersComputeInSinglePrecision) {
  // 0.1 has no exact float. Multiplying by the identity changes nothing else, so element 0 returns
  // as the nearest float widened to double, while 16 survives exactly.
  const std::vector<double> a = {0.1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::vector<double> product =
      RealsOf(Call("matrix_multiply", {Reals(a), Call("matrix_build_identity")}));
  ASSERT_EQ(product.size(), 16u);
  EXPECT_EQ(product[0], 0.10000000149011612);
  EXPECT_EQ(product[15], 16.0);

  // The arguments are translation, rotation in degrees and scale, three of each. With no rotation
  // and unit scale only elements 12 to 14 differ from the identity, and (1, 2, 3) moves to (6, 8,
  // 10).
  const std::vector<double> moved = Matrix("matrix_build", {5, 6, 7, 0, 0, 0, 1, 1, 1});
  EXPECT_EQ(moved, Args({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}));
  EXPECT_EQ(Transform(moved, {1, 2, 3}), Args({6, 8, 10}));
  // Without w the translation is dropped from a 4-element result.
  EXPECT_EQ(Transform(moved, {1, 2, 3, 0}), Args({1, 2, 3, 0}));

  // The scale follows the rotation: (1, 0, 0) turns to -y, then y is scaled by 3.
  const std::vector<double> turned =
      Transform(Matrix("matrix_build", {0, 0, 0, 0, 0, 90, 2, 3, 4}), {1, 0, 0});
  ExpectNear(turned, {0, -3, 0}, 1e-6);
  EXPECT_NE(turned[0], 0.0);  // float rounding of cos(90 degrees)

  // A zero width, or near equal to far, would divide by zero, so the orthographic builder answers
  // with the identity and raises no error.
  EXPECT_EQ(Matrix("matrix_build_projection_ortho", {0, 480, 1, 1000}), kIdentity);
  EXPECT_EQ(Matrix("matrix_build_projection_ortho", {640, 480, 5, 5}), kIdentity);
  // The depth range is 1001 - 1 = 1000: z is scaled by 1/1000 and shifted by -near/1000, which
  // takes the near plane to 0 and the far plane to 1.
  const std::vector<double> ortho = Matrix("matrix_build_projection_ortho", {640, 480, 1, 1001});
  EXPECT_EQ(ortho[0], double(2.0f / 640));
  EXPECT_EQ(ortho[10], double(1.0f / 1000));
  EXPECT_EQ(ortho[14], double(-1.0f / 1000));
  // Element 11 is 1 and element 15 is 0, so the resulting w is the point's z, which the
  // perspective divide needs.
  const std::vector<double> persp = Matrix("matrix_build_projection_perspective", {640, 480, 1, 1001});
  EXPECT_EQ(persp[11], 1.0);
  EXPECT_EQ(persp[15], 0.0);
  EXPECT_EQ(persp[10], double(1001.0f / 1000));
  // The vertical scale is 1/tan(45 degrees) = 1 for a 90 degree field of view, and the aspect of 2
  // halves it horizontally to 0.5.
  const std::vector<double> fov = Matrix("matrix_build_projection_perspective_fov", {90, 2, 1, 1001});
  EXPECT_NEAR(fov[5], 1.0, 1e-6);
  EXPECT_NEAR(fov[0], 0.5, 1e-6);

  // Looking from -z to the origin with y up is the plain view pushed along z.
  const std::vector<double> look = Matrix("matrix_build_lookat", {0, 0, -10, 0, 0, 0, 0, 1, 0});
  EXPECT_EQ(look, Args({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}));
}

TEST_F(MatrixBuiltins, InverseUndoesABuildAndIsUndefinedWhenSingular) {
  const std::vector<double> m = Matrix("matrix_build", {5, -6, 7, 30, 45, 60, 2, 3, 4});
  const RValue& inverse = Call("matrix_inverse", {Reals(m)});
  const std::vector<double> product = RealsOf(Call("matrix_multiply", {Reals(m), inverse}));
  ExpectNear(product, kIdentity, 1e-5);
  // Only element 0 is set, so the determinant is 0. The built-in then returns undefined where a
  // malformed argument would raise an error.
  std::vector<double> singular(16, 0.0);
  singular[0] = 1;
  EXPECT_EQ(Call("matrix_inverse", {Reals(singular)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(MatrixBuiltins, RefusedArgumentsRaiseTheirMessages) {
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  };
  std::vector<Case> cases;
  // Unlike the orthographic builder, the perspective ones raise an error for a zero size.
  cases.push_back({"matrix_build_projection_perspective",
                   {Number(0), Number(480), Number(1), Number(1000)},
                   "matrix_build_projection_perspective() - can't have width or height of zero"});
  cases.push_back({"matrix_build_projection_perspective_fov",
                   {Number(60), Number(0), Number(1), Number(1000)},
                   "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"});
  cases.push_back({"matrix_build", {Number(1)}, "Illegal argument count or type"});
  cases.push_back({"matrix_multiply", {Reals(kIdentity)}, "Illegal argument count expected 2 got 1"});
  cases.push_back({"matrix_multiply", {Reals(kIdentity), Number(1)}, "Illegal argument type expected array"});
  cases.push_back({"matrix_multiply",
                   {Reals(kIdentity), Reals({1, 2})},
                   "Illegal matrix expected array with 16 elements"});
  cases.push_back({"matrix_inverse", {}, "matrix_inverse: Illegal argument count expected 1 got 0"});
  cases.push_back({"matrix_inverse", {Number(3)}, "matrix_inverse: Illegal argument type expected array"});
  cases.push_back(
      {"matrix_inverse", {Reals({1})}, "matrix_inverse: Illegal matrix expected array with 16 elements"});
  // Fifteen elements is one short, which shows that the length is checked exactly and not just for
  // being an array.
  cases.push_back({"matrix_transform_vertex",
                   {Reals(std::vector<double>(15, 1.0)), Number(1), Number(2), Number(3)},
                   "Illegal matrix expected array with 16 elements"});
  cases.push_back(
      {"matrix_transform_vertex", {Number(1), Number(1), Number(2), Number(3)}, "Illegal argument type"});
  cases.push_back(
      {"matrix_transform_vertex",
       {Reals(kIdentity), Number(1), Number(2)},
       "matrix_transform_vertex() - wrong number of arguments (takes matrix, x, y, z and an optional w)"});
  // Only 0, 1 and 2 name a matrix, so 3 and -1 are the nearest values outside the range on either
  // side.
  cases.push_back({"matrix_get", {Number(3)}, "Illegal matrix type"});
  cases.push_back({"matrix_set", {Number(-1), Reals(kIdentity)}, "Illegal matrix type"});
  cases.push_back({"matrix_set", {Number(0), Number(1)}, "Illegal argument type, expecting matrix"});
  cases.push_back({"matrix_set", {Number(2), Reals({1, 2, 3})}, "Illegal matrix"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.name, std::move(c.args)), c.message);
  }
  // The refused matrix_set calls must stop before they hand anything to the renderer.
  EXPECT_EQ(graphics->Count(GraphicsOp::SetMatrix), 0u);
}

TEST_F(MatrixBuiltins, SetMatrixReplacesTheRenderersMatrixAndTheViewExtents) {
  const std::vector<double> world = Matrix("matrix_build", {1, 2, 3, 0, 0, 0, 1, 1, 1});
  Call("matrix_set", {Number(2), Reals(world)});
  EXPECT_EQ(RealsOf(Call("matrix_get", {Number(2)})), world);

  // A 2-D view of a 200 x 100 rectangle at (10, 20) through the scripts'
  // matrices, on a surface and in the window, whose projection is built
  // upside down: setting the view undoes that for the extents.
  for (int target : {-1, 1}) {
    SCOPED_TRACE(target);
    g_RenderTargetActive = target;
    // Cleared on each pass so that extents left by the previous target can't satisfy the checks.
    for (float& extent : g_roomExtents) extent = 0;
    qjMatrix view, projection;
    Build2DView(10, 20, 200, 100, 0, &view, &projection);
    // The projection goes in before the view, because setting the view works out the extents and
    // needs the matching projection in place.
    Call("matrix_set", {Number(1), Reals(std::vector<double>(projection.m, projection.m + 16))});
    Call("matrix_set", {Number(0), Reals(std::vector<double>(view.m, view.m + 16))});
    // Both matrices read back exactly as given, so the correction for the upside-down projection
    // touches only the extents.
    EXPECT_EQ(RealsOf(Call("matrix_get", {Number(0)})), std::vector<double>(view.m, view.m + 16));
    EXPECT_EQ(RealsOf(Call("matrix_get", {Number(1)})), std::vector<double>(projection.m, projection.m + 16));
    // The extents are left, top, right and bottom: 10, 20, 10 + 200 = 210 and 20 + 100 = 120.
    EXPECT_NEAR(g_roomExtents[0], 10, 1);
    EXPECT_NEAR(g_roomExtents[1], 20, 1);
    EXPECT_NEAR(g_roomExtents[2], 210, 1);
    EXPECT_NEAR(g_roomExtents[3], 120, 1);
    EXPECT_NEAR(g_ViewAreaA, 0, 0.01);  // upright, not turned half round
  }
  GraphicsBackEnd_Reset();
}

TEST_F(MatrixBuiltins, StackHoldsFiftyPushesAboveItsBase) {
  EXPECT_EQ(Real("matrix_stack_is_empty", {}), 1.0);
  const std::vector<double> moved = Matrix("matrix_build", {1, 0, 0, 0, 0, 0, 1, 1, 1});
  // Setting replaces the top in place. Here that is the base, so the stack still counts as empty
  // and the x translation starts at 1.
  Call("matrix_stack_set", {Reals(moved)});
  // Fifty pushes fill the stack, each adding 1 to the x translation: 1 + 50 = 51. A further push
  // is refused with or without a matrix and leaves the top at 51.
  for (int i = 0; i < 50; ++i) Call("matrix_stack_push", {Reals(moved)});
  EXPECT_EQ(RealsOf(Call("matrix_stack_top"))[12], 51.0);  // each push adds its translation
  EXPECT_EQ(ErrorOf("matrix_stack_push"), "matrix_stack_push() - stack is full");
  EXPECT_EQ(ErrorOf("matrix_stack_push", {Reals(moved)}), "matrix_stack_push() - stack is full");
  EXPECT_EQ(RealsOf(Call("matrix_stack_top"))[12], 51.0);
  EXPECT_EQ(Real("matrix_stack_is_empty", {}), 0.0);
  for (int i = 0; i < 50; ++i) Call("matrix_stack_pop");
  EXPECT_EQ(Real("matrix_stack_is_empty", {}), 1.0);
  EXPECT_EQ(RealsOf(Call("matrix_stack_top")), moved);  // the base keeps its matrix ...
  Call("matrix_stack_pop");
  EXPECT_EQ(RealsOf(Call("matrix_stack_top")), kIdentity);  // ... until a pop at the base

  // A push without a matrix still adds a level. The clear then has to drop that level and also
  // return the base, which held a translation, to the identity.
  Call("matrix_stack_push");
  Call("matrix_stack_set", {Reals(moved)});
  Call("matrix_stack_clear");
  EXPECT_EQ(Real("matrix_stack_is_empty", {}), 1.0);
  EXPECT_EQ(RealsOf(Call("matrix_stack_top")), kIdentity);
}

TEST_F(MatrixBuiltins, StackPushesTheGivenMatrixInsideTheTop) {
  const std::vector<double> turn = Matrix("matrix_build", {0, 0, 0, 0, 0, 90, 1, 1, 1});
  const std::vector<double> moved = Matrix("matrix_build", {10, 0, 0, 0, 0, 0, 1, 1, 1});
  Call("matrix_stack_set", {Reals(moved)});
  // The pushed matrix is multiplied on the left of the top, so it acts first: (1, 0, 0) turns to
  // (0, -1, 0) and moves to (10, -1, 0). The other order would give (0, -11, 0).
  Call("matrix_stack_push", {Reals(turn)});
  // (1, 0, 0) turns first, then moves.
  ExpectNear(Transform(RealsOf(Call("matrix_stack_top")), {1, 0, 0}), {10, -1, 0}, 1e-6);
  EXPECT_EQ(ErrorOf("matrix_stack_push", {Number(1)}), "matrix_stack_push() - argument must be matrix");
  EXPECT_EQ(ErrorOf("matrix_stack_push", {Reals({1, 2})}), "matrix_stack_push() - matrix not valid");
  EXPECT_EQ(ErrorOf("matrix_stack_set", {Number(1)}), "matrix_stack_set() - expects matrix");
  EXPECT_EQ(ErrorOf("matrix_stack_set", {}), "matrix_stack_set() - expects matrix");
  EXPECT_EQ(ErrorOf("matrix_stack_set", {Reals({1})}), "matrix_stack_set() - Illegal matrix");
  // One pop undoes the single accepted push. Had a refused call added a level or altered the top,
  // the base would not show here.
  Call("matrix_stack_pop");
  EXPECT_EQ(RealsOf(Call("matrix_stack_top")), moved);  // refused pushes left the stack alone
  EXPECT_EQ(Real("matrix_stack_is_empty", {}), 1.0);
}

using LightBuiltins = ThreeDTest;

TEST_F(LightBuiltins, DefinitionsReadBackAndReachTheRenderer) {
  // 4278190080 is 0xFF000000, opaque black, the ambient colour before any is defined.
  EXPECT_EQ(Real("draw_light_get_ambient", {}), 4278190080.0);
  Real("draw_light_define_direction", {0, 0, 0, 2, 16777215});
  // The array holds the enabled flag, the kind (0 for direction, 1 for point), three coordinates,
  // the range for a point light, and the colour with its top byte set to 0xFF. The direction (0,
  // 0, 2) comes back at unit length as (0, 0, 1).
  EXPECT_EQ(RealsOf(Call("draw_light_get", {Number(0)})), Args({0, 0, 0, 0, 1, 1, 4294967295.0}));
  EXPECT_EQ(g_LightFlags & 1u, 0u);
  EXPECT_EQ(g_LightPos[0][2], 1.0f);  // the renderer gets the unit direction, not negated
  // Defining a light doesn't switch it on. Enabling sets both the flag that scripts read and the
  // slot's bit in g_LightFlags.
  Call("draw_light_enable", {Number(0), BoolValue(1)});
  EXPECT_EQ(RealsOf(Call("draw_light_get", {Number(0)}))[0], 1.0);
  EXPECT_EQ(g_LightFlags & 1u, 1u);

  Real("draw_light_define_point", {3, 10, 20, 30, 0, 0x0000FF});
  // The range of 0 reads back as given, and 4278190335 is 0xFF0000FF, the red that was passed plus
  // full alpha.
  EXPECT_EQ(RealsOf(Call("draw_light_get", {Number(3)})), Args({0, 1, 10, 20, 30, 0, 4278190335.0}));
  EXPECT_EQ(g_LightRange[3], 0.001f);  // the renderer's own copy keeps a usable range

  // -1 turns into all bits set, 0xFFFFFFFF, so it reads back as opaque white.
  Real("draw_light_define_ambient", {-1});
  EXPECT_EQ(Real("draw_light_get_ambient", {}), 4294967295.0);
}

// Tries all 256 values in each channel, since a conversion that rounds badly may lose only some of
// them. The third channel runs backwards so that swapping it with the first would show: byte 1
// sends 0xFE0101 and must return 0xFFFE0101.
TEST_F(LightBuiltins, EveryColourByteSurvivesTheTrip) {
  for (int byte = 0; byte < 256; ++byte) {
    Real("draw_light_define_point", {1, 0, 0, 0, 1, double(byte | (byte << 8) | ((255 - byte) << 16))});
    const double colour = RealsOf(Call("draw_light_get", {Number(1)}))[6];
    ASSERT_EQ(colour, double(0xFF000000u | uint32_t(byte) | uint32_t(byte) << 8 | uint32_t(255 - byte) << 16))
        << byte;
  }
}

// Slots 8 and -1 lie just outside the valid 0 to 7. The final check of g_LightFlags shows that the
// refused enable set no bit.
TEST_F(LightBuiltins, SlotsOutsideTheEightAreRefusedBeforeAnythingChanges) {
  const std::string range = "Light index out of range - must be between 0 and 7 (inclusive)";
  EXPECT_EQ(ErrorOf("draw_light_define_direction", {Number(8), Number(0), Number(0), Number(1), Number(255)}),
            range);
  EXPECT_EQ(ErrorOf("draw_light_define_point",
                    {Number(-1), Number(0), Number(0), Number(0), Number(1), Number(255)}),
            range);
  EXPECT_EQ(ErrorOf("draw_light_enable", {Number(8), BoolValue(1)}), range);
  EXPECT_EQ(ErrorOf("draw_light_get", {Number(8)}), "draw_light_get() - light index out of range");
  EXPECT_EQ(ErrorOf("draw_light_get", {}),
            "draw_light_get() - wrong number of arguments - should take light index");
  EXPECT_EQ(g_LightFlags, 0u);
}

// The switch that scripts read is kept apart from the requested render state. The pop puts the
// request back to 0, as it was at the push, while draw_get_lighting still answers 1, so the two
// can disagree after a restore.
TEST_F(LightBuiltins, LightingSwitchIsRequestedAndIgnoresStateRestores) {
  Call("gpu_push_state");
  Call("draw_set_lighting", {BoolValue(1)});
  EXPECT_EQ(g_States.GetRenderState(eRenderState_Lighting), 1u);
  Call("gpu_pop_state");
  EXPECT_EQ(g_States.GetRenderState(eRenderState_Lighting), 0u);
  EXPECT_EQ(Real("draw_get_lighting", {}), 1.0);
}

}  // namespace
