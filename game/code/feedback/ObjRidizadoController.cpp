// obj_ridizado_controller: the ring of the last seconds of play that the
// feedback form sends. Three times a second of game time (not while any
// pause, popup or the form itself is open) it copies the application surface,
// scaled to a third, into the slot count_frame names; once the ring has
// wrapped, count_frame is also the oldest frame. F opens the form.
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kRingFrames = 50;
constexpr double kRingDivisor = 3;
constexpr double kRingPlaceholderSize = 10;
constexpr double kRingBlack = 0;

QJBuiltin s_ringGameGetSpeed("game_get_speed");
QJBuiltin s_ringAlarmSet("alarm_set");
QJBuiltin s_ringSurfaceCreate("surface_create");
QJBuiltin s_ringSurfaceExists("surface_exists");
QJBuiltin s_ringSurfaceFree("surface_free");
QJBuiltin s_ringSurfaceWidth("surface_get_width");
QJBuiltin s_ringSurfaceHeight("surface_get_height");
QJBuiltin s_ringSetTarget("surface_set_target");
QJBuiltin s_ringResetTarget("surface_reset_target");
QJBuiltin s_ringDrawClear("draw_clear");
QJBuiltin s_ringDrawSurfaceExt("draw_surface_ext");
QJBuiltinVariable s_ringFps("fps");
QJBuiltinVariable s_ringFpsReal("fps_real");
QJBuiltinVariable s_ringApplicationSurface("application_surface");

QJMemberName s_ringSurfaces("array_surfaces");
QJMemberName s_ringMaxFrames("max_frames");
QJMemberName s_ringCount("count_frame");
QJMemberName s_ringDivisor("resolucao_print");
QJMemberName s_ringGetFps("get_fps");
QJMemberName s_ringGetFpsReal("get_fps_real");
QJMemberName s_ringCreateSurfaces("create_surfaces");
QJMemberName s_ringInPauseAny("in_pause_any");
QJMemberName s_ringStartQuibb("ridizado_start_quibb");

QJRValue RingGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void RingSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

void RingArm(CInstance* self, CInstance* other, double divisor) {
  QJRValue zero(0.0);
  QJRValue steps(Call(s_ringGameGetSpeed, self, other, {&zero}).asReal() / divisor);
  Call(s_ringAlarmSet, self, other, {&zero, &steps});
}

void RingSampleFps(CInstance* self) {
  RingSet(self, s_ringGetFps, s_ringFps.Get(self));
  RingSet(self, s_ringGetFpsReal, s_ringFpsReal.Get(self));
}

struct RingSize {
  double width, height;
};
RingSize RingCaptureSize(CInstance* self, CInstance* other) {
  QJRValue surface = s_ringApplicationSurface.Get(self);
  const double divisor = RingGet(self, s_ringDivisor).asReal();
  return {std::floor(Call(s_ringSurfaceWidth, self, other, {&surface}).asReal() / divisor),
          std::floor(Call(s_ringSurfaceHeight, self, other, {&surface}).asReal() / divisor)};
}

bool RingExists(CInstance* self, CInstance* other, const RValue& surface) {
  QJRValue id(surface);
  return Call(s_ringSurfaceExists, self, other, {&id}).asBool();
}

QJRValue RingSlot(CInstance* self, int slot) {
  const QJRValue ring = RingGet(self, s_ringSurfaces);
  if (slot < 0 || slot >= Length(ring)) return QJRValue(-1.0);
  return QJRValue(ring.pRefArray->m_Array[slot]);
}

