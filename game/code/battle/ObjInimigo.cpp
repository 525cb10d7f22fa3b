// obj_inimigo: every enemy of the battle. The spawner fills an instance from
// its content row; the object owns what all enemies share: health, with each
// damage source counted once, death with its drop, the knock-back that
// pushes and may hurt, bleeding, freezing per period of the day, the pause,
// and its drawing with tints, facing and the attached castor bean. Weapons
// reach it only through the methods its Create binds.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// The damage the castor bean passes to kill outright.
constexpr double kInimigoKill = -314159.265359;
// A knock-back slower than this (pixels per second) is over.
constexpr double kInimigoAfastarStop = 5;
// The red tint of bleeding rises and fades at 2.4 a second, up to half.
constexpr double kInimigoTintRate = 0.0000024, kInimigoTintMax = 0.5;
// A freeze still running: more than half a microsecond left.
constexpr double kInimigoFrozenDraw = 0.5;
constexpr double kInimigoFrozenBlend = 16711680;
constexpr double kInimigoWhite = 16777215, kInimigoRed = 4274122;
// The drop is always the collectibles' first row: the category drawn has
// no mapping to rows yet.
constexpr double kInimigoDropRow = 0;

QJBuiltin s_inimigoEventInherited("event_inherited");
QJBuiltin s_inimigoDestroy("instance_destroy");
QJBuiltin s_inimigoIrandom("irandom");
QJBuiltin s_inimigoRandom("random");
QJBuiltin s_inimigoMergeColor("merge_color");
QJBuiltin s_inimigoDrawSelf("draw_self");
QJBuiltin s_inimigoNearest("instance_nearest");
QJBuiltin s_inimigoPointDirection("point_direction");
QJBuiltinVariable s_inimigoDeltaTime("delta_time");

QJMemberName s_inimigoId("id");
QJMemberName s_inimigoX("x");
QJMemberName s_inimigoY("y");
QJMemberName s_inimigoSpeed("speed");
QJMemberName s_inimigoBboxLeft("bbox_left");
QJMemberName s_inimigoBboxRight("bbox_right");
QJMemberName s_inimigoBboxTop("bbox_top");
QJMemberName s_inimigoBboxBottom("bbox_bottom");
QJMemberName s_inimigoImageXscale("image_xscale");
QJMemberName s_inimigoImageBlend("image_blend");
QJMemberName s_inimigoImageSpeed("image_speed");
QJMemberName s_inimigoSpriteIndex("sprite_index");
QJMemberName s_inimigoPause("in_pause_any");
QJMemberName s_inimigoTextureSize("ram_texture_size");
QJMemberName s_inimigoPeriodo("linha_do_tempo_get_periodo_do_dia_agora");
QJMemberName s_inimigoDropar("coletavel_dropar");

