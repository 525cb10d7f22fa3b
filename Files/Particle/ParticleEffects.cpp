/*
 * Turns one call naming an effect, a size and a colour into particle type settings and freshly
 * created particles. Effect_Create is the common path: it makes sure the shared systems and types
 * exist, reads the speed factor and hands over to one helper per family of effects, which sets its
 * types and then creates particles of them. The other creating calls differ in how they choose the
 * system: a shared one, or one kept on a layer. Handles live in a single static state, which
 * Eff_Check_Systems must fill before a helper indexes it.
 */
#include "Files/Particle/ParticleEffects.h"

#include <cmath>

#include "Files/Base/QJRandom.h"
#include "Files/Instance/Room.h"
#include "Files/Option/Option.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"

namespace {

// Where each kind's types start in the table of 35.
enum : int {
  // Explosions take two entries per size, ring to cloud one per size, rain and snow one each: 6 +
  // 9 * 3 + 2 = 35. The offsets must stay in step with kEffectTypeCount, which sizes the table.
  kExplosionTypes = 0,  // 6: main and core per size
  kRingTypes = 6,
  kEllipseTypes = 9,
  kFireworkTypes = 12,
  kSmokeTypes = 15,
  kSmokeUpTypes = 18,
  kStarTypes = 21,
  kSparkTypes = 24,
  kFlareTypes = 27,
  kCloudTypes = 30,
  kRainType = 33,
  kSnowType = 34,
};

struct EffectState {
  int below = -1, above = -1;
  int types[kEffectTypeCount] = {};
};

EffectState& Effects() {
  static EffectState state;
  return state;
}

// Keeps the result within 0 to 2, so the helpers can index their per-size tables without a check;
// a size of 7 gives 1.
int SizeIndex(int size) { return size == kEffectSmall ? 0 : size == kEffectLarge ? 2 : 1; }

// Lives are steps: scaled by the speed factor, rounded to nearest (ties to even).
int Steps(double steps, float e) {
  // At factor 2, 15 steps become 7.5 and round to 8, while 25 become 12.5 and round to 12.
  const double scaled = std::nearbyint(steps / double(e));
  // Written as a negated comparison so that NaN, which 0 steps over a factor of 0 would give, also
  // leaves here and never reaches the cast to int.
  if (!(scaled > -2147483648.0)) return INT32_MIN;
  if (scaled >= 2147483647.0) return INT32_MAX;
  return int(scaled);
}

void Life(int type, double min, double max, float e) {
  ParticleType_Life(type, Steps(min, e), Steps(max, e));
}
void FullTurn(int type) { ParticleType_Orientation(type, 0, 360, 0, 0, false); }

// Layer -1 and true make a persistent system tied to no layer, unlike the ones LayerEffectSystem
// makes.
int MakeSystem(int depth) {
  const int handle = ParticleSystem_Create(-1, true);
  ParticleSystem_Depth(handle, float(depth));
  return handle;
}

// Two types make one explosion: 20 coloured main particles flying apart while slowing down, and a
// single core of colour 0 that stays in place and grows twice as fast. Large uses table entries 4
// and 5.
void Explosion(int system, float x, float y, int s, uint32_t colour, float e) {
  static const float kSize[3] = {0.1f, 0.3f, 0.4f};
  static const float kMainGrowth[3] = {0.05f, 0.1f, 0.2f};
  static const float kCoreGrowth[3] = {0.1f, 0.2f, 0.4f};
  static const float kSpeed[3] = {2, 4, 7};
  static const float kSlowing[3] = {-0.1f, -0.18f, -0.2f};
  static const int kLife[3][2] = {{10, 15}, {12, 17}, {15, 20}};
  const int main = Effects().types[kExplosionTypes + 2 * s];
  const int core = Effects().types[kExplosionTypes + 2 * s + 1];
  ParticleType_Shape(main, 10);
  FullTurn(main);
  ParticleType_Direction(main, 0, 360, 0, 0);
  ParticleType_Alpha2(main, 0.6f, 0);
  ParticleType_Size(main, kSize[s], kSize[s], kMainGrowth[s] * e, 0);
  ParticleType_Speed(main, kSpeed[s] * e, kSpeed[s] * e, kSlowing[s] * e, 0);
  Life(main, kLife[s][0], kLife[s][1], e);
  ParticleType_Shape(core, 10);
  FullTurn(core);
  ParticleType_Alpha2(core, 0.8f, 0);
  // Growth applies per step and the life is divided by the factor, so growth is multiplied by it.
  // At factor 1 the small core grows 0.1 a step for 15 steps, to 1.6; at factor 2 it grows 0.2 for
  // 8 steps, to 1.7.
  ParticleType_Size(core, kSize[s], kSize[s], kCoreGrowth[s] * e, 0);
  Life(core, kLife[s][1], kLife[s][1], e);
  ParticleSystem_Particles_Create_Color(system, x, y, main, colour, 20);
  ParticleSystem_Particles_Create_Color(system, x, y, core, 0, 1);
}

// One particle that starts at size 0 and is seen through growth alone: a small ring living 12
// steps reaches 12 * 0.15 = 1.8. The ellipse is the same shape at half height with a faster
// growth.
void RingOrEllipse(int system, float x, float y, int s, uint32_t colour, float e, bool ellipse) {
  static const float kRingGrowth[3] = {0.15f, 0.25f, 0.4f};
  static const float kEllipseGrowth[3] = {0.2f, 0.35f, 0.6f};
  static const int kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
  const int type = Effects().types[(ellipse ? kEllipseTypes : kRingTypes) + s];
  ParticleType_Shape(type, 6);
  ParticleType_Alpha2(type, 1, 0);
  ParticleType_Size(type, 0, 0, (ellipse ? kEllipseGrowth : kRingGrowth)[s] * e, 0);
  if (ellipse) ParticleType_Scale(type, 1, 0.5f);
  Life(type, kLife[s][0], kLife[s][1], e);
  ParticleSystem_Particles_Create_Color(system, x, y, type, colour, 1);
}

void Firework(int system, float x, float y, int s, uint32_t colour, float e) {
  static const float kSpeedMax[3] = {3, 6, 8};
  static const int kLife[3][2] = {{15, 25}, {20, 30}, {30, 40}};
  static const float kGravity[3] = {0.1f, 0.15f, 0.17f};
  static const int kCount[3] = {75, 150, 250};
  const int type = Effects().types[kFireworkTypes + 1];
  ParticleType_Shape(type, 8);
  ParticleType_Size(type, 0.1f, 0.2f, 0, 0);
  ParticleType_Direction(type, 0, 360, 0, 0);
  ParticleType_Alpha2(type, 1, 0.4f);
  ParticleType_Speed(type, 0.5f * e, kSpeedMax[s] * e, 0, 0);
  Life(type, kLife[s][0], kLife[s][1], e);
  // Direction 270 pulls the particles down, bending their evenly spread flight into falling arcs.
  ParticleType_Gravity(type, kGravity[s] * e, 270);
  ParticleSystem_Particles_Create_Color(system, x, y, type, colour, kCount[s]);
}

void Smoke(int system, float x, float y, int s, uint32_t colour, float e, bool up) {
  static const float kSize[3][2] = {{0.2f, 0.4f}, {0.4f, 0.7f}, {0.4f, 1.0f}};
  static const int kLife[3] = {25, 30, 50};
  static const int kSpread[3] = {5, 15, 30};
  static const int kCount[3] = {6, 11, 16};
  static const float kSpeed[3][2] = {{3, 4}, {5, 6}, {6, 7}};
  const int type = Effects().types[(up ? kSmokeUpTypes : kSmokeTypes) + s];
  ParticleType_Shape(type, 10);
  ParticleType_Size(type, kSize[s][0], kSize[s][1], -0.01f * e, 0);
  ParticleType_Alpha2(type, 0.4f, 0);
  Life(type, kLife[s], kLife[s], e);
  // Plain smoke gets no speed and stays where it is made; only the rising kind is given a
  // direction and a speed.
  if (up) {
    ParticleType_Direction(type, 90, 90, 0, 0);
    ParticleType_Speed(type, kSpeed[s][0] * e, kSpeed[s][1] * e, 0, 0);
  }
  const int o = kSpread[s];
  // Created one by one because each particle has its own place: x - o plus a draw of QJRandom(2 *
  // o), so a small puff starts from x - 5 and adds QJRandom(10).
  for (int i = 0; i < kCount[s]; ++i) {
    const float r1 = float(QJRandom(2 * o));
    const float r2 = float(QJRandom(2 * o));
    ParticleSystem_Particles_Create_Color(system, x - float(o) + r1, y - float(o) + r2, type, colour, 1);
  }
}

void StarSparkOrFlare(int system, float x, float y, int s, uint32_t colour, float e, int kind) {
  static const float kSize[3] = {0.4f, 0.75f, 1.2f};
  static const float kShrink[3] = {-0.02f, -0.03f, -0.04f};
  static const int kLife[3] = {20, 25, 30};
  const int first = kind == kEffectStar ? kStarTypes : kind == kEffectSpark ? kSparkTypes : kFlareTypes;
  const int type = Effects().types[first + s];
  ParticleType_Shape(type, kind == kEffectStar ? 4 : kind == kEffectSpark ? 9 : 8);
  FullTurn(type);
  // The small star is set from 0.4 down to 0.3.
  const float max = kind == kEffectStar && s == 0 ? 0.3f : kSize[s];
  // The shrink uses up the size within the life: 0.4 - 20 * 0.02, 0.75 - 25 * 0.03 and 1.2 - 30 *
  // 0.04 all come to 0. Change size, shrink and life together, or the particle vanishes early or
  // pops out while still visible.
  ParticleType_Size(type, kSize[s], max, kShrink[s] * e, 0);
  Life(type, kLife[s], kLife[s], e);
  ParticleSystem_Particles_Create_Color(system, x, y, type, colour, 1);
}

void Cloud(int system, float x, float y, int s, uint32_t colour, float e) {
  static const float kSize[3] = {2, 4, 8};
  const int type = Effects().types[kCloudTypes + s];
  ParticleType_Shape(type, 10);
  ParticleType_Scale(type, 1, 0.5f);
  // Fades in from nothing to 0.3 and out again, so the motionless cloud neither appears nor ends
  // abruptly.
  ParticleType_Alpha3(type, 0, 0.3f, 0);
  Life(type, 100, 100, e);
  ParticleType_Size(type, kSize[s], kSize[s], 0, 0);
  ParticleSystem_Particles_Create_Color(system, x, y, type, colour, 1);
}

// Rain and snow fall over the whole room from just above it.
void Weather(int system, int s, uint32_t colour, float e, bool snow) {
  // The life and the places below derive from the room's size, so without a running room nothing
  // is made.
  if (Run_Room == nullptr) return;
  const double w = Run_Room->m_width, h = Run_Room->m_height;
  const int type = Effects().types[snow ? kSnowType : kRainType];
  if (snow) {
    ParticleType_Shape(type, 13);
    ParticleType_Size(type, 0.1f, 0.25f, 0, 0);
    ParticleType_Alpha1(type, 0.6f);
    FullTurn(type);
    ParticleType_Speed(type, 2.5f * e, 3 * e, 0, 0);
    ParticleType_Direction(type, 240, 300, 0, 20);
    Life(type, h * 0.5, h * 0.5, e);
  } else {
    ParticleType_Shape(type, 3);
    ParticleType_Size(type, 0.2f, 0.3f, 0, 0);
    ParticleType_Orientation(type, 0, 0, 0, 0, true);
    ParticleType_Speed(type, 7 * e, 7 * e, 0, 0);
    ParticleType_Direction(type, 260, 260, 0, 0);
    ParticleType_Alpha1(type, 0.4f);
    // Long enough to cross the room: at height 768 and factor 1 the life is 154 steps, and 154 * 7
    // = 1078 pixels of nearly vertical fall. Speed is multiplied by the factor and life divided by
    // it, so the distance holds.
    Life(type, h * 0.2, h * 0.2, e);
  }
  static const int kRain[3] = {2, 5, 9};
  static const int kSnow[3] = {1, 3, 7};
  const int count = (snow ? kSnow : kRain)[s];
  for (int i = 0; i < count; ++i) {
    // Spread over 1.2 room widths since the particles drift sideways. In a room 1000 wide, rain
    // starts between 0 and 1200 and snow between -60 and 1140.
    const double px = fQJRandom(1) * 1.2 * w - (snow ? 60 : 0);
    const double py = -30 + fQJRandom(20);
    ParticleSystem_Particles_Create_Color(system, float(px), float(py), type, colour, 1);
  }
}

// The handle stays on the layer and is checked on each use, so a system destroyed meanwhile is
// replaced.
int LayerEffectSystem(CLayer* layer) {
  if (!ParticleSystem_Exists(layer->m_effectSystem))
    layer->m_effectSystem = ParticleSystem_Create(layer->m_id, false);
  return layer->m_effectSystem;
}

}  // namespace

