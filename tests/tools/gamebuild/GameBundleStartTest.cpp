// The bundle make_game builds from game/data, started by the runner linked
// with the game's code, headless, in this process: every chunk goes through
// the real loaders, the global scripts run, room 0 is entered, and what the
// game's code relies on (demands.json and the manifest's own numbers) is
// checked a second time against what the runner loaded. The save area is
// the test's own, filled before the start with settings and a save file, so
// the boot reads both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Effects/EffectInfo.h"
#include "Files/Effects/EffectInstance.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Font/Font.h"
#include "Files/Font/FontTable.h"
#include "Files/Font/Glyph.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/GameFlow/RoomTransitions.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/IO/LoadSave.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/Event.h"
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
#include "Files/Script/Script.h"
#include "Files/Shader/ShaderTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/Timing.h"
#include "QJAL/src/GroupApi.h"
#include "QJAL/src/SoundApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/Files/Effects/EffectParamNumbers.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/RunnerProcess.h"
#include "tests/common/opengl/GLHarness.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tools/gameart/PngWrite.h"
#include "tools/gamebuild/CodePlan.h"
#include "tools/gamebuild/GameBuilder.h"
#include "tools/gamemanifest/IndexMap.h"

namespace {

using namespace game_bundle_test;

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
    ASSERT_EQ(room->m_pStorageInstances->count, 17);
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
  // Descendants reach their ancestor through the loaded parents (the battle
  // character and the enemy are depth-sorted through theirs).
  for (const auto& [child, ancestor] : d.descends) {
    SCOPED_TRACE(child + " of " + ancestor);
    const int wanted = Object_Find(ancestor.c_str());
    ASSERT_GE(wanted, 0);
    int index = Object_Find(child.c_str());
    ASSERT_GE(index, 0);
    for (int hops = 0; index >= 0 && index != wanted && hops < 64; ++hops)
      index = Object_Data(index)->m_ParentIndex;
    EXPECT_EQ(index, wanted);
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

std::string TextOf(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// The boot read the filled save area: the settings' frame rate and texture
// size, and the save, before the boot video (played to its end by the
// fixture) sent the game to room 9.
TEST_F(StartedBundle, TheBootReadsTheSettingsAndTheSaveAndEndsInRoomNine) {
  EXPECT_NE(console->find("playing asset " + (*folder / "videos" / "boot_intro.mp4").string()),
            std::string::npos)
      << *console;
  EXPECT_NE(console->find("carreguei npc: ARMEIRA status: 0"), std::string::npos) << *console;
  EXPECT_EQ(Current_Room, 9);
  EXPECT_STREQ(Room_Name(Current_Room), "rm_quibb_intro");
  for (const char* controller : {"obj_controle_geral", "obj_inputs_controle"})
    EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, Object_Find(controller)), 1) << controller;
  EXPECT_TRUE(Global("is_desktop").asBool());
  EXPECT_FALSE(Global("is_mobile_device").asBool());
  EXPECT_EQ(Global("player_interacted").asReal(), 0);
  EXPECT_FALSE(Global("steam_api").asBool());
  EXPECT_EQ(TextOf(Global("saving_atual")), "zKlemts/memory_card_01.ini");
  EXPECT_TRUE(Global("loading_game").asBool());
  // The save names PE001 for player 1, a character the content has no row
  // for: read, named on the console, and replaced by the first character.
  EXPECT_EQ(TextOf(Global("personagem_jogador")[1]), "PE000");
  EXPECT_NE(console->find("personagem_jogador_1 names no character (PE001)"), std::string::npos) << *console;
  EXPECT_EQ(QJRValue(Global("status_npc")[0]).asReal(), 0);
  EXPECT_EQ(QJRValue(Global("status_npc")[1]).asReal(), 10);
  EXPECT_EQ(Global("ram_texture_size").asReal(), 0);
  EXPECT_EQ(Global("ram_atual").pRefArray->m_length, 0);
  EXPECT_EQ(Global("fps_atual").asReal(), 144);
  EXPECT_EQ(Global("fps_multiplicador").asReal(), 60.0 / 144);
  EXPECT_EQ(Global("fps_auto_cooldown").asReal(), 0);
  EXPECT_EQ(Global("fps_auto_teto_in_room").asReal(), 240);
  EXPECT_EQ(Builtin("game_get_speed", {0}).asReal(), 144);
}

// The controllers run with the game's frames: the pause union follows the
// flags the same step, the click is unclaimed at every begin step.
TEST_F(StartedBundle, TheControllersKeepThePauseUnionAndTheClickFlag) {
  auto frame = [] { MainLoop_Process(); };
  auto set = [](const char* name, bool value) {
    QJMemberSet(g_pGlobal, QJMemberName(name).Id(), QJRValue(value));
  };
  set("in_popup_ui", true);
  set("ui_clicou_nesse_step", true);
  frame();
  EXPECT_TRUE(Global("in_pause_any").asBool());
  EXPECT_FALSE(Global("ui_clicou_nesse_step").asBool());
  set("in_popup_ui", false);
  frame();
  EXPECT_FALSE(Global("in_pause_any").asBool());
  for (const char* flag : {"in_screen_pause", "in_ridizado_get"}) {
    SCOPED_TRACE(flag);
    set(flag, true);
    frame();
    EXPECT_TRUE(Global("in_pause_any").asBool());
    set(flag, false);
    frame();
    EXPECT_FALSE(Global("in_pause_any").asBool());
  }
  // The store pump's client functions are the extension stubs.
  const int steam = QJKZL_instance_create(0, 0, Object_Find("obj_steam"));
  frame();
  frame();
  EXPECT_FALSE(Global("steam_api").asBool());
  Builtin("instance_destroy", {steam});
}

// The test object removes itself; only in the camp does it set up player 0,
// which writes the save once.
TEST_F(StartedBundle, TheTestObjectWritesTheSaveOnlyInTheCamp) {
  const int testes = Object_Find("obj_testes");
  for (const int room : {9, 2}) {
    SCOPED_TRACE(room);
    if (Current_Room != room) {
      Builtin("room_goto", {room});
      MainLoop_Process();
      ASSERT_EQ(Current_Room, room);
    }
    runner_test::ConsoleCapture capture;
    QJKZL_instance_create(0, 0, testes);
    EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, testes), 0);
    EXPECT_EQ(Count(capture.Text(), "salvei npc: ARMEIRA"), room == 2 ? 1u : 0u) << capture.Text();
  }
  EXPECT_EQ(TextOf(Global("personagem_jogador")[0]), "PE000");
}

