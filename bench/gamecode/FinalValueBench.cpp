// The final-value getters as the game calls them, through their global
// names: 10^6 calls each of a character getter (movement speed, asked by
// every character every step), a weapon getter (damage, asked on every hit),
// a player getter (rerolls) and the réis gain of all four players, against
// the same terms on plain C++ types: a character struct, nested std::array
// stores and the healer row's walk from its level down. The characters are
// structs here (the game passes instance ids, which add the id's look-up).
// Aim: at most 10x. A last row calls a script that only returns its
// argument the same way (global look-up, method call, stack frame, result):
// the floor every getter pays before its first term, against the player
// baseline's work.
//
// Not met, three runs pinned to one core (taskset -c 6, bench lock):
// character 34.6, 33.0, 36.1x (median 34.6x), weapon 41.5, 44.2, 43.9x
// (43.9x), player 126.2, 124.2, 131.7x (126.2x; 190-209 ms), réis 44.8, 44.4,
// 44.8x (44.8x), the empty getter's floor 11.8, 11.2, 11.8x (11.8x). Before
// the stores' globals were read in place (three runs of the same program on
// main): character 41.7, 48.1, 53.2x (48.1x), weapon 52.3, 54.6, 56.4x
// (54.6x), player 118.3, 123.8, 144.7x (123.8x; 221 and 228 ms), réis 53.7,
// 55.5, 98.3x (55.5x; 402 and 404 ms, now 322-338 ms), floor 9.0, 9.4,
// 10.8x (the third run's times, baselines included, were all about doubled
// by the machine's load).
// The player row's time fell by a seventh while its baseline read faster
// too (1.84-1.87 ms before, 1.51-1.58 ms after), so its ratio did not move;
// the floor's time did not change (16.9 ms before, 16.9-18.4 ms after). The
// floor alone (global look-up, method call, frame, result) takes most of the
// aim. In the player getter (perf, release) the game's store walk
// (FinalStoreTerm, StoreElement) was 23 % and the struct member look-ups and
// value copies of the variable layer (StructVarsMap::Find,
// Variable_GetValue_Direct, RValue_ReplaceBytes, GET_RValue) 19 %; the copies
// of the stores' arrays are gone, the benzedeira row's copy (a global array
// read and indexed through copies) and the method value copied per call stay.
// A later profile (perf, dwarf call graphs, release) of the floor: reading
// the method value out of the global by copy is two thirds of it
// (game_code::Global: the struct member find, the copying read, the copy's
// write barrier), the empty function's frame and result a fifth. The game's
// CallGlobal pays the same copy. Of the player getter: the store walk
// (StoreElement, StoreGet's in-place read) 25 %, member finds 9 %, value
// copies and releases (GET_RValue, RValue_ReplaceBytes, RValue_Assign,
// RValue_ReleaseBytes) 16 %, the healer row 9 %, the method read 7 %. A call
// that holds the method without copying it (a count, no barrier) would halve
// the floor; the floor alone (about 10x) still leaves no room for the terms.
// Run alternately with main's program after map entries and string texts
// moved (a loaded machine): the getters' times did not move outside the
// noise (player 337-359 ms on main, 342-387 ms here; floor 31.4-35.4 and
// 32.7-33.2 ms), but this program's baselines ran 2.4-2.7 ms against main's
// 2.9-3.3 ms (the same C++), so the ratios read higher: player 109.2, 113.7,
// 117.7x (113.7x) on main, 143.7, 141.0, 143.4x (143.4x) here; floor 11.2,
// 11.0, 10.9x (11.0x) and 12.5, 13.7, 13.7x (13.7x).
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Runner/Startup.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"

