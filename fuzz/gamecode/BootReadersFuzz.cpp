// The boot's readers of outside files, on arbitrary input: the settings
// readers of the start-up (the frame rate and the texture size from
// "config_vexo.ini"), the "||" lists of ini keys, the save time's pattern and
// load_game over arbitrary save bytes. Raw bytes almost never decipher, so
// the save inputs are often enciphered text. A script error (real() of a
// list part that is no number) is an answer, not a fault; what the readers
// leave must hold: a tier in force, a texture size of 0 or 1.
//
// Input: a byte choosing the reader (low two bits) and, for the save,
// whether to encipher the rest first (bit 2); then the text or bytes.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/LoadSave.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/HealerTables.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/system/SaveFile.h"
#include "game/code/system/Utilitarios.h"
#include "game/code/system/cipher/CipherFile.h"
#include "game/code/system/cipher/CipherKeys.h"
#include "tests/Files/Code/ObjectSweepForTest.h"

RValue& kzl_GlobalScript_scr_fps(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_gerenciamento_ram(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_arma_equipar(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_saving(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using namespace fuzz_world;

std::string& SaveFolder() {
  static std::string folder;
  return folder;
}

bool Setup() {
  StartRuntime();
  const std::string folder = MakeFuzzScratchFolder("fuzz_boot_readers");
  if (folder.empty()) return false;
  LoadSave::SetBundleDirectory(folder);
  SaveFolder() = folder + "/save";
  LoadSave::SetSaveDirectory(SaveFolder());
  QJRValue ignored;
  kzl_GlobalScript_scr_arma_equipar(Global(), Global(), ignored, 0, nullptr);
  kzl_GlobalScript_scr_saving(Global(), Global(), ignored, 0, nullptr);
  fuzz_healer::Install();  // load_game reads her levels
  return true;
}

QJRValue GlobalValue(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void CloseIni() {
  static QJBuiltin s_close("ini_close");
  QJRValue closed;
  s_close.Call(nullptr, nullptr, closed);
}

void StartUpReaders(const std::string& text) {
  WriteFile(SaveFolder() + "/config_vexo.ini", {text.begin(), text.end()});
  Run(kzl_GlobalScript_scr_fps, {});
  Run(kzl_GlobalScript_scr_gerenciamento_ram, {});
  const double rate = GlobalValue("fps_atual").asReal();
  bool tier = false;
  for (const double t : {240, 165, 144, 120, 90, 60, 40, 30, 25}) tier = tier || rate == t;
  const double size = GlobalValue("ram_texture_size").asReal();
  if (!tier || (size != 0 && size != 1)) std::abort();
}

void Lists(const std::string& text) {
  Run(kzl_Script_string_to_array_ini, {text.c_str(), true});
  const QJRValue texts = Run(kzl_Script_string_to_array_ini, {text.c_str(), false});
  // Every part is a text, never empty. (A separator may hide inside a part:
  // the split steps by UTF-8 character, and a broken lead byte swallows the
  // bytes after it.)
  if (texts.Kind() != VALUE_ARRAY) std::abort();
  for (int i = 0; i < texts.pRefArray->m_length; ++i) {
    const RValue& part = texts.pRefArray->m_Array[i];
    const char* chars = part.Kind() == VALUE_STRING ? RValue_StringText(&part) : nullptr;
    if (chars == nullptr || *chars == '\0') std::abort();
  }
  Run(kzl_Script_array_to_string_ini, {texts});
  static QJBuiltin s_fromString("ini_open_from_string");
  QJRValue ini(text.c_str()), ignored;
  s_fromString.Call(nullptr, nullptr, ignored, {&ini});
  Run(kzl_Script_ini_read_array, {"COMANDOS", "teclado_inteiro_0", QJRValue(), true});
  CloseIni();
}

void Pattern(const std::string& text) {
  static const bool saved = [] {
    const std::string ini = "[save]\ndatetime=\"45356.437500\"\n";
    WriteFile(SaveFolder() + "/time.zklemt", game_cipher::EncodeFile(game_cipher::SaveKey(), ini));
    return true;
  }();
  (void)saved;
  const QJRValue formatted = Run(kzl_Script_get_datetime_saving, {"time.ini", text.c_str()});
  if (formatted.Kind() != VALUE_STRING) std::abort();
}

void LoadGame(const std::vector<uint8_t>& bytes, bool encipher) {
  WriteFile(SaveFolder() + "/card.zklemt",
            encipher
                ? game_cipher::EncodeFile(game_cipher::SaveKey(), std::string(bytes.begin(), bytes.end()))
                : bytes);
  Run(kzl_Script_load_game, {"card.ini"});
  CloseIni();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready || size == 0) return 0;
  const std::vector<uint8_t> rest(data + 1, data + size);
  const std::string text(rest.begin(), rest.end());
  switch (data[0] & 3) {
    case 0:
      StartUpReaders(text);
      break;
    case 1:
      Lists(text);
      break;
    case 2:
      Pattern(text);
      break;
    default:
      LoadGame(rest, (data[0] & 4) != 0);
      break;
  }
  SweepUnreachableForTest();
  return 0;
}
