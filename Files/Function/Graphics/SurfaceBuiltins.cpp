// Surface built-ins: argument handling, checks, messages and results over the
// surfaces of Files/Surface.
#include "Files/Function/Graphics/SurfaceBuiltins.h"

#include <cstdint>
#include <memory>

#include "Files/Base/DebugCollectors.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Graphics/GraphicsPixel.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/SurfaceFormatName.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfaceTargets.h"

namespace {

// Reads script arguments, checks them, calls the surface, target and render-state functions, and
// writes the answer into the result slot. Handlers with arguments read them through
// PaddedArguments<N>, where N is one more than the highest index they read, so an omitted trailing
// argument still has a slot. ExistingSurface turns an argument into an id or raises the shared
// missing-surface error, and its callers stop at a negative id. The copy handlers borrow the
// render target and must put it and the render states back. InstallSurfaceFunctions binds the
// handlers to their script names.
constexpr int kMaxSurfaceSide = 8192;
// Colour for the stretched, part and tiled draws that take no colour argument; they pair it with
// CurrentAlpha().
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr char kMissingSurface[] = "Trying to use non-existing surface.";

// Gives a handler the signature Function_Replace registers. The two instance parameters are
// unnamed, so a body cannot use them, and maybe_unused lets a body ignore the rest without
// warnings.
#define SURFACE_BUILTIN(name)                                                                            \
  void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, [[maybe_unused]] int argumentCount, \
            [[maybe_unused]] RValue* arguments)

// Passes no check function to QJGetRef, so a caller that needs a live surface has to test
// GR_Surface_Exists or go through ExistingSurface.
int SurfaceId(RValue* arguments, int index) {
  return QJGetRef(arguments, index, REFTYPE_SURFACE, static_cast<bool (*)(int)>(nullptr));
}

// The surface of argument `index`; -1 after the missing-surface error.
int ExistingSurface(RValue* arguments, int index) {
  const int id = SurfaceId(arguments, index);
  if (GR_Surface_Exists(id)) return id;
  // QJError can return, so the -1 below is what stops the caller from drawing or reading.
  QJError("%s", kMissingSurface);
  return -1;
}

// Releases the old value before the slot is overwritten. The integer kind keeps large ids exact,
// where a double is exact for whole numbers only up to 2^53.
void SetInt64Result(RValue& result, int64_t value) {
  FREE_RValue(&result);
  RValue_SetInt64(&result, value);
}

// The built-ins that answer one number about the surface of their argument:
// a real, or (texture ids) a 64-bit integer.
template <auto Query>
void F_SurfaceNumber(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // The id goes to Query without an existence test, so the number for a missing surface is
  // whatever Query returns. The double() also turns an enum result, such as the one from
  // GR_Surface_Get_Format, into a plain number.
  SetRealResult(result, double(Query(SurfaceId(padded, 0))));
}

// Query is a compile-time argument, so each instantiation is a separate plain function that can be
// registered under its own script name.
template <auto Query>
void F_SurfaceTextureId(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  PaddedArguments<1> padded(argumentCount, arguments);
  SetInt64Result(result, Query(SurfaceId(padded, 0)));
}

// Scales the global draw alpha from bytes to the fraction the draw calls take: 255 gives 1.0 and
// 51 gives 0.2.
float CurrentAlpha() { return float(Draw_Alpha) / 255.0f; }

