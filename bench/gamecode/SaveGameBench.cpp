// save_game on a save of about 6 KB holding every healer key (the general
// upgrades and those of seven characters by day and night), against the
// least the save must do to its text: zlib's compress2 and the cipher's byte
// step over the compressed bytes. save_game also reads the old file back
// (inflating and deciphering it, so that keys it does not write survive),
// goes through the runner's ini and writes a file beside the old one that it
// renames over it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/gamecode/HealerTables.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/system/SaveFile.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "game/code/system/cipher/ContentCipher.h"

RValue& kzl_GlobalScript_scr_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_saving(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_npc(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_player_definir_personagem(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

namespace fs = std::filesystem;

constexpr int kCharacters = 7;

// The ini text of a save after save_game wrote it once.
std::string HealerText() {
  std::string text = "[benzedeira_geral]\n";
  for (const char* key : game_code::kBenzedeiraChavesGerais) text += std::string(key) + "=\"3.000000\"\n";
  for (int c = 0; c < kCharacters; ++c) {
    for (const char* period : {"Dia", "Noite"}) {
      text += "[benzedeira_personagem_PE00" + std::to_string(c) + "_" + period + "]\n";
      for (int k = 1; k <= game_code::kBenzedeiraPorPersonagem; ++k)
        text += std::string(game_code::kBenzedeiraChavesPersonagem[k]) + "=\"2.000000\"\n";
    }
  }
  return text;
}

CInstance* Global() { return AsInstance(g_pGlobal); }

// The runtime with the save's globals, and a save area holding the save.
const std::string& SaveText() {
  static const std::string text = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    const fs::path folder = fs::temp_directory_path() / "bench_save_game";
    fs::create_directories(folder / "zKlemts");
    LoadSave::SetBundleDirectory(folder.string());
    LoadSave::SetSaveDirectory(folder.string());
    QJRValue ignored;
    kzl_GlobalScript_scr_arma_equipar(Global(), Global(), ignored, 0, nullptr);
    kzl_GlobalScript_scr_saving(Global(), Global(), ignored, 0, nullptr);
    // The camp's characters, whose joined flags the save writes by name.
    kzl_GlobalScript_scr_npc(Global(), Global(), ignored, 0, nullptr);
    // The players' characters, which the save writes first.
    kzl_GlobalScript_scr_player_definir_personagem(Global(), Global(), ignored, 0, nullptr);
    fuzz_healer::Install(kCharacters);  // the healer writes every level of the seven
    const std::vector<uint8_t> bytes = game_cipher::EncodeFile(game_cipher::SaveKey(), HealerText());
    std::ofstream(folder / "zKlemts" / "memory_card_01.zklemt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    kzl_Script_save_game(Global(), Global(), ignored, 0, nullptr);
    QJRValue name("zKlemts/memory_card_01.ini");
    RValue* args[] = {&name};
    QJRValue whole;
    kzl_Script_safe_ini_get_string(Global(), Global(), whole, 1, args);
    return std::string(RValue_StringText(&whole));
  }();
  return text;
}

void CompressAndCipherBaseline(benchmark::State& state) {
  const std::string& text = SaveText();
  const std::string key = game_cipher::SaveKey();
  std::vector<uint8_t> out(compressBound(uLong(text.size())));
  for (auto _ : state) {
    uLongf size = uLongf(out.size());
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()),
              Z_DEFAULT_COMPRESSION);
    game_cipher::ByteCipher cipher(key, game_cipher::Direction::kWrite);
    cipher.Apply(out.data(), size);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["ini_bytes"] = double(text.size());
}

void SaveGame(benchmark::State& state) {
  state.counters["ini_bytes"] = double(SaveText().size());
  for (auto _ : state) {
    QJRValue result;
    kzl_Script_save_game(Global(), Global(), result, 0, nullptr);
  }
}

}  // namespace

BENCHMARK(CompressAndCipherBaseline)
    ->Name("save_6k/baseline")
    ->Unit(benchmark::kMicrosecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(SaveGame)->Name("save_6k/save_game")->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.2);