void Eff_Check_Systems() {
  EffectState& state = Effects();
  if (!ParticleSystem_Exists(state.below)) state.below = MakeSystem(50);
  if (!ParticleSystem_Exists(state.above)) state.above = MakeSystem(-15000);
  // The flag is kept with the particle types, not in this state; while it is set, the handles in
  // the table are taken as valid.
  if (ParticleType_BuiltinEffectTypesMade()) return;
  for (int& type : state.types) type = ParticleType_Create();
  ParticleType_SetBuiltinEffectTypesMade(true);
}

void Effect_Create(int system, int kind, float x, float y, int size, uint32_t colour) {
  Eff_Check_Systems();
  const int s = SizeIndex(size);
  // Read on each call, so a changed game speed shows in the next effect.
  const float e = Speed_Factor();
  switch (kind) {
    case kEffectExplosion:
      Explosion(system, x, y, s, colour, e);
      break;
    case kEffectRing:
    case kEffectEllipse:
      RingOrEllipse(system, x, y, s, colour, e, kind == kEffectEllipse);
      break;
    case kEffectFirework:
      Firework(system, x, y, s, colour, e);
      break;
    case kEffectSmoke:
    case kEffectSmokeUp:
      Smoke(system, x, y, s, colour, e, kind == kEffectSmokeUp);
      break;
    case kEffectStar:
    case kEffectSpark:
    case kEffectFlare:
      StarSparkOrFlare(system, x, y, s, colour, e, kind);
      break;
    case kEffectCloud:
      Cloud(system, x, y, s, colour, e);
      break;
    case kEffectRain:
    case kEffectSnow:
      Weather(system, s, colour, e, kind == kEffectSnow);
      break;
    default:
      break;
  }
}