SURFACE_BUILTIN(F_SurfaceCreate) {
  PaddedArguments<3> padded(argumentCount, arguments);
  // Set first so that each early return below leaves a real 0 instead of a surface reference.
  SetRealResult(result, 0);
  const int w = QJGetInt32(padded, 0), h = QJGetInt32(padded, 1);
  if (w < 1 || h < 1) {
    QJError("Can't create a surface with either a width or height with a value less than or equal to zero");
    return;
  }
  int format = eTextureFormat_RGBA8;
  // Tests argumentCount and not the padded slot, since padding would make an omitted format look
  // like a supplied one. With two arguments the format stays rgba8 and the support checks are
  // skipped.
  if (argumentCount > 2) {
    format = QJGetInt32(padded, 2);
    // The raw number is tested before it is cast to the enum. A format has to pass both the
    // surface test and the texture test, and each has its own message.
    if (!GR_Surface_Is_Format_Supported(format)) {
      QJError("Surface can't be created with format %d\n", format);
      return;
    }
    if (!GR_Texture_Is_Format_Supported(eTextureFormat(format))) {
      QJError("Platform doesn't support surface created with format %d\n", format);
      return;
    }
  }
  const int id = GR_Surface_Create(w, h, -1, eTextureFormat(format));
  // The provisional 0 is replaced by a typed surface reference, which is the kind SurfaceId asks
  // for when the script hands the id back.
  FREE_RValue(&result);
  RValue_SetRef(&result, REFTYPE_SURFACE, id);
  Debug_AddTag(kDebugTagGraphics, "Create %ix%i surface (id %i)", w, h, id);
}

// Reports an error on each call and answers -1 without looking at the arguments.
SURFACE_BUILTIN(F_SurfaceCreateEmpty) {
  QJError("surface_create_ext() not supported");
  SetRealResult(result, -1);
}

SURFACE_BUILTIN(F_SurfaceFormatIsSupported) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int format = QJGetInt32(padded, 0);
  // The same two tests F_SurfaceCreate makes, so a format that answers 1 here raises neither
  // format error there.
  SetRealResult(result, GR_Surface_Is_Format_Supported(format) &&
                            GR_Texture_Is_Format_Supported(eTextureFormat(format)));
}

SURFACE_BUILTIN(F_SurfaceResize) {
  PaddedArguments<3> padded(argumentCount, arguments);
  const int id = SurfaceId(padded, 0);
  const int w = QJGetInt32(padded, 1), h = QJGetInt32(padded, 2);
  // Both sides must lie in 1 to 8192: 8192 by 1 passes, 8193 by 1 or 0 by 64 raises the error. The
  // check comes first, so it also guards the deferred application surface size.
  if (w < 1 || h < 1 || w > kMaxSurfaceSide || h > kMaxSurfaceSide) {
    QJError("Invalid surface dimensions");
    return;
  }
  // The application surface is handled before the existence test: its new size is only recorded
  // and the call answers 1 at once.
  if (id == g_ApplicationSurface) {
    // Applied by the room drawing at the next frame.
    g_NewApplicationSize = true;
    // A second request before the size is applied overwrites the first, so the last one wins.
    g_NewApplicationWidth = w;
    g_NewApplicationHeight = h;
    SetRealResult(result, 1);
    return;
  }
  if (!GR_Surface_Exists(id)) {
    QJError("Surface does not exist");
    return;
  }
  // A failed resize returns without writing the result, so the slot keeps what it held on entry; 1
  // is written only on success.
  if (!GR_Surface_Resize(id, w, h)) return;
  SetRealResult(result, 1);
  Debug_AddTag(kDebugTagGraphics, "Resize surface to %ix%i (id %i)", w, h, id);
}

SURFACE_BUILTIN(F_SurfaceExists) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int id = QJGetRef(padded, 0, REFTYPE_SURFACE, static_cast<bool (*)(int)>(nullptr), true, true);
  // A missing surface is an ordinary answer here, so this does not go through ExistingSurface,
  // which would raise an error.
  SetRealResult(result, GR_Surface_Exists(id));
}

SURFACE_BUILTIN(F_SurfaceFree) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // Must come before SurfaceId reads the argument, so that freeing an undefined variable does
  // nothing.
  if (padded[0].kind == VALUE_UNDEFINED) return;
  const int id = SurfaceId(padded, 0);
  if (id < 0) return;
  // A surface that is still a render target must not be freed, or the target stack would refer to
  // a surface that is gone. The script has to reset the target first.
  if (FindActiveSurface(id)) {
    QJError(
        "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
        "surface "
        "stack.");
    return;
  }
  GR_Surface_Free(id, false);
  Debug_AddTag(kDebugTagGraphics, "Free surface (id %i)", id);
}

