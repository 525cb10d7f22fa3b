// obj_geracao_procedural_cell: one 6000 x 6000 square of the battle ground.
// Once a second it moves itself and its props one room size across the room
// when the camera is in the outer quarter opposite its home half (back home
// otherwise), generates its props the first time it is in view, and
// deactivates them while out of view. Create binds the seven methods below
// to the cell; Draw and Draw End are a debug overlay (the cell object is
// invisible in the game's data).
#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/ScenerySizes.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

constexpr int kCellGroundSprites = 7;
constexpr double kCellFirstUpdate = 2;
constexpr int kCellGameSpeedFps = 0;
constexpr double kCellGreen = 32768;
constexpr double kCellRed = 255;
constexpr double kCellBlack = 0;
constexpr double kCellCentreRadius = 500;
constexpr double kCellPropRadius = 20;

QJBuiltin s_cellGameGetSpeed("game_get_speed");
QJBuiltin s_cellSetColour("draw_set_colour");
QJBuiltin s_cellCircle("draw_circle");
QJBuiltin s_cellRectangle("draw_rectangle");
QJBuiltin s_cellRectangleColour("draw_rectangle_colour");
QJBuiltinVariable s_cellRoomWidth("room_width");
QJBuiltinVariable s_cellRoomHeight("room_height");

QJMemberName s_cellX("x");
QJMemberName s_cellY("y");
QJMemberName s_cellXStart("xstart");
QJMemberName s_cellYStart("ystart");
QJMemberName s_cellCentroX("centro_x");
QJMemberName s_cellCentroY("centro_y");
QJMemberName s_cellProps("meus_cenarios");
QJMemberName s_cellPropCount("tam_cenario_array");
QJMemberName s_cellSprites("sprites_chao");
QJMemberName s_cellSpriteCount("tam_sprites_chao");
QJMemberName s_cellChance("chance_de_cenario_em_inner_cells");
QJMemberName s_cellChanceGround("chance_de_cenario_chao_em_inner_cells");
QJMemberName s_cellChanceBreakable("chance_de_cenario_ser_quebravel_em_inner_cells");
QJMemberName s_cellDeactivated("cenario_ja_foi_desativado");
QJMemberName s_cellActivated("cenario_ja_foi_ativado");
QJMemberName s_cellVisible("estou_visivel");
QJMemberName s_cellInitialised("fui_inicializada");

struct CellMethod {
  QJMemberName name;
  PFUNC_QJC function;
};
// In the order Create binds them.
CellMethod s_cellMethods[] = {
    {QJMemberName("move_self_left"), kzl_Script_move_self_left},
    {QJMemberName("move_self_top"), kzl_Script_move_self_top},
    {QJMemberName("move_self_right"), kzl_Script_move_self_right},
    {QJMemberName("move_self_bottom"), kzl_Script_move_self_bottom},
    {QJMemberName("return_home"), kzl_Script_return_home},
    {QJMemberName("extend_room_system_update_cell"), kzl_Script_extend_room_system_update_cell},
    {QJMemberName("update_cell_optimization_and_position"), kzl_Script_update_cell_optimization_and_position},
};

QJRValue Mine(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void SetMine(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

// self.method(), through the method the cell holds.
void CallOwnMethod(CInstance* self, CInstance* other, int which) {
  QJRValue method = Mine(self, s_cellMethods[which].name);
  QJRValue ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &method, nullptr);
}
enum CellMethodIndex { kMoveLeft, kMoveTop, kMoveRight, kMoveBottom, kReturnHome, kWrapCell, kUpdateCell };

QJRValue CallScript(CInstance* self, CInstance* other, PFUNC_QJC script, QJRValue* argument = nullptr) {
  RValue* pointers[] = {argument};
  QJRValue answer;
  script(self, other, answer, argument != nullptr ? 1 : 0, pointers);
  return answer;
}

// The cell and, from their start positions, its props take a place along
// one axis: start + offset.
void MoveAlong(CInstance* self, QJMemberName& axis, QJMemberName& start, const QJRValue& offset) {
  SetMine(self, axis, Mine(self, start) + offset);
  const double count = Mine(self, s_cellPropCount).asReal();
  if (count <= 0) return;
  const QJRValue props = Mine(self, s_cellProps);
  for (int i = 0; i < count; ++i) {
    // A reference reaches a deactivated prop too.
    const QJRValue prop(props[i]);
    SetTargetVariable(prop, axis, TargetVariable(prop, start) + offset);
  }
}

void SetAlarmToGameSpeed(CInstance* self, CInstance* other) {
  QJRValue fps(kCellGameSpeedFps);
  SetAlarm(self, 0, Call(s_cellGameGetSpeed, self, other, {&fps}).asReal());
}

QJRValue Number(double value) { return QJRValue(value); }

}  // namespace

