// The content sheet converters on arbitrary sheet files: each either writes
// its content file or raises a script error having written nothing (the
// healer may have written its general file before a character fails, never
// the characters' file). Never a crash. Sprite cells name an asset when they
// start with "spr_", so conversions get past the sprite columns.
//
// Input: a byte choosing the converter (0-9), then the CSV file's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Files/Code/FunctionRegistry.h"
#include "Files/IO/LoadSave.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_GlobalScript_scr_utilitarios(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_array_csv(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conteudo_conexao(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_conteudo_criptografia(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_armas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_benzedeira(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_cartas(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_coletaveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_comp_quebraveis(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_efeitos_temporarios(CInstance*, CInstance*, RValue&, int,
                                                                  RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_inimigos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_itens(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_modificadores(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis(CInstance*, CInstance*, RValue&, int,
                                                                   RValue**);

namespace {

namespace fs = std::filesystem;

struct Converter {
  const char* function;
  const char* csvFile;
  const char* contentFile;
};
const Converter kConverters[] = {
    {"json_conteudo_create_form_csv_armas", "ARMAS.csv", "ARMAS.zklemt"},
    {"json_conteudo_create_form_csv_benzedeira", "BENZEDEIRA.csv", "BENZEDEIRA.zklemt"},
    {"json_conteudo_create_form_csv_cartas", "CARTAS.csv", "CARTAS.zklemt"},
    {"json_conteudo_create_form_csv_coletaveis", "COLETAVEIS.csv", "COLETAVEIS.zklemt"},
    {"json_conteudo_create_form_csv_comp_quebraveis", "COMP_QUEBRAVEIS.csv", "COMP_QUEBRAVEIS.zklemt"},
    {"json_conteudo_create_form_csv_efeitos_temp", "EFEITOS_TEMP.csv", "EFEITOS_TEMP.zklemt"},
    {"json_conteudo_create_form_csv_inimigos", "INIMIGOS.csv", "INIMIGOS.zklemt"},
    {"json_conteudo_create_form_csv_itens", "ITENS.csv", "ITENS.zklemt"},
    {"json_conteudo_create_form_csv_modificadores", "MODIFICADORES.csv", "MODIFICADORES.zklemt"},
    {"json_conteudo_create_form_csv_personagens_jogaveis", "PERSONAGENS_JOGAVEIS.csv",
     "PERSONAGENS_JOGAVEIS.zklemt"},
};
constexpr char kCharacters[] = "PERSONAGENS_JOGAVEIS.zklemt";
constexpr size_t kMaxSheet = 1 << 16;

// The save area, where the game reads and writes its files.
fs::path& Folder() {
  static fs::path folder;
  return folder;
}

void Quiet(RValue& result, CInstance*, CInstance*, int, RValue*) { RValue_SetUndefined(&result); }

// Names beginning "spr_" are sprites; nothing else is an asset.
void Sprites(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  const char* name = argc > 0 ? RValue_StringText(&args[0]) : nullptr;
  RValue_SetReal(&result, name != nullptr && std::strncmp(name, "spr_", 4) == 0 ? 1 : -1);
}

std::string Bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string s_characters;

bool Setup() {
  fuzz_world::StartRuntime();
  const std::string scratch = MakeFuzzScratchFolder("fuzz_sheet_converters");
  LoadSave::SetBundleDirectory(scratch);
  LoadSave::SetSaveDirectory(scratch + "/save");
  Folder() = fs::path(scratch) / "save";
  // The id check's message boxes answer at once, as closed.
  Function_Replace("show_debug_message", Quiet);
  Function_Replace("show_message", Quiet);
  Function_Replace("asset_get_index", Sprites);
  for (PFUNC_QJC script :
       {kzl_GlobalScript_scr_utilitarios, kzl_GlobalScript_scr_funcoes_array_csv,
        kzl_GlobalScript_scr_planilha_conteudo_conexao, kzl_GlobalScript_scr_conteudo_criptografia,
        kzl_GlobalScript_scr_planilha_conexao_armas, kzl_GlobalScript_scr_planilha_conexao_benzedeira,
        kzl_GlobalScript_scr_planilha_conexao_cartas, kzl_GlobalScript_scr_planilha_conexao_coletaveis,
        kzl_GlobalScript_scr_planilha_conexao_comp_quebraveis,
        kzl_GlobalScript_scr_planilha_conexao_efeitos_temporarios,
        kzl_GlobalScript_scr_planilha_conexao_inimigos, kzl_GlobalScript_scr_planilha_conexao_itens,
        kzl_GlobalScript_scr_planilha_conexao_modificadores,
        kzl_GlobalScript_scr_planilha_conexao_personagens_jogaveis})
    fuzz_world::Run(script, {});
  fs::create_directories(Folder() / "content");
  // A characters file of one character, as the healer reads it.
  QJRValue row = game_code::NewArray(fuzz_world::Global(), fuzz_world::Global(), 47);
  QJArraySet(row, 0, QJRValue("PE000"));
  QJRValue table = game_code::NewArray(fuzz_world::Global(), fuzz_world::Global(), 1);
  QJArraySet(table, 0, row);
  QJMemberName save("array_to_json_file_salvar");
  QJRValue path((Folder() / "content" / kCharacters).c_str());
  game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), save, {&table, &path});
  s_characters = Bytes(Folder() / "content" / kCharacters);
  return !s_characters.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready || size == 0 || size > kMaxSheet) return 0;
  const Converter& converter = kConverters[data[0] % std::size(kConverters)];
  const fs::path content = Folder() / "content";
  fs::remove(content / converter.contentFile);
  std::ofstream(Folder() / converter.csvFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  QJMemberName name(converter.function);
  QJRValue sheets((Folder().string() + "/").c_str());
  QJRValue target((content.string() + "/").c_str());
  bool failed = false;
  try {
    game_code::CallGlobal(fuzz_world::Global(), fuzz_world::Global(), name, {&sheets, &target});
  } catch (const QJKZLException&) {
    failed = true;
  }
  const bool healer = std::strcmp(converter.csvFile, "BENZEDEIRA.csv") == 0;
  if (failed && !healer && fs::exists(content / converter.contentFile)) std::abort();
  if (!failed && !fs::exists(content / converter.contentFile)) std::abort();
  // Only a finished healer conversion rewrites the characters' file.
  if (healer && failed && Bytes(content / kCharacters) != s_characters) std::abort();
  // The characters' file the healer reads, as the next input finds it (the
  // characters' own converter replaces it).
  if (Bytes(content / kCharacters) != s_characters)
    std::ofstream(content / kCharacters, std::ios::binary | std::ios::trunc) << s_characters;
  SweepUnreachableForTest();
  return 0;
}
