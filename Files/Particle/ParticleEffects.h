// The twelve built-in effects (explosion, ring, ellipse, firework, smoke,
// smoke up, star, spark, flare, cloud, rain, snow), each in three sizes,
// made with one call. They run on ordinary systems: two shared persistent
// systems drawn below (depth 50) and above (depth -15000) the instances, or
// one non-persistent system per layer, and on 35 types kept here. Every call
// sets its types anew, scaled by the game's speed factor, and creates the
// effect's particles at once. Main thread only.
#pragma once

#include <cstdint>

class CLayer;

// The effect kinds (other values do nothing) and sizes (any other size is medium).
enum : int {
  kEffectExplosion = 0,
  kEffectRing,
  kEffectEllipse,
  kEffectFirework,
  kEffectSmoke,
  kEffectSmokeUp,
  kEffectStar,
  kEffectSpark,
  kEffectFlare,
  kEffectCloud,
  kEffectRain,
  kEffectSnow,
};
enum : int { kEffectSmall = 0, kEffectMedium = 1, kEffectLarge = 2 };

constexpr int kEffectTypeCount = 35;

// Makes the shared systems that do not exist, then the 35 types when they
// are not made.
void Eff_Check_Systems();
// Eff_Check_Systems, then the kind's particles into the system.
void Effect_Create(int system, int kind, float x, float y, int size, uint32_t colour);
void Effect_CreateBelow(int kind, float x, float y, int size, uint32_t colour);
void Effect_CreateAbove(int kind, float x, float y, int size, uint32_t colour);
// Into the layer's effect system, made on the layer (not persistent) when it
// does not name an existing system.
void Effect_CreateOnLayer(CLayer* layer, int kind, float x, float y, int size, uint32_t colour);
// Into the effect system of the dynamic layer of exactly that depth in the
// layer functions' target room, made when missing.
void Effect_CreateAtDepth(int depth, int kind, float x, float y, int size, uint32_t colour);
// The particles of the two shared systems go; layer systems keep theirs.
void Effect_Clear();

// The shared systems' handles (-1 until made) and the type handles in
// creation order (-1 until made).
int Effect_SystemBelow();
int Effect_SystemAbove();
int Effect_Type(int i);
// Forgets the shared systems (tests, exit).
void Effect_Reset();
