// obj_planejamento_gerir_cartas_selecionadas: which card kinds the hand may
// pick in this step. While the offer is shown every kind may; on the slot
// screen a good card pairs only with a bad one across the day and night
// slots, a special card stands alone, and once a play is slotted (both day
// and night, or the special slot) nothing more may be picked. The list is
// rebuilt each Step, so a slot change shows one step later.
#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/slots/Slots.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

RValue& kzl_Script_check_carta_pode_selecionar(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args);

namespace {

// The kind groups, in the order they are listed.
constexpr int kKindsAll[] = {kCardBadEvent,  kCardBadModifier,  kCardItemLoss,
                             kCardWeapon,    kCardItem,         kCardWeaponMaxLevel,
                             kCardGoodEvent, kCardGoodModifier, kCardSpecial};
constexpr int kKindsBad[] = {kCardBadEvent, kCardBadModifier, kCardItemLoss};
constexpr int kKindsGood[] = {kCardWeapon, kCardItem, kCardWeaponMaxLevel, kCardGoodEvent, kCardGoodModifier};

QJBuiltin s_kindsArrayContains("array_contains");

QJMemberName s_kindsDia("slot_carta_dia"), s_kindsNoite("slot_carta_noite"), s_kindsEspecial("slot_carta_especial");
QJMemberName s_kindsList("tipos_de_cartas_que_podem_ser_selecionadas");
QJMemberName s_kindsCheck("check_carta_pode_selecionar");
QJMemberName s_kindsSubetapa("planejamento_subetapa");
QJMemberName s_kindsCarta("carta_encaixada");
QJMemberName s_kindsTipo("tipo_de_carta");

template <size_t N>
void KindsAppend(QJRValue& list, const int (&kinds)[N]) {
  int at = Length(list);
  for (const int kind : kinds) QJArraySet(list, at++, QJRValue(double(kind)));
}

// The card a slot (named by one of the instance's slot fields) holds.
QJRValue KindsSlotCard(CInstance* self, QJMemberName& slot) {
  return TargetVariable(OwnGet(self, slot), s_kindsCarta);
}

bool KindsHolds(const QJRValue& card) { return !Equal(card, QJRValue(kPlanNoone)); }

bool KindsIn(const QJRValue& kind, int from, int to) {
  for (int k = from; k <= to; ++k)
    if (Equal(kind, QJRValue(double(k)))) return true;
  return false;
}

// The kinds that pair with the card's: bad with good, good with bad.
void KindsPartnersOf(QJRValue& list, const QJRValue& card) {
  const QJRValue kind = TargetVariable(card, s_kindsTipo);
  if (KindsIn(kind, kCardWeapon, kCardGoodEvent))
    KindsAppend(list, kKindsBad);
  else if (KindsIn(kind, kCardItemLoss, kCardBadEvent))
    KindsAppend(list, kKindsGood);
}

}  // namespace

void kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Create_0", 1);
  for (QJMemberName* slot : {&s_kindsDia, &s_kindsNoite, &s_kindsEspecial}) OwnSet(self, *slot, QJRValue(kPlanNoone));
  OwnSet(self, s_kindsList, NewArray(self, other, 0));
  frame.Line(3);
  BindOwnMethod(self, s_kindsCheck, kzl_Script_check_carta_pode_selecionar);
}

void kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_gerir_cartas_selecionadas_Step_0", 1);
  QJRValue list = NewArray(self, other, 0);
  if (Equal(PlanGet(self, other, PlanObject::kController, s_kindsSubetapa), QJRValue(0.0))) {
    KindsAppend(list, kKindsAll);
    OwnSet(self, s_kindsList, list);
    return;
  }
  frame.Line(3);
  const QJRValue day = KindsSlotCard(self, s_kindsDia), night = KindsSlotCard(self, s_kindsNoite),
                 special = KindsSlotCard(self, s_kindsEspecial);
  if ((KindsHolds(day) && KindsHolds(night)) || KindsHolds(special)) {
    // A play is slotted: nothing more may be picked.
  } else if (KindsHolds(day)) {
    KindsPartnersOf(list, day);
  } else if (KindsHolds(night)) {
    KindsPartnersOf(list, night);
  } else {
    KindsAppend(list, kKindsAll);
  }
  OwnSet(self, s_kindsList, list);
}

// check_carta_pode_selecionar(carta): whether the card's kind is in the list
// the last Step left (none before the first Step).
RValue& kzl_Script_check_carta_pode_selecionar(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_check_carta_pode_selecionar", 1);
  QJRValue list = OwnGet(self, s_kindsList);
  QJRValue kind = TargetVariable(QJArgument(argc, args, 0), s_kindsTipo);
  return Return(result, Call(s_kindsArrayContains, self, other, {&list, &kind}));
}
