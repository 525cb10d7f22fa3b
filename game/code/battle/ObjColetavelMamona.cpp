// obj_coletavel_mamona: the castor bean the "MAMONA" pickup attaches to an
// enemy. For half a second it grows out of the enemy along animation curve
// 1 (drawn at scale k x (1 - v), v x (height + 100) above it), starting its
// animation at 30 %; from frame 14 the enemy is hidden, and the last frame
// kills it. The enemy's Draw draws the bean (draw_mamona); the object itself
// is invisible. It stands still while the game is paused.
#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/EfeitosTemp.h"
#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Counted down by delta_time in cooldown_aparicao, so the growth takes the same time at whatever
// step rate: about 30 steps at 60 steps a second.
constexpr double kMamonaCrescimento = 500000;  // microseconds
// A share of the growth, not a time: it is passed once more than 150000 of the 500000 microseconds
// have gone.
constexpr double kMamonaAnimaApos = 0.3;
constexpr double kMamonaAlturaInicial = 100;
constexpr double kMamonaAlturaExtra = 100;
// Compared with image_index, which counts from 0. The hiding test runs only before the last frame,
// so the sprite needs at least 16 frames for it to happen: with 15, frame 14 is already the last
// one and kills at once.
constexpr double kMamonaEscondeNoQuadro = 14;
constexpr double kMamonaCurva = 1;
// The damage every damageable instance takes as an outright kill.
constexpr double kMamonaMata = -314159.265359;

QJBuiltin s_mamonaExists("instance_exists");
QJBuiltin s_mamonaDestroy("instance_destroy");
QJBuiltin s_mamonaCurveChannel("animcurve_get_channel");
QJBuiltin s_mamonaCurveEvaluate("animcurve_channel_evaluate");
QJBuiltin s_mamonaDrawSpriteExt("draw_sprite_ext");
QJBuiltinVariable s_mamonaDeltaTime("delta_time");

QJMemberName s_mamonaPause("in_pause_any");
QJMemberName s_mamonaTextureSize("ram_texture_size");
QJMemberName s_mamonaX("x");
QJMemberName s_mamonaY("y");
QJMemberName s_mamonaInstInimigo("inst_inimigo");
QJMemberName s_mamonaTotal("cooldown_aparicao_total");
QJMemberName s_mamonaCooldown("cooldown_aparicao");
QJMemberName s_mamonaPorcentagem("cooldown_aparicao_porcentagem");
QJMemberName s_mamonaAparicaoY("aparicao_y");
QJMemberName s_mamonaDrawMamona("draw_mamona");
QJMemberName s_mamonaImageIndex("image_index");
QJMemberName s_mamonaImageNumber("image_number");
QJMemberName s_mamonaImageSpeed("image_speed");
QJMemberName s_mamonaImageXscale("image_xscale");
QJMemberName s_mamonaImageYscale("image_yscale");
QJMemberName s_mamonaImageAlpha("image_alpha");
QJMemberName s_mamonaBboxTop("bbox_top");
QJMemberName s_mamonaBboxBottom("bbox_bottom");
QJMemberName s_mamonaXVisual("x_visual");
QJMemberName s_mamonaYVisual("y_visual");
QJMemberName s_mamonaVidaSofrerDano("vida_sofrer_dano");
QJMemberName s_mamonaSpriteInit("sprite_peleja_init");
QJMemberName s_mamonaSpriteUpdate("sprite_peleja_update");

// The instance's own variables draw_sprite_ext takes, in its order; y is
// raised by aparicao_y.
QJMemberName s_mamonaDrawnAs[] = {QJMemberName("sprite_index"),
                                  QJMemberName("image_index"),
                                  QJMemberName("x"),
                                  QJMemberName("y"),
                                  QJMemberName("image_xscale"),
                                  QJMemberName("image_yscale"),
                                  QJMemberName("image_angle"),
                                  QJMemberName("image_blend"),
                                  QJMemberName("image_alpha")};

// draw_mamona(): the bean at its frame, raised above its position.
RValue& MamonaDraw(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  // All values come from self, so this must run with the bean as self, not with the enemy that
  // asks for the drawing.
  QJStackFrame frame("obj_coletavel_mamona draw_mamona", 1);
  // Runs before the variables are read, so whatever it changes in them shows in this same draw.
  CallGlobal(self, other, s_mamonaSpriteUpdate);
  QJRValue values[9];
  RValue* arguments[9];
  for (int i = 0; i < 9; ++i) {
    values[i] = SelfGet(self, s_mamonaDrawnAs[i]);
    arguments[i] = &values[i];
  }
  // Index 3 is y, which grows downwards, so subtracting raises the bean. The call sees the new
  // value because arguments points into values.
  values[3] = values[3] - SelfGet(self, s_mamonaAparicaoY);
  QJRValue ignored;
  QJKZL_CallLegacyFunction(self, other, ignored, 9, s_mamonaDrawSpriteExt.Index(), arguments);
  return ReturnUndefined(result);
}

