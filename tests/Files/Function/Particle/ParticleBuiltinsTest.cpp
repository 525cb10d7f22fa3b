// The particle built-ins: registration order, argument checks and their
// error texts, results as handles, persistence of the two creation forms and
// the info reports of assets and running systems.
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Particle/ParticleBuiltins.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Particle/ParticleEffects.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/ParticleWriter.h"

namespace {

// Calls the particle built-ins by name and checks their effect in the tables behind them, through
// functions such as ParticleType_Get and ParticleSystem_Get. The fixture resets those tables
// around a test and provides a current room with layers for the layer-based calls. Helpers wrap an
// id as a typed handle, unwrap a returned handle and look up members of the info structs. One test
// also builds a small game image in memory, so that a particle asset and a system made from it can
// be compared.
RValue Ref(uint32_t refType, int id) {
  RValue value;
  RValue_SetRef(&value, refType, id);
  return value;
}

RValue Undefined() {
  RValue value;
  RValue_SetUndefined(&value);
  return value;
}

// Gives nullptr for a value that is not a struct, so a caller that is unsure of the member tests
// the pointer before using it.
const RValue* Member(const RValue& object, const char* name) {
  return object.Kind() == VALUE_OBJECT ? object.pObj->FindValue(name) : nullptr;
}

// Uses EXPECT because a function that returns a value cannot hold gtest's ASSERT macros. A wrong
// kind or type is recorded as a failure and the index is still returned, which allows the call
// inside initialisers and other checks.
int IdOf(const RValue& handle, uint32_t refType) {
  EXPECT_EQ(handle.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(handle.v64), refType);
  return RefIndexOf(handle.v64);
}

class ParticleBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitParticlesFunctions();
    Particle_Reset();
    Particle_Init();
    // The id counters are static and would carry on from the previous test, so they go back to 0
    // before the layer manager starts.
    CLayerManager::m_CurrentLayerID = 0;
    CLayerManager::m_LayerIDWatermark = 0;
    CLayerManager::m_CurrentElementID = 0;
    CLayerManager::Init();
    m_room = std::make_unique<CRoom>();
    // Run_Room is a bare pointer to the room that m_room owns, so TearDown has to clear it before
    // the room is deleted.
    Run_Room = m_room.get();
  }
  // The order follows the dependencies: layers are cleaned while their room still exists, Run_Room
  // is cleared before the room is freed, and the image pointer is dropped because m_image goes
  // away with the fixture.
  void TearDown() override {
    Particle_Reset();
    CLayerManager::CleanRoomLayers(m_room.get());
    Run_Room = nullptr;
    m_room.reset();
    CLayerManager::Close();
    Wad_SetImage(nullptr, 0);
    BuiltinTest::TearDown();
  }
  // Gives the raised text, or an empty string when the call raises nothing; the tests for
  // tolerated arguments compare with "" for that reason.
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return ScriptErrorOf([&] { Call(name, std::move(args)); });
  }
  int Type() { return IdOf(Call("part_type_create"), REFTYPE_PARTICLE_TYPE); }
  int System() { return IdOf(Call("part_system_create"), REFTYPE_PARTICLE_SYSTEM_INSTANCE); }
  // Asset 0 with templates "first", "second", "third".
  void LoadThreeTemplateAsset() {
    std::vector<gamedata::ParticleTemplateSpec> templates(3);
    const char* names[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
      templates[size_t(i)].name = names[i];
      templates[size_t(i)].number = 0;
      // Shapes 1, 2 and 3 differ per template, so a report can be traced back to the template its
      // type came from.
      templates[size_t(i)].shape = i + 1;
    }
    gamedata::GameDataWriter writer;
    gamedata::WriteParticleTemplates(writer, templates);
    // The system lists its emitters as templates 0, 1, 2. The 7 comes back as xorigin in the info
    // report.
    gamedata::WriteParticleSystems(writer, {{"ps_asset", 7, 8, 0, false, {0, 1, 2}, false}});
    // The image is kept in a member because Wad_SetImage and the loaders receive pointers into it;
    // a local vector would leave them dangling once this helper returned.
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
    uint32_t length = 0;
    // Emitter templates are loaded before the systems, whose records refer to them by index.
    uint8_t* chunk = gamedata::FindChunk(m_image, "PSEM", &length);
    ASSERT_TRUE(ParticleSystem_Emitters_Load(chunk, length, m_image.data()));
    chunk = gamedata::FindChunk(m_image, "PSYS", &length);
    ASSERT_TRUE(ParticleSystems_Load(chunk, length, m_image.data()));
  }

  std::unique_ptr<CRoom> m_room;
  std::vector<uint8_t> m_image;
};

