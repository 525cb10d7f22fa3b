// scr_botoes_quibb: the action of the feedback screens' buttons,
// acao_do_botao_ridizado(tipo), which taps, link clicks and the controller's
// confirm share. Next, back and play again only start a fade (the controller
// finishes the change), so a second press while one runs does nothing.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_botoesRoomGoto("room_goto");
QJBuiltin s_botoesUrlOpenExt("url_open_ext");

QJMemberName s_botoesAcao("acao_do_botao_ridizado");
QJMemberName s_botoesStartQuibb("ridizado_start_quibb");
QJMemberName s_botoesSetIdioma("localizacao_set_idioma");

// A page change by the fade: only while none runs.
void BotoesStartFade(CInstance* self, CInstance* other, const QJRValue& target) {
  if (!Equal(QuibbControllerGet(self, other, QuibbNames::FadeState()), QJRValue(0.0))) return;
  QuibbControllerSet(self, other, QuibbNames::PaginaAlvo(), target);
  QuibbControllerSet(self, other, QuibbNames::FadeState(), QJRValue(1.0));
}

QJRValue BotoesPageBy(CInstance* self, CInstance* other, double change) {
  return QJRValue(QuibbControllerGet(self, other, QuibbNames::Pagina()).asReal() + change);
}

// An address from the settings; without one the link says so and opens nothing.
void BotoesOpenLink(CInstance* self, CInstance* other, int tipo) {
  const std::string address = QuibbLinkAddress(tipo);
  if (address.empty()) {
    DebugLine(self, other,
              std::string("acao_do_botao_ridizado: no address for this link (set ") +
                  (tipo == kQuibbChat ? kQuibbChatUrlVariable : kQuibbDocsUrlVariable) + ")");
    return;
  }
  QJRValue url = StringValue(address), target("_blank");
  Call(s_botoesUrlOpenExt, self, other, {&url, &target});
}

void BotoesLanguage(CInstance* self, CInstance* other, const char* code) {
  DebugLine(self, other, code);
  QJRValue language(code), store(true);
  CallGlobal(self, other, s_botoesSetIdioma, {&language, &store});
}

}  // namespace

RValue& kzl_Script_acao_do_botao_ridizado(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_acao_do_botao_ridizado", 1);
  const QJRValue tipo(QJArgument(argc, args, 0));
  int button = -1;
  for (int candidate = kQuibbNext; candidate <= kQuibbEnglish && button < 0; ++candidate)
    if (Equal(tipo, QJRValue(candidate))) button = candidate;
  switch (button) {
    case kQuibbNext:
      BotoesStartFade(self, other, BotoesPageBy(self, other, 1));
      break;
    case kQuibbBack:
      BotoesStartFade(self, other, BotoesPageBy(self, other, -1));
      break;
    case kQuibbPlay: {
      QJRValue battle(kQuibbBattleRoom);
      Call(s_botoesRoomGoto, self, other, {&battle});
      break;
    }
    case kQuibbChat:
    case kQuibbDocs:
      BotoesOpenLink(self, other, button);
      break;
    case kQuibbFeedback:
      CallGlobal(self, other, s_botoesStartQuibb);
      break;
    case kQuibbPlayAgain:
      BotoesStartFade(self, other, QJRValue(kQuibbBattleRoom));
      break;
    case kQuibbPortuguese:
      BotoesLanguage(self, other, "PT");
      break;
    case kQuibbEnglish:
      BotoesLanguage(self, other, "EN");
      break;
    default:
      break;  // any other value is no button
  }
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_botoes_quibb(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_botoes_quibb", 1);
  BindGlobalFunction(self, s_botoesAcao, kzl_Script_acao_do_botao_ridizado);
  return result;
}
