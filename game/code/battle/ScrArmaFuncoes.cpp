// scr_arma_funcoes: the weapons' attack and damage functions by the id their
// content row names, and the lookup the content getters resolve a row's id
// with. An attack decides how many projectiles a weapon fires, of which
// kind, where and how far apart in time; a damage function turns one contact
// of a projectile with an enemy into damage, bleeding, knock-back and a
// critical hit. Attacks work on the weapon they are given (a with statement
// over it); the character is the weapon's player_instance.
#include <algorithm>
#include <cmath>

#include "Files/Code/GameCodeApi.h"
#include "game/code/attributes/Equipment.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/Weapons.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// Microseconds between the projectiles of one attack.
constexpr double kFuncoesPassoDelay = 100000, kFuncoesPassoDelayPeixeira = 200000;
// Knock-backs: speed (pixels per second) and braking time (seconds).
constexpr double kGarrasEmpurrao = 500, kGarrasFrenagem = 0.1;
constexpr double kGarrasEmpurraoCritico = 1000, kGarrasFrenagemCritico = 0.25;
constexpr double kPeixeiraEmpurrao = 1000, kPeixeiraFrenagem = 0.1;
// The flip-flop's one ricochet turns it by 45 plus up to 285 degrees.
constexpr double kChineloGiroMinimo = 45, kChineloGiroExtra = 285;

QJBuiltin s_funcoesCreateLayer("instance_create_layer");
QJBuiltin s_funcoesCollisionCircle("collision_circle");
QJBuiltin s_funcoesRandom("random");
QJBuiltin s_funcoesIrandom("irandom");
QJBuiltinVariable s_funcoesDeltaTime("delta_time");

QJMemberName s_funcoesX("x");
QJMemberName s_funcoesY("y");
QJMemberName s_funcoesDirection("direction");
QJMemberName s_funcoesSpeed("speed");
QJMemberName s_funcoesSpriteIndex("sprite_index");
QJMemberName s_funcoesImageAngle("image_angle");
QJMemberName s_funcoesCamX("cam_x");
QJMemberName s_funcoesCamY("cam_y");
QJMemberName s_funcoesXMax("xMAX");
QJMemberName s_funcoesYMax("yMAX");
QJMemberName s_funcoesNome("nome");
QJMemberName s_funcoesPlayerInstance("player_instance");
QJMemberName s_funcoesDirecaoOlhando("direcao_olhando");
QJMemberName s_funcoesXVisual("x_visual");
QJMemberName s_funcoesYVisual("y_visual");
QJMemberName s_funcoesSprAtaque("spr_ataque");
QJMemberName s_funcoesArma("instancia_arma");
QJMemberName s_funcoesOrigem("instancia_origem");
QJMemberName s_funcoesDelay("delay");
QJMemberName s_funcoesArea("area");
QJMemberName s_funcoesDuracao("duracao");
QJMemberName s_funcoesVelocidade("velocidade_por_segundo");
QJMemberName s_funcoesRicocheteei("ja_ricocheteei");
QJMemberName s_funcoesSofrerDano("vida_sofrer_dano");
QJMemberName s_funcoesSangrar("sangrar_start");
QJMemberName s_funcoesAfastar("afastar_start");
QJMemberName s_funcoesSpriteInit("sprite_peleja_init");
// The global that holds the id-to-function table: the file-level script fills it and
// arma_get_funcao reads it.
QJMemberName s_funcoesMap("arma_funcoes");
QJMemberName s_funcoesLookupName("arma_get_funcao");

QJMemberName s_funcoesNumeroProjeteis("atributo_get_valor_final_de_numero_de_projeteis");
QJMemberName s_funcoesAreaFinal("atributo_get_valor_final_de_area_dos_ataques");
QJMemberName s_funcoesDuracaoFinal("atributo_get_valor_final_de_duracao_das_armas");
QJMemberName s_funcoesVelocidadeFinal("atributo_get_valor_final_de_velocidade_dos_projeteis");
QJMemberName s_funcoesDanoFinal("atributo_get_valor_final_de_dano_da_arma");
QJMemberName s_funcoesCriticoFinal("atributo_get_valor_final_de_frequencia_de_criticos");