// One step of growth: progress, the animation's start, the size and height.
void MamonaCrescer(CInstance* self, CInstance* other, const QJRValue& enemy, double k) {
  const double total = SelfGet(self, s_mamonaTotal).asReal();
  // The last growing step can take this below 0 and progress slightly above 1: with 10000 left, a
  // step of 16667 gives 1.013. From the next step on, Step no longer comes here.
  const QJRValue cooldown = SelfGet(self, s_mamonaCooldown) - s_mamonaDeltaTime.Get(self);
  SelfSet(self, s_mamonaCooldown, cooldown);
  QJRValue progress(1 - cooldown.asReal() / total);
  SelfSet(self, s_mamonaPorcentagem, progress);
  if (progress.asReal() > kMamonaAnimaApos) SelfSet(self, s_mamonaImageSpeed, QJRValue(1.0));
  QJRValue curve(kMamonaCurva), channelIndex(0.0);
  QJRValue channel = Call(s_mamonaCurveChannel, self, other, {&curve, &channelIndex});
  const double v = Call(s_mamonaCurveEvaluate, self, other, {&channel, &progress}).asReal();
  // Size and lift work against each other. With k 1, v 0.25 and an enemy 200 tall, the scale is
  // 0.75 and the lift 0.25 x 300 = 75; at v 0 the bean has its full size and no lift.
  SelfSet(self, s_mamonaImageXscale, QJRValue(k * (1 - v)));
  SelfSet(self, s_mamonaImageYscale, QJRValue(k * (1 - v)));
  const double height =
      TargetVariable(enemy, s_mamonaBboxBottom).asReal() - TargetVariable(enemy, s_mamonaBboxTop).asReal();
  SelfSet(self, s_mamonaAparicaoY, QJRValue(v * (height + kMamonaAlturaExtra)));
}

}  // namespace

void kzl_Object_obj_coletavel_mamona_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_mamona_Create_0", 1);
  QJRValue name("spr_peleja_mamona_002");
  CallGlobal(self, other, s_mamonaSpriteInit, {&name});
  frame.Line(2);
  // Set after sprite_peleja_init so that these values are the ones that hold. Speed 0 keeps the
  // bean on frame 0 until MamonaCrescer starts the animation.
  SelfSet(self, s_mamonaImageIndex, QJRValue(0.0));
  SelfSet(self, s_mamonaImageSpeed, QJRValue(0.0));
  SelfSet(self, s_mamonaImageXscale, QJRValue(0.0));
  SelfSet(self, s_mamonaImageYscale, QJRValue(0.0));
  // Whoever creates the bean must put the enemy here before the first unpaused Step, which
  // destroys a bean without an existing enemy.
  SelfSet(self, s_mamonaInstInimigo, QJRValue(kEfeitoTempNoone));
  SelfSet(self, s_mamonaTotal, QJRValue(kMamonaCrescimento));
  SelfSet(self, s_mamonaCooldown, SelfGet(self, s_mamonaTotal));
  SelfSet(self, s_mamonaPorcentagem, QJRValue(0.0));
  // Not seen as such: the scale is still 0, and the first growing step writes both anew.
  SelfSet(self, s_mamonaAparicaoY, QJRValue(kMamonaAlturaInicial));
  SelfSet(self, s_mamonaDrawMamona, EfeitoTempMethod(MamonaDraw));
}

void kzl_Object_obj_coletavel_mamona_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_coletavel_mamona_Step_0", 1);
  // Returning before the countdown keeps paused time out of the growth.
  if (Truth(Global(s_mamonaPause))) return;
  QJRValue enemy = SelfGet(self, s_mamonaInstInimigo);
  QJRValue ignored;
  // Has to come before the reads of the enemy below. The return is needed because instance_destroy
  // does not end the running event.
  if (!Call(s_mamonaExists, self, other, {&enemy}).asBool()) {
    s_mamonaDestroy.Call(self, other, ignored);
    return;
  }
  frame.Line(3);
  SelfSet(self, s_mamonaX, CallInstanceMethod(enemy, s_mamonaXVisual));
  SelfSet(self, s_mamonaY, CallInstanceMethod(enemy, s_mamonaYVisual));
  const double k = Equal(Global(s_mamonaTextureSize), QJRValue(0.0)) ? 2 : 1;
  frame.Line(5);
  // Once the time is up only the scale is fixed at k; aparicao_y keeps what the last growing step
  // gave it.
  if (SelfGet(self, s_mamonaCooldown).asReal() > 0) {
    MamonaCrescer(self, other, enemy, k);
  } else {
    SelfSet(self, s_mamonaImageXscale, QJRValue(k));
    SelfSet(self, s_mamonaImageYscale, QJRValue(k));
  }
  frame.Line(7);
  // The frame alone decides the end; the growth countdown is not asked. With 20 frames, the enemy
  // is hidden from 14 until the index reaches 19, and then it is killed.
  const double frameIndex = SelfGet(self, s_mamonaImageIndex).asReal();
  if (frameIndex < SelfGet(self, s_mamonaImageNumber).asReal() - 1) {
    if (frameIndex >= kMamonaEscondeNoQuadro) SetTargetVariable(enemy, s_mamonaImageAlpha, QJRValue(0.0));
    return;
  }
  QJRValue kill(kMamonaMata);
  // Happens once, since the bean destroys itself right after.
  CallInstanceMethod(enemy, s_mamonaVidaSofrerDano, {&kill});
  s_mamonaDestroy.Call(self, other, ignored);
}
