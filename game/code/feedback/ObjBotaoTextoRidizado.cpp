// obj_botao_texto_ridizado: a paragraph that acts as a link on the feedback
// screens (the documentation on the introduction's second page, the chat
// invite on the thanks screen). Its hit area is the text's rectangle: the
// pointer moving onto it selects it, moving off gives the selection back to
// the screen's default, and a click acts only on the selected link.
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kLinkCommandClick = 5;
constexpr double kLinkPressed = 1;

QJBuiltin s_linkInherited("event_inherited");
QJBuiltin s_linkSetColour("draw_set_colour");
QJBuiltin s_linkWidthExt("string_width_ext");
QJBuiltin s_linkHeightExt("string_height_ext");
QJBuiltin s_linkInRectangle("point_in_rectangle");
QJBuiltinVariable s_linkMouseX("mouse_x");
QJBuiltinVariable s_linkMouseY("mouse_y");

QJMemberName s_linkX("x"), s_linkY("y");
QJMemberName s_linkSetText("draw_set_text");
QJMemberName s_linkSelected("draw_text_ext_transformed_selected");
QJMemberName s_linkOutlined("draw_text_ext_transformed_with_outline");
QJMemberName s_linkCheck("comando_check");
QJMemberName s_linkPlayer("player_interacted");
QJMemberName s_linkAcao("acao_do_botao_ridizado");

// Hover and click both test through here with the rectangle Draw measured, so the two cannot
// disagree about where the link is. The pointer is read afresh at each call.
bool LinkPointerIn(CInstance* self, CInstance* other, double left, double top, double right, double bottom) {
  QJRValue px = s_linkMouseX.Get(self), py = s_linkMouseY.Get(self), l(left), t(top), r(right), b(bottom);
  return Call(s_linkInRectangle, self, other, {&px, &py, &l, &t, &r, &b}).asBool();
}

}  // namespace

void kzl_Object_obj_botao_texto_ridizado_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_texto_ridizado_PreCreate_0", 1);
  QJRValue ignored;
  s_linkInherited.Call(self, other, ignored, {});
  // Set after the inherited event so that this type replaces whatever value that event may have
  // left.
  QJMemberSet(AsObject(self), QuibbNames::Tipo().Id(), QJRValue(static_cast<double>(kQuibbDocs)));
}

void kzl_Object_obj_botao_texto_ridizado_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_texto_ridizado_Create_0", 1);
  QJRValue sprite(kQuibbButtonSprite), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}

// Measures the text, lets the pointer change the selection, draws, then handles the click. The
// order matters: the hit area needs the measured size, and the drawing needs the selection the
// hover has just settled. Since text and size are read again on each draw, the rectangle follows a
// change of language.
void kzl_Object_obj_botao_texto_ridizado_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_texto_ridizado_Draw_0", 1);
  QJRValue font(kQuibbBodyFont), left(0.0), top(0.0);
  // The width and height calls below measure in the current font, so the body font has to be set
  // before them.
  CallGlobal(self, other, s_linkSetText, {&font, &left, &top});
  QJRValue highlight(kQuibbHighlight);
  Call(s_linkSetColour, self, other, {&highlight});
  frame.Line(2);
  QJObjectBase* instance = AsObject(self);
  QJRValue text = QJMemberGet(instance, QuibbNames::Texto().Id());
  // The wrap width is given in unscaled text units, because the drawing scales the text
  // afterwards. With a wrap of 1000 and a scale of 0.5, lines would break at 2000 units and cover
  // 1000 on screen.
  QJRValue sep = QuibbControllerGet(self, other, QuibbNames::AlturaLinha()),
           wrap(kQuibbWrap / kQuibbTextScale);
  // Scaled back to the size the text has on screen, which is what the pointer is compared with.
  const double w = Call(s_linkWidthExt, self, other, {&text, &sep, &wrap}).asReal() * kQuibbTextScale;
  const double h = Call(s_linkHeightExt, self, other, {&text, &sep, &wrap}).asReal() * kQuibbTextScale;
  const double x = QJMemberGet(instance, s_linkX.Id()).asReal();
  // The raised y serves both the drawing and the hit area; changing it for one alone would shift
  // the text away from its rectangle.
  const double y = QJMemberGet(instance, s_linkY.Id()).asReal() - kQuibbLinkRaise;
  frame.Line(4);
  const QJRValue tipo = QJMemberGet(instance, QuibbNames::Tipo().Id());
  // The controller's Step sets this flag only for a step in which the pointer moved. Without the
  // test, a pointer resting on the link would take the selection back on each draw and the
  // keyboard could not leave it.
  if (QuibbControllerGet(self, other, QuibbNames::MouseMoveu()).asBool()) {
    if (LinkPointerIn(self, other, x, y, x + w, y + h)) {
      QuibbControllerSet(self, other, QuibbNames::BotaoSelecionado(), tipo);
    } else if (Equal(QuibbControllerGet(self, other, QuibbNames::BotaoSelecionado()), tipo)) {
      // Leaving the link hands the selection to a button the screen has;
      // another button's selection stays.
      QuibbControllerSet(self, other, QuibbNames::BotaoSelecionado(), QJRValue(QuibbDefaultSelection(self)));
    }
  }
  frame.Line(5);
  QJRValue atX(x), atY(y), scale(kQuibbTextScale), angle(0.0), outline(kQuibbInk);
  // Read again rather than remembered, so a link the pointer has just entered is drawn as selected
  // in the same frame.
  if (Equal(tipo, QuibbControllerGet(self, other, QuibbNames::BotaoSelecionado()))) {
    CallGlobal(self, other, s_linkSelected,
               {&atX, &atY, &text, &sep, &wrap, &scale, &scale, &angle, &outline});
    QJRValue player = Global(s_linkPlayer), click(kLinkCommandClick), pressed(kLinkPressed);
    // The keyboard can select the link while the pointer is elsewhere, so being selected is not
    // enough: the click must also fall inside the rectangle. Confirming by key goes through the
    // controller's Step instead.
    if (CallGlobal(self, other, s_linkCheck, {&player, &click, &pressed}).asBool() &&
        LinkPointerIn(self, other, x, y, x + w, y + h)) {
      QuibbControllerSet(self, other, QuibbNames::BotaoSelecionado(), tipo);
      QJRValue selected = QuibbControllerGet(self, other, QuibbNames::BotaoSelecionado());
      CallGlobal(self, other, s_linkAcao, {&selected});
    }
  } else {
    // Takes the same arguments as the selected drawing, so place, wrapping and scale stay equal
    // when the selection changes.
    CallGlobal(self, other, s_linkOutlined,
               {&atX, &atY, &text, &sep, &wrap, &scale, &scale, &angle, &outline});
  }
}
