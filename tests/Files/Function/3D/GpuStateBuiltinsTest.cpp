/*
 * Calls the gpu_* script functions by name and checks them at two points: the states they request
 * in g_States, and the calls a flush then hands to a recording back end. Most setters only change
 * a request, so the tests flush before they read the log; the scissor call is different and
 * flushes by itself. Getters are checked against requests that were just made, and calls with bad
 * arguments against a snapshot taken beforehand. g_States, the error switch and the debug tags are
 * globals, so the tests that disturb them in mid-run put them back or clear them.
 */
#include <string>
#include <vector>

#include "Files/Base/DebugCollectors.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "tests/Files/Function/3D/ThreeDTestSupport.h"

namespace {

class GpuStateBuiltins : public ThreeDTest {
 protected:
  // What the next flush hands the back end, in its order.
  std::vector<std::string> Flushed() {
    // Drops whatever was logged earlier, so the result holds only what this one flush sends. A
    // state whose request equals the value already in force does not show up, which is why some
    // expected logs are shorter than the argument lists.
    graphics->ClearLog();
    Graphics::Flush();
    std::vector<std::string> log;
    for (const GraphicsCall& call : graphics->calls) {
      // Other calls the flush makes, such as Flush() itself, are left out of the comparison.
      if (call.op == GraphicsOp::SetRenderState || call.op == GraphicsOp::SetSamplerState)
        log.push_back(call.Text());
    }
    return log;
  }
  std::vector<RValue> Numbers(std::initializer_list<double> numbers) {
    std::vector<RValue> args;
    for (double n : numbers) args.push_back(Number(n));
    return args;
  }
};

using Log = std::vector<std::string>;

// Builds the same text that GraphicsCall::Text() gives for a sampler call. The value is printed as
// a decimal integer, so a float state appears as its bit pattern: 0.5 is 0x3F000000, printed as
// 1056964608.
std::string Sampler(int stage, int state, uint32_t value) {
  return "SetSamplerState(" + std::to_string(stage) + ", " + std::to_string(state) + ", " +
         std::to_string(value) + ")";
}
// Expected log of a setter that covers all eight stages. With a second state the two alternate
// within each stage, so EveryStage(0, 0, 1) lists stage 0 state 0, stage 0 state 1, stage 1 state
// 0 and so on, 16 entries. The default of -1 leaves the second state out and gives 8.
Log EveryStage(int state, uint32_t value, int second = -1) {
  Log log;
  for (int stage = 0; stage < 8; ++stage) {
    log.push_back(Sampler(stage, state, value));
    if (second >= 0) log.push_back(Sampler(stage, second, value));
  }
  return log;
}

// The blend rows depend on the start values. Mode 0 sends nothing because it asks for the factors
// already in force, 5 and 6. Mode 1 changes only the destination factors, states 7 and 35. For the
// same reason the separate-alpha call with 5, 6, 2, 2 sends no colour factors, just the switch in
// state 33 and the two alpha factors.
TEST_F(GpuStateBuiltins, SettersRequestTheirStatesAndTheFlushSendsThemInOrder) {
  // Script numbers are not always state values. Blend equation 5 is sent as 2, equation 2 as 4 and
  // equation 3 as 1. Repeat is inverted: gpu_set_texrepeat with 1 sends 0 to states 2 and 3.
  // Filter keeps its sense and fills states 0 and 1.
  struct Case {
    const char* name;
    // Several setters pass numbers on unchecked: blend enable 2, depth test 3 and depth function
    // 42 arrive as they are. Colour write packs four flags into bits 1, 2, 4 and 8, and a nonzero
    // value such as 7 or -1 counts as set: 1, 0, 1, 0 gives 1 + 4 = 5, and 0, 7, 0, -1 gives 2 + 8
    // = 10.
    std::vector<double> args;
    // In the fog row the colour 255 gains an opaque top byte, 0xFF0000FF or 4278190335, and the
    // end distance 100 is sent as its float bits, 1120403456. The start of 0 is already in force,
    // so it is missing. An empty log means that the call had no effect on the back end.
    Log flushed;
  } cases[] = {
      {"gpu_set_blendenable", {2}, {"SetRenderState(12, 2)"}},
      {"gpu_set_blendmode", {1}, {"SetRenderState(7, 2)", "SetRenderState(35, 2)"}},
      {"gpu_set_blendmode",
       {3},
       {"SetRenderState(6, 1)", "SetRenderState(7, 4)", "SetRenderState(34, 1)", "SetRenderState(35, 4)"}},
      {"gpu_set_blendmode",
       {4},
       {"SetRenderState(6, 2)", "SetRenderState(7, 2)", "SetRenderState(34, 2)", "SetRenderState(35, 2)",
        "SetRenderState(36, 3)", "SetRenderState(37, 3)"}},
      {"gpu_set_blendmode", {0}, {}},
      {"gpu_set_blendmode_ext",
       {9, 10},
       {"SetRenderState(6, 9)", "SetRenderState(7, 10)", "SetRenderState(34, 9)", "SetRenderState(35, 10)"}},
      {"gpu_set_blendmode_ext_sepalpha",
       {5, 6, 2, 2},
       {"SetRenderState(33, 1)", "SetRenderState(34, 2)", "SetRenderState(35, 2)"}},
      {"gpu_set_blendequation", {5}, {"SetRenderState(36, 2)", "SetRenderState(37, 2)"}},
      {"gpu_set_blendequation_sepalpha",
       {2, 3},
       {"SetRenderState(33, 1)", "SetRenderState(36, 4)", "SetRenderState(37, 1)"}},
      {"gpu_set_colourwriteenable", {1, 0, 1, 0}, {"SetRenderState(24, 5)"}},
      {"gpu_set_colorwriteenable", {0, 7, 0, -1}, {"SetRenderState(24, 10)"}},
      {"gpu_set_alphatestenable", {1}, {"SetRenderState(5, 1)"}},
      {"gpu_set_alphatestref", {200}, {"SetRenderState(10, 200)"}},
      {"gpu_set_ztestenable", {3}, {"SetRenderState(1, 3)"}},
      {"gpu_set_zfunc", {42}, {"SetRenderState(9, 42)"}},
      {"gpu_set_zwriteenable", {0}, {"SetRenderState(4, 0)"}},
      {"gpu_set_cullmode", {2}, {"SetRenderState(8, 2)"}},
      {"gpu_set_stencil_enable", {1}, {"SetRenderState(25, 1)"}},
      {"gpu_set_stencil_func", {1}, {"SetRenderState(29, 1)"}},
      {"gpu_set_stencil_func", {7}, {"SetRenderState(29, 7)"}},
      {"gpu_set_stencil_ref", {3}, {"SetRenderState(30, 3)"}},
      {"gpu_set_stencil_read_mask", {15}, {"SetRenderState(31, 15)"}},
      {"gpu_set_stencil_write_mask", {7}, {"SetRenderState(32, 7)"}},
      {"gpu_set_stencil_fail", {3}, {"SetRenderState(26, 3)"}},
      {"gpu_set_stencil_depth_fail", {4}, {"SetRenderState(27, 4)"}},
      {"gpu_set_stencil_pass", {5}, {"SetRenderState(28, 5)"}},
      {"gpu_set_fog",
       {1, 255, 0, 100},
       {"SetRenderState(13, 1)", "SetRenderState(15, 4278190335)", "SetRenderState(18, 1120403456)"}},
      {"gpu_set_texfilter", {0}, EveryStage(0, 0, 1)},
      {"gpu_set_tex_filter_ext", {3, 0}, {Sampler(3, 0, 0), Sampler(3, 1, 0)}},
      {"gpu_set_texrepeat", {1}, EveryStage(2, 0, 3)},
      {"gpu_set_tex_repeat_ext", {7, 1}, {Sampler(7, 2, 0), Sampler(7, 3, 0)}},
      {"gpu_set_tex_mip_filter", {2}, EveryStage(4, 2)},
      {"gpu_set_tex_mip_filter_ext", {1, 2}, {Sampler(1, 4, 2)}},
      {"gpu_set_tex_mip_bias", {0.5}, EveryStage(7, 0x3F000000u)},
      {"gpu_set_tex_mip_bias_ext", {2, -1}, {Sampler(2, 7, 0xBF800000u)}},
      {"gpu_set_tex_min_mip", {1}, EveryStage(5, 0x3F800000u)},
      {"gpu_set_tex_min_mip_ext", {0, 2}, {Sampler(0, 5, 0x40000000u)}},
      {"gpu_set_tex_max_mip", {2}, EveryStage(6, 0x40000000u)},
      {"gpu_set_tex_max_mip_ext", {5, 0.5}, {Sampler(5, 6, 0x3F000000u)}},
      {"gpu_set_tex_max_aniso", {4}, EveryStage(8, 4)},
      {"gpu_set_tex_max_aniso_ext", {6, 4}, {Sampler(6, 8, 4)}},
      {"gpu_set_tex_mip_enable", {1}, EveryStage(9, 1)},
      {"gpu_set_tex_mip_enable_ext", {4, 1}, {Sampler(4, 9, 1)}},
      // Silently nothing: stages outside 0-7, anisotropy outside 1-16.
      {"gpu_set_texfilter_ext", {8, 1}, {}},
      {"gpu_set_tex_mip_bias_ext", {-1, 3}, {}},
      {"gpu_set_tex_max_aniso", {0}, {}},
      {"gpu_set_tex_max_aniso_ext", {0, 17}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args;
    for (double n : c.args) args.push_back(Number(n));
    // Each setter in the table answers -1, including those that change nothing because the stage
    // or the value is out of range.
    EXPECT_EQ(Call(c.name, args).val, -1.0);
    EXPECT_EQ(Flushed(), c.flushed);
    // Back to the start values for the next case.
    graphics->ClearLog();
    // A new manager discards this case's requests. Without it the next case would start from
    // changed states, and its log would lack the calls for values that happen to match.
    g_States = RenderStateManager();
    Graphics::Flush();
  }
}

TEST_F(GpuStateBuiltins, GettersMapTheRequestedValuesBack) {
  // The setter keeps the raw 2, but the getter answers with a plain true or false, so 1 comes
  // back.
  Real("gpu_set_blendenable", {2});
  EXPECT_EQ(Real("gpu_get_blendenable", {}), 1.0);
  // Equation 4 is set first so that BlendOp has to move to 0 each time. 0 and 6 are no known
  // equations and end up the same as 1, which is also what the getter then reports.
  for (double equation : {1.0, 0.0, 6.0}) {
    Real("gpu_set_blendequation", {4});
    Real("gpu_set_blendequation", {equation});
    EXPECT_EQ(g_States.GetRenderState(eRenderState_BlendOp), 0u);
    EXPECT_EQ(Real("gpu_get_blendequation", {}), 1.0);
  }
  // These four survive the mapping to state values and back unchanged.
  for (double equation : {2.0, 3.0, 4.0, 5.0}) {
    Real("gpu_set_blendequation", {equation});
    EXPECT_EQ(Real("gpu_get_blendequation", {}), equation);
  }
  Real("gpu_set_blendequation_sepalpha", {3, 2});
  EXPECT_EQ(RealsOf(Call("gpu_get_blendequation_sepalpha")), std::vector<double>({3, 2}));

  // Modes 0 to 3 read back as themselves, while mode 4 gives -1. Numbers past the known modes
  // still select something: 5 reads back as 1 and 9 as 0.
  const struct {
    double mode;
    double answer;
  } modes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}, {5, 1}, {9, 0}};
  for (const auto& m : modes) {
    Real("gpu_set_blendmode", {m.mode});
    EXPECT_EQ(Real("gpu_get_blendmode", {}), m.answer) << m.mode;
  }
  Real("gpu_set_blendmode_ext_sepalpha", {5, 6, 2, 2});
  // Separate alpha factors match none of the simple modes, so the answer is -1. The two-value
  // getter still reports the colour pair, 5 and 6, and leaves the alpha pair to the four-value
  // one.
  EXPECT_EQ(Real("gpu_get_blendmode", {}), -1.0);
  EXPECT_EQ(RealsOf(Call("gpu_get_blendmode_ext")), std::vector<double>({5, 6}));
  EXPECT_EQ(RealsOf(Call("gpu_get_blendmode_ext_sepalpha")), std::vector<double>({5, 6, 2, 2}));
  EXPECT_EQ(Real("gpu_get_blendmode_srcalpha", {}), 2.0);
  EXPECT_EQ(Real("gpu_get_blendmode_dest", {}), 6.0);
  // An array can replace separate arguments. Here it may be longer than needed: the 99 is ignored,
  // and 3 and 4 are used for both colour and alpha.
  Call("gpu_set_blendmode_ext", {Reals({3, 4, 99})});
  EXPECT_EQ(RealsOf(Call("gpu_get_blendmode_ext_sepalpha")), std::vector<double>({3, 4, 3, 4}));

