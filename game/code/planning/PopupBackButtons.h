// The back buttons of the planning screen's two popups that live as long as
// the room (not a script of the game): an expanded character banner and the
// two-step card selection. Each button belongs to its parent (pai), the
// popup's owner: it takes input while no popup or its parent's is open,
// pulls the focus to itself from outside the popup, leads it into the popup
// or out of it, closes the popup on a release of confirm or the mouse's
// button, and slides down from above the room to the view's top left corner
// while its parent owns the popup. It has no label and stays on the layer it
// was created on. What differs per button is a PlanBackDesign.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace game_code {

struct PlanBackDesign {
  // The focus ids inside the popup, which the button never pulls from.
  const double* inside;
  int insideCount;
  // The parent's popup is open.
  bool (*parentOpen)(CInstance* self, CInstance* other);
  // Closes the popup and places the focus.
  void (*close)(CInstance* self, CInstance* other);
  // Leads the focus into the popup.
  void (*into)(CInstance* self, CInstance* other);
  // How far left of the view's left edge it rests, and its glide's time.
  double leftOfView;
  double easeSeconds;
};

// The Create: the sprite's variant, the widget id, and a start above the
// room, left of the view.
void PlanBackCreate(CInstance* self, CInstance* other, double id);
void PlanBackStep(CInstance* self, CInstance* other, const PlanBackDesign& design);
void PlanBackDraw(CInstance* self, CInstance* other, const PlanBackDesign& design);

// The parent, pai.
QJRValue PlanBackParent(CInstance* self);

}  // namespace game_code