QJMemberName s_inimigoVida("vida");
QJMemberName s_inimigoVidaMax("atributo_vida_max");
// Grows by one entry for each accepted source, and nothing in this object empties it.
QJMemberName s_inimigoFontes("array_instancias_que_deram_dano");
// Create gives no default for this list or for atributo_drop_chance, and InimigoDie reads both, so
// they must be filled before the enemy can die.
QJMemberName s_inimigoDropCategoria("atributo_drop_categoria");
QJMemberName s_inimigoDropChance("atributo_drop_chance");
QJMemberName s_inimigoComportamento("funcao_comportamento");
QJMemberName s_inimigoXscale1k("xscale_original_1k");
QJMemberName s_inimigoXscale2k("xscale_original_2k");
// Two countdowns in microseconds, one for each half of the day. Whoever freezes an enemy writes
// microseconds here, not seconds.
QJMemberName s_inimigoCongelar("efeito_congelar");
QJMemberName s_inimigoMamona("inst_coletavel_mamona_associada");
QJMemberName s_inimigoDrawMamona("draw_mamona");
QJMemberName s_inimigoAfastarSpeed("afastar_speed");
QJMemberName s_inimigoAfastarSpeedMax("afastar_speed_max");
// Seconds, used as the time constant of an exponential brake: after this long roughly 37% of the
// speed is left, not zero.
QJMemberName s_inimigoAfastarFrenagem("afastar_tempo_de_frenagem");
QJMemberName s_inimigoAfastarDirection("afastar_direction");
QJMemberName s_inimigoAfastarDirectionAdd("afastar_direction_add");
// A share of maximum health lost per second at full push speed: 0.2 on an enemy with 100 maximum
// health starts at 20 a second and falls off with the speed.
QJMemberName s_inimigoAfastarDano("afastar_dano");
// Microseconds left, although sangrar_start takes its duration in seconds.
QJMemberName s_inimigoSangrarDuracao("sangrar_duracao");
QJMemberName s_inimigoSangrarDano("sangrar_dano");
// How far the tint has gone from white to red, from 0 to 0.5. It outlives the bleeding itself so
// that the colour can fade out.
QJMemberName s_inimigoSangrarBlend("sangrar_blend");
QJMemberName s_inimigoXVisual("x_visual");
QJMemberName s_inimigoYVisual("y_visual");
QJMemberName s_inimigoVidaAdd("vida_add");
QJMemberName s_inimigoVidaPorcetagem("vida_get_porcetagem");
QJMemberName s_inimigoVidaSofrerDano("vida_sofrer_dano");
QJMemberName s_inimigoAfastarStart("afastar_start");
QJMemberName s_inimigoSangrarStart("sangrar_start");

double InimigoReal(CInstance* self, QJMemberName& name) { return SelfGet(self, name).asReal(); }
void InimigoSetReal(CInstance* self, QJMemberName& name, double value) {
  SelfSet(self, name, QJRValue(value));
}

// a <= b and a > b by the runtime's comparison, with its tolerance.
bool InimigoAtMost(double a, double b) { return a < b || Equal(QJRValue(a), QJRValue(b)); }
// The exact opposite of InimigoAtMost, so a value within the tolerance of zero is not above zero.
// The timers rely on this: a countdown with only a rounding remainder left counts as finished.
bool InimigoAbove(double a, double b) { return !InimigoAtMost(a, b); }

// A destroyed enemy stays findable until the step ends; it is done for.
bool InimigoGone(CInstance* self) { return InstanceGone(SelfGet(self, s_inimigoId)); }

// The slot of the freeze timers for the period now: 0 by day, else 1.
int InimigoPeriodSlot(CInstance* self, CInstance* other) {
  return Equal(CallGlobal(self, other, s_inimigoPeriodo), QJRValue("Dia")) ? 0 : 1;
}

// The middle of the collision box, which need not be the instance's x when the sprite's origin is
// off centre: edges at 100 and 160 give 130.
RValue& InimigoXVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result,
                QJRValue((InimigoReal(self, s_inimigoBboxLeft) + InimigoReal(self, s_inimigoBboxRight)) / 2));
}

RValue& InimigoYVisual(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result,
                QJRValue((InimigoReal(self, s_inimigoBboxTop) + InimigoReal(self, s_inimigoBboxBottom)) / 2));
}

// Healing stops at the maximum: 90 health plus 25 with a maximum of 100 gives 100.
RValue& InimigoVidaAdd(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  const double raised = InimigoReal(self, s_inimigoVida) + QJRValue(QJArgument(argc, args, 0)).asReal();
  InimigoSetReal(self, s_inimigoVida, std::min(raised, InimigoReal(self, s_inimigoVidaMax)));
  return ReturnUndefined(result);
}

// Returns a fraction, not a number out of 100: 30 health of 120 gives 0.25, which the health bar
// turns into 50 of its 200 pixels. The maximum must be above zero by the time a bar asks for it.
RValue& InimigoVidaPorcetagem(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  return Return(result, QJRValue(InimigoReal(self, s_inimigoVida) / InimigoReal(self, s_inimigoVidaMax)));
}

