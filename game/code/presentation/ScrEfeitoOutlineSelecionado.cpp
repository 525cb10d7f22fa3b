// scr_efeito_outline_selecionado: what the player points at is drawn with an
// outline whose width pulses with the selection curve (curve 2, channel 0)
// along obj_efeitos_controle's shared counter, so every selected thing on
// screen pulses in step. Each selected draw raises the controller's flag,
// which lets the counter advance in the next step.
#include <array>

#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

// Each selected draw works in two stages: it turns the controller's counter into one outline
// width, then hands its own arguments, with that width put in place of the minimum and maximum, to
// an outline script from ScrEfeitoOutline.cpp. No drawing happens here directly. The three sprite
// functions all go through draw_sprite_ext_with_outline and the text one through
// draw_text_ext_transformed_with_outline, so argument positions here must stay in step with those
// scripts. The state shared between draws lives on the controller instances, as a counter that is
// read and a flag that is written.
QJBuiltin s_selAssetGetIndex("asset_get_index");
QJBuiltin s_selInstanceNumber("instance_number");
QJBuiltin s_selInstanceFind("instance_find");
QJBuiltin s_selVariableGet("variable_instance_get");
QJBuiltin s_selVariableSet("variable_instance_set");
QJBuiltin s_selCurveChannel("animcurve_get_channel");
QJBuiltin s_selCurveEvaluate("animcurve_channel_evaluate");

// Read only by draw_self_selected; the other functions get these values as arguments.
QJMemberName s_selSpriteIndex("sprite_index");
QJMemberName s_selImageIndex("image_index");
QJMemberName s_selX("x");
QJMemberName s_selY("y");
QJMemberName s_selImageXscale("image_xscale");
QJMemberName s_selImageYscale("image_yscale");
QJMemberName s_selImageAngle("image_angle");
QJMemberName s_selImageBlend("image_blend");
QJMemberName s_selImageAlpha("image_alpha");

// Passed to animcurve_get_channel as an asset index rather than a name, so it has to keep matching
// the curve's place among the game's assets.
constexpr double kSelectionCurve = 2;
// 0xFFFFFF, all three channels full: as a blend colour it leaves the sprite's own colours
// unchanged.
constexpr double kSelectedWhite = 16777215;

int ControllerObject(CInstance* self, CInstance* other) {
  // The lookup by name is kept for later calls. A negative answer, which asset_get_index gives for
  // an unknown name, does not count as cached, so the next call looks again.
  static int object = -1;
  if (object < 0) {
    QJRValue name("obj_efeitos_controle");
    object = Call(s_selAssetGetIndex, self, other, {&name}).asInt32();
  }
  return object;
}

// Raises the controller's flag on every instance of it and answers the
// width of the curve at its counter: minimum at 0, maximum at 1.
double SelectedWidth(CInstance* self, CInstance* other, const QJRValue& minimum, const QJRValue& maximum) {
  const int object = ControllerObject(self, other);
  QJRValue objectValue(object);
  const int count = Call(s_selInstanceNumber, self, other, {&objectValue}).asInt32();
  QJRValue flag("contorno_selecionado_update_step");
  QJRValue raised(true);
  // The flag goes to every instance, but the counter is read from instance 0 alone, so several
  // controllers still give a single width.
  QJRValue first;
  for (int i = 0; i < count; ++i) {
    QJRValue n(i);
    QJRValue instance = Call(s_selInstanceFind, self, other, {&objectValue, &n});
    if (i == 0) first = instance;
    Call(s_selVariableSet, self, other, {&instance, &flag, &raised});
  }
  // Checked before the counter is read, because with no instances the loop never assigned `first`.
  if (count == 0) QJError("Unable to find instance for object index %d", object);
  QJRValue counterName("contorno_selecionado_step");
  QJRValue counter = Call(s_selVariableGet, self, other, {&first, &counterName});
  QJRValue curve(kSelectionCurve), channelIndex(0.0);
  QJRValue channel = Call(s_selCurveChannel, self, other, {&curve, &channelIndex});
  QJRValue value = Call(s_selCurveEvaluate, self, other, {&channel, &counter});
  // The remap script takes mutable pointers, so the const bounds are copied into locals. The order
  // is value, source range, target range: with the sprite defaults, a curve value of 0 gives 13
  // and 1 gives 25.
  QJRValue from(0.0), to(1.0), low(minimum), high(maximum), width;
  std::array<RValue*, 5> remap{&value, &from, &to, &low, &high};
  kzl_Script_math_remap(self, other, width, 5, remap.data());
  return width.asReal();
}