// One attack's weapon (self of the with statement) and its character.
struct Ataque {
  CInstance* arma;
  CInstance* caller;
  // The same weapon as arma, but as a value: the getters take it as an argument and each
  // projectile stores it, while arma serves as the scope of calls.
  QJRValue armaId;
  QJRValue pers;
};

// getter(character, weapon) of the final values.
QJRValue FuncoesFinal(Ataque& a, QJMemberName& getter) {
  // The getters expect the character first and the weapon second, and run with the weapon as self.
  return CallGlobal(a.arma, a.caller, getter, {&a.pers, &a.armaId});
}

// The projectiles an attack fires: the final count, truncated.
int FuncoesContagem(Ataque& a) {
  const double count = FuncoesFinal(a, s_funcoesNumeroProjeteis).asReal();
  // A count that is not finite, zero or negative gives 0, so the attack's loop does not run. The
  // cap at a million keeps the cast within int's range. For example 2.9 gives 2 projectiles and
  // 0.8 gives none.
  return std::isfinite(count) && count > 0 ? static_cast<int>(std::min(count, 1e6)) : 0;
}

// Two view sizes up and left of the view's centre: out of sight.
void FuncoesForaDaVista(QJRValue& x, QJRValue& y) {
  // With cam_x 1000 and xMAX 1920, x becomes 1000 - 3840 = -2840.
  x = QJRValue(Global(s_funcoesCamX).asReal() - 2 * Global(s_funcoesXMax).asReal());
  y = QJRValue(Global(s_funcoesCamY).asReal() - 2 * Global(s_funcoesYMax).asReal());
}

// A projectile of `object` at (x, y) on "Ataques", with its weapon, delay
// and origin written.
CInstance* FuncoesProjetil(Ataque& a, QJRValue& x, QJRValue& y, double object, double delay) {
  QJRValue layer("Ataques"), kind(object);
  // The projectile's Create event runs inside this call, before the three writes below, so it
  // cannot yet read its weapon, delay or origin from them.
  const QJRValue id = Call(s_funcoesCreateLayer, a.arma, a.caller, {&x, &y, &layer, &kind});
  QJObjectBase* made = LiveInstance(id);
  // Null tells the attack that there is nothing to set up; each attack checks for it before it
  // writes on the projectile.
  if (made == nullptr) return nullptr;
  CInstance* projectile = AsInstance(made);
  SelfSet(projectile, s_funcoesArma, a.armaId);
  SelfSet(projectile, s_funcoesDelay, QJRValue(delay));
  SelfSet(projectile, s_funcoesOrigem, a.pers);
  return projectile;
}

// sprite_peleja_init(instancia_arma.spr_ataque) with the projectile as self.
void FuncoesSprites(Ataque& a, CInstance* projectile) {
  QJRValue set = SelfGet(a.arma, s_funcoesSprAtaque);
  // The projectile must be self here, since the sprites are set up on the instance that runs the
  // call; the weapon is other.
  CallGlobal(projectile, a.arma, s_funcoesSpriteInit, {&set});
}

// Runs body(attack) as a with statement over the weapon argument.
template <typename Body>
RValue& FuncoesComArma(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args,
                       Body&& body) {
  const QJRValue arma(QJArgument(argc, args, 0));
  // The attack's values are gathered anew for each weapon the with statement visits. A return
  // inside body ends the attack of that weapon only, and the attack function answers undefined
  // either way.
  WithInstances(self, other, arma, [&](CInstance* weapon, CInstance* caller) {
    Ataque a{weapon, caller, EquipId(weapon), SelfGet(weapon, s_funcoesPlayerInstance)};
    body(a);
  });
  return ReturnUndefined(result);
}

// Fires exactly one projectile and does not ask for the final count. It is the one attack here
// that moves its projectile with the built-in speed and direction, and that sets a fixed sprite
// instead of the weapon's spr_ataque.
RValue& AtaqueTeste(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("ATAQUE_TESTE", 1);
  return FuncoesComArma(self, other, result, argc, args, [](Ataque& a) {
    QJRValue x, y;
    FuncoesForaDaVista(x, y);
    CInstance* p = FuncoesProjetil(a, x, y, kArmaProjetilTeste, 0);
    if (p == nullptr) return;
    SelfSet(p, s_funcoesDirection, ArmaMember(a.pers, s_funcoesDirecaoOlhando));
    // The final speed is per second, while the built-in speed is pixels per step, so it is scaled
    // by the length of the current frame, which delta_time gives in microseconds.
    const double speed = FuncoesFinal(a, s_funcoesVelocidadeFinal).asReal() / kBattleMicroseconds *
                         s_funcoesDeltaTime.Get(a.arma).asReal();
    SelfSet(p, s_funcoesSpeed, QJRValue(speed));
    SelfSet(p, s_funcoesSpriteIndex, QJRValue(kArmaSpriteTeste));
    // Read back from the projectile, so the direction has to be written before this line for the
    // sprite to point along the flight.
    SelfSet(p, s_funcoesImageAngle, SelfGet(p, s_funcoesDirection));
  });
}

