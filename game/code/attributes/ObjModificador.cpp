// obj_modificador: one equipped modifier, good (tipo 1) or bad (tipo -1).
// Its Create sets the defaults that modificador_equipar then overwrites from
// the modifier's row; its initial, update and final functions default to
// ones that only write a debug line. It does nothing each step. Its Destroy
// runs its final function (taking its contribution out of the store) and
// takes its id out of the good and the bad backpack lists of its player and
// half. The object is persistent: a modifier equipped in the planning room
// lives on in the battle, where every turn change runs its turn function.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_objModFinal("funcao_final");
QJMemberName s_objModBons("mochila_equipados_mod_bons");
QJMemberName s_objModRuins("mochila_equipados_mod_ruins");

// The default functions: each writes its line.
template <const char* kLine>
RValue& ObjModPadrao(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, kLine);
  return ReturnUndefined(result);
}
constexpr char kObjModInicialLine[] = "Ligando modificador padrão: Nenhuma ação definida!";
constexpr char kObjModUpdateLine[] = "Função de update rodando";
constexpr char kObjModFinalLine[] = "Desligando modificador padrão: Nenhuma ação definida!";

}  // namespace

void kzl_Object_obj_modificador_Create_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_modificador_Create_0", 1);
  QJObjectBase* modifier = AsObject(self);
  const QJRValue zero(0.0), empty("");
  const struct {
    const char* name;
    QJRValue value;
  } defaults[] = {
      {"tipo", zero},
      {"valor_numerico_a", zero},
      {"valor_numerico_b", zero},
      {"valor_numerico_c", zero},
      {"valor_string_a", empty},
      {"valor_string_b", empty},
      {"valor_string_c", empty},
      {"raridade", empty},
      {"periodo_do_dia", empty},
      {"modificador_id", empty},
      {"nome", empty},
      {"player_instance", QJRValue(kEquipNoone)},
      {"player_n", zero},
      {"personagem_id", empty},
      {"spr_carta", EquipNoSprites()},
      {"spr_planejamento", EquipNoSprites()},
  };
  for (const auto& field : defaults) QJMemberSet(modifier, QJMemberName(field.name).Id(), field.value);
  frame.Line(17);
  // funcao_troca_turno has no default: modificador_equipar sets it.
  const struct {
    const char* name;
    PFUNC_QJC function;
  } functions[] = {{"funcao_inicial", ObjModPadrao<kObjModInicialLine>},
                   {"funcao_update", ObjModPadrao<kObjModUpdateLine>},
                   {"funcao_final", ObjModPadrao<kObjModFinalLine>}};
  for (const auto& function : functions) {
    QJRValue method;
    QJSetScriptRef(&method, function.function, modifier);
    QJMemberSet(modifier, QJMemberName(function.name).Id(), method);
  }
}

void kzl_Object_obj_modificador_Step_0(CInstance*, CInstance*) {}

void kzl_Object_obj_modificador_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_modificador_Destroy_0", 1);
  EquipDestroyed(self, other, s_objModFinal, {&s_objModBons, &s_objModRuins});
}
