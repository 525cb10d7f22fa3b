// obj_botao_ridizado: a sprite button of the feedback screens with a
// centred label. Its type (tipo) says what it does; on the introduction the
// page decides which buttons show, and a hidden one waits at (-1000, -1000),
// out of the pointer's reach. Hovering selects it; a tap by the player who
// owns the pointer selects and acts.
#include <algorithm>
#include <cmath>
#include <utility>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBotaoHidden = -1000;
constexpr double kBotaoFeedbackSprite = 339;
constexpr double kBotaoLanguageSprite = 170;
// A label is shrunk to fit a box of at most this size, centred on the
// button, and never more than this share of the button's own size.
constexpr double kBotaoLabelWidth = 410, kBotaoLabelHeight = 90;
constexpr double kBotaoLabelWidthShare = 0.8, kBotaoLabelHeightShare = 0.6;

QJBuiltin s_botaoInherited("event_inherited");
QJBuiltin s_botaoSetFont("draw_set_font");
QJBuiltin s_botaoSetValign("draw_set_valign");
QJBuiltin s_botaoSetHalign("draw_set_halign");
QJBuiltin s_botaoSetColour("draw_set_colour");
QJBuiltin s_botaoDrawSelf("draw_self");

QJMemberName s_botaoX("x"), s_botaoY("y"), s_botaoXstart("xstart"), s_botaoYstart("ystart");
QJMemberName s_botaoSpriteIndex("sprite_index");
QJMemberName s_botaoSpriteWidth("sprite_width"), s_botaoSpriteHeight("sprite_height"),
    s_botaoSpriteXOffset("sprite_xoffset"), s_botaoSpriteYOffset("sprite_yoffset");
QJMemberName s_botaoCamX("cam_x"), s_botaoCamY("cam_y"), s_botaoXMeio("xMEIO"), s_botaoYMeio("yMEIO");
QJMemberName s_botaoPlayer("player_interacted");
QJMemberName s_botaoClicked("comando_player_clicked");
QJMemberName s_botaoAcao("acao_do_botao_ridizado");
QJMemberName s_botaoTxt("txt");
QJMemberName s_botaoStretched("draw_text_stretched");
QJMemberName s_botaoSelfSelected("draw_self_selected");
QJMemberName s_botaoSeguir("txt_seguir"), s_botaoVoltar("txt_voltar"), s_botaoJogar("txt_jogar"),
    s_botaoJogarNovamente("txt_jogar_novamente");

double BotaoTipo(CInstance* self) { return QJMemberGet(AsObject(self), QuibbNames::Tipo().Id()).asReal(); }
bool BotaoIs(CInstance* self, double tipo) {
  return Equal(QJMemberGet(AsObject(self), QuibbNames::Tipo().Id()), QJRValue(tipo));
}
void BotaoSetReal(CInstance* self, QJMemberName& name, double value) {
  QJMemberSet(AsObject(self), name.Id(), QJRValue(value));
}

// puxar_textos, bound to the button: the four labels in the current language.
RValue& BotaoLoadLabels(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_botao_ridizado puxar_textos", 1);
  const std::pair<QJMemberName*, const char*> labels[] = {{&s_botaoSeguir, "BT_SEGUIR"},
                                                          {&s_botaoVoltar, "BT_VOLTAR"},
                                                          {&s_botaoJogar, "BT_JOGAR"},
                                                          {&s_botaoJogarNovamente, "BT_JOGAR_NOVAMENTE"}};
  for (const auto& [variable, id] : labels) {
    QJRValue key(id);
    QJMemberSet(AsObject(self), variable->Id(), CallGlobal(self, other, s_botaoTxt, {&key}));
  }
  return ReturnUndefined(result);
}

void BotaoSet(QJBuiltin& setter, CInstance* self, CInstance* other, double value) {
  QJRValue argument(value);
  Call(setter, self, other, {&argument});
}

// Shown at its creation place or hidden, by the introduction's page.
void BotaoPlace(CInstance* self, CInstance* other) {
  const QJRValue page = QuibbControllerGet(self, other, QuibbNames::Pagina());
  const int tipo = static_cast<int>(BotaoTipo(self));
  bool shown = false;
  if (Equal(page, QJRValue(0.0)))
    shown = tipo == kQuibbNext || tipo == kQuibbPortuguese || tipo == kQuibbEnglish;
  else if (Equal(page, QJRValue(1.0)))
    shown = tipo == kQuibbNext || tipo == kQuibbBack;
  else if (Equal(page, QJRValue(2.0)))
    shown = tipo == kQuibbBack || tipo == kQuibbPlay;
  else
    return;
  const bool paged = tipo == kQuibbNext || tipo == kQuibbBack || tipo == kQuibbPlay ||
                     tipo == kQuibbPortuguese || tipo == kQuibbEnglish;
  if (!paged || !BotaoIs(self, tipo)) return;  // types 5 and 6 (and fractions) stay where they are
  QJObjectBase* instance = AsObject(self);
  QJMemberSet(instance, s_botaoX.Id(),
              shown ? QJMemberGet(instance, s_botaoXstart.Id()) : QJRValue(kBotaoHidden));
  QJMemberSet(instance, s_botaoY.Id(),
              shown ? QJMemberGet(instance, s_botaoYstart.Id()) : QJRValue(kBotaoHidden));
}