// The memory groups on the bundle's four dynamic texture groups.
TEST_F(StartedBundle, MemoryGroupsLoadTheVariantOfTheSettingAndUnloadBoth) {
  auto status = [](const char* group) { return Builtin("texturegroup_get_status", {group}).asReal(); };
  auto loaded = [] { return CallGlobal("ram_check_is_loaded").asBool(); };
  auto listed = [] {
    const QJRValue list = Global("ram_atual");
    std::vector<double> groups;
    for (int i = 0; i < list.pRefArray->m_length; ++i) groups.push_back(QJRValue(list[i]).asReal());
    return groups;
  };
  // Tests before this one may have drawn battle or camp art, whose pages the
  // runner fetched on demand: both groups start unloaded here.
  CallGlobal("ram_grupo_unload", {0});
  CallGlobal("ram_grupo_unload", {1});
  CallGlobal("ram_texture_size_set", {1, false});
  EXPECT_TRUE(loaded());
  CallGlobal("ram_grupo_load", {1});
  EXPECT_EQ(listed(), std::vector<double>{1});
  EXPECT_EQ(status("txg_1k_caatinga"), 0);
  EXPECT_NE(status("txg_2k_caatinga"), 0);
  // The load runs on the job threads; the check waits for it. Statuses: 0
  // not loaded, 1 loading, 2 loaded, 3 loaded and fetched.
  auto settle = [&](const char* group, bool checking) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (status(group) < 2 && std::chrono::steady_clock::now() < limit) {
      if (checking) {
        EXPECT_FALSE(loaded());
      }
      g_pTexLoadMan->Process();
      std::this_thread::yield();
    }
    EXPECT_GE(status(group), 2) << group;
  };
  settle("txg_2k_caatinga", true);
  EXPECT_TRUE(loaded());
  EXPECT_EQ(status("txg_1k_caatinga"), 0);
  CallGlobal("ram_grupo_unload", {1});
  EXPECT_EQ(status("txg_2k_caatinga"), 0);
  EXPECT_EQ(status("txg_1k_caatinga"), 0);
  EXPECT_TRUE(listed().empty());
  CallGlobal("ram_grupo_load", {0});
  CallGlobal("ram_grupo_load", {0});
  EXPECT_EQ(listed(), (std::vector<double>{0, 0}));
  settle("txg_2k_acampamento", false);
  CallGlobal("ram_grupo_unload", {0});
  EXPECT_TRUE(listed().empty());
  EXPECT_EQ(status("txg_2k_acampamento"), 0);
  CallGlobal("ram_texture_size_set", {0, false});
}

// The runner program with the game's code, started headless: on an empty
// save area, and on one holding what save_game wrote here (which the
// cipher's independent reference script deciphers), which it loads at boot.
TEST_F(StartedBundle, AFirstStartWritesNothingAndTheNextStartLoadsTheSave) {
  const fs::path saved = *folder / "save" / "zKlemts" / "memory_card_01.zklemt";
  fs::remove(saved);
  CallGlobal("save_game");
  ASSERT_TRUE(fs::exists(saved));
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string script = std::string(RUNNER_TEST_DATA_DIR) + "/gamecipher/reference_cipher.py";
  const fs::path text = *folder / "save.txt";
  const std::string command = std::string("CIPHER_KEY='") + game_cipher::kDefaultSaveKey + "' python3 '" +
                              script + "' decode '" + saved.string() + "' > '" + text.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string ini = ReadText(text);
  for (const char* section : {"[save]", "[personagem]", "[npc_status]"})
    EXPECT_NE(ini.find(section), std::string::npos) << ini;
  EXPECT_NE(ini.find("ARMEIRA=\"0.000000\""), std::string::npos) << ini;

  // A first start, on an empty save area, writes neither a save nor the
  // frame rate or texture size to the settings.
  const fs::path fresh = *folder / "first-start";
  fs::create_directories(fresh);
  const runner_test::RunResult first = RunGame(fresh, *folder);
  EXPECT_NE(first.output.find("/videos/boot_intro.mp4"), std::string::npos) << first.output;
  EXPECT_EQ(first.output.find("carreguei npc"), std::string::npos) << first.output;
  EXPECT_FALSE(fs::exists(fresh / "Cartas" / "zKlemts"));
  const std::string settings = ReadText(fresh / "Cartas" / "config_vexo.ini");
  EXPECT_EQ(settings.find("[fps]"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("[texture_size]"), std::string::npos) << settings;

  const fs::path data = *folder / "next-start";
  fs::create_directories(data / "Cartas" / "zKlemts");
  fs::copy_file(saved, data / "Cartas" / "zKlemts" / "memory_card_01.zklemt");
  const runner_test::RunResult run = RunGame(data, *folder);
  EXPECT_NE(run.output.find("carreguei npc: ARMEIRA status: 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("/videos/boot_intro.mp4"), std::string::npos) << run.output;
}

// A save naming a character this build has no row for: the player gets the
// first character, the console names the id, and the battle starts.
TEST_F(StartedBundle, ASavedCharacterWithNoRowBecomesTheFirstCharacter) {
  runner_test::ConsoleCapture console;
  OnStepClock onClock;
  const int startRoom = Current_Room;
  const QJRValue kept = Global("personagem_jogador");
  QJRValue characters = Builtin("array_create", {4.0, "PE000"});
  QJArraySet(characters, 0, QJRValue("PE999"));
  QJArraySet(characters, 1, QJRValue("PE000"));
  QJMemberSet(g_pGlobal, QJMemberName("personagem_jogador").Id(), characters);
  CallGlobal("save_game");
  QJMemberSet(g_pGlobal, QJMemberName("personagem_jogador").Id(), Builtin("array_create", {4.0, "-"}));
  CallGlobal("load_game", {Global("saving_atual")});
  const QJRValue loaded = Global("personagem_jogador");
  EXPECT_EQ(TextOf(QJRValue(loaded[0])), "PE000");
  EXPECT_EQ(TextOf(QJRValue(loaded[1])), "PE000");
  const std::string text = console.Text();
  size_t named = 0;
  for (size_t at = text.find("PE999"); at != std::string::npos; at = text.find("PE999", at + 1)) ++named;
  EXPECT_EQ(named, 1u) << text;

  Builtin("room_goto", {3.0});
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(Current_Room, 3) << console.Text();
  EXPECT_EQ(console.Text().find("index out of bounds"), std::string::npos) << console.Text();

  QJMemberSet(g_pGlobal, QJMemberName("personagem_jogador").Id(), kept);
  CallGlobal("save_game");
  DropKeptBattleRoom(startRoom, [] { Step(); });
  Builtin("room_goto", {double(startRoom)});
  Step();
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
    // Tests before this one may have drawn the group's art, which queues a
    // load of the whole group that a load asked while it is queued does not
    // wait for, or loaded it outright. Unloading aborts the queued load and
    // frees the pages; the next pass drops the aborted request, so the load
    // below starts from nothing and has to read every page.
    ASSERT_TRUE(g_pTexLoadMan->UnloadGroup(index));
    g_pTexLoadMan->Process();
    ASSERT_EQ(g_pTexLoadMan->GetTextureGroupLoadRequestInProgress(index, false), -1);
    EXPECT_EQ(TextureGroupInfo_GetStatus(index), 0);
    ASSERT_TRUE(g_pTexLoadMan->LoadGroup(index, false, false));
    EXPECT_TRUE(group->loaded);
    EXPECT_FALSE(group->failed);
  }
}

// The presentation code in the started bundle: sprite variants over the
// file's sprite names, the layer controller of the title room, outlines
// drawn by the runner's GL batch and read back, and the selection pulse.
double Member(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id()).asReal();
}
void SetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}

