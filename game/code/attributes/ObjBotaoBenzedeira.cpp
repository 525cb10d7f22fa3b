// obj_botao_benzedeira: a healer-screen button. Its kind (tipo: 4 unless the
// room's code or the creating struct says otherwise) picks its sprites; the
// close button keeps to the view's top edge, the side menu's buttons stand
// at their creation place while the side menu is open and off the screen
// (-1000, -1000) while it is closed. The controller's focus shows as the
// selected sprite and an animated outline. A tap by the player who owns the
// pointer focuses the button and runs its action.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Benzedeira.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kBtBzHidden = -1000;
constexpr double kBtBzCloseFromRight = 350;
constexpr double kBtBzOutline = 3774599;  // red 135, green 152, blue 57
constexpr double kBtBzNoSprite = -4;
constexpr double kBtBzDefaultSprite = 797;

// Normal and focused sprite by kind; every other kind shows 797 in both.
struct BtBzSprites {
  int tipo;
  double normal, selecionado;
};
constexpr BtBzSprites kBtBzSprites[] = {
    {kBtFechar, 795, 795},        {kBtNoite, 799, 799},      {kBtNeutro, 801, 801},
    {kBtSubmenuFechar, 759, 767}, {kBtSubmenuDia, 761, 769}, {kBtSubmenuNoite, 763, 771},
    {kBtSubmenuNeutro, 765, 773},
};

QJBuiltin s_btBzInherited("event_inherited");
QJBuiltin s_btBzDrawSelf("draw_self");

QJMemberName s_btBzX("x"), s_btBzY("y"), s_btBzXstart("xstart"), s_btBzYstart("ystart");
QJMemberName s_btBzSprNormal("spr_normal"), s_btBzSprSelecionado("spr_selecionado");
QJMemberName s_btBzCamX("cam_x"), s_btBzCamY("cam_y"), s_btBzXMeio("xMEIO"), s_btBzYMeio("yMEIO");
QJMemberName s_btBzPlayer("player_interacted");
QJMemberName s_btBzClicked("comando_player_clicked");
QJMemberName s_btBzAcao("acao_do_botao_benzedeira");
QJMemberName s_btBzSelfSelected("draw_self_selected");

QJRValue BtBzGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void BtBzSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
bool BtBzIs(CInstance* self, int tipo) {
  return Equal(BtBzGet(self, BenzedeiraNames::Tipo()), QJRValue(tipo));
}
bool BtBzIsSubmenu(CInstance* self) {
  return BtBzIs(self, kBtSubmenuFechar) || BtBzIs(self, kBtSubmenuDia) || BtBzIs(self, kBtSubmenuNoite) ||
         BtBzIs(self, kBtSubmenuNeutro);
}

}  // namespace

void kzl_Object_obj_botao_benzedeira_PreCreate_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_benzedeira_PreCreate_0", 1);
  QJRValue ignored;
  s_btBzInherited.Call(self, other, ignored, {});
  BtBzSet(self, BenzedeiraNames::Tipo(), QJRValue(double(kBtNeutro)));
}

void kzl_Object_obj_botao_benzedeira_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_benzedeira_Create_0", 1);
  BtBzSet(self, s_btBzSprNormal, QJRValue(kBtBzNoSprite));
  BtBzSet(self, s_btBzSprSelecionado, QJRValue(kBtBzNoSprite));
  double normal = kBtBzDefaultSprite, selecionado = kBtBzDefaultSprite;
  for (const BtBzSprites& entry : kBtBzSprites) {
    if (!BtBzIs(self, entry.tipo)) continue;
    normal = entry.normal;
    selecionado = entry.selecionado;
  }
  BtBzSet(self, s_btBzSprNormal, QJRValue(normal));
  BtBzSet(self, s_btBzSprSelecionado, QJRValue(selecionado));
  frame.Line(2);
  QJRValue sprite(normal), ignored;
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
}

void kzl_Object_obj_botao_benzedeira_Step_0(CInstance* self, CInstance*) {
  QJStackFrame frame("kzl_Object_obj_botao_benzedeira_Step_0", 1);
  if (BtBzIs(self, kBtFechar)) {
    BtBzSet(self, s_btBzX,
            QJRValue(Global(s_btBzCamX).asReal() + Global(s_btBzXMeio).asReal() - kBtBzCloseFromRight));
    BtBzSet(self, s_btBzY, QJRValue(Global(s_btBzCamY).asReal() - Global(s_btBzYMeio).asReal()));
    return;
  }
  if (!BtBzIsSubmenu(self)) return;
  const bool open = BenzedeiraControleGet(BenzedeiraNames::SubmenuVisivel()).asBool();
  BtBzSet(self, s_btBzX, open ? BtBzGet(self, s_btBzXstart) : QJRValue(kBtBzHidden));
  BtBzSet(self, s_btBzY, open ? BtBzGet(self, s_btBzYstart) : QJRValue(kBtBzHidden));
}

void kzl_Object_obj_botao_benzedeira_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_benzedeira_Draw_0", 1);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  frame.Line(2);
  const QJRValue tipo = BtBzGet(self, BenzedeiraNames::Tipo());
  const QJRValue main = BenzedeiraControleGet(BenzedeiraNames::BotaoSelecionado());
  const QJRValue submenu = BenzedeiraControleGet(BenzedeiraNames::BotaoClicadoSubmenu());
  const bool open = BenzedeiraControleGet(BenzedeiraNames::SubmenuVisivel()).asBool();
  const bool focused = Equal(tipo, open ? submenu : main);
  QJRValue sprite = BtBzGet(self, focused ? s_btBzSprSelecionado : s_btBzSprNormal);
  RValue* arguments[] = {&sprite};
  kzl_Script_texture_size_set_sprite(self, other, ignored, 1, arguments);
  frame.Line(3);
  // The outline marks both focuses: the main screen's keeps its outline
  // beside the side menu's while the side menu is open.
  if (!Equal(tipo, main) && !Equal(tipo, submenu)) {
    s_btBzDrawSelf.Call(self, other, ignored, {});
    return;
  }
  QJRValue colour(kBtBzOutline), narrowest(13.0), widest(25.0), copies(32.0);
  CallGlobal(self, other, s_btBzSelfSelected, {&colour, &narrowest, &widest, &copies});
}

// Tap.
void kzl_Object_obj_botao_benzedeira_Gesture_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_botao_benzedeira_Gesture_0", 1);
  const bool open = BenzedeiraControleGet(BenzedeiraNames::SubmenuVisivel()).asBool();
  if (!Equal(Global(s_btBzPlayer), CallGlobal(self, other, s_btBzClicked))) return;
  const QJRValue tipo = BtBzGet(self, BenzedeiraNames::Tipo());
  QJMemberName& focus = open ? BenzedeiraNames::BotaoClicadoSubmenu() : BenzedeiraNames::BotaoSelecionado();
  BenzedeiraControleSet(focus, tipo);
  QJRValue acted(tipo);
  CallGlobal(self, other, s_btBzAcao, {&acted});
}