RValue& kzl_GlobalScript_scr_item_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_modificador_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_efeitos_temp_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_atributos(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_GlobalScript_scr_funcoes_get_benzedeira(CInstance*, CInstance*, RValue&, int, RValue**);

namespace {

constexpr int kCalls = 1000000;
constexpr int kPlayers = 4;
constexpr double kAbsent = -314;

CInstance* Global() { return AsInstance(g_pGlobal); }

// ---- The plain C++ model of the same data.

struct HealerRow {
  int level = 1;
  std::array<std::array<double, 2>, 5> entries{};  // [cost, value] of levels 1 to 5
};
double HealerValue(const HealerRow& row, double fallback) {
  for (int level = row.level; level >= 1; --level) {
    const double value = row.entries[level - 1][1];
    if (value != kAbsent) return value;
  }
  return fallback;
}
HealerRow Row() {
  HealerRow row;
  row.entries = {{{0, kAbsent}, {20, 0.1}, {40, 0.2}, {80, 0.3}, {160, 0.4}}};
  return row;
}

struct PlainCharacter {
  int player = 0;
  std::string periodo = "Dia";
  double velocidadeBase = 600, danoMult = 1;
  std::array<std::array<HealerRow, 13>, 2> healer;
};
struct PlainWeapon {
  double dano = 12;
};
using PlainStore = std::array<std::array<std::array<double, 27>, 2>, kPlayers>;
struct PlainWorld {
  PlainStore itens, efeitos, modificadores;
  std::array<HealerRow, 14> geral;
  int players = kPlayers;
};

int Half(const std::string& periodo) { return periodo == "Noite" ? 1 : 0; }
double H(const PlainCharacter& c, int attribute, double fallback) {
  return HealerValue(c.healer[c.periodo == "Dia" ? 0 : 1][attribute], fallback);
}

PlainWorld& World() {
  static PlainWorld world = [] {
    PlainWorld w;
    for (PlainStore* store : {&w.itens, &w.efeitos, &w.modificadores})
      for (auto& player : *store)
        for (auto& half : player) half.fill(1);
    w.geral.fill(Row());
    return w;
  }();
  return world;
}
PlainCharacter PlainDay() {
  PlainCharacter c;
  for (auto& half : c.healer) half.fill(Row());
  return c;
}

// ---- The game's getters in the runtime.

QJRValue ValueRow() {
  QJRValue row;
  const double entries[5][2] = {{0, kAbsent}, {20, 0.1}, {40, 0.2}, {80, 0.3}, {160, 0.4}};
  QJArraySet(row, 0, QJRValue(1.0));
  QJArraySet(row, 1, QJRValue(true));
  QJArraySet(row, 2, QJRValue("TITULO"));
  QJArraySet(row, 3, QJRValue("DESCRICAO"));
  for (int level = 0; level < 5; ++level) {
    QJRValue entry;
    QJArraySet(entry, 0, QJRValue(entries[level][0]));
    QJArraySet(entry, 1, QJRValue(entries[level][1]));
    QJArraySet(row, 4 + level, entry);
  }
  return row;
}

void Set(QJRValue& object, const char* name, const QJRValue& value) {
  QJMemberSet(object.pObj, QJMemberName(name).Id(), value);
}

// The runtime with the stores as the game's start leaves them (every cell
// -314: the reads cost the same whatever the cells hold), the getters and the
// healer getters bound, the healer's general rows, and a
// day character of player 0 with its weapon.
struct Game {
  QJRValue character, weapon;
};
Game& Started() {
  static Game game = [] {
    MemoryManager::Init();
    InitKZLFunctions();
    Variable_CreateGlobalObject(nullptr);
    QJRValue ignored;
    for (PFUNC_QJC script :
         {kzl_GlobalScript_scr_item_atributos, kzl_GlobalScript_scr_modificador_atributos,
          kzl_GlobalScript_scr_efeitos_temp_atributos, kzl_GlobalScript_scr_funcoes_get_atributos,
          kzl_GlobalScript_scr_funcoes_get_benzedeira})
      script(Global(), Global(), ignored, 0, nullptr);
    QJMemberName gerais("benzedeira_atributos_gerais");
    QJRValue rows;
    for (int i = 0; i < 14; ++i) QJArraySet(rows, i, ValueRow());
    game_code::SetGlobal(gerais, rows);
    QJMemberName players("multiplayer_n_jogadores");
    game_code::SetGlobal(players, QJRValue(double(kPlayers)));
    Game g;
    QJSetInstance(&g.character);
    QJRValue healer, half;
    for (int i = 0; i < 13; ++i) QJArraySet(half, i, i == 0 ? QJRValue("Dia") : ValueRow());
    QJArraySet(healer, 0, half);
    QJArraySet(healer, 1, half);
    Set(g.character, "player_n", QJRValue(0.0));
    Set(g.character, "periodo_do_dia", QJRValue("Dia"));
    Set(g.character, "atributos_benzedeira", healer);
    Set(g.character, "velocidade_base", QJRValue(600.0));
    Set(g.character, "dano_mult_bonus_personagem", QJRValue(1.0));
    QJSetInstance(&g.weapon);
    Set(g.weapon, "atributos_dano", QJRValue(12.0));
    return g;
  }();
  return game;
}

// Calls the getter `name` kCalls times with these arguments.
void RunGetter(benchmark::State& state, const char* name, std::vector<QJRValue> arguments) {
  Started();
  QJMemberName global(name);
  std::vector<RValue*> pointers;
  for (QJRValue& argument : arguments) pointers.push_back(&argument);
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue method = game_code::Global(global);
      QJRValue result;
      QJKZL_CallMethod(Global(), Global(), result, int(pointers.size()), &method, pointers.data());
      benchmark::DoNotOptimize(result.val);
    }
  }
}