SURFACE_BUILTIN(F_SurfaceSetTarget) {
  PaddedArguments<2> padded(argumentCount, arguments);
  const int id = SurfaceId(padded, 0);
  // The count decides, not the padded slot: without a second argument the depth surface is -1, the
  // same value F_SurfaceSetTargetExt passes.
  const int depth = argumentCount > 1 ? SurfaceId(padded, 1) : -1;
  SetRealResult(result, QJKZL_surface_set_target(id, depth));
}

SURFACE_BUILTIN(F_SurfaceSetTargetExt) {
  PaddedArguments<2> padded(argumentCount, arguments);
  const int stage = QJGetInt32(padded, 0);
  // The stage comes first and the surface second, unlike F_SurfaceSetTarget, where the surface is
  // argument 0.
  SetRealResult(result, QJKZL_surface_set_target_ext(stage, SurfaceId(padded, 1), -1));
}

SURFACE_BUILTIN(F_SurfaceGetTarget) { SetRealResult(result, QJKZL_surface_get_target()); }

SURFACE_BUILTIN(F_SurfaceGetTargetExt) {
  PaddedArguments<1> padded(argumentCount, arguments);
  SetRealResult(result, QJKZL_surface_get_target_ext(QJGetInt32(padded, 0)));
}

SURFACE_BUILTIN(F_SurfaceGetTargetDepth) { SetRealResult(result, QJKZL_surface_get_target_depth()); }

SURFACE_BUILTIN(F_SurfaceResetTarget) { SetRealResult(result, QJKZL_surface_reset_target()); }

SURFACE_BUILTIN(F_SurfaceDepthDisable) {
  PaddedArguments<1> padded(argumentCount, arguments);
  // The script says "disable" while the global says "create", so the value is inverted: true
  // stores false. It is a global switch and touches no particular surface.
  g_createsurfacedepthbuffers = !QJGetBool(padded, 0);
}

// Inverts the global back, so a script reads the value it set: after disabling with true, this
// answers 1.
SURFACE_BUILTIN(F_SurfaceGetDepthDisable) { SetRealResult(result, g_createsurfacedepthbuffers ? 0 : 1); }

SURFACE_BUILTIN(F_SurfaceHasDepth) {
  PaddedArguments<1> padded(argumentCount, arguments);
  const int id = SurfaceId(padded, 0);
  // Uses its own message in place of the shared one, and leaves the result unwritten when the
  // surface is missing.
  if (!GR_Surface_Exists(id)) {
    QJError("surface_has_depth() - surface does not exist!");
    return;
  }
  SetBoolResult(result, GR_Surface_Has_Depth(id));
}

SURFACE_BUILTIN(F_DrawSurface) {
  PaddedArguments<3> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  GR_Surface_DrawSimple(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2));
}

SURFACE_BUILTIN(F_DrawSurfaceExt) {
  PaddedArguments<8> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  // Arguments 1 to 7 are passed on in script order. The colour is read as a signed int and cast,
  // which keeps its bits: -1 becomes 0xFFFFFFFF.
  GR_Surface_Draw(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3),
                  QJGetFloat(padded, 4), QJGetFloat(padded, 5), uint32_t(QJGetInt32(padded, 6)),
                  QJGetFloat(padded, 7));
}

SURFACE_BUILTIN(F_DrawSurfaceStretched) {
  PaddedArguments<5> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  // The same call as F_DrawSurfaceStretchedExt, with white and the global alpha in place of
  // arguments 5 and 6.
  GR_Surface_DrawStretched(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3),
                           QJGetFloat(padded, 4), kWhite, CurrentAlpha());
}

SURFACE_BUILTIN(F_DrawSurfaceStretchedExt) {
  PaddedArguments<7> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  GR_Surface_DrawStretched(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3),
                           QJGetFloat(padded, 4), uint32_t(QJGetInt32(padded, 5)), QJGetFloat(padded, 6));
}

SURFACE_BUILTIN(F_DrawSurfacePart) {
  PaddedArguments<7> padded(argumentCount, arguments);
  const int id = SurfaceId(padded, 0);
  // Scale 1, 1 with white and the global alpha reduces the extended call to a plain one. Existence
  // is left to QJKZL_draw_surface_part_ext, which F_DrawSurfacePartExt uses too.
  QJKZL_draw_surface_part_ext(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3),
                              QJGetFloat(padded, 4), QJGetFloat(padded, 5), QJGetFloat(padded, 6), 1, 1,
                              kWhite, CurrentAlpha());
}

