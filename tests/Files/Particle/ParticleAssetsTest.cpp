// Particle-system assets written by tools/gamedata and read back by the PSEM
// and PSYS loaders: templates and their types, running systems made from
// them, and chunks the loaders refuse.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Base/ByteOrder.h"
#include "Files/GameReader/GameImage.h"
#include "Files/Particle/ParticleAssets.h"
#include "Files/Sequence/SequenceParticles.h"
#include "tests/Files/Particle/ParticleTestSupport.h"
#include "tools/gamedata/ChunkFind.h"
#include "tools/gamedata/ParticleWriter.h"

namespace {

using gamedata::ParticleSystemSpec;
using gamedata::ParticleTemplateSpec;
using particle_test::ParticleTest;

// Holds the written image and the helpers that load or damage it. A test calls Write first, then
// the template loader, then the system loader, because systems refer to templates by index.
class ParticleAssets : public ParticleTest {
 public:
  void TearDown() override {
    ParticleTest::TearDown();
    // The image registered here points into m_image, which goes with the fixture, so the
    // registration is dropped first.
    Wad_SetImage(nullptr, 0);
  }
  // Replaces the whole image and registers the new one. Pointers obtained from Chunk before this
  // call must not be used afterwards.
  void Write(const std::vector<ParticleTemplateSpec>& templates,
             const std::vector<ParticleSystemSpec>& systems) {
    gamedata::GameDataWriter writer;
    gamedata::WriteParticleTemplates(writer, templates);
    gamedata::WriteParticleSystems(writer, systems);
    m_image = writer.Finish();
    Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  }
  // Points into m_image itself, so writing through the result damages the image the loaders will
  // read. The tag is four letters and the terminator.
  uint8_t* Chunk(const char (&tag)[5], uint32_t* length) { return gamedata::FindChunk(m_image, tag, length); }
  bool LoadTemplates() {
    uint32_t length = 0;
    uint8_t* chunk = Chunk("PSEM", &length);
    // The loader also gets the start of the file, because the offsets inside the chunk count from
    // there and not from the chunk.
    return ParticleSystem_Emitters_Load(chunk, length, m_image.data());
  }
  bool LoadSystems() {
    uint32_t length = 0;
    uint8_t* chunk = Chunk("PSYS", &length);
    return ParticleSystems_Load(chunk, length, m_image.data());
  }
  bool Load() { return LoadTemplates() && LoadSystems(); }
  // The file offset of a chunk's entry i.
  uint32_t EntryOffset(const char (&tag)[5], int i) {
    uint32_t length = 0;
    return ReadU32LE(Chunk(tag, &length) + 8 + 4 * i);
  }
  // Takes a file offset, as EntryOffset returns, and does not check it: four bytes must remain in
  // the image from there.
  void Poke(uint32_t at, uint32_t word) { WriteU32LE(m_image.data() + at, word); }