TEST_F(StartedBundle, NamesResolveOverTheFilesSprites) {
  SetTextureSize(1);
  EXPECT_EQ(Show(CallGlobal("texture_size_get_sprites", {"spr_planejamento_slot"})), "[726, 727]");
  EXPECT_EQ(Show(CallGlobal("texture_size_get_sprites", {"spr_planejamento_slot_2k"})), "[726, 727]");
  EXPECT_EQ(Show(CallGlobal("texture_size_get_sprites", {726.0})), "[726, 727]");
  const std::string day = "[" + std::to_string(SpriteIndexIn(*assigned, "spr_hud_faixa_dia_1k")) + ", " +
                          std::to_string(SpriteIndexIn(*assigned, "spr_hud_faixa_dia_2k")) + "]";
  const std::string night = "[" + std::to_string(SpriteIndexIn(*assigned, "spr_hud_faixa_noite_1k")) + ", " +
                            std::to_string(SpriteIndexIn(*assigned, "spr_hud_faixa_noite_2k")) + "]";
  EXPECT_EQ(Show(CallGlobal("sprite_peleja_create", {"spr_hud_faixa_noite_2k"})),
            "[" + day + ", " + night + "]");
  const std::string joystick = "[" + std::to_string(SpriteIndexIn(*assigned, "spr_hud_joystick_1k")) + ", " +
                               std::to_string(SpriteIndexIn(*assigned, "spr_hud_joystick_2k")) + "]";
  EXPECT_EQ(Show(CallGlobal("sprite_peleja_create", {"spr_hud_joystick"})),
            "[" + joystick + ", " + joystick + "]");
}

// The timeline's period, as a test sets it.
std::string& TestPeriod() {
  static std::string period;
  return period;
}
RValue& TestPeriodScript(CInstance*, CInstance*, RValue& result, int, RValue**) {
  QJSetString(&result, TestPeriod().c_str());
  return result;
}

// What draw_sprite_ext was asked, "sprite frame xscale yscale".
std::vector<std::string>& SpriteDraws() {
  static std::vector<std::string> draws;
  return draws;
}
void RecordSpriteDraw(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  char line[96];
  std::snprintf(line, sizeof line, "%g %g %g %g", REAL_RValue_Ex(&args[0]), REAL_RValue_Ex(&args[1]),
                REAL_RValue_Ex(&args[4]), REAL_RValue_Ex(&args[5]));
  SpriteDraws().push_back(line);
  RValue_SetUndefined(&result);
}

TEST_F(StartedBundle, InstancesFollowTheTextureSizeAndThePeriod) {
  QJMemberName periodName("linha_do_tempo_get_periodo_do_dia_agora");
  game_code::BindGlobalFunction(AsInstance(g_pGlobal), periodName, TestPeriodScript);
  TestPeriod() = "Dia";
  CInstance* instance = CInstance::Find(QJKZL_instance_create(0, 0, 21));
  ASSERT_NE(instance, nullptr);
  {
    SCOPED_TRACE("texture size");
    SetMember(instance, "sprite_index", 727.0);
    SetTextureSize(0);
    CallGlobal("texture_size_init", {-1.0}, instance);
    EXPECT_EQ(Member(instance, "sprite_index"), 726);
    EXPECT_EQ(Member(instance, "image_xscale"), 2);
    EXPECT_EQ(Member(instance, "image_yscale"), 2);
    SetMember(instance, "image_index", 0.0);
    SetTextureSize(1);
    CallGlobal("texture_size_update", {}, instance);
    EXPECT_EQ(Member(instance, "sprite_index"), 727);
    EXPECT_EQ(Member(instance, "image_xscale"), 1);
    CallGlobal("texture_size_update", {}, instance);
    EXPECT_EQ(Member(instance, "image_xscale"), 1);
  }
  const int day1k = SpriteIndexIn(*assigned, "spr_hud_faixa_dia_1k"),
            day2k = SpriteIndexIn(*assigned, "spr_hud_faixa_dia_2k");
  const int night1k = SpriteIndexIn(*assigned, "spr_hud_faixa_noite_1k"),
            night2k = SpriteIndexIn(*assigned, "spr_hud_faixa_noite_2k");
  {
    SCOPED_TRACE("battle sprite set");
    SetMember(instance, "image_xscale", 1.0);
    SetMember(instance, "image_yscale", 1.0);
    SetTextureSize(0);
    CallGlobal("sprite_peleja_init", {"spr_hud_faixa"}, instance);
    EXPECT_EQ(Member(instance, "sprite_index"), day1k);
    EXPECT_EQ(Member(instance, "image_xscale"), 2);
    const struct {
      const char* period;
      double size;
      int sprite;
      double scale;
    } steps[] = {{"Noite", 0, night1k, 2},
                 {"Noite", 1, night2k, 1},
                 {"Planejamento", 1, day2k, 1},
                 {"Acampamento", 0, day1k, 2},
                 {"Dia", 0, day1k, 2}};
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(step.period) + " " + std::to_string(step.size));
      TestPeriod() = step.period;
      SetTextureSize(step.size);
      SetMember(instance, "image_index", 0.0);  // a frame the one-frame art has
      CallGlobal("sprite_peleja_update", {}, instance);
      EXPECT_EQ(Member(instance, "sprite_index"), step.sprite);
      EXPECT_EQ(Member(instance, "image_xscale"), step.scale);
      EXPECT_EQ(Member(instance, "image_yscale"), step.scale);
    }
  }
  {
    SCOPED_TRACE("draw_sprite_peleja");
    int id = -1;
    ASSERT_TRUE(Code_Function_Find("draw_sprite_ext", &id));
    const char* name = nullptr;
    TRoutine original = nullptr;
    int count = 0;
    Code_Function_GET_the_function(id, &name, &original, &count);
    Function_Replace("draw_sprite_ext", RecordSpriteDraw);
    SpriteDraws().clear();
    TestPeriod() = "Dia";
    SetTextureSize(0);
    CallGlobal("draw_sprite_peleja_init", {}, instance);
    const QJRValue set = CallGlobal("sprite_peleja_create", {"spr_hud_faixa"});
    const QJRValue pair = CallGlobal("texture_size_get_sprites", {"spr_planejamento_slot"});
    CallGlobal("draw_sprite_peleja", {set, 3.0, 10.0, 20.0, QJRValue(), QJRValue(), QJRValue()}, instance);
    TestPeriod() = "Noite";
    CallGlobal("draw_sprite_peleja", {set, 3.0, 10.0, 20.0, QJRValue(), QJRValue(), QJRValue()}, instance);
    SetTextureSize(1);
    CallGlobal("draw_sprite_peleja", {pair, 3.0, 10.0, 20.0, QJRValue(), QJRValue(), QJRValue()}, instance);
    Function_Replace("draw_sprite_ext", original);
    const std::vector<std::string> expected = {std::to_string(day1k) + " 0 2 2",
                                               std::to_string(night1k) + " 0 2 2", "727 0 1 1"};
    EXPECT_EQ(SpriteDraws(), expected);
  }
  QJKZL_instance_destroy(instance, instance, 0, nullptr);
  game_code::BindGlobalFunction(AsInstance(g_pGlobal), periodName,
                                kzl_Script_linha_do_tempo_get_periodo_do_dia_agora);
}