SURFACE_BUILTIN(F_DrawSurfacePartExt) {
  PaddedArguments<11> padded(argumentCount, arguments);
  const int id = SurfaceId(padded, 0);
  QJKZL_draw_surface_part_ext(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3),
                              QJGetFloat(padded, 4), QJGetFloat(padded, 5), QJGetFloat(padded, 6),
                              QJGetFloat(padded, 7), QJGetFloat(padded, 8), uint32_t(QJGetInt32(padded, 9)),
                              QJGetFloat(padded, 10));
}

SURFACE_BUILTIN(F_DrawSurfaceGeneral) {
  PaddedArguments<15> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  // Takes four separate colours, arguments 10 to 13, but a single alpha, argument 14.
  GR_Surface_DrawGeneral(
      id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), QJGetFloat(padded, 3), QJGetFloat(padded, 4),
      QJGetFloat(padded, 5), QJGetFloat(padded, 6), QJGetFloat(padded, 7), QJGetFloat(padded, 8),
      QJGetFloat(padded, 9), uint32_t(QJGetInt32(padded, 10)), uint32_t(QJGetInt32(padded, 11)),
      uint32_t(QJGetInt32(padded, 12)), uint32_t(QJGetInt32(padded, 13)), QJGetFloat(padded, 14));
}

// Reads the position from slots 1 and 2 itself and tiles over the current room's width and height.
// It dereferences Run_Room, so callers must have ruled out null and checked the id.
void DrawTiled(RValue* padded, float xscale, float yscale, uint32_t colour, float alpha, int id) {
  GR_Surface_DrawTiled(id, QJGetFloat(padded, 1), QJGetFloat(padded, 2), xscale, yscale, true, true, 0, 0,
                       float(Run_Room->m_width), float(Run_Room->m_height), colour, alpha);
}

SURFACE_BUILTIN(F_DrawSurfaceTiled) {
  // Without a room there is no area to tile. Returning before the arguments are read means a
  // missing surface raises no error in that case either.
  if (Run_Room == nullptr) return;
  PaddedArguments<3> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  DrawTiled(padded, 1, 1, kWhite, CurrentAlpha(), id);
}

SURFACE_BUILTIN(F_DrawSurfaceTiledExt) {
  if (Run_Room == nullptr) return;
  PaddedArguments<7> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  DrawTiled(padded, QJGetFloat(padded, 3), QJGetFloat(padded, 4), uint32_t(QJGetInt32(padded, 5)),
            QJGetFloat(padded, 6), id);
}

// The rectangle of an rgba8 surface written as a PNG file; `who` names the
// built-in in the format message.
void SaveSurfaceRect(int id, const char* name, int x, int y, int w, int h, const char* who) {
  const eTextureFormat format = GR_Surface_Get_Format(id);
  // The pixels go to a 32-bit PNG writer, so other formats are refused before anything is grabbed.
  if (format != eTextureFormat_RGBA8) {
    QJError("%s: surface format is %s but must be %s", who, GetSurfaceFormatName(format),
            GetSurfaceFormatName(eTextureFormat_RGBA8));
    return;
  }
  // An empty rectangle is skipped quietly: no error and no file.
  if (w <= 0 || h <= 0) return;
  uint8_t* pixels =
      Graphics::Surface_GrabRect(GR_Texture_Get_Surface(GR_Surface_Get_Texture(id)), x, y, w, h);
  if (pixels == nullptr) return;
  WritePNG32(name, pixels, w, h);
  // The grabbed buffer belongs to this function, so it is freed once the file has been written.
  MemoryManager::Free(pixels);
}

SURFACE_BUILTIN(F_SurfaceSave) {
  PaddedArguments<2> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  // Width and height come from the surface itself, so the rectangle from 0, 0 covers all of it.
  SaveSurfaceRect(id, QJGetString(padded, 1), 0, 0, GR_Surface_Get_Width(id), GR_Surface_Get_Height(id),
                  "F_SurfaceSave");
}