// Calls an outline script with the arguments in order.
template <size_t N>
void Outline(PFUNC_QJC script, CInstance* self, CInstance* other, std::array<QJRValue, N> values) {
  // `values` is taken by value, so the storage these pointers refer to belongs to this call and
  // lasts until the script returns. N becomes the script's argument count, which makes every slot
  // count as passed, even one the caller left unfilled.
  std::array<RValue*, N> pointers;
  for (size_t i = 0; i < N; ++i) pointers[i] = &values[i];
  QJRValue ignored;
  script(self, other, ignored, int(N), pointers.data());
}

// Pairs a script name with its function for the binding loop at the end of the file.
struct SelectionDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
SelectionDeclaration s_selectionFunctions[] = {
    {QJMemberName("draw_sprite_ext_selected"), kzl_Script_draw_sprite_ext_selected},
    {QJMemberName("draw_sprite_selected"), kzl_Script_draw_sprite_selected},
    {QJMemberName("draw_self_selected"), kzl_Script_draw_self_selected},
    {QJMemberName("draw_text_ext_transformed_selected"), kzl_Script_draw_text_ext_transformed_selected},
};

}  // namespace

// sprite, frame, x, y, xscale, yscale, rotation, colour, alpha, outline
// colour, minimum width (13), maximum width (25), precision (20).
RValue& kzl_Script_draw_sprite_ext_selected(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_draw_sprite_ext_selected", 1);
  const QJRValue minimum = ArgumentOr(argc, args, 10, QJRValue(13.0));
  const QJRValue maximum = ArgumentOr(argc, args, 11, QJRValue(25.0));
  // The number of shifted copies around the circle: 20 puts them 18 degrees apart.
  const QJRValue precision = ArgumentOr(argc, args, 12, QJRValue(20.0));
  // Worked out before anything is drawn, so the controller's flag is already up when the outline
  // script starts.
  const QJRValue width(SelectedWidth(self, other, minimum, maximum));
  std::array<QJRValue, 12> values;
  // The first ten arguments sit at the same positions in both scripts. After them, minimum,
  // maximum and precision (10 to 12) shrink to width and precision (10 and 11).
  for (int i = 0; i < 10; ++i) values[i] = QJRValue(QJArgument(argc, args, i));
  // The scratch surface follows the pulse: its margin is the rounded-up width plus 40, so width 13
  // adds 106 pixels to each dimension and width 25 adds 130. The outline script subtracts the same
  // margin when placing the surface, which keeps the sprite still.
  values[10] = width;
  values[11] = precision;
  Outline(kzl_Script_draw_sprite_ext_with_outline, self, other, values);
  return ReturnUndefined(result);
}

