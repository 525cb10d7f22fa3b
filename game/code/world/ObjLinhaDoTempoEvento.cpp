// obj_linha_do_tempo_evento: one icon of the timeline strip, made by the
// strip with its kind (tipo) and its place along the strip (meu_x_offset).
// It shows the day, night or event sprite of its turn, follows the view, and
// shows a tooltip while the mouse is over it.
#include <string_view>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/Timeline.h"

using namespace game_code;

namespace {

// Places, draws and hit-tests a single icon that stays fixed relative to the view. Create turns
// the icon's tipo into a sprite through a lookup table and stores a tooltip sprite set on the
// instance. Each Draw then recomputes x and y from the view's corner, tests the mouse against the
// sprite's box at that position, draws the tooltip if it is hit, and draws the icon last. Create
// has to run first, since Draw reads the stored tooltip set.
constexpr double kIconLeft = -265;
constexpr double kIconTop = 135;
constexpr double kWhite = 16777215;

struct IconSprite {
  const char* tipo;
  const char* sprite;
};
// Matching is byte for byte, so case, spaces and the accent in "Solstício" must agree with the
// text held in tipo.
constexpr IconSprite kIconSprites[] = {
    {"Dia", "spr_hud_sol"},
    {"Noite", "spr_hud_lua"},
    {"Eclipse", "spr_hud_eclipse"},
    {"Solstício", "spr_hud_solsticio"},
    {"SetePele", "spr_hud_setepele"},
    {"MiniChefe Diurno", "spr_hud_chefe_diurno"},
    {"MiniChefe Noturno", "spr_hud_chefe_noturno"},
};

// The two tooltip texts: font asset, height below the icon, fitting box.
struct TooltipText {
  double font, top, box;
};
// The first text sits 130 below the icon's y in a 250 box, the second 205 below in a 195 box; each
// uses its own font.
constexpr TooltipText kTooltipTexts[] = {{4, 130, 250}, {3, 205, 195}};
constexpr double kTooltipX = 25, kTooltipY = 15, kTooltipTextX = 5;

QJBuiltinVariable s_iconMouseX("mouse_x");
QJBuiltinVariable s_iconMouseY("mouse_y");
QJBuiltin s_iconSpriteWidth("sprite_get_width");
QJBuiltin s_iconSpriteHeight("sprite_get_height");
QJBuiltin s_iconBboxLeft("sprite_get_bbox_left");
QJBuiltin s_iconBboxRight("sprite_get_bbox_right");
QJBuiltin s_iconBboxTop("sprite_get_bbox_top");
QJBuiltin s_iconBboxBottom("sprite_get_bbox_bottom");
QJBuiltin s_iconPointInRectangle("point_in_rectangle");
QJBuiltin s_iconSetColour("draw_set_colour");
QJBuiltin s_iconSetFont("draw_set_font");
QJBuiltin s_iconDrawSelf("draw_self");

QJMemberName s_iconTextStretched("draw_text_stretched");
QJMemberName s_iconTipo("tipo");
QJMemberName s_iconOffset("meu_x_offset");
QJMemberName s_iconTooltip("sprite_tooltip");
QJMemberName s_iconSpriteIndex("sprite_index");
QJMemberName s_iconX("x");
QJMemberName s_iconY("y");

// Returns null for a value that is not a string or a kind not in the table. A found name is a
// string literal, so it outlives the tipo value passed in.
const char* IconSpriteOf(const RValue& tipo) {
  // The kind is checked before the text is read, as tipo may hold something other than a string.
  if (tipo.Kind() != VALUE_STRING) return nullptr;
  const std::string_view text = RValue_StringText(&tipo);
  for (const IconSprite& icon : kIconSprites)
    if (text == icon.tipo) return icon.sprite;
  return nullptr;
}

QJRValue SpriteQuery(CInstance* self, CInstance* other, QJBuiltin& query, const QJRValue& sprite) {
  QJRValue index(sprite);
  return Call(query, self, other, {&index});
}

// Whether the mouse is on the icon's sprite box, edges included.
bool MouseOnIcon(CInstance* self, CInstance* other, const QJRValue& x, const QJRValue& y) {
  const QJRValue sprite = QJMemberGet(AsObject(self), s_iconSpriteIndex.Id());
  // Half the size is taken off because x and y count as the sprite's middle, while the bbox
  // queries measure from its left and top edges. With x 500, width 64 and a bbox from 4 to 59, the
  // box runs from 500 - 32 + 4 = 472 to 500 - 32 + 59 = 527.
  const QJRValue halfWidth = SpriteQuery(self, other, s_iconSpriteWidth, sprite) / QJRValue(2.0);
  const QJRValue halfHeight = SpriteQuery(self, other, s_iconSpriteHeight, sprite) / QJRValue(2.0);
  QJRValue left = x - halfWidth + SpriteQuery(self, other, s_iconBboxLeft, sprite);
  QJRValue right = x - halfWidth + SpriteQuery(self, other, s_iconBboxRight, sprite);
  QJRValue top = y - halfHeight + SpriteQuery(self, other, s_iconBboxTop, sprite);
  QJRValue bottom = y - halfHeight + SpriteQuery(self, other, s_iconBboxBottom, sprite);
  QJRValue mouseX = s_iconMouseX.Get(self), mouseY = s_iconMouseY.Get(self);
  return Call(s_iconPointInRectangle, self, other, {&mouseX, &mouseY, &left, &top, &right, &bottom}).asBool();
}

// The colour and font stay set after the event.
void DrawTooltip(CInstance* self, CInstance* other, const QJRValue& x, const QJRValue& y) {
  // Drawn before the texts so that they land on top of it.
  TimelineDrawSet(self, other, QJMemberGet(AsObject(self), s_iconTooltip.Id()), x + kTooltipX, y + kTooltipY);
  QJRValue white(kWhite);
  Call(s_iconSetColour, self, other, {&white});
  for (const TooltipText& line : kTooltipTexts) {
    QJRValue font(line.font);
    Call(s_iconSetFont, self, other, {&font});
    QJRValue left = x + kTooltipTextX, top = y + line.top, text("PLACEHOLDER"), box(line.box);
    // The same box value is passed twice, as the last two arguments.
    CallGlobal(self, other, s_iconTextStretched, {&left, &top, &text, &box, &box});
  }
}

}  // namespace

