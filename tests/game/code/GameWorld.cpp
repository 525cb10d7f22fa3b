/*
 * Builds a small game data file in a temporary folder, starts the real runner on it once, and then
 * lets tests call the game's functions and inspect what those functions asked of the built-ins. A
 * global test environment does the start and the shutdown, and after the start a table of doubles
 * takes the place of chosen built-ins. The doubles and the helpers for tests meet in
 * function-local statics: the call log, the prepared answers, the asset names and the text files.
 * Start() empties these and puts back built-ins a test replaced, so a test prepares its answers
 * after Start() and before the call it checks.
 */
#include "tests/game/code/GameWorld.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/attributes/EquipmentWorld.h"
#include "tests/game/code/cards/CardWorld.h"
#include "tests/game/code/cards/HandWorld.h"
#include "tests/game/code/world/PlacementWorld.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/HeaderWriter.h"
#include "tools/gamedata/ObjectWriter.h"
#include "tools/gamedata/RoomWriter.h"
#include "tools/gamedata/ScriptWriter.h"

namespace game_world {

namespace {

namespace fs = std::filesystem;

// The position in this list becomes the index of the script and of its code record in the data
// file: "scr_macros_e_globais" is 0, "scr_utilitarios" is 1. GameFile() puts "kzl_GlobalScript_"
// before each name to form the code record's name, so an entry here has to be spelled as in the
// compiled function's name after that prefix.
const char* const kFileLevelScripts[] = {"scr_macros_e_globais",
                                         "scr_utilitarios",
                                         "scr_safe_ini",
                                         "scr_saving",
                                         "scr_steam",
                                         "scr_gerenciamento_ram",
                                         "scr_fps",
                                         "scr_arma_equipar",
                                         "scr_arma_funcoes",
                                         "scr_npc",
                                         "scr_player_definir_personagem",
                                         "scr_player_movimento",
                                         "scr_peleja",
                                         "scr_multiplayer_local",
                                         "scr_botoes_peleja",
                                         "scr_comandos",
                                         "scr_virtual_joystick",
                                         "clamp2",
                                         "string_lettersdigits_universal",
                                         "scr_draws_para_debugs",
                                         "scr_hex_to_dec_fast",
                                         "scr_conteudo_criptografia",
                                         "scr_ini_close_encrypted_zlib",
                                         "scr_ini_open_encrypted_zlib",
                                         "scr_estrutura_dados_armas",
                                         "scr_estrutura_dados_cartas",
                                         "scr_estrutura_dados_coletaveis",
                                         "scr_estrutura_dados_comp_quebraveis",
                                         "scr_estrutura_dados_efeitos_temporarios",
                                         "scr_estrutura_dados_inimigos",
                                         "scr_estrutura_dados_itens",
                                         "scr_estrutura_dados_modificadores",
                                         "scr_estrutura_dados_personagens_jogaveis",
                                         "scr_estrutura_dados_benzedeira",
                                         "scr_draws_com_texture_size",
                                         "scr_draws_peleja",
                                         "scr_efeito_outline",
                                         "scr_efeito_outline_selecionado",
                                         "scr_cores_gnc",
                                         "draw_enable_alphablend",
                                         "draw_set_alpha_test_ref_value",
                                         "draw_set_alpha_test",
                                         "scr_item_atributos",
                                         "scr_modificador_atributos",
                                         "scr_efeitos_temp_atributos",
                                         "scr_funcoes_get_atributos",
                                         "scr_economia",
                                         "scr_mochila",
                                         "scr_item_equipar",
                                         "scr_item_funcoes",
                                         "scr_modificador_equipar",
                                         "scr_modificador_funcoes",
                                         "scr_valores_atributos_em_string",
                                         "scr_funcoes_get_benzedeira",
                                         "scr_funcoes_set_benzedeira",
                                         "scr_funcoes_saving_benzedeira",
                                         "scr_botoes_benzedeira",
                                         "scr_funcoes_array_csv",
                                         "scr_planilha_conteudo_conexao",
                                         "scr_planilha_conexao_armas",
                                         "scr_planilha_conexao_benzedeira",
                                         "scr_planilha_conexao_cartas",
                                         "scr_planilha_conexao_coletaveis",
                                         "scr_planilha_conexao_comp_quebraveis",
                                         "scr_planilha_conexao_efeitos_temporarios",
                                         "scr_planilha_conexao_inimigos",
                                         "scr_planilha_conexao_itens",
                                         "scr_planilha_conexao_modificadores",
                                         "scr_planilha_conexao_personagens_jogaveis",
                                         "scr_camera",
                                         "scr_localizacao",
                                         "scr_depth",
                                         "scr_geracao_procedural",
                                         "scr_carta_criar",
                                         "scr_carta_draw",
                                         "scr_cartas_em_maos",
                                         "scr_cartas_ofertadas_planejamento",
                                         "scr_gerenciamento_cartas_sorteio",
                                         "scr_linha_do_tempo",
                                         "scr_cronometro_dia_noite",
                                         "scr_mapas",
                                         "scr_planejamento"};

// The world's folder: the data file, the content files beside it and the
// save area, kept until the program ends.
fs::path& Folder() {
  // Like the accessors below, this is a static inside a function, so it is built on first use and
  // does not depend on the order in which static objects of different files are initialised.
  static fs::path folder;
  return folder;
}
std::string& StartText() {
  static std::string text;
  return text;
}

// One log for the recorders, the asset_get_index double and LogCall(), so the order of calls
// between them is kept.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
// One table serves both the asset lookup and the sprite doubles, so an index given to a name here
// is also the index of an existing sprite.
std::map<std::string, int>& Assets() {
  static std::map<std::string, int> assets;
  return assets;
}
// Built-ins a test replaced with recorders: their own routines, and what
// each recorder answers.
std::map<std::string, TRoutine>& Replaced() {
  // A name is present exactly while its recorder is installed by RecordBuiltins(). Start() relies
  // on this to know what to put back.
  static std::map<std::string, TRoutine> replaced;
  return replaced;
}
// Read by Record() alone, so an answer for a double with its own routine, such as sprite_exists,
// has no effect until RecordBuiltins() puts a recorder in its place.
std::map<std::string, double>& Answers() {
  static std::map<std::string, double> answers;
  return answers;
}
std::map<std::string, std::vector<std::string>>& TextFiles() {
  static std::map<std::string, std::vector<std::string>> files;
  return files;
}
// Open text files: their lines and the line being read.
struct OpenFile {
  std::vector<std::string> lines;
  // Counts from 0. A value equal to the number of lines, or above it, means the end of the file.
  size_t line = 0;
};
std::map<int, OpenFile>& OpenFiles() {
  static std::map<int, OpenFile> files;
  return files;
}

// Strings get quotes so that the text "1" and the number 1 look different in a log line. Other
// kinds except undefined are read as numbers and printed with up to ten significant digits: 3
// gives 3, 0.5 gives 0.5 and a third gives 0.3333333333.
std::string Argument(const RValue& value) {
  if (value.Kind() == VALUE_STRING) return "\"" + std::string(RValue_StringText(&value)) + "\"";
  if (value.Kind() == VALUE_UNDEFINED) return "undefined";
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", REAL_RValue_Ex(&value));
  return text;
}

// Logs the call and answers 0 (or what the test said).
void Record(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  // The same routine stands in for many built-ins, so it takes the name from the runner's current
  // function. That name is both the start of the log line and the key of the prepared answer.
  const std::string name = g_pFunction != nullptr ? g_pFunction->f_name : "?";
  std::string line = name + "(";
  for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + Argument(args[i]);
  Calls().push_back(line + ")");
  FREE_RValue(&result);
  const auto answer = Answers().find(name);
  RValue_SetReal(&result, answer != Answers().end() ? answer->second : 0);
}

// The sprites of the world are the assets SetAssets names.
void SpriteExists(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  bool found = false;
  // Strings and undefined are turned away before the conversion to a number. With "spr_a" set to
  // 3, the argument 3 is found, while 3.5 and "3" are not.
  if (argc > 0 && args[0].Kind() != VALUE_STRING && args[0].Kind() != VALUE_UNDEFINED)
    for (const auto& [name, index] : Assets()) found = found || index == REAL_RValue_Ex(&args[0]);
  RValue_SetBool(&result, found);
}
void SpriteGetName(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  // The map is walked in name order, so if two names share an index the alphabetically first one
  // is returned: "spr_a" and "spr_b" both at 4 give "spr_a".
  for (const auto& [name, index] : Assets()) {
    if (argc > 0 && index == REAL_RValue_Ex(&args[0])) {
      QJSetString(&result, name.c_str());
      return;
    }
  }
  QJSetString(&result, "<undefined>");
}

// Lookups are logged whether or not the name is found, unlike those of the two sprite doubles, so
// tests can check which assets a script asked for.
void AssetGetIndex(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  const char* name = argc > 0 ? RValue_StringText(&args[0]) : nullptr;
  // The null check comes first because the map's key is a std::string, which must not be built
  // from a null pointer.
  const auto found = name != nullptr ? Assets().find(name) : Assets().end();
  Calls().push_back("asset_get_index(" + (argc > 0 ? Argument(args[0]) : std::string()) + ")");
  RValue_SetReal(&result, found != Assets().end() ? found->second : -1);
}

// The path must match the one given to SetTextFile() character for character, as nothing here
// normalises it or looks on disk.
void TextOpenRead(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
  const char* path = argc > 0 ? RValue_StringText(&args[0]) : nullptr;
  const auto found = path != nullptr ? TextFiles().find(path) : TextFiles().end();
  if (found == TextFiles().end()) {
    RValue_SetReal(&result, -1);
    return;
  }
  // One above the highest open handle, so a new handle cannot clash with an open one. With 1 and 2
  // open the next is 3; once 2 and 3 are closed, 2 is handed out again.
  const int handle = OpenFiles().empty() ? 1 : OpenFiles().rbegin()->first + 1;
  // The lines are copied, so a later SetTextFile() or Start() does not change a file that is
  // already open.
  OpenFiles()[handle] = OpenFile{found->second, 0};
  RValue_SetReal(&result, handle);
}

// Uses at(), which throws for a handle that is not open, where the index operator would quietly
// create an empty file.
OpenFile& FileOf(RValue* args) { return OpenFiles().at(int(REAL_RValue_Ex(&args[0]))); }

// A file with no lines is at its end as soon as it is opened.
void TextEof(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  const OpenFile& file = FileOf(args);
  RValue_SetBool(&result, file.line >= file.lines.size());
}
// Reading leaves the position alone, so a second read gives the same line until file_text_readln
// moves on. Past the last line the text is empty.
void TextReadString(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  const OpenFile& file = FileOf(args);
  QJSetString(&result, file.line < file.lines.size() ? file.lines[file.line].c_str() : "");
}
// The one place that advances a file. With two lines the position goes 0, 1, 2, and at 2
// file_text_eof answers true.
void TextReadln(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  ++FileOf(args).line;
  RValue_SetUndefined(&result);
}
// Erasing by key does nothing for a handle that is not open. The call then goes through Record(),
// which logs it and sets the result, so a test can check that a script closed its file.
void TextClose(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
  OpenFiles().erase(int(REAL_RValue_Ex(&args[0])));
  Record(result, self, other, argc, args);
}

struct Double {
  const char* name;
  TRoutine routine;
};
// The file_text_* entries belong together: they share the handles in OpenFiles(), so one of them
// left to the runner would be given handles it did not issue.
const Double kDoubles[] = {
    {"asset_get_index", AssetGetIndex}, {"file_text_open_read", TextOpenRead},
    {"file_text_eof", TextEof},         {"file_text_read_string", TextReadString},
    {"file_text_readln", TextReadln},   {"file_text_close", TextClose},
    {"draw_set_font", Record},          {"draw_set_halign", Record},
    {"draw_set_valign", Record},        {"draw_set_colour", Record},
    {"draw_set_alpha", Record},         {"gpu_set_blendmode", Record},
    {"draw_primitive_begin", Record},   {"draw_vertex", Record},
    {"draw_primitive_end", Record},     {"draw_line_width", Record},
    {"sprite_exists", SpriteExists},    {"sprite_get_name", SpriteGetName},
};

std::vector<uint8_t> GameFile() {
  gamedata::GameDataWriter writer;
  gamedata::HeaderSpec header;
  header.roomOrder = {0, 1, 2, 3};
  gamedata::WriteHeader(writer, header);
  std::vector<gamedata::CodeRecordSpec> code;
  std::vector<gamedata::ScriptSpec> scripts;
  std::vector<uint32_t> globals;
  for (const char* script : kFileLevelScripts) {
    code.push_back({std::string("kzl_GlobalScript_") + script, {0}});
    // The size is read before the push below, so it equals the index of the code record just
    // added: the third script gets 2, and the global-script list gets the same number.
    scripts.push_back({script, uint32_t(globals.size())});
    globals.push_back(uint32_t(globals.size()));
  }
  gamedata::RoomListSpec rooms;
  rooms.rooms.resize(1);
  rooms.rooms[0].name = "rm_teste";
  rooms.rooms[0].flags |= 1;  // views on
  gamedata::RoomViewSpec view;
  view.visible = true;
  rooms.rooms[0].views = {view};
  gamedata::ObjectListSpec objects;
  // The helpers add their records after the loop because the script indexes above count from 0,
  // which holds only while the file-level scripts stand first in the code list.
  placement_world::AddPlacementWorld(code, objects, rooms);
  equipment_world::AddEquipmentObjects(code, objects);
  card_world::AddCardWorld(code, objects);
  hand_world::AddHandWorld(objects);
  gamedata::WriteScripts(writer, scripts);
  gamedata::WriteGlobalScripts(writer, globals);
  // Made once the code list is complete. The variable and function writers take this same object,
  // so new code records have to be added above this line.
  gamedata::CodeChunkWriter codeChunk(writer, true, code);
  gamedata::WriteVariables(writer, codeChunk, {0, 0, 0}, {});
  gamedata::WriteFunctions(writer, codeChunk, {});
  gamedata::WriteObjects(writer, objects, 15);
  gamedata::WriteRooms(writer, rooms);
  // Comes after the chunks, since those are what bring in the names the table has to hold.
  writer.PlaceStringTable();
  return writer.Finish();
}

// Returns void because the ASSERT macros need it. A failed one leaves the function at once, and as
// this runs in the environment's SetUp, GoogleTest then runs none of the tests.
void StartOnce() {
  // The process id keeps test programs running at the same time out of each other's folders.
  Folder() = fs::temp_directory_path() / ("game_code_" + std::to_string(::getpid()));
  const fs::path& folder = Folder();
  fs::create_directories(folder / "conteudos");
  fs::create_directories(folder / "save");
  // Set before Init() so that whatever the game saves while starting lands in the world's own
  // folder.
  LoadSave::SetSaveDirectory((folder / "save").string());
  const std::string game = (folder / "game.ios").string();
  ASSERT_TRUE(gamedata::WriteFile(game, GameFile()));
  ::setenv(game_cipher::kContentKeyVariable, kTestContentKey, 1);
  // Encoded with the same key that the environment variable has just been given. Both the variable
  // and the file must be in place before the engine starts, as the game loads its content then.
  const std::vector<uint8_t> healer = game_cipher::EncodeFile(kTestContentKey, kStartHealerTable);
  ASSERT_TRUE(gamedata::WriteFile((folder / "conteudos" / "BENZEDEIRA.zklemt").string(), healer));
  // Opened ahead of the command line so the text of the whole start is caught; it also serves as
  // the message when a start-up step fails.
  runner_test::ConsoleCapture console;
  // As the platform layer starts the engine.
  ProcessCommandLine(("-game \"" + game + "\" -headless").c_str());
  ASSERT_TRUE(Init()) << console.Text();
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  ASSERT_TRUE(BeginToEnd()) << console.Text();
  // Taken after both passes, so StartConsole() includes what they printed as well as the output of
  // Init().
  StartText() = console.Text();
  // The doubles replace the runner's own handlers (the text files here live
  // in memory, not on disk).
  for (const Double& stand : kDoubles) {
    // A name the runner does not know yet is added, and a known one has its routine swapped. This
    // comes after the start, so the game itself started on the runner's own handlers where it had
    // them.
    if (Function_FindBuiltin(stand.name) < 0)
      Function_Add(stand.name, stand.routine, -1, true);
    else
      Function_Replace(stand.name, stand.routine);
  }
}

// The game starts once for the whole program, and Quit frees it at the end.
class World : public ::testing::Environment {
 public:
  void SetUp() override { StartOnce(); }
  // The order matters: the engine shuts down while its folder still exists, then the save
  // directory is reset, and the folder is deleted last.
  void TearDown() override {
    Quit();
    LoadSave::SetSaveDirectory("");
    fs::remove_all(Folder());
  }
};
// Registered during static initialisation, so it is in place before the tests run without a main
// of its own. GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const s_world = ::testing::AddGlobalTestEnvironment(new World);

}  // namespace

const std::string& StartConsole() { return StartText(); }

// Empty until the environment has started the game, so it must not be used to initialise static
// objects.
std::string WorldFolder() { return Folder().string(); }

// Has to name the same "save" folder that StartOnce() gives to LoadSave.
std::string SettingsPath() { return (Folder() / "save" / "config_vexo.ini").string(); }

void Start() {
  // The routines go back before the map is cleared, since the map is the sole record of them. The
  // standing doubles stay installed, and the game's global variables are not reset: a test that
  // uses SetGlobal() must restore the value itself if later tests depend on it.
  for (const auto& [name, routine] : Replaced()) Function_Replace(name.c_str(), routine);
  Replaced().clear();
  Answers().clear();
  Calls().clear();
  Assets().clear();
  TextFiles().clear();
}

QJRValue Call(const char* name, std::initializer_list<QJRValue> arguments) {
  QJMemberName member(name);
  QJRValue method = QJMemberGet(g_pGlobal, member.Id());
  // Elements of an initializer list are const, while the call wants pointers to values it may
  // change, hence the copy. The pointers are taken once the vector is full, because growing it
  // would move the values and leave them dangling.
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  // The global object is passed as both self and other, so the function runs without any game
  // instance.
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue result;
  QJKZL_CallMethod(global, global, result, int(pointers.size()), &method, pointers.data());
  return result;
}

QJRValue Builtin(const char* name, std::initializer_list<QJRValue> arguments) {
  QJBuiltin builtin(name);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  // Goes by the built-in's index, so it reaches a double or recorder when one is installed. Self
  // and other are null, so this suits built-ins that do not need a calling instance.
  QJKZL_CallLegacyFunction(nullptr, nullptr, result, int(pointers.size()), builtin.Index(), pointers.data());
  return result;
}

QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

void SetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

QJRValue Array(std::initializer_list<QJRValue> elements) {
  QJRValue array;
  static QJBuiltin s_create("array_create");
  // The array is created at its full length and then filled by index, so three elements go into
  // slots 0, 1 and 2. An element may itself be an array, which is how nested ones are made.
  QJRValue length(int(elements.size()));
  s_create.Call(nullptr, nullptr, array, {&length});
  int i = 0;
  for (const QJRValue& element : elements) QJArraySet(array, i++, element);
  return array;
}

// Calls itself for nested arrays and leaves the rest to Argument(), so values look as they do in
// the call log. An array of 1, "a" and an array holding 2 gives [1, "a", [2]], and an empty one
// gives [].
std::string Show(const RValue& value) {
  if (value.Kind() != VALUE_ARRAY) return Argument(value);
  std::string text = "[";
  for (int i = 0; i < value.pRefArray->m_length; ++i)
    text += (i > 0 ? ", " : "") + Show(value.pRefArray->m_Array[i]);
  return text + "]";
}

std::vector<std::string> TakeCalls() {
  std::vector<std::string> calls;
  // Swapping empties the log in the same step, so each call is handed out once. Calling this right
  // before the step under test drops the calls made while preparing it.
  calls.swap(Calls());
  return calls;
}

void LogCall(const std::string& line) { Calls().push_back(line); }

void RecordBuiltins(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // A second request for the same name would otherwise save Record itself as the original
    // routine, and Start() could no longer put the real one back.
    if (Replaced().count(name) != 0) continue;
    const int index = Function_FindBuiltin(name);
    // A failure here leaves this function but not the test that called it, so the names after the
    // unknown one keep their own routines.
    ASSERT_GE(index, 0) << name;
    const char* known = nullptr;
    TRoutine routine = nullptr;
    int count = 0;
    Code_Function_GET_the_function(index, &known, &routine, &count);
    // Saves whatever is installed now, which may be one of the standing doubles: after recording
    // sprite_exists, Start() brings back SpriteExists and not the runner's handler.
    Replaced()[name] = routine;
    Function_Replace(name, Record);
  }
}
void SetAnswer(const char* name, double answer) { Answers()[name] = answer; }

// Replaces the whole table, so names from an earlier call are gone, whereas SetTextFile() adds one
// path and keeps the others.
void SetAssets(std::vector<std::pair<std::string, int>> assets) { Assets() = {assets.begin(), assets.end()}; }
void SetTextFile(const std::string& path, std::vector<std::string> lines) {
  TextFiles()[path] = std::move(lines);
}

// The call's result is dropped. Only script exceptions are caught, so a C++ error such as the one
// FileOf() raises for a closed handle still reaches the test.
std::string ErrorOf(const char* name, std::initializer_list<QJRValue> arguments) {
  try {
    Call(name, arguments);
  } catch (const QJKZLException& error) {
    // A script can throw any value, and pObj may be read only when the value is an object, so
    // other kinds get a fixed text.
    if (error.value().Kind() != VALUE_OBJECT) return "(not a struct)";
    const char* message = RValue_StringText(error.value().pObj->FindValue("message"));
    return message != nullptr ? message : "";
  }
  return "";
}

}  // namespace game_world
