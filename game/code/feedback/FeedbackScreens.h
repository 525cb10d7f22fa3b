// What the feedback screens' controller, their two button objects and the
// button action share (not a script of the game): the rooms, objects and
// colours they name, the controller's variables as the buttons reach them
// (a read takes the first controller, a write sets every one), the link
// addresses' settings and the player id's text form.
#pragma once

#include <cstdint>
#include <string>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr double kQuibbIntroRoom = 9;
inline constexpr double kQuibbThanksRoom = 10;
inline constexpr double kQuibbBattleRoom = 3;

inline constexpr double kQuibbControllerObject = 70;
inline constexpr double kQuibbButtonObject = 38;
inline constexpr double kQuibbTextButtonObject = 40;

inline constexpr double kQuibbInk = 987415;         // #17110f, texts, outlines and the overlay
inline constexpr double kQuibbHighlight = 4233445;  // #e59840, links and the selection outline
inline constexpr double kQuibbWhite = 16777215;
inline constexpr double kQuibbBodyFont = 3;
inline constexpr double kQuibbTitleFont = 4;
inline constexpr double kQuibbButtonSprite = 665;
inline constexpr double kQuibbTextScale = 0.65;
inline constexpr double kQuibbWrap = 2300;      // on screen; the draw calls divide it by the scale
inline constexpr double kQuibbLinkRaise = 100;  // a link's text sits this far above its row

// The button types and what they do (acao_do_botao_ridizado).
enum QuibbButton : int {
  kQuibbNext = 0,
  kQuibbBack = 1,
  kQuibbPlay = 2,
  kQuibbChat = 3,
  kQuibbDocs = 4,
  kQuibbFeedback = 5,
  kQuibbPlayAgain = 6,
  kQuibbPortuguese = 7,
  kQuibbEnglish = 8,
};

// A variable by its text (for variable_instance_get and _set) and its id.
struct QuibbVariable {
  explicit QuibbVariable(const char* variable) : text(variable), name(variable) {}
  const char* text;
  QJMemberName name;
  int Id() { return name.Id(); }
};

// The controller's variables the buttons read and write, and the buttons' own.
struct QuibbNames {
  static QuibbVariable& Pagina();
  static QuibbVariable& PaginaAlvo();
  static QuibbVariable& FadeState();
  static QuibbVariable& BotaoSelecionado();
  static QuibbVariable& MouseMoveu();
  static QuibbVariable& AlturaLinha();
  static QuibbVariable& PuxarTextos();
  static QuibbVariable& Tipo();
  static QuibbVariable& Texto();
};

// The first controller's variable; a script error when no controller exists,
// as reading through an object with no instance is.
QJRValue QuibbControllerGet(CInstance* self, CInstance* other, QuibbVariable& variable);
// Sets the variable on every controller.
void QuibbControllerSet(CInstance* self, CInstance* other, QuibbVariable& variable, const QJRValue& value);

// The current room, as the built-in variable `room` reads it.
double QuibbRoom(CInstance* self);

// The selection a screen falls back to when the pointer leaves a link: next
// page on the introduction, play again on the thanks screen.
double QuibbDefaultSelection(CInstance* self);

// The environment variables that hold the community chat invite (type 3)
// and the documentation page (type 4); "" when unset.
inline constexpr char kQuibbChatUrlVariable[] = "RUNNER_FEEDBACK_CHAT_URL";
inline constexpr char kQuibbDocsUrlVariable[] = "RUNNER_FEEDBACK_DOCS_URL";
std::string QuibbLinkAddress(int tipo);

// "T_" and the number in nine digits, leading zeros included; numbers past
// nine digits keep all their digits.
std::string PlayerIdOf(uint32_t number);

}  // namespace game_code
