/*
 * Binds the particle script functions to the particle engine. InitParticlesFunctions registers
 * each name with a handler, mostly wrapped in Padded so that the handler can index its arguments
 * without checking the count. A handler reads and checks its handles first, returns without acting
 * if a reader has raised an error, and otherwise passes plain numbers on to an engine function.
 * Functions with the same argument shape share one template that takes the engine function as a
 * parameter. The exists and destroy handlers for systems and emitters read quietly through
 * QuietHandle instead.
 */
#include "Files/Function/Particle/ParticleBuiltins.h"

#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Function/Particle/ParticleArguments.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleDraw.h"
#include "Files/Particle/ParticleEffects.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerRecords.h"

namespace {

// Gives a handler the registry's signature with the argument count left unnamed, so handlers
// written with it rely on Padded for their arguments. The two that treat arguments as optional
// spell the signature out. It also works after a template header, as in FourReals.
#define PARTICLE_BUILTIN(name) \
  void name([[maybe_unused]] RValue& result, CInstance*, CInstance*, int, [[maybe_unused]] RValue* args)

// The registry does not hold callers to the registered count: a handler
// sees N arguments, missing ones undefined.
template <int N, TRoutine Handler>
void Padded(RValue& result, CInstance* self, CInstance* other, int argumentCount, RValue* arguments) {
  // With enough arguments the caller's array is used directly and nothing is built.
  if (argumentCount >= N) return Handler(result, self, other, argumentCount, arguments);
  // Lives on this stack frame until the handler returns, so a handler must not keep the pointer.
  // With N = 5 and two arguments given, entries 2 to 4 read as undefined, while the count passed
  // on is still 2.
  PaddedArguments<N> padded(argumentCount, arguments);
  Handler(result, self, other, argumentCount, padded);
}

// Like Real and Bool below, releases what the result held before overwriting it. A handler that
// returns early calls none of them, so its result stays as the caller set it.
void Ref(RValue& result, uint32_t refType, int id) {
  FREE_RValue(&result);
  RValue_SetRef(&result, refType, id);
}

void Real(RValue& result, double value) {
  FREE_RValue(&result);
  RValue_SetReal(&result, value);
}

// Used by particle_exists alone; the other exists functions answer with the real 1 or 0.
void Bool(RValue& result, bool value) {
  FREE_RValue(&result);
  RValue_SetBool(&result, value);
}

float F(RValue* args, int i) { return QJGetFloat(args, i); }
int I(RValue* args, int i) { return QJGetInt32(args, i); }
// Reads a signed 32-bit integer and keeps its bits, so -1 arrives as 4294967295.
uint32_t U(RValue* args, int i) { return uint32_t(QJGetInt32(args, i)); }
bool B(RValue* args, int i) { return QJGetBool(args, i); }

// ---- Types ----

PARTICLE_BUILTIN(F_PartTypeCreate) { Ref(result, REFTYPE_PARTICLE_TYPE, ParticleType_Create()); }

// A bad handle raises an error here, unlike in F_PartSystemDestroy.
PARTICLE_BUILTIN(F_PartTypeDestroy) {
  int t;
  if (ParticleTypeArgument(args, 0, &t)) ParticleType_Destroy(t);
}

// A value of the wrong kind answers 0 instead of raising an error.
PARTICLE_BUILTIN(F_PartTypeExists) {
  Real(result, ParticleType_Exists(QuietHandle(args, 0, REFTYPE_PARTICLE_TYPE)) ? 1 : 0);
}

PARTICLE_BUILTIN(F_PartTypeClear) {
  int t;
  if (ParticleTypeArgument(args, 0, &t)) ParticleType_Clear(t);
}

PARTICLE_BUILTIN(F_PartTypeShape) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  // The shape number is passed on without a range check at this level.
  ParticleType_Shape(t, I(args, 1));
}

PARTICLE_BUILTIN(F_PartTypeSprite) {
  int t, sprite;
  // The sprite is looked at only once the type is known to be good, so a suppressed error on the
  // type is not followed by a second one about the sprite.
  if (!ParticleTypeArgument(args, 0, &t) || !ParticleSpriteArgument(args, 1, &sprite)) return;
  ParticleType_Sprite(t, sprite, B(args, 2), B(args, 3), B(args, 4));
}