// create_surfaces, bound to the controller: a new ring at the capture size.
// New surfaces start black: an uncleared one holds whatever the memory held,
// and a slot not yet captured would upload it.
RValue& RingCreateSurfaces(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_ridizado_controller create_surfaces", 1);
  DebugLine(self, other, "obj_ridizado_controller >> reset surfaces gif");
  const RingSize size = RingCaptureSize(self, other);
  const int frames = static_cast<int>(RingGet(self, s_ringMaxFrames).asReal());
  const QJRValue old = RingGet(self, s_ringSurfaces);
  QJRValue ring = NewArray(self, other, frames);
  for (int i = 0; i < frames; ++i) {
    if (i < Length(old) && RingExists(self, other, old.pRefArray->m_Array[i])) {
      QJRValue surface(old.pRefArray->m_Array[i]);
      Call(s_ringSurfaceFree, self, other, {&surface});
    }
    QJRValue width(size.width), height(size.height);
    QJRValue surface = Call(s_ringSurfaceCreate, self, other, {&width, &height});
    Call(s_ringSetTarget, self, other, {&surface});
    QJRValue black(kRingBlack);
    Call(s_ringDrawClear, self, other, {&black});
    Call(s_ringResetTarget, self, other);
    QJArraySet(ring, i, surface);
  }
  RingSet(self, s_ringSurfaces, ring);
  return ReturnUndefined(result);
}

void RingRebuild(CInstance* self, CInstance* other) {
  QJRValue method = RingGet(self, s_ringCreateSurfaces), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &method, nullptr);
}

}  // namespace

void kzl_Object_obj_ridizado_controller_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_controller_Create_0", 1);
  RingSampleFps(self);
  RingSet(self, s_ringCount, QJRValue(0.0));
  RingSet(self, s_ringMaxFrames, QJRValue(kRingFrames));
  RingArm(self, other, 10);
  RingSet(self, s_ringDivisor, QJRValue(kRingDivisor));
  // A placeholder of another size than any capture: the first capture builds the ring.
  QJRValue ring = NewArray(self, other, 1), side(kRingPlaceholderSize);
  QJArraySet(ring, 0, Call(s_ringSurfaceCreate, self, other, {&side, &side}));
  RingSet(self, s_ringSurfaces, ring);
  QJRValue method;
  QJSetScriptRef(&method, RingCreateSurfaces, AsObject(self));
  RingSet(self, s_ringCreateSurfaces, method);
}

// One capture. A ring whose slot 0 has another size than the capture, or
// whose slot to write is gone, is built afresh: a lost surface never
// becomes the target.
void kzl_Object_obj_ridizado_controller_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_controller_Alarm_0", 1);
  if (Global(s_ringInPauseAny).asBool()) {
    RingArm(self, other, 3);
    return;
  }
  frame.Line(2);
  RingSampleFps(self);
  const RingSize size = RingCaptureSize(self, other);
  QJRValue first = RingSlot(self, 0);
  const int count = static_cast<int>(RingGet(self, s_ringCount).asReal());
  if (!Equal(Call(s_ringSurfaceWidth, self, other, {&first}), QJRValue(size.width)) ||
      !Equal(Call(s_ringSurfaceHeight, self, other, {&first}), QJRValue(size.height)) ||
      !RingExists(self, other, RingSlot(self, count)))
    RingRebuild(self, other);
  frame.Line(5);
  QJRValue target = RingSlot(self, count), black(kRingBlack);
  Call(s_ringSetTarget, self, other, {&target});
  Call(s_ringDrawClear, self, other, {&black});
  const double scale = 1 / RingGet(self, s_ringDivisor).asReal();
  QJRValue source = s_ringApplicationSurface.Get(self), zero(0.0), by(scale), white(-1.0), opaque(1.0);
  Call(s_ringDrawSurfaceExt, self, other, {&source, &zero, &zero, &by, &by, &zero, &white, &opaque});
  Call(s_ringResetTarget, self, other);
  frame.Line(6);
  const int frames = static_cast<int>(RingGet(self, s_ringMaxFrames).asReal());
  RingSet(self, s_ringCount, QJRValue(count + 1 >= frames ? 0.0 : double(count + 1)));
  RingArm(self, other, 3);
}

// Key Press F.
void kzl_Object_obj_ridizado_controller_KeyPress_70(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_controller_KeyPress_70", 1);
  CallGlobal(self, other, s_ringStartQuibb);
}
