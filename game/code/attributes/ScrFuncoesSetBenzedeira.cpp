// scr_funcoes_set_benzedeira: the healer's level setters. A level goes into
// cell 0 of its row as given (the value rule copes with any number), every
// array on the way is written back into the one that holds it up to the
// global table, and the save file is rewritten at once unless the call says
// not to (the save's own load passes false).
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/content/ContentTables.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_setBzGerais("benzedeira_atributos_gerais");
QJMemberName s_setBzPersonagens("conteudo_personagens_jogaveis");
QJMemberName s_setBzDados("conteudo_personagens_jogaveis_get_dados_benzedeira");
QJMemberName s_setBzSaveGame("save_game");
QJMemberName s_setBzSavingAtual("saving_atual");
QJMemberName s_setBzDiretoName("benzedeira_set_level_atributo_direto");
QJMemberName s_setBzGeralName("benzedeira_set_level_atributo_geral");
QJMemberName s_setBzPersonagemName("benzedeira_set_level_atributo_personagem");

QJRValue SetBzLevel(const RValue& row, const RValue& level) {
  QJRValue written(row);
  QJArraySet(written, 0, level);
  return written;
}

// save_game(saving_atual, undefined) when the flag (true when omitted) says so.
void SetBzSave(CInstance* self, CInstance* other, int argc, RValue** args, int flagArgument) {
  if (!ArgumentOr(argc, args, flagArgument, QJRValue(true)).asBool()) return;
  QJRValue file = Global(s_setBzSavingAtual), safe;
  CallGlobal(self, other, s_setBzSaveGame, {&file, &safe});
}

}  // namespace

// benzedeira_set_level_atributo_direto(row, level): the row with the level in cell 0.
RValue& kzl_Script_benzedeira_set_level_atributo_direto(CInstance*, CInstance*, RValue& result, int argc,
                                                        RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_set_level_atributo_direto", 1);
  return Return(result, SetBzLevel(QJArgument(argc, args, 0), QJArgument(argc, args, 1)));
}

// benzedeira_set_level_atributo_geral(index, level, save = true).
RValue& kzl_Script_benzedeira_set_level_atributo_geral(CInstance* self, CInstance* other, RValue& result,
                                                       int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_set_level_atributo_geral", 1);
  const int index = QJRValue(QJArgument(argc, args, 0)).asInt32();
  QJRValue rows = Global(s_setBzGerais);
  QJArraySet(rows, index, SetBzLevel(rows[index], QJArgument(argc, args, 1)));
  SetGlobal(s_setBzGerais, rows);
  frame.Line(2);
  SetBzSave(self, other, argc, args, 2);
  return ReturnUndefined(result);
}

// benzedeira_set_level_atributo_personagem(character, index, period, level, save = true).
RValue& kzl_Script_benzedeira_set_level_atributo_personagem(CInstance* self, CInstance* other, RValue& result,
                                                            int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_benzedeira_set_level_atributo_personagem", 1);
  const int character = ContentRowIndex(self, other, QJArgument(argc, args, 0));
  const int index = QJRValue(QJArgument(argc, args, 1)).asInt32();
  const int metade = BenzedeiraMetade(QJArgument(argc, args, 2));
  QJRValue id(character);
  QJRValue data = CallGlobal(self, other, s_setBzDados, {&id});
  QJRValue half(data[metade]);
  QJArraySet(half, index, SetBzLevel(half[index], QJArgument(argc, args, 3)));
  QJArraySet(data, metade, half);
  QJRValue rows = Global(s_setBzPersonagens);
  QJRValue row(rows[character]);
  QJArraySet(row, kBenzedeiraDadosColuna, data);
  QJArraySet(rows, character, row);
  SetGlobal(s_setBzPersonagens, rows);
  frame.Line(2);
  SetBzSave(self, other, argc, args, 4);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_funcoes_set_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_set_benzedeira", 1);
  BindGlobalFunction(self, s_setBzDiretoName, kzl_Script_benzedeira_set_level_atributo_direto);
  BindGlobalFunction(self, s_setBzGeralName, kzl_Script_benzedeira_set_level_atributo_geral);
  BindGlobalFunction(self, s_setBzPersonagemName, kzl_Script_benzedeira_set_level_atributo_personagem);
  return result;
}