void CharacterBaseline(benchmark::State& state) {
  const PlainWorld& w = World();
  const PlainCharacter c = PlainDay();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const int half = Half(c.periodo);
      double value = c.velocidadeBase * H(c, 11, 1) * w.itens[c.player][half][11] *
                     w.modificadores[c.player][half][11] * w.efeitos[c.player][half][11];
      benchmark::DoNotOptimize(value);
    }
  }
}
void CharacterGetter(benchmark::State& state) {
  RunGetter(state, "atributo_get_valor_final_de_velocidade_de_movimento", {Started().character});
}

void WeaponBaseline(benchmark::State& state) {
  const PlainWorld& w = World();
  const PlainCharacter c = PlainDay();
  const PlainWeapon weapon;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const int half = Half(c.periodo);
      double value = weapon.dano * c.danoMult * H(c, 5, 1) * w.itens[c.player][half][5] *
                     w.modificadores[c.player][half][5] * w.efeitos[c.player][half][5];
      benchmark::DoNotOptimize(value);
    }
  }
}
void WeaponGetter(benchmark::State& state) {
  RunGetter(state, "atributo_get_valor_final_de_dano_da_arma", {Started().character, Started().weapon});
}

void PlayerBaseline(benchmark::State& state) {
  const PlainWorld& w = World();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const int p = i % kPlayers;
      double value = HealerValue(w.geral[4], 1) + w.itens[p][0][17] + w.itens[p][1][17] +
                     w.efeitos[p][0][17] + w.efeitos[p][1][17] + w.modificadores[p][0][17] +
                     w.modificadores[p][1][17];
      benchmark::DoNotOptimize(value);
    }
  }
}
void PlayerGetter(benchmark::State& state) {
  Started();
  QJMemberName global("atributo_get_valor_final_de_rerolls_max");
  QJRValue players[kPlayers] = {QJRValue(0.0), QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue method = game_code::Global(global);
      QJRValue result;
      RValue* args[] = {&players[i % kPlayers]};
      QJKZL_CallMethod(Global(), Global(), result, 1, &method, args);
      benchmark::DoNotOptimize(result.val);
    }
  }
}

// Only what every getter pays to be called: a stack frame and its result.
RValue& EmptyGetter(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("bench_empty_getter", 1);
  return game_code::Return(result, QJArgument(argc, args, 0));
}

void CallFloorGetter(benchmark::State& state) {
  Started();
  QJMemberName global("bench_empty_getter");
  game_code::BindGlobalFunction(Global(), global, EmptyGetter);
  QJRValue players[kPlayers] = {QJRValue(0.0), QJRValue(1.0), QJRValue(2.0), QJRValue(3.0)};
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      QJRValue method = game_code::Global(global);
      QJRValue result;
      RValue* args[] = {&players[i % kPlayers]};
      QJKZL_CallMethod(Global(), Global(), result, 1, &method, args);
      benchmark::DoNotOptimize(result.val);
    }
  }
}

void ReisBaseline(benchmark::State& state) {
  const PlainWorld& w = World();
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      const double g = HealerValue(w.geral[3], 1);
      double sums[6] = {0, 0, 0, 0, 0, 0};
      for (int p = 0; p < w.players; ++p) {
        sums[0] += w.itens[p][0][16];
        sums[1] += w.itens[p][1][16];
        sums[2] += w.efeitos[p][0][16];
        sums[3] += w.efeitos[p][1][16];
        sums[4] += w.modificadores[p][0][16];
        sums[5] += w.modificadores[p][1][16];
      }
      double value = g;
      for (double sum : sums) value *= sum / w.players;
      benchmark::DoNotOptimize(value);
    }
  }
}
void ReisGetter(benchmark::State& state) {
  RunGetter(state, "atributo_get_valor_final_de_ganho_de_reis", {});
}

}  // namespace

BENCHMARK(CharacterBaseline)
    ->Name("character_1e6/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(CharacterGetter)
    ->Name("character_1e6/velocidade_de_movimento")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(WeaponBaseline)->Name("weapon_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(WeaponGetter)->Name("weapon_1e6/dano_da_arma")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(PlayerBaseline)->Name("player_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(PlayerGetter)->Name("player_1e6/rerolls_max")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(PlayerBaseline)->Name("call_floor_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(CallFloorGetter)
    ->Name("call_floor_1e6/empty_getter")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2);
BENCHMARK(ReisBaseline)->Name("reis_all_1e6/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
BENCHMARK(ReisGetter)->Name("reis_all_1e6/ganho_de_reis")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2);