// All the projectiles are made in this one call at the character's position; only the delay
// written on each sets them apart in time. Three projectiles get 0, 100000 and 200000
// microseconds.
RValue& AtaqueGarras(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("ATAQUE_GARRAS", 1);
  return FuncoesComArma(self, other, result, argc, args, [](Ataque& a) {
    const int count = FuncoesContagem(a);
    double delay = 0;
    // The delay grows in the loop's header, so a projectile that could not be made still uses up
    // its time slot and the later ones keep theirs.
    for (int i = 0; i < count; ++i, delay += kFuncoesPassoDelay) {
      QJRValue x = ArmaMember(a.pers, s_funcoesX), y = ArmaMember(a.pers, s_funcoesY);
      CInstance* p = FuncoesProjetil(a, x, y, kArmaProjetilGarras, delay);
      if (p == nullptr) continue;
      SelfSet(p, s_funcoesArea, FuncoesFinal(a, s_funcoesAreaFinal));
      FuncoesSprites(a, p);
    }
  });
}

// Fires only with an enemy in reach: the final area is both the radius searched around the
// character's visual position and the area the projectile gets. Delays grow by 200000, so three
// projectiles get 0, 200000 and 400000.
RValue& AtaquePeixeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("ATAQUE_PEIXEIRA", 1);
  return FuncoesComArma(self, other, result, argc, args, [](Ataque& a) {
    const int count = FuncoesContagem(a);
    double delay = 0;
    for (int i = 0; i < count; ++i, delay += kFuncoesPassoDelayPeixeira) {
      QJRValue px = ArmaCallOn(a.pers, s_funcoesXVisual), py = ArmaCallOn(a.pers, s_funcoesYVisual);
      QJRValue r = FuncoesFinal(a, s_funcoesAreaFinal);
      QJRValue enemies(kArmaInimigoObject), precise(true), notme(false);
      // Asks for one enemy that overlaps the circle, tested against its precise mask. The answer
      // serves only as a yes or no; the projectile is not told which enemy was found.
      const QJRValue e =
          Call(s_funcoesCollisionCircle, a.arma, a.caller, {&px, &py, &r, &enemies, &precise, &notme});
      // Leaves the whole attack, not just this projectile: without an enemy in the circle the
      // remaining ones are not made either.
      if (Equal(e, QJRValue(kArmaNoone))) return;
      CInstance* p = FuncoesProjetil(a, px, py, kArmaProjetilPeixeira, delay);
      if (p == nullptr) continue;
      FuncoesSprites(a, p);
      SelfSet(p, s_funcoesArea, r);
      SelfSet(p, s_funcoesVelocidade, FuncoesFinal(a, s_funcoesVelocidadeFinal));
    }
  });
}

// The projectiles start out of sight with delay, area, duration and speed, but without a position
// in view or a direction; this attack leaves both to the projectile.
RValue& AtaqueChinelo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("ATAQUE_CHINELO", 1);
  return FuncoesComArma(self, other, result, argc, args, [](Ataque& a) {
    DebugLine(a.arma, a.caller,
              "Ataque da arma '" + Text(a.arma, a.caller, SelfGet(a.arma, s_funcoesNome)) + "'! Pow Pow!");
    const int count = FuncoesContagem(a);
    DebugLine(a.arma, a.caller, "_n_projeteis_final: " + std::to_string(count));
    double delay = 0;
    for (int i = 0; i < count; ++i, delay += kFuncoesPassoDelay) {
      QJRValue x, y;
      FuncoesForaDaVista(x, y);
      CInstance* p = FuncoesProjetil(a, x, y, kArmaProjetilChinelo, delay);
      if (p == nullptr) continue;
      FuncoesSprites(a, p);
      SelfSet(p, s_funcoesArea, FuncoesFinal(a, s_funcoesAreaFinal));
      SelfSet(p, s_funcoesDuracao, FuncoesFinal(a, s_funcoesDuracaoFinal));
      SelfSet(p, s_funcoesVelocidade, FuncoesFinal(a, s_funcoesVelocidadeFinal));
    }
  });
}