// Death: the enemy goes at once and decides its one drop.
void InimigoDie(CInstance* self, CInstance* other) {
  QJRValue ignored;
  // Destroying comes first, so InimigoGone already answers true for whatever the drop below sets
  // off. The members are still read afterwards, which works because the instance lasts until the
  // step ends.
  s_inimigoDestroy.Call(self, other, ignored);
  const int categories = Length(SelfGet(self, s_inimigoDropCategoria));
  if (categories > 0) {
    QJRValue last(categories - 1.0);
    // The drawn index is thrown away, but the call still advances the runtime's random sequence,
    // so removing it would change the roll below under a fixed seed.
    s_inimigoIrandom.Call(self, other, ignored, {&last});
  }
  QJRValue one(1.0);
  const double roll = Call(s_inimigoRandom, self, other, {&one}).asReal();
  // The chance is a fraction of 1: with 0.25, a roll of 0.2 drops and a roll of 0.6 does not. A
  // chance of 1 drops on every roll.
  if (!InimigoAtMost(roll, InimigoReal(self, s_inimigoDropChance))) return;
  QJRValue x = SelfGet(self, s_inimigoX), y = SelfGet(self, s_inimigoY), row(kInimigoDropRow);
  CallGlobal(self, other, s_inimigoDropar, {&x, &y, &row});
}

// vida_sofrer_dano(dano, fonte): false when refused. A source (other than
// noone) hurts an enemy once in its life; an enemy already dead takes
// nothing more, so it cannot die, and drop, twice.
RValue& InimigoVidaSofrerDano(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("obj_inimigo vida_sofrer_dano", 1);
  if (InimigoGone(self)) return Return(result, QJRValue(false));
  const QJRValue dano(QJArgument(argc, args, 0));
  const QJRValue fonte = ArgumentOr(argc, args, 1, QJRValue(kBattleNoone));
  // Hits without a source skip the list altogether, so they can land in every step.
  if (!Equal(fonte, QJRValue(kBattleNoone))) {
    QJRValue fontes = SelfGet(self, s_inimigoFontes);
    const int count = Length(fontes);
    for (int i = 0; i < count; ++i)
      if (Equal(fontes[i], fonte)) return Return(result, QJRValue(false));
    // Writing at index count appends. The source is recorded before the damage is worked out, so
    // even a hit of 0 uses it up.
    QJArraySet(fontes, count, fonte);
    SelfSet(self, s_inimigoFontes, fontes);
  }
  frame.Line(3);
  const double vida = InimigoReal(self, s_inimigoVida) - dano.asReal();
  InimigoSetReal(self, s_inimigoVida, vida);
  // The kill value needs its own test because it is negative: subtracting it from 50 health leaves
  // about 314209, which the first test would let live.
  if (InimigoAtMost(vida, 0) || Equal(dano, QJRValue(kInimigoKill))) InimigoDie(self, other);
  return Return(result, QJRValue(true));
}

// afastar_start(speed, tempo_de_frenagem, direction, direction_add, dano):
// a new knock-back in place of any running one.
RValue& InimigoAfastarStart(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  const QJRValue speed(QJArgument(argc, args, 0));
  SelfSet(self, s_inimigoAfastarSpeed, speed);
  // The starting speed is kept apart because the step scales the damage by current speed over
  // starting speed, and the current one shrinks as the push brakes.
  SelfSet(self, s_inimigoAfastarSpeedMax, speed);
  SelfSet(self, s_inimigoAfastarFrenagem, QJRValue(QJArgument(argc, args, 1)));
  SelfSet(self, s_inimigoAfastarDirection, QJRValue(QJArgument(argc, args, 2)));
  SelfSet(self, s_inimigoAfastarDirectionAdd, QJRValue(QJArgument(argc, args, 3)));
  SelfSet(self, s_inimigoAfastarDano, QJRValue(QJArgument(argc, args, 4)));
  return ReturnUndefined(result);
}