PARTICLE_BUILTIN(F_PartTypeSubimage) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Subimage(t, I(args, 1));
}

// Serves the size, speed and direction settings, which all take a type and four reals. The setter
// is a template argument, not a run-time one, because the registry needs a plain function for each
// name.
template <void (*Set)(int, float, float, float, float)>
PARTICLE_BUILTIN(FourReals) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  Set(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

PARTICLE_BUILTIN(F_PartTypeScale) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Scale(t, F(args, 1), F(args, 2));
}

PARTICLE_BUILTIN(F_PartTypeLife) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  // Both life bounds are read as integers, unlike the reals of the size and speed settings.
  ParticleType_Life(t, I(args, 1), I(args, 2));
}

// The spawned type is taken as it is: it need not exist.
template <void (*Set)(int, int, int)>
PARTICLE_BUILTIN(SpawnSetting) {
  // Serves part_type_step and part_type_death. Only the type being changed has to exist.
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  // Read in its own statement because C++ leaves the order of call arguments open; this way a bad
  // number is reported before a bad spawned type.
  const int number = I(args, 1);
  Set(t, number, QJGetRef(args, 2, REFTYPE_PARTICLE_TYPE, 0, nullptr, true));
}

PARTICLE_BUILTIN(F_PartTypeOrientation) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  // Four reals and then a flag at index 5, which is why this is registered with six arguments.
  ParticleType_Orientation(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}

PARTICLE_BUILTIN(F_PartTypeGravity) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Gravity(t, F(args, 1), F(args, 2));
}

PARTICLE_BUILTIN(F_PartTypeColorMix) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Color_Mix(t, U(args, 1), U(args, 2));
}

// Serves the RGB and HSV settings: six integers, passed on in script order.
template <void (*Set)(int, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
PARTICLE_BUILTIN(SixColourWords) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  Set(t, U(args, 1), U(args, 2), U(args, 3), U(args, 4), U(args, 5), U(args, 6));
}

PARTICLE_BUILTIN(F_PartTypeColor1) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  // The colour setters differ only in how many colour words they read, from one to three; the
  // alpha setters below do the same with reals.
  ParticleType_Color1(t, U(args, 1));
}

PARTICLE_BUILTIN(F_PartTypeColor2) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Color2(t, U(args, 1), U(args, 2));
}

PARTICLE_BUILTIN(F_PartTypeColor3) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Color3(t, U(args, 1), U(args, 2), U(args, 3));
}

PARTICLE_BUILTIN(F_PartTypeAlpha1) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Alpha1(t, F(args, 1));
}

PARTICLE_BUILTIN(F_PartTypeAlpha2) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Alpha2(t, F(args, 1), F(args, 2));
}

PARTICLE_BUILTIN(F_PartTypeAlpha3) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Alpha3(t, F(args, 1), F(args, 2), F(args, 3));
}

PARTICLE_BUILTIN(F_PartTypeBlend) {
  int t;
  if (!ParticleTypeArgument(args, 0, &t)) return;
  ParticleType_Blend(t, B(args, 1));
}

// ---- Information ----

PARTICLE_BUILTIN(F_ParticleExists) {
  // The handle is read quietly, so a value of the wrong kind gives false and no error.
  Bool(result, ParticleAsset_Exists(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_RESOURCE)));
}

// ---- Systems ----

void NoSuchAsset(int asset) {
  // A second error, raised after the one from ParticleAssetArgument. Callers pass a handle from
  // QuietHandle because the reader leaves its output unset on failure; for a value of the wrong
  // kind the message therefore shows -1.
  QJError("%s particle system resource %d does not exist", CurrentFunctionName(), asset);
}

