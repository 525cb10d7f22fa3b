// The particle game's compiled code. The first room's code makes two systems
// on its layer "Fx": a persistent one streaming a particle a step that lives
// 30 steps and moves 2 pixels a step to the right, and one that ends with the
// room. The probe reports them in the step event of step 61 (after 60
// particle phases) and goes to the second room, whose code reports them
// again and ends the game.
#include <cstdio>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"
#include "Files/Runner/CompiledGameCode.h"
#include "tests/Files/Particle/game/ParticleGame.h"

namespace {

using namespace particle_game;

int s_step = 0;
int s_kept = -1;
int s_other = -1;

QJBuiltin s_roomGoto("room_goto");
QJBuiltin s_gameEnd("game_end");

void Call(QJBuiltin& builtin, CInstance* self, CInstance* other, double argument) {
  RValue result;
  RValue_SetUndefined(&result);
  QJRValue value(argument);
  builtin.Call(self, other, result, {&value});
  FREE_RValue(&result);
}

// "<what>: layer <name> depth <d> count <n> oldest <dx> other <exists>"
void Report(const char* what) {
  CLayer* layer = CLayerManager::GetLayerFromID(Run_Room, ParticleSystem_GetLayer(s_kept));
  const RParticleSystem* kept = ParticleSystem_Get(s_kept);
  const SEmitter* emitter = kept != nullptr && kept->emitterCount > 0 ? kept->emitters[0] : nullptr;
  const float oldest =
      emitter != nullptr && emitter->array.live > 0 ? emitter->array.particles[0].x - kEmitterX : -1;
  std::printf("%s%s: layer %s depth %d count %d oldest %g other %d\n", kPrefix, what,
              layer != nullptr && layer->m_pName != nullptr ? layer->m_pName : "none",
              layer != nullptr ? layer->m_depth : -1, ParticleSystem_Particles_Count(s_kept), double(oldest),
              int(ParticleSystem_Exists(s_other)));
  std::fflush(stdout);
}

void ProbeStep(CInstance* self, CInstance* other) {
  QJStackFrame frame("ProbeStep");
  if (++s_step != kReportStep) return;
  Report("before room_goto");
  Call(s_roomGoto, self, other, 1);
}

void FirstRoomCode(CInstance*, CInstance*) {
  QJStackFrame frame("FirstRoomCode");
  CLayer* fx = CLayerManager::GetLayerFromName(Run_Room, "Fx");
  if (fx == nullptr) return;
  s_kept = ParticleSystem_Create(fx->m_id, true);
  s_other = ParticleSystem_Create(fx->m_id, false);
  const int type = ParticleType_Create();
  ParticleType_Life(type, 30, 30);
  ParticleType_Speed(type, 2, 2, 0, 0);
  ParticleType_Direction(type, 0, 0, 0, 0);
  const int emitter = ParticleSystem_Emitter_Create(s_kept);
  ParticleSystem_Emitter_Region(s_kept, emitter, kEmitterX, kEmitterX, kEmitterY, kEmitterY,
                                kEmitterShapeRectangle, kEmitterDistributionLinear);
  ParticleSystem_Emitter_Stream(s_kept, emitter, type, 1);
  Report("room start");
}

void SecondRoomCode(CInstance* self, CInstance* other) {
  QJStackFrame frame("SecondRoomCode");
  Report("second room");
  Call(s_gameEnd, self, other, 0);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
                       CompiledEvent(kCodeNames[kFirstRoomCode], FirstRoomCode),
                       CompiledEvent(kCodeNames[kSecondRoomCode], SecondRoomCode));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