  Call("gpu_set_colourwriteenable", {Reals({1, 0, 1, 0})});
  EXPECT_EQ(RealsOf(Call("gpu_get_colourwriteenable")), std::vector<double>({1, 0, 1, 0}));

  Real("gpu_set_texrepeat", {1});
  // The sampler array has ten states for each stage, so 7 * 10 + 3 = 73 is state 3 of the last
  // stage. Repeat on is stored as 0.
  EXPECT_EQ(Requested().sampler[7 * 10 + 3], 0u);
  EXPECT_EQ(Real("gpu_get_texrepeat", {}), 1.0);
  Real("gpu_set_texrepeat_ext", {2, 0});
  EXPECT_EQ(Real("gpu_get_texrepeat_ext", {2}), 0.0);
  // Stage 9 does not exist, so the getter answers with its preset of 0 and raises nothing.
  EXPECT_EQ(Real("gpu_get_texrepeat_ext", {9}), 0.0);
  // Stage 8 is ignored too; the filter checks below rest on the call for all stages that follows.
  Real("gpu_set_texfilter_ext", {8, 1});
  Real("gpu_set_texfilter", {1});
  EXPECT_EQ(Real("gpu_get_tex_filter", {}), 1.0);
  EXPECT_EQ(Real("gpu_get_tex_filter_ext", {7}), 1.0);
  Real("gpu_set_tex_mip_bias_ext", {3, -0.25});
  EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", {3}), -0.25);
  // The preset differs by getter: a stage outside the range gives -1 for the bias but 0 for filter
  // and repeat.
  EXPECT_EQ(Real("gpu_get_tex_mip_bias_ext", {8}), -1.0);
  Real("gpu_set_tex_max_aniso", {8});
  EXPECT_EQ(Real("gpu_get_tex_max_aniso", {}), 8.0);
  EXPECT_EQ(Real("gpu_get_tex_max_aniso_ext", {5}), 8.0);

