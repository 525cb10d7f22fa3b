// Particle types: the recipes particles are made from. A type handle is a
// slot of the type table; destroyed slots are handed out again, lowest first.
// Particles name their type by handle only and look it up every step, so a
// changed type changes its live particles from the next step on. Main thread
// only.
#pragma once

#include <cstdint>

// Colour modes: how a type chooses and changes a particle's colour.
enum ParticleColourMode : int32_t {
  kParticleColourOne = 0,    // colour[0] throughout
  kParticleColourTwo = 1,    // colour[0] to colour[1] over the life
  kParticleColourThree = 2,  // colour[0] to colour[1] to colour[2]
  kParticleColourRGB = 3,    // random red, green, blue in [min, max) each, then fixed
  kParticleColourHSV = 4,    // random hue, saturation, value in [min, max) each, then fixed
  kParticleColourMix = 5,    // a random blend of colour[0] and colour[1], then fixed
};

struct RParticleType {
  int32_t sprite = -1;  // -1 (or a missing sprite) draws the shape
  int32_t frame = 0;
  bool animate = true;
  bool stretch = false;
  bool random = false;
  int32_t shape = 0;
  float size_xmin = 1, size_xmax = 1, size_ymin = 1, size_ymax = 1;
  float size_xincr = 0, size_yincr = 0;
  float size_xwiggle = 0, size_ywiggle = 0;
  float xscale = 1, yscale = 1;
  int32_t life_min = 100, life_max = 100;
  // A negative number -n spawns one particle with probability 1/n.
  int32_t death_type = 0, death_number = 0;
  int32_t step_type = 0, step_number = 0;
  float speed_min = 0, speed_max = 0, speed_incr = 0, speed_wiggle = 0;
  float dir_min = 0, dir_max = 0, dir_incr = 0, dir_wiggle = 0;
  float grav_amount = 0, grav_dir = 270;
  float ang_min = 0, ang_max = 0, ang_incr = 0, ang_wiggle = 0;
  bool ang_relative = false;
  int32_t colourMode = kParticleColourOne;
  // Colours for modes 0-2 and 5; min, max pairs for modes 3 and 4.
  uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  float alpha1 = 1, alpha2 = 1, alpha3 = 1;
  bool additive = false;
};

// The table's slots as the inline lookup reads them; only this module's
// functions change it.
struct ParticleTypeSlots {
  RParticleType** items = nullptr;
  int32_t count = 0;  // slots in use, empty ones included
};
extern ParticleTypeSlots g_particleTypes;

// Null for a handle outside the table or an empty slot. Every particle asks
// every step, so the look-up is inline.
inline RParticleType* ParticleType_Get(int handle) {
  return handle >= 0 && handle < g_particleTypes.count ? g_particleTypes.items[handle] : nullptr;
}

// The lowest empty slot, else a new one at the end; a type with the defaults.
int ParticleType_Create();
// Every default back except `additive`.
void ParticleType_Clear(int handle);
// Frees the type and empties its slot. Its live particles age and die but
// are not moved or changed until a new type takes the handle.
void ParticleType_Destroy(int handle);
// Frees every type and the table (slot count back to 0).
void ParticleType_DestroyAll();
bool ParticleType_Exists(int handle);
// Slots, empty ones included: handles below it may name a type.
int ParticleType_Number();
// Occupied slots, with the highest occupied handle (-1 when none) and the
// slot count.
int CountParticleTypes(int& highest, int& slots);

// Setters store their values unchanged (no clamping, no ordering of minimum
// and maximum); an invalid handle does nothing.
void ParticleType_Shape(int handle, int shape);  // and the sprite back to -1
void ParticleType_Sprite(int handle, int sprite, bool animate, bool stretch, bool random);
void ParticleType_Subimage(int handle, int frame);
void ParticleType_Size(int handle, float min, float max, float incr, float wiggle);
void ParticleType_Size_X(int handle, float min, float max, float incr, float wiggle);
void ParticleType_Size_Y(int handle, float min, float max, float incr, float wiggle);
void ParticleType_Scale(int handle, float xscale, float yscale);
void ParticleType_Life(int handle, int min, int max);
void ParticleType_Step(int handle, int number, int type);
void ParticleType_Death(int handle, int number, int type);
void ParticleType_Speed(int handle, float min, float max, float incr, float wiggle);
void ParticleType_Direction(int handle, float min, float max, float incr, float wiggle);
void ParticleType_Orientation(int handle, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_Gravity(int handle, float amount, float direction);
void ParticleType_Color1(int handle, uint32_t colour);
void ParticleType_Color2(int handle, uint32_t colour1, uint32_t colour2);
void ParticleType_Color3(int handle, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_Color_RGB(int handle, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax,
                            uint32_t bmin, uint32_t bmax);
void ParticleType_Color_HSV(int handle, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax,
                            uint32_t vmin, uint32_t vmax);
void ParticleType_Color_Mix(int handle, uint32_t colour1, uint32_t colour2);
void ParticleType_Alpha1(int handle, float alpha);
void ParticleType_Alpha2(int handle, float start, float end);  // the middle is their mean
void ParticleType_Alpha3(int handle, float alpha1, float alpha2, float alpha3);
void ParticleType_Blend(int handle, bool additive);

// Whether the built-in effects' types were made; destroying every type
// clears it, so the effects make theirs again on next use.
bool ParticleType_BuiltinEffectTypesMade();
void ParticleType_SetBuiltinEffectTypesMade(bool made);