// Every sprite element of the layer: "name xscale yscale".
std::vector<std::string> LayerSprites(const char* layerName) {
  std::vector<std::string> sprites;
  CInstance* global = AsInstance(g_pGlobal);
  const auto call = [global](const char* name, std::initializer_list<QJRValue> arguments) {
    std::vector<QJRValue> values(arguments);
    std::vector<RValue*> pointers;
    for (QJRValue& value : values) pointers.push_back(&value);
    int id = -1;
    Code_Function_Find(name, &id);
    QJRValue result;
    QJKZL_CallLegacyFunction(global, global, result, int(pointers.size()), id, pointers.data());
    return result;
  };
  const QJRValue layer = call("layer_get_id", {layerName});
  const QJRValue elements = call("layer_get_all_elements", {layer});
  for (int i = 0; i < game_code::Length(elements); ++i) {
    const QJRValue element(elements[i]);
    const QJRValue sprite = call("layer_sprite_get_sprite", {element});
    const QJRValue name = call("sprite_get_name", {sprite});
    char scales[64];
    std::snprintf(scales, sizeof scales, " %g %g", call("layer_sprite_get_xscale", {element}).asReal(),
                  call("layer_sprite_get_yscale", {element}).asReal());
    sprites.push_back(RValue_StringText(&name) + std::string(scales));
  }
  return sprites;
}

std::vector<std::string> WithSuffix(std::vector<std::string> sprites, const char* from, const char* to,
                                    const char* scales) {
  for (std::string& sprite : sprites) sprite = sprite.substr(0, sprite.find(from)) + to + scales;
  return sprites;
}

// The title room's placed layer controller names its three scenery layers
// (its pre-create code); the other layers stay as authored.
TEST_F(StartedBundle, TheTitleRoomsLayersFollowTheTextureSize) {
  SetTextureSize(1);
  Builtin("room_goto", {1.0});
  DoAStep_CheckRoomChange();
  ASSERT_EQ(Current_Room, 1);
  std::vector<std::string> authored;
  for (const char* layer : {"Cenario_frente", "Cenario_dia", "Cenario_noite"})
    for (const std::string& sprite : LayerSprites(layer)) authored.push_back(sprite);
  ASSERT_EQ(authored.size(), 4u);
  for (const std::string& sprite : authored) EXPECT_NE(sprite.find("_2k 1 1"), std::string::npos) << sprite;
  const std::vector<std::string> fundo = LayerSprites("Fundo");
  ASSERT_EQ(fundo.size(), 6u);
  auto named = [] {
    std::vector<std::string> sprites;
    for (const char* layer : {"Cenario_frente", "Cenario_dia", "Cenario_noite"})
      for (const std::string& sprite : LayerSprites(layer)) sprites.push_back(sprite);
    return sprites;
  };
  SetTextureSize(0);
  DoAStep();
  EXPECT_EQ(named(), WithSuffix(authored, "_2k", "_1k", " 2 2"));
  DoAStep();
  EXPECT_EQ(named(), WithSuffix(authored, "_2k", "_1k", " 2 2"));
  // The layers not named keep their authored sprites.
  EXPECT_EQ(LayerSprites("Fundo"), fundo);
  EXPECT_EQ(LayerSprites("Cenario_fundo"), std::vector<std::string>{"spr_ui_inicial_cenario_001_2k 1 1"});
  SetTextureSize(1);
  DoAStep();
  EXPECT_EQ(named(), authored);
}

constexpr double kBlack = 0, kRed = 255, kFaixa = 0x71c4f8;  // #f8c471, red in the low byte

TEST_F(StartedBundle, OutlinesAreDrawnAroundTheSpriteAndMirrored) {
  SetTextureSize(1);
  const double sprite = SpriteIndexIn(*assigned, "spr_ui_inicial_dia_2k");
  const QJRValue surface = Builtin("surface_create", {1024.0, 512.0});
  const struct { double x, xscale, sign; } cases[] = {{100, 1, 1}, {900, -1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {0.0, 1.0});
    CallGlobal("draw_sprite_ext_with_outline",
               {sprite, 0.0, c.x, 100.0, c.xscale, 1.0, 0.0, 16777215.0, 1.0, kRed, 10.0, 32.0});
    // The state the call leaves: normal blend, all writes on, colour and alpha its own.
    EXPECT_EQ(Builtin("gpu_get_blendmode", {}).asReal(), 0);
    EXPECT_EQ(Show(Builtin("gpu_get_colorwriteenable", {})), "[1, 1, 1, 1]");
    EXPECT_EQ(Builtin("draw_get_colour", {}).asReal(), 16777215);
    EXPECT_EQ(Builtin("surface_get_target", {}).asReal(), surface.asReal());
    Builtin("surface_reset_target", {});
    const struct {
      double dx, y, colour;
    } pixels[] = {{5, 110, kFaixa}, {-5, 110, kRed}, {5, 95, kRed}, {-15, 110, kBlack}, {5, 85, kBlack}};
    for (const auto& p : pixels) {
      SCOPED_TRACE(std::to_string(p.dx) + ", " + std::to_string(p.y));
      EXPECT_EQ(Builtin("surface_getpixel", {surface, c.x + p.dx * c.sign, p.y}).asReal(), p.colour);
    }
  }
  Builtin("surface_free", {surface});
}

