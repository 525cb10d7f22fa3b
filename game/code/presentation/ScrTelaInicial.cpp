// scr_tela_inicial: the half turn of the title screen's scenery, bound to
// the globals gira_cenario and girar_nuvem. The sprites of the background
// layers turn in two groups: the day group follows "Fundo" element 0 (the
// pivot), the night group "Fundo" element 3. The four decorations and the
// clouds orbit the pivot, each placed from its start direction and its
// group's angle, so nothing drifts from step to step.
#include <array>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/TitleScreen.h"
#include "game/code/presentation/TitleScreenRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_telaGiraCenarioName("gira_cenario");
QJMemberName s_telaGirarNuvemName("girar_nuvem");

QJBuiltin s_telaLayerSpriteGetAngle("layer_sprite_get_angle");
QJBuiltin s_telaLayerSpriteAngle("layer_sprite_angle");
QJBuiltin s_telaLayerSpriteX("layer_sprite_x");
QJBuiltin s_telaLayerSpriteY("layer_sprite_y");
QJBuiltin s_telaLengthdirX("lengthdir_x");
QJBuiltin s_telaLengthdirY("lengthdir_y");
QJBuiltinVariable s_telaDeltaTime("delta_time");

QJMemberName s_telaX("x");
QJMemberName s_telaY("y");
QJMemberName s_telaImageAngle("image_angle");
QJMemberName s_telaIsDia("is_dia");
QJMemberName s_telaSwitchCenario("switch_cenario");
QJMemberName s_telaSwitchCenarioAngulo("switch_cenario_angulo");
QJMemberName s_telaStartDistFundo("start_dist_ponto_ref_fundo_aux");
QJMemberName s_telaAnguloDiaEsq("start_angulo_ponto_ref_fundo_aux_dia_esq");
QJMemberName s_telaAnguloDiaDir("start_angulo_ponto_ref_fundo_aux_dia_dir");
QJMemberName s_telaAnguloNoiteDir("start_angulo_ponto_ref_fundo_aux_noite_dir");
QJMemberName s_telaAnguloNoiteEsq("start_angulo_ponto_ref_fundo_aux_noite_esq");
QJMemberName s_telaStartDistNuvem("start_dist_ponto_ref");
QJMemberName s_telaStartAnguloNuvem("start_angulo_ponto_ref");

// The point `distance` away from (px, py) in `direction`.
std::array<QJRValue, 2> TelaOrbit(CInstance* self, CInstance* other, const QJRValue& px, const QJRValue& py,
                                  QJRValue distance, QJRValue direction) {
  return {QJRValue(px.asReal() + Call(s_telaLengthdirX, self, other, {&distance, &direction}).asReal()),
          QJRValue(py.asReal() + Call(s_telaLengthdirY, self, other, {&distance, &direction}).asReal())};
}

void TelaSetAngle(CInstance* self, CInstance* other, const RValue& element, double angle) {
  QJRValue e(element), a(angle);
  Call(s_telaLayerSpriteAngle, self, other, {&e, &a});
}

// A decoration of "Fundo" orbiting the pivot with its group's angle.
void TelaPlaceDecoration(CInstance* self, CInstance* other, const RValue& element, QJMemberName& startAngle,
                         double groupAngle) {
  QJObjectBase* me = AsObject(self);
  const QJRValue px = QJMemberGet(me, TitleNames::XPontoRef().Id());
  const QJRValue py = QJMemberGet(me, TitleNames::YPontoRef().Id());
  const QJRValue distance = QJMemberGet(me, s_telaStartDistFundo.Id());
  const QJRValue direction(QJMemberGet(me, startAngle.Id()).asReal() + groupAngle);
  std::array<QJRValue, 2> at = TelaOrbit(self, other, px, py, distance, direction);
  QJRValue e(element);
  Call(s_telaLayerSpriteX, self, other, {&e, &at[0]});
  Call(s_telaLayerSpriteY, self, other, {&e, &at[1]});
  TelaSetAngle(self, other, element, groupAngle);
}

}  // namespace