SURFACE_BUILTIN(F_SurfaceSavePart) {
  PaddedArguments<6> padded(argumentCount, arguments);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return;
  SaveSurfaceRect(id, QJGetString(padded, 1), QJGetInt32(padded, 2), QJGetInt32(padded, 3),
                  QJGetInt32(padded, 4), QJGetInt32(padded, 5), "F_SurfaceSavePart");
}

// The pixel with alpha as ConvertSurfColToRValue gives it; false (result 0)
// when nothing was read.
bool SurfacePixel(RValue& result, RValue* arguments, int argumentCount) {
  PaddedArguments<3> padded(argumentCount, arguments);
  // Gives the two pixel built-ins their answer of 0 for a missing surface, a position outside it
  // or a failed grab.
  SetRealResult(result, 0);
  const int id = ExistingSurface(padded, 0);
  if (id < 0) return false;
  const int x = QJGetInt32(padded, 1), y = QJGetInt32(padded, 2);
  // Valid positions run from 0 to size minus 1: on a surface 64 wide, x = 63 is read and x = 64
  // answers 0 without an error.
  if (x < 0 || y < 0 || x >= GR_Surface_Get_Width(id) || y >= GR_Surface_Get_Height(id)) return false;
  const eTextureFormat format = GR_Surface_Get_Format(id);
  uint8_t* pixel = Graphics::Surface_GrabRect(GR_Texture_Get_Surface(GR_Surface_Get_Texture(id)), x, y, 1, 1);
  if (pixel == nullptr) return false;
  FREE_RValue(&result);
  const int converted = ConvertSurfColToRValue(&result, pixel, format);
  // Freed before the conversion outcome is examined, so the error path does not leak the pixel.
  MemoryManager::Free(pixel);
  // A negative value from the conversion marks a format it cannot turn into a script value.
  if (converted < 0) {
    QJError("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
            GetSurfaceFormatName(format));
    return false;
  }
  return true;
}

// The returned flag can be ignored, because SurfacePixel has written the result itself.
SURFACE_BUILTIN(F_SurfaceGetPixelExt) { SurfacePixel(result, arguments, argumentCount); }

SURFACE_BUILTIN(F_SurfaceGetPixel) {
  // Alpha is dropped only from a pixel that was read; on false there is no pixel value to reduce.
  if (SurfacePixel(result, arguments, argumentCount)) DropPixelAlpha(result);
}

// Shared by both copy built-ins. Slot 0 is the destination, 1 and 2 the position in it, 3 the
// source; slots 4 to 7 are read only when `part` is true, so the caller must then have padded to
// eight.
void CopySurface(RValue* padded, bool part) {
  const int destination = ExistingSurface(padded, 0);
  if (destination < 0) return;
  const int source = ExistingSurface(padded, 3);
  if (source < 0) return;
  const int x = QJGetInt32(padded, 1), y = QJGetInt32(padded, 2);
  // Starts with the whole source; `part` replaces the origin and the size together.
  int sx = 0, sy = 0, w = GR_Surface_Get_Width(source), h = GR_Surface_Get_Height(source);
  if (part) {
    sx = QJGetInt32(padded, 4), sy = QJGetInt32(padded, 5), w = QJGetInt32(padded, 6),
    h = QJGetInt32(padded, 7);
  }
  // Has to return before the target is set, or the reset at the end would be missed.
  if (w <= 0 || h <= 0) return;  // nothing to copy
  // The copy runs with the destination as the target of stage 0. If that fails, no state has been
  // changed yet, so there is nothing to undo.
  if (!QJKZL_surface_set_target_ext(0, destination, -1)) return;
  // Blending and the depth test are switched off so that source pixels, alpha included, replace
  // the destination's instead of mixing with them or being rejected by depth. Saving first keeps
  // the script's own settings.
  g_States.SaveStates();
  g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
  g_States.SetRenderState(eRenderState_ZTestEnable, 0);
  Graphics::SurfaceCopy(GR_Texture_Get_Surface(GR_Surface_Get_Texture(destination)), x, y,
                        GR_Texture_Get_Surface(GR_Surface_Get_Texture(source)), sx, sy, w, h);
  // Undoes the steps in reverse order, states and then target. A new early return between the set
  // and the reset would leave the destination bound.
  g_States.RestoreStates(false);
  QJKZL_surface_reset_target();
}