TEST_F(StartedBundle, AFailedDrawLeavesNoSurfaceAndTheTargetAsItWas) {
  const double sprite = SpriteIndexIn(*assigned, "spr_hud_joystick_1k");
  const QJRValue target = Builtin("surface_create", {64.0, 64.0});
  Builtin("surface_set_target", {target});
  const int surfaces = GR_Surface_Count();
  // A sprite the file does not have fails at its size, before any surface;
  // a frame that is no number fails inside the first draw, on the scratch surface.
  const struct {
    double sprite;
    QJRValue frame;
    const char* error;
  } cases[] = {{99999, 0.0, "sprite_get_height argument 1 invalid reference to (sprite) - requested 99999"},
               {sprite, "x", "draw_sprite_ext"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::string error;
    for (int i = 0; i < 1000; ++i) {
      try {
        CallGlobal("draw_sprite_ext_with_outline",
                   {c.sprite, c.frame, 10.0, 10.0, 1.0, 1.0, 0.0, 16777215.0, 1.0, kRed, 4.0, 6.0});
      } catch (const QJKZLException& e) {
        if (error.empty()) error = RValue_StringText(e.value().pObj->FindValue("message"));
      }
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(Builtin("surface_get_target", {}).asReal(), target.asReal());
    EXPECT_EQ(Builtin("gpu_get_blendmode", {}).asReal(), 0);
    EXPECT_EQ(Show(Builtin("gpu_get_colorwriteenable", {})), "[1, 1, 1, 1]");
    EXPECT_EQ(GR_Surface_Count(), surfaces);
  }
  Builtin("surface_reset_target", {});
  Builtin("surface_free", {target});
}

// What surface_create was asked, "width height", before it runs.
std::vector<std::string>& SurfaceSizes() {
  static std::vector<std::string> sizes;
  return sizes;
}
TRoutine& OriginalSurfaceCreate() {
  static TRoutine routine = nullptr;
  return routine;
}
void SpySurfaceCreate(RValue& result, CInstance* self, CInstance* other, int count, RValue* args) {
  SurfaceSizes().push_back(std::to_string(int(REAL_RValue_Ex(&args[0]))) + " " +
                           std::to_string(int(REAL_RValue_Ex(&args[1]))));
  OriginalSurfaceCreate()(result, self, other, count, args);
}

TEST_F(StartedBundle, TheSelectionPulseAdvancesOnlyAfterSelectedDraws) {
  const QJRValue object = Builtin("asset_get_index", {"obj_efeitos_controle"});
  CInstance* controller = CInstance::Find(Builtin("instance_find", {object, 0.0}).asInt32());
  ASSERT_NE(controller, nullptr);
  // The feedback introduction of room 9 draws its selected button in every
  // frame: its buttons sleep while the frames here count the test's own
  // selected draws, and earlier frames have moved the pulse, so it starts
  // at rest.
  const QJRValue feedbackButtons = Builtin("asset_get_index", {"obj_botao_ridizado"});
  Builtin("instance_deactivate_object", {feedbackButtons});
  SetMember(controller, "contorno_selecionado_step", 0.0);
  SetMember(controller, "contorno_selecionado_update_step", false);
  SetTextureSize(1);
  const double sprite = SpriteIndexIn(*assigned, "spr_ui_inicial_dia_2k");
  const QJRValue surface = Builtin("surface_create", {1024.0, 512.0});
  const auto selected = [&] {
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {0.0, 1.0});
    CallGlobal("draw_sprite_selected", {sprite, 0.0, 100.0, 100.0, kRed, 10.0, 30.0, 32.0});
    Builtin("surface_reset_target", {});
  };
  // At counter 0 the curve gives the minimum width, 10: the scratch surface
  // is the sprite (800 x 300) and a margin of 10 + 40 on each side.
  int id = -1;
  ASSERT_TRUE(Code_Function_Find("surface_create", &id));
  const char* name = nullptr;
  int count = 0;
  Code_Function_GET_the_function(id, &name, &OriginalSurfaceCreate(), &count);
  Function_Replace("surface_create", SpySurfaceCreate);
  SurfaceSizes().clear();
  selected();
  SetMember(controller, "contorno_selecionado_step", 0.5);
  selected();
  selected();  // a second selected draw of the frame: the same width
  Function_Replace("surface_create", OriginalSurfaceCreate());
  SetMember(controller, "contorno_selecionado_step", 0.0);
  ASSERT_EQ(SurfaceSizes().size(), 3u);
  EXPECT_EQ(SurfaceSizes()[0], "900 400");
  EXPECT_NE(SurfaceSizes()[1], "900 400");
  EXPECT_EQ(SurfaceSizes()[2], SurfaceSizes()[1]);
  EXPECT_EQ(Member(controller, "contorno_selecionado_update_step"), 1);

  StepClock clock;
  Timing_SetClock(&clock);
  Timing_Init();
  SetMember(controller, "contorno_selecionado_update_step", false);
  DoAStep();  // the clock's first reading
  EXPECT_EQ(Member(controller, "contorno_selecionado_step"), 0);
  for (int frame = 0; frame < 10; ++frame) {
    selected();
    clock.now += 16667;
    DoAStep();
  }
  EXPECT_NEAR(Member(controller, "contorno_selecionado_step"), 0.1300026, 1e-9);
  clock.now += 16667;
  DoAStep();  // nothing drawn selected: no advance
  EXPECT_NEAR(Member(controller, "contorno_selecionado_step"), 0.1300026, 1e-9);

  const struct {
    double from;
    int64_t step;
    double to;
  } steps[] = {{0.995, 16667, 0.00800026}, {0.9, 1500000, 1.07}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.from);
    SetMember(controller, "contorno_selecionado_step", s.from);
    selected();
    clock.now += s.step;
    DoAStep();
    EXPECT_NEAR(Member(controller, "contorno_selecionado_step"), s.to, 1e-9);
  }
  // Two selected draws of one frame read one counter, so one width.
  SetMember(controller, "contorno_selecionado_step", 0.5);
  std::vector<double> rows[2];
  for (std::vector<double>& row : rows) {
    selected();
    for (double x = 60; x < 100; ++x)
      row.push_back(Builtin("surface_getpixel", {surface, x, 110.0}).asReal());
  }
  EXPECT_EQ(rows[0], rows[1]);
  EXPECT_EQ(Member(controller, "contorno_selecionado_step"), 0.5);
  Timing_SetClock(nullptr);
  Timing_Init();
  Builtin("surface_free", {surface});
  Builtin("instance_activate_object", {feedbackButtons});
}