void F_PartSystemCreate(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* args) {
  // This handler is registered without padding, so the count must be tested before args[0] is
  // touched. With no asset it makes an empty system with layer id -1 and the persistent flag set.
  if (argumentCount < 1) {
    Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Create(-1, true));
    return;
  }
  int asset;
  if (!ParticleAssetArgument(args, 0, &asset)) {
    NoSuchAsset(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_RESOURCE));
    return;
  }
  // Same layer id and persistent flag as the form without an asset.
  Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleAsset_MakeInstance(asset, -1, true, nullptr));
}

void F_PartSystemCreateLayer(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* args) {
  // The layer is required, and with no padding the count has to be checked by hand. The message
  // ends in "1 argument is required".
  if (argumentCount < 1) {
    QJError("%s: %d argument%s required", CurrentFunctionName(), 1, " is");
    return;
  }
  CLayer* layer = ParticleLayerArgument(args, 0);
  if (layer == nullptr) return;
  // The count test guards the read of args[1]. When the flag is left out the system is not
  // persistent, the opposite of part_system_create.
  const bool persistent = argumentCount > 1 && QJGetBool(args, 1);
  // With one or two arguments there is no asset to read, so a plain system is made on the layer.
  if (argumentCount < 3) {
    Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE, ParticleSystem_Create(layer->m_id, persistent));
    return;
  }
  int asset;
  if (!ParticleAssetArgument(args, 2, &asset)) {
    // The asset variable is still unset at this point, so the handle is read again for the
    // message.
    NoSuchAsset(QuietHandle(args, 2, REFTYPE_PARTICLE_SYSTEM_RESOURCE));
    return;
  }
  Ref(result, REFTYPE_PARTICLE_SYSTEM_INSTANCE,
      ParticleAsset_MakeInstance(asset, layer->m_id, persistent, nullptr));
}

PARTICLE_BUILTIN(F_PartSystemDestroy) {
  // Raises no kind error: a value that is not a system handle is passed on as -1.
  ParticleSystem_Destroy(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_INSTANCE));
}

PARTICLE_BUILTIN(F_PartSystemExists) {
  Real(result, ParticleSystem_Exists(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_INSTANCE)) ? 1 : 0);
}

// Serves the built-ins that take a system and nothing else, such as part_system_update and
// part_emitter_destroy_all.
template <void (*Act)(int)>
PARTICLE_BUILTIN(OnSystem) {
  int ps;
  if (ParticleSystemArgument(args, 0, &ps)) Act(ps);
}

// Fixes the second argument of ParticleSystem_Clear, so that the call has the one-argument shape
// OnSystem expects.
void ClearAndReattach(int ps) { ParticleSystem_Clear(ps, true); }

// Serves the on/off settings of a system: draw order, automatic update, automatic draw and global
// space.
template <void (*Set)(int, bool)>
PARTICLE_BUILTIN(SystemFlag) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  Set(ps, B(args, 1));
}

// Serves part_system_depth and part_system_angle. Depth is thus read as a real, so fractions reach
// the engine function.
template <void (*Set)(int, float)>
PARTICLE_BUILTIN(SystemReal) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  Set(ps, F(args, 1));
}

PARTICLE_BUILTIN(F_PartSystemColor) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  // The word at index 1 is the colour; index 2 is read as a real.
  ParticleSystem_Color(ps, U(args, 1), F(args, 2));
}

PARTICLE_BUILTIN(F_PartSystemPosition) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  ParticleSystem_Position(ps, F(args, 1), F(args, 2));
}

PARTICLE_BUILTIN(F_PartSystemGetLayer) {
  int ps;
  // On a bad handle the result is not written at all, so the script does not get a layer id from
  // here.
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  Real(result, ParticleSystem_GetLayer(ps));
}

PARTICLE_BUILTIN(F_PartSystemLayer) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  // Read after the system has been accepted. If no layer is found, its error has been raised and
  // the system stays where it was.
  CLayer* layer = ParticleLayerArgument(args, 1);
  if (layer != nullptr) ParticleSystem_Layer(ps, layer->m_id);
}

// ---- Particles ----

