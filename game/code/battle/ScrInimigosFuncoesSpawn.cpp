// scr_inimigos_funcoes_spawn: the enemies each turn can bring (regular ones
// and mini-bosses, rows of the enemies' table repeated by their frequency in
// that turn), the placement just outside the view, and the creation of one
// enemy filled from its row.
#include "Files/Code/GameCodeApi.h"
#include "game/code/battle/Battle.h"
#include "game/code/battle/EnemySpawning.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// Two paths share the row numbers of `conteudo_inimigos`. The first fills two globals, one list
// per turn, with row numbers repeated by frequency, so an evenly random pick from a list is
// weighted by those repeats. The second takes a row number, chooses a point outside the view and
// builds an enemy there by calling one getter per field. The file-level script has to run first,
// because it puts the empty lists in both globals and binds the names through which the scripts
// are called.
constexpr double kSpawnEnemyObject = 96;
// Compared with what `conteudo_inimigos_get_tipo` returns; a row of any other type enters neither
// global.
constexpr double kSpawnTypeRegular = 0, kSpawnTypeMiniBoss = 1;
// Spawned enemies stand this far (and up to half the view more) outside it.
constexpr double kSpawnMargin = 200;
// The one map whose enemies the battle brings for now.
constexpr char kSpawnMap[] = "MAPA_CAATINGA";

QJBuiltin s_spawnShuffle("array_shuffle");
QJBuiltin s_spawnRandomRange("random_range");
QJBuiltin s_spawnChoose("choose");
QJBuiltin s_spawnViewX("camera_get_view_x");
QJBuiltin s_spawnViewY("camera_get_view_y");
QJBuiltin s_spawnCreateLayer("instance_create_layer");
QJBuiltinVariable s_spawnRoom("room");
QJBuiltinVariable s_spawnViewCamera("view_camera");

QJMemberName s_spawnInimigos("inimigos_por_turno_array");
QJMemberName s_spawnMinichefes("minichefe_array");
QJMemberName s_spawnTable("conteudo_inimigos");
QJMemberName s_spawnFrequencia("conteudo_inimigos_get_array_frequencia_por_turno");
QJMemberName s_spawnGetTipo("conteudo_inimigos_get_tipo");
QJMemberName s_spawnGetMapas("conteudo_inimigos_get_mapas");
QJMemberName s_spawnCamX("cam_x");
QJMemberName s_spawnCamY("cam_y");
QJMemberName s_spawnXMax("xMAX");
QJMemberName s_spawnYMax("yMAX");
QJMemberName s_spawnXMeio("xMEIO");
QJMemberName s_spawnYMeio("yMEIO");
// Must match the name bound in `s_spawnScripts`, since the placement script reaches the creation
// script through this global and not by a direct call.
QJMemberName s_spawnCriar("criar_inimigo_unitario");
QJMemberName s_spawnSpritesParado("sprites_parado");
QJMemberName s_spawnLonga("is_longa_distancia");
QJMemberName s_spawnCorpo("is_corpo_a_corpo");
QJMemberName s_spawnVida("vida");
QJMemberName s_spawnVidaMax("atributo_vida_max");

// Appends every row of the wanted type and map to each turn's list as often
// as its frequency in that turn; shuffled, the regular lists reshuffle after
// each row taken.
void FillTurnLists(CInstance* self, CInstance* other, QJMemberName& global, double type, bool shuffled) {
  // Outside the battle room the global keeps whatever it held.
  if (!Equal(s_spawnRoom.Get(self), QJRValue(kBattleRoom))) return;
  // Filling starts from the lists already stored and only appends, so a second call without
  // putting `EmptyTurnLists()` back in the global doubles every repeat.
  QJRValue lists = Global(global);
  const int rows = Length(Global(s_spawnTable));
  for (int i = 0; i < rows; ++i) {
    QJRValue row(static_cast<double>(i));
    const QJRValue frequency = CallGlobal(self, other, s_spawnFrequencia, {&row});
    if (!Equal(CallGlobal(self, other, s_spawnGetTipo, {&row}), QJRValue(type)) ||
        !Equal(CallGlobal(self, other, s_spawnGetMapas, {&row}), QJRValue(kSpawnMap)))
      continue;
    // Worked example: row 5 with frequencies {2, 0, 1} adds 5, 5 to turn 0, nothing to turn 1, one
    // 5 to turn 2 and nothing to later turns.
    for (int t = 0; t < kSpawnTurns; ++t) {
      QJRValue list(lists[t]);
      if (list.Kind() != VALUE_ARRAY) list = QJNewArray(0);
      // A frequency array shorter than the number of turns counts as zero for the rest. The cast
      // drops fractions, so 2.9 gives two entries, and a zero or negative value gives none.
      const int times = t < Length(frequency) ? static_cast<int>(QJRValue(frequency[t]).asReal()) : 0;
      for (int n = 0; n < times; ++n) QJArraySet(list, Length(list), row);
      // `array_shuffle` returns a new array and leaves its argument alone, so the result has to
      // replace `list` before it is stored for the turn.
      if (shuffled) list = Call(s_spawnShuffle, self, other, {&list});
      QJArraySet(lists, t, list);
    }
  }
  SetGlobal(global, lists);
}