// The effect layers of rooms 3, 6 and 7 carry their filters from the start
// of the game, at the manifest's neutral values, drawing the whole target.
TEST_F(StartedBundle, TheEffectLayersCarryTheirFilters) {
  const struct {
    int room;
    const char* layer;
    const char* filter;
    const char* parameter;
    const char* atBoot;
  } cases[] = {{3, "Efeito_Blur", "_filter_linear_blur", "g_LinearBlurVector", "[0, 0]"},
               {3, "Efeito_Distorcao", "_filter_distort", "g_DistortOffset", "0"},
               {3, "Efeito_Distorcao", "_filter_distort", "g_DistortRadius", "0"},
               {6, "Blur_UI", "_filter_large_blur", "g_Radius", "0"},
               {7, "Blur_UI", "_filter_large_blur", "g_Radius", "0"}};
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
    // shaders.json states each parameter's identity; the builder passes it on.
    EXPECT_TRUE(effect->m_pInfo->StatesIdentity());
    // The values as the file gave them; a room a test has played since keeps
    // what its controllers set (a running room shares its template's effect).
    EXPECT_EQ(atBoot->count(BootEffectKey({c.room, c.layer, c.parameter})) != 0
                  ? atBoot->at(BootEffectKey({c.room, c.layer, c.parameter}))
                  : "missing",
              c.atBoot);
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
  FramesDrawn drawn;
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
// values are skipped and leave every pixel as it was, and the drunkenness's blur vector
// averages each row over 11 pixels, through everything drawn below the
// effect layers. The drunkenness as its holder plays it changes the
// picture, and once faded out leaves every pixel as it was again.
TEST_F(StartedBundle, TheFightsFiltersDrawOverTheWholeRoom) {
  SwitchRoom(3);
  ASSERT_NE(Run_Room, nullptr);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_peleja");
  // The drunkenness' holder writes these parameters every draw: asleep, it
  // leaves them to the test.
  Builtin("instance_deactivate_object", {double(Object_Find("obj_aux_cachaca"))});
  // With no character to follow, the camera stays where the room placed it
  // (the room's centre): centre it on the room's first view instead, whose
  // scenery has the edges the blur needs.
  CInstance* camera =
      CInstance::Find(int(Builtin("instance_find", {Object_Find("obj_camera"), 0.0}).asReal()));
  ASSERT_NE(camera, nullptr);
  SetMember(camera, "x", 1280.0);
  SetMember(camera, "y", 720.0);
  MainLoop_Process();
  EffectInstance* blur = EffectLayer("Efeito_Blur", false);
  EffectInstance* distortion = EffectLayer("Efeito_Distorcao", false);
  ASSERT_NE(blur, nullptr);
  ASSERT_NE(distortion, nullptr);
  EXPECT_EQ(blur->m_pInfo->name, "_filter_linear_blur");
  EXPECT_EQ(distortion->m_pInfo->name, "_filter_distort");
  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());

  // At their placed values both filters are at their identity: no pass, no
  // temporary surface, the very picture drawn with their effects off.
  EffectLayer("Efeito_Blur", true);
  EffectLayer("Efeito_Distorcao", true);
  int64_t taken = Effects_Manager().TempSurfacesTaken();
  const Picture neutral = DrawnApplicationSurface();
  EXPECT_EQ(Effects_Manager().TempSurfacesTaken() - taken, 0);
  EXPECT_TRUE(neutral.pixels == plain.pixels);

  // A blur away from it takes its pass; set back, the next frame skips again.
  SetParamNumbers(blur, "g_LinearBlurVector", {4, 4});
  taken = Effects_Manager().TempSurfacesTaken();
  const Picture slanted = DrawnApplicationSurface();
  EXPECT_EQ(Effects_Manager().TempSurfacesTaken() - taken, 1);
  EXPECT_GT(LargestDifference(plain, slanted), 0);
  SetParamNumbers(blur, "g_LinearBlurVector", {0, 0});
  taken = Effects_Manager().TempSurfacesTaken();
  EXPECT_TRUE(DrawnApplicationSurface().pixels == plain.pixels);
  EXPECT_EQ(Effects_Manager().TempSurfacesTaken() - taken, 0);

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

  // Faded in over 20 draws, the parameters its holder writes each draw.
  Builtin("instance_activate_object", {double(Object_Find("obj_aux_cachaca"))});
  CInstance* holder =
      CInstance::Find(int(Builtin("instance_find", {Object_Find("obj_aux_cachaca"), 0.0}).asReal()));
  ASSERT_NE(holder, nullptr);
  SetMember(holder, "cachaca_ativo", QJRValue(true));
  // The holder's Draw event moves the parameters whether or not the draw
  // reaches the driver, and nobody reads the pictures in between: only the
  // last of each run is drawn and read.
  for (int draw = 0; draw < 20; ++draw) Draw_Room();
  const Picture drunk = DrawnApplicationSurface();
  size_t changed = 0;
  for (size_t i = 0; i < plain.pixels.size() && i < drunk.pixels.size(); ++i)
    changed += (plain.pixels[i] & 0xFFFFFF) != (drunk.pixels[i] & 0xFFFFFF);
  EXPECT_GT(changed, plain.pixels.size() / 100);  // the flat areas stay as they were
  // 50 draws fade it out; the last sets every parameter to 0.
  SetMember(holder, "cachaca_desligando", QJRValue(true));
  for (int draw = 0; draw < 50; ++draw) Draw_Room();
  EXPECT_EQ(Member(holder, "cachaca_ativo"), 0);
  EXPECT_EQ(LargestDifference(plain, DrawnApplicationSurface()), 0);
}

// A picture of its own under a filter, so that what the filter moves shows
// wherever earlier cases left the camera, the characters or the period: a
// sprite of 64 x 64 texels, each of its own colour, tiled over the running
// room on a layer at the given depth. Taken away with the sprite when done.
class PatternLayer {
 public:
  explicit PatternLayer(double depth) {
    std::vector<uint32_t> texels(64 * 64);
    uint32_t seed = 2463534242u;
    for (uint32_t& texel : texels) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      texel = 0xFF000000u | (seed & 0xFFFFFFu);
    }
    sprite = Sprite_AddEmpty();
    loaded = Sprite_Data(sprite)->LoadFromData(texels.data(), 64, 64, 1, false, false, false, 0, 0, true);
    layer = Builtin("layer_create", {depth, "teste_padrao"});
    const QJRValue background = Builtin("layer_background_create", {layer, double(sprite)});
    Builtin("layer_background_htiled", {background, QJRValue(true)});
    Builtin("layer_background_vtiled", {background, QJRValue(true)});
  }
  ~PatternLayer() {
    Builtin("layer_destroy", {layer});
    Sprite_Delete(sprite);
  }
  PatternLayer(const PatternLayer&) = delete;
  PatternLayer& operator=(const PatternLayer&) = delete;

  int sprite = -1;
  bool loaded = false;
  QJRValue layer;
};