// One contact: the weapon, the enemy and the projectile (all alive), the
// character and the final damage.
struct Contato {
  CInstance* self;
  CInstance* other;
  QJRValue arma, inimigo, projetil, pers;
  // The final damage before any critical; the damage functions double or repeat it themselves.
  double dano;
};

// Reads the three arguments; false when any of them is gone.
bool FuncoesContato(CInstance* self, CInstance* other, int argc, RValue** args, Contato& c) {
  c.self = self;
  c.other = other;
  c.arma = QJRValue(QJArgument(argc, args, 0));
  c.inimigo = QJRValue(QJArgument(argc, args, 1));
  c.projetil = QJRValue(QJArgument(argc, args, 2));
  // Must come before the reads below, which need a live weapon. On false, pers and dano are not
  // set, so the caller has to return without using them.
  if (InstanceGone(c.inimigo) || InstanceGone(c.projetil) || InstanceGone(c.arma)) return false;
  c.pers = ArmaMember(c.arma, s_funcoesPlayerInstance);
  c.dano = CallGlobal(self, other, s_funcoesDanoFinal, {&c.pers, &c.arma}).asReal();
  return true;
}

// random(1) <= the final critical chance, by the runtime's comparison.
bool FuncoesCritico(Contato& c) {
  QJRValue one(1.0);
  // Each call rolls anew, so a contact should ask once and keep the answer if it needs it twice,
  // as DanoGarras does. A chance of 0.25 makes about one contact in four critical; from 1 up,
  // every one is.
  const double r = Call(s_funcoesRandom, c.self, c.other, {&one}).asReal();
  const double f = CallGlobal(c.self, c.other, s_funcoesCriticoFinal, {&c.pers, &c.arma}).asReal();
  return ArmaAtMost(r, f);
}

// The hit may remove the enemy, so callers check InstanceGone again before they roll for a further
// hit.
QJRValue FuncoesSofrer(Contato& c, double dano) {
  QJRValue amount(dano);
  return ArmaCallOn(c.inimigo, s_funcoesSofrerDano, {&amount});
}

// with (inimigo) afastar_start(speed, braking, the projectile's angle, 0, 0).
void FuncoesAfastar(Contato& c, double speed, double braking) {
  QJRValue s(speed), b(braking), angle = ArmaMember(c.projetil, s_funcoesImageAngle), zero(0.0);
  // As a with statement, this does nothing once the enemy is gone; DanoPeixeira relies on that,
  // pushing straight after its hit.
  WithInstances(c.self, c.other, c.inimigo, [&](CInstance* enemy, CInstance*) {
    ArmaCallOn(EquipId(enemy), s_funcoesAfastar, {&s, &b, &angle, &zero, &zero});
  });
}

// A critical is a second, separate hit of the same size: damage 10 becomes 10 and 10. It is rolled
// only if the enemy outlived the first.
RValue& DanoTeste(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DANO_TESTE", 1);
  Contato c;
  if (!FuncoesContato(self, other, argc, args, c)) return ReturnUndefined(result);
  FuncoesSofrer(c, c.dano);
  if (!InstanceGone(c.inimigo) && FuncoesCritico(c)) FuncoesSofrer(c, c.dano);
  return ReturnUndefined(result);
}

// Deals no direct hit: the damage goes to sangrar_start with the weapon's final duration.
RValue& DanoGarras(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DANO_GARRAS", 1);
  Contato c;
  if (!FuncoesContato(self, other, argc, args, c)) return ReturnUndefined(result);
  QJRValue t = CallGlobal(self, other, s_funcoesDuracaoFinal, {&c.pers, &c.arma});
  // Rolled once before anything is applied, because the result decides both the damage (10 becomes
  // 20) and the strength of the push.
  const bool critico = FuncoesCritico(c);
  QJRValue dano(critico ? c.dano * 2 : c.dano);
  ArmaCallOn(c.inimigo, s_funcoesSangrar, {&dano, &t});
  if (critico)
    FuncoesAfastar(c, kGarrasEmpurraoCritico, kGarrasFrenagemCritico);
  else
    FuncoesAfastar(c, kGarrasEmpurrao, kGarrasFrenagem);
  return ReturnUndefined(result);
}