void Effect_CreateBelow(int kind, float x, float y, int size, uint32_t colour) {
  // Needed although Effect_Create checks too: the handle is read as an argument before that check
  // runs, and would still be -1 on the first call.
  Eff_Check_Systems();
  Effect_Create(Effects().below, kind, x, y, size, colour);
}

void Effect_CreateAbove(int kind, float x, float y, int size, uint32_t colour) {
  Eff_Check_Systems();
  Effect_Create(Effects().above, kind, x, y, size, colour);
}

void Effect_CreateOnLayer(CLayer* layer, int kind, float x, float y, int size, uint32_t colour) {
  if (layer == nullptr) return;
  Effect_Create(LayerEffectSystem(layer), kind, x, y, size, colour);
}

void Effect_CreateAtDepth(int depth, int kind, float x, float y, int size, uint32_t colour) {
  CRoom* room = CLayerManager::GetTargetRoomObj();
  if (room == nullptr) return;
  CLayer* layer = CLayerManager::GetLayerWithDepth(room, depth, true);
  // A null result here is harmless, since Effect_CreateOnLayer ignores a null layer.
  if (layer == nullptr) layer = CLayerManager::AddDynamicLayer(room, depth);
  Effect_CreateOnLayer(layer, kind, x, y, size, colour);
}

void Effect_Clear() {
  ParticleSystem_Particles_Clear(Effects().below);
  ParticleSystem_Particles_Clear(Effects().above);
}

int Effect_SystemBelow() { return Effects().below; }
int Effect_SystemAbove() { return Effects().above; }
int Effect_Type(int i) {
  if (i < 0 || i >= kEffectTypeCount || !ParticleType_BuiltinEffectTypesMade()) return -1;
  return Effects().types[i];
}

void Effect_Reset() { Effects() = EffectState(); }
