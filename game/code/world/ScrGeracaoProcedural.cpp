// scr_geracao_procedural: the endless battle ground. The battle room is
// tiled with 6000 x 6000 scenery cells (obj_geracao_procedural_cell) that
// fill themselves with props when the camera first comes near, and the
// actors and the camera are shifted by one room size whenever the view's
// centre leaves the room, so the ground wraps like a torus. The file-level
// script starts the cell map empty and binds the six functions; the cells'
// own methods are in ObjGeracaoProceduralCell.cpp.
#include "Files/Base/QJRandom.h"
#include "Files/Code/GameCodeApi.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/GroundSeed.h"
#include "game/code/world/ScenerySizes.h"
#include "game/code/world/World.h"
#include "game/code/world/WorldInstances.h"

using namespace game_code;

namespace {

// The ground of a square draws from a generator of its own, seeded from the
// game's seed and the square, so the same seed gives the same ground
// whatever else drew before it (enemies spawn on the frame clock, which
// would otherwise decide which numbers the ground gets). The shared
// generator is back as it was afterwards, also when an error passes.
class GroundDraws {
 public:
  GroundDraws(double x, double y) {
    GetRndState(&m_shared);
    InitRandom(GroundSquareSeed(m_shared.seed, x, y));
  }
  ~GroundDraws() { SetRndState(&m_shared); }
  GroundDraws(const GroundDraws&) = delete;
  GroundDraws& operator=(const GroundDraws&) = delete;

 private:
  RndState m_shared;
};

constexpr char kCellOutsideCellMessage[] =
    "################# is_cell_in_view chamado fora da celula, não faz nada ################# ";
// The objects whose instances (and their descendants') move when the world
// wraps, in the order they are moved.
constexpr const char* kWrappedObjects[] = {"obj_pai_depth",        "obj_arma_projetil_pai",
                                           "obj_camera",           "obj_coletando_auxiliar",
                                           "obj_coletavel_mamona", "obj_coletavel_piao_fumaca"};

QJBuiltin s_sceneryCreateLayer("instance_create_layer");
QJBuiltin s_sceneryLayerSpriteCreate("layer_sprite_create");
QJBuiltin s_sceneryRandom("random");
QJBuiltin s_sceneryRandomRange("random_range");
QJBuiltin s_sceneryIrandomRange("irandom_range");
QJBuiltin s_sceneryActivate("instance_activate_object");
QJBuiltin s_sceneryDeactivate("instance_deactivate_object");
QJBuiltinVariable s_sceneryRoomWidth("room_width");
QJBuiltinVariable s_sceneryRoomHeight("room_height");

QJMemberName s_sceneryCellMap("celulas_mapa");
QJMemberName s_sceneryObjectIndex("object_index");
QJMemberName s_sceneryX("x");
QJMemberName s_sceneryY("y");
QJMemberName s_sceneryXStart("xstart");
QJMemberName s_sceneryYStart("ystart");
QJMemberName s_sceneryCamX("cam_x");
QJMemberName s_sceneryCamY("cam_y");
QJMemberName s_sceneryBordaLeft("borda_seguranca_camera_left");
QJMemberName s_sceneryBordaTop("borda_seguranca_camera_top");
QJMemberName s_sceneryBordaRight("borda_seguranca_camera_right");
QJMemberName s_sceneryBordaBottom("borda_seguranca_camera_bottom");
QJMemberName s_sceneryChance("chance_de_cenario_em_inner_cells");
QJMemberName s_sceneryChanceBreakable("chance_de_cenario_ser_quebravel_em_inner_cells");
QJMemberName s_sceneryChanceGround("chance_de_cenario_chao_em_inner_cells");
QJMemberName s_scenerySprites("sprites_chao");
QJMemberName s_scenerySpriteCount("tam_sprites_chao");

struct SceneryDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// In the order the file-level script binds them.
SceneryDeclaration s_sceneryFunctions[] = {
    {QJMemberName("spawn_ground"), kzl_Script_spawn_ground},
    {QJMemberName("is_cell_in_view"), kzl_Script_is_cell_in_view},
    {QJMemberName("generate_inner_cells"), kzl_Script_generate_inner_cells},
    {QJMemberName("activate_inner_cenario"), kzl_Script_activate_inner_cenario},
    {QJMemberName("deactivate_inner_cenario"), kzl_Script_deactivate_inner_cenario},
    {QJMemberName("extend_room"), kzl_Script_extend_room},
};

QJRValue Own(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }

QJRValue CreateOnLayer(CInstance* self, CInstance* other, QJRValue x, QJRValue y, const char* layer,
                       const char* object) {
  QJRValue layerName(layer), index = WorldAssetIndex(self, other, object);
  return Call(s_sceneryCreateLayer, self, other, {&x, &y, &layerName, &index});
}

void PlacePatch(CInstance* self, CInstance* other, QJRValue x, QJRValue y, QJRValue& sprite) {
  QJRValue layer("Cenarios_chao");
  Call(s_sceneryLayerSpriteCreate, self, other, {&layer, &x, &y, &sprite});
}

// A ground patch and its wrap copies: one across the room's width and one
// across its height, towards the middle; none on the middle line.
void PlacePatchWithCopies(CInstance* self, CInstance* other, const QJRValue& px, const QJRValue& py,
                          QJRValue& sprite) {
  PlacePatch(self, other, px, py, sprite);
  const QJRValue width = s_sceneryRoomWidth.Get(self), height = s_sceneryRoomHeight.Get(self);
  const QJRValue halfWidth = width * QJRValue(kSceneryMiddle), halfHeight = height * QJRValue(kSceneryMiddle);
  if (px > halfWidth) PlacePatch(self, other, px - width, py, sprite);
  if (px < halfWidth) PlacePatch(self, other, px + width, py, sprite);
  if (py > halfHeight) PlacePatch(self, other, px, py - height, sprite);
  if (py < halfHeight) PlacePatch(self, other, px, py + height, sprite);
}

// Runs builtin on each element of the array, in order.
void EachElement(CInstance* self, CInstance* other, QJBuiltin& builtin, const QJRValue& instances) {
  const int n = Length(instances);
  for (int i = 0; i < n; ++i) {
    QJRValue instance(instances[i]);
    Call(builtin, self, other, {&instance});
  }
}

// with (object) axis += delta, for each wrapped object in turn; then the
// camera re-centres and the depth list follows the new positions.
void ShiftActors(CInstance* self, CInstance* other, QJMemberName& axis, const QJRValue& delta) {
  for (const char* name : kWrappedObjects) {
    const QJRValue object = WorldAssetIndex(self, other, name);
    // An object the data lacks has no instances (index -1 would mean self).
    if (object.asReal() < 0) continue;
    WithInstances(self, other, object, [&](CInstance* instance, CInstance*) {
      QJMemberSet(AsObject(instance), axis.Id(), Own(instance, axis) + delta);
    });
  }
  WithInstances(self, other, WorldAssetIndex(self, other, "obj_camera"),
                [](CInstance* camera, CInstance* caller) {
                  QJRValue undefined;
                  RValue* pointers[] = {&undefined};
                  QJRValue ignored;
                  kzl_Script_camera_update(camera, caller, ignored, 1, pointers);
                });
  QJRValue ignored;
  kzl_Script_depth_update_instances_in_view(self, other, ignored, 0, nullptr);
}

}  // namespace