// One coordinate pushed out of the view on the side of the centre it lies.
double PushedOut(double at, double centre, double half) {
  // With centre 1000 and half 960 the view spans 40 to 1960. A point at 900 goes to 900 - 960 -
  // 200 = -260, which is 300 past the left edge, and one at 1000 counts as the far side and goes
  // to 2160. Points near the centre land closest to the view and points near an edge land
  // farthest, but never nearer than the margin.
  return at < centre ? at - half - kSpawnMargin : at + half + kSpawnMargin;
}

}  // namespace

namespace game_code {

// Each turn gets an array of its own, so appending to one turn cannot show up in another.
QJRValue EmptyTurnLists() {
  QJRValue lists = QJNewArray(kSpawnTurns);
  for (int t = 0; t < kSpawnTurns; ++t) QJArraySet(lists, t, QJNewArray(0));
  return lists;
}

}  // namespace game_code

// The shuffle mixes rows, so reading a turn's list from the front does not bring all the repeats
// of one row together.
RValue& kzl_Script_config_arrays_spawn_inimigos(CInstance* self, CInstance* other, RValue& result, int,
                                                RValue**) {
  QJStackFrame frame("kzl_Script_config_arrays_spawn_inimigos", 1);
  FillTurnLists(self, other, s_spawnInimigos, kSpawnTypeRegular, true);
  return ReturnUndefined(result);
}

// Without the shuffle the lists stay in table order with repeats side by side: row 4 twice and row
// 7 once, added to an empty list, give 4, 4, 7.
RValue& kzl_Script_config_arrays_spawn_minichefes(CInstance* self, CInstance* other, RValue& result, int,
                                                  RValue**) {
  QJStackFrame frame("kzl_Script_config_arrays_spawn_minichefes", 1);
  FillTurnLists(self, other, s_spawnMinichefes, kSpawnTypeMiniBoss, false);
  return ReturnUndefined(result);
}

// spawn_single_random_around(id_inimigo, lado): a random point of the view
// pushed out past its nearer side edge, its top or bottom, or both (lado is
// not read).
RValue& kzl_Script_spawn_single_random_around(CInstance* self, CInstance* other, RValue& result, int argc,
                                              RValue** args) {
  QJStackFrame frame("kzl_Script_spawn_single_random_around", 1);
  QJRValue camera = s_spawnViewCamera.Get(self, 0);
  const double vx = Call(s_spawnViewX, self, other, {&camera}).asReal();
  const double vy = Call(s_spawnViewY, self, other, {&camera}).asReal();
  // The corner comes from the camera while the size, and below it the centre and half size, come
  // from globals. They must all describe the same view, or a pushed point could still land inside
  // it.
  QJRValue left(vx), right(vx + Global(s_spawnXMax).asReal()), top(vy),
      bottom(vy + Global(s_spawnYMax).asReal());
  const double rx = Call(s_spawnRandomRange, self, other, {&left, &right}).asReal();
  const double ry = Call(s_spawnRandomRange, self, other, {&top, &bottom}).asReal();
  frame.Line(4);
  QJRValue sideX("X"), sideY("Y"), both("AMBOS");
  // Each outcome has one chance in three. "X" moves only x, leaving the enemy beside the view at a
  // height within it; "Y" moves only y; "AMBOS" fails both exclusions below, so both coordinates
  // move and the enemy stands off a corner.
  const QJRValue side = Call(s_spawnChoose, self, other, {&sideX, &sideY, &both});
  QJRValue sx(rx), sy(ry);
  if (!Equal(side, sideY))
    sx = QJRValue(PushedOut(rx, Global(s_spawnCamX).asReal(), Global(s_spawnXMeio).asReal()));
  if (!Equal(side, sideX))
    sy = QJRValue(PushedOut(ry, Global(s_spawnCamY).asReal(), Global(s_spawnYMeio).asReal()));
  frame.Line(7);
  QJRValue id(QJArgument(argc, args, 0));
  CallGlobal(self, other, s_spawnCriar, {&sx, &sy, &id});
  return ReturnUndefined(result);
}