// The fight's distortion away from its neutral values moves every pixel as
// its formula says: it reads the texel at the pixel's centre shifted by
// 0.7071 radius (sin(a + o + 0.05 y), cos(a + o + 0.05 x)), kept inside the
// picture (rows top-down, the nearest texel). Single-precision arithmetic
// as the shader's; a shifted point within a thousandth of a texel's edge may
// land on either side, so either neighbour counts there. Under the filter a
// pattern with an edge at every pixel; what is drawn over the filter's layer
// is hidden, as it is not filtered.
TEST_F(StartedBundle, TheFightsDistortionMovesEachPixelAsItsFormulaSays) {
  SwitchRoom(3);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_peleja");
  // The drunkenness' holder writes the filters' parameters every draw.
  const double holder = double(Object_Find("obj_aux_cachaca"));
  Builtin("instance_deactivate_object", {holder});
  EffectLayer("Efeito_Blur", false);
  EffectInstance* distortion = EffectLayer("Efeito_Distorcao", false);
  ASSERT_NE(distortion, nullptr);
  const CLayer* filterLayer = CLayerManager::GetLayerFromName(Run_Room, "Efeito_Distorcao");
  std::vector<CLayer*> hidden;
  for (CLayer* layer = Run_Room->m_pLayersFirst; layer != nullptr; layer = layer->m_pNext)
    if (layer->m_depth < filterLayer->m_depth && layer->m_visible &&
        !EffectsManager::IsRValueAnEffect(&layer->m_effect)) {
      layer->m_visible = false;
      hidden.push_back(layer);
    }
  PatternLayer pattern(filterLayer->m_depth + 100);
  ASSERT_TRUE(pattern.loaded);

  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());
  EffectLayer("Efeito_Distorcao", true);
  const float radius = 6, angle = 0.7f, offset = 0.3f;
  SetParamNumbers(distortion, "g_DistortRadius", {radius});
  SetParamNumbers(distortion, "g_DistortAngle", {angle});
  SetParamNumbers(distortion, "g_DistortOffset", {offset});
  const Picture moved = DrawnApplicationSurface();
  SetParamNumbers(distortion, "g_DistortRadius", {0});
  SetParamNumbers(distortion, "g_DistortAngle", {0});
  SetParamNumbers(distortion, "g_DistortOffset", {0});
  EffectLayer("Efeito_Distorcao", false);
  // What the room itself animates between draws is no measure of the
  // filter: a pixel whose source texels change between two plain draws is
  // left out.
  const Picture again = DrawnApplicationSurface();
  for (CLayer* layer : hidden) layer->m_visible = true;
  EffectLayer("Efeito_Distorcao", true);
  Builtin("instance_activate_object", {holder});

  const int w = plain.width, h = plain.height;
  // The texels a shifted coordinate may read: one, or two within a
  // thousandth of an edge.
  const auto candidates = [](float at, int size) {
    const float kept = std::clamp(at, 0.5f, float(size) - 0.5f);
    const int texel = std::clamp(int(std::floor(kept)), 0, size - 1);
    const float fraction = kept - std::floor(kept);
    int other = texel;
    if (fraction < 1e-3f) other = std::max(texel - 1, 0);
    if (fraction > 1 - 1e-3f) other = std::min(texel + 1, size - 1);
    return std::pair<int, int>(texel, other);
  };
  size_t mismatched = 0, shifted = 0, measured = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      const float sx = px + 0.70710678f * radius * std::sin(angle + offset + py * 0.05f);
      const float sy = py + 0.70710678f * radius * std::cos(angle + offset + px * 0.05f);
      const auto [x0, x1] = candidates(sx, w);
      const auto [y0, y1] = candidates(sy, h);
      const bool stable = plain.At(x0, y0) == again.At(x0, y0) && plain.At(x1, y0) == again.At(x1, y0) &&
                          plain.At(x0, y1) == again.At(x0, y1) && plain.At(x1, y1) == again.At(x1, y1) &&
                          plain.At(x, y) == again.At(x, y);
      if (!stable) continue;
      ++measured;
      const uint32_t got = moved.At(x, y) & 0xFFFFFF;
      const bool matches = got == (plain.At(x0, y0) & 0xFFFFFF) || got == (plain.At(x1, y0) & 0xFFFFFF) ||
                           got == (plain.At(x0, y1) & 0xFFFFFF) || got == (plain.At(x1, y1) & 0xFFFFFF);
      mismatched += !matches;
      shifted += got != (plain.At(x, y) & 0xFFFFFF);
    }
  EXPECT_EQ(mismatched, 0u) << "of " << measured << " pixels measured";
  // Nearly every pixel of the pattern differs from its neighbours: all but
  // the few the wave leaves in place move.
  EXPECT_GT(measured, size_t(w) * size_t(h) * 9 / 10) << "the room changed between two draws";
  EXPECT_GT(shifted, measured * 9 / 10) << "the distortion moved nothing";
}

// An effect run by a script: its constructor gives the struct it builds a
// "step" that counts and a "layer_end" that fills the middle quarter of
// view 0 (from a quarter to a half of its width and height) with the
// struct's "cor" in the Draw event, and records the layer it was called for.
struct FrameEffectCalls {
  int steps = 0, ends = 0;
  double layer = -1;
};
FrameEffectCalls& FrameCalls() {
  static FrameEffectCalls calls;
  return calls;
}
void FrameEffectStep(RValue&, CInstance*, CInstance*, int, RValue*) { ++FrameCalls().steps; }
void FrameEffectLayerEnd(RValue&, CInstance* self, CInstance*, int count, RValue* arguments) {
  // Called at the end of each of the layer's draw events; it draws in the
  // Draw event itself.
  if (Current_Event_Type != EVENT_DRAW || Current_Event_Number != 0) return;
  ++FrameCalls().ends;
  FrameCalls().layer = count > 0 ? QJRValue(arguments[0]).asReal() : -1;
  const QJRValue camera = Builtin("view_get_camera", {0.0});
  const double x = Builtin("camera_get_view_x", {camera}).asReal();
  const double y = Builtin("camera_get_view_y", {camera}).asReal();
  const double w = Builtin("camera_get_view_width", {camera}).asReal();
  const double h = Builtin("camera_get_view_height", {camera}).asReal();
  const QJRValue colour = QJMemberGet(AsObject(self), QJMemberName("cor").Id());
  Builtin("draw_rectangle_colour",
          {x + w / 4, y + h / 4, x + w / 2, y + h / 2, colour, colour, colour, colour, QJRValue(false)});
}
RValue& FrameEffectConstructor(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  AsObject(self)->Add("step", JS_SetupFunction(FrameEffectStep, 0, false), MEMBER_DEFAULT);
  AsObject(self)->Add("layer_end", JS_SetupFunction(FrameEffectLayerEnd, 1, false), MEMBER_DEFAULT);
  return result;
}
QJCompiledFunction g_frameEffectConstructor = {"kzl_Script_effect_teste_moldura_criar",
                                               FrameEffectConstructor, nullptr};

// A script-run effect, defined as a game defines one at run time (a global
// "<name>_info" holding its definition as text) and put on a layer of its own over
// room 3: its constructor script builds the struct, the definition's
// default sits on it, the effects step calls its "step" once a frame, and
// each draw its "layer_end" draws exactly its rectangle, in the colour a
// script last gave the parameter, over the picture the room drew.
TEST_F(StartedBundle, AnEffectMadeByItsConstructorScriptDraws) {
  SwitchRoom(3);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_peleja");
  if (Script_Find_Id("effect_teste_moldura_criar") < 0) Script_StubAdd(&g_frameEffectConstructor, true);
  // The game's code keeps its globals as members of the global object.
  QJMemberSet(
      g_pGlobal, QJMemberName("effect_teste_moldura_info").Id(),
      QJRValue(R"({"name":"effect_teste_moldura","type":"effect","scriptname":"effect_teste_moldura_criar",)"
               R"("parameters":[{"name":"cor","type":"int","elements":1,"default":255}]})"));
  const QJRValue effect = Builtin("fx_create", {"effect_teste_moldura"});
  ASSERT_TRUE(EffectsManager::IsRValueAnEffect(&effect)) << "no effect made";
  const EffectInfo* info = static_cast<EffectInstance*>(effect.pObj)->m_pInfo;
  EXPECT_EQ(info->kind, kEffectKindEffect);
  EXPECT_EQ(info->implementation, "effect_teste_moldura_criar");
  EXPECT_EQ(Builtin("fx_get_parameter", {effect, "cor"}).asReal(), 255);

  // On a layer of its own over everything the room draws. The effects step
  // is called as the game's step calls it, with nothing else of the step.
  const QJRValue layer = Builtin("layer_create", {-15000.0, "teste_efeito"});
  ASSERT_NE(CLayerManager::GetLayerFromName(Run_Room, "teste_efeito"), nullptr);
  Builtin("layer_set_fx", {layer, effect});
  FrameCalls() = {};
  Effects_Manager().StepEffectsForRoom(Run_Room);
  EXPECT_EQ(FrameCalls().steps, 1);
  // Switched off from the next step: neither stepped nor drawn.
  Builtin("layer_enable_fx", {layer, QJRValue(false)});
  Effects_Manager().StepEffectsForRoom(Run_Room);
  EXPECT_EQ(FrameCalls().steps, 1);
  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());
  EXPECT_EQ(FrameCalls().ends, 0);
  Builtin("layer_enable_fx", {layer, QJRValue(true)});
  Effects_Manager().StepEffectsForRoom(Run_Room);
  EXPECT_EQ(FrameCalls().steps, 2);
  const Picture red = DrawnApplicationSurface();
  EXPECT_EQ(FrameCalls().ends, 1);
  EXPECT_EQ(FrameCalls().layer, layer.asReal());
  const uint32_t green = 0x40C000;  // 0xBBGGRR
  Builtin("fx_set_parameter", {effect, "cor", double(green)});
  const Picture recoloured = DrawnApplicationSurface();
  Builtin("layer_enable_fx", {layer, QJRValue(false)});
  Effects_Manager().StepEffectsForRoom(Run_Room);
  const Picture again = DrawnApplicationSurface();
  Builtin("layer_clear_fx", {layer});
  Builtin("layer_destroy", {layer});

  // The rectangle on the surface, less two pixels at its edges; outside it
  // every pixel the room drew the same both times is the room's.
  const int w = plain.width, h = plain.height;
  const auto inside = [&](int x, int y, int margin) {
    return x >= w / 4 + margin && x < w / 2 - margin && y >= h / 4 + margin && y < h / 2 - margin;
  };
  size_t wrongInside = 0, wrongOutside = 0, recolouredWrong = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (inside(x, y, 2)) {
        wrongInside += (red.At(x, y) & 0xFFFFFF) != 0x0000FF;
        recolouredWrong += (recoloured.At(x, y) & 0xFFFFFF) != green;
      } else if (!inside(x, y, -2) && plain.At(x, y) == again.At(x, y)) {
        ++outside;
        wrongOutside += red.At(x, y) != plain.At(x, y);
      }
    }
  EXPECT_EQ(wrongInside, 0u);
  EXPECT_EQ(recolouredWrong, 0u);
  EXPECT_EQ(wrongOutside, 0u) << "of " << outside;
  EXPECT_GT(outside, size_t(w) * size_t(h) / 2);
}