SURFACE_BUILTIN(F_SurfaceCopy) {
  PaddedArguments<4> padded(argumentCount, arguments);
  CopySurface(padded, false);
}

SURFACE_BUILTIN(F_SurfaceCopyPart) {
  PaddedArguments<8> padded(argumentCount, arguments);
  // With slots 4 to 7 holding 16, 16, 32, 32, source columns and rows 16 to 47 are copied.
  CopySurface(padded, true);
}

// Only sets a global flag and draws nothing itself; scripts reach it as shader_enable_corner_id.
SURFACE_BUILTIN(F_DrawEnableCornerID) {
  PaddedArguments<1> padded(argumentCount, arguments);
  g_MarkVerts = QJGetBool(padded, 0);
}

#undef SURFACE_BUILTIN

}  // namespace

// The handlers have internal linkage, so this list is the only way to reach them, and a new one
// does nothing until it is added here. The strings are the names scripts call and need not match
// the handler names.
void InstallSurfaceFunctions() {
  Function_Replace("surface_create", F_SurfaceCreate);
  Function_Replace("surface_create_ext", F_SurfaceCreateEmpty);
  Function_Replace("surface_format_is_supported", F_SurfaceFormatIsSupported);
  // One template serves format, width and height; the texture queries use the 64-bit variant
  // instead.
  Function_Replace("surface_get_format", F_SurfaceNumber<GR_Surface_Get_Format>);
  Function_Replace("surface_resize", F_SurfaceResize);
  Function_Replace("surface_exists", F_SurfaceExists);
  Function_Replace("surface_free", F_SurfaceFree);
  Function_Replace("surface_get_width", F_SurfaceNumber<GR_Surface_Get_Width>);
  Function_Replace("surface_get_height", F_SurfaceNumber<GR_Surface_Get_Height>);
  Function_Replace("surface_get_texture", F_SurfaceTextureId<GR_Surface_Get_Texture>);
  Function_Replace("surface_get_texture_depth", F_SurfaceTextureId<GR_Surface_Get_Texture_Depth>);
  Function_Replace("surface_set_target", F_SurfaceSetTarget);
  Function_Replace("surface_set_target_ext", F_SurfaceSetTargetExt);
  Function_Replace("surface_get_target", F_SurfaceGetTarget);
  Function_Replace("surface_get_target_ext", F_SurfaceGetTargetExt);
  Function_Replace("surface_get_target_depth", F_SurfaceGetTargetDepth);
  Function_Replace("surface_reset_target", F_SurfaceResetTarget);
  Function_Replace("surface_depth_disable", F_SurfaceDepthDisable);
  Function_Replace("surface_get_depth_disable", F_SurfaceGetDepthDisable);
  Function_Replace("surface_has_depth", F_SurfaceHasDepth);
  Function_Replace("draw_surface", F_DrawSurface);
  Function_Replace("draw_surface_ext", F_DrawSurfaceExt);
  Function_Replace("draw_surface_stretched", F_DrawSurfaceStretched);
  Function_Replace("draw_surface_stretched_ext", F_DrawSurfaceStretchedExt);
  Function_Replace("draw_surface_part", F_DrawSurfacePart);
  Function_Replace("draw_surface_part_ext", F_DrawSurfacePartExt);
  Function_Replace("draw_surface_general", F_DrawSurfaceGeneral);
  Function_Replace("draw_surface_tiled", F_DrawSurfaceTiled);
  Function_Replace("draw_surface_tiled_ext", F_DrawSurfaceTiledExt);
  Function_Replace("surface_save", F_SurfaceSave);
  Function_Replace("surface_save_part", F_SurfaceSavePart);
  Function_Replace("surface_getpixel", F_SurfaceGetPixel);
  Function_Replace("surface_getpixel_ext", F_SurfaceGetPixelExt);
  Function_Replace("surface_copy", F_SurfaceCopy);
  Function_Replace("surface_copy_part", F_SurfaceCopyPart);
  Function_Replace("shader_enable_corner_id", F_DrawEnableCornerID);
}
