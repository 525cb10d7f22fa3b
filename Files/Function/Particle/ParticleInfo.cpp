// particle_get_info and part_system_get_info: an asset or a running system
// as a struct of its emitters and their particle types. The emitters of an
// asset are listed from its last template to its first, so that positions
// match the emitter handles of a system made from it.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/InfoStruct.h"
#include "Files/Function/Particle/ParticleArguments.h"
#include "Files/Function/Particle/ParticleBuiltins.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleRecords.h"
#include "Files/Particle/ParticleTypes.h"

namespace {

// A type that no longer exists is reported with the defaults of a new type
// under its old handle.
void AddType(InfoStruct& info, int handle) {
  // Built once on the first call and only read afterwards, so all reports of missing types share
  // it.
  static const RParticleType kDefaults;
  const RParticleType* found = ParticleType_Get(handle);
  const RParticleType& t = found != nullptr ? *found : kDefaults;
  info.Ref("ind", REFTYPE_PARTICLE_TYPE, handle);
  info.Ref("sprite", REFTYPE_SPRITE, t.sprite);
  info.Number("frame", t.frame);
  info.Bool("animate", t.animate);
  info.Bool("stretch", t.stretch);
  info.Bool("random", t.random);
  info.Number("shape", t.shape);
  info.Number("size_xmin", t.size_xmin);
  info.Number("size_xmax", t.size_xmax);
  info.Number("size_ymin", t.size_ymin);
  info.Number("size_ymax", t.size_ymax);
  info.Number("size_xincr", t.size_xincr);
  info.Number("size_yincr", t.size_yincr);
  info.Number("size_xwiggle", t.size_xwiggle);
  info.Number("size_ywiggle", t.size_ywiggle);
  info.Number("xscale", t.xscale);
  info.Number("yscale", t.yscale);
  info.Number("life_min", t.life_min);
  info.Number("life_max", t.life_max);
  info.Number("death_type", t.death_type);
  info.Number("death_number", t.death_number);
  info.Number("step_type", t.step_type);
  info.Number("step_number", t.step_number);
  info.Number("speed_min", t.speed_min);
  info.Number("speed_max", t.speed_max);
  info.Number("speed_incr", t.speed_incr);
  info.Number("speed_wiggle", t.speed_wiggle);
  info.Number("dir_min", t.dir_min);
  info.Number("dir_max", t.dir_max);
  info.Number("dir_incr", t.dir_incr);
  info.Number("dir_wiggle", t.dir_wiggle);
  info.Number("grav_amount", t.grav_amount);
  info.Number("grav_dir", t.grav_dir);
  info.Number("ang_min", t.ang_min);
  info.Number("ang_max", t.ang_max);
  info.Number("ang_incr", t.ang_incr);
  info.Number("ang_wiggle", t.ang_wiggle);
  info.Bool("ang_relative", t.ang_relative);
  // The colour array counts from 0 while the script's keys count from 1, so colour[0] is reported
  // as color1 and colour[2] as color3.
  info.Number("color1", t.colour[0]);
  info.Number("color2", t.colour[1]);
  info.Number("color3", t.colour[2]);
  info.Number("alpha1", t.alpha1);
  info.Number("alpha2", t.alpha2);
  info.Number("alpha3", t.alpha3);
  info.Bool("additive", t.additive);
}

// Fills info from one emitter record and nests its particle type under "parttype". The "ind"
// reference is made from the position the caller passes, not from anything stored in the record,
// so the caller must count positions correctly.
void AddEmitter(InfoStruct& info, int position, const SEmitter& e) {
  info.Ref("ind", REFTYPE_PARTICLE_EMITTER, position);
  info.Text("name", e.name);
  info.Number("mode", e.mode);
  info.Number("number", e.number);
  info.Bool("relative", e.relative);
  info.Number("delay_min", e.delay_min);
  info.Number("delay_max", e.delay_max);
  info.Number("delay_unit", e.delay_unit);
  info.Number("interval_min", e.interval_min);
  info.Number("interval_max", e.interval_max);
  info.Number("interval_unit", e.interval_unit);
  info.Number("xmin", e.xmin);
  info.Number("xmax", e.xmax);
  info.Number("ymin", e.ymin);
  info.Number("ymax", e.ymax);
  info.Number("distribution", e.distribution);
  info.Number("shape", e.shape);
  info.Bool("enabled", e.enabled);
  // The nested struct is built in a value of its own. The inner braces end the writer's life
  // before that value is handed to the outer struct, so keep the scope when changing this.
  RValue type;
  RValue_SetUndefined(&type);
  {
    InfoStruct writer(type);
    AddType(writer, e.type);
  }
  info.Struct("parttype", type);
}

// The handle must name an existing system, because the pointer is used without a test. Both
// callers pass only a handle that ParticleSystemArgument has accepted.
void SystemReport(RValue& result, int handle) {
  const RParticleSystem* system = ParticleSystem_Get(handle);
  // The asset supplies nothing but the name. A system whose asset index finds no asset is still
  // reported in full, with an empty name.
  const ParticleAsset* asset = ParticleAsset_Get(system->assetIndex);
  InfoStruct info(result);
  info.Text("name", asset != nullptr ? asset->name : "");
  info.Number("xorigin", system->x);
  info.Number("yorigin", system->y);
  info.Bool("oldtonew", system->oldtonew);
  info.Bool("global_space", system->globalSpace);
  InfoArray emitters;
  // A live system already holds its emitters in handle order, so the loop index serves directly as
  // the position.
  for (int i = 0; i < system->emitterCount; ++i)
    emitters.AddStruct([&](InfoStruct& e) { AddEmitter(e, i, *system->emitters[i]); });
  info.Value("emitters", emitters.Value());
}

// Writes the same keys in the same order as SystemReport, so scripts can read either struct alike;
// keep the two in step. The index must have passed ParticleAssetArgument, since the asset pointer
// is used without a test.
void AssetReport(RValue& result, int index) {
  const ParticleAsset* asset = ParticleAsset_Get(index);
  InfoStruct info(result);
  info.Text("name", asset->name);
  info.Int("xorigin", asset->xorigin);
  info.Int("yorigin", asset->yorigin);
  // The asset keeps a number where a system keeps a flag: a draw order of 0 reads as old to new,
  // and every other value as false.
  info.Bool("oldtonew", asset->drawOrder == 0);
  info.Bool("global_space", asset->globalSpace);
  InfoArray emitters;
  // Counts only the templates that are found, so a missing one leaves no gap. With three templates
  // of which templates[1] is missing, templates[2] gets position 0 and templates[0] gets position
  // 1.
  int position = 0;
  for (int i = asset->templateCount - 1; i >= 0; --i) {
    const SEmitter* source = ParticleTemplate_Get(asset->templates[i]);
    if (source == nullptr) continue;
    emitters.AddStruct([&](InfoStruct& e) { AddEmitter(e, position, *source); });
    ++position;
  }
  info.Value("emitters", emitters.Value());
}

}  // namespace

// Chooses the report by the kind of the first argument. Only a reference tagged as a particle
// system instance goes to SystemReport; everything else, plain numbers included, is read as an
// asset.
void F_ParticleGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  const RValue& value = arguments[0];
  if (value.Kind() == VALUE_REF && RefTypeOf(value.v64) == REFTYPE_PARTICLE_SYSTEM_INSTANCE) {
    int system;
    // When the argument is refused, nothing is written to the result here. The return keeps a
    // refused system from being tried as an asset.
    if (ParticleSystemArgument(arguments, 0, &system)) SystemReport(result, system);
    return;
  }
  int asset;
  if (ParticleAssetArgument(arguments, 0, &asset)) AssetReport(result, asset);
}

// Takes systems only: unlike particle_get_info, it never falls back to reading the argument as an
// asset.
void F_PartSystemGetInfo(RValue& result, CInstance*, CInstance*, int, RValue* arguments) {
  int system;
  if (ParticleSystemArgument(arguments, 0, &system)) SystemReport(result, system);
}
