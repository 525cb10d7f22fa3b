// What the planning slots' files share (not a script of the game): the
// planning screen's objects found by name, their first instance's members,
// the focus ids, the period texts handed to cards, and calling a method an
// instance holds without building a list on the heap.
#pragma once

#include <initializer_list>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// Focus ids of the planning screen (botao_selecionado).
inline constexpr int kFocusNone = 0, kFocusDayBanner = 1, kFocusHand = 13, kFocusDaySlot = 21, kFocusNightSlot = 22,
                     kFocusSpecialSlot = 23, kFocusPlayButton = 24, kFocusDayProxy = 25, kFocusNightProxy = 26,
                     kFocusSpecialProxy = 27, kFocusPopupBack = 28, kFocusBackToBattle = 29;
// The rest of the screen's widgets (14, 16 and 20 belong to none): the
// banners closed and expanded with their back buttons and icon rows, the
// offer and its buttons, the two popups and the feedback button.
inline constexpr int kFocusDayBannerOpen = 2, kFocusDayBannerBack = 3, kFocusNightBanner = 4,
                     kFocusNightBannerOpen = 5, kFocusNightBannerBack = 6, kFocusDayWeapons = 7, kFocusDayItems = 8,
                     kFocusDayModifiers = 9, kFocusNightWeapons = 10, kFocusNightItems = 11,
                     kFocusNightModifiers = 12, kFocusOffer = 15, kFocusAccept = 17, kFocusReroll = 18,
                     kFocusBan = 19, kFocusTutorial = 30, kFocusConfirmBattle = 31, kFocusFeedback = 32;

// No instance.
inline constexpr double kPlanNoone = -4;

// The planning screen's objects, by the name the game data gives them.
enum class PlanObject {
  kController,
  kHand,
  kPopup,
  kBackground,
  kSlot,
  kKinds,
  kPlayButton,
  kCount,
};
// The object's index, found once by name.
double PlanObjectIndex(CInstance* self, CInstance* other, PlanObject object);

// object.name and object.name = value: the object's first instance.
QJRValue PlanGet(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name);
void PlanSet(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name, const QJRValue& value);

// target.name(arguments), the method held by the instance (or struct) target
// names, run as a method runs: with its bound self. At most four arguments.
QJRValue PlanCallMember(CInstance* self, CInstance* other, const RValue& target, QJMemberName& name,
                        std::initializer_list<RValue*> arguments = {});
// object.name(arguments), on the object's first instance.
QJRValue PlanCallObject(CInstance* self, CInstance* other, PlanObject object, QJMemberName& name,
                        std::initializer_list<RValue*> arguments = {});

// The instance's own member.
inline QJRValue OwnGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
inline void OwnSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}
// name = method(self, function): a method bound to the instance.
void BindOwnMethod(CInstance* self, QJMemberName& name, PFUNC_QJC function);

// The controller's focus and its comparison with a focus id.
bool PlanFocused(CInstance* self, CInstance* other, double focus);
void PlanSetFocus(CInstance* self, CInstance* other, double focus);
// global.ui_clicou_nesse_step: an element took this step's input.
bool PlanInputTaken();
void PlanTakeInput(bool taken = true);
// comando_check(player_interacted, command, mode).
bool PlanCommand(CInstance* self, CInstance* other, double command, double mode);
// The mouse belongs to the acting player and the controller saw it move.
bool PlanMouseActive(CInstance* self, CInstance* other);
// mouse_x and mouse_y strictly inside the instance's bounding box.
bool PlanMouseInside(CInstance* self);

// Commands and their modes.
inline constexpr double kCmdLeft = 0, kCmdRight = 1, kCmdUp = 2, kCmdDown = 3, kCmdConfirm = 4, kCmdMouse = 5,
                        kCmdNext = 7, kCmdPrevious = 8;
inline constexpr double kModeHeld = 0, kModePressed = 1, kModeReleased = 2;

// The period texts a play hands to its cards, made once.
const QJRValue& PeriodDay();
const QJRValue& PeriodNight();
const QJRValue& PeriodPlanning();

}  // namespace game_code

namespace game_code {

// The activation button's play (ObjPlanejamentoBotaoAtivarCartasJogada.cpp).
// The four backpack kinds a play may need free slots of.
enum PlanSlotKind { kPlanWeapons, kPlanItems, kPlanGoodModifiers, kPlanBadModifiers, kPlanSlotKinds };
enum class PlanPlayKind { kNone, kSpecial, kDayAndNight };
// What the slots hold, read anew.
struct PlanPlay {
  PlanPlayKind kind = PlanPlayKind::kNone;
  QJRValue day, night, special;
};
// The cost computation, run on the button: sets aparecer and the five
// gastar_ values from the slotted cards and answers the play found.
PlanPlay PlanComputeCost(CInstance* self, CInstance* other);
// The button's gastar_ value of a backpack kind, and blessing points.
QJRValue PlanNeed(CInstance* self, PlanSlotKind kind);
QJRValue PlanManaCost(CInstance* self);
// The acting player's free slots of the kind, and blessing points.
QJRValue PlanFreeSlots(CInstance* self, CInstance* other, PlanSlotKind kind);
QJRValue PlanPoints();
// need <= have as the runtime compares; a pair it cannot compare does not fit.
bool PlanFits(const QJRValue& need, const QJRValue& have);
// The play fits the acting player's points and free slots; only the kinds
// the play needs are tested.
bool PlanAffordable(CInstance* self, CInstance* other);

}  // namespace game_code
