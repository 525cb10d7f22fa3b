// obj_botao_tela_inicial: a title-screen button, start game (`tipo` 1, the
// default) or settings (2, given by the placed instance's creation code).
// The pointer resting over it gives it the focus, drawn as a pulsing
// outline; a tap acts at once. The settings button keeps to the view's top
// edge, 400 pixels left of its right edge.
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/TitleScreen.h"
#include "game/code/presentation/TitleScreenRules.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

QJBuiltin s_botaoEventInherited("event_inherited");
QJBuiltin s_botaoDrawSelf("draw_self");
QJBuiltin s_botaoPointInRectangle("point_in_rectangle");
QJBuiltin s_botaoSpriteWidth("sprite_get_width");
QJBuiltin s_botaoSpriteHeight("sprite_get_height");
QJBuiltin s_botaoBboxLeft("sprite_get_bbox_left");
QJBuiltin s_botaoBboxRight("sprite_get_bbox_right");
QJBuiltin s_botaoBboxTop("sprite_get_bbox_top");
QJBuiltin s_botaoBboxBottom("sprite_get_bbox_bottom");
QJBuiltinVariable s_botaoMouseX("mouse_x");
QJBuiltinVariable s_botaoMouseY("mouse_y");

// These names are used in three ways: x, y, the sprite fields and spr_normal belong to the button
// instance, cam_x to yMEIO are globals, and texture_size_init, the draw names, txt and
// acao_do_botao_tela_inicial are called as global functions.
QJMemberName s_botaoSprNormal("spr_normal");
QJMemberName s_botaoX("x");
QJMemberName s_botaoY("y");
QJMemberName s_botaoSpriteIndex("sprite_index");
QJMemberName s_botaoSpriteWidthMember("sprite_width");
QJMemberName s_botaoSpriteHeightMember("sprite_height");
QJMemberName s_botaoCamX("cam_x");
QJMemberName s_botaoCamY("cam_y");
QJMemberName s_botaoXMeio("xMEIO");
QJMemberName s_botaoYMeio("yMEIO");
QJMemberName s_botaoTextureSizeInit("texture_size_init");
QJMemberName s_botaoDrawSelfSelected("draw_self_selected");
QJMemberName s_botaoDrawSetText("draw_set_text");
QJMemberName s_botaoDrawTextStretched("draw_text_stretched_with_outline");
QJMemberName s_botaoTxt("txt");
QJMemberName s_botaoAcao("acao_do_botao_tela_inicial");

constexpr double kBotaoStartSprite = 828;
constexpr double kBotaoSettingsSprite = 830;
constexpr double kBotaoSettingsFromRight = 400;
constexpr double kBotaoOutlineColour = 3774599;
constexpr double kBotaoLabelFont = 4;
constexpr double kBotaoLabelColour = 987415;
constexpr double kBotaoLabelOutline = 4233445;
// Subtracted from both x and y, so the label sits 15 left of and 15 above the button's position.
constexpr double kBotaoLabelShift = 15;

// Takes the sprite by value because the call needs the address of a value it may change, while
// BotaoPointerOver holds its sprite as const and reuses it for six measures.
double BotaoSpriteMeasure(CInstance* self, CInstance* other, QJBuiltin& measure, QJRValue sprite) {
  return Call(measure, self, other, {&sprite}).asReal();
}

// Whether the pointer lies in the hit box: the box of the unscaled sprite
// asset placed as if its origin were its centre.
bool BotaoPointerOver(CInstance* self, CInstance* other) {
  QJObjectBase* me = AsObject(self);
  const QJRValue sprite = QJMemberGet(me, s_botaoSpriteIndex.Id());
  // The box edges are offsets from the sprite's top left corner, so that corner is found first.
  // With x 500, a width of 200 and box edges 10 and 190, left is 400 and the hit box runs from 410
  // to 590.
  const double left = QJMemberGet(me, s_botaoX.Id()).asReal() -
                      BotaoSpriteMeasure(self, other, s_botaoSpriteWidth, sprite) / 2;
  const double top = QJMemberGet(me, s_botaoY.Id()).asReal() -
                     BotaoSpriteMeasure(self, other, s_botaoSpriteHeight, sprite) / 2;
  QJRValue px = s_botaoMouseX.Get(self), py = s_botaoMouseY.Get(self);
  QJRValue x1(left + BotaoSpriteMeasure(self, other, s_botaoBboxLeft, sprite));
  QJRValue y1(top + BotaoSpriteMeasure(self, other, s_botaoBboxTop, sprite));
  QJRValue x2(left + BotaoSpriteMeasure(self, other, s_botaoBboxRight, sprite));
  QJRValue y2(top + BotaoSpriteMeasure(self, other, s_botaoBboxBottom, sprite));
  return Call(s_botaoPointInRectangle, self, other, {&px, &py, &x1, &y1, &x2, &y2}).asBool();
}

