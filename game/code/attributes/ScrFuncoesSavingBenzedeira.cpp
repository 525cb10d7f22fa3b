// scr_funcoes_saving_benzedeira: the healer's levels in the save file's ini,
// which save_game and load_game have open around the call. Section
// "benzedeira_geral" holds the 14 general levels; each character of the
// content table has "benzedeira_personagem_<id>_Dia" and "_Noite" with its 12
// levels per half. A missing key reads as 1, the level every row starts at;
// a character no longer in the table is skipped, one not yet in the file
// reads 1s.
//
// Loading takes the stored numbers as they are (the value rule reads any of
// them safely) and names on the console each level that is not the start
// one, and each that no row has (not a whole number from 1 to 5), so a bad
// save says what is wrong. It writes nothing: the file stays as it was.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_savBzIniReadReal("ini_read_real");
QJBuiltin s_savBzIniWriteReal("ini_write_real");

QJMemberName s_savBzPersonagens("conteudo_personagens_jogaveis");
QJMemberName s_savBzGetId("conteudo_personagens_jogaveis_get_id");
QJMemberName s_savBzGetGeral("benzedeira_get_level_atributo_geral");
QJMemberName s_savBzGetPersonagem("benzedeira_get_level_atributo_personagem");
QJMemberName s_savBzSetGeral("benzedeira_set_level_atributo_geral");
QJMemberName s_savBzSetPersonagem("benzedeira_set_level_atributo_personagem");
QJMemberName s_savBzSalvarName("benzedeira_salvar_upgrades_gerais");
QJMemberName s_savBzLoadName("benzedeira_load_upgrades_gerais");

constexpr char kSavBzGeral[] = "benzedeira_geral";
const char* const kSavBzPeriodos[] = {"Dia", "Noite"};

std::string SavBzSection(CInstance* self, CInstance* other, const RValue& id, const char* periodo) {
  return "benzedeira_personagem_" + Text(self, other, id) + "_" + periodo;
}

void SavBzWrite(CInstance* self, CInstance* other, const std::string& section, const char* key,
                const RValue& level) {
  QJRValue s = StringValue(section), k(key), v(level);
  Call(s_savBzIniWriteReal, self, other, {&s, &k, &v});
}

// The stored level (1 when missing), with its console line when it is not 1.
QJRValue SavBzRead(CInstance* self, CInstance* other, const std::string& section, const char* key) {
  QJRValue s = StringValue(section), k(key), fallback(1.0);
  QJRValue level = Call(s_savBzIniReadReal, self, other, {&s, &k, &fallback});
  if (Equal(level, fallback)) return level;
  std::string line = "carreguei benzedeira: [" + section + "] " + key + " = " + Text(self, other, level);
  if (!BenzedeiraNivelValido(level)) {
    const int lido = BenzedeiraNivelLido(level);
    line += lido == 0 ? " is no level: its value is the attribute's default"
                      : " is no level from 1 to 5: it counts as level " + std::to_string(lido);
  }
  DebugLine(self, other, line);
  return level;
}

int SavBzCharacters() { return Length(Global(s_savBzPersonagens)); }

QJRValue SavBzId(CInstance* self, CInstance* other, int row) {
  QJRValue r(row);
  return CallGlobal(self, other, s_savBzGetId, {&r});
}

}  // namespace

// benzedeira_salvar_upgrades_gerais(): every level into the open ini.
RValue& kzl_Script_benzedeira_salvar_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int,
                                                     RValue**) {
  QJStackFrame frame("kzl_Script_benzedeira_salvar_upgrades_gerais", 1);
  for (int i = 0; i < kBenzedeiraGerais; ++i) {
    QJRValue index(i);
    SavBzWrite(self, other, kSavBzGeral, kBenzedeiraChavesGerais[i],
               CallGlobal(self, other, s_savBzGetGeral, {&index}));
  }
  frame.Line(2);
  const int characters = SavBzCharacters();
  for (int r = 0; r < characters; ++r) {
    QJRValue id = SavBzId(self, other, r);
    for (const char* periodo : kSavBzPeriodos) {
      const std::string section = SavBzSection(self, other, id, periodo);
      QJRValue period(periodo);
      for (int i = 1; i <= kBenzedeiraPorPersonagem; ++i) {
        QJRValue index(i);
        SavBzWrite(self, other, section, kBenzedeiraChavesPersonagem[i],
                   CallGlobal(self, other, s_savBzGetPersonagem, {&id, &index, &period}));
      }
    }
  }
  return ReturnUndefined(result);
}

// benzedeira_load_upgrades_gerais(): every level from the open ini, set
// without a save of its own.
RValue& kzl_Script_benzedeira_load_upgrades_gerais(CInstance* self, CInstance* other, RValue& result, int,
                                                   RValue**) {
  QJStackFrame frame("kzl_Script_benzedeira_load_upgrades_gerais", 1);
  QJRValue noSave(false);
  for (int i = 0; i < kBenzedeiraGerais; ++i) {
    QJRValue index(i), level = SavBzRead(self, other, kSavBzGeral, kBenzedeiraChavesGerais[i]);
    CallGlobal(self, other, s_savBzSetGeral, {&index, &level, &noSave});
  }
  frame.Line(2);
  const int characters = SavBzCharacters();
  for (int r = 0; r < characters; ++r) {
    QJRValue id = SavBzId(self, other, r);
    for (const char* periodo : kSavBzPeriodos) {
      const std::string section = SavBzSection(self, other, id, periodo);
      QJRValue period(periodo);
      for (int i = 1; i <= kBenzedeiraPorPersonagem; ++i) {
        QJRValue index(i), level = SavBzRead(self, other, section, kBenzedeiraChavesPersonagem[i]);
        CallGlobal(self, other, s_savBzSetPersonagem, {&id, &index, &period, &level, &noSave});
      }
    }
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_funcoes_saving_benzedeira(CInstance* self, CInstance*, RValue& result, int,
                                                       RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_funcoes_saving_benzedeira", 1);
  BindGlobalFunction(self, s_savBzSalvarName, kzl_Script_benzedeira_salvar_upgrades_gerais);
  BindGlobalFunction(self, s_savBzLoadName, kzl_Script_benzedeira_load_upgrades_gerais);
  return result;
}