// The label at the centre of the button as it is drawn (its sprite's box at
// the instance's place and scale, whatever the art's origin), shrunk to fit
// inside it.
void BotaoLabel(CInstance* self, CInstance* other, QJRValue text) {
  QJObjectBase* instance = AsObject(self);
  const auto measure = [&](QJMemberName& name) { return QJMemberGet(instance, name.Id()).asReal(); };
  const double w = measure(s_botaoSpriteWidth), h = measure(s_botaoSpriteHeight);
  QJRValue atX(measure(s_botaoX) - measure(s_botaoSpriteXOffset) + w / 2),
      atY(measure(s_botaoY) - measure(s_botaoSpriteYOffset) + h / 2);
  QJRValue width(std::min(kBotaoLabelWidth, std::abs(w) * kBotaoLabelWidthShare)),
      height(std::min(kBotaoLabelHeight, std::abs(h) * kBotaoLabelHeightShare));
  CallGlobal(self, other, s_botaoStretched, {&atX, &atY, &text, &width, &height});
}

void BotaoSelectAndAct(CInstance* self, CInstance* other) {
  QuibbControllerSet(self, other, QuibbNames::BotaoSelecionado(),
                     QJMemberGet(AsObject(self), QuibbNames::Tipo().Id()));
  QJRValue selected = QuibbControllerGet(self, other, QuibbNames::BotaoSelecionado());
  CallGlobal(self, other, s_botaoAcao, {&selected});
}

}  // namespace

void kzl_Object_obj_botao_ridizado_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_ridizado_PreCreate_0", 1);
  QJRValue ignored;
  s_botaoInherited.Call(self, other, ignored, {});
  BotaoSetReal(self, QuibbNames::Tipo().name, kQuibbNext);
}

void kzl_Object_obj_botao_ridizado_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_ridizado_Create_0", 1);
  QJRValue sprite(kQuibbButtonSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  frame.Line(2);
  QJRValue loader;
  QJSetScriptRef(&loader, BotaoLoadLabels, AsObject(self));
  QJMemberSet(AsObject(self), QuibbNames::PuxarTextos().Id(), loader);
  if (BotaoIs(self, kQuibbFeedback)) BotaoSetReal(self, s_botaoSpriteIndex, kBotaoFeedbackSprite);
  if (BotaoIs(self, kQuibbPortuguese) || BotaoIs(self, kQuibbEnglish))
    BotaoSetReal(self, s_botaoSpriteIndex, kBotaoLanguageSprite);
}

// Mouse Enter.
void kzl_Object_obj_botao_ridizado_Mouse_10(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_ridizado_Mouse_10", 1);
  QuibbControllerSet(self, other, QuibbNames::BotaoSelecionado(),
                     QJMemberGet(AsObject(self), QuibbNames::Tipo().Id()));
}

// Tap: only the player whose device owns the pointer presses the button.
void kzl_Object_obj_botao_ridizado_Gesture_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_ridizado_Gesture_0", 1);
  const QJRValue clicker = CallGlobal(self, other, s_botaoClicked);
  if (!Equal(Global(s_botaoPlayer), clicker)) return;
  BotaoSelectAndAct(self, other);
}

void kzl_Object_obj_botao_ridizado_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_ridizado_Draw_0", 1);
  QJRValue loader = QJMemberGet(AsObject(self), QuibbNames::PuxarTextos().Id()), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &loader, nullptr);
  BotaoSet(s_botaoSetFont, self, other, kQuibbTitleFont);
  BotaoSet(s_botaoSetValign, self, other, 1);
  BotaoSet(s_botaoSetHalign, self, other, 1);
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  frame.Line(4);
  QJObjectBase* instance = AsObject(self);
  if (!BotaoIs(self, kQuibbChat) && !BotaoIs(self, kQuibbDocs)) {
    BotaoPlace(self, other);
    // The feedback button keeps to the top of the view, 200 left of its right edge.
    if (BotaoIs(self, kQuibbFeedback)) {
      BotaoSetReal(self, s_botaoX, Global(s_botaoCamX).asReal() + Global(s_botaoXMeio).asReal() - 200);
      BotaoSetReal(self, s_botaoY, Global(s_botaoCamY).asReal() - Global(s_botaoYMeio).asReal());
    }
    if (Equal(QJMemberGet(instance, QuibbNames::Tipo().Id()),
              QuibbControllerGet(self, other, QuibbNames::BotaoSelecionado()))) {
      QJRValue colour(kQuibbHighlight), narrowest(13.0), widest(25.0), copies(32.0);
      CallGlobal(self, other, s_botaoSelfSelected, {&colour, &narrowest, &widest, &copies});
    } else {
      s_botaoDrawSelf.Call(self, other, ignored, {});
    }
  }
  frame.Line(5);
  BotaoSet(s_botaoSetColour, self, other, kQuibbInk);
  const std::pair<int, QJRValue> labels[] = {
      {kQuibbNext, QJMemberGet(instance, s_botaoSeguir.Id())},
      {kQuibbBack, QJMemberGet(instance, s_botaoVoltar.Id())},
      {kQuibbPlay, QJMemberGet(instance, s_botaoJogar.Id())},
      {kQuibbPlayAgain, QJMemberGet(instance, s_botaoJogarNovamente.Id())},
      {kQuibbChat, QJRValue("DISCORD")},
  };
  for (const auto& [tipo, text] : labels)
    if (BotaoIs(self, tipo)) BotaoLabel(self, other, text);
  if (BotaoIs(self, kQuibbPortuguese)) BotaoLabel(self, other, QJRValue("PT"));
  if (BotaoIs(self, kQuibbEnglish)) BotaoLabel(self, other, QJRValue("EN"));
}
