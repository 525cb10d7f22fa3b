// scr_botoes_tela_inicial: what the title screen's buttons do, bound to the
// global acao_do_botao_tela_inicial. Start game goes to the camp (room 2);
// settings has no screen yet and only says so in the debug output.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/TitleScreenRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJMemberName s_botoesAcaoName("acao_do_botao_tela_inicial");
QJBuiltin s_botoesRoomGoto("room_goto");

constexpr double kBotoesCampRoom = 2;

}  // namespace

// acao_do_botao_tela_inicial(value): 1 starts the game, 2 the settings;
// any other value does nothing.
RValue& kzl_Script_acao_do_botao_tela_inicial(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args) {
  QJStackFrame frame("kzl_Script_acao_do_botao_tela_inicial", 1);
  const QJRValue value(QJArgument(argc, args, 0));
  if (Equal(value, QJRValue(double(kTitleStartButton)))) {
    frame.Line(3);
    QJRValue camp(kBotoesCampRoom);
    Call(s_botoesRoomGoto, self, other, {&camp});
    DebugLine(self, other, "AÇÃO -- COMECAR JOGO");
  } else if (Equal(value, QJRValue(double(kTitleSettingsButton)))) {
    frame.Line(7);
    DebugLine(self, other, "AÇÃO -- CONFIGURACOES");
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_botoes_tela_inicial(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_botoes_tela_inicial", 1);
  BindGlobalFunction(self, s_botoesAcaoName, kzl_Script_acao_do_botao_tela_inicial);
  return result;
}
