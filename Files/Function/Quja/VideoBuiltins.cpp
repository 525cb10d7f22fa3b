/*
 * Lets scripts drive the single video player; most of these functions pass their argument to a
 * player call or hand its answer back as a number. Drawing is the one with state: g_draw remembers
 * a surface and a byte buffer between calls. A draw makes or resizes that pair, has the player
 * write a frame into the buffer, moves the bytes to the surface and answers an array. The pair is
 * released when the player reports a non-zero ready value, not by the close call.
 */
#include "Files/Function/Quja/VideoBuiltins.h"

#include <string>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/ArrayResults.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/IO/LoadSave.h"
#include "Files/Surface/Surface.h"
#include "Files/Video/VideoPlayer.h"

namespace {

// What "video_draw" made last; -4 until its first draw, -1 once freed.
struct DrawTarget {
  double surface = -4, buffer = -4;
  double width = -4, height = -4;
};

DrawTarget g_draw;

// Leaves g_draw.buffer as it was, so a caller must overwrite it straight away, as both callers do.
// The ids -4 and -1 and a buffer that is already gone are skipped.
void FreeDrawBuffer() {
  const int id = int(g_draw.buffer);
  if (g_draw.buffer >= 0 && GetIBuffer(id) != nullptr) FreeIBuffer(id);
}

void FreeDrawTarget() {
  if (GR_Surface_Exists(int(g_draw.surface))) GR_Surface_Free(int(g_draw.surface), true);
  FreeDrawBuffer();
  g_draw = {-1, -1, -1, -1};
}

// A surface in RGBA 8-bit and a fixed buffer of its bytes, both of that size.
void MakeDrawTarget(int width, int height, bool withDepth) {
  // The depth switch is global to surface creation, so it is put back right after the call. A
  // depth buffer is made if both the caller and the current setting want one.
  const bool savedDepth = g_createsurfacedepthbuffers;
  g_createsurfacedepthbuffers = withDepth && savedDepth;
  g_draw.surface = GR_Surface_Create(width, height, -1, eTextureFormat_RGBA8);
  g_createsurfacedepthbuffers = savedDepth;
  FreeDrawBuffer();
  // Four bytes per pixel: a 640 by 360 video needs 921600 bytes. The old surface is not freed
  // here; that is up to the caller.
  g_draw.buffer = CreateBuffer(width * height * 4, eBuffer_Format_Fixed, 1);
}

// Surfaces go out as references, so "no surface" is a surface reference with index -1, not a plain
// number.
void AnswerDraw(RValue& result, double ready, double surface) {
  RefDynamicArrayOfRValue* array = NewResultArray(result);
  RValue value;
  RValue_SetReal(&value, ready);
  WriteArrayElement(array, 0, &value);
  RValue_SetRef(&value, REFTYPE_SURFACE, int(surface));
  WriteArrayElement(array, 1, &value);
  RValue_SetRef(&value, REFTYPE_SURFACE, -1);
  WriteArrayElement(array, 2, &value);
}

}  // namespace

void VideoBuiltins_Reset() { g_draw = DrawTarget(); }

void F_VideoOpen(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  const char* name = QJGetString(arguments, 0);
  std::string bundled;
  // A name that is not found in the bundle is passed to the player unchanged.
  QJVideoOpen(LoadSave::TryGetBundleFilePath(name, bundled) ? bundled.c_str() : name);
}

void F_VideoDraw(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, 0);
  // In status 3 no new frame is fetched: the surface of an earlier draw is answered again, or -1
  // if it no longer exists.
  if (QJVideoGetStatus() == 3) {
    AnswerDraw(result, QJVideoReady(), GR_Surface_Exists(int(g_draw.surface)) ? g_draw.surface : -1);
    return;
  }
  if (QJVideoReady() != 0) {
    FreeDrawTarget();
    AnswerDraw(result, QJVideoReady(), -1);
    return;
  }
  // Recording the size as 1 by 1 makes the test below see a difference, so a lost surface is
  // rebuilt at the video's size in this same call.
  if (!GR_Surface_Exists(int(g_draw.surface))) {
    g_draw.width = g_draw.height = 1;
    MakeDrawTarget(1, 1, true);
  }
  const double width = QJVideoW(), height = QJVideoH();
  // A size of 0 keeps the present target.
  if (width != 0 && height != 0 && (width != g_draw.width || height != g_draw.height)) {
    g_draw.width = width;
    g_draw.height = height;
    if (GR_Surface_Exists(int(g_draw.surface))) GR_Surface_Free(int(g_draw.surface), true);
    MakeDrawTarget(int(width), int(height), false);
  }
  IBuffer* buffer = GetIBuffer(int(g_draw.buffer));
  const int drawn =
      buffer == nullptr ? 0 : QJVideoDraw(buffer->Data(), int(g_draw.width), int(g_draw.height));
  // No buffer and no frame drawn are answered alike, with -1 for both ready and surface; the
  // target is kept for the next call.
  if (drawn == 0) {
    AnswerDraw(result, -1, -1);
    return;
  }
  BufferSurface surface = {
      GR_Surface_Get_Texture(int(g_draw.surface)), GR_Surface_Get_Texture_Depth(int(g_draw.surface)),
      GR_Surface_Get_Width(int(g_draw.surface)), GR_Surface_Get_Height(int(g_draw.surface))};
  buffer->SetSurface(surface, 0);
  AnswerDraw(result, QJVideoReady(), g_draw.surface);
}

void F_VideoClose(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, 0);
  QJVideoClose();
}

void F_VideoSetVolume(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  QJVideoSetVolume(QJGetReal(arguments, 0));
}

void F_VideoPause(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, 0);
  QJVideoPause();
}

void F_VideoResume(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, 0);
  QJVideoResume();
}

void F_VideoEnableLoop(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  QJVideoEnableLoop(QJGetReal(arguments, 0));
}

void F_VideoSeekTo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  SetRealResult(result, 0);
  QJVideoSeekTo(QJGetReal(arguments, 0));
}

void F_VideoGetDuration(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoGetDuration());
}
void F_VideoGetPosition(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoGetPosition());
}
void F_VideoGetStatus(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoGetStatus());
}
void F_VideoGetFormat(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoGetFormat());
}
void F_VideoIsLooping(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoIsLooping());
}
void F_VideoGetVolume(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, QJVideoGetVolume());
}