  std::vector<uint8_t> m_image;
};

// The number is how many particles a burst emits at once or a stream emits per update; 0 gives
// templates that make emitters without particles. Other fields keep the spec's defaults.
ParticleTemplateSpec Template(const char* name, float number) {
  ParticleTemplateSpec t;
  t.name = name;
  t.number = number;
  return t;
}

TEST_F(ParticleAssets, TemplatesBecomeTypesAndEmittersInReverse) {
  ParticleTemplateSpec first = Template("first", 0);
  // The top byte of each colour becomes its alpha: 0x80 is 128, read back as 128/255, 0xFF gives 1
  // and 0x00 gives 0.
  first.colour[0] = 0x80FF0000;
  first.colour[1] = 0xFF00FF00;
  first.colour[2] = 0x000000FF;
  // Centre and size become edges half the size away: 100 with width 20 gives 90 to 110, and 50
  // with height 10 gives 45 to 55.
  first.centreX = 100;
  first.centreY = 50;
  first.width = 20;
  first.height = 10;
  // The fractions of the lifetimes and the start frame are cut off, not rounded: 20.9 becomes 20,
  // 40.2 becomes 40 and 3.7 becomes 3.
  first.lifeMin = 20.9f;
  first.lifeMax = 40.2f;
  first.startFrame = 3.7f;
  first.shape = 4;
  first.sprite = 7;
  first.deathType = 2;
  first.deathNumber = -3;
  first.gravityDirection = 123;
  first.additive = true;
  first.delayMin = 1.5f;
  first.delayMax = 2.5f;
  first.delayUnit = 0;
  Write({first, Template("second", 0), Template("third", 0)},
        {{"ps_three", 5, 6, 1, true, {0, 1, 2}, false}});
  ASSERT_TRUE(Load());

  ASSERT_EQ(ParticleTemplate_Count(), 3);
  const SEmitter* t = ParticleTemplate_Get(0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->name, "first");
  EXPECT_FLOAT_EQ(t->xmin, 90);
  EXPECT_FLOAT_EQ(t->xmax, 110);
  EXPECT_FLOAT_EQ(t->ymin, 45);
  EXPECT_FLOAT_EQ(t->ymax, 55);
  EXPECT_EQ(t->type, 0) << "types are numbered in entry order";
  EXPECT_EQ(ParticleTemplate_Get(2)->type, 2);
  const RParticleType* type = ParticleType_Get(t->type);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->colourMode, kParticleColourThree);
  EXPECT_EQ(type->colour[0], 0x80FF0000u);
  EXPECT_EQ(type->colour[1], 0xFF00FF00u);
  EXPECT_FLOAT_EQ(type->alpha1, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(type->alpha2, 1.0f);
  EXPECT_FLOAT_EQ(type->alpha3, 0.0f);
  EXPECT_EQ(type->life_min, 20);
  EXPECT_EQ(type->life_max, 40);
  EXPECT_EQ(type->frame, 3);
  EXPECT_EQ(type->shape, 4);
  EXPECT_EQ(type->sprite, 7);
  EXPECT_EQ(type->death_type, 2);
  EXPECT_EQ(type->death_number, -3);
  EXPECT_FLOAT_EQ(type->grav_dir, 123);
  EXPECT_TRUE(type->additive);

  const ParticleAsset* asset = ParticleAsset_Get(0);
  ASSERT_NE(asset, nullptr);
  EXPECT_STREQ(asset->name, "ps_three");
  EXPECT_EQ(asset->xorigin, 5);
  EXPECT_EQ(asset->templateCount, 3);

  const int ps = ParticleAsset_MakeInstance(0, -1, true, nullptr);
  RParticleSystem* system = System(ps);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->assetIndex, 0);
  EXPECT_FALSE(system->oldtonew) << "draw order 1 is newest first";
  EXPECT_TRUE(system->globalSpace);
  EXPECT_FLOAT_EQ(system->x, 0) << "the origin is not applied";
  ASSERT_EQ(system->emitterCount, 3);
  // The system lists its templates as 0, 1, 2 and its emitters run the other way, so template 0 is
  // found at emitter 2, still with type 0.
  EXPECT_STREQ(Emitter(ps, 0)->name, "third");
  EXPECT_STREQ(Emitter(ps, 2)->name, "first");
  EXPECT_EQ(Emitter(ps, 2)->type, 0);
  EXPECT_FLOAT_EQ(Emitter(ps, 2)->xmin, 90);
  EXPECT_EQ(Emitter(ps, 2)->delay_unit, kParticleUnitSeconds);
  // The delay may fall anywhere between the template's minimum and maximum, so only the range can
  // be checked.
  EXPECT_GE(Emitter(ps, 2)->delayRemaining, 1.5);
  EXPECT_LE(Emitter(ps, 2)->delayRemaining, 2.5);
}

TEST_F(ParticleAssets, BurstsAtOnceOrAfterTheirDelayAndStreamsEveryUpdate) {
  ParticleTemplateSpec now = Template("now", 4);
  // Mode 1 is a burst; the stream below keeps the default mode.
  now.mode = 1;
  ParticleTemplateSpec later = Template("later", 3);
  later.mode = 1;
  // Equal limits make the delay exact, so the update on which the burst comes can be checked.
  later.delayMin = later.delayMax = 30;
  ParticleTemplateSpec stream = Template("stream", 2);
  ParticleTemplateSpec off = Template("off", 5);
  off.mode = 1;
  off.enabled = false;
  Write({now, later, stream, off}, {{"ps", 0, 0, 0, false, {0, 1, 2, 3}, false}});
  ASSERT_TRUE(Load());
  const int ps = ParticleAsset_MakeInstance(0, -1, false, nullptr);
  ASSERT_GE(ps, 0);
  // Emitters in reverse: 0 off, 1 stream, 2 later, 3 now.
  EXPECT_EQ(Live(ps, 3), 4) << "a burst without a delay emits when made";
  EXPECT_EQ(Live(ps, 2), 0);
  EXPECT_EQ(Live(ps, 1), 0);
  EXPECT_EQ(Live(ps, 0), 0);
  for (int update = 1; update <= 30; ++update) {
    ParticleSystem_Update(ps);
    // The burst comes on update 30 itself: no particles after 29 updates, 3 after 30.
    EXPECT_EQ(Live(ps, 2), update < 30 ? 0 : 3) << "update " << update;
  }
  // 30 updates of 2 particles make 60, which also requires that none has died by then.
  EXPECT_EQ(Live(ps, 1), 60) << "the stream emits 2 every update";
  EXPECT_EQ(Live(ps, 0), 0) << "a disabled template does nothing";
  ParticleSystem_Update(ps);
  EXPECT_EQ(Live(ps, 2), 3) << "a burst emits once";
}

