// obj_controle_tela_ridizado: the controller of the feedback introduction
// (room 9, three pages) and the thanks screen (every other room). Create
// makes the screen's buttons and loads the texts; Step reloads the texts (a
// language change shows on the next frame), moves the keyboard and pad
// selection, confirms it and runs the fade between pages or, on the thanks
// screen, into the battle. Draw is in ObjControleTelaRidizadoDraw.cpp.
#include <initializer_list>
#include <iterator>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Added to or taken from the alpha once per step: 33 steps make 0.99 and the 34th passes 1, so
// each half of a fade lasts about 34 steps.
constexpr double kTelaFadeSpeed = 0.03;
// TelaReleased passes these numbers to comando_check as they are, so renumbering them changes
// which input is asked for.
enum TelaCommand : int { kTelaLeft = 0, kTelaRight = 1, kTelaUp = 2, kTelaDown = 3, kTelaConfirm = 4 };
constexpr double kTelaReleased = 2;
// The objects of a play-through that the thanks screen clears: the two
// characters, cards, weapons, passive items, temporary effects, modifiers.
constexpr double kTelaLeftovers[] = {136, 137, 51, 23, 99, 89, 104};

QJBuiltin s_telaCreateLayer("instance_create_layer");
QJBuiltin s_telaDestroy("instance_destroy");
QJBuiltin s_telaRoomGoto("room_goto");
QJBuiltin s_telaStringHeight("string_height");
QJBuiltinVariable s_telaMouseX("mouse_x");
QJBuiltinVariable s_telaMouseY("mouse_y");

QJMemberName s_telaX("x");
QJMemberName s_telaY("y");
QJMemberName s_telaFadeAlpha("fade_alpha");
QJMemberName s_telaFadeSpeed("fade_speed");
QJMemberName s_telaMouseXPrev("mouse_x_prev");
QJMemberName s_telaMouseYPrev("mouse_y_prev");
QJMemberName s_telaCheck("comando_check");
QJMemberName s_telaAcao("acao_do_botao_ridizado");
QJMemberName s_telaTxt("txt");
QJMemberName s_telaPlayer("player_interacted");
QJMemberName s_telaClicou("ui_clicou_nesse_step");

// The texts in the order they load, and the two that are edited after.
struct TelaText {
  // The controller's variable that receives the text, and the key txt looks it up by.
  QJMemberName variable;
  const char* id;
};
// The position in this table matters: the two indices below pick out entries by number, so a text
// inserted before either of them means changing that index too.
TelaText s_telaTexts[] = {
    {QJMemberName("txt_t1_boas_vindas"), "TELA_QUIBB_1_BOAS_VINDAS"},
    {QJMemberName("txt_t1_titulo"), "TELA_QUIBB_1_TITULO"},
    {QJMemberName("txt_t2_titulo"), "TELA_QUIBB_2_TITULO"},
    {QJMemberName("txt_t3_titulo"), "TELA_QUIBB_3_TITULO"},
    {QJMemberName("txt_t1_antes"), "TELA_QUIBB_1_ANTES_COMECAR"},
    {QJMemberName("txt_t1_press_f"), "TELA_QUIBB_1_PRESSIONE_F"},
    {QJMemberName("txt_t1_compartilhar"), "TELA_QUIBB_1_COMPARTILHAR"},
    {QJMemberName("txt_t2_funciona"), "TELA_QUIBB_2_FUNCIONA"},
    {QJMemberName("txt_t2_mouse"), "CT_MOUSE"},
    {QJMemberName("txt_t2_toque"), "CT_TOQUE"},
    {QJMemberName("txt_t2_teclado"), "CT_TECLADO"},
    {QJMemberName("txt_t2_joystick"), "CT_JOYSTICK"},
    {QJMemberName("txt_t2_termos"), "TELA_QUIBB_2_TERMOS"},
    {QJMemberName("txt_t2_agradecimento"), "TELA_QUIBB_2_AGRADECIMENTO"},
    {QJMemberName("txt_t3_saber"), "TELA_QUIBB_3_SABER"},
    {QJMemberName("txt_t3_entender"), "TELA_QUIBB_3_ENTENDER"},
    {QJMemberName("txt_t3_dia_noite"), "TELA_QUIBB_3_DIA_E_NOITE"},
    {QJMemberName("txt_fim_titulo"), "TELA_QUIBB_FIM_TITULO"},
    {QJMemberName("txt_fim_agradecimento"), "TELA_QUIBB_FIM_AGRADECIMENTO"},
    {QJMemberName("txt_fim_build"), "TELA_QUIBB_FIM_FINAL_BUILD"},
    {QJMemberName("txt_fim_discord"), "TELA_QUIBB_FIM_DISCORD"},
    {QJMemberName("txt_fim_respondeu"), "TELA_QUIBB_FIM_RESPONDEU"},
    {QJMemberName("txt_fim_entendeu"), "TELA_QUIBB_FIM_ENTENDEU"},
    {QJMemberName("txt_fim_ate_proxima"), "TELA_QUIBB_FIM_ATE_PROXIMA"},
};
constexpr int kTelaBoasVindas = 0;
// Counted from 0, this is the txt_fim_discord entry.
constexpr int kTelaFimDiscord = 20;

