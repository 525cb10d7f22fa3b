// obj_dj's debug view (its Draw and Draw GUI events), shown only while
// som_debug is true: the reach of every positional sound, the three volumes,
// and keys that change them (S, M or U with Up or Down; M or N with Space
// start the placeholder track).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/SoundDirector.h"
#include "game/code/world/SoundRules.h"

using namespace game_code;

namespace {

// Two drawing events split the work: Draw marks the sounds in room coordinates, and Draw GUI
// writes the volumes and then reads the keys. Both leave at once while the debug flag is false, so
// the keys do nothing then either. The keys only write the global gains. For the sound and music
// gains, obj_dj's Step compares them with its local copies and passes any difference on to the
// playing voices.
constexpr double kDjDebugRed = 255;
// Colours hold blue, green and red from the high byte to the low one, so plain red is 255 and
// fuchsia is 0xFF00FF.
constexpr double kDjDebugFuchsia = 16711935;
constexpr double kDjDebugPurple = 8388736;
constexpr double kDjDebugWhite = 16777215;
constexpr double kDjDebugTextAt = 50;
constexpr double kDjDebugGainStep = 0.01;
constexpr double kVkUp = 38, kVkDown = 40, kVkSpace = 32;

QJBuiltin s_djDebugColour("draw_set_colour");
QJBuiltin s_djDebugAlpha("draw_set_alpha");
QJBuiltin s_djDebugCircle("draw_circle");
QJBuiltin s_djDebugDrawSprite("draw_sprite");
QJBuiltin s_djDebugSpriteExists("sprite_exists");
QJBuiltin s_djDebugFont("draw_set_font");
QJBuiltin s_djDebugText("draw_text");
QJBuiltin s_djDebugString("string");
QJBuiltin s_djDebugKey("keyboard_check");
QJBuiltin s_djDebugKeyPressed("keyboard_check_pressed");

QJMemberName s_djDebugOn("som_debug");
QJMemberName s_djDebugSons("som_array_sons_loop");
QJMemberName s_djDebugSprite("sprite_index");
QJMemberName s_djDebugSom("som_gain_global");
QJMemberName s_djDebugMsc("msc_gain_global");
QJMemberName s_djDebugUi("som_ui_gain_global");

double DjDebugReal(const RValue& value) { return QJRValue(value).asReal(); }

void DjDebugSetColour(CInstance* self, CInstance* other, double colour, double alpha) {
  QJRValue c(colour), a(alpha);
  Call(s_djDebugColour, self, other, {&c});
  Call(s_djDebugAlpha, self, other, {&a});
}

void DjDebugCircleAt(CInstance* self, CInstance* other, double x, double y, double radius) {
  QJRValue px(x), py(y), r(radius), outline(true);
  Call(s_djDebugCircle, self, other, {&px, &py, &r, &outline});
}

bool DjDebugHeld(CInstance* self, CInstance* other, double key) {
  QJRValue k(key);
  return Call(s_djDebugKey, self, other, {&k}).asBool();
}

// The volume moved by one step while its letter and Up or Down are held.
void DjDebugAdjust(CInstance* self, CInstance* other, char letter, QJMemberName& gain) {
  // The key code of a letter is its capital's character code, so 'S' can be passed as it is and
  // becomes 83.
  if (!DjDebugHeld(self, other, letter)) return;
  const double value = Global(gain).asReal();
  // The limit is tested before the step is added. Since held keys are read on every draw, going
  // from 0 to 1 takes about a hundred draws.
  if (DjDebugHeld(self, other, kVkUp) && value < 1) SetGlobal(gain, QJRValue(value + kDjDebugGainStep));
  // Read again so that Down works on what Up may have just written: with both held, 0.50 goes to
  // 0.51 and back to 0.50.
  const double now = Global(gain).asReal();
  if (DjDebugHeld(self, other, kVkDown) && now > 0) SetGlobal(gain, QJRValue(now - kDjDebugGainStep));
}

}  // namespace

