// The planning screen's command buttons (not a script of the game): one
// design shared by the reroll, ban, back-to-battle and accept buttons and,
// with their own owner and no layer switch, by the popups' back buttons.
// A button is an instance whose own sprite is the button. Its Step takes
// the focus from the mouse, acts on confirm or the left mouse button while
// focused, passes the focus on by its navigation blocks and switches its
// layer with the focus; its Draw glides it towards a target and draws it
// with its label. What differs per button is data: a PlanButtonDesign.
#pragma once

#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningModel.h"

namespace game_code {

// One navigation block: the commands that fire it, tested in this order
// (-1 ends the list), and where it leads: lead focuses the target and does
// the target's side effect.
struct PlanNavBlock {
  double commands[3];
  void (*lead)(CInstance* self, CInstance* other);
};

struct PlanButtonDesign {
  double id;       // botao_id
  double actMode;  // the mode of confirm and the left mouse button that acts: pressed or released
  bool armed;      // waits out evitando_pular_direto_timer first, touching nothing
  bool leaveRule;  // gives the focus up while the sub-step is not 0
  bool switchesLayer;
  QJMemberName* owner;   // the member whose instance the popup test is asked about; null: the button's id
  QJMemberName* action;  // the member holding the action method, bound to the button
  const PlanNavBlock* blocks;
  int blockCount;
};

// The button's Step event.
void PlanButtonStep(CInstance* self, CInstance* other, const PlanButtonDesign& design);

// Where the label sits, from the button's origin, and the box it is shrunk
// to fit (never enlarged).
struct PlanButtonLabel {
  double dx, dy, width, height;
};
// The button's Draw event from its target: the texture-size variant, a glide
// covering 99.9 % of the way to (tx, ty) in a second, the sprite (outlined
// while focused) and the label in the label font and ink.
void PlanButtonDraw(CInstance* self, CInstance* other, double id, double tx, double ty, const QJRValue& label,
                    const PlanButtonLabel& place);

// Leads the navigation tables share.
template <int kFocus>
void PlanLeadTo(CInstance* self, CInstance* other) {
  PlanSetFocus(self, other, kFocus);
}
// The offered cards, with the first card selected.
void PlanLeadOffer(CInstance* self, CInstance* other);
// The hand at its last (first) selectable card when the hand holds cards;
// nobody otherwise.
void PlanLeadHandLast(CInstance* self, CInstance* other);
void PlanLeadHandFirst(CInstance* self, CInstance* other);

// The twins at the view's bottom right, back to battle and accept: the
// navigation they share (right, down and next to nobody; left to the hand's
// last card, previous to its first, nobody when the hand is empty; up to the
// night banner), their place at creation (past the room's right edge) and
// their Draw, shown at the bottom right while `shown`.
extern const PlanNavBlock kPlanCornerBlocks[4];
void PlanCornerCreate(CInstance* self, CInstance* other, double id, double sprite);
void PlanCornerDraw(CInstance* self, CInstance* other, double id, bool shown, const char* textId);

// The arming delay of an armed button has run out.
bool PlanArmingOver(CInstance* self);

// The acting player, player_interacted.
QJRValue PlanPlayer();
// The controller's planejamento_subetapa is 0: the offer is being chosen.
bool PlanChoosingOffer(CInstance* self, CInstance* other);
// The acting player's final maxima of rerolls and bans.
double PlanRerollsMax(CInstance* self, CInstance* other);
double PlanBansMax(CInstance* self, CInstance* other);
// cam_x, cam_y, xMEIO, yMEIO.
struct PlanView {
  double camX, camY, halfW, halfH;
};
PlanView PlanViewNow();

// The number rules of the family.
inline constexpr double kPlanButtonFont = 4, kPlanInk = 987415, kPlanOutline = 4233445;
inline constexpr double kPlanOutlineNarrowest = 10, kPlanOutlineWidest = 15;
inline constexpr double kPlanArmingDelay = 2000000;  // microseconds
inline constexpr double kPlanButtonEaseSeconds = 1;

}  // namespace game_code
