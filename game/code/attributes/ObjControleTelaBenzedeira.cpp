// obj_controle_tela_benzedeira: the healer screen's controller. Create makes
// the close button and the side menu's four buttons; Step moves the focus
// with the released commands of the player on the screen (a ring of the
// three tabs under the close button, a vertical ring in the side menu) and
// confirms it; Draw shows the side menu's decorations while it is open; Draw
// GUI blurs the screen behind the open side menu through "Blur_UI".
#include <iterator>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The values go to comando_check as plain numbers, so renumbering an entry would make Step ask for
// a different command.
enum CtrlBzCommand : int {
  kCtrlBzLeft = 0,
  kCtrlBzRight = 1,
  kCtrlBzUp = 2,
  kCtrlBzDown = 3,
  kCtrlBzConfirm = 4
};
constexpr double kCtrlBzReleased = 2;
constexpr double kCtrlBzBlurRadius = 20;
// 16777215 is 255 in all three colour channels (255 + 255 * 256 + 255 * 65536), so draw_sprite_ext
// leaves the sprite's own colours unchanged.
constexpr double kCtrlBzWhite = 16777215;

QJBuiltin s_ctrlBzCreateLayer("instance_create_layer");
QJBuiltin s_ctrlBzDrawSpriteExt("draw_sprite_ext");
QJBuiltin s_ctrlBzLayerGetFx("layer_get_fx");
QJBuiltin s_ctrlBzFxGet("fx_get_parameter");
QJBuiltin s_ctrlBzFxSet("fx_set_parameter");

QJMemberName s_ctrlBzCamX("cam_x"), s_ctrlBzCamY("cam_y");
QJMemberName s_ctrlBzCheck("comando_check");
QJMemberName s_ctrlBzAcao("acao_do_botao_benzedeira");
QJMemberName s_ctrlBzPlayer("player_interacted");
QJMemberName s_ctrlBzClicou("ui_clicou_nesse_step");
QJMemberName s_ctrlBzTextureSize("ram_texture_size");

// The buttons Create makes, in order, and the side menu's decorations, with
// the 1k and 2k sprites of each.
struct CtrlBzButton {
  int tipo;
  double x, y;
  const char* layer;
};
// The positions are 256 apart in y. Each becomes its button's xstart and ystart, the place the
// button's Step brings it back to whenever the side menu is open.
constexpr CtrlBzButton kCtrlBzSubmenu[] = {{kBtSubmenuFechar, 512, 672, "Submenu_lateral"},
                                           {kBtSubmenuDia, 512, 928, "Submenu_lateral"},
                                           {kBtSubmenuNoite, 512, 1184, "Submenu_lateral"},
                                           {kBtSubmenuNeutro, 512, 1440, "Submenu_lateral"}};
struct CtrlBzDecoration {
  double x, y, sprite1k, sprite2k;
};
// Drawn in table order, so a later entry covers an earlier one where they overlap.
constexpr CtrlBzDecoration kCtrlBzDecorations[] = {
    {777, 0, 789, 790}, {2688, 640, 787, 788}, {2880, 608, 791, 792}};

// A focus move: from, to.
struct CtrlBzMove {
  int from, to;
};
// The numbers are button kinds, the same values the focus members hold. Down runs 10, 5, 6, 7 and
// back to 10, and Up is its exact inverse, so a change to one table needs the matching change in
// the other.
constexpr CtrlBzMove kCtrlBzSubmenuUp[] = {{10, 7}, {5, 10}, {6, 5}, {7, 6}};
constexpr CtrlBzMove kCtrlBzSubmenuDown[] = {{10, 5}, {5, 6}, {6, 7}, {7, 10}};
// Up leads from every tab to 1, while Down has a row for 1 alone and always lands on 2. From 4, Up
// and then Down therefore ends on 2, not back on 4.
constexpr CtrlBzMove kCtrlBzMainUp[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}};
constexpr CtrlBzMove kCtrlBzMainDown[] = {{1, 2}};
// The tabs wrap: Right from 4 gives 2, and Left from 2 gives 4. Kind 1 has no row here, so
// sideways commands leave the focus on it.
constexpr CtrlBzMove kCtrlBzMainRight[] = {{2, 3}, {3, 4}, {4, 2}};
constexpr CtrlBzMove kCtrlBzMainLeft[] = {{2, 4}, {3, 2}, {4, 3}};

void CtrlBzSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
QJRValue CtrlBzGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }

// The kind travels in the creation struct, whose values are applied after the button's PreCreate
// has set its default and before its Create runs. Create picks the sprites from the kind, so
// setting it on the finished instance would be too late.
void CtrlBzCreateButton(CInstance* self, CInstance* other, const QJRValue& object, double x, double y,
                        const char* layer, int tipo) {
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, BenzedeiraNames::Tipo().Id(), QJRValue(tipo));
  QJRValue atX(x), atY(y), onLayer(layer), what(object);
  Call(s_ctrlBzCreateLayer, self, other, {&atX, &atY, &onLayer, &what, &values});
}

// Whether the command was released this step and no other input took the
// step; when so, the step is taken.
bool CtrlBzActs(CInstance* self, CInstance* other, CtrlBzCommand command) {
  QJRValue player = Global(s_ctrlBzPlayer), which(static_cast<double>(command)), mode(kCtrlBzReleased);
  if (!CallGlobal(self, other, s_ctrlBzCheck, {&player, &which, &mode}).asBool()) return false;
  // The flag is tested only after the command itself matched, so a command that was not released
  // never takes the step.
  if (Global(s_ctrlBzClicou).asBool()) return false;
  SetGlobal(s_ctrlBzClicou, QJRValue(true));
  return true;
}

// The table's length is deduced from the argument, so tables of different sizes share this code.
// The first row matching the current focus decides the move; with no match the focus stays as it
// is.
template <size_t N>
void CtrlBzMoveFocus(CInstance* self, QJMemberName& focus, const CtrlBzMove (&moves)[N]) {
  const QJRValue current = CtrlBzGet(self, focus);
  for (const CtrlBzMove& move : moves) {
    if (!Equal(current, QJRValue(move.from))) continue;
    CtrlBzSet(self, focus, QJRValue(move.to));
    return;
  }
}

}  // namespace

void kzl_Object_obj_controle_tela_benzedeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_benzedeira_Create_0", 1);
  CtrlBzSet(self, BenzedeiraNames::BotaoSelecionado(), QJRValue(double(kBtNeutro)));
  CtrlBzSet(self, BenzedeiraNames::BotaoClicadoSubmenu(), QJRValue(double(kBtSubmenuFechar)));
  frame.Line(2);
  const QJRValue button = BenzedeiraObjeto(self, other, "obj_botao_benzedeira");
  // The camera position is only a starting point, since the close button's own Step moves it to
  // the view's top edge.
  CtrlBzCreateButton(self, other, button, Global(s_ctrlBzCamX).asReal(), Global(s_ctrlBzCamY).asReal(), "UI",
                     kBtFechar);
  for (const CtrlBzButton& entry : kCtrlBzSubmenu)
    CtrlBzCreateButton(self, other, button, entry.x, entry.y, entry.layer, entry.tipo);
  frame.Line(3);
  CtrlBzSet(self, BenzedeiraNames::SubmenuVisivel(), QJRValue(false));
}

