// The bundle make_game builds from game/data, started by the runner linked
// with the game's code, headless, in this process: every chunk goes through
// the real loaders, the global scripts run, room 0 is entered, and what the
// game's code relies on (demands.json and the manifest's own numbers) is
// checked a second time against what the runner loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Glyph.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/ShaderRecord.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Room/RoomList.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Surface/Surface.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/Variable/GlobalVariables.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"
#include "tests/Files/Effects/EffectParamNumbers.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/opengl/GLHarness.h"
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

// The effect layers of rooms 3, 6 and 7 carry their filters from the start
// of the game, at the manifest's neutral values, drawing the whole target.
TEST_F(StartedBundle, TheEffectLayersCarryTheirFilters) {
  const struct {
    int room;
    const char* layer;
    const char* filter;
    const char* parameter;
    int count;
  } cases[] = {{3, "Efeito_Blur", "_filter_linear_blur", "g_LinearBlurVector", 2},
               {3, "Efeito_Distorcao", "_filter_distort", "g_DistortOffset", 1},
               {3, "Efeito_Distorcao", "_filter_distort", "g_DistortRadius", 1},
               {6, "Blur_UI", "_filter_large_blur", "g_Radius", 1},
               {7, "Blur_UI", "_filter_large_blur", "g_Radius", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + " " + c.parameter);
    CRoom* room = Room_Data(c.room);
    ASSERT_NE(room, nullptr);
    CLayer* layer = CLayerManager::GetLayerFromName(room, c.layer);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(EffectsManager::IsRValueAnEffect(&layer->m_effect));
    EXPECT_TRUE(layer->m_effectEnabled);
    auto* effect = static_cast<EffectInstance*>(layer->m_effect.pObj);
    EXPECT_EQ(effect->m_pInfo->name, c.filter);
    const RValue* value = effect->GetVar(c.parameter);
    ASSERT_NE(value, nullptr);
    if (c.count == 1) {
      ASSERT_EQ(value->Kind(), VALUE_REAL);
      EXPECT_EQ(value->val, 0.0);
    } else {
      ASSERT_EQ(value->Kind(), VALUE_ARRAY);
      ASSERT_EQ(value->pRefArray->m_length, c.count);
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(value->pRefArray->m_Array[i].val, 0.0);
    }
    const RValue* single = effect->GetVar(kSingleLayerVar);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->v32, 0);
    const RoomIdArray& ids = room->m_EffectLayerIds;
    EXPECT_NE(std::find(ids.items, ids.items + ids.count, layer->m_id), ids.items + ids.count);
  }
  for (int index = 1; index <= 3; ++index) {
    const Shader* shader = GetShader(index);
    ASSERT_NE(shader, nullptr);
    EXPECT_GE(shader->programIndex, 0) << Shader_Name(index) << *console;
  }
}

// The application surface as drawn: 0xAABBGGRR words, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Picture DrawnApplicationSurface() {
  Draw_Room();
  Picture picture;
  picture.width = GR_Surface_Get_Width(g_ApplicationSurface);
  picture.height = GR_Surface_Get_Height(g_ApplicationSurface);
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, picture.width, picture.height);
  if (bitmap == nullptr) return picture;
  int stride = 0;
  const auto* rows = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(&picture.pixels[size_t(y) * size_t(picture.width)], rows + size_t(y) * size_t(stride),
                size_t(picture.width) * 4);
  bitmap->UnlockBits();
  delete bitmap;
  return picture;
}

int Channel(uint32_t pixel, int c) { return int((pixel >> (8 * c)) & 0xFF); }

// The largest difference of a colour channel between two pictures.
int LargestDifference(const Picture& a, const Picture& b) {
  int largest = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    for (int c = 0; c < 3; ++c)
      largest = std::max(largest, std::abs(Channel(a.pixels[i], c) - Channel(b.pixels[i], c)));
  return largest;
}

// The running room's effect layer, shown, its effect enabled or not; its FX object.
EffectInstance* EffectLayer(const char* name, bool enabled) {
  CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, name);
  if (layer == nullptr || !EffectsManager::IsRValueAnEffect(&layer->m_effect)) return nullptr;
  layer->m_effectEnabled = layer->m_effectEnabledRequested = enabled;
  layer->m_visible = true;  // a popup's blur layer waits hidden until its popup opens
  return static_cast<EffectInstance*>(layer->m_effect.pObj);
}