// sangrar_start(dano, duracao): dano a second for duracao seconds, in place
// of any running bleeding.
RValue& InimigoSangrarStart(CInstance* self, CInstance*, RValue& result, int argc, RValue** args) {
  SelfSet(self, s_inimigoSangrarDano, QJRValue(QJArgument(argc, args, 0)));
  // Steps count in microseconds, so 3 seconds are stored as 3000000. The tint is left alone: a
  // renewed bleeding goes on from the colour already reached.
  InimigoSetReal(self, s_inimigoSangrarDuracao,
                 QJRValue(QJArgument(argc, args, 1)).asReal() * kBattleMicroseconds);
  return ReturnUndefined(result);
}

// The behaviour of an enemy no row filled.
RValue& InimigoFuncaoVazia(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  DebugLine(self, other, "Função vazia");
  return ReturnUndefined(result);
}

// Binds the function to this enemy and stores it as a member, so that other objects can look it up
// by name and call it, as the health bars do with vida_get_porcetagem.
void InimigoBind(CInstance* self, QJMemberName& name, PFUNC_QJC function) {
  QJRValue method;
  QJSetScriptRef(&method, function, AsObject(self));
  SelfSet(self, name, method);
}

// A sourceless hit from the enemy's own Step.
void InimigoHurt(CInstance* self, CInstance* other, double dano) {
  QJRValue amount(dano);
  RValue* arguments[] = {&amount};
  QJRValue ignored;
  // With only one argument passed, the source falls back to noone. Given a real source, knock-back
  // and bleeding would hurt in their first step and be refused in every later one.
  InimigoVidaSofrerDano(self, other, ignored, 1, arguments);
}

// One step of the knock-back: the push moves the position itself, brakes
// exponentially, may hurt in proportion to the speed left and may turn.
void InimigoAfastarStep(CInstance* self, CInstance* other, double dt) {
  double speed = InimigoReal(self, s_inimigoAfastarSpeed);
  const double direction = InimigoReal(self, s_inimigoAfastarDirection);
  const double radians = direction * std::numbers::pi / 180;
  // Pixels for this frame: at 600 pixels a second and a frame of 16667 microseconds, the push is
  // 10 pixels.
  const double s = speed / kBattleMicroseconds * dt;
  InimigoSetReal(self, s_inimigoX, InimigoReal(self, s_inimigoX) + s * std::cos(radians));
  // Subtracted because y grows downwards in the room while directions turn counterclockwise: 90
  // degrees pushes the enemy up.
  InimigoSetReal(self, s_inimigoY, InimigoReal(self, s_inimigoY) - s * std::sin(radians));
  // With a brake time of 0.5 seconds, that same frame takes 600 down to 580. The brake time must
  // not be zero while a push runs.
  speed -= speed / (InimigoReal(self, s_inimigoAfastarFrenagem) * kBattleMicroseconds) * dt;
  // Exponential braking alone would never reach zero. This also catches a frame longer than the
  // brake time, which would turn the speed negative.
  if (speed < kInimigoAfastarStop) speed = 0;
  InimigoSetReal(self, s_inimigoAfastarSpeed, speed);
  const double vidaMax = InimigoReal(self, s_inimigoVidaMax);
  const double dano = InimigoReal(self, s_inimigoAfastarDano);
  // The damage uses the speed after braking, so the step that ends the push deals 0.
  if (InimigoAbove(dano, 0))
    InimigoHurt(
        self, other,
        dano * vidaMax / kBattleMicroseconds * dt * speed / InimigoReal(self, s_inimigoAfastarSpeedMax));
  // The new direction counts from the next step, since this step's push has already moved the
  // enemy.
  const double turn = InimigoReal(self, s_inimigoAfastarDirectionAdd);
  if (InimigoAbove(turn, 0))
    InimigoSetReal(self, s_inimigoAfastarDirection, direction + turn * vidaMax / kBattleMicroseconds * dt);
}