TEST_F(ParticleAssets, EmptyEntriesKeepTheirIndexAndAreSkipped) {
  ParticleTemplateSpec gone;
  gone.empty = true;
  ParticleSystemSpec none;
  none.empty = true;
  // The empty entries sit at template 1 and system 0. The real system is therefore index 1, and
  // its list names the empty template too.
  Write({Template("a", 0), gone, Template("c", 0)}, {none, {"ps", 0, 0, 0, false, {0, 1, 2}, false}});
  ASSERT_TRUE(Load());
  EXPECT_EQ(ParticleTemplate_Count(), 3);
  EXPECT_EQ(ParticleTemplate_Get(1), nullptr);
  EXPECT_EQ(ParticleTemplate_Get(2)->type, 1) << "only non-empty entries make types";
  EXPECT_FALSE(ParticleAsset_Exists(0));
  EXPECT_TRUE(ParticleAsset_Exists(1));
  EXPECT_EQ(ParticleAsset_MakeInstance(0, -1, true, nullptr), -1);
  const int ps = ParticleAsset_MakeInstance(1, -1, true, nullptr);
  // The empty template makes no emitter, so three listed templates give two emitters, while the
  // asset's own list below still counts 3 and answers null for that place.
  ASSERT_EQ(System(ps)->emitterCount, 2);
  EXPECT_STREQ(Emitter(ps, 0)->name, "c");
  EXPECT_STREQ(Emitter(ps, 1)->name, "a");
  EXPECT_EQ(ParticleAsset_TemplateCount(1), 3);
  EXPECT_EQ(ParticleAsset_Template(1, 1), nullptr);
  EXPECT_EQ(ParticleAsset_TemplateCount(7), -1);
}

// Converting a float that is NaN or out of range to an integer is undefined in C++. The loader
// must settle such values itself: NaN becomes 0, and 1e30 and -1e30 become the largest and
// smallest int32.
TEST_F(ParticleAssets, OutOfRangeFloatsAreHeldNotConvertedBlindly) {
  ParticleTemplateSpec t = Template("t", 0);
  t.lifeMin = std::numeric_limits<float>::quiet_NaN();
  t.lifeMax = 1e30f;
  t.startFrame = -1e30f;
  Write({t}, {});
  ASSERT_TRUE(LoadTemplates());
  const RParticleType* type = ParticleType_Get(0);
  EXPECT_EQ(type->life_min, 0);
  EXPECT_EQ(type->life_max, INT32_MAX);
  EXPECT_EQ(type->frame, INT32_MIN);
}

