// obj_painel_bencaos_tela_benzedeira: the healer screen's attribute panel.
// Create makes one entry (obj_bencao_tela_benzedeira) for every row that can
// be upgraded: the general rows in order, then the day and the night rows of
// the character of the player on the screen, alternating by index. The
// entries stand at the camera's place on "UI" and only record their row.
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_painelBzCreateLayer("instance_create_layer");

QJMemberName s_painelBzGeral("atributos_geral");
QJMemberName s_painelBzDia("atributos_persongem_dia");
QJMemberName s_painelBzNoite("atributos_persongem_noite");
QJMemberName s_painelBzRelacionado("atributo_relacionado");
QJMemberName s_painelBzIndex("index");
QJMemberName s_painelBzCamX("cam_x"), s_painelBzCamY("cam_y");
QJMemberName s_painelBzPlayer("player_interacted");
QJMemberName s_painelBzPersonagem("personagem_jogador");
QJMemberName s_painelBzCheckGeral("benzedeira_check_upgradar_atributo_geral");
QJMemberName s_painelBzCheckPersonagem("benzedeira_check_upgradar_atributo_personagem");

// A new entry for the row, appended to the panel's list; a general entry
// also records its place in that list.
void PainelBzEntry(CInstance* self, CInstance* other, const QJRValue& object, QJMemberName& list, int row,
                   bool withIndex) {
  QJRValue entries = QJMemberGet(AsObject(self), list.Id());
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, s_painelBzRelacionado.Id(), QJRValue(row));
  if (withIndex) QJMemberSet(values.pObj, s_painelBzIndex.Id(), QJRValue(Length(entries)));
  QJRValue x = Global(s_painelBzCamX), y = Global(s_painelBzCamY), layer("UI"), what(object);
  QJRValue entry = Call(s_painelBzCreateLayer, self, other, {&x, &y, &layer, &what, &values});
  QJArraySet(entries, Length(entries), entry);
  QJMemberSet(AsObject(self), list.Id(), entries);
}

bool PainelBzCharacterCan(CInstance* self, CInstance* other, int row, const char* periodo) {
  const QJRValue characters = Global(s_painelBzPersonagem);
  QJRValue character(characters[Global(s_painelBzPlayer).asInt32()]), index(row), period(periodo);
  return CallGlobal(self, other, s_painelBzCheckPersonagem, {&character, &index, &period}).asBool();
}

}  // namespace

void kzl_Object_obj_painel_bencaos_tela_benzedeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_painel_bencaos_tela_benzedeira_Create_0", 1);
  for (QJMemberName* list : {&s_painelBzGeral, &s_painelBzDia, &s_painelBzNoite})
    QJMemberSet(AsObject(self), list->Id(), NewArray(self, other, 0));
  const QJRValue entry = BenzedeiraObjeto(self, other, "obj_bencao_tela_benzedeira");
  frame.Line(2);
  for (int i = 0; i < kBenzedeiraGerais; ++i) {
    QJRValue index(i);
    if (CallGlobal(self, other, s_painelBzCheckGeral, {&index}).asBool())
      PainelBzEntry(self, other, entry, s_painelBzGeral, i, true);
  }
  frame.Line(3);
  for (int i = 1; i <= kBenzedeiraPorPersonagem; ++i) {
    if (PainelBzCharacterCan(self, other, i, "Dia"))
      PainelBzEntry(self, other, entry, s_painelBzDia, i, false);
    if (PainelBzCharacterCan(self, other, i, "Noite"))
      PainelBzEntry(self, other, entry, s_painelBzNoite, i, false);
  }
}