// Room 7's popup blur at a radius of 12, with the layers drawn over it
// hidden: each pixel is the mean of 97 samples, the centre and 8 rings of 12
// at radius sqrt(ring / 8), within 6 of each channel (the samples are
// filtered between texels).
TEST_F(StartedBundle, ThePopupBlurIsTheMeanOfItsRingsOfSamples) {
  SwitchRoom(7);
  ASSERT_STREQ(Room_Name(Current_Room), "rm_tela_benzedeira");
  for (const char* over : {"UI", "Controle"})
    if (CLayer* layer = CLayerManager::GetLayerFromName(Run_Room, over)) layer->m_visible = false;
  EffectInstance* blur = EffectLayer("Blur_UI", false);
  ASSERT_NE(blur, nullptr);
  const Picture plain = DrawnApplicationSurface();
  ASSERT_FALSE(plain.pixels.empty());
  EffectLayer("Blur_UI", true);
  const double radius = 12;
  SetParamNumbers(blur, "g_Radius", {radius});
  const Picture blurred = DrawnApplicationSurface();
  SetParamNumbers(blur, "g_Radius", {0});
  EffectLayer("Blur_UI", false);

  const int w = plain.width, h = plain.height;
  int worst = 0;
  bool varied = false;
  for (int y = 0; y < h; y += 5)
    for (int x = 0; x < w; x += 5)
      for (int c = 0; c < 3; ++c) {
        double sum = Channel(plain.At(x, y), c);
        for (int ring = 1; ring <= 8; ++ring) {
          const double distance = radius * std::sqrt(ring / 8.0);
          for (int k = 0; k < 12; ++k) {
            const double turn = (k + 0.5 * ring) * 0.52359878;
            const int sx = std::clamp(int(std::floor(x + 0.5 + std::cos(turn) * distance)), 0, w - 1);
            const int sy = std::clamp(int(std::floor(y + 0.5 + std::sin(turn) * distance)), 0, h - 1);
            sum += Channel(plain.At(sx, sy), c);
          }
        }
        worst = std::max(worst, int(std::ceil(std::abs(Channel(blurred.At(x, y), c) - sum / 97.0))));
        varied = varied || Channel(blurred.At(x, y), c) != Channel(plain.At(x, y), c);
      }
  EXPECT_LE(worst, 6);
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

// The content cells over the loaded tables: every sprite name a table holds
// (alone or in a list) passes the import's sprite check against the file's
// own sprites, and every attribute text the modifiers and temporary effects
// hold converts to a member of the attribute kind.
void EachText(const RValue& cell, const std::function<void(const char*)>& visit) {
  if (cell.Kind() == VALUE_STRING) visit(RValue_StringText(&cell));
  if (cell.Kind() != VALUE_ARRAY) return;
  for (int i = 0; i < cell.pRefArray->m_length; ++i) EachText(cell.pRefArray->m_Array[i], visit);
}

TEST_F(StartedBundle, ContentSpriteCellsAndAttributeTextsPassTheImportsChecks) {
  int sprites = 0;
  for (const char* table :
       {"conteudo_cartas", "conteudo_armas", "conteudo_coletaveis", "conteudo_comp_quebraveis",
        "conteudo_efeitos_temp", "conteudo_inimigos", "conteudo_itens", "conteudo_modificadores",
        "conteudo_personagens_jogaveis", "benzedeira_atributos_gerais"}) {
    SCOPED_TRACE(table);
    EachText(Global(table), [&](const char* text) {
      if (std::string_view(text).rfind("spr_", 0) != 0) return;
      ++sprites;
      QJRValue row = Builtin("array_create", {1.0});
      QJArraySet(row, 0, QJRValue(text));
      QJRValue rows = Builtin("array_create", {1.0});
      QJArraySet(rows, 0, row);
      EXPECT_NO_THROW(CallGlobal("conteudo_tratamento_dados", {0.0, rows, 3.0})) << text;
      EXPECT_STREQ(RValue_StringText(&row.pRefArray->m_Array[0]), text);
    });
  }
  EXPECT_GT(sprites, 0);
  struct Columns {
    const char* table;
    std::vector<int> columns;
  };
  // Both tables name attributes (the modifiers in every row, the strength
  // effect its first one): the check below has texts to convert.
  for (const Columns& c :
       {Columns{"conteudo_modificadores", {7}}, Columns{"conteudo_efeitos_temp", {10, 11}}}) {
    SCOPED_TRACE(c.table);
    int attributes = 0;
    const QJRValue rows = Global(c.table);
    for (int i = 0; i < game_code::Length(rows); ++i) {
      const QJRValue row(rows[i]);
      for (int column : c.columns) {
        if (column >= game_code::Length(row)) continue;
        EachText(row[column], [&](const char* text) {
          if (text[0] == '\0') return;
          ++attributes;
          const QJRValue kind = CallGlobal("csv_data_to_tipo_de_atributo", {text});
          EXPECT_EQ(kind.Kind(), VALUE_INT64) << text;
          EXPECT_GE(kind.asReal(), 0) << text;
          EXPECT_LE(kind.asReal(), 26) << text;
        });
      }
    }
    EXPECT_GT(attributes, 0);
  }
}

}  // namespace