PARTICLE_BUILTIN(F_PartParticlesCreate) {
  int ps, t;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  // Read before the type at index 3, so that arguments are checked in script order and a bad
  // coordinate is reported before a bad type.
  const float x = F(args, 1), y = F(args, 2);
  if (!ParticleTypeArgument(args, 3, &t)) return;
  ParticleSystem_Particles_Create(ps, x, y, t, I(args, 4));
}

PARTICLE_BUILTIN(F_PartParticlesCreateColor) {
  int ps, t;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  const float x = F(args, 1), y = F(args, 2);
  if (!ParticleTypeArgument(args, 3, &t)) return;
  // Kept out of the call below so that the colour is read before the number, whatever order the
  // compiler picks for call arguments.
  const uint32_t colour = U(args, 4);
  ParticleSystem_Particles_Create_Color(ps, x, y, t, colour, I(args, 5));
}

PARTICLE_BUILTIN(F_PartParticlesBurst) {
  int ps, asset;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  const float x = F(args, 1), y = F(args, 2);
  // Takes a particle system asset where the two create functions above take a particle type.
  if (!ParticleAssetArgument(args, 3, &asset)) return;
  ParticleSystem_Particles_Burst(ps, x, y, asset);
}

PARTICLE_BUILTIN(F_PartParticlesCount) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  Real(result, ParticleSystem_Particles_Count(ps));
}

// ---- Emitters ----

PARTICLE_BUILTIN(F_PartEmitterCreate) {
  int ps;
  if (!ParticleSystemArgument(args, 0, &ps)) return;
  // The reference is built from the emitter's id alone and does not name the system, so scripts
  // have to pass the system along with it to the other emitter functions.
  Ref(result, REFTYPE_PARTICLE_EMITTER, ParticleSystem_Emitter_Create(ps));
}

PARTICLE_BUILTIN(F_PartEmitterDestroy) {
  // Both handles are read quietly. Either may be -1 when it reaches the engine function, and no
  // kind error is raised for it.
  ParticleSystem_Emitter_Destroy(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_INSTANCE),
                                 QuietHandle(args, 1, REFTYPE_PARTICLE_EMITTER));
}

PARTICLE_BUILTIN(F_PartEmitterExists) {
  // Answers 0 without a kind error when either argument is of the wrong kind, because both become
  // -1 in that case.
  const bool exists = ParticleSystem_Emitter_Exists(QuietHandle(args, 0, REFTYPE_PARTICLE_SYSTEM_INSTANCE),
                                                    QuietHandle(args, 1, REFTYPE_PARTICLE_EMITTER));
  Real(result, exists ? 1 : 0);
}

// The system and emitter arguments every other emitter built-in starts with.
bool SystemAndEmitter(RValue* args, int* ps, int* em) {
  // The order matters: the emitter is checked against *ps, which is written only when the system
  // reader succeeds. The && keeps an unset system id from being used. When this returns false,
  // neither output may be relied on.
  return ParticleSystemArgument(args, 0, ps) && ParticleEmitterArgument(args, 1, *ps, em);
}

PARTICLE_BUILTIN(F_PartEmitterClear) {
  int ps, em;
  if (SystemAndEmitter(args, &ps, &em)) ParticleSystem_Emitter_Clear(ps, em);
}

PARTICLE_BUILTIN(F_PartEmitterEnable) {
  int ps, em;
  if (SystemAndEmitter(args, &ps, &em)) ParticleSystem_Emitter_Enable(ps, em, B(args, 2));
}

PARTICLE_BUILTIN(F_PartEmitterRelative) {
  int ps, em;
  if (SystemAndEmitter(args, &ps, &em)) ParticleSystem_Emitter_Relative(ps, em, B(args, 2));
}

PARTICLE_BUILTIN(F_PartEmitterRegion) {
  int ps, em;
  if (!SystemAndEmitter(args, &ps, &em)) return;
  // Four reals for the region, then two integers at indexes 6 and 7, passed on without a range
  // check here.
  ParticleSystem_Emitter_Region(ps, em, F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                                I(args, 7));
}