void kzl_Object_obj_geracao_procedural_cell_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_cell_Create_0", 1);
  SetMine(self, s_cellCentroX, Mine(self, s_cellX) + Number(kSceneryHalfCell));
  SetMine(self, s_cellCentroY, Mine(self, s_cellY) + Number(kSceneryHalfCell));
  SetMine(self, s_cellProps, NewArray(self, other, 0));
  SetMine(self, s_cellPropCount, Number(0));
  frame.Line(5);
  // The seven ground-patch sprites follow one another in the sprite table.
  QJRValue sprites = NewArray(self, other, kCellGroundSprites);
  for (int i = 0; i < kCellGroundSprites; ++i) {
    const std::string name = "spr_peleja_chao_00" + std::to_string(i + 1);
    QJArraySet(sprites, i, WorldAssetIndex(self, other, name.c_str()));
  }
  SetMine(self, s_cellSprites, sprites);
  SetMine(self, s_cellSpriteCount, Number(Length(sprites)));
  SetMine(self, s_cellChance, Number(0.35));
  SetMine(self, s_cellChanceGround, Number(0.3));
  SetMine(self, s_cellChanceBreakable, Number(0.1));
  SetMine(self, s_cellDeactivated, QJRValue(false));
  SetMine(self, s_cellActivated, QJRValue(false));
  frame.Line(14);
  SetMine(self, s_cellVisible, CallScript(self, other, kzl_Script_is_cell_in_view));
  SetMine(self, s_cellInitialised, QJRValue(false));
  SetAlarm(self, 0, kCellFirstUpdate);
  frame.Line(17);
  for (CellMethod& method : s_cellMethods) {
    QJRValue bound;
    QJSetScriptRef(&bound, method.function, AsObject(self));
    SetMine(self, method.name, bound);
  }
}

void kzl_Object_obj_geracao_procedural_cell_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_cell_Alarm_0", 1);
  CallOwnMethod(self, other, kUpdateCell);
  SetAlarmToGameSpeed(self, other);
}

// The debug overlay: the square in green while in view (red otherwise),
// outlined again in black, and a disc at the home centre once generated.
void kzl_Object_obj_geracao_procedural_cell_Draw_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_cell_Draw_0", 1);
  QJRValue colour(Mine(self, s_cellVisible).asBool() ? kCellGreen : kCellRed);
  Call(s_cellSetColour, self, other, {&colour});
  QJRValue filled(false), outline(true);
  if (Mine(self, s_cellInitialised).asBool()) {
    QJRValue x = Mine(self, s_cellCentroX), y = Mine(self, s_cellCentroY), radius(kCellCentreRadius);
    Call(s_cellCircle, self, other, {&x, &y, &radius, &filled});
  }
  frame.Line(4);
  QJRValue left = Mine(self, s_cellX), top = Mine(self, s_cellY);
  QJRValue right = left + Number(kSceneryCellSize), bottom = top + Number(kSceneryCellSize);
  Call(s_cellRectangle, self, other, {&left, &top, &right, &bottom, &outline});
  QJRValue black(kCellBlack);
  Call(s_cellRectangleColour, self, other,
       {&left, &top, &right, &bottom, &black, &black, &black, &black, &outline});
}

// Draw End: a small disc on each prop, in the current colour.
void kzl_Object_obj_geracao_procedural_cell_Draw_73(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_geracao_procedural_cell_Draw_73", 1);
  const double count = Mine(self, s_cellPropCount).asReal();
  if (count <= 0) return;
  const QJRValue props = Mine(self, s_cellProps);
  QJRValue radius(kCellPropRadius), filled(false);
  for (int i = 0; i < count; ++i) {
    const QJRValue prop(props[i]);
    QJRValue x = TargetVariable(prop, s_cellX), y = TargetVariable(prop, s_cellY);
    Call(s_cellCircle, self, other, {&x, &y, &radius, &filled});
  }
}

// The cell's methods, bound to it.
RValue& kzl_Script_move_self_left(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_move_self_left", 1);
  MoveAlong(self, s_cellX, s_cellXStart, Number(0) - s_cellRoomWidth.Get(self));
  return ReturnUndefined(result);
}

RValue& kzl_Script_move_self_right(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_move_self_right", 1);
  MoveAlong(self, s_cellX, s_cellXStart, s_cellRoomWidth.Get(self));
  return ReturnUndefined(result);
}