void BotaoDrawLabel(CInstance* self, CInstance* other) {
  QJObjectBase* me = AsObject(self);
  // Font, alignment and colour are set before the text is drawn, since the draw call below is
  // given only the outline's colour and not the label's own.
  QJRValue font(kBotaoLabelFont), centre(1.0), middle(1.0), colour(kBotaoLabelColour);
  CallGlobal(self, other, s_botaoDrawSetText, {&font, &centre, &middle, &colour});
  QJRValue id("BT_STARTGAME");
  QJRValue text = CallGlobal(self, other, s_botaoTxt, {&id});
  QJRValue x(QJMemberGet(me, s_botaoX.Id()).asReal() - kBotaoLabelShift);
  QJRValue y(QJMemberGet(me, s_botaoY.Id()).asReal() - kBotaoLabelShift);
  // The label gets half of the instance's own sprite_width and sprite_height, not the asset's
  // measures that the hit test uses.
  QJRValue width(QJMemberGet(me, s_botaoSpriteWidthMember.Id()).asReal() / 2);
  QJRValue height(QJMemberGet(me, s_botaoSpriteHeightMember.Id()).asReal() / 2);
  QJRValue outline(kBotaoLabelOutline), outlineWidth(1.0), precision, last;
  CallGlobal(self, other, s_botaoDrawTextStretched,
             {&x, &y, &text, &width, &height, &outline, &outlineWidth, &precision, &last});
}

}  // namespace

void kzl_Object_obj_botao_tela_inicial_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_tela_inicial_PreCreate_0", 1);
  // The parent's event runs first, so the default type written next is not overwritten by it.
  // Create reads that type to choose the sprite.
  Call(s_botaoEventInherited, self, other);
  QJMemberSet(AsObject(self), TitleNames::Tipo().Id(), QJRValue(static_cast<long long>(kTitleStartButton)));
}

void kzl_Object_obj_botao_tela_inicial_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_tela_inicial_Create_0", 1);
  QJObjectBase* me = AsObject(self);
  // Stays at -4 when tipo is neither the start nor the settings button; that value is then stored
  // and passed on like a real sprite.
  QJRValue sprite(-4.0);
  const QJRValue tipo = QJMemberGet(me, TitleNames::Tipo().Id());
  if (Equal(tipo, QJRValue(double(kTitleStartButton)))) sprite = QJRValue(kBotaoStartSprite);
  if (Equal(tipo, QJRValue(double(kTitleSettingsButton)))) sprite = QJRValue(kBotaoSettingsSprite);
  QJMemberSet(me, s_botaoSprNormal.Id(), sprite);
  frame.Line(5);
  CallGlobal(self, other, s_botaoTextureSizeInit, {&sprite});
}

void kzl_Object_obj_botao_tela_inicial_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_tela_inicial_Draw_0", 1);
  QJObjectBase* me = AsObject(self);
  QJRValue tipo = QJMemberGet(me, TitleNames::Tipo().Id());
  const bool settings = Equal(tipo, QJRValue(double(kTitleSettingsButton)));
  // Placed again on every draw, before the hit test, so the button follows the camera and is
  // tested where it will be drawn. With cam_x 1000, xMEIO 960, cam_y 600 and yMEIO 540 it lands at
  // x 1560, y 60.
  if (settings) {
    QJMemberSet(
        me, s_botaoX.Id(),
        QJRValue(Global(s_botaoCamX).asReal() + Global(s_botaoXMeio).asReal() - kBotaoSettingsFromRight));
    QJMemberSet(me, s_botaoY.Id(), QJRValue(Global(s_botaoCamY).asReal() - Global(s_botaoYMeio).asReal()));
  }
  frame.Line(3);
  QJObjectBase* controller = TitleFirstOf(self, other, "obj_tela_inicial_controle");
  // Only written while the pointer is over the button and never cleared here, so the focus stays
  // after the pointer leaves until something else changes it. A button drawn earlier in the same
  // frame has already chosen its look and loses its outline on its next draw.
  if (BotaoPointerOver(self, other)) QJMemberSet(controller, TitleNames::BotaoSelecionado().Id(), tipo);
  frame.Line(5);
  // Either field is enough for the outline, so two buttons can show it together: one focused, the
  // other recorded as the submenu's click.
  if (Equal(tipo, QJMemberGet(controller, TitleNames::BotaoSelecionado().Id())) ||
      Equal(tipo, QJMemberGet(controller, TitleNames::BotaoClicadoSubmenu().Id()))) {
    QJRValue colour(kBotaoOutlineColour), minimum(13.0), maximum(25.0), precision(32.0);
    CallGlobal(self, other, s_botaoDrawSelfSelected, {&colour, &minimum, &maximum, &precision});
  } else {
    Call(s_botaoDrawSelf, self, other);
  }
  frame.Line(8);
  // Comes after the sprite so that the label lies on top of it. The settings button gets no label.
  if (Equal(tipo, QJRValue(double(kTitleStartButton)))) BotaoDrawLabel(self, other);
}

// A tap acts at once, focused or not; while a submenu is shown it picks in
// the submenu instead.
void kzl_Object_obj_botao_tela_inicial_Gesture_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_tela_inicial_Gesture_0", 1);
  QJObjectBase* controller = TitleFirstOf(self, other, "obj_tela_inicial_controle");
  // Chooses which controller field the tap writes. With the submenu visible only the submenu's
  // field changes, and the focus among the title buttons is left alone.
  QJMemberName& field = QJMemberGet(controller, TitleNames::SubmenuVisivel().Id()).asBool()
                            ? TitleNames::BotaoClicadoSubmenu()
                            : TitleNames::BotaoSelecionado();
  QJMemberSet(controller, field.Id(), QJMemberGet(AsObject(self), TitleNames::Tipo().Id()));
  // Read back from the controller after the write, so the action receives the value the chosen
  // field now holds. The write has to stay ahead of the call, or the action would run with the
  // previous choice.
  QJRValue value = QJMemberGet(controller, field.Id());
  frame.Line(3);
  CallGlobal(self, other, s_botaoAcao, {&value});
}