  // Disabling fog keeps the colour, start and end it had.
  Real("gpu_set_fog", {1, 255, 10, 100});
  Real("gpu_set_fog", {0, 0xFFFF, 1, 2});
  // gpu_get_fog accepts surplus arguments. Only the enable flag changed to 0; the colour comes
  // back as 0xFF0000FF with its opaque top byte, and start and end are still 10 and 100.
  EXPECT_EQ(RealsOf(Call("gpu_get_fog", Numbers({1, 2}))), std::vector<double>({0, 4278190335.0, 10, 100}));

  Real("gpu_set_depth", {123.4});
  // Depth is stored as a float, so the expected value is 123.4 rounded to float and widened again,
  // not the double 123.4.
  EXPECT_EQ(Real("gpu_get_depth", {}), double(123.4f));
  Real("gpu_set_sprite_cull", {0});
  // The flag has the opposite sense to the script value: culling 0 means that cull is ignored.
  EXPECT_TRUE(CSprite::ms_ignoreCull);
  EXPECT_EQ(Real("gpu_get_sprite_cull", {}), 0.0);
}

TEST_F(GpuStateBuiltins, WrongArgumentsRaiseOnceEachAndChangeNothing) {
  struct Case {
    const char* name;
    int count;  // arguments of 1 passed
    // Compared as exact text. The message may spell the function differently from the name called:
    // gpu_set_tex_mip_bias reports gpu_set_texmipbias(), and gpu_set_colorwriteenable uses the
    // spelling with "colour".
    const char* message;
  } cases[] = {
      {"gpu_set_blendenable", 0,
       "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_blendmode", 2, "gpu_set_blendmode() - should be passed a single parameter"},
      {"gpu_set_blendmode_ext", 3, "gpu_set_blendmode_ext() - should be passed two parameters"},
      {"gpu_set_blendmode_ext_sepalpha", 2,
       "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"},
      {"gpu_set_blendequation", 0, "gpu_set_blendequation() - should be passed a single parameter"},
      {"gpu_set_blendequation_sepalpha", 1,
       "gpu_set_blendequation_sepalpha() - should be passed two parameters"},
      {"gpu_set_colourwriteenable", 3, "gpu_set_colourwriteenable() - should be passed four parameters"},
      {"gpu_set_colorwriteenable", 1, "gpu_set_colourwriteenable() - should be passed four parameters"},
      {"gpu_set_alphatestenable", 2,
       "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_alphatestref", 0,
       "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
      {"gpu_set_ztestenable", 0,
       "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_zfunc", 0, "gpu_set_zfunc() - should be passed a single parameter"},
      {"gpu_set_zwriteenable", 0,
       "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
      {"gpu_set_cullmode", 0, "gpu_set_cullmode() - should be passed a single parameter"},
      {"gpu_set_fog", 2,
       "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
      {"gpu_set_depth", 0, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"},
      {"gpu_set_sprite_cull", 0, "gpu_set_sprite_cull() - should be given a single parameter"},
      {"gpu_set_stencil_enable", 0, "gpu_set_stencil_enable() - should be passed a single parameter"},
      {"gpu_set_stencil_func", 0, "gpu_set_stencil_func() - should be given a single parameter"},
      {"gpu_set_stencil_ref", 0, "gpu_set_stencil_ref() - should be given a single parameter"},
      {"gpu_set_stencil_read_mask", 0, "gpu_set_stencil_read_mask() - should be given a single parameter"},
      {"gpu_set_stencil_write_mask", 0, "gpu_set_stencil_write_mask() - should be given a single parameter"},
      {"gpu_set_stencil_fail", 0, "gpu_set_stencil_fail() - should be passed a single parameter"},
      {"gpu_set_stencil_depth_fail", 0, "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
      {"gpu_set_stencil_pass", 0, "gpu_set_stencil_pass() - should be passed a single parameter"},
      {"gpu_set_texfilter", 0, "gpu_set_texfilter() - should be passed a single parameter"},
      {"gpu_set_texrepeat", 0, "gpu_set_texrepeat() - should be passed a single parameter"},
      {"gpu_set_tex_mip_filter", 0, "gpu_set_texmipfilter() - should be passed a single parameter"},
      {"gpu_set_tex_mip_bias", 0, "gpu_set_texmipbias() - should be passed a single parameter"},
      {"gpu_set_tex_min_mip", 0, "gpu_set_texminmip() - should be passed a single parameter"},
      {"gpu_set_tex_max_mip", 0, "gpu_set_texmaxmip() - should be passed a single parameter"},
      {"gpu_set_tex_max_aniso", 0, "gpu_set_texmaxaniso() - should be passed a single parameter"},
      {"gpu_set_tex_mip_enable", 0, "gpu_set_texmipenable() - should be passed a single parameter"},
      {"gpu_set_texfilter_ext", 1,
       "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
      {"gpu_set_texrepeat_ext", 1,
       "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
      {"gpu_set_tex_mip_filter_ext", 1,
       "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
      {"gpu_set_tex_mip_bias_ext", 1,
       "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
      {"gpu_set_tex_min_mip_ext", 1,
       "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
      {"gpu_set_tex_max_mip_ext", 1,
       "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
      {"gpu_set_tex_max_aniso_ext", 1,
       "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
      {"gpu_set_tex_mip_enable_ext", 1,
       "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
      {"gpu_get_blendenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
      {"gpu_get_blendmode", 1, "gpu_get_blendmode() - shouldn't take any arguments"},
      {"gpu_get_blendmode_ext", 1, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
      {"gpu_get_blendmode_ext_sepalpha", 1,
       "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"},
      {"gpu_get_blendmode_src", 1, "gpu_get_blendmode_src() - shouldn't take any arguments"},
      {"gpu_get_blendmode_dest", 1, "gpu_get_blendmode_dest() - shouldn't take any arguments"},
      {"gpu_get_blendmode_srcalpha", 1, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"},
      {"gpu_get_blendmode_destalpha", 1, "gpu_get_blendmode_destalpha() - shouldn't take any arguments"},
      {"gpu_get_blendequation", 1, "gpu_get_blendequation() - shouldn't take any arguments"},
      {"gpu_get_blendequation_sepalpha", 1,
       "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"},
      {"gpu_get_colorwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
      {"gpu_get_alphatestenable", 1, "gpu_get_alphatestenable() - shouldn't take any arguments"},
      {"gpu_get_alphatestref", 1, "gpu_get_alphatestref() - shouldn't take any arguments"},
      {"gpu_get_ztestenable", 1, "gpu_get_ztestenable() - shouldn't take any arguments"},
      {"gpu_get_zfunc", 1, "gpu_get_zfunc() - shouldn't take any arguments"},
      {"gpu_get_zwriteenable", 1, "gpu_get_zwriteenable() - shouldn't take any arguments"},
      {"gpu_get_cullmode", 1, "gpu_get_cullmode() - shouldn't take any arguments"},
      {"gpu_get_depth", 1, "gpu_get_depth() - shouldn't take any arguments"},
      {"gpu_get_sprite_cull", 1, "gpu_get_sprite_cull() - shouldn't take any arguments"},
      {"gpu_get_stencil_enable", 1, "gpu_get_stencil_enable() - shouldn't take any arguments"},
      {"gpu_get_stencil_func", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
      {"gpu_get_stencil_ref", 1, "gpu_get_stencil_ref() - shouldn't take any arguments"},
      {"gpu_get_stencil_read_mask", 1, "gpu_get_stencil_read_mask() - shouldn't take any arguments"},
      {"gpu_get_stencil_write_mask", 1, "gpu_get_stencil_write_mask() - shouldn't take any arguments"},
      {"gpu_get_stencil_fail", 1, "gpu_get_stencil_fail() - shouldn't take any arguments"},
      {"gpu_get_stencil_depth_fail", 1, "gpu_get_stencil_depth_fail() - shouldn't take any arguments"},
      {"gpu_get_stencil_pass", 1, "gpu_get_stencil_pass() - shouldn't take any arguments"},
      {"gpu_get_texfilter", 1, "gpu_get_texfilter() - shouldn't take any arguments"},
      {"gpu_get_texrepeat", 1, "gpu_get_texrepeat() - shouldn't take any arguments"},
      {"gpu_get_tex_mip_filter", 1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
      {"gpu_get_tex_mip_bias", 1, "gpu_get_texmipbias() - shouldn't take any parameters"},
      {"gpu_get_tex_min_mip", 1, "gpu_get_texminmip() - shouldn't take any parameters"},
      {"gpu_get_tex_max_mip", 1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
      {"gpu_get_tex_max_aniso", 1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
      {"gpu_get_tex_mip_enable", 1, "gpu_get_texmipenable() - shouldn't take any parameters"},
      {"gpu_get_texfilter_ext", 0,
       "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
      {"gpu_get_texrepeat_ext", 0,
       "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
      {"gpu_get_tex_mip_filter_ext", 0,
       "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_mip_bias_ext", 0,
       "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_min_mip_ext", 0,
       "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
      {"gpu_get_tex_max_mip_ext", 0, "gpu_get_texmaxmip_ext() - should take stage index"},
      {"gpu_get_tex_max_aniso_ext", 0, "gpu_get_texmaxaniso_ext() - should take stage index"},
      {"gpu_get_tex_mip_enable_ext", 0, "gpu_get_texmipenable_ext() - should take stage index"},
      {"gpu_set_state", 0, "gpu_set_state() - wrong number of arguments - should take ds_map"},
  };
  Real("gpu_set_blendmode", {3});  // states away from their start values
  Real("gpu_set_texfilter", {1});
  // One snapshot serves all three loops below, because none of their calls may alter a request.
  const RequestedStates before = Requested();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args(c.count, Number(1));
    EXPECT_EQ(ErrorOf(c.name, args), c.message);
    // Checked after each call, so SCOPED_TRACE names the function that changed something.
    EXPECT_TRUE(Requested() == before);
  }
  // Here the argument count is right and the value is not. Stencil functions and operations are
  // checked, unlike the depth function, which takes 42 without complaint: 0 and 9 are refused,
  // while 1 and 7 pass for the stencil function in the setter table.
  const struct {
    const char* name;
    std::vector<double> args;
    const char* message;
  } values[] = {
      {"gpu_set_stencil_func", {0}, "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
      {"gpu_set_stencil_func", {9}, "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
      {"gpu_set_stencil_fail",
       {0},
       "Invalid argument stencil_op - should be one of the stencilop_* constants"},
      {"gpu_set_stencil_depth_fail",
       {9},
       "Invalid argument stencil_op - should be one of the stencilop_* constants"},
      {"gpu_set_stencil_pass",
       {-1},
       "Invalid argument stencil_op - should be one of the stencilop_* constants"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.name);
    std::vector<RValue> args;
    for (double n : v.args) args.push_back(Number(n));
    EXPECT_EQ(ErrorOf(v.name, args), v.message);
    EXPECT_TRUE(Requested() == before);
  }
  // Arrays of the wrong length. Four values are needed for separate alpha, where a fifth is an
  // error, whereas gpu_set_blendmode_ext rejects one value but accepts three. Length 0 tests an
  // empty array.
  const struct {
    const char* name;
    size_t length;
    const char* message;
  } arrays[] = {
      {"gpu_set_blendmode_ext", 1, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
      {"gpu_set_blendmode_ext_sepalpha", 5,
       "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
      {"gpu_set_colourwriteenable", 3, "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
      {"gpu_set_fog", 0, "gpu_set_fog() - invalid array (must be 4 values)"},
  };
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(ErrorOf(a.name, {Reals(std::vector<double>(a.length, 1.0))}), a.message);
    EXPECT_TRUE(Requested() == before);
  }
}

// The result is preset before the arguments are checked, so a script that carries on after an
// error sees that value. It varies: the getters that normally return arrays give -1 or 0 here as
// plain numbers.
TEST_F(GpuStateBuiltins, WrongCallsKeepTheirPresetResults) {
  const struct {
    const char* name;
    int count;
    double preset;
  } cases[] = {
      {"gpu_get_blendenable", 1, 0},
      {"gpu_get_blendmode", 1, -1},
      {"gpu_get_blendmode_ext", 1, -1},
      {"gpu_get_blendmode_src", 1, 0},
      {"gpu_get_blendequation_sepalpha", 1, -1},
      {"gpu_get_colourwriteenable", 1, 0},
      {"gpu_get_texfilter_ext", 0, 0},
      {"gpu_get_tex_mip_bias", 1, -1},
      {"gpu_get_tex_max_aniso_ext", 0, -1},
      {"gpu_set_zfunc", 0, -1},
  };
  // With errors suppressed the call comes back, and its result can be read.
  g_fSuppressErrors = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> args(c.count, Number(1));
    EXPECT_EQ(Call(c.name, args).val, c.preset);
  }
  // The switch is global, so it is turned off again before the remaining checks and later tests.
  g_fSuppressErrors = false;
  EXPECT_EQ(Real("gpu_get_texfilter_ext", {8}), 0.0);  // a stage outside: no error, the preset
  EXPECT_EQ(Real("gpu_get_tex_max_mip_ext", {-1}), -1.0);
}

TEST_F(GpuStateBuiltins, AnisotropyOutsideItsRangeIsOnlyAConsoleNote) {
  const RequestedStates before = Requested();
  // ErrorOf returns an empty string when nothing was raised. 0 and 17 are just outside the range
  // of 1 to 16.
  EXPECT_EQ(ErrorOf("gpu_set_tex_max_aniso", {Number(0)}), "");
  EXPECT_EQ(ErrorOf("gpu_set_tex_max_aniso_ext", {Number(2), Number(17)}), "");
  EXPECT_TRUE(Requested() == before);
  // Both calls write the same line, so the _ext variant is reported under the shorter name as
  // well.
  EXPECT_EQ(console.lines,
            std::vector<std::string>(2, "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"));
}

TEST_F(GpuStateBuiltins, ScissorFlushesFirstAndNeedsAWholeStruct) {
  // The struct first lacks h. The integer members here and the 4.0 added later are both accepted
  // as numbers.
  QJObjectBase* rect = NewStruct();
  rect->Add("x", 1, MEMBER_DEFAULT);
  rect->Add("y", 2, MEMBER_DEFAULT);
  rect->Add("w", 3, MEMBER_DEFAULT);
  Call("gpu_set_scissor", {ObjectValue(rect)});
  // The flush happens even though the struct is incomplete, but no ScissorRect follows it.
  // Flushing first makes pending drawing use the old rectangle.
  EXPECT_EQ(graphics->Log(), std::vector<std::string>({"Flush()"}));
  rect->Add("h", 4.0, MEMBER_DEFAULT);
  Call("gpu_set_scissor", {ObjectValue(rect)});
  EXPECT_EQ(graphics->Log(GraphicsOp::ScissorRect), std::vector<std::string>({"ScissorRect(1, 2, 3, 4)"}));
  Call("gpu_set_scissor", Numbers({5, 6, 7, 8}));
  // The getter tolerates a surplus argument and answers with a struct that has the same four
  // members the setter reads.
  const RValue& got = Call("gpu_get_scissor", Numbers({1}));
  ASSERT_EQ(got.Kind(), VALUE_OBJECT);
  const char* names[] = {"x", "y", "w", "h"};
  // The expected values run on from 5: x is 5, y is 6, w is 7 and h is 8.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(got.pObj->FindValue(names[i])->val, 5.0 + i) << names[i];
  // The scissor setter returns undefined, where the state setters above return -1.
  EXPECT_EQ(Call("gpu_set_scissor", Numbers({5, 6, 7, 8})).Kind(), VALUE_UNDEFINED);
}

TEST_F(GpuStateBuiltins, StateStackRestoresRequestsAndFlushesSubmit) {
  Real("gpu_set_zfunc", {6});
  // The start value is read rather than assumed, so 1 - filter below is a real change whichever it
  // was.
  const double filter = Real("gpu_get_texfilter", {});
  Call("gpu_push_state");
  Real("gpu_set_zfunc", {7});
  Real("gpu_set_texfilter", {1 - filter});
  Call("gpu_pop_state");
  // Popping brings back both a render state and a sampler state.
  EXPECT_EQ(Real("gpu_get_zfunc", {}), 6.0);
  EXPECT_EQ(Real("gpu_get_texfilter", {}), filter);
  graphics->ClearLog();
  EXPECT_EQ(Real("draw_flush", {}), 0.0);
  EXPECT_EQ(graphics->Count(GraphicsOp::Flush), 1u);
  // Only the final request is sent. The 7 was set and undone between two flushes and never reaches
  // the back end; the 6 appears only now, so pushing and popping did not submit it.
  EXPECT_EQ(graphics->Log(GraphicsOp::SetRenderState), std::vector<std::string>({"SetRenderState(9, 6)"}));
  // Empties the queue so that the next call's tag is the only one in it.
  Debug_FreeTags();
  EXPECT_EQ(Real("draw_texture_flush", {}), 0.0);
  // An ASSERT, because the next line indexes element 0 and must not run on an empty queue.
  ASSERT_EQ(DebugTags_Queued().size(), 1u);
  EXPECT_EQ(DebugTags_Queued()[0].text, "Flushed all textures");
  // The tag queue is global; clearing it keeps this tag from turning up in later tests.
  Debug_FreeTags();
}

}  // namespace
