// The bundle make_game builds from game/data, started by the runner linked
// with the game's code, headless, in this process: every chunk goes through
// the real loaders, the global scripts run, room 0 is entered, and what the
// game's code relies on (demands.json and the manifest's own numbers) is
// checked a second time against what the runner loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Glyph.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/ShaderRecord.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/RoomList.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/Variable/GlobalVariables.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/opengl/GLHarness.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/IndexMap.h"

namespace {

namespace fs = std::filesystem;

const std::string kGameData = std::string(RUNNER_TEST_DATA_DIR) + "/../../game/data";

std::vector<std::string> CompiledNames() {
  std::vector<std::string> names;
  gamebuild::ReadCompiledNames(GAME_CODE_NAMES, names);
  return names;
}

// The game built and started once for the suite; Quit at the end.
class StartedBundle : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new fs::path(fs::temp_directory_path() / ("game_bundle_" + std::to_string(::getpid())));
    fs::remove_all(*folder);
    gamebuild::BuildOptions options;
    options.manifestRoot = kGameData;
    options.outDir = folder->string();
    options.codeNames = GAME_CODE_NAMES;
    manifest::Problems problems;
    summary = new gamebuild::BuildSummary;
    if (!gamebuild::BuildGame(options, problems, summary)) {
      console = new std::string(problems.Text());
      return;
    }
    manifest::Problems readProblems;
    assigned = new manifest::AssignedManifest;
    m = new manifest::Manifest;
    manifest::LoadCheckedManifest(kGameData, *m, *assigned, readProblems);
    // Shaders compile as the file loads: on Mesa's software renderer here.
    const char* why = nullptr;
    if (!GLHarness_InstallBackEnd(&why)) {
      console = new std::string(std::string("no OpenGL context: ") + (why ? why : ""));
      return;
    }
    runner_test::ConsoleCapture capture;
    ProcessCommandLine(("-game \"" + (*folder / "game.ios").string() + "\" -headless").c_str());
    started = Init() && BeginToEnd() && BeginToEnd();
    console = new std::string(capture.Text());
  }
  static void TearDownTestSuite() {
    if (started) Quit();
    // The finalisers leave the shader records of the file to the process's
    // end; the leak check would count them.
    Shader_Quit();
    GLHarness_RemoveBackEnd();
    fs::remove_all(*folder);
    delete folder;
    delete console;
    delete summary;
    delete m;
    delete assigned;
  }
  void SetUp() override { ASSERT_TRUE(started) << *console; }

  static QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

  static inline fs::path* folder = nullptr;
  static inline std::string* console = nullptr;
  static inline gamebuild::BuildSummary* summary = nullptr;
  static inline manifest::Manifest* m = nullptr;
  static inline manifest::AssignedManifest* assigned = nullptr;
  static inline bool started = false;
};

std::vector<std::string> LayerNames(const CRoom* room) {
  std::vector<std::string> names;
  for (const CLayer* layer = room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext)
    names.push_back(layer->m_pName != nullptr ? layer->m_pName : "");
  return names;
}

const char* CodeName(int32_t code) {
  const QJCompiledFunction* entry = code >= 0 ? QJC_FunctionEntry(code) : nullptr;
  return entry != nullptr ? entry->name : nullptr;
}

// A placed instance's code field holds a code unit's position once loaded.
const char* UnitName(int32_t position) {
  const CCode* unit = Code_GetEntry(position);
  return unit != nullptr ? unit->m_pName : nullptr;
}

