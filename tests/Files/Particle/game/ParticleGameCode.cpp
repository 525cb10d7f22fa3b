// The particle game's compiled code. The first room's code makes two systems
// on its layer "Fx": a persistent one streaming a particle a step that lives
// 30 steps and moves 2 pixels a step to the right, and one that ends with the
// room. The probe reports them in the step event of step 61 (after 60
// particle phases) and goes to the second room, whose code reports them
// again and ends the game.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"
#include "Files/Runner/CompiledGameCode.h"
#include "Files/Surface/Surface.h"
#include "tests/Files/Particle/game/ParticleGame.h"

namespace {

using namespace particle_game;

int s_step = 0;
int s_kept = -1;
int s_other = -1;

QJBuiltin s_roomGoto("room_goto");
QJBuiltin s_gameEnd("game_end");
QJBuiltin s_effectAbove("effect_create_above");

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

// The application surface as 0xAABBGGRR words, row by row; empty when it
// cannot be read.
std::vector<uint32_t> ReadSurface() {
  std::vector<uint32_t> pixels;
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, kDrawWidth, kDrawHeight);
  if (bitmap == nullptr) return pixels;
  pixels.resize(size_t(kDrawWidth) * kDrawHeight);
  int stride = 0;
  const auto* base = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  for (int y = 0; y < kDrawHeight; ++y)
    std::memcpy(&pixels[size_t(y) * kDrawWidth], base + size_t(y) * size_t(stride), size_t(kDrawWidth) * 4);
  bitmap->UnlockBits();
  delete bitmap;
  return pixels;
}

uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
  return pixels[size_t(y) * kDrawWidth + size_t(x)];
}

int s_drawStep = 0;
std::vector<uint32_t> s_before;

// In the Draw GUI event, when the application surface holds the frame: the
// first reads what the first step drew and makes the effect; the second
// reads the next frame: whether pixels near the effect are plainly green,
// and how many farther away changed.
void DrawProbeGui(CInstance* self, CInstance* other) {
  QJStackFrame frame("DrawProbeGui");
  ++s_drawStep;
  if (s_drawStep == 1) {
    s_before = ReadSurface();
    if (s_before.empty()) {
      std::printf("%sno surface\n", kPrefix);
    } else {
      std::printf("%selement: centre %08x right %08x\n", kPrefix, At(s_before, kElementX, kElementY),
                  At(s_before, kElementX + 25, kElementY));
    }
    RValue result;
    RValue_SetUndefined(&result);
    QJRValue kind(0.0), x{double(kEffectX)}, y{double(kEffectY)}, size(2.0), colour{double(0x00FF00)};
    s_effectAbove.Call(self, other, result, {&kind, &x, &y, &size, &colour});
    FREE_RValue(&result);
  } else if (s_drawStep == 2) {
    const std::vector<uint32_t> after = ReadSurface();
    int green = 0, changedFar = 0;
    if (!after.empty() && after.size() == s_before.size()) {
      for (int y = 0; y < kDrawHeight; ++y)
        for (int x = 0; x < kDrawWidth; ++x) {
          const uint32_t p = At(after, x, y);
          const int r = int(p & 0xFF), g = int(p >> 8 & 0xFF), b = int(p >> 16 & 0xFF);
          const int dx = x - kEffectX, dy = y - kEffectY;
          const bool near = dx * dx + dy * dy <= 40 * 40;
          if (near && g >= r + 64 && g >= b + 64) ++green;
          if (!near && (p & 0xFFFFFF) != (At(s_before, x, y) & 0xFFFFFF)) ++changedFar;
        }
    }
    std::printf("%seffect: green near %s changed far %d\n", kPrefix, green > 0 ? "yes" : "no", changedFar);
    std::fflush(stdout);
    Call(s_gameEnd, self, other, 0);
  }
  std::fflush(stdout);
}

void SecondRoomCode(CInstance* self, CInstance* other) {
  QJStackFrame frame("SecondRoomCode");
  Report("second room");
  Call(s_gameEnd, self, other, 0);
}

}  // namespace

EVENT_GAME_CODE_TABLES(CompiledEvent(kCodeNames[kProbeStep], ProbeStep),
                       CompiledEvent(kCodeNames[kFirstRoomCode], FirstRoomCode),
                       CompiledEvent(kCodeNames[kSecondRoomCode], SecondRoomCode),
                       CompiledEvent(kCodeNames[kDrawProbeGui], DrawProbeGui));
static_assert(g_KZLFuncCount == kCodeCount, "one compiled function per code record");