void kzl_Object_obj_linha_do_tempo_evento_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_linha_do_tempo_evento_Create_0", 1);
  QJObjectBase* icon = AsObject(self);
  QJRValue ignored;
  // tipo is read only here, so it must be set before Create runs, and a later change does not
  // switch the sprite. Without a match the init call is skipped and the instance keeps the sprite
  // it has.
  if (const char* sprite = IconSpriteOf(QJMemberGet(icon, s_iconTipo.Id()))) {
    QJRValue name(sprite);
    RValue* arguments[] = {&name};
    kzl_Script_sprite_peleja_init(self, other, ignored, 1, arguments);
  }
  frame.Line(2);
  QJRValue tooltip("spr_hud_tooltip_001"), set;
  RValue* arguments[] = {&tooltip};
  kzl_Script_sprite_peleja_create(self, other, set, 1, arguments);
  QJMemberSet(icon, s_iconTooltip.Id(), set);
  frame.Line(3);
  kzl_Script_draw_sprite_peleja_init(self, other, ignored, 0, nullptr);
}

void kzl_Object_obj_linha_do_tempo_evento_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_linha_do_tempo_evento_Draw_0", 1);
  QJObjectBase* icon = AsObject(self);
  // With the view's left edge at 1000 and an offset of 400, x becomes 1000 + 400 - 265 = 1135. It
  // is worked out again on each draw, so the icon keeps its screen place as the view moves.
  QJMemberSet(icon, s_iconX.Id(), TimelineViewLeft() + QJMemberGet(icon, s_iconOffset.Id()) + kIconLeft);
  QJMemberSet(icon, s_iconY.Id(), TimelineViewTop() + kIconTop);
  const QJRValue x = QJMemberGet(icon, s_iconX.Id()), y = QJMemberGet(icon, s_iconY.Id());
  frame.Line(2);
  // Needs the position written above, or the test would use the previous frame's place. Coming
  // before draw_self, it also puts the tooltip beneath the icon.
  if (MouseOnIcon(self, other, x, y)) DrawTooltip(self, other, x, y);
  frame.Line(4);
  // draw_self uses the instance's own blend colour, so the white set by the tooltip does not
  // affect it.
  Call(s_iconDrawSelf, self, other);
  QJRValue ignored;
  // Runs after the icon is drawn, so anything it changes on the sprite shows from the next draw.
  kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
}