// Serves burst and stream. The system, emitter and type must all exist before anything is emitted.
template <void (*Emit)(int, int, int, float)>
PARTICLE_BUILTIN(EmitterEmission) {
  int ps, em, t;
  if (!SystemAndEmitter(args, &ps, &em) || !ParticleTypeArgument(args, 2, &t)) return;
  // The number is read as a real, so a fraction such as 0.5 reaches the engine function, whereas
  // part_particles_create reads its number as an integer.
  Emit(ps, em, t, F(args, 3));
}

// The unit is stored even when it is not one of the two, then reported.
template <void (*Set)(int, int, double, double, int)>
PARTICLE_BUILTIN(EmitterTiming) {
  int ps, em;
  if (!SystemAndEmitter(args, &ps, &em)) return;
  // Read with float precision and then widened, so 0.1 is passed on as about 0.1000000015.
  const double min = QJGetFloat(args, 2), max = QJGetFloat(args, 3);
  const int unit = I(args, 4);
  Set(ps, em, min, max, unit);
  // Comes after Set because a script error can end the event; checked earlier, a bad unit would
  // not be stored. Index 4 shows as argument 5 in the message.
  CheckTimeUnit(unit, 4);
}

// ---- Effects ----

struct EffectArguments {
  // The five values shared by the four effect built-ins, in script order.
  int kind;
  float x, y;
  int size;
  uint32_t colour;
};

EffectArguments ReadEffect(RValue* args, int first) {
  // Braces make C++ read these from left to right, so errors come in script order. The first index
  // is 0 for below and above, and 1 where a layer or depth leads; with 1, the size is at index 4
  // and the colour at 5.
  return {I(args, first), F(args, first + 1), F(args, first + 2), I(args, first + 3), U(args, first + 4)};
}

PARTICLE_BUILTIN(F_EffectCreateBelow) {
  const EffectArguments e = ReadEffect(args, 0);
  Effect_CreateBelow(e.kind, e.x, e.y, e.size, e.colour);
}

PARTICLE_BUILTIN(F_EffectCreateAbove) {
  const EffectArguments e = ReadEffect(args, 0);
  Effect_CreateAbove(e.kind, e.x, e.y, e.size, e.colour);
}

PARTICLE_BUILTIN(F_EffectCreateLayer) {
  CLayer* layer = ParticleLayerArgument(args, 0);
  // This error comes on top of the one raised while reading the layer. The remaining arguments are
  // not read.
  if (layer == nullptr) {
    QJError("Specified layer does not exist");
    return;
  }
  const EffectArguments e = ReadEffect(args, 1);
  Effect_CreateOnLayer(layer, e.kind, e.x, e.y, e.size, e.colour);
}

PARTICLE_BUILTIN(F_EffectCreateDepth) {
  // Read as an integer, while part_system_depth takes a real.
  const int depth = I(args, 0);
  const EffectArguments e = ReadEffect(args, 1);
  Effect_CreateAtDepth(depth, e.kind, e.x, e.y, e.size, e.colour);
}

PARTICLE_BUILTIN(F_EffectClear) { Effect_Clear(); }

#undef PARTICLE_BUILTIN

}  // namespace