void InimigoSangrarStep(CInstance* self, CInstance* other, double dt) {
  const double left = InimigoReal(self, s_inimigoSangrarDuracao);
  const double blend = InimigoReal(self, s_inimigoSangrarBlend);
  // The last step deals a full frame of damage even when less time than that was left, and leaves
  // the countdown at or below zero, which ends the bleeding.
  if (InimigoAbove(left, 0)) {
    InimigoSetReal(self, s_inimigoSangrarDuracao, left - dt);
    InimigoHurt(self, other, InimigoReal(self, s_inimigoSangrarDano) / kBattleMicroseconds * dt);
    InimigoSetReal(self, s_inimigoSangrarBlend,
                   std::clamp(blend + kInimigoTintRate * dt, 0.0, kInimigoTintMax));
  } else {
    InimigoSetReal(self, s_inimigoSangrarBlend,
                   std::clamp(blend - kInimigoTintRate * dt, 0.0, kInimigoTintMax));
  }
}

struct InimigoDefault {
  QJMemberName name;
  double number;
};
// The numeric attributes every instance starts with. A row's values have to be written after
// Create, or these zeros would replace them.
InimigoDefault s_inimigoZeros[] = {
    {QJMemberName("atributo_vida_max"), 0},
    {QJMemberName("atributo_velocidade_movimento"), 0},
    {QJMemberName("atributo_dano_por_segundo_melee"), 0},
    {QJMemberName("atributo_dano_projetil"), 0},
    {QJMemberName("atributo_recarga_projeteis"), 0},
    {QJMemberName("atributo_numero_projeteis"), 0},
    {QJMemberName("atributo_velocidade_projeteis"), 0},
    {QJMemberName("atributo_duracao"), 0},
};
// Within this object only Create touches the members from here down to cooldown_ataque. Step and
// Draw never read them.
QJMemberName s_inimigoInimigoId("inimigo_id");
QJMemberName s_inimigoNome("nome");
QJMemberName s_inimigoTipo("tipo_inimigo");
QJMemberName s_inimigoMapa("mapa_inimigo");
QJMemberName s_inimigoCorpoACorpo("is_corpo_a_corpo");
QJMemberName s_inimigoLongaDistancia("is_longa_distancia");
QJMemberName s_inimigoSpritesParado("sprites_parado");
QJMemberName s_inimigoSpritesAtacando("sprites_atacando");
QJMemberName s_inimigoSpritesProjetil("sprites_projetil");
QJMemberName s_inimigoPeriodoDoDia("periodo_do_dia");
QJMemberName s_inimigoCooldownAtaque("cooldown_ataque");

}  // namespace