RValue& kzl_GlobalScript_scr_geracao_procedural(CInstance* self, CInstance* other, RValue& result, int,
                                                RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_geracao_procedural", 1);
  for (SceneryDeclaration& declaration : s_sceneryFunctions)
    BindGlobalFunction(self, declaration.name, declaration.function);
  SetGlobal(s_sceneryCellMap, NewArray(self, other, 0));
  return result;
}

// spawn_ground(): a cell at every multiple of 6000 inside the room, rows
// first; celulas_mapa[column][row] holds each.
RValue& kzl_Script_spawn_ground(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_spawn_ground", 1);
  const QJRValue width = s_sceneryRoomWidth.Get(self), height = s_sceneryRoomHeight.Get(self);
  QJRValue map = Global(s_sceneryCellMap);
  int row = 0;
  for (QJRValue y(0.0); y < height; y += QJRValue(kSceneryCellSize), ++row) {
    int column = 0;
    for (QJRValue x(0.0); x < width; x += QJRValue(kSceneryCellSize), ++column) {
      frame.Line(4);
      const QJRValue cell =
          CreateOnLayer(self, other, x, y, "Celulas_Procedural", "obj_geracao_procedural_cell");
      // celulas_mapa[column][row] = cell: a column missing so far becomes an array.
      QJRValue columnCells = Length(map) > column ? QJRValue(map[column]) : QJRValue();
      if (columnCells.Kind() != VALUE_ARRAY) {
        columnCells = NewArray(self, other, 0);
        QJArraySet(map, column, columnCells);
      }
      QJArraySet(columnCells, row, cell);
    }
  }
  SetGlobal(s_sceneryCellMap, map);
  return ReturnUndefined(result);
}

// is_cell_in_view(): whether the calling cell's square at its present
// position touches the camera's safety area.
RValue& kzl_Script_is_cell_in_view(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_is_cell_in_view", 1);
  const QJRValue cellObject = WorldAssetIndex(self, other, "obj_geracao_procedural_cell");
  const QJRValue object = Own(self, s_sceneryObjectIndex);
  // The global object and structs have no object_index.
  const bool isCell =
      object.Kind() != VALUE_UNSET && object.Kind() != VALUE_UNDEFINED && Equal(object, cellObject);
  if (!isCell) {
    DebugLine(self, other, kCellOutsideCellMessage);
    return Return(result, QJRValue(false));
  }
  frame.Line(3);
  const QJRValue left = Own(self, s_sceneryX), top = Own(self, s_sceneryY);
  const QJRValue right = left + QJRValue(kSceneryCellSize), bottom = top + QJRValue(kSceneryCellSize);
  const bool outside = right < Global(s_sceneryBordaLeft) || left > Global(s_sceneryBordaRight) ||
                       bottom < Global(s_sceneryBordaTop) || top > Global(s_sceneryBordaBottom);
  return Return(result, QJRValue(!outside));
}

