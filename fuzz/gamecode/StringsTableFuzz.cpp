// The localisation table's loader on arbitrary "strings.array" text: a text
// json_parse refuses is a script error (an answer, not a fault); after any
// load the table holds one live text map per language, and txt answers a
// text or the marker in every language.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Files/IO/LoadSave.h"
#include "Files/Variable/GlobalVariables.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/gamecode/ScriptWorld.h"
#include "game/code/presentation/LocalisationRules.h"
#include "game/code/presentation/Presentation.h"

RValue& kzl_GlobalScript_scr_localizacao(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

using namespace fuzz_world;

constexpr double kDsTypeMap = 1;

std::string& Folder() {
  static std::string folder;
  return folder;
}

bool Setup() {
  StartRuntime();
  Folder() = MakeFuzzScratchFolder("fuzz_strings_table");
  if (Folder().empty()) return false;
  LoadSave::SetBundleDirectory(Folder());
  LoadSave::SetSaveDirectory(Folder() + "/save");
  Run(kzl_GlobalScript_scr_localizacao, {});
  return true;
}

bool IsMap(const QJRValue& map) {
  static QJBuiltin s_exists("ds_exists");
  QJRValue given(map), type(kDsTypeMap), answer;
  s_exists.Call(nullptr, nullptr, answer, {&given, &type});
  return answer.asBool();
}

void CheckTable() {
  static QJBuiltin s_find("ds_map_find_value");
  QJRValue outer = QJMemberGet(g_pGlobal, QJMemberName("localizacao_ds_map").Id());
  if (!IsMap(outer)) std::abort();
  for (const char* code : game_code::kLanguageCodes) {
    QJRValue key(code), inner;
    s_find.Call(nullptr, nullptr, inner, {&outer, &key});
    if (!IsMap(inner)) std::abort();
    Run(kzl_Script_localizacao_set_idioma, {code});
    for (const QJRValue& id : {QJRValue("a"), QJRValue(1.0), QJRValue("")}) Run(kzl_Script_txt, {id});
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  if (!ready) return 0;
  std::ofstream(Folder() + "/fuzz.array", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  Run(kzl_Script_localizacao_create_ds_map, {"fuzz.array"});
  CheckTable();
  return 0;
}