TEST_F(StartedBundle, TheGlobalScriptsRanAndRoomZeroWasEntered) {
  EXPECT_EQ(console->find("Error on load"), std::string::npos) << *console;
  ASSERT_NE(Run_Room, nullptr);
  EXPECT_STREQ(Room_Name(0), "rm_boot");
  // The content loaders deciphered their files with the default key.
  const QJRValue cards = Global("conteudo_cartas");
  ASSERT_EQ(cards.Kind(), VALUE_ARRAY);
  EXPECT_EQ(cards.pRefArray->m_length, 70);
  const QJRValue weapons = Global("conteudo_armas");
  ASSERT_EQ(weapons.Kind(), VALUE_ARRAY);
  ASSERT_GT(weapons.pRefArray->m_length, 0);
  const RValue& firstRow = weapons.pRefArray->m_Array[0];
  ASSERT_EQ(firstRow.Kind(), VALUE_ARRAY);
  EXPECT_STREQ(RValue_StringText(&firstRow.pRefArray->m_Array[0]), "AR000");
  for (const char* table : {"conteudo_coletaveis", "conteudo_comp_quebraveis", "conteudo_efeitos_temp",
                            "conteudo_inimigos", "conteudo_itens", "conteudo_modificadores",
                            "conteudo_personagens_jogaveis", "benzedeira_atributos_gerais"}) {
    SCOPED_TRACE(table);
    const QJRValue rows = Global(table);
    ASSERT_EQ(rows.Kind(), VALUE_ARRAY);
    EXPECT_GT(rows.pRefArray->m_length, 0);
  }
}

// The global scripts run in the manifest's order: the first ones listed,
// then the rest by name, and each global script's code is its compiled function.
TEST_F(StartedBundle, EveryCodeEntryIsTheCompiledFunctionOfItsName) {
  manifest::Problems problems;
  const gamebuild::CodePlan plan = gamebuild::PlanCode(*m, CompiledNames(), problems);
  ASSERT_TRUE(problems.Empty()) << problems.Text();
  ASSERT_EQ(QJC_FunctionCount(), int(plan.records.size()));
  for (size_t i = 0; i < plan.records.size(); ++i) {
    SCOPED_TRACE(plan.records[i]);
    EXPECT_STREQ(CodeName(int32_t(i)), plan.records[i].c_str());
  }
  EXPECT_EQ(summary->pending, plan.pending);
}