// Checks that the 78 names take consecutive function ids. A name added, dropped or moved in the
// middle shifts those after it and shows up at the first place that differs.
TEST_F(ParticleBuiltins, SeventyEightNamesInTheirOrder) {
  const char* const names[] = {
      "part_type_create",
      "part_type_destroy",
      "part_type_exists",
      "part_type_clear",
      "part_type_shape",
      "part_type_sprite",
      "part_type_subimage",
      "part_type_size",
      "part_type_size_x",
      "part_type_size_y",
      "part_type_scale",
      "part_type_life",
      "part_type_step",
      "part_type_death",
      "part_type_speed",
      "part_type_direction",
      "part_type_orientation",
      "part_type_gravity",
      "part_type_color_mix",
      "part_type_colour_mix",
      "part_type_color_rgb",
      "part_type_colour_rgb",
      "part_type_color_hsv",
      "part_type_colour_hsv",
      "part_type_color1",
      "part_type_colour1",
      "part_type_color2",
      "part_type_colour2",
      "part_type_color3",
      "part_type_colour3",
      "part_type_alpha1",
      "part_type_alpha2",
      "part_type_alpha3",
      "part_type_blend",
      "particle_get_info",
      "particle_exists",
      "part_system_get_info",
      "part_system_create",
      "part_system_create_layer",
      "part_system_destroy",
      "part_system_exists",
      "part_system_clear",
      "part_system_draw_order",
      "part_system_depth",
      "part_system_color",
      "part_system_colour",
      "part_system_position",
      "part_system_angle",
      "part_system_automatic_update",
      "part_system_automatic_draw",
      "part_system_update",
      "part_system_drawit",
      "part_system_get_layer",
      "part_system_layer",
      "part_system_global_space",
      "part_particles_create",
      "part_particles_create_color",
      "part_particles_create_colour",
      "part_particles_burst",
      "part_particles_clear",
      "part_particles_count",
      "part_emitter_create",
      "part_emitter_destroy",
      "part_emitter_destroy_all",
      "part_emitter_enable",
      "part_emitter_exists",
      "part_emitter_clear",
      "part_emitter_region",
      "part_emitter_burst",
      "part_emitter_stream",
      "part_emitter_delay",
      "part_emitter_interval",
      "part_emitter_relative",
      "effect_create_below",
      "effect_create_above",
      "effect_create_layer",
      "effect_create_depth",
      "effect_clear",
  };
  // Guards the loop below, whose bound is the literal 78 and not the array's length.
  ASSERT_EQ(sizeof names / sizeof names[0], 78u);
  // Positions are measured from the first name, so functions registered ahead of the group do not
  // matter: part_type_destroy has to be at first + 1, effect_clear at first + 77.
  const int first = Function_FindBuiltin(names[0]);
  ASSERT_GE(first, 0);
  for (int i = 0; i < 78; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(Function_FindBuiltin(names[i]), first + i);
  }
}

