// scr_botoes_benzedeira: acao_do_botao_benzedeira(tipo), the action of every
// healer-screen button, by tap or by the controller's confirm. The tabs open
// the side menu (the day tab also focuses its day entry), the side menu's
// close button closes it and clears its focus; the close button leaves for
// the camp, where the healer opens this screen; every action then writes
// "AÇÃO -- " and the button's name. Reset, upgrade and the side menu's
// entries only write their line. Anything that is not one of the ten kinds
// (a text included) does nothing.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBotoesBzCamp = 2;  // rm_acampamento

QJBuiltin s_botoesBzRoomPrevious("room_previous");
QJBuiltin s_botoesBzRoomGoto("room_goto");
QJBuiltinVariable s_botoesBzRoom("room");

QJMemberName s_botoesBzRoomPrev("ROOM_PREV");
QJMemberName s_botoesBzRoomDestino("room_destino");
QJMemberName s_botoesBzAcaoName("acao_do_botao_benzedeira");

int BotoesBzKind(const RValue& tipo) {
  if (tipo.Kind() != VALUE_REAL && tipo.Kind() != VALUE_INT32 && tipo.Kind() != VALUE_INT64) return 0;
  for (int kind = 1; kind <= kBenzedeiraBotoes; ++kind)
    if (Equal(tipo, QJRValue(kind))) return kind;
  return 0;
}

// The room before this one in the room order, kept on the caller, then the camp.
void BotoesBzLeave(CInstance* self, CInstance* other) {
  QJRValue room = s_botoesBzRoom.Get(self);
  const QJRValue previous = Call(s_botoesBzRoomPrevious, self, other, {&room});
  QJMemberSet(AsObject(self), s_botoesBzRoomPrev.Id(), previous);
  QJMemberSet(AsObject(self), s_botoesBzRoomDestino.Id(), previous);
  QJRValue camp(kBotoesBzCamp);
  Call(s_botoesBzRoomGoto, self, other, {&camp});
}

}  // namespace

RValue& kzl_Script_acao_do_botao_benzedeira(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_acao_do_botao_benzedeira", 1);
  const int kind = BotoesBzKind(QJArgument(argc, args, 0));
  switch (kind) {
    case 0:
      return ReturnUndefined(result);
    case kBtFechar:
      BotoesBzLeave(self, other);
      break;
    case kBtDia:
      BenzedeiraControleSet(BenzedeiraNames::SubmenuVisivel(), QJRValue(true));
      BenzedeiraControleSet(BenzedeiraNames::BotaoClicadoSubmenu(), QJRValue(double(kBtSubmenuDia)));
      break;
    case kBtNoite:
    case kBtNeutro:
      BenzedeiraControleSet(BenzedeiraNames::SubmenuVisivel(), QJRValue(true));
      break;
    case kBtSubmenuFechar:
      BenzedeiraControleSet(BenzedeiraNames::SubmenuVisivel(), QJRValue(false));
      BenzedeiraControleSet(BenzedeiraNames::BotaoClicadoSubmenu(), QJRValue(-1.0));
      break;
    default:
      break;  // the side menu's entries, reset and upgrade: the line only
  }
  DebugLine(self, other, std::string("AÇÃO -- ") + kBenzedeiraBotaoNomes[kind]);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_botoes_benzedeira(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_botoes_benzedeira", 1);
  BindGlobalFunction(self, s_botoesBzAcaoName, kzl_Script_acao_do_botao_benzedeira);
  return result;
}