// gira_cenario(): one step of the running half turn, with the controller as
// self. It turns at 300 degrees a second and ends on exactly 180 degrees,
// when the day flag flips.
RValue& kzl_Script_gira_cenario(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_gira_cenario", 1);
  QJObjectBase* me = AsObject(self);
  const QJRValue fundo = TitleLayerElements(self, other, "Fundo");
  const QJRValue cenarioFundo = TitleLayerElements(self, other, "Cenario_fundo");
  const QJRValue cenarioFrente = TitleLayerElements(self, other, "Cenario_frente");
  QJRValue pivot(fundo[0]), night(fundo[3]);
  const double dayBefore = Call(s_telaLayerSpriteGetAngle, self, other, {&pivot}).asReal();
  const double nightBefore = Call(s_telaLayerSpriteGetAngle, self, other, {&night}).asReal();
  frame.Line(5);
  const HalfTurnStep step = TitleHalfTurnStep(QJMemberGet(me, s_telaSwitchCenarioAngulo.Id()).asReal(),
                                              s_telaDeltaTime.Get(self).asReal());
  QJMemberSet(me, s_telaSwitchCenarioAngulo.Id(), QJRValue(step.total));
  const double day = TitleTurnedAngle(dayBefore, step.turn);
  const double nightAngle = TitleTurnedAngle(nightBefore, step.turn);
  frame.Line(9);
  TelaSetAngle(self, other, fundo[0], day);
  TelaSetAngle(self, other, cenarioFrente[0], day);
  TelaSetAngle(self, other, fundo[3], nightAngle);
  TelaSetAngle(self, other, cenarioFundo[0], nightAngle);
  TelaSetAngle(self, other, cenarioFrente[1], nightAngle);
  frame.Line(14);
  QJRValue dayValue(day);
  for (CInstance* cloud : TitleInstancesOf(self, other, "obj_tela_inicial_nuvem"))
    CallGlobal(cloud, self, s_telaGirarNuvemName, {&dayValue});
  frame.Line(16);
  TelaPlaceDecoration(self, other, fundo[1], s_telaAnguloDiaEsq, day);
  TelaPlaceDecoration(self, other, fundo[2], s_telaAnguloDiaDir, day);
  TelaPlaceDecoration(self, other, fundo[4], s_telaAnguloNoiteDir, nightAngle);
  TelaPlaceDecoration(self, other, fundo[5], s_telaAnguloNoiteEsq, nightAngle);
  if (step.total >= kHalfTurnDegrees) {
    QJMemberSet(me, s_telaSwitchCenario.Id(), QJRValue(false));
    QJMemberSet(me, s_telaIsDia.Id(), QJRValue(!QJMemberGet(me, s_telaIsDia.Id()).asBool()));
  }
  return ReturnUndefined(result);
}

// girar_nuvem(angle): places the calling cloud on its orbit for the day
// group's angle, turned by it.
RValue& kzl_Script_girar_nuvem(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_girar_nuvem", 1);
  QJObjectBase* me = AsObject(self);
  const QJRValue angle(QJArgument(argc, args, 0));
  const QJRValue direction(QJMemberGet(me, s_telaStartAnguloNuvem.Id()).asReal() + angle.asReal());
  const std::array<QJRValue, 2> at = TelaOrbit(self, other, QJMemberGet(me, TitleNames::XPontoRef().Id()),
                                               QJMemberGet(me, TitleNames::YPontoRef().Id()),
                                               QJMemberGet(me, s_telaStartDistNuvem.Id()), direction);
  QJMemberSet(me, s_telaX.Id(), at[0]);
  QJMemberSet(me, s_telaY.Id(), at[1]);
  QJMemberSet(me, s_telaImageAngle.Id(), angle);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_tela_inicial(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_tela_inicial", 1);
  BindGlobalFunction(self, s_telaGiraCenarioName, kzl_Script_gira_cenario);
  BindGlobalFunction(self, s_telaGirarNuvemName, kzl_Script_girar_nuvem);
  return result;
}