QJBuiltin s_telaReplaceAll("string_replace_all");

// puxar_textos, bound to the controller: every text from the table of the
// current language; "{#}" becomes 1 in the welcome and the chat icon's gap
// in the chat invite.
RValue& TelaLoadTexts(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_controle_tela_ridizado puxar_textos", 1);
  for (int i = 0; i < static_cast<int>(std::size(s_telaTexts)); ++i) {
    QJRValue id(s_telaTexts[i].id);
    QJRValue text = CallGlobal(self, other, s_telaTxt, {&id});
    if (i == kTelaBoasVindas || i == kTelaFimDiscord) {
      QJRValue mark("{#}"), with(i == kTelaBoasVindas ? "1" : "     ");
      // The replacement must come before the store, since the variables are overwritten on every
      // load and would otherwise show the raw mark again.
      text = Call(s_telaReplaceAll, self, other, {&text, &mark, &with});
    }
    QJMemberSet(AsObject(self), s_telaTexts[i].variable.Id(), text);
  }
  return ReturnUndefined(result);
}

// Goes through the method stored in the instance, so Create has to store it before the first call.
void TelaCallTextLoader(CInstance* self, CInstance* other) {
  QJRValue loader = QJMemberGet(AsObject(self), QuibbNames::PuxarTextos().Id());
  QJRValue ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &loader, nullptr);
}

void TelaSet(CInstance* self, QuibbVariable& variable, const QJRValue& value) {
  QJMemberSet(AsObject(self), variable.Id(), value);
}
void TelaSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
QJRValue TelaGet(CInstance* self, QuibbVariable& variable) {
  return QJMemberGet(AsObject(self), variable.Id());
}
double TelaReal(CInstance* self, QuibbVariable& variable) { return TelaGet(self, variable).asReal(); }
double TelaReal(CInstance* self, QJMemberName& name) {
  return QJMemberGet(AsObject(self), name.Id()).asReal();
}

// The type travels in the struct given to the creation call, so that the button's Create already
// finds it: that event chooses the sprite by type, and setting the type afterwards would be too
// late for it.
void TelaButton(CInstance* self, CInstance* other, double x, double y, int tipo) {
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, QuibbNames::Tipo().Id(), QJRValue(tipo));
  QJRValue atX(x), atY(y), layer("UI"), object(kQuibbButtonObject);
  Call(s_telaCreateLayer, self, other, {&atX, &atY, &layer, &object, &values});
}

// Whether the acting player released the command in this step.
bool TelaReleased(CInstance* self, CInstance* other, TelaCommand command) {
  QJRValue player = Global(s_telaPlayer), which(static_cast<double>(command)), mode(kTelaReleased);
  return CallGlobal(self, other, s_telaCheck, {&player, &which, &mode}).asBool();
}

bool TelaIs(double value, std::initializer_list<double> any) {
  for (const double candidate : any)
    if (Equal(QJRValue(value), QJRValue(candidate))) return true;
  return false;
}

// Left and right: between back and next or play (never off page 0's next),
// and between the two languages.
double TelaHorizontal(double selected, double page) {
  if (TelaIs(selected, {kQuibbNext, kQuibbPlay})) return TelaIs(page, {0}) ? selected : double(kQuibbBack);
  if (TelaIs(selected, {kQuibbBack})) return TelaIs(page, {2}) ? double(kQuibbPlay) : double(kQuibbNext);
  if (TelaIs(selected, {kQuibbPortuguese})) return kQuibbEnglish;
  if (TelaIs(selected, {kQuibbEnglish})) return kQuibbPortuguese;
  return selected;
}

// Up and down: from the page buttons to the languages (page 0) or the link
// (page 1), and back to the page's forward button.
double TelaVertical(double selected, double page) {
  if (TelaIs(selected, {kQuibbNext, kQuibbBack, kQuibbPlay})) {
    if (TelaIs(page, {0})) return kQuibbPortuguese;
    if (TelaIs(page, {1})) return kQuibbDocs;
    return selected;
  }
  if (TelaIs(selected, {kQuibbDocs})) return TelaIs(page, {2}) ? double(kQuibbPlay) : double(kQuibbNext);
  if (TelaIs(selected, {kQuibbPortuguese, kQuibbEnglish})) return kQuibbNext;
  return selected;
}