void kzl_Object_obj_inimigo_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_inimigo_Create_0", 1);
  QJRValue ignored;
  // The parent's Create runs first, so the values set below win over any it gives the same
  // members.
  s_inimigoEventInherited.Call(self, other, ignored);
  frame.Line(2);
  SelfSet(self, s_inimigoInimigoId, QJRValue("IN000"));
  SelfSet(self, s_inimigoNome, QJRValue(""));
  for (InimigoDefault& value : s_inimigoZeros) SelfSet(self, value.name, QJRValue(value.number));
  SelfSet(self, s_inimigoTipo, QJRValue(""));
  SelfSet(self, s_inimigoMapa, QJRValue(""));
  SelfSet(self, s_inimigoCorpoACorpo, QJRValue(false));
  SelfSet(self, s_inimigoLongaDistancia, QJRValue(false));
  for (QJMemberName* set : {&s_inimigoSpritesParado, &s_inimigoSpritesAtacando, &s_inimigoSpritesProjetil})
    SelfSet(self, *set, NewArray(self, other, 0));
  InimigoBind(self, s_inimigoComportamento, InimigoFuncaoVazia);
  SelfSet(self, s_inimigoFontes, NewArray(self, other, 0));
  SelfSet(self, s_inimigoPeriodoDoDia, QJRValue(""));
  SelfSet(self, s_inimigoCooldownAtaque, QJRValue(0.0));
  frame.Line(5);
  // Read once here, while the scale still has its original sign: Draw later overwrites
  // image_xscale with a mirrored or plain copy of one of these two.
  const double xscale = InimigoReal(self, s_inimigoImageXscale);
  InimigoSetReal(self, s_inimigoXscale1k, xscale * 2);
  InimigoSetReal(self, s_inimigoXscale2k, xscale);
  SelfSet(self, s_inimigoCongelar, NewArray(self, other, 2));
  InimigoBind(self, s_inimigoXVisual, InimigoXVisual);
  InimigoBind(self, s_inimigoYVisual, InimigoYVisual);
  // The maximum was set to 0 just above, so health starts at 0 too. Nothing in this object copies
  // the maximum again, so whoever fills it must also set vida, or the first hit kills.
  SelfSet(self, s_inimigoVida, SelfGet(self, s_inimigoVidaMax));
  InimigoBind(self, s_inimigoVidaAdd, InimigoVidaAdd);
  InimigoBind(self, s_inimigoVidaPorcetagem, InimigoVidaPorcetagem);
  InimigoBind(self, s_inimigoVidaSofrerDano, InimigoVidaSofrerDano);
  SelfSet(self, s_inimigoMamona, QJRValue(kBattleNoone));
  frame.Line(8);
  // A speed of 0 means that no push is running. Step then skips InimigoAfastarStep, which divides
  // by the brake time and the starting speed and so must not run on these zeros.
  for (QJMemberName* zero :
       {&s_inimigoAfastarSpeed, &s_inimigoAfastarSpeedMax, &s_inimigoAfastarFrenagem,
        &s_inimigoAfastarDirection, &s_inimigoAfastarDirectionAdd, &s_inimigoAfastarDano})
    InimigoSetReal(self, *zero, 0);
  InimigoBind(self, s_inimigoAfastarStart, InimigoAfastarStart);
  for (QJMemberName* zero : {&s_inimigoSangrarDuracao, &s_inimigoSangrarDano, &s_inimigoSangrarBlend})
    InimigoSetReal(self, *zero, 0);
  InimigoBind(self, s_inimigoSangrarStart, InimigoSangrarStart);
}

void kzl_Object_obj_inimigo_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_inimigo_Step_0", 1);
  if (Truth(Global(s_inimigoPause))) {
    // The runtime moves an instance by its speed after Step, so returning alone would let the
    // enemy glide on through the pause. Knock-back, bleeding and freeze all stand still meanwhile,
    // because their countdowns come after this return.
    InimigoSetReal(self, s_inimigoSpeed, 0);
    return;
  }
  const double dt = s_inimigoDeltaTime.Get(self).asReal();
  frame.Line(2);
  if (InimigoAbove(InimigoReal(self, s_inimigoAfastarSpeed), 0)) InimigoAfastarStep(self, other, dt);
  // The push may have killed the enemy. Without this check a dead one would go on to bleed and run
  // its behaviour in the same step.
  if (InimigoGone(self)) return;
  frame.Line(3);
  InimigoSangrarStep(self, other, dt);
  if (InimigoGone(self)) return;
  frame.Line(4);
  // Knock-back and bleeding have already run, so a freeze does not stop them. It holds back only
  // the enemy's own movement and behaviour.
  const int slot = InimigoPeriodSlot(self, other);
  QJRValue freeze = SelfGet(self, s_inimigoCongelar);
  const double frozen = QJRValue(freeze[slot]).asReal();
  if (InimigoAbove(frozen, 0)) {
    // Only the present period's timer runs down: what is left of a night freeze waits through the
    // day and resumes the next night. It may end below zero, which counts as over.
    QJArraySet(freeze, slot, QJRValue(frozen - dt));
    SelfSet(self, s_inimigoCongelar, freeze);
    InimigoSetReal(self, s_inimigoSpeed, 0);
    return;
  }
  frame.Line(5);
  // Looked up in every step, so a behaviour assigned after Create takes over from the empty one at
  // once. It receives the enemy's own id as its single argument.
  QJRValue behaviour = SelfGet(self, s_inimigoComportamento), id = SelfGet(self, s_inimigoId);
  RValue* arguments[] = {&id};
  QJRValue ignored;
  QJKZL_CallMethod(self, other, ignored, 1, &behaviour, arguments);
}