// sprite, frame, x, y, outline colour, minimum width (13), maximum width
// (25), precision (20): at scale 1, unrotated, white and opaque.
RValue& kzl_Script_draw_sprite_selected(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_draw_sprite_selected", 1);
  const QJRValue minimum = ArgumentOr(argc, args, 5, QJRValue(13.0));
  const QJRValue maximum = ArgumentOr(argc, args, 6, QJRValue(25.0));
  const QJRValue precision = ArgumentOr(argc, args, 7, QJRValue(20.0));
  const QJRValue width(SelectedWidth(self, other, minimum, maximum));
  // The size is spelled out because a braced list cannot deduce it. The caller's outline colour
  // moves from position 4 to 9, behind the fixed scale, rotation, colour and alpha. Those last two
  // also remain as the draw colour and draw alpha afterwards.
  Outline<12>(kzl_Script_draw_sprite_ext_with_outline, self, other,
              {QJArgument(argc, args, 0), QJArgument(argc, args, 1), QJArgument(argc, args, 2),
               QJArgument(argc, args, 3), QJRValue(1.0), QJRValue(1.0), QJRValue(0.0),
               QJRValue(kSelectedWhite), QJRValue(1.0), QJArgument(argc, args, 4), width, precision});
  return ReturnUndefined(result);
}

// outline colour, minimum width (13), maximum width (25), precision (20),
// with the instance's own sprite.
RValue& kzl_Script_draw_self_selected(CInstance* self, CInstance* other, RValue& result, int argc,
                                      RValue** args) {
  QJStackFrame frame("kzl_Script_draw_self_selected", 1);
  const QJRValue minimum = ArgumentOr(argc, args, 1, QJRValue(13.0));
  const QJRValue maximum = ArgumentOr(argc, args, 2, QJRValue(25.0));
  const QJRValue precision = ArgumentOr(argc, args, 3, QJRValue(20.0));
  const QJRValue width(SelectedWidth(self, other, minimum, maximum));
  QJObjectBase* me = AsObject(self);
  // The scales keep their signs, since the outline script mirrors the finished surface by them.
  // The draw colour and alpha are left at the instance's image_blend and image_alpha.
  Outline<12>(kzl_Script_draw_sprite_ext_with_outline, self, other,
              {QJMemberGet(me, s_selSpriteIndex.Id()), QJMemberGet(me, s_selImageIndex.Id()),
               QJMemberGet(me, s_selX.Id()), QJMemberGet(me, s_selY.Id()),
               QJMemberGet(me, s_selImageXscale.Id()), QJMemberGet(me, s_selImageYscale.Id()),
               QJMemberGet(me, s_selImageAngle.Id()), QJMemberGet(me, s_selImageBlend.Id()),
               QJMemberGet(me, s_selImageAlpha.Id()), QJArgument(argc, args, 0), width, precision});
  return ReturnUndefined(result);
}

// x, y, text, line separation, line width, xscale, yscale, angle, outline
// colour, minimum width (5), maximum width (7), precision (15); never the
// debug frame.
RValue& kzl_Script_draw_text_ext_transformed_selected(CInstance* self, CInstance* other, RValue& result,
                                                      int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_draw_text_ext_transformed_selected", 1);
  const QJRValue minimum = ArgumentOr(argc, args, 9, QJRValue(5.0));
  const QJRValue maximum = ArgumentOr(argc, args, 10, QJRValue(7.0));
  // Fifteen copies plus the text itself make 16 text draws per call.
  const QJRValue precision = ArgumentOr(argc, args, 11, QJRValue(15.0));
  const QJRValue width(SelectedWidth(self, other, minimum, maximum));
  std::array<QJRValue, 12> values;
  // Nine arguments are shared here, not ten as for sprites, because the text script has its
  // outline width at position 9. Slot 11, which that script reads as the debug frame switch, is
  // not filled.
  for (int i = 0; i < 9; ++i) values[i] = QJRValue(QJArgument(argc, args, i));
  values[9] = width;
  values[10] = precision;
  Outline(kzl_Script_draw_text_ext_transformed_with_outline, self, other, values);
  return ReturnUndefined(result);
}

RValue& kzl_GlobalScript_scr_efeito_outline_selecionado(CInstance* self, CInstance*, RValue& result, int,
                                                        RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_efeito_outline_selecionado", 1);
  // Binds the four names to their functions; `result` is handed back untouched.
  for (SelectionDeclaration& declaration : s_selectionFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