TEST_F(ParticleBuiltins, ArgumentErrorsNameTheFunctionAndArgument) {
  // Exactly one type, one system and one emitter exist during the cases, which is where "max is 1"
  // in the expected texts comes from.
  const int t = Type();
  const int ps = System();
  const int em = IdOf(Call("part_emitter_create", {Ref(REFTYPE_PARTICLE_SYSTEM_INSTANCE, ps)}),
                      REFTYPE_PARTICLE_EMITTER);
  struct Case {
    const char* builtin;
    std::vector<RValue> args;
    const char* error;
  };
  // Covers bare numbers out of range, handles of the wrong type, undefined values, unknown layers
  // and bad time units. The part_type_shape row passes index 0 in a system handle: the index alone
  // would be valid, so the refusal comes from the handle's type.
  const Case cases[] = {
      {"part_type_destroy",
       {Number(-1)},
       "part_type_destroy argument 1 invalid reference to (particle_type) - requested -1 max is 1"},
      {"part_type_shape",
       {Ref(REFTYPE_PARTICLE_SYSTEM_INSTANCE, 0), Number(1)},
       "part_type_shape argument 1 incorrect type (particle_system_instance) expecting a particle_type"},
      {"part_system_clear", {Undefined()}, "part_system_clear argument 1 incorrect type"},
      {"part_system_position",
       {Number(5), Number(0), Number(0)},
       "part_system_position argument 1 invalid reference to (particle_system_instance) - requested 5 max is "
       "1"},
      {"part_emitter_clear",
       {Ref(REFTYPE_PARTICLE_SYSTEM_INSTANCE, ps), Number(3)},
       "part_emitter_clear argument 2 invalid reference to (particle_emitter) - requested 3 max is 1"},
      {"part_particles_create",
       {Number(ps), Number(0), Number(0), Number(9), Number(1)},
       "part_particles_create argument 4 invalid reference to (particle_type) - requested 9"},
      {"part_type_sprite",
       {Number(t), Number(4), Number(0), Number(0), Number(0)},
       "part_type_sprite argument 2 invalid reference to (sprite) - requested 4"},
      {"part_system_create_layer",
       {Text("Missing"), Number(0)},
       "part_system_create_layer invalid argument 1 layer name (Missing) does not exist"},
      {"part_system_layer",
       {Number(ps), Number(77)},
       "part_system_layer invalid argument 2 layer ID (77) does not exist"},
      {"part_system_create",
       {Number(3)},
       "part_system_create argument 1 invalid reference to (particle_system_resource) - requested 3"},
      {"effect_create_layer",
       {Text("Nowhere"), Number(0), Number(0), Number(0), Number(1), Number(0)},
       "effect_create_layer invalid argument 1 layer name (Nowhere) does not exist"},
      {"part_emitter_delay",
       {Number(ps), Number(em), Number(10), Number(20), Number(2)},
       "part_emitter_delay invalid argument 5 expecting a time source unit"},
      {"part_emitter_interval",
       {Number(ps), Number(em), Number(10), Number(20), Number(-1)},
       "part_emitter_interval invalid argument 5 expecting a time source unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builtin);
    const std::string raised = ErrorOf(c.builtin, c.args);
    // Searches for the expected text inside the raised one, so anything the error reporting puts
    // around it does not matter.
    EXPECT_NE(raised.find(c.error), std::string::npos) << raised;
  }
  const SEmitter* emitter = ParticleSystem_Get(ps)->emitters[em];
  // The part_emitter_delay row raised its error over unit 2, yet the emitter now holds unit 2 and
  // minimum 10. A script that catches the error therefore sees changed values; the interval row
  // leaves -1 in the same way.
  EXPECT_EQ(emitter->delay_unit, 2) << "the unit is stored before it is reported";
  EXPECT_EQ(emitter->delay_min, 10);
  EXPECT_EQ(emitter->interval_unit, -1);
  // The one system is the one made at the top; the refused part_system_create_layer and
  // part_system_create rows added none.
  EXPECT_EQ(ParticleSystem_Number(), 1) << "refused creations made nothing";
}

TEST_F(ParticleBuiltins, QuietQueriesAndUncheckedArguments) {
  const int t = Type();
  struct Case {
    const char* builtin;
    std::vector<RValue> args;
    double expected;
  };
  // The exists functions answer 0 where other built-ins raise an error. The buffer row carries the
  // index of a type that does exist, so the 0 shows that the handle's type counts as well as its
  // index.
  const Case cases[] = {
      {"part_type_exists", {Number(-1)}, 0},
      {"part_type_exists", {Undefined()}, 0},
      {"part_type_exists", {Ref(REFTYPE_BUFFER, t)}, 0},
      {"part_type_exists", {Ref(REFTYPE_PARTICLE_TYPE, t)}, 1},
      {"part_system_exists", {Text("x")}, 0},
      {"part_emitter_exists", {Number(4), Number(0)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builtin);
    // Starts at -1, which no row expects, so a call that raises before the assignment cannot pass
    // as an answer of 0.
    double answer = -1;
    EXPECT_EQ(ScriptErrorOf([&] { answer = Call(c.builtin, c.args).val; }), "");
    EXPECT_EQ(answer, c.expected);
  }
  // The death type is stored as given, -1 included, without a check against the existing types.
  // The number comes first in the arguments and the type second.
  EXPECT_EQ(ErrorOf("part_type_death", {Number(t), Number(1), Number(-1)}), "");
  EXPECT_EQ(ParticleType_Get(t)->death_type, -1);
  EXPECT_EQ(ParticleType_Get(t)->death_number, 1);
  // Destroying a system or emitter that does not exist is quiet, so scripts can clean up without
  // asking first.
  EXPECT_EQ(ErrorOf("part_system_destroy", {Number(12)}), "");
  EXPECT_EQ(ErrorOf("part_emitter_destroy", {Number(12), Number(3)}), "");
  EXPECT_EQ(Call("particle_exists", {Number(0)}).Kind(), VALUE_BOOL);
  EXPECT_EQ(Call("particle_exists", {Number(0)}).val, 0);
}

TEST_F(ParticleBuiltins, SettersReachTheTablesAndParticlesAreMade) {
  const int t = Type();
  Call("part_type_colour3", {Number(t), Number(1), Number(2), Number(3)});
  Call("part_type_life", {Number(t), Number(5), Number(6)});
  // One call sets both axes from minimum, maximum, increase and wiggle. Reading the maximum from x
  // and the wiggle from y checks both sides: 0.75 and 0.2.
  Call("part_type_size", {Number(t), Number(0.5), Number(0.75), Number(0.1), Number(0.2)});
  const RParticleType* type = ParticleType_Get(t);
  // The third colour argument lands at index 2, since the array counts from 0.
  EXPECT_EQ(type->colour[2], 3u);
  EXPECT_EQ(type->life_max, 6);
  EXPECT_FLOAT_EQ(type->size_xmax, 0.75f);
  EXPECT_FLOAT_EQ(type->size_ywiggle, 0.2f);
  const int ps = System();
  // The last argument is the number of particles, so the count below must be 4.
  Call("part_particles_create_colour",
       {Number(ps), Number(1), Number(2), Number(t), Number(0xFF), Number(4)});
  EXPECT_EQ(Call("part_particles_count", {Number(ps)}).val, 4);
  Call("part_particles_clear", {Number(ps)});
  EXPECT_EQ(Call("part_particles_count", {Number(ps)}).val, 0);
  Call("part_system_depth", {Number(ps), Number(-40)});
  EXPECT_FLOAT_EQ(ParticleSystem_Get(ps)->depth, -40);
  Call("effect_create_above", {Number(kEffectFirework), Number(0), Number(0), Number(0), Number(0xFF)});
  // Effects live in a system of their own, apart from ps. This firework makes 75 particles there,
  // and effect_clear empties that system again.
  EXPECT_EQ(ParticleSystem_Particles_Count(Effect_SystemAbove()), 75);
  Call("effect_clear");
  EXPECT_EQ(ParticleSystem_Particles_Count(Effect_SystemAbove()), 0);
}

TEST_F(ParticleBuiltins, ScriptSystemsOutliveTheRoomLayerSystemsDoNot) {
  // The layer is added as "Fx" and looked up as "fx" below, so finding it also shows that layer
  // names ignore case.
  CLayer* layer = CLayerManager::AddLayer(Run_Room, 10, "Fx");
  const int kept = System();
  const int onLayer = IdOf(Call("part_system_create_layer", {Text("fx")}), REFTYPE_PARTICLE_SYSTEM_INSTANCE);
  EXPECT_EQ(Call("part_system_get_layer", {Number(onLayer)}).val, layer->m_id);
  // Plays the part of leaving the room: systems made for a layer go, while one from plain
  // part_system_create stays until a script destroys it.
  ParticleSystem_RemoveAllFromLayers();
  EXPECT_TRUE(ParticleSystem_Exists(kept));
  EXPECT_FALSE(ParticleSystem_Exists(onLayer));
}

TEST_F(ParticleBuiltins, AssetAndRunningSystemReportTheSameEmitters) {
  LoadThreeTemplateAsset();
  const RValue asset = Ref(REFTYPE_PARTICLE_SYSTEM_RESOURCE, 0);
  const RValue made = Call("part_system_create", {asset});
  const int ps = IdOf(made, REFTYPE_PARTICLE_SYSTEM_INSTANCE);
  // A system that a script makes from an asset also persists, just like one made without an asset.
  EXPECT_FALSE(ParticleSystem_Get(ps)->destroyAtRoomEnd);
  const RValue fromAsset = Call("particle_get_info", {asset});
  const RValue fromSystem = Call("particle_get_info", {made});
  // The two reports differ in number kind: the asset gives xorigin as an int32, the running system
  // gives it as a real. Code that reads both must accept either.
  EXPECT_EQ(Member(fromAsset, "xorigin")->Kind(), VALUE_INT32);
  EXPECT_EQ(Member(fromAsset, "xorigin")->v32, 7);
  EXPECT_EQ(Member(fromSystem, "xorigin")->Kind(), VALUE_REAL);
  EXPECT_STREQ(RValue_StringText(Member(fromSystem, "name")), "ps_asset");
  EXPECT_EQ(Member(fromAsset, "oldtonew")->Kind(), VALUE_BOOL);
  const RValue* a = Member(fromAsset, "emitters");
  const RValue* s = Member(fromSystem, "emitters");
  ASSERT_EQ(a->Kind(), VALUE_ARRAY);
  ASSERT_EQ(s->Kind(), VALUE_ARRAY);
  // The lengths are fatal checks because the loop below indexes three entries in both arrays.
  ASSERT_EQ(a->pRefArray->m_length, 3);
  ASSERT_EQ(s->pRefArray->m_length, 3);
  // Both reports list the emitters in reverse of the asset's order 0, 1, 2.
  const char* order[] = {"third", "second", "first"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (const RValue* list : {a, s}) {
      const RValue& e = list->pRefArray->m_Array[i];
      EXPECT_STREQ(RValue_StringText(Member(e, "name")), order[i]);
      // The ind of an emitter is its place in the report and not its template number, so it counts
      // up while the names run backwards.
      EXPECT_EQ(IdOf(*Member(e, "ind"), REFTYPE_PARTICLE_EMITTER), i);
      const RValue* type = Member(e, "parttype");
      ASSERT_NE(type, nullptr);
      // Types were made in template order, so at i = 0 the emitter "third" has type 2 and shape 3,
      // and at i = 2 "first" has type 0 and shape 1.
      EXPECT_EQ(IdOf(*Member(*type, "ind"), REFTYPE_PARTICLE_TYPE), 2 - i);
      // A type without a sprite still reports a sprite handle, with index -1, so the member's kind
      // does not change.
      EXPECT_EQ(IdOf(*Member(*type, "sprite"), REFTYPE_SPRITE), -1);
      EXPECT_EQ(Member(*type, "shape")->val, 3 - i);
      EXPECT_EQ(Member(*type, "additive")->Kind(), VALUE_BOOL);
      EXPECT_EQ(Member(e, "enabled")->Kind(), VALUE_BOOL);
    }
  }
  // A type that is gone reports the defaults under its old handle.
  Call("part_type_destroy", {Number(0)});
  const RValue gone = Call("part_system_get_info", {made});
  // Entry 2 is the emitter "first", the one whose type 0 was just destroyed.
  const RValue& last = Member(gone, "emitters")->pRefArray->m_Array[2];
  const RValue* type = Member(last, "parttype");
  EXPECT_EQ(IdOf(*Member(*type, "ind"), REFTYPE_PARTICLE_TYPE), 0);
  // Shape was 1 while the type existed, so 0 here is the default and not a stale value; life_max
  // likewise falls back to 100.
  EXPECT_EQ(Member(*type, "shape")->val, 0);
  EXPECT_EQ(Member(*type, "life_max")->val, 100);

  const std::string raised = ErrorOf("particle_get_info", {Ref(REFTYPE_PARTICLE_SYSTEM_INSTANCE, 9)});
  EXPECT_NE(raised.find("invalid reference to (particle_system_instance)"), std::string::npos) << raised;
  // Only the presence of an error is checked for a bare number, not its wording.
  EXPECT_NE(ErrorOf("particle_get_info", {Number(4)}), "");
}

}  // namespace
