// The weapons' shared helpers (not a script of the game); see Weapons.h.
#include "game/code/battle/Weapons.h"

#include <cmath>
#include <vector>

#include "game/code/battle/Battle.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

namespace {

QJBuiltin s_armasDestroy("instance_destroy");
QJBuiltin s_armasCollisionCircle("collision_circle");
QJBuiltin s_armasCollisionCircleList("collision_circle_list");
QJBuiltin s_armasListCreate("ds_list_create");
QJBuiltin s_armasListDestroy("ds_list_destroy");
QJBuiltin s_armasListSize("ds_list_size");
QJBuiltin s_armasListFind("ds_list_find_value");

QJMemberName s_armasId("id");
QJMemberName s_armasVida("vida");
QJMemberName s_armasArma("instancia_arma");
QJMemberName s_armasOrigem("instancia_origem");
QJMemberName s_armasDanoProjetil("funcao_dano_projetil");
QJMemberName s_armasXMeio("xMEIO");
QJMemberName s_armasYMeio("yMEIO");

// The search's first radius.
constexpr double kArmasRaioInicial = 30;

// Life has to exceed 0 by more than the runtime's tolerance, so a tiny remainder counts as dead.
bool ArmasVivo(const RValue& enemy) {
  return game_code::ArmaAbove(game_code::ArmaMember(enemy, s_armasVida).asReal(), 0);
}

// The first living enemy that the circle touches, for a ring whose first
// answer was a dead one: the rest of the ring's enemies, in the order the
// single query visits them.
QJRValue ArmasVivoNoCirculo(CInstance* self, CInstance* other, QJRValue& x, QJRValue& y, QJRValue& radius) {
  // The flags match those of the single query in ArmaProcurarAlvo, so both see the same enemies.
  // With ordered false the list is not sorted by distance.
  QJRValue enemies(game_code::kArmaInimigoObject), precise(true), notme(false), ordered(false);
  QJRValue list = game_code::Call(s_armasListCreate, self, other);
  game_code::Call(s_armasCollisionCircleList, self, other,
                  {&x, &y, &radius, &enemies, &precise, &notme, &list, &ordered});
  QJRValue found(game_code::kArmaNoone);
  const int count = game_code::Call(s_armasListSize, self, other, {&list}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue at(static_cast<double>(i));
    QJRValue enemy = game_code::Call(s_armasListFind, self, other, {&list, &at});
    if (ArmasVivo(enemy)) {
      found = enemy;
      // Leaves the loop, not the function: the list is not freed automatically and has to reach
      // ds_list_destroy below.
      break;
    }
  }
  game_code::Call(s_armasListDestroy, self, other, {&list});
  return found;
}

}  // namespace

namespace game_code {

// The plain comparison settles clear cases and Equal adds values within the tolerance, so a
// slightly above b still passes. ArmaBelow and ArmaAbove are negations of this, which keeps all
// three consistent.
bool ArmaAtMost(double a, double b) { return a < b || Equal(QJRValue(a), QJRValue(b)); }

QJRValue ArmaMember(const RValue& target, QJMemberName& name) {
  QJObjectBase* instance = LiveInstance(target);
  if (instance == nullptr) return QJRValue();
  return QJMemberGet(instance, name.Id());
}

QJRValue ArmaCallOn(const RValue& target, QJMemberName& name, std::initializer_list<RValue*> arguments) {
  QJObjectBase* instance = LiveInstance(target);
  QJRValue result;
  if (instance == nullptr) return result;
  QJRValue callee = QJMemberGet(instance, name.Id());
  // The list's elements are const, while the call wants a mutable array of pointers, hence the
  // copy. The target serves as both self and other.
  std::vector<RValue*> pointers(arguments);
  QJKZL_CallMethod(AsInstance(instance), AsInstance(instance), result, static_cast<int>(pointers.size()),
                   &callee, pointers.data());
  return result;
}

// One missing partner is enough. After true the projectile has been destroyed, so the caller
// should do nothing more with it.
bool ArmaProjetilOrfao(CInstance* projectile) {
  if (LiveInstance(SelfGet(projectile, s_armasArma)) != nullptr &&
      LiveInstance(SelfGet(projectile, s_armasOrigem)) != nullptr)
    return false;
  QJRValue ignored;
  s_armasDestroy.Call(projectile, projectile, ignored);
  return true;
}

void ArmaProjetilDano(CInstance* projectile, const RValue& enemy) {
  QJRValue weapon = SelfGet(projectile, s_armasArma);
  QJObjectBase* found = LiveInstance(weapon);
  if (found == nullptr) {
    QJRValue ignored;
    s_armasDestroy.Call(projectile, projectile, ignored);
    return;
  }
  // The function is read from the weapon at the moment of the hit, so each weapon can supply its
  // own. The projectile is passed as other and again, by its id, as the third argument; the
  // function's result is dropped.
  QJRValue callee = QJMemberGet(found, s_armasDanoProjetil.Id());
  QJRValue target(enemy), self = SelfGet(projectile, s_armasId), ignored;
  RValue* arguments[] = {&weapon, &target, &self};
  QJKZL_CallMethod(AsInstance(found), projectile, ignored, 3, &callee, arguments);
}

// Since the rings grow outwards, the enemy found is nearest only to within one step: inside a ring
// the query's order decides. A positive step is required, or the radius would not reach the limit.
QJRValue ArmaProcurarAlvo(CInstance* self, CInstance* other, double x, double y, double step, int* rings) {
  const double meioX = Global(s_armasXMeio).asReal(), meioY = Global(s_armasYMeio).asReal();
  // Half the diagonal from the half sizes: xMEIO 400 and yMEIO 300 give 500. With step 50 the
  // radii run 30, 80 and so on to 480, ten rings, because 530 is past the limit.
  const double limit = std::sqrt(meioX * meioX + meioY * meioY);
  QJRValue px(x), py(y), enemies(kArmaInimigoObject), precise(true), notme(false);
  for (double radius = kArmasRaioInicial; ArmaAtMost(radius, limit); radius += step) {
    QJRValue r(radius);
    // Added to the caller's value, not reset, so the caller sets the start. The list query for a
    // ring with a dead first answer is not counted.
    if (rings != nullptr) ++*rings;
    QJRValue enemy = Call(s_armasCollisionCircle, self, other, {&px, &py, &r, &enemies, &precise, &notme});
    // An empty ring costs one query. The list is built only when the single answer is a dead enemy
    // that may hide a living one in the same circle.
    if (Equal(enemy, QJRValue(kArmaNoone))) continue;
    if (ArmasVivo(enemy)) return enemy;
    enemy = ArmasVivoNoCirculo(self, other, px, py, r);
    if (!Equal(enemy, QJRValue(kArmaNoone))) return enemy;
  }
  return QJRValue(kArmaNoone);
}

}  // namespace game_code