TEST_F(StartedBundle, TheManifestsNumbersHoldInTheLoadedFile) {
  {
    SCOPED_TRACE("sprites 726 and 727");
    const CSprite* twoK = Sprite_Data(727);
    const CSprite* oneK = Sprite_Data(726);
    ASSERT_NE(twoK, nullptr);
    ASSERT_NE(oneK, nullptr);
    EXPECT_STREQ(Sprite_Name(727), "spr_planejamento_slot_2k");
    EXPECT_STREQ(Sprite_Name(726), "spr_planejamento_slot_1k");
    EXPECT_EQ(twoK->i_width, 650);
    EXPECT_EQ(twoK->i_height, 950);
    EXPECT_EQ(oneK->i_width, 325);
    EXPECT_EQ(oneK->i_height, 475);
  }
  {
    SCOPED_TRACE("room 3");
    EXPECT_STREQ(Room_Name(3), "rm_peleja");
    const CRoom* room = Room_Data(3);
    ASSERT_NE(room, nullptr);
    const manifest::RoomSpec* spec = nullptr;
    for (const manifest::RoomSpec& r : m->rooms)
      if (r.name == "rm_peleja") spec = &r;
    ASSERT_NE(spec, nullptr);
    std::vector<std::string> expected;
    for (const manifest::LayerSpec& l : spec->layers) expected.push_back(l.name);
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_EQ(LayerNames(room), expected);
    ASSERT_NE(room->m_pStorageInstances, nullptr);
    ASSERT_EQ(room->m_pStorageInstances->count, 15);
    const std::vector<std::string> compiled = CompiledNames();
    for (int i = 0; i < 2; ++i) {
      const std::string name = "kzl_RoomCC_rm_peleja_" + std::to_string(i) + "_PreCreate";
      const char* code = UnitName(room->m_pStorageInstances->records[i]->preCreationCode);
      if (std::count(compiled.begin(), compiled.end(), name) != 0) {
        EXPECT_STREQ(code, name.c_str());
      } else {
        EXPECT_EQ(code, nullptr);
        EXPECT_EQ(std::count(summary->pending.begin(), summary->pending.end(), name), 1) << name;
      }
    }
  }
  {
    SCOPED_TRACE("pre-create functions");
    size_t named = 0;
    const std::set<std::string> pending(summary->pending.begin(), summary->pending.end());
    std::set<std::string> attached;
    for (int r = 0; r < Room_Number(); ++r) {
      const CRoom* room = Room_Data(r);
      if (room == nullptr || room->m_pStorageInstances == nullptr) continue;
      for (int64_t i = 0; i < room->m_pStorageInstances->count; ++i) {
        const char* name = UnitName(room->m_pStorageInstances->records[i]->preCreationCode);
        if (name != nullptr) attached.insert(name);
      }
    }
    for (const manifest::RoomSpec& room : m->rooms) {
      for (const manifest::InstanceSpec& instance : room.instances) {
        if (instance.precreate.empty()) continue;
        ++named;
        EXPECT_TRUE(attached.count(instance.precreate) + pending.count(instance.precreate) == 1)
            << instance.precreate;
      }
    }
    EXPECT_EQ(named, 42u);
  }
  {
    SCOPED_TRACE("fonts 0-4");
    const struct {
      const char* name;
      float size;
      bool bold;
    } fonts[] = {{"fnt_debug", 24, false},
                 {"fnt_formulario_campo", 36, false},
                 {"fnt_formulario_titulo", 44, true},
                 {"fnt_texto", 64, false},
                 {"fnt_titulo", 72, true}};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(fonts[i].name);
      EXPECT_STREQ(Font_Name(i), fonts[i].name);
      CFontKZ* font = Font_Data(i);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->size, fonts[i].size);
      EXPECT_EQ(font->bold, fonts[i].bold);
      for (const manifest::FontSpec& spec : m->fonts) {
        if (spec.name != fonts[i].name) continue;
        for (const auto& [first, last] : spec.ranges) {
          for (int c = first; c <= last; ++c) {
            const QJGlyph2* glyph = font->GetGlyph(c, false);
            ASSERT_NE(glyph, nullptr) << c;
            EXPECT_EQ(glyph->ch, c);
          }
        }
      }
    }
  }
  {
    SCOPED_TRACE("path 0");
    EXPECT_STREQ(Path_Name(0), "pth_sol_lua");
    const CPath* path = Path_Data(0);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetCount(), 5);
    EXPECT_EQ(path->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(path->GetPrecision(), 4);
  }
  {
    SCOPED_TRACE("shader 0");
    EXPECT_STREQ(Shader_Name(0), "sh_selecao_texto");
    const Shader* shader = GetShader(0);
    ASSERT_NE(shader, nullptr);
    ASSERT_GE(shader->programIndex, 0) << *console;
    EXPECT_GE(Shader_Get_Sampler_Index(shader->programIndex, "sf_selection"), 0);
    for (const char* uniform : {"selection_color_text", "selection_color_background", "alpha"})
      EXPECT_GE(Shader_Get_Uniform_Handle(shader->programIndex, uniform), 0) << uniform;
  }
  {
    SCOPED_TRACE("sound 0");
    const char* name = nullptr;
    ASSERT_EQ(QJAL_AudioGetName(0, &name), QJAL_OK);
    EXPECT_STREQ(name, "snd_silencio");
    int32_t group = -1;
    ASSERT_EQ(QJAL_AudioGetGroupId(0, &group), QJAL_OK);
    ASSERT_EQ(QJAL_GroupGetName(group, &name), QJAL_OK);
    EXPECT_STREQ(name, "audiogroup_default");
  }
}