// Each case changes one word of an otherwise valid image. The chunk must then be refused as a
// whole, with a reason given and without types or assets left from the entries that were still
// good.
TEST_F(ParticleAssets, DamagedChunksAreRefusedWholeAndChangeNothing) {
  struct Case {
    const char* what;
    const char* tag;
    // Damages the written image; `self` gives the fixture.
    void (*damage)(ParticleAssets& self);
  };
  const Case cases[] = {
      {"a template offset past the file", "PSEM",
       [](ParticleAssets& s) {
         uint32_t length = 0;
         WriteU32LE(s.Chunk("PSEM", &length) + 8, uint32_t(s.m_image.size()) + 16);
       }},
      {"a template cut short by the end of the file", "PSEM",
       [](ParticleAssets& s) {
         uint32_t length = 0;
         uint8_t* chunk = s.Chunk("PSEM", &length);
         // Entry 1 is moved to 100 bytes before the end: the offset lies in the file but the
         // template does not fit. Entry 0 stays valid, so a loader that made types as it went
         // would leave one behind.
         WriteU32LE(chunk + 8 + 4, uint32_t(s.m_image.size() - 100));
       }},
      {"a template name outside the file", "PSEM",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSEM", 1), 0xFFFFFF00u); }},
      {"a template count past the chunk", "PSEM",
       [](ParticleAssets& s) {
         uint32_t length = 0;
         WriteU32LE(s.Chunk("PSEM", &length) + 4, 1000000);
       }},
      {"a system offset past the file", "PSYS",
       [](ParticleAssets& s) {
         uint32_t length = 0;
         // Four bytes remain after this offset, room for one word of the entry.
         WriteU32LE(s.Chunk("PSYS", &length) + 8, uint32_t(s.m_image.size() - 4));
       }},
      {"a system name outside the file", "PSYS",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSYS", 0), uint32_t(s.m_image.size()) + 10); }},
      {"a template index past the PSEM list", "PSYS",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSYS", 0) + 0x18 + 4, 2); }},
      {"a negative template index", "PSYS",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSYS", 0) + 0x18, uint32_t(-1)); }},
      {"an emitter count past the file", "PSYS",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSYS", 0) + 0x14, 0x40000000); }},
      {"a negative emitter count", "PSYS",
       [](ParticleAssets& s) { s.Poke(s.EntryOffset("PSYS", 0) + 0x14, uint32_t(-2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Templates and types live in the module, not the fixture, so each case starts it afresh;
    // otherwise the counts below would include earlier cases.
    Particle_Reset();
    Particle_Init();
    Write({Template("a", 0), Template("b", 0)}, {{"ps", 0, 0, 0, false, {0, 1}, false}});
    const bool systems = std::strcmp(c.tag, "PSYS") == 0;
    // A system case loads its templates before the damage, so that the refusal can come only from
    // the PSYS chunk and not from missing templates.
    if (systems) {
      ASSERT_TRUE(LoadTemplates());
    }
    c.damage(*this);
    const int typesBefore = ParticleType_Number();
    // Clears any earlier message, so the text found below belongs to this load.
    Wad_ClearProblem();
    EXPECT_FALSE(systems ? LoadSystems() : LoadTemplates());
    EXPECT_FALSE(Wad_Problem().text.empty()) << "the refusal says why";
    EXPECT_EQ(ParticleType_Number(), typesBefore) << "no type made for a refused chunk";
    EXPECT_EQ(ParticleAsset_Count(), 0);
    // A refused PSYS chunk leaves the two templates loaded before it in place.
    EXPECT_EQ(ParticleTemplate_Count(), systems ? 2 : 0);
  }
}

// The refusal is not final: once the templates are loaded, the same chunk is accepted.
TEST_F(ParticleAssets, SystemsBeforeTheirTemplatesAreRefused) {
  Write({Template("a", 0)}, {{"ps", 0, 0, 0, false, {0}, false}});
  EXPECT_FALSE(LoadSystems());
  EXPECT_EQ(ParticleAsset_Count(), 0);
  EXPECT_TRUE(LoadTemplates());
  EXPECT_TRUE(LoadSystems());
  EXPECT_TRUE(ParticleAsset_Exists(0));
}

TEST_F(ParticleAssets, AssetBurstEmitsEachTemplateOnceAtThePoint) {
  ParticleTemplateSpec a = Template("a", 2);
  a.centreX = 10;
  ParticleTemplateSpec b = Template("b", 3);
  Write({a, b}, {{"ps", 0, 0, 0, false, {0, 1}, false}});
  ASSERT_TRUE(Load());
  const int ps = ParticleSystem_Create(-1, true);
  // The burst adds the asset's emitters to an existing system that had none, again in reverse:
  // emitter 0 is b with 3 particles and emitter 1 is a with 2.
  ParticleSystem_Particles_Burst(ps, 100, 200, 0);
  ASSERT_EQ(System(ps)->emitterCount, 2);
  EXPECT_EQ(Live(ps, 0), 3);
  EXPECT_EQ(Live(ps, 1), 2);
  // The template's centre is added to the burst point: 100 + 10 = 110 across, 200 + 0 down.
  EXPECT_FLOAT_EQ(Particle(ps, 1, 0).x, 110);
  EXPECT_FLOAT_EQ(Particle(ps, 1, 0).y, 200);
}

// The particle module answers sequences' particle tracks through the hooks
// it installs: a system made from the asset that neither the step nor the
// layer updates or draws, placed by the track's matrix, destroyed again; and
// after the module's reset nothing is made.
TEST_F(ParticleAssets, SequenceParticleTracksMakePlaceAndDestroySystemsThroughTheHooks) {
  Write({Template("a", 0)}, {{"ps", 0, 0, 0, false, {0}, false}});
  ASSERT_TRUE(Load());
  const int32_t made = SequenceParticles_Make(0);
  ASSERT_NE(made, -1);
  ASSERT_NE(System(made), nullptr);
  EXPECT_EQ(System(made)->assetIndex, 0);
  EXPECT_FALSE(System(made)->automaticUpdate);
  EXPECT_FALSE(System(made)->automaticDraw);
  EXPECT_EQ(SequenceParticles_Make(7), -1) << "no such asset";
  // An identity matrix with the translation 30, 40 in elements 12 and 13, where the checks below
  // look for it.
  float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 30, 40, 0, 1};
  SequenceParticles_Place(made, matrix, false);
  EXPECT_FLOAT_EQ(System(made)->matrix[12], 30);
  EXPECT_FLOAT_EQ(System(made)->matrix[13], 40);
  SequenceParticles_Destroy(made);
  EXPECT_FALSE(ParticleSystem_Exists(made));
  SequenceParticles_Destroy(made);  // gone already: nothing
  Particle_Reset();
  EXPECT_EQ(SequenceParticles_Make(0), -1) << "without the module no system is made";
  // Starts the module again, so that it is running when the fixture takes it down.
  Particle_Init();
}

}  // namespace
