// obj_tela_inicial_controle: the title screen's controller. It keeps which
// button has the focus and moves it on player 0's released direction
// commands, acts on confirm, and runs the day-and-night scenery: each time
// the sun or moon ends its path, the other body takes its place and the
// scenery makes a half turn (gira_cenario). It draws nothing.
#include <array>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Commands.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/presentation/TitleScreen.h"
#include "game/code/presentation/TitleScreenRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Create measures where four decorations stand around the pivot. Step then runs the scenery before
// it looks at the commands, so the sky goes on whatever the player does. The state lives in
// members that Create sets, so Create has to run before Step reads them. The global
// ui_clicou_nesse_step guards the input: once it is true, further commands are passed over. The
// turn and the button actions are called by their global names.
QJBuiltin s_ctlPointDistance("point_distance");
QJBuiltin s_ctlPointDirection("point_direction");

QJMemberName s_ctlIsDia("is_dia");
QJMemberName s_ctlSwitchCenario("switch_cenario");
QJMemberName s_ctlSwitchCenarioAngulo("switch_cenario_angulo");
QJMemberName s_ctlStartDist("start_dist_ponto_ref_fundo_aux");
QJMemberName s_ctlAnguloDiaEsq("start_angulo_ponto_ref_fundo_aux_dia_esq");
QJMemberName s_ctlAnguloDiaDir("start_angulo_ponto_ref_fundo_aux_dia_dir");
QJMemberName s_ctlAnguloNoiteDir("start_angulo_ponto_ref_fundo_aux_noite_dir");
QJMemberName s_ctlAnguloNoiteEsq("start_angulo_ponto_ref_fundo_aux_noite_esq");
// The sun or moon's path position as this controller last left it.
QJMemberName s_ctlPosicaoLida("sol_lua_posicao_lida");
QJMemberName s_ctlPathPosition("path_position");
QJMemberName s_ctlUiClicou("ui_clicou_nesse_step");
QJMemberName s_ctlGiraCenario("gira_cenario");
QJMemberName s_ctlAcao("acao_do_botao_tela_inicial");

constexpr int kCtlConfirm = 4;
// Player 0's commands in the order they are examined: up, down, right,
// left, confirm.
constexpr std::array<int, 5> kCtlCommands = {2, 3, 1, 0, kCtlConfirm};

// Stores the pivot, which is element 0 of the layer, and the decorations' places around it as
// polar coordinates. Only element 1's distance is kept, so one radius stands for all four, while
// each has its own angle.
void CreateScenery(CInstance* self, CInstance* other) {
  QJObjectBase* me = AsObject(self);
  QJMemberSet(me, s_ctlIsDia.Id(), QJRValue(true));
  QJMemberSet(me, s_ctlSwitchCenario.Id(), QJRValue(false));
  QJMemberSet(me, s_ctlSwitchCenarioAngulo.Id(), QJRValue(0.0));
  QJMemberSet(me, s_ctlPosicaoLida.Id(), QJRValue(0.0));
  const QJRValue fundo = TitleLayerElements(self, other, "Fundo");
  QJRValue px = TitleElementX(self, other, fundo[0]), py = TitleElementY(self, other, fundo[0]);
  QJMemberSet(me, TitleNames::XPontoRef().Id(), px);
  QJMemberSet(me, TitleNames::YPontoRef().Id(), py);
  // Each number is an index into the layer's element array, with 3 passed over. Reordering the
  // layer's elements would tie these angles to the wrong decorations.
  const std::array<std::pair<int, QJMemberName*>, 4> decorations = {{{1, &s_ctlAnguloDiaEsq},
                                                                     {2, &s_ctlAnguloDiaDir},
                                                                     {4, &s_ctlAnguloNoiteDir},
                                                                     {5, &s_ctlAnguloNoiteEsq}}};
  for (const auto& [element, name] : decorations) {
    QJRValue ex = TitleElementX(self, other, fundo[element]), ey = TitleElementY(self, other, fundo[element]);
    if (element == 1)
      QJMemberSet(me, s_ctlStartDist.Id(), Call(s_ctlPointDistance, self, other, {&ex, &ey, &px, &py}));
    // The angle runs from the pivot to the decoration, in degrees counterclockwise from the right.
    // With the pivot at (100, 100) and a decoration at (100, 40), which is above it, the angle is
    // 90; swapping the points would give 270.
    QJMemberSet(me, name->Id(), Call(s_ctlPointDirection, self, other, {&px, &py, &ex, &ey}));
  }
}