// The thanks screen's cycle: up goes chat, feedback, play again and round;
// down the other way.
double TelaThanksCycle(double selected, bool up, bool down) {
  static constexpr double kCycle[] = {kQuibbChat, kQuibbFeedback, kQuibbPlayAgain};
  const auto turn = [&selected](int by) {
    for (int i = 0; i < 3; ++i) {
      if (!TelaIs(selected, {kCycle[i]})) continue;
      // Adding 3 keeps the index from going negative: down from chat gives (0 - 1 + 3) % 3 = 2,
      // play again. The return is needed because the new selection would otherwise match a later
      // entry and be turned again.
      selected = kCycle[(i + by + 3) % 3];
      return;
    }
  };
  if (up) turn(1);
  if (down) turn(-1);
  return selected;
}

// One step of the fade. State 1 raises the alpha to 1, makes the change and passes to state 2,
// which lowers it to 0 and returns to state 0, where nothing happens. The state is read once at
// the start, so the way down begins a step after the change.
void TelaFade(CInstance* self, CInstance* other) {
  const double state = TelaReal(self, QuibbNames::FadeState());
  double alpha = TelaReal(self, s_telaFadeAlpha);
  const double speed = TelaReal(self, s_telaFadeSpeed);
  if (state == 1) {
    alpha += speed;
    TelaSet(self, s_telaFadeAlpha, QJRValue(alpha));
    if (alpha < 1) return;
    // The last addition usually overshoots, as 0.99 + 0.03 = 1.02 does, so the alpha is set back
    // to exactly 1 before the way down.
    TelaSet(self, s_telaFadeAlpha, QJRValue(1.0));
    // The page changes only at full alpha, never during the rise.
    const QJRValue target = TelaGet(self, QuibbNames::PaginaAlvo());
    TelaSet(self, QuibbNames::Pagina(), target);
    // The buttons on show differ by page: next is hidden on page 2 and back on page 0, so the old
    // selection could point at a hidden button. Page 1 shows both and keeps the selection it is
    // given.
    if (Equal(target, QJRValue(2.0)))
      TelaSet(self, QuibbNames::BotaoSelecionado(), QJRValue(2.0));
    else if (Equal(target, QJRValue(0.0)))
      TelaSet(self, QuibbNames::BotaoSelecionado(), QJRValue(0.0));
    if (QuibbRoom(self) == kQuibbThanksRoom) {
      // On the thanks screen the target is a room number rather than a page, so whatever starts
      // the fade there must store the room in PaginaAlvo.
      QJRValue room(target);
      Call(s_telaRoomGoto, self, other, {&room});
    }
    TelaSet(self, QuibbNames::FadeState(), QJRValue(2.0));
  } else if (state == 2) {
    alpha -= speed;
    TelaSet(self, s_telaFadeAlpha, QJRValue(alpha));
    if (alpha > 0) return;
    TelaSet(self, s_telaFadeAlpha, QJRValue(0.0));
    TelaSet(self, QuibbNames::FadeState(), QJRValue(0.0));
  }
}

}  // namespace