// Registers the script names. The number in Padded has to equal the registered count and exceed
// the highest index the handler reads: F_PartEmitterRegion reads index 7, so it needs 8. If it
// were smaller, a short call would make the handler read past the padded arguments.
void InitParticlesFunctions() {
  // Reads no arguments, so it needs no padding; effect_clear at the end is the same.
  Function_Add("part_type_create", F_PartTypeCreate, 0, true);
  Function_Add("part_type_destroy", Padded<1, F_PartTypeDestroy>, 1, true);
  Function_Add("part_type_exists", Padded<1, F_PartTypeExists>, 1, true);
  Function_Add("part_type_clear", Padded<1, F_PartTypeClear>, 1, true);
  Function_Add("part_type_shape", Padded<2, F_PartTypeShape>, 2, true);
  Function_Add("part_type_sprite", Padded<5, F_PartTypeSprite>, 5, true);
  Function_Add("part_type_subimage", Padded<2, F_PartTypeSubimage>, 2, true);
  Function_Add("part_type_size", Padded<5, FourReals<ParticleType_Size>>, 5, true);
  Function_Add("part_type_size_x", Padded<5, FourReals<ParticleType_Size_X>>, 5, true);
  Function_Add("part_type_size_y", Padded<5, FourReals<ParticleType_Size_Y>>, 5, true);
  Function_Add("part_type_scale", Padded<3, F_PartTypeScale>, 3, true);
  Function_Add("part_type_life", Padded<3, F_PartTypeLife>, 3, true);
  Function_Add("part_type_step", Padded<3, SpawnSetting<ParticleType_Step>>, 3, true);
  Function_Add("part_type_death", Padded<3, SpawnSetting<ParticleType_Death>>, 3, true);
  Function_Add("part_type_speed", Padded<5, FourReals<ParticleType_Speed>>, 5, true);
  Function_Add("part_type_direction", Padded<5, FourReals<ParticleType_Direction>>, 5, true);
  Function_Add("part_type_orientation", Padded<6, F_PartTypeOrientation>, 6, true);
  Function_Add("part_type_gravity", Padded<3, F_PartTypeGravity>, 3, true);
  // Both spellings of a colour function share one handler, so a change to the handler or its count
  // has to be made for both lines.
  Function_Add("part_type_color_mix", Padded<3, F_PartTypeColorMix>, 3, true);
  Function_Add("part_type_colour_mix", Padded<3, F_PartTypeColorMix>, 3, true);
  Function_Add("part_type_color_rgb", Padded<7, SixColourWords<ParticleType_Color_RGB>>, 7, true);
  Function_Add("part_type_colour_rgb", Padded<7, SixColourWords<ParticleType_Color_RGB>>, 7, true);
  Function_Add("part_type_color_hsv", Padded<7, SixColourWords<ParticleType_Color_HSV>>, 7, true);
  Function_Add("part_type_colour_hsv", Padded<7, SixColourWords<ParticleType_Color_HSV>>, 7, true);
  Function_Add("part_type_color1", Padded<2, F_PartTypeColor1>, 2, true);
  Function_Add("part_type_colour1", Padded<2, F_PartTypeColor1>, 2, true);
  Function_Add("part_type_color2", Padded<3, F_PartTypeColor2>, 3, true);
  Function_Add("part_type_colour2", Padded<3, F_PartTypeColor2>, 3, true);
  Function_Add("part_type_color3", Padded<4, F_PartTypeColor3>, 4, true);
  Function_Add("part_type_colour3", Padded<4, F_PartTypeColor3>, 4, true);
  Function_Add("part_type_alpha1", Padded<2, F_PartTypeAlpha1>, 2, true);
  Function_Add("part_type_alpha2", Padded<3, F_PartTypeAlpha2>, 3, true);
  Function_Add("part_type_alpha3", Padded<4, F_PartTypeAlpha3>, 4, true);
  Function_Add("part_type_blend", Padded<2, F_PartTypeBlend>, 2, true);

  Function_Add("particle_get_info", Padded<1, F_ParticleGetInfo>, 1, true);
  Function_Add("particle_exists", Padded<1, F_ParticleExists>, 1, true);
  Function_Add("part_system_get_info", Padded<1, F_PartSystemGetInfo>, 1, true);

  // The two create functions are registered with -1 and without Padded, and work out from the
  // argument count which arguments were given.
  Function_Add("part_system_create", F_PartSystemCreate, -1, true);
  Function_Add("part_system_create_layer", F_PartSystemCreateLayer, -1, true);
  Function_Add("part_system_destroy", Padded<1, F_PartSystemDestroy>, 1, true);
  Function_Add("part_system_exists", Padded<1, F_PartSystemExists>, 1, true);
  // Goes through ClearAndReattach because ParticleSystem_Clear itself takes two arguments.
  Function_Add("part_system_clear", Padded<1, OnSystem<ClearAndReattach>>, 1, true);
  Function_Add("part_system_draw_order", Padded<2, SystemFlag<ParticleSystem_DrawOrder>>, 2, true);
  Function_Add("part_system_depth", Padded<2, SystemReal<ParticleSystem_Depth>>, 2, true);
  Function_Add("part_system_color", Padded<3, F_PartSystemColor>, 3, true);
  Function_Add("part_system_colour", Padded<3, F_PartSystemColor>, 3, true);
  Function_Add("part_system_position", Padded<3, F_PartSystemPosition>, 3, true);
  Function_Add("part_system_angle", Padded<2, SystemReal<ParticleSystem_Angle>>, 2, true);
  Function_Add("part_system_automatic_update", Padded<2, SystemFlag<ParticleSystem_AutomaticUpdate>>, 2,
               true);
  Function_Add("part_system_automatic_draw", Padded<2, SystemFlag<ParticleSystem_AutomaticDraw>>, 2, true);
  Function_Add("part_system_update", Padded<1, OnSystem<ParticleSystem_Update>>, 1, true);
  Function_Add("part_system_drawit", Padded<1, OnSystem<ParticleSystem_DrawIt>>, 1, true);
  Function_Add("part_system_get_layer", Padded<1, F_PartSystemGetLayer>, 1, true);
  Function_Add("part_system_layer", Padded<2, F_PartSystemLayer>, 2, true);
  Function_Add("part_system_global_space", Padded<2, SystemFlag<ParticleSystem_GlobalSpace>>, 2, true);

  Function_Add("part_particles_create", Padded<5, F_PartParticlesCreate>, 5, true);
  Function_Add("part_particles_create_color", Padded<6, F_PartParticlesCreateColor>, 6, true);
  Function_Add("part_particles_create_colour", Padded<6, F_PartParticlesCreateColor>, 6, true);
  Function_Add("part_particles_burst", Padded<4, F_PartParticlesBurst>, 4, true);
  Function_Add("part_particles_clear", Padded<1, OnSystem<ParticleSystem_Particles_Clear>>, 1, true);
  Function_Add("part_particles_count", Padded<1, F_PartParticlesCount>, 1, true);

  // From here on, the functions that take an emitter have the system at index 0 and the emitter at
  // 1, so their own values start at 2.
  Function_Add("part_emitter_create", Padded<1, F_PartEmitterCreate>, 1, true);
  Function_Add("part_emitter_destroy", Padded<2, F_PartEmitterDestroy>, 2, true);
  Function_Add("part_emitter_destroy_all", Padded<1, OnSystem<ParticleSystem_Emitter_DestroyAll>>, 1, true);
  Function_Add("part_emitter_enable", Padded<3, F_PartEmitterEnable>, 3, true);
  Function_Add("part_emitter_exists", Padded<2, F_PartEmitterExists>, 2, true);
  Function_Add("part_emitter_clear", Padded<2, F_PartEmitterClear>, 2, true);
  Function_Add("part_emitter_region", Padded<8, F_PartEmitterRegion>, 8, true);
  Function_Add("part_emitter_burst", Padded<4, EmitterEmission<ParticleSystem_Emitter_Burst>>, 4, true);
  Function_Add("part_emitter_stream", Padded<4, EmitterEmission<ParticleSystem_Emitter_Stream>>, 4, true);
  // Five arguments: system, emitter, minimum, maximum and time unit.
  Function_Add("part_emitter_delay", Padded<5, EmitterTiming<ParticleSystem_Emitter_Delay>>, 5, true);
  Function_Add("part_emitter_interval", Padded<5, EmitterTiming<ParticleSystem_Emitter_Interval>>, 5, true);
  Function_Add("part_emitter_relative", Padded<3, F_PartEmitterRelative>, 3, true);

  Function_Add("effect_create_below", Padded<5, F_EffectCreateBelow>, 5, true);
  Function_Add("effect_create_above", Padded<5, F_EffectCreateAbove>, 5, true);
  // Six arguments: the layer, or the depth below, ahead of the five that ReadEffect takes.
  Function_Add("effect_create_layer", Padded<6, F_EffectCreateLayer>, 6, true);
  Function_Add("effect_create_depth", Padded<6, F_EffectCreateDepth>, 6, true);
  Function_Add("effect_clear", F_EffectClear, 0, true);
}