RValue& kzl_Script_move_self_top(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_move_self_top", 1);
  MoveAlong(self, s_cellY, s_cellYStart, Number(0) - s_cellRoomHeight.Get(self));
  return ReturnUndefined(result);
}

RValue& kzl_Script_move_self_bottom(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_move_self_bottom", 1);
  MoveAlong(self, s_cellY, s_cellYStart, s_cellRoomHeight.Get(self));
  return ReturnUndefined(result);
}

// return_home(): the cell and its props back at their start positions, when
// the cell is away.
RValue& kzl_Script_return_home(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_return_home", 1);
  if (Mine(self, s_cellX) == Mine(self, s_cellXStart) && Mine(self, s_cellY) == Mine(self, s_cellYStart))
    return ReturnUndefined(result);
  MoveAlong(self, s_cellX, s_cellXStart, Number(0));
  MoveAlong(self, s_cellY, s_cellYStart, Number(0));
  return ReturnUndefined(result);
}

// extend_room_system_update_cell(): home first, then one room size down,
// up, right or left (or two of them) when the camera is in the outer
// quarter opposite the cell's home half.
RValue& kzl_Script_extend_room_system_update_cell(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_Script_extend_room_system_update_cell", 1);
  const QJRValue cx = Mine(self, s_cellXStart) + Number(kSceneryHalfCell);
  const QJRValue cy = Mine(self, s_cellYStart) + Number(kSceneryHalfCell);
  CallOwnMethod(self, other, kReturnHome);
  frame.Line(3);
  // obj_camera.x: the first camera; none is the runtime's error.
  const QJRValue camera = WorldAssetIndex(self, other, "obj_camera");
  const QJRValue width = s_cellRoomWidth.Get(self), height = s_cellRoomHeight.Get(self);
  if (cy < height * Number(kSceneryMiddle) &&
      TargetVariable(camera, s_cellY) > height * Number(kSceneryThreeQuarters))
    CallOwnMethod(self, other, kMoveBottom);
  frame.Line(4);
  if (cy > height * Number(kSceneryMiddle) &&
      TargetVariable(camera, s_cellY) < height * Number(kSceneryQuarter))
    CallOwnMethod(self, other, kMoveTop);
  frame.Line(5);
  if (cx < width * Number(kSceneryMiddle) &&
      TargetVariable(camera, s_cellX) > width * Number(kSceneryThreeQuarters))
    CallOwnMethod(self, other, kMoveRight);
  frame.Line(6);
  if (cx > width * Number(kSceneryMiddle) &&
      TargetVariable(camera, s_cellX) < width * Number(kSceneryQuarter))
    CallOwnMethod(self, other, kMoveLeft);
  return ReturnUndefined(result);
}

// update_cell_optimization_and_position(): wrap, then generate (first time
// in view), activate (back in view) or deactivate (out of view) the props.
RValue& kzl_Script_update_cell_optimization_and_position(CInstance* self, CInstance* other, RValue& result,
                                                         int, RValue**) {
  QJStackFrame frame("kzl_Script_update_cell_optimization_and_position", 1);
  CallOwnMethod(self, other, kWrapCell);
  const bool inView = CallScript(self, other, kzl_Script_is_cell_in_view).asBool();
  SetMine(self, s_cellVisible, QJRValue(inView));
  frame.Line(3);
  QJRValue props = Mine(self, s_cellProps);
  if (inView) {
    if (!Mine(self, s_cellInitialised).asBool()) {
      CallScript(self, other, kzl_Script_generate_inner_cells, &props);
      SetMine(self, s_cellPropCount, Number(Length(Mine(self, s_cellProps))));
      SetMine(self, s_cellInitialised, QJRValue(true));
      SetMine(self, s_cellActivated, QJRValue(true));
      SetMine(self, s_cellDeactivated, QJRValue(false));
      frame.Line(9);
      // The props were made at home positions; they take the cell's present
      // displacement before the step ends.
      CallOwnMethod(self, other, kWrapCell);
    } else if (!Mine(self, s_cellActivated).asBool()) {
      CallScript(self, other, kzl_Script_activate_inner_cenario, &props);
      SetMine(self, s_cellActivated, QJRValue(true));
      SetMine(self, s_cellDeactivated, QJRValue(false));
    }
    return ReturnUndefined(result);
  }
  frame.Line(16);
  if (Mine(self, s_cellInitialised).asBool() && !Mine(self, s_cellDeactivated).asBool()) {
    CallScript(self, other, kzl_Script_deactivate_inner_cenario, &props);
    SetMine(self, s_cellActivated, QJRValue(false));
    SetMine(self, s_cellDeactivated, QJRValue(true));
  }
  return ReturnUndefined(result);
}
