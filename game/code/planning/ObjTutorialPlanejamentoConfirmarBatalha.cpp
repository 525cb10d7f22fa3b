// obj_tutorial_planejamento_confirmar_batalha: the notice the button back to
// the battle opens while a card still sits in a slot. One paragraph and one
// button; closing it puts the focus on the activation button. It never
// leaves the planning phase itself.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningPopup.h"

using namespace game_code;

namespace {

constexpr double kConfirmarDelay = 500000;  // microseconds
constexpr double kConfirmarEaseSeconds = 0.85;

void ConfirmarBody(CInstance* self, CInstance* other, double entradaY) {
  PlanPopupParagraph(self, other, kPlanPopupBodyX, kPlanPopupBodyY + entradaY,
                     "TUTORIAL_PLANEJAMENTO_CONFIRMAR_TEXTO");
}

const PlanPopupDesign kConfirmarDesign{kFocusConfirmBattle,   kConfirmarDelay,
                                       kConfirmarEaseSeconds, "TUTORIAL_PLANEJAMENTO_CONFIRMAR_TITULO",
                                       ConfirmarBody,         kFocusPlayButton};

}  // namespace

void kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Create_0", 1);
  PlanPopupCreate(self, other, kConfirmarDesign);
}

void kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Step_0", 1);
  PlanPopupStep(self, other, kConfirmarDesign);
}

void kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_confirmar_batalha_Draw_0", 1);
  PlanPopupDraw(self, other, kConfirmarDesign);
}
