// The display's size, refresh rate and pointer, the graphics reset, frame
// timing and the anti-aliasing switches of SWF and vector sprites. Settings
// that take effect later (vertical sync, the reset) are only requested here:
// the frame loop applies them before the next frame.
#include <cstdint>

#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Graphics/GraphicFamilies.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/Graphics/VectorAntiAlias.h"
#include "Files/Graphics/WindowFunctions.h"
#include "Files/IO/PlatformHooks.h"
#include "Files/IO/SystemInfo.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/OpenGL/GLContext.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"

namespace {

// The value F_DisplayReset leaves in g_DoReset to ask for the reset.
constexpr int kFullReset = 1;
constexpr uint32_t kLowByte = 0xFF;

// Handlers like this one read no arguments and are therefore installed without padding.
void F_DisplayGetWidth(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, Graphics_DisplayWidth());
}
void F_DisplayGetHeight(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, Graphics_DisplayHeight());
}
void F_DisplayGetFrequency(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GetCurrentDisplayFrequency());
}
void F_DisplayGetOrientation(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, GetOrientation());
}

void F_DisplayReset(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Just the low byte of the sample count is kept: 4 stays 4, 260 also becomes 4 and -1 becomes
  // 255. The cast to unsigned makes the mask work on plain bits.
  Graphics::SetMultiSample(int(uint32_t(QJGetInt32(arguments, 0)) & kLowByte));
  Graphics::SetVSync(QJGetBool(arguments, 1));
  g_DoReset = kFullReset;
}

void F_DisplayMouseGetX(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, DisplayGetMouseX());
}
void F_DisplayMouseGetY(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, DisplayGetMouseY());
}
void F_DisplayMouseSet(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Installed with two padded arguments, so a call that leaves out y reads undefined there and not
  // memory past the caller's arguments.
  DisplaySetMouse(QJGetInt32(arguments, 0), QJGetInt32(arguments, 1));
}

void F_DrawEnableDrawEvent(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The flag is shared state and stays as set until the next write.
  Draw_Automatic = QJGetBool(arguments, 0);
}

// Switches other platforms have; here they answer 0.
void F_DisplayAnswerZero(RValue& result, CInstance*, CInstance*, int, RValue*) { SetRealResult(result, 0); }

void F_DisplaySetTimingMethod(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  const int32_t method = QJGetInt32(arguments, 0);
  // A method outside the range is dropped without an error and the former one stays in force. The
  // test needs FRAME_TIMING_SLEEP to be the lowest and FRAME_TIMING_NO_WAIT the highest value, so
  // a method added later has to lie between them.
  if (method >= FRAME_TIMING_SLEEP && method <= FRAME_TIMING_NO_WAIT) g_FrameTimingMethod = method;
}
void F_DisplayGetTimingMethod(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // Reports the method in force, so a script can read it back to see whether its choice was
  // accepted.
  SetRealResult(result, g_FrameTimingMethod);
}

void F_DisplaySetSleepMargin(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // No range is applied here; a negative margin is passed on as it is.
  Timing_SetSleepMargin(QJGetInt32(arguments, 0));
}
// Read back unsigned: a negative margin shows as the large number it is to
// the pacing.
void F_DisplayGetSleepMargin(RValue& result, CInstance*, CInstance*, int, RValue*) {
  // A margin of -1 reads back as 4294967295. The cast has to happen before the value becomes a
  // real, which holds any 32-bit number exactly.
  SetRealResult(result, static_cast<uint32_t>(Timing_GetSleepMargin()));
}

void F_DrawEnableSWFAA(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Switches the smoothing without touching g_SWF_AA_extrascale, so a level set earlier survives
  // turning it off and on.
  g_SWF_AA = QJGetBool(arguments, 0);
}
void F_DrawEnableSVGAA(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  g_SVG_AA = QJGetBool(arguments, 0);
}
void F_DrawSetSWFAAlevel(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // Clamped before it is stored, so what the getter returns may differ from what the script asked
  // for.
  g_SWF_AA_extrascale = ClampAntiAliasLevel(QJGetFloat(arguments, 0));
}
void F_DrawSetSVGAAlevel(RValue&, CInstance*, CInstance*, int, RValue* arguments) {
  // The vector level has its own global but shares the clamp with SWF, so changing one level
  // leaves the other alone.
  g_SVG_AA_extrascale = ClampAntiAliasLevel(QJGetFloat(arguments, 0));
}
void F_DrawGetSWFAAlevel(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_SWF_AA_extrascale);
}
void F_DrawGetSVGAAlevel(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, g_SVG_AA_extrascale);
}

}  // namespace

// The number given to Padded must cover the highest argument index its handler reads:
// F_DisplayReset reads 0 and 1 and so needs 2. The handlers here ignore the count, which makes the
// padding their only guard against short calls.
void InstallDisplayFunctions() {
  Function_Replace("display_get_width", F_DisplayGetWidth);
  Function_Replace("display_get_height", F_DisplayGetHeight);
  Function_Replace("display_get_frequency", F_DisplayGetFrequency);
  Function_Replace("display_get_orientation", F_DisplayGetOrientation);
  Function_Replace("display_reset", Padded<2, F_DisplayReset>);
  Function_Replace("display_mouse_get_x", F_DisplayMouseGetX);
  Function_Replace("display_mouse_get_y", F_DisplayMouseGetY);
  Function_Replace("display_mouse_set", Padded<2, F_DisplayMouseSet>);
  Function_Replace("draw_enable_drawevent", Padded<1, F_DrawEnableDrawEvent>);
  // Two names share the handler that answers 0, so scripts calling them get a number back and
  // nothing changes.
  Function_Replace("display_set_windows_alternate_sync", F_DisplayAnswerZero);
  Function_Replace("display_set_ui_visibility", F_DisplayAnswerZero);
  Function_Replace("display_set_timing_method", Padded<1, F_DisplaySetTimingMethod>);
  Function_Replace("display_get_timing_method", F_DisplayGetTimingMethod);
  Function_Replace("display_set_sleep_margin", Padded<1, F_DisplaySetSleepMargin>);
  Function_Replace("display_get_sleep_margin", F_DisplayGetSleepMargin);
  Function_Replace("draw_enable_swf_aa", Padded<1, F_DrawEnableSWFAA>);
  Function_Replace("draw_enable_svg_aa", Padded<1, F_DrawEnableSVGAA>);
  Function_Replace("draw_set_swf_aa_level", Padded<1, F_DrawSetSWFAAlevel>);
  Function_Replace("draw_set_svg_aa_level", Padded<1, F_DrawSetSVGAAlevel>);
  Function_Replace("draw_get_swf_aa_level", F_DrawGetSWFAAlevel);
  Function_Replace("draw_get_svg_aa_level", F_DrawGetSVGAAlevel);
}
