// obj_tela_inicial_sol_lua: the title screen's sun or moon, crossing the
// sky along path 0 and starting over at its end (the controller swaps the
// body and turns the scenery then). For the first half second of the game
// it moves 25 pixels a step; afterwards 900 pixels a second at any frame rate.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_solPathStart("path_start");
QJBuiltin s_solDrawSelf("draw_self");
QJBuiltinVariable s_solCurrentTime("current_time");
QJBuiltinVariable s_solDeltaTime("delta_time");

QJMemberName s_solVelocidade("velocidade");
QJMemberName s_solDeslocamento("velocidade_deslocamento");
QJMemberName s_solPathSpeed("path_speed");

constexpr double kSolVelocidade = 900;
constexpr double kSolFirstSteps = 25;
constexpr double kSolPath = 0;
constexpr double kSolPathRestart = 1;
// Milliseconds since the game started before the speed follows the clock.
constexpr double kSolSteadyAfter = 500;

}  // namespace

void kzl_Object_obj_tela_inicial_sol_lua_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_sol_lua_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  QJMemberSet(me, s_solVelocidade.Id(), QJRValue(kSolVelocidade));
  QJMemberSet(me, s_solDeslocamento.Id(), QJRValue(kSolFirstSteps));
  DebugLine(self, other, "velocidade_deslocamento: " + Text(self, other, QJRValue(kSolFirstSteps)));
  frame.Line(4);
  QJRValue path(kSolPath), speed(kSolFirstSteps), endAction(kSolPathRestart), absolute(true);
  Call(s_solPathStart, self, other, {&path, &speed, &endAction, &absolute});
  QJRValue sprite("spr_ui_inicial_sol");
  RValue* arguments[] = {&sprite};
  QJRValue ignored;
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}

void kzl_Object_obj_tela_inicial_sol_lua_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_sol_lua_Step_0", 1);
  if (s_solCurrentTime.Get(self).asReal() <= kSolSteadyAfter) return;
  QJObjectBase* me = AsObject(self);
  const QJRValue step(QJMemberGet(me, s_solVelocidade.Id()).asReal() / 1000000 *
                      s_solDeltaTime.Get(self).asReal());
  QJMemberSet(me, s_solDeslocamento.Id(), step);
  QJMemberSet(me, s_solPathSpeed.Id(), step);
}

void kzl_Object_obj_tela_inicial_sol_lua_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tela_inicial_sol_lua_Draw_0", 1);
  Call(s_solDrawSelf, self, other);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
}