// Sets the fade and page to rest, creates the buttons for the room, then prepares the pointer,
// line height and texts that Step and the drawing rely on.
void kzl_Object_obj_controle_tela_ridizado_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_ridizado_Create_0", 1);
  TelaSet(self, QuibbNames::Pagina(), QJRValue(0.0));
  TelaSet(self, s_telaFadeAlpha, QJRValue(0.0));
  TelaSet(self, s_telaFadeSpeed, QJRValue(kTelaFadeSpeed));
  TelaSet(self, QuibbNames::FadeState(), QJRValue(0.0));
  // The target starts equal to the page, so it holds a valid page before a fade has been asked
  // for.
  TelaSet(self, QuibbNames::PaginaAlvo(), TelaGet(self, QuibbNames::Pagina()));
  frame.Line(2);
  if (QuibbRoom(self) == kQuibbIntroRoom) {
    TelaSet(self, QuibbNames::BotaoSelecionado(), QJRValue(0.0));
    TelaButton(self, other, 2272, 1728, kQuibbNext);
    TelaButton(self, other, 480, 1728, kQuibbBack);
    // Shares its place with next. Each button shows or hides itself by page, and next and play are
    // not shown on the same one.
    TelaButton(self, other, 2272, 1728, kQuibbPlay);
    TelaButton(self, other, 2848, 704, kQuibbPortuguese);
    TelaButton(self, other, 2624, 704, kQuibbEnglish);
  } else {
    frame.Line(3);
    // This place is only provisional, since the feedback button moves itself to the top of the
    // view each time it draws.
    TelaButton(self, other, TelaReal(self, s_telaX), TelaReal(self, s_telaY), kQuibbFeedback);
    TelaButton(self, other, 2272, 1728, kQuibbPlayAgain);
    TelaSet(self, QuibbNames::BotaoSelecionado(), QJRValue(3.0));
    for (const double object : kTelaLeftovers) {
      QJRValue every(object);
      // Given an object number rather than an instance, the call destroys all instances of that
      // object in the room.
      Call(s_telaDestroy, self, other, {&every});
    }
  }
  frame.Line(4);
  // Starting from the current pointer position keeps the first Step from seeing a movement that
  // did not happen and giving the selection to whatever lies under a resting pointer.
  TelaSet(self, s_telaMouseXPrev, s_telaMouseX.Get(self));
  TelaSet(self, s_telaMouseYPrev, s_telaMouseY.Get(self));
  TelaSet(self, QuibbNames::MouseMoveu(), QJRValue(false));
  QJRValue bar("|");
  // The height of one line plus 10 of spacing, so a 40 high bar gives 50. The text links use it as
  // their line separation both to measure and to draw.
  TelaSet(self, QuibbNames::AlturaLinha(),
          QJRValue(Call(s_telaStringHeight, self, other, {&bar}).asReal() + 10));
  frame.Line(6);
  QJRValue loader;
  QJSetScriptRef(&loader, TelaLoadTexts, AsObject(self));
  TelaSet(self, QuibbNames::PuxarTextos(), loader);
  // Loads once right away so that the text variables exist before anything reads them.
  TelaCallTextLoader(self, other);
}

// The order carries meaning: the pointer flag is refreshed before the links draw, the moves claim
// the input before confirm looks at it, and the fade comes last.
void kzl_Object_obj_controle_tela_ridizado_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_ridizado_Step_0", 1);
  TelaCallTextLoader(self, other);
  frame.Line(2);
  const QJRValue mouseX = s_telaMouseX.Get(self), mouseY = s_telaMouseY.Get(self);
  const bool moved = !Equal(mouseX, QJMemberGet(AsObject(self), s_telaMouseXPrev.Id())) ||
                     !Equal(mouseY, QJMemberGet(AsObject(self), s_telaMouseYPrev.Id()));
  // Written in every step, also when false, so that one movement does not count for longer than
  // its own step.
  TelaSet(self, QuibbNames::MouseMoveu(), QJRValue(moved));
  if (moved) {
    TelaSet(self, s_telaMouseXPrev, mouseX);
    TelaSet(self, s_telaMouseYPrev, mouseY);
  }
  // Right and up move even when another element took this step's input;
  // left and down, like confirm, only when none did.
  frame.Line(3);
  // Read once, before the fade can change it, so both moves in this step work with the same page.
  const double page = TelaReal(self, QuibbNames::Pagina());
  // Read from the global at each use, not stored, because a claim made by one block below must be
  // seen by the next.
  auto claimed = [] { return Global(s_telaClicou).asBool(); };
  auto claim = [] { SetGlobal(s_telaClicou, QJRValue(true)); };
  auto select = [&](double selection) { TelaSet(self, QuibbNames::BotaoSelecionado(), QJRValue(selection)); };
  auto selected = [&] { return TelaReal(self, QuibbNames::BotaoSelecionado()); };
  if (TelaReleased(self, other, kTelaRight) || (TelaReleased(self, other, kTelaLeft) && !claimed())) {
    // Claiming here makes a down or confirm released in the same step fail its test, so the button
    // just reached is not pressed at once.
    claim();
    select(TelaHorizontal(selected(), page));
  }
  frame.Line(4);
  // Both are kept because the thanks screen's cycle needs to know which of the two was released.
  const bool up = TelaReleased(self, other, kTelaUp);
  const bool down = TelaReleased(self, other, kTelaDown);
  if (up || (down && !claimed())) {
    claim();
    select(TelaVertical(selected(), page));
  }
  // Runs after TelaVertical, which leaves chat, feedback and play again alone; if it moved any of
  // them, one key would move the selection twice.
  if (QuibbRoom(self) == kQuibbThanksRoom) select(TelaThanksCycle(selected(), up, down));
  frame.Line(6);
  if (TelaReleased(self, other, kTelaConfirm) && !claimed()) {
    claim();
    QJRValue button = TelaGet(self, QuibbNames::BotaoSelecionado());
    // The handler receives the button's type, the same value a tap or a link click passes, so all
    // three ways of pressing a button lead to one place.
    CallGlobal(self, other, s_telaAcao, {&button});
  }
  frame.Line(7);
  // Coming after confirm, this takes the first step of a fade in the same step if the action has
  // set the state to 1.
  TelaFade(self, other);
}
