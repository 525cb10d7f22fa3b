// The healer in a fuzz target's (or benchmark's) runtime: her getters,
// setters and save bound, with the tables as the game's data lays them out
// (14 general rows; characters "PE000", "PE001", ... with 12 rows per half; every row at level 1 with
// values at levels 2 to 5), the character getters she reads through, and a
// txt that answers the id.
#pragma once

#include <cstdio>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Variable/GlobalVariables.h"

RValue& kzl_GlobalScript_scr_funcoes_get_benzedeira(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_set_benzedeira(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_saving_benzedeira(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis(CInstance*, CInstance*, RValue&, int, RValue**);

namespace fuzz_healer {

// prefix and number, as text.
inline std::string Id(const char* prefix, int number) {
  std::string id(prefix);
  id += std::to_string(number);
  return id;
}

inline QJRValue Row(const std::string& id) {
  QJRValue row;
  QJArraySet(row, 0, QJRValue(1.0));
  QJArraySet(row, 1, QJRValue(true));
  QJArraySet(row, 2, QJRValue(std::string("T_").append(id).c_str()));
  QJArraySet(row, 3, QJRValue(std::string("D_").append(id).c_str()));
  for (int l = 0; l < 5; ++l) {
    QJRValue entry;
    QJArraySet(entry, 0, QJRValue(l * 20.0));
    QJArraySet(entry, 1, QJRValue(l == 0 ? -314.0 : 1 + l / 10.0));
    QJArraySet(row, 4 + l, entry);
  }
  return row;
}

// txt(id): the id itself (the localised table is not loaded here).
inline RValue& IdAsText(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  const QJRValue id(QJArgument(argc, args, 0));
  RValue_Assign(&result, &id);
  return result;
}

inline void Install(int characters = 1) {
  CInstance* global = AsInstance(g_pGlobal);
  QJRValue ignored;
  for (auto* script :
       {kzl_GlobalScript_scr_funcoes_get_benzedeira, kzl_GlobalScript_scr_funcoes_set_benzedeira,
        kzl_GlobalScript_scr_funcoes_saving_benzedeira,
        kzl_GlobalScript_scr_funcoes_get_personagens_jogaveis})
    script(global, global, ignored, 0, nullptr);
  QJRValue txt;
  QJSetScriptRef(&txt, IdAsText, nullptr);
  QJMemberSet(g_pGlobal, QJMemberName("txt").Id(), txt);
  QJRValue gerais;
  for (int i = 0; i < 14; ++i) QJArraySet(gerais, i, Row(Id("G", i)));
  QJMemberSet(g_pGlobal, QJMemberName("benzedeira_atributos_gerais").Id(), gerais);
  QJRValue data;
  for (int h = 0; h < 2; ++h) {
    QJRValue half;
    QJArraySet(half, 0, QJRValue(h == 0 ? "Dia" : "Noite"));
    for (int i = 1; i <= 12; ++i) QJArraySet(half, i, Row(Id(h == 0 ? "D" : "N", i)));
    QJArraySet(data, h, half);
  }
  QJRValue rows;
  for (int r = 0; r < characters; ++r) {
    QJRValue character;
    char id[16];
    std::snprintf(id, sizeof id, "PE%03d", r);
    QJArraySet(character, 0, QJRValue(id));
    for (int c = 1; c < 28; ++c) QJArraySet(character, c, QJRValue(0.0));
    QJArraySet(character, 28, data);
    QJArraySet(rows, r, character);
  }
  QJMemberSet(g_pGlobal, QJMemberName("conteudo_personagens_jogaveis").Id(), rows);
}

}  // namespace fuzz_healer