// demands.json, checked against the loaded tables rather than the manifest.
TEST_F(StartedBundle, TheDemandsHoldInTheLoadedFile) {
  const manifest::Demands& d = m->demands;
  for (const auto& [index, name] : d.objects) {
    SCOPED_TRACE("object " + std::to_string(index));
    ASSERT_TRUE(Object_Exists(int(index)));
    if (!name.empty()) {
      EXPECT_STREQ(Object_Data(int(index))->GetName(), name.c_str());
    }
  }
  for (const auto& [index, name] : d.rooms) {
    SCOPED_TRACE("room " + std::to_string(index));
    ASSERT_NE(Room_Data(int(index)), nullptr);
    if (!name.empty()) {
      EXPECT_STREQ(Room_Name(int(index)), name.c_str());
    }
  }
  for (int64_t index : d.sprites) EXPECT_TRUE(Sprite_Exists(int(index))) << "sprite " << index;
  for (const auto& [oneK, twoK] : d.spritePairs) {
    SCOPED_TRACE("sprites " + std::to_string(oneK) + ", " + std::to_string(twoK));
    ASSERT_TRUE(Sprite_Exists(int(oneK)) && Sprite_Exists(int(twoK)));
    const std::string one = Sprite_Name(int(oneK)), two = Sprite_Name(int(twoK));
    EXPECT_EQ(one.substr(0, one.size() - 3) + "_2k", two);
    EXPECT_EQ((Sprite_Data(int(twoK))->i_width + 1) / 2, Sprite_Data(int(oneK))->i_width);
  }
  for (const auto& [room, layers] : d.roomLayers) {
    SCOPED_TRACE(room);
    const CRoom* data = Room_Data(Room_Find(room.c_str()));
    ASSERT_NE(data, nullptr);
    const std::vector<std::string> loaded = LayerNames(data);
    for (const std::string& layer : layers)
      EXPECT_NE(std::find(loaded.begin(), loaded.end(), layer), loaded.end()) << layer;
  }
  for (const auto& [room, objects] : d.roomInstances) {
    SCOPED_TRACE(room);
    const CRoom* data = Room_Data(Room_Find(room.c_str()));
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->m_pStorageInstances, nullptr);
    std::set<std::string> placed;
    for (int64_t i = 0; i < data->m_pStorageInstances->count; ++i)
      placed.insert(Object_Data(data->m_pStorageInstances->records[i]->objectIndex)->GetName());
    for (const std::string& object : objects) EXPECT_TRUE(placed.count(object)) << object;
  }
  for (int64_t index : d.fonts) EXPECT_NE(Font_Data(int(index)), nullptr) << "font " << index;
  for (int64_t index : d.paths) EXPECT_NE(Path_Data(int(index)), nullptr) << "path " << index;
  for (int64_t index : d.shaders) EXPECT_NE(GetShader(int(index)), nullptr) << "shader " << index;
  for (int64_t index : d.sounds) {
    const char* name = nullptr;
    EXPECT_EQ(QJAL_AudioGetName(int32_t(index), &name), QJAL_OK) << "sound " << index;
  }
  for (const std::string& group : d.textureGroups) {
    int index = -1;
    EXPECT_NE(TextureGroupInfo_Find(group.c_str(), &index), nullptr) << group;
  }
}

// Pages not in memory yet draw as the embedded "fallbacktexture": a resident
// page of 2 x 2 fully transparent pixels, so they show nothing until they load.
TEST_F(StartedBundle, TheFallbackTextureIsATransparentResidentImage) {
  ASSERT_NE(g_pFallbackTexture, nullptr);
  const EmbeddedImage* image = EmbeddedImage_Find("fallbacktexture", false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->entry, g_pFallbackTexture);
  EXPECT_EQ(g_pFallbackTexture->w, 2);
  EXPECT_EQ(g_pFallbackTexture->h, 2);
  const TextureTableEntry* page = GR_Texture_Get_NoLoad(g_pFallbackTexture->tp);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->texture, nullptr);
  EXPECT_FALSE(page->placeholder);
  const uint8_t* bytes = page->texture->m_pFileData;
  ASSERT_NE(bytes, nullptr);
  gameart::Canvas pixels;
  ASSERT_TRUE(gameart::DecodePng(std::vector<uint8_t>(bytes, bytes + page->texture->m_FileSize), pixels));
  EXPECT_EQ(pixels.Width(), 2);
  EXPECT_EQ(pixels.Height(), 2);
  EXPECT_EQ(std::count(pixels.Pixels().begin(), pixels.Pixels().end(), 0), 16);
}

// A dynamic group's pages lie outside the data file, where the load manager
// fetches them; loading the group reads and decodes every one.
TEST_F(StartedBundle, DynamicGroupsLoadTheirPagesFromTheBundle) {
  for (const manifest::TextureGroupSpec& spec : m->project.textureGroups) {
    if (!spec.dynamic) continue;
    SCOPED_TRACE(spec.name);
    int index = -1;
    TextureGroupInfo* group = TextureGroupInfo_Find(spec.name.c_str(), &index);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->loadType, kTextureGroupDynamic);
    ASSERT_FALSE(group->textures.empty());
    ASSERT_TRUE(g_pTexLoadMan->LoadGroup(index, false, false));
    EXPECT_TRUE(group->loaded);
    EXPECT_FALSE(group->failed);
  }
}

}  // namespace
