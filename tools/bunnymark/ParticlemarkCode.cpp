// The particle benchmark's compiled code: the controller makes one particle
// system with an emitter over the whole room, bursts the particles in its
// Create event and times the frames (FrameTimes.h). The particles live
// longer than the run, drift slowly and are drawn by the system itself.
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tools/bunnymark/FrameTimes.h"
#include "tools/bunnymark/ParticlemarkGame.h"

namespace {

using namespace particlemark;

// Read once in Create, then repeated by each begin step for the report line.
int s_particles = 0;
bool s_screenshot = false;
bunnymark::FrameTimes s_times;

QJBuiltin s_screenSave("screen_save");
QJBuiltin s_randomSetSeed("random_set_seed");
QJBuiltin s_systemCreate("part_system_create");
QJBuiltin s_typeCreate("part_type_create");
QJBuiltin s_typeShape("part_type_shape");
QJBuiltin s_typeSize("part_type_size");
QJBuiltin s_typeLife("part_type_life");
QJBuiltin s_typeSpeed("part_type_speed");
QJBuiltin s_typeDirection("part_type_direction");
QJBuiltin s_emitterCreate("part_emitter_create");
QJBuiltin s_emitterRegion("part_emitter_region");
QJBuiltin s_emitterBurst("part_emitter_burst");
QJMemberName s_x("x");
QJMemberName s_y("y");
QJMemberName s_imageIndex("image_index");
QJMemberName s_imageSpeed("image_speed");

double Member(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()).asReal(); }

// Returns the whole value rather than a number, because the system, type and emitter handles go
// back unchanged into later calls.
QJRValue Call(QJBuiltin& builtin, CInstance* self, CInstance* other,
              std::initializer_list<RValue*> arguments) {
  QJRValue result;
  builtin.Call(self, other, result, arguments);
  return result;
}

// Unpacks the settings that Room in ParticlemarkData.cpp stored in the placement: x is the frames
// to skip, y the frames to measure, image_speed the particle count and a non-zero image_index asks
// for a screenshot. Both sides must change together.
void BenchCreate(CInstance* self, CInstance* other) {
  QJStackFrame frame("ParticlesCreate");
  s_particles = int(Member(self, s_imageSpeed));
  s_screenshot = Member(self, s_imageIndex) != 0;
  s_times.Start(self, other, int(Member(self, s_x)), int(Member(self, s_y)));
  // The count has been read by now; left in place, it would go on serving as the controller's
  // animation speed.
  QJMemberSet(AsObject(self), s_imageSpeed.Id(), QJRValue(0.0));
  QJRValue seed{double(kSeed)};
  // Seeded before the burst, so that the random positions, speeds and directions are drawn from
  // the same start in each run.
  Call(s_randomSetSeed, self, other, {&seed});

  QJRValue system = Call(s_systemCreate, self, other, {});
  QJRValue type = Call(s_typeCreate, self, other, {});
  QJRValue shape{double(kShape)}, scale(kScale), life(kLife), minSpeed(kMinSpeed), maxSpeed(kMaxSpeed);
  QJRValue zero(0.0), fullTurn(360.0), width{double(kRoomWidth)}, height{double(kRoomHeight)};
  Call(s_typeShape, self, other, {&type, &shape});
  // Minimum and maximum are the same value here and for the life below, so particles differ in
  // position, speed and direction but not in size or lifetime.
  Call(s_typeSize, self, other, {&type, &scale, &scale, &zero, &zero});
  Call(s_typeLife, self, other, {&type, &life, &life});
  Call(s_typeSpeed, self, other, {&type, &minSpeed, &maxSpeed, &zero, &zero});
  Call(s_typeDirection, self, other, {&type, &zero, &fullTurn, &zero, &zero});
  QJRValue emitter = Call(s_emitterCreate, self, other, {&system});
  // ps_shape_rectangle and ps_distr_linear (both 0): evenly over the room.
  Call(s_emitterRegion, self, other, {&system, &emitter, &zero, &width, &zero, &height, &zero, &zero});
  QJRValue count{double(s_particles)};
  // The only burst: the handles made above are needed here alone and aren't kept.
  Call(s_emitterBurst, self, other, {&system, &emitter, &type, &count});
}

// The call that records the last measured time also prints the "particles=" line and ends the
// game.
void BenchBeginStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ParticlesBeginStep");
  s_times.BeginStep(self, other, "particles", s_particles);
}

// Frame() counts begun frames, so it equals LastFrame() while the last measured frame is drawn.
// With 30 skipped and 300 measured that is the 330th frame; the 331st begin step then reports and
// ends the game, so one shot is taken.
void BenchGuiEnd(CInstance* self, CInstance* other) {
  QJStackFrame frame("ParticlesGuiEnd");
  if (!s_screenshot || s_times.Frame() != s_times.LastFrame()) return;
  QJRValue name(kShotName);
  Call(s_screenSave, self, other, {&name});
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kBenchCreate], BenchCreate),
                       CompiledEvent(kCodeNames[kBenchBeginStep], BenchBeginStep),
                       CompiledEvent(kCodeNames[kBenchGuiEnd], BenchGuiEnd));
// Stops the build when a code index is added without a function in the table above, or the
// reverse.
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
