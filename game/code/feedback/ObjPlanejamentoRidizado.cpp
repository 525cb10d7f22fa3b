// obj_planejamento_ridizado: the planning screen's feedback button, at the
// top right of the view. A click within 120 pixels of the point 100 below
// it opens the form; hovering there puts the planning screen's selection
// back to its start (0), not on this button.
#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

constexpr double kPlanFocusId = 32;
constexpr double kPlanFromRight = 110;
constexpr double kPlanHitBelow = 100;
constexpr double kPlanHitRadius = 120;
constexpr double kPlanClickCommand = 5, kPlanPressed = 1;
// GameMaker colours hold blue in the high byte and red in the low one: 4233445 is 0x4098E5, so red
// E5, green 98, blue 40.
constexpr double kPlanOutline = 4233445;  // #e59840
constexpr double kPlanOutlineNarrowest = 10, kPlanOutlineWidest = 15;

QJBuiltin s_planPointInCircle("point_in_circle");
QJBuiltin s_planDrawSelf("draw_self");
QJBuiltin s_planInstanceNumber("instance_number");
QJBuiltin s_planInstanceFind("instance_find");
QJBuiltin s_planVariableSet("variable_instance_set");
QJBuiltinVariable s_planMouseX("mouse_x");
QJBuiltinVariable s_planMouseY("mouse_y");

QJMemberName s_planX("x"), s_planY("y"), s_planBotaoId("botao_id");
QJMemberName s_planCamX("cam_x"), s_planCamY("cam_y"), s_planXMeio("xMEIO"), s_planYMeio("yMEIO");
QJMemberName s_planCheck("comando_check");
QJMemberName s_planPlayer("player_interacted");
QJMemberName s_planStartQuibb("ridizado_start_quibb");
QJMemberName s_planSelfSelected("draw_self_selected");

// The circle's centre lies below the button's own point. For a button at (1000, 50) the centre is
// (1000, 150): a pointer at (1000, 260) is 110 away and counts, one at (1000, 20) is 130 away and
// does not.
bool PlanPointerOver(CInstance* self, CInstance* other, double x, double y) {
  QJRValue mx = s_planMouseX.Get(self), my = s_planMouseY.Get(self), cx(x), cy(y + kPlanHitBelow),
           radius(kPlanHitRadius);
  return Call(s_planPointInCircle, self, other, {&mx, &my, &cx, &cy, &radius}).asBool();
}

// Every planning controller's botao_selecionado, as `object.name = value` writes it.
void PlanSelectStart(CInstance* self, CInstance* other) {
  // Writes to each instance in turn, found by its index from 0 to count - 1. With no controller in
  // the room the count is 0 and nothing is written.
  QJRValue object(FeedbackPlanningObject(self, other));
  const int count = Call(s_planInstanceNumber, self, other, {&object}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue n(static_cast<double>(i));
    QJRValue controller = Call(s_planInstanceFind, self, other, {&object, &n});
    QJRValue name("botao_selecionado"), start(0.0);
    Call(s_planVariableSet, self, other, {&controller, &name, &start});
  }
}

}  // namespace

void kzl_Object_obj_planejamento_ridizado_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ridizado_Create_0", 1);
  QJRValue own, ignored;
  RValue* arguments[] = {&own};
  kzl_Script_texture_size_init(self, other, ignored, 1, arguments);
  QJMemberSet(AsObject(self), s_planBotaoId.Id(), QJRValue(kPlanFocusId));
}

void kzl_Object_obj_planejamento_ridizado_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_planejamento_ridizado_Draw_0", 1);
  // Worked out again at every draw, so the button follows the camera. With cam_x 960 and xMEIO 960
  // it stands at x = 1810, and with cam_y and yMEIO both 540 at y = 0.
  const double x = Global(s_planCamX).asReal() + Global(s_planXMeio).asReal() - kPlanFromRight;
  const double y = Global(s_planCamY).asReal() - Global(s_planYMeio).asReal();
  // draw_self takes its place from the instance's own x and y, so they must be set before the
  // drawing below.
  QJMemberSet(AsObject(self), s_planX.Id(), QJRValue(x));
  QJMemberSet(AsObject(self), s_planY.Id(), QJRValue(y));
  frame.Line(2);
  QJRValue player = Global(s_planPlayer), command(kPlanClickCommand), mode(kPlanPressed);
  // The click needs both the command and the pointer inside the circle, tested against the
  // position just computed. Drawing goes on in the same event after the form is started.
  if (CallGlobal(self, other, s_planCheck, {&player, &command, &mode}).asBool() &&
      PlanPointerOver(self, other, x, y))
    CallGlobal(self, other, s_planStartQuibb);
  frame.Line(3);
  QJRValue ignored;
  kzl_Script_texture_size_update(self, other, ignored, 0, nullptr);
  frame.Line(4);
  // Away from the button the sprite is drawn plain and the planning selection is left untouched.
  if (!PlanPointerOver(self, other, x, y)) {
    s_planDrawSelf.Call(self, other, ignored, {});
    return;
  }
  // Runs at every draw while the pointer stays over the button, so a selection made meanwhile
  // returns to 0. The outlined drawing below takes the place of draw_self.
  PlanSelectStart(self, other);
  QJRValue colour(kPlanOutline), narrowest(kPlanOutlineNarrowest), widest(kPlanOutlineWidest);
  CallGlobal(self, other, s_planSelfSelected, {&colour, &narrowest, &widest});
}