// generate_inner_cells(props): rolls each sub-square of the calling cell's
// home square, rows first, and appends the props it creates to the given
// array in place. Per filled sub-square the random draws are r, px, py, then
// the patch's sprite or the new prop's own draws (its Create event runs
// inside its creation), all from the square's own generator.
RValue& kzl_Script_generate_inner_cells(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_generate_inner_cells", 1);
  // The caller's array itself: arrays are shared, so the stores reach it.
  QJRValue props(QJArgument(argc, args, 0));
  const QJRValue xStart = Own(self, s_sceneryXStart), yStart = Own(self, s_sceneryYStart);
  const QJRValue xEnd = xStart + QJRValue(kSceneryCellSize), yEnd = yStart + QJRValue(kSceneryCellSize);
  int n = Length(props);
  GroundDraws draws(xStart.asReal(), yStart.asReal());
  const QJRValue step(kScenerySubSquare), margin(kSceneryMargin), far(kScenerySubSquare - kSceneryMargin);
  for (QJRValue sy = yStart; sy < yEnd; sy += step) {
    for (QJRValue sx = xStart; sx < xEnd; sx += step) {
      frame.Line(6);
      QJRValue one(1.0);
      const QJRValue r = Call(s_sceneryRandom, self, other, {&one});
      const QJRValue chance = Own(self, s_sceneryChance);
      if (r > chance) continue;
      QJRValue xLow = sx + margin, xHigh = sx + far, yLow = sy + margin, yHigh = sy + far;
      const QJRValue px = Call(s_sceneryRandomRange, self, other, {&xLow, &xHigh});
      const QJRValue py = Call(s_sceneryRandomRange, self, other, {&yLow, &yHigh});
      frame.Line(10);
      if (r < chance * Own(self, s_sceneryChanceBreakable)) {
        QJArraySet(props, n++,
                   CreateOnLayer(self, other, px, py, "Cenario_Procedural", "obj_comp_quebravel"));
      } else if (r < chance * Own(self, s_sceneryChanceGround)) {
        QJRValue low(0.0), high = Own(self, s_scenerySpriteCount) - QJRValue(1.0);
        const QJRValue i = Call(s_sceneryIrandomRange, self, other, {&low, &high});
        QJRValue sprite(Own(self, s_scenerySprites)[static_cast<int>(i.asReal())]);
        PlacePatchWithCopies(self, other, px, py, sprite);
      } else {
        QJArraySet(props, n++,
                   CreateOnLayer(self, other, px, py, "Cenario_Procedural", "obj_cenario_peleja"));
      }
    }
  }
  return ReturnUndefined(result);
}

// activate_inner_cenario(instances) and deactivate_inner_cenario(instances):
// each instance of the array in turn.
RValue& kzl_Script_activate_inner_cenario(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_activate_inner_cenario", 1);
  EachElement(self, other, s_sceneryActivate, QJRValue(QJArgument(argc, args, 0)));
  return ReturnUndefined(result);
}

RValue& kzl_Script_deactivate_inner_cenario(CInstance* self, CInstance* other, RValue& result, int argc,
                                            RValue** args) {
  QJStackFrame frame("kzl_Script_deactivate_inner_cenario", 1);
  EachElement(self, other, s_sceneryDeactivate, QJRValue(QJArgument(argc, args, 0)));
  return ReturnUndefined(result);
}

// extend_room(): when the view's centre has left the room, every active
// actor and the camera move one room size back across it. Each check reads
// the centre as the one before left it.
RValue& kzl_Script_extend_room(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_Script_extend_room", 1);
  const QJRValue zero(0.0);
  if (Global(s_sceneryCamX) < zero) ShiftActors(self, other, s_sceneryX, s_sceneryRoomWidth.Get(self));
  frame.Line(2);
  if (Global(s_sceneryCamX) > s_sceneryRoomWidth.Get(self))
    ShiftActors(self, other, s_sceneryX, zero - s_sceneryRoomWidth.Get(self));
  frame.Line(3);
  if (Global(s_sceneryCamY) < zero) ShiftActors(self, other, s_sceneryY, s_sceneryRoomHeight.Get(self));
  frame.Line(4);
  if (Global(s_sceneryCamY) > s_sceneryRoomHeight.Get(self))
    ShiftActors(self, other, s_sceneryY, zero - s_sceneryRoomHeight.Get(self));
  return ReturnUndefined(result);
}
