// Helpers of the feedback screens (not a script of the game): the
// controller's variables as the buttons reach them, the room, the link
// settings and the player id's text form.
#include "game/code/feedback/FeedbackScreens.h"

#include <cstdio>
#include <cstdlib>

#include "game/code/system/CodeValues.h"

namespace game_code {

namespace {

QJBuiltin s_quibbInstanceNumber("instance_number");
QJBuiltin s_quibbInstanceFind("instance_find");
QJBuiltin s_quibbVariableGet("variable_instance_get");
QJBuiltin s_quibbVariableSet("variable_instance_set");
QJBuiltinVariable s_quibbRoom("room");

// n is the instance's place in instance_find's order, counted from 0.
QJRValue QuibbControllerAt(CInstance* self, CInstance* other, int n) {
  QJRValue object(kQuibbControllerObject), index(n);
  return Call(s_quibbInstanceFind, self, other, {&object, &index});
}

int QuibbControllerCount(CInstance* self, CInstance* other) {
  QJRValue object(kQuibbControllerObject);
  return Call(s_quibbInstanceNumber, self, other, {&object}).asInt32();
}

}  // namespace

// Each accessor builds its variable on the first call and returns that same object afterwards, so
// code in other files can use it without depending on the order of static initialisation.
#define QUIBB_NAME(function, text)        \
  QuibbVariable& QuibbNames::function() { \
    static QuibbVariable variable(text);  \
    return variable;                      \
  }
QUIBB_NAME(Pagina, "pagina")
QUIBB_NAME(PaginaAlvo, "pagina_alvo")
QUIBB_NAME(FadeState, "fade_state")
QUIBB_NAME(BotaoSelecionado, "botao_selecionado")
QUIBB_NAME(MouseMoveu, "mouse_moveu")
QUIBB_NAME(AlturaLinha, "altura_linha")
QUIBB_NAME(PuxarTextos, "puxar_textos")
QUIBB_NAME(Tipo, "tipo")
QUIBB_NAME(Texto, "texto")
#undef QUIBB_NAME

QJRValue QuibbControllerGet(CInstance* self, CInstance* other, QuibbVariable& variable) {
  // Asked first because place 0 holds no instance when the count is 0.
  if (QuibbControllerCount(self, other) == 0)
    QJError("Unable to find instance for object index %d", static_cast<int>(kQuibbControllerObject));
  QJRValue controller = QuibbControllerAt(self, other, 0);
  QJRValue text(variable.text);
  return Call(s_quibbVariableGet, self, other, {&controller, &text});
}

// With no controller the loop doesn't run and the write is silently dropped, where the read raises
// an error.
void QuibbControllerSet(CInstance* self, CInstance* other, QuibbVariable& variable, const QJRValue& value) {
  const int count = QuibbControllerCount(self, other);
  QJRValue text(variable.text);
  QJRValue written(value);
  for (int i = 0; i < count; ++i) {
    QJRValue controller = QuibbControllerAt(self, other, i);
    Call(s_quibbVariableSet, self, other, {&controller, &text, &written});
  }
}

double QuibbRoom(CInstance* self) { return s_quibbRoom.Get(self).asReal(); }

// Rooms other than the introduction, not just the thanks screen, fall to play again.
double QuibbDefaultSelection(CInstance* self) {
  return QuibbRoom(self) == kQuibbIntroRoom ? kQuibbNext : kQuibbPlayAgain;
}

// Any type but kQuibbChat reads the documentation variable, so a caller has to pass one of the two
// link types. An unset variable makes getenv return null, which can't be turned into a
// std::string.
std::string QuibbLinkAddress(int tipo) {
  const char* variable = tipo == kQuibbChat ? kQuibbChatUrlVariable : kQuibbDocsUrlVariable;
  const char* given = std::getenv(variable);
  return given != nullptr ? given : "";
}

// The width in the format is a minimum: 42 gives "T_000000042", and the largest uint32_t,
// 4294967295, keeps its ten digits. With the closing zero that takes 11 of the 16 characters.
std::string PlayerIdOf(uint32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%09u", number);
  return std::string("T_") + digits;
}

}  // namespace game_code