void kzl_Object_obj_controle_tela_benzedeira_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_benzedeira_Step_0", 1);
  // Read once, so every branch below works with the same menu state, even if the confirmed action
  // changes it.
  const bool open = CtrlBzGet(self, BenzedeiraNames::SubmenuVisivel()).asBool();
  QJMemberName& submenu = BenzedeiraNames::BotaoClicadoSubmenu();
  QJMemberName& main = BenzedeiraNames::BotaoSelecionado();
  // The order of the checks is a priority: up, down, right, left, confirm. The first released
  // command takes the step and the later ones then fail, so a step never both moves the focus and
  // confirms it.
  if (CtrlBzActs(self, other, kCtrlBzUp)) {
    if (open)
      CtrlBzMoveFocus(self, submenu, kCtrlBzSubmenuUp);
    else
      CtrlBzMoveFocus(self, main, kCtrlBzMainUp);
  }
  frame.Line(2);
  if (CtrlBzActs(self, other, kCtrlBzDown)) {
    if (open)
      CtrlBzMoveFocus(self, submenu, kCtrlBzSubmenuDown);
    else
      CtrlBzMoveFocus(self, main, kCtrlBzMainDown);
  }
  frame.Line(3);
  // The command is checked before the menu state, so a sideways release takes the step even while
  // the side menu is open and nothing moves.
  if (CtrlBzActs(self, other, kCtrlBzRight) && !open) CtrlBzMoveFocus(self, main, kCtrlBzMainRight);
  if (CtrlBzActs(self, other, kCtrlBzLeft) && !open) CtrlBzMoveFocus(self, main, kCtrlBzMainLeft);
  frame.Line(4);
  if (CtrlBzActs(self, other, kCtrlBzConfirm)) {
    // The action receives the focused button's kind, just as it does after a tap on that button.
    QJRValue focused = CtrlBzGet(self, open ? submenu : main);
    CallGlobal(self, other, s_ctrlBzAcao, {&focused});
  }
}

void kzl_Object_obj_controle_tela_benzedeira_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_benzedeira_Draw_0", 1);
  if (!CtrlBzGet(self, BenzedeiraNames::SubmenuVisivel()).asBool()) return;
  // A texture size of 0 selects the 1k sprites, drawn at scale 2; any other value selects the 2k
  // sprites at scale 1. The first decoration is thus sprite 789 doubled or sprite 790 as it is,
  // both at (777, 0).
  const bool oneK = Equal(Global(s_ctrlBzTextureSize), QJRValue(0.0));
  for (const CtrlBzDecoration& decoration : kCtrlBzDecorations) {
    QJRValue sprite(oneK ? decoration.sprite1k : decoration.sprite2k), image(0.0), x(decoration.x),
        y(decoration.y), scale(oneK ? 2.0 : 1.0), angle(0.0), colour(kCtrlBzWhite), alpha(1.0);
    Call(s_ctrlBzDrawSpriteExt, self, other,
         {&sprite, &image, &x, &y, &scale, &scale, &angle, &colour, &alpha});
  }
}

// The blur radius follows the side menu; a room without the filter has no blur.
void kzl_Object_obj_controle_tela_benzedeira_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_controle_tela_benzedeira_Draw_64", 1);
  QJRValue layer("Blur_UI");
  QJRValue blur = Call(s_ctrlBzLayerGetFx, self, other, {&layer});
  // layer_get_fx gives -1 when the layer has no filter. The kind is tested first so that a filter
  // object is never compared with a number.
  if (blur.Kind() != VALUE_OBJECT && Equal(blur, QJRValue(-1.0))) return;
  QJRValue parameter("g_Radius");
  if (CtrlBzGet(self, BenzedeiraNames::SubmenuVisivel()).asBool()) {
    QJRValue radius(kCtrlBzBlurRadius);
    Call(s_ctrlBzFxSet, self, other, {&blur, &parameter, &radius});
    return;
  }
  // With the menu closed the radius is written only if it is not already 0, so the filter is reset
  // once rather than on every draw.
  if (Equal(Call(s_ctrlBzFxGet, self, other, {&blur, &parameter}), QJRValue(0.0))) return;
  QJRValue none(0.0);
  Call(s_ctrlBzFxSet, self, other, {&blur, &parameter, &none});
}