namespace {

// The fields criar_inimigo_unitario copies from the row, in the order it
// asks the getters: each as stored, or as a battle sprite set.
struct SpawnField {
  // Member written on the new enemy.
  QJMemberName field;
  QJMemberName getter;
  // When true, the getter's value goes through `sprite_peleja_create` and the set that comes back
  // is stored in its place.
  bool spriteSet;
};
// Copied first because later steps read these back from the enemy: the maximum health, the idle
// sprites and the two attack flags.
SpawnField s_spawnCommon[] = {
    {QJMemberName("inimigo_id"), QJMemberName("conteudo_inimigos_get_id"), false},
    {QJMemberName("nome"), QJMemberName("conteudo_inimigos_get_nome"), false},
    {QJMemberName("tipo_inimigo"), QJMemberName("conteudo_inimigos_get_tipo"), false},
    {QJMemberName("is_corpo_a_corpo"), QJMemberName("conteudo_inimigos_get_corpo_a_corpo"), false},
    {QJMemberName("is_longa_distancia"), QJMemberName("conteudo_inimigos_get_longa_distancia"), false},
    {QJMemberName("sprites_parado"), QJMemberName("conteudo_inimigos_get_spr_parado_dia"), true},
    {QJMemberName("atributo_vida_max"), QJMemberName("conteudo_inimigos_get_vida_max"), false},
};
// Kept apart from the common fields so that `vida` is set between the two groups.
SpawnField s_spawnAfterVida[] = {
    {QJMemberName("atributo_drop_categoria"), QJMemberName("conteudo_inimigos_get_drop_categoria"), false},
    {QJMemberName("atributo_drop_chance"), QJMemberName("conteudo_inimigos_get_drop_chance"), false},
    {QJMemberName("atributo_velocidade_movimento"),
     QJMemberName("conteudo_inimigos_get_velocidade_movimento"), false},
    {QJMemberName("sprites_andando"), QJMemberName("conteudo_inimigos_get_spr_andando_dia"), true},
    {QJMemberName("funcao_comportamento"), QJMemberName("conteudo_inimigos_get_funcao_comportamento"), false},
};
// Copied only when `is_longa_distancia` is true on the enemy.
SpawnField s_spawnRanged[] = {
    {QJMemberName("sprites_atacando"), QJMemberName("conteudo_inimigos_get_spr_ataque_dia"), true},
    {QJMemberName("sprites_projetil"), QJMemberName("conteudo_inimigos_get_spr_projetil_dia"), true},
    {QJMemberName("atributo_dano_por_projetil"), QJMemberName("conteudo_inimigos_get_dano_por_projetil"),
     false},
    {QJMemberName("atributo_recarga"), QJMemberName("conteudo_inimigos_get_recarga"), false},
    {QJMemberName("atributo_n_projeteis"), QJMemberName("conteudo_inimigos_get_atributo_n_projeteis"), false},
    {QJMemberName("atributo_velocidade_projeteis"),
     QJMemberName("conteudo_inimigos_get_atributo_velocidade_projeteis"), false},
    {QJMemberName("atributo_duracao_ataque"), QJMemberName("conteudo_inimigos_get_atributo_duracao_ataque"),
     false},
};
// Copied only when `is_corpo_a_corpo` is true on the enemy.
SpawnField s_spawnMelee[] = {
    {QJMemberName("atributo_dano_por_segundo_melee"),
     QJMemberName("conteudo_inimigos_get_dano_por_segundo_melee"), false},
};

// Taking the table by reference lets the compiler deduce its length, so a field can be added to a
// table without changing a count. The getters run with the caller as self; only the final write
// touches the enemy.
template <size_t kCount>
void CopyFields(CInstance* self, CInstance* other, CInstance* enemy, QJRValue& row,
                SpawnField (&fields)[kCount]) {
  for (SpawnField& field : fields) {
    QJRValue value = CallGlobal(self, other, field.getter, {&row});
    if (field.spriteSet) {
      RValue* arguments[] = {&value};
      QJRValue set;
      kzl_Script_sprite_peleja_create(self, other, set, 1, arguments);
      value = set;
    }
    SelfSet(enemy, field.field, value);
  }
}

}  // namespace