// Swaps sun and moon when the body ended its path, then turns the scenery
// while a half turn runs.
void StepScenery(CInstance* self, CInstance* other) {
  QJObjectBase* me = AsObject(self);
  QJObjectBase* body = TitleFirstOf(self, other, "obj_tela_inicial_sol_lua");
  const double position = QJMemberGet(body, s_ctlPathPosition.Id()).asReal();
  const double last = QJMemberGet(me, s_ctlPosicaoLida.Id()).asReal();
  // The old value must be read before this write, or both arguments of the test below would be the
  // same position.
  QJMemberSet(me, s_ctlPosicaoLida.Id(), QJRValue(position));
  if (TitlePathEnded(position, last)) {
    QJMemberSet(me, s_ctlSwitchCenario.Id(), QJRValue(true));
    QJMemberSet(me, s_ctlSwitchCenarioAngulo.Id(), QJRValue(0.0));
    // Replaces the position saved above with the 0 the bodies get below, so the next step compares
    // against the restarted path and not the old end.
    QJMemberSet(me, s_ctlPosicaoLida.Id(), QJRValue(0.0));
    // is_dia still names the period that is ending here: true brings the moon, false the sun.
    QJRValue sprite(QJMemberGet(me, s_ctlIsDia.Id()).asBool() ? "spr_ui_inicial_lua" : "spr_ui_inicial_sol");
    for (CInstance* each : TitleInstancesOf(self, other, "obj_tela_inicial_sol_lua")) {
      QJMemberSet(AsObject(each), s_ctlPathPosition.Id(), QJRValue(0.0));
      RValue* arguments[] = {&sprite};
      QJRValue ignored;
      kzl_Script_texture_size_set_sprite(each, self, ignored, 1, arguments);
    }
  }
  // Runs in the same step that raises the flag, and again in each later step that finds it still
  // true.
  if (QJMemberGet(me, s_ctlSwitchCenario.Id()).asBool()) CallGlobal(self, other, s_ctlGiraCenario);
}

}  // namespace

void kzl_Object_obj_tela_inicial_controle_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_controle_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  QJMemberSet(me, TitleNames::SubmenuVisivel().Id(), QJRValue(false));
  QJMemberSet(me, TitleNames::BotaoSelecionado().Id(), QJRValue(static_cast<long long>(kTitleNoButton)));
  QJMemberSet(me, TitleNames::BotaoClicadoSubmenu().Id(), QJRValue(static_cast<long long>(kTitleNoButton)));
  frame.Line(4);
  CreateScenery(self, other);
}

void kzl_Object_obj_tela_inicial_controle_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_controle_Step_0", 1);
  StepScenery(self, other);
  frame.Line(2);
  QJObjectBase* me = AsObject(self);
  for (int command : kCtlCommands) {
    QJRValue player(0.0), which(command), released(2.0), taken;
    RValue* arguments[] = {&player, &which, &released};
    kzl_Script_comando_check(self, other, taken, 3, arguments);
    // At most one command acts in a step. With up and confirm released together and no submenu
    // open, 2 is examined before 4: the focus moves and the confirm is dropped.
    if (!taken.asBool() || Global(s_ctlUiClicou).asBool()) continue;
    SetGlobal(s_ctlUiClicou, QJRValue(true));
    // While the submenu is visible, a direction moves no focus, yet it has already used up the
    // step's input.
    const bool submenu = QJMemberGet(me, TitleNames::SubmenuVisivel().Id()).asBool();
    if (command == kCtlConfirm) {
      // The value may still be the kTitleNoButton set by Create, when nothing has been chosen yet.
      QJRValue value = QJMemberGet(
          me, (submenu ? TitleNames::BotaoClicadoSubmenu() : TitleNames::BotaoSelecionado()).Id());
      CallGlobal(self, other, s_ctlAcao, {&value});
    } else if (!submenu) {
      const int focus = QJMemberGet(me, TitleNames::BotaoSelecionado().Id()).asInt32();
      QJMemberSet(me, TitleNames::BotaoSelecionado().Id(),
                  QJRValue(static_cast<long long>(TitleFocusAfter(focus, command))));
    }
  }
}

// Invisible: the buttons and the scenery draw themselves.
void kzl_Object_obj_tela_inicial_controle_Draw_0(CInstance*, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_controle_Draw_0", 1);
}
