// The loaders of the ten content tables: file-level scripts that set each
// table's global variable from its content file in working_directory +
// "conteudos/" once at start. Their order among the start-up scripts does
// not matter; they read the files directly.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/CodeValues.h"
#include "game/code/ContentCipher.h"

using namespace game_code;

namespace {

// Each loader names one member and one content file, and Load does the rest: it builds the path,
// has LoadContentFile fill a table, and sets that table as a member of the instance passed as
// self. The loaders therefore need self to be the object that holds the globals. Eight of them go
// through RunLoader, while the last two open their own frame because they also print the table. A
// failed read shows up as a debug message, not in the script's result.
QJBuiltinVariable s_loaderWorkingDirectory("working_directory");
QJBuiltin s_loaderShow("show_debug_message");
QJBuiltin s_loaderFormat("string");

// These strings are the variable names scripts see, and they can't be derived from the loader
// names: the efeitos_temporarios loader fills conteudo_efeitos_temp, and the benzedeira one has no
// conteudo_ prefix.
QJMemberName s_conteudoArmas("conteudo_armas");
QJMemberName s_conteudoCartas("conteudo_cartas");
QJMemberName s_conteudoColetaveis("conteudo_coletaveis");
QJMemberName s_conteudoCompQuebraveis("conteudo_comp_quebraveis");
QJMemberName s_conteudoEfeitosTemp("conteudo_efeitos_temp");
QJMemberName s_conteudoInimigos("conteudo_inimigos");
QJMemberName s_conteudoItens("conteudo_itens");
QJMemberName s_conteudoModificadores("conteudo_modificadores");
QJMemberName s_conteudoPersonagensJogaveis("conteudo_personagens_jogaveis");
QJMemberName s_benzedeiraAtributosGerais("benzedeira_atributos_gerais");

// Takes the text by value because Call wants the address of each argument; callers can then pass a
// temporary.
void Show(CInstance* self, CInstance* other, QJRValue text) { Call(s_loaderShow, self, other, {&text}); }

// Sets the global from the file. An empty table makes every later getter
// call fail, so a file that is missing or does not decipher is named here,
// where the cause is still known.
QJRValue Load(CInstance* self, QJMemberName& global, const char* file) {
  // No separator is added after the working directory, so its value has to end in one: "/x/" gives
  // "/x/conteudos/ARMAS.zklemt", but "/x" would give "/xconteudos/ARMAS.zklemt".
  const std::string path = Text(self, self, s_loaderWorkingDirectory.Get(self)) + "conteudos/" + file;
  QJRValue table;
  // The outcome only chooses which message is shown; neither failure returns early.
  const CipherRead read = LoadContentFile(self, self, QJRValue(path.c_str()), table);
  if (read == CipherRead::kMissing) Show(self, self, StringValue("content file missing: " + path));
  if (read == CipherRead::kUndecipherable) Show(self, self, StringValue("content file unreadable: " + path));
  // Runs after a failed read too, so the member is set either way and an earlier value is
  // replaced.
  QJMemberSet(AsObject(self), global.Id(), table);
  return table;
}

// "<format>" with the table in place of {0}, on the debug output.
void ShowTable(CInstance* self, const char* format, QJRValue table) {
  // The format must come first in the argument list, since {0} stands for the first argument after
  // it.
  QJRValue text(format);
  Show(self, self, Call(s_loaderFormat, self, self, {&text, &table}));
}

}  // namespace

namespace {

// Opens the frame under the calling script's name and keeps it open while Load runs. The table
// Load returns is dropped here, as it is already stored, and result goes back exactly as it came
// in.
RValue& RunLoader(const char* script, CInstance* self, RValue& result, QJMemberName& global,
                  const char* file) {
  QJStackFrame frame(script, 1);
  Load(self, global, file);
  return result;
}

}  // namespace

RValue& kzl_GlobalScript_scr_estrutura_dados_armas(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_armas", self, result, s_conteudoArmas,
                   "ARMAS.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_cartas(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_cartas", self, result, s_conteudoCartas,
                   "CARTAS.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_coletaveis(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_coletaveis", self, result, s_conteudoColetaveis,
                   "COLETAVEIS.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_comp_quebraveis(CInstance* self, CInstance*, RValue& result, int,
                                                             RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_comp_quebraveis", self, result,
                   s_conteudoCompQuebraveis, "COMP_QUEBRAVEIS.zklemt");
}

// The file name is shortened like the variable, not spelled out like the script.
RValue& kzl_GlobalScript_scr_estrutura_dados_efeitos_temporarios(CInstance* self, CInstance*, RValue& result,
                                                                 int, RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_efeitos_temporarios", self, result,
                   s_conteudoEfeitosTemp, "EFEITOS_TEMP.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_inimigos(CInstance* self, CInstance*, RValue& result, int,
                                                      RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_inimigos", self, result, s_conteudoInimigos,
                   "INIMIGOS.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_itens(CInstance* self, CInstance*, RValue& result, int,
                                                   RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_itens", self, result, s_conteudoItens,
                   "ITENS.zklemt");
}

RValue& kzl_GlobalScript_scr_estrutura_dados_modificadores(CInstance* self, CInstance*, RValue& result, int,
                                                           RValue**) {
  return RunLoader("kzl_GlobalScript_scr_estrutura_dados_modificadores", self, result,
                   s_conteudoModificadores, "MODIFICADORES.zklemt");
}

// Doesn't use RunLoader, which gives no access to the table that is printed here after loading.
// The frame covers both steps, and the print also happens when the read failed.
RValue& kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis(CInstance* self, CInstance*, RValue& result,
                                                                  int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_estrutura_dados_personagens_jogaveis", 1);
  const QJRValue table = Load(self, s_conteudoPersonagensJogaveis, "PERSONAGENS_JOGAVEIS.zklemt");
  ShowTable(self, "conteudo_personagens_jogaveis >>> {0}", table);
  return result;
}

RValue& kzl_GlobalScript_scr_estrutura_dados_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_estrutura_dados_benzedeira", 1);
  const QJRValue table = Load(self, s_benzedeiraAtributosGerais, "BENZEDEIRA.zklemt");
  ShowTable(self, "benzedeira_atributos_gerais >>> {0}", table);
  return result;
}
