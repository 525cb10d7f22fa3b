// obj_tutorial_planejamento_inicio: the planning screen's introduction,
// shown at the first planning phase of every battle (the timeline still on
// its first turn) and at no other. The planning room places one every time;
// at a later turn it removes itself at once and touches nothing. Nothing is
// remembered: the next battle shows it again. Closing it puts the focus on
// the accept button, where every planning phase begins.
#include "Files/Code/GameCodeApi.h"
#include "game/code/planning/PlanningButtons.h"
#include "game/code/planning/PlanningPopup.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kInicioDelay = 2000000;  // microseconds
constexpr double kInicioEaseSeconds = 1;
// The second paragraph: 180 below the first, wrapped narrower.
constexpr double kInicioSecondY = 1200, kInicioSecondWrap = 1150;

QJBuiltin s_inicioDestroy("instance_destroy");
QJBuiltin s_inicioDrawTextExt("draw_text_ext_transformed");
QJMemberName s_inicioTurn("linha_do_tempo_turno_atual"), s_inicioTxt("txt");

void InicioBody(CInstance* self, CInstance* other, double entradaY) {
  PlanPopupParagraph(self, other, kPlanPopupBodyX, kPlanPopupBodyY + entradaY,
                     "TUTORIAL_PLANEJAMENTO_TEXTO_01");
  QJRValue id("TUTORIAL_PLANEJAMENTO_TEXTO_02");
  QJRValue x(kPlanPopupBodyX), y(kInicioSecondY + entradaY),
      text = CallGlobal(self, other, s_inicioTxt, {&id}), separation(kPlanPopupBodySeparation),
      wrap(kInicioSecondWrap / kPlanPopupBodyScale), scale(kPlanPopupBodyScale), angle(0.0), ignored;
  s_inicioDrawTextExt.Call(self, other, ignored, {&x, &y, &text, &separation, &wrap, &scale, &scale, &angle});
}

const PlanPopupDesign kInicioDesign{kFocusTutorial,     kInicioDelay,
                                    kInicioEaseSeconds, "TUTORIAL_PLANEJAMENTO_TITULO",
                                    InicioBody,         kFocusAccept};

}  // namespace

void kzl_Object_obj_tutorial_planejamento_inicio_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_inicio_Create_0", 1);
  if (!Equal(Global(s_inicioTurn), QJRValue(0.0))) {
    QJRValue ignored;
    s_inicioDestroy.Call(self, other, ignored, {});
    return;
  }
  frame.Line(2);
  PlanPopupCreate(self, other, kInicioDesign);
}

void kzl_Object_obj_tutorial_planejamento_inicio_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_inicio_Step_0", 1);
  PlanPopupStep(self, other, kInicioDesign);
}

void kzl_Object_obj_tutorial_planejamento_inicio_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_tutorial_planejamento_inicio_Draw_0", 1);
  PlanPopupDraw(self, other, kInicioDesign);
}