// criar_inimigo_unitario(x, y, id_inimigo): an enemy at (x, y) on "Player",
// filled from its row; the ranged and melee fields only by the row's flags.
RValue& kzl_Script_criar_inimigo_unitario(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_criar_inimigo_unitario", 1);
  QJRValue x(QJArgument(argc, args, 0)), y(QJArgument(argc, args, 1)), row(QJArgument(argc, args, 2)),
      layer("Player"), object(kSpawnEnemyObject);
  // The Create event runs inside this call, so the fields written below replace any values it gave
  // them.
  const QJRValue id = Call(s_spawnCreateLayer, self, other, {&x, &y, &layer, &object});
  QJObjectBase* made = BattleInstance(self, other, id);
  // With no live instance there is nothing to fill. The result is undefined on success too, so
  // callers never receive the new enemy from this script.
  if (made == nullptr) return ReturnUndefined(result);
  CInstance* enemy = AsInstance(made);
  frame.Line(2);
  CopyFields(self, other, enemy, row, s_spawnCommon);
  // The enemy starts at full health, which needs `atributo_vida_max` already copied from the row.
  SelfSet(enemy, s_spawnVida, SelfGet(enemy, s_spawnVidaMax));
  CopyFields(self, other, enemy, row, s_spawnAfterVida);
  frame.Line(14);
  QJRValue parado = SelfGet(enemy, s_spawnSpritesParado);
  RValue* arguments[] = {&parado};
  QJRValue ignored;
  // Runs with the enemy as self and the caller as other, starting it on its idle set.
  kzl_Script_sprite_peleja_init(enemy, self, ignored, 1, arguments);
  frame.Line(15);
  // The two flags are tested separately: a row with both gets both groups of fields, and a row
  // with neither gets none.
  if (Truth(SelfGet(enemy, s_spawnLonga))) CopyFields(self, other, enemy, row, s_spawnRanged);
  if (Truth(SelfGet(enemy, s_spawnCorpo))) CopyFields(self, other, enemy, row, s_spawnMelee);
  return ReturnUndefined(result);
}

namespace {

struct SpawnScript {
  QJMemberName name;
  PFUNC_QJC function;
};
// A script added here is bound by the loop in the file-level script, with no other change needed
// there.
SpawnScript s_spawnScripts[] = {
    {QJMemberName("config_arrays_spawn_inimigos"), kzl_Script_config_arrays_spawn_inimigos},
    {QJMemberName("config_arrays_spawn_minichefes"), kzl_Script_config_arrays_spawn_minichefes},
    {QJMemberName("spawn_single_random_around"), kzl_Script_spawn_single_random_around},
    {QJMemberName("criar_inimigo_unitario"), kzl_Script_criar_inimigo_unitario},
};

}  // namespace

RValue& kzl_GlobalScript_scr_inimigos_funcoes_spawn(CInstance* self, CInstance*, RValue& result, int,
                                                    RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_inimigos_funcoes_spawn", 1);
  // Both globals need a list for every turn before any filling, because `FillTurnLists` indexes
  // them by turn straight away.
  SetGlobal(s_spawnInimigos, EmptyTurnLists());
  SetGlobal(s_spawnMinichefes, EmptyTurnLists());
  for (SpawnScript& script : s_spawnScripts) BindGlobalFunction(self, script.name, script.function);
  return result;
}