void kzl_Object_obj_inimigo_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_inimigo_Draw_0", 1);
  const int slot = InimigoPeriodSlot(self, other);
  if (InimigoAbove(QJRValue(SelfGet(self, s_inimigoCongelar)[slot]).asReal(), kInimigoFrozenDraw)) {
    InimigoSetReal(self, s_inimigoImageBlend, kInimigoFrozenBlend);
    // Stops the animation on its current frame. The other branch sets the speed back to 1 in every
    // Draw, so nothing has to undo this when the freeze ends.
    InimigoSetReal(self, s_inimigoImageSpeed, 0);
  } else {
    QJRValue white(kInimigoWhite), red(kInimigoRed), amount = SelfGet(self, s_inimigoSangrarBlend);
    // An amount of 0 gives plain white, which leaves the sprite's colours as they are. At the
    // limit of 0.5 the blend is halfway to red.
    SelfSet(self, s_inimigoImageBlend, Call(s_inimigoMergeColor, self, other, {&white, &red, &amount}));
    InimigoSetReal(self, s_inimigoImageSpeed, 1);
  }
  frame.Line(2);
  QJRValue ignored;
  if (!Equal(SelfGet(self, s_inimigoSpriteIndex), QJRValue(kBattleNoone)))
    kzl_Script_sprite_peleja_update(self, other, ignored, 0, nullptr);
  frame.Line(3);
  QJRValue x = SelfGet(self, s_inimigoX), y = SelfGet(self, s_inimigoY), characters(kBattleCharacterObject);
  const QJRValue nearest = Call(s_inimigoNearest, self, other, {&x, &y, &characters});
  // Drawn before the facing is worked out, so a change of side decided below shows from the next
  // Draw.
  s_inimigoDrawSelf.Call(self, other, ignored);
  frame.Line(5);
  // With no character in play the enemy keeps the side it faced.
  if (QJObjectBase* target = BattleInstance(self, other, nearest)) {
    QJRValue tx = QJMemberGet(target, s_inimigoX.Id()), ty = QJMemberGet(target, s_inimigoY.Id());
    // Measured from the character to the enemy, with 0 pointing right. An enemy at x 300 and a
    // character at x 100 on the same height give 0, so the scale is negated. Exactly above or
    // below, at 90 or 270, it keeps its plain sign.
    const double d = Call(s_inimigoPointDirection, self, other, {&tx, &ty, &x, &y}).asReal();
    const bool small = Equal(Global(s_inimigoTextureSize), QJRValue(0.0));
    const double base = InimigoReal(self, small ? s_inimigoXscale1k : s_inimigoXscale2k);
    InimigoSetReal(self, s_inimigoImageXscale, d < 90 || d > 270 ? -base : base);
  }
  frame.Line(6);
  const QJRValue bean = SelfGet(self, s_inimigoMamona);
  if (!Equal(bean, QJRValue(kBattleNoone))) {
    // The member can still hold a bean that no longer exists; the lookup then gives null and
    // nothing is drawn.
    if (QJObjectBase* target = BattleInstance(self, other, bean)) {
      QJRValue draw = QJMemberGet(target, s_inimigoDrawMamona.Id());
      // Runs with the bean as self and this enemy as other, after the enemy's own sprite, so that
      // the bean appears on top of it.
      QJKZL_CallMethod(AsInstance(target), self, ignored, 0, &draw, nullptr);
    }
  }
}