void kzl_Object_obj_dj_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Draw_0", 1);
  if (!Global(s_djDebugOn).asBool()) return;
  const QJRValue sons = Global(s_djDebugSons);
  for (int i = 0; i < Length(sons); ++i) {
    const QJRValue entry(sons[i]);
    // Uses the same function and radius cell as the director's scene check, so the circles follow
    // the reach that the check works with.
    const double m = DjFalloffMax(self, other, DjDebugReal(entry[kCellRadius]));
    const double x = DjDebugReal(entry[kCellX]), y = DjDebugReal(entry[kCellY]);
    DjDebugSetColour(self, other, kDjDebugRed, 0.25);
    // The outermost ring adds the scene margin to the reach.
    DjDebugCircleAt(self, other, x, y, m + kSoundSceneMargin);
    DjDebugSetColour(self, other, kDjDebugFuchsia, 0.5);
    DjDebugCircleAt(self, other, x, y, kSoundReferenceDistance);
    QJRValue purple(kDjDebugPurple);
    Call(s_djDebugColour, self, other, {&purple});
    // The share runs from the reference distance (0) to the full reach (1), not from the centre.
    // With a reference of 100 and a reach of 500, the rings lie at 200, 300, 400 and 500. The full
    // share takes the reach directly.
    for (const double share : {1.0, 0.25, 0.5, 0.75})
      DjDebugCircleAt(self, other, x, y,
                      share == 1.0 ? m : kSoundReferenceDistance + (m - kSoundReferenceDistance) * share);
    // The director's own sprite marks the spot, when the data gives it one.
    QJRValue sprite = QJMemberGet(AsObject(self), s_djDebugSprite.Id()), frameIndex(0.0), px(x), py(y);
    // The rings are already drawn by now, so a missing sprite only leaves out the mark and the
    // loop goes on to the next sound.
    if (!Call(s_djDebugSpriteExists, self, other, {&sprite}).asBool()) continue;
    Call(s_djDebugDrawSprite, self, other, {&sprite, &frameIndex, &px, &py});
  }
}

void kzl_Object_obj_dj_Draw_64(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_dj_Draw_64", 1);
  if (!Global(s_djDebugOn).asBool()) return;
  QJRValue font(0.0);
  Call(s_djDebugFont, self, other, {&font});
  // Sets the opacity back to full, as the rings in the Draw event leave it at 0.5.
  DjDebugSetColour(self, other, kDjDebugWhite, 1);
  frame.Line(2);
  QJRValue format(
      "som_gain_global: {0}% >> Aperte S + UP/DOWN para controlar o volume.\n"
      "msc_gain_global: {1}% >> Aperte M + UP/DOWN para controlar o volume.\n"
      "som_ui_gain_global: {2}% >> Aperte U + UP/DOWN para controlar o volume.");
  // Gains are kept as fractions and shown as percentages, so 0.35 reads as 35. The text is built
  // before the keys are handled, so a change shows on the next draw.
  QJRValue som(Global(s_djDebugSom).asReal() * 100), msc(Global(s_djDebugMsc).asReal() * 100),
      ui(Global(s_djDebugUi).asReal() * 100);
  QJRValue text = Call(s_djDebugString, self, other, {&format, &som, &msc, &ui});
  QJRValue at(kDjDebugTextAt);
  Call(s_djDebugText, self, other, {&at, &at, &text});
  frame.Line(3);
  DjDebugAdjust(self, other, 'S', s_djDebugSom);
  DjDebugAdjust(self, other, 'M', s_djDebugMsc);
  DjDebugAdjust(self, other, 'U', s_djDebugUi);
  QJRValue space(kVkSpace);
  // Tests for the press and not the hold, so that keeping Space down does not start the track
  // again on every draw.
  if (!Call(s_djDebugKeyPressed, self, other, {&space}).asBool()) return;
  for (const char letter : {'M', 'N'}) {
    if (!DjDebugHeld(self, other, letter)) continue;
    // M passes true as the second argument and N passes false. If both letters are held, both
    // calls are made, M's first.
    QJRValue music = DjAsset(self, other, "msc_placeholder"), stopOthers(letter == 'M');
    RValue* pointers[] = {&music, &stopOthers};
    QJRValue ignored;
    kzl_Script_dj_set_trilha_sonora(self, other, ignored, 2, pointers);
  }
}
