// scr_coletavel_dropar: coletavel_dropar(x, y, id) turns a row of the
// collectibles' table into a collectible lying exactly at (x, y), at the
// caller's depth: object 61 for blessing points (type 0), 62 for every
// other type, its fields filled from the row and its look from the row's
// battle sprite set.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr double kDropBencaoObject = 61;
constexpr double kDropOutrosObject = 62;

QJBuiltin s_dropStringDigits("string_digits");
QJBuiltin s_dropReal("real");
QJBuiltin s_dropCreateDepth("instance_create_depth");

QJMemberName s_dropName("coletavel_dropar");
QJMemberName s_dropDepth("depth");
QJMemberName s_dropGetTipo("conteudo_coletaveis_get_tipo");
QJMemberName s_dropGetFuncao("conteudo_coletaveis_get_funcao_coleta");
QJMemberName s_dropGetSprite("conteudo_coletaveis_get_sprite_peleja");
QJMemberName s_dropSpriteInit("sprite_peleja_init");
QJMemberName s_dropIdColetavel("id_coletavel");
QJMemberName s_dropTipo("tipo_de_coletavel");
QJMemberName s_dropFuncao("funcao_coleta");
QJMemberName s_dropSpriteBase("sprite_base");

// The fields a drop copies from the row, in the order it sets them, between
// the type and the pickup function: the collectible's member and its getter.
struct DropField {
  QJMemberName member;
  QJMemberName getter;
};
DropField s_dropFields[] = {
    {QJMemberName("destacar"), QJMemberName("conteudo_coletaveis_get_is_destaque")},
    {QJMemberName("valor_real"), QJMemberName("conteudo_coletaveis_get_valor_real")},
    {QJMemberName("valor_string"), QJMemberName("conteudo_coletaveis_get_valor_string")},
    {QJMemberName("raridade"), QJMemberName("conteudo_coletaveis_get_raridade")},
};
QJMemberName s_dropNome("nome");
QJMemberName s_dropGetNome("conteudo_coletaveis_get_nome");

}  // namespace

// coletavel_dropar(x, y, id): the new collectible. The id is a row number
// or a content id whose digits give it ("CO003" is row 3).
RValue& kzl_Script_coletavel_dropar(CInstance* self, CInstance* other, RValue& result, int argc,
                                    RValue** args) {
  QJStackFrame frame("kzl_Script_coletavel_dropar", 1);
  QJRValue x(QJArgument(argc, args, 0)), y(QJArgument(argc, args, 1)), row(QJArgument(argc, args, 2));
  if (row.Kind() == VALUE_STRING) {
    QJRValue digits = Call(s_dropStringDigits, self, other, {&row});
    row = Call(s_dropReal, self, other, {&digits});
  }
  frame.Line(3);
  const QJRValue tipo = CallGlobal(self, other, s_dropGetTipo, {&row});
  QJRValue depth = SelfGet(self, s_dropDepth);
  QJRValue object(Equal(tipo, QJRValue(0.0)) ? kDropBencaoObject : kDropOutrosObject);
  const QJRValue made = Call(s_dropCreateDepth, self, other, {&x, &y, &depth, &object});
  CInstance* item = AsInstance(LiveInstance(made));
  if (item == nullptr) return Return(result, made);
  frame.Line(5);
  SelfSet(item, s_dropIdColetavel, row);
  SelfSet(item, s_dropNome, CallGlobal(self, other, s_dropGetNome, {&row}));
  SelfSet(item, s_dropTipo, tipo);
  for (DropField& field : s_dropFields) SelfSet(item, field.member, CallGlobal(self, other, field.getter, {&row}));
  // A pickup id the table lacks leaves the Create's default pickup, which
  // only logs, rather than a value that cannot be called.
  const QJRValue funcao = CallGlobal(item, self, s_dropGetFuncao, {&row});
  if (funcao.Kind() != VALUE_UNDEFINED) SelfSet(item, s_dropFuncao, funcao);
  frame.Line(13);
  QJRValue set = CallGlobal(self, other, s_dropGetSprite, {&row});
  SelfSet(item, s_dropSpriteBase, set);
  CallGlobal(item, self, s_dropSpriteInit, {&set});
  return Return(result, made);
}

RValue& kzl_GlobalScript_scr_coletavel_dropar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_coletavel_dropar", 1);
  BindGlobalFunction(self, s_dropName, kzl_Script_coletavel_dropar);
  return result;
}