// Room 3 drawn as a player sees it, the same state drawn again and again
// with no step between: the fight's blur and distortion at their placed
// values change nothing, and the drunkenness's blur vector averages each
// row over 11 pixels, through everything drawn below the effect layers.
TEST_F(StartedBundle, TheFightsFiltersDrawOverTheWholeRoom) {
  SwitchRoom(3);
  ASSERT_NE(Run_Room, nullptr);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_peleja");
  EffectInstance* blur = EffectLayer("Efeito_Blur", false);
  EffectInstance* distortion = EffectLayer("Efeito_Distorcao", false);
  ASSERT_NE(blur, nullptr);
  ASSERT_NE(distortion, nullptr);
  EXPECT_EQ(blur->m_pInfo->name, "_filter_linear_blur");
  EXPECT_EQ(distortion->m_pInfo->name, "_filter_distort");
  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());

  EffectLayer("Efeito_Blur", true);
  EffectLayer("Efeito_Distorcao", true);
  const Picture neutral = DrawnApplicationSurface();
  EXPECT_LE(LargestDifference(plain, neutral), 1);

  SetParamNumbers(blur, "g_LinearBlurVector", {10, 0});
  const Picture blurred = DrawnApplicationSurface();
  SetParamNumbers(blur, "g_LinearBlurVector", {0, 0});
  int worst = 0;
  bool varied = false;
  for (int y = 0; y < plain.height; y += 7) {
    for (int x = 0; x < plain.width; x += 3) {
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int k = -5; k <= 5; ++k) sum += Channel(plain.At(std::clamp(x + k, 0, plain.width - 1), y), c);
        const double mean = sum / 11.0;
        worst = std::max(worst, int(std::ceil(std::abs(Channel(blurred.At(x, y), c) - mean))));
        varied = varied || Channel(plain.At(x, y), c) != Channel(blurred.At(x, y), c);
      }
    }
  }
  EXPECT_LE(worst, 2);
  EXPECT_TRUE(varied) << "the room drew no edge to blur";
}

// Room 7's popup blur at a radius of 20: pixels with no colour edge within
// 20 pixels keep their colour, and some nearer ones change.
TEST_F(StartedBundle, ThePopupBlurLeavesFlatAreasAlone) {
  SwitchRoom(7);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_tela_benzedeira");
  EffectInstance* blur = EffectLayer("Blur_UI", false);
  ASSERT_NE(blur, nullptr);
  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());
  EffectLayer("Blur_UI", true);
  SetParamNumbers(blur, "g_Radius", {20});
  const Picture blurred = DrawnApplicationSurface();
  SetParamNumbers(blur, "g_Radius", {0});
  EffectLayer("Blur_UI", false);
  const Picture after = DrawnApplicationSurface();

  // Pixels within 20 of an edge, by a square around each edge pixel; what
  // the room's own drawing changed between the plain frames counts as edge.
  const int w = plain.width, h = plain.height, r = 21;
  std::vector<int> edges(size_t(w + 1) * size_t(h + 1), 0);  // summed-area table of edge pixels
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t here = plain.At(x, y) & 0xFFFFFF;
      const bool edge = (x + 1 < w && (plain.At(x + 1, y) & 0xFFFFFF) != here) ||
                        (y + 1 < h && (plain.At(x, y + 1) & 0xFFFFFF) != here) ||
                        after.At(x, y) != plain.At(x, y);
      edges[size_t(y + 1) * size_t(w + 1) + size_t(x + 1)] =
          int(edge) + edges[size_t(y) * size_t(w + 1) + size_t(x + 1)] +
          edges[size_t(y + 1) * size_t(w + 1) + size_t(x)] - edges[size_t(y) * size_t(w + 1) + size_t(x)];
    }
  auto nearEdge = [&](int x, int y) {
    const int x0 = std::max(0, x - r), y0 = std::max(0, y - r), x1 = std::min(w, x + r + 1),
              y1 = std::min(h, y + r + 1);
    return edges[size_t(y1) * size_t(w + 1) + size_t(x1)] - edges[size_t(y0) * size_t(w + 1) + size_t(x1)] -
               edges[size_t(y1) * size_t(w + 1) + size_t(x0)] +
               edges[size_t(y0) * size_t(w + 1) + size_t(x0)] >
           0;
  };
  int flatWorst = 0;
  size_t flat = 0, changedNear = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int difference = 0;
      for (int c = 0; c < 3; ++c)
        difference =
            std::max(difference, std::abs(Channel(plain.At(x, y), c) - Channel(blurred.At(x, y), c)));
      if (nearEdge(x, y)) {
        changedNear += difference > 1;
      } else {
        ++flat;
        flatWorst = std::max(flatWorst, difference);
      }
    }
  EXPECT_GT(flat, 0u);
  EXPECT_LE(flatWorst, 1);
  EXPECT_GT(changedNear, 0u);
}

}  // namespace