// Hits, pushes, then rolls: a critical repeats the damage as a second hit but does not push again.
RValue& DanoPeixeira(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DANO_PEIXEIRA", 1);
  Contato c;
  if (!FuncoesContato(self, other, argc, args, c)) return ReturnUndefined(result);
  FuncoesSofrer(c, c.dano);
  FuncoesAfastar(c, kPeixeiraEmpurrao, kPeixeiraFrenagem);
  if (!InstanceGone(c.inimigo) && FuncoesCritico(c)) FuncoesSofrer(c, c.dano);
  return ReturnUndefined(result);
}

RValue& DanoChinelo(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("DANO_CHINELO", 1);
  Contato c;
  if (!FuncoesContato(self, other, argc, args, c)) return ReturnUndefined(result);
  QJRValue amount(c.dano);
  // The projectile goes along as a second argument, unlike in FuncoesSofrer, and the answer
  // decides below whether a critical may follow.
  const bool aplicado = Truth(ArmaCallOn(c.inimigo, s_funcoesSofrerDano, {&amount, &c.projetil}));
  frame.Line(2);
  // Looked up again because the hit above may have removed the projectile.
  CInstance* flipFlop = AsInstance(LiveInstance(c.projetil));
  if (flipFlop != nullptr && !Truth(SelfGet(flipFlop, s_funcoesRicocheteei))) {
    QJRValue extra(kChineloGiroExtra);
    // irandom gives a whole number from 0 to 285, both included, so the turn lies between 45 and
    // 330 degrees. A draw of 100 turns a heading of 90 to 90 + 45 + 100 = 235.
    const double turn = kChineloGiroMinimo + Call(s_funcoesIrandom, self, other, {&extra}).asReal();
    SelfSet(flipFlop, s_funcoesDirection, QJRValue(SelfGet(flipFlop, s_funcoesDirection).asReal() + turn));
    // Marks the ricochet as spent: later contacts still deal damage but leave the heading alone.
    // The turn does not depend on whether the hit was applied.
    SelfSet(flipFlop, s_funcoesRicocheteei, QJRValue(true));
  }
  frame.Line(3);
  // The critical adds a hit of double damage to the first, so 10 becomes 10 + 20 = 30. The chance
  // is rolled before aplicado is tested, so a refused hit still draws a random number.
  if (!InstanceGone(c.inimigo) && FuncoesCritico(c) && aplicado) FuncoesSofrer(c, c.dano * 2);
  return ReturnUndefined(result);
}

}  // namespace

// arma_get_funcao(id): the function stored under id, undefined for an id
// the table lacks.
RValue& kzl_Script_arma_get_funcao(CInstance* self, CInstance* other, RValue& result, int argc,
                                   RValue** args) {
  QJStackFrame frame("kzl_Script_arma_get_funcao", 1);
  return Return(result, EquipFunctionOf(self, other, s_funcoesMap, QJArgument(argc, args, 0)));
}

RValue& kzl_GlobalScript_scr_arma_funcoes(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_arma_funcoes", 1);
  // The keys must match the ids in the weapons' content rows letter by letter. Both test attack
  // ids share one function. For an id not listed here, arma_equipar leaves the weapon its default
  // function and writes a debug line.
  EquipFunctionMap(self, other, s_funcoesMap,
                   {
                       {"ATAQUE_TESTE_1", AtaqueTeste},
                       {"ATAQUE_TESTE_2", AtaqueTeste},
                       {"DANO_TESTE", DanoTeste},
                       {"ATAQUE_GARRAS", AtaqueGarras},
                       {"DANO_GARRAS", DanoGarras},
                       {"ATAQUE_PEIXEIRA", AtaquePeixeira},
                       {"DANO_PEIXEIRA", DanoPeixeira},
                       {"ATAQUE_CHINELO", AtaqueChinelo},
                       {"DANO_CHINELO", DanoChinelo},
                   });
  frame.Line(12);
  BindGlobalFunction(self, s_funcoesLookupName, kzl_Script_arma_get_funcao);
  return result;
}
