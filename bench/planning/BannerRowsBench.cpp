// The expanded day banner's Draw in the started bundle's planning room with
// 40 weapons, 40 items and 60 modifiers (30 good, 30 bad) and the first
// weapon selected: the banner's frame and avatar, then each row's layout,
// glide and frame and icon per entry, and the selection's outlined frame and
// icon again; 10^3 frames. Against the same draws sent from positions worked
// out beforehand (baseline): the 2 banner draws, the 280 entry draws, the
// outlined draw and the icon above it, through the same built-ins. Aims
// (ours): within 2x; no operator new a frame once warm (the modifiers' entry
// array, made anew each frame as the row shows equips at once, comes from
// the runtime's own allocator).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Step/Step.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"
#include "bench/planning/PlanningRoom.h"
#include "game/code/presentation/Presentation.h"
#include "game/code/system/CodeValues.h"
#include "game/code/world/WorldInstances.h"

void kzl_Object_obj_planejamento_banner_personagem_Draw_0(CInstance* self, CInstance* other);

namespace {

std::atomic<long long> g_rowsNews{0};

}  // namespace

// The program's own operator new, counting; GCC takes the free in the
// matching deletes for a mismatch with the malloc above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_rowsNews.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

constexpr int kRowsFrames = 1000;
constexpr int kRowsWeapons = 40, kRowsItems = 40, kRowsGood = 30, kRowsBad = 30;
constexpr double kRowsWhite = 16777215;

const bool g_rowsMemoryReady = (MemoryManager::Init(), true);

QJRValue RowsGet(const RValue& target, const char* name) {
  QJMemberName member(name);
  return game_code::TargetVariable(target, member);
}
void RowsSet(const RValue& target, const char* name, const QJRValue& value) {
  QJMemberName member(name);
  game_code::SetTargetVariable(target, member, value);
}

// n entries the rows can draw: structs holding a planning sprite pair and
// a kind.
QJRValue RowsEntries(int n, const QJRValue& pair, double tipo) {
  QJRValue list = bench_game::CallBuiltin("array_create", {QJRValue(double(n)), QJRValue(0.0)});
  for (int i = 0; i < n; ++i) {
    QJRValue entry;
    QJSetInstance(&entry);
    QJMemberSet(entry.pObj, QJMemberName("spr_planejamento").Id(), pair);
    QJMemberSet(entry.pObj, QJMemberName("tipo").Id(), QJRValue(tipo));
    QJArraySet(list, i, entry);
  }
  return list;
}

// The day banner expanded with its rows filled, or null when the planning
// room did not start.
CInstance* DayBanner() {
  static CInstance* banner = []() -> CInstance* {
    if (!bench_game::EnterPlanningRoom("bench_banner_rows_")) return nullptr;
    const QJRValue object =
        bench_game::CallBuiltin("asset_get_index", {"obj_planejamento_banner_personagem"});
    CInstance* day = nullptr;
    for (int i = 0; i < 2; ++i) {
      CInstance* found =
          CInstance::Find(bench_game::CallBuiltin("instance_find", {object, QJRValue(double(i))}).asInt32());
      if (found != nullptr &&
          game_code::Equal(RowsGet(QJRValue(double(found->i_id)), "periodo_do_dia"), QJRValue("Dia")))
        day = found;
    }
    if (day == nullptr) return nullptr;
    const QJRValue id(double(day->i_id));
    RowsSet(id, "estou_grande", true);
    RowsSet(id, "image_index", 0.0);
    RowsSet(id, "x", 1470.0);
    RowsSet(id, "y", 700.0);
    QJRValue pair = bench_game::CallBuiltin("array_create", {QJRValue(2.0), QJRValue(0.0)});
    QJArraySet(pair, 0, bench_game::CallBuiltin("asset_get_index", {"spr_planejamento_icone_arma_1k"}));
    QJArraySet(pair, 1, bench_game::CallBuiltin("asset_get_index", {"spr_planejamento_icone_arma_2k"}));
    RowsSet(RowsGet(id, "inst_armas"), "array_armas_inst", RowsEntries(kRowsWeapons, pair, 1));
    RowsSet(RowsGet(id, "inst_itens"), "array_itens_inst", RowsEntries(kRowsItems, pair, 1));
    QJRValue good(QJMemberGet(g_pGlobal, QJMemberName("mochila_equipados_mod_bons").Id())[0]);
    QJRValue bad(QJMemberGet(g_pGlobal, QJMemberName("mochila_equipados_mod_ruins").Id())[0]);
    QJArraySet(good, 0, RowsEntries(kRowsGood, pair, 1));
    QJArraySet(bad, 0, RowsEntries(kRowsBad, pair, -1));
    const QJRValue controller = bench_game::CallBuiltin("asset_get_index", {"obj_planejamento_controller"});
    RowsSet(controller, "botao_selecionado", 7.0);
    RowsSet(RowsGet(id, "inst_armas"), "arma_selecionada", 0.0);
    g_KZL_DeltaTime = 16667;
    return day;
  }();
  return banner;
}

void BannerDraw(benchmark::State& state) {
  CInstance* banner = DayBanner();
  if (banner == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  for (int i = 0; i < 200; ++i) kzl_Object_obj_planejamento_banner_personagem_Draw_0(banner, banner);
  long long news = 0, frames = 0;
  for (auto _ : state) {
    const long long before = g_rowsNews.load(std::memory_order_relaxed);
    for (int frame = 0; frame < kRowsFrames; ++frame)
      kzl_Object_obj_planejamento_banner_personagem_Draw_0(banner, banner);
    news += g_rowsNews.load(std::memory_order_relaxed) - before;
    frames += kRowsFrames;
  }
  state.counters["news_per_frame"] = frames > 0 ? double(news) / double(frames) : 0;
  state.counters["us_per_frame"] = benchmark::Counter(
      kRowsFrames * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One draw_sprite_ext's arguments.
struct PlainDraw {
  double sprite, frame, x, y, xscale, yscale;
};

// The banner's draw list as its Draw leaves it once the slots have settled:
// the frame and avatar, then frame and icon per entry.
std::vector<PlainDraw> DrawList(CInstance* banner) {
  std::vector<PlainDraw> draws;
  const QJRValue id(double(banner->i_id));
  const double bx = RowsGet(id, "x").asReal(), by = RowsGet(id, "y").asReal();
  const double size = QJMemberGet(g_pGlobal, QJMemberName("ram_texture_size").Id()).asReal();
  const double scale = size == 0 ? 2 : 1;
  draws.push_back({RowsGet(id, "sprite_index").asReal(), 0, bx, by, scale, scale});
  const QJRValue avatar(RowsGet(id, "spr_avatar")[int(size)]);
  draws.push_back({avatar.asReal(), 6, bx + 238, by + 129, scale, scale});
  const char* rows[][3] = {
      {"inst_armas", "array_armas_pos_agora", "array_armas_inst"},
      {"inst_itens", "array_itens_pos_agora", "array_itens_inst"},
      {"inst_modificadores", "array_modificadores_pos_agora", "array_modificadores_inst"}};
  for (int r = 0; r < 3; ++r) {
    const QJRValue row = RowsGet(id, rows[r][0]);
    const QJRValue slots = RowsGet(row, rows[r][1]), entries = RowsGet(row, rows[r][2]);
    const double frameSprite = RowsGet(row, "sprite_index").asReal();
    const double xscale = RowsGet(row, "image_xscale").asReal(),
                 yscale = RowsGet(row, "image_yscale").asReal();
    for (int i = 0; i < game_code::Length(entries); ++i) {
      const QJRValue slot(slots[i]), entry(entries[i]);
      const double x = bx + QJRValue(slot[0]).asReal(), y = by + QJRValue(slot[1]).asReal();
      const double s = QJRValue(slot[2]).asReal();
      const double frame = r == 2 && RowsGet(entry, "tipo").asReal() != 1 ? 1 : 0;
      const double icon = QJRValue(RowsGet(entry, "spr_planejamento")[int(size)]).asReal();
      draws.push_back({frameSprite, frame, x, y, xscale * s, yscale * s});
      draws.push_back(
          {icon, 0, x + (r == 0 ? 107 * s : 0), y + (r == 0 ? 116 * s : 0), xscale * s, yscale * s});
    }
  }
  return draws;
}

void SendDraw(QJBuiltin& drawSpriteExt, CInstance* self, const PlainDraw& d) {
  QJRValue sprite(d.sprite), frame(d.frame), x(d.x), y(d.y), xs(d.xscale), ys(d.yscale), angle(0.0),
      white(kRowsWhite), alpha(1.0), ignored;
  drawSpriteExt.Call(self, self, ignored, {&sprite, &frame, &x, &y, &xs, &ys, &angle, &white, &alpha});
}

// The same draws from the list: the banner's two, the 280 entries', the
// first weapon's outlined frame and its icon again.
void BannerDrawBaseline(benchmark::State& state) {
  CInstance* banner = DayBanner();
  if (banner == nullptr) {
    state.SkipWithError("the planning room did not start");
    return;
  }
  for (int i = 0; i < 200; ++i) kzl_Object_obj_planejamento_banner_personagem_Draw_0(banner, banner);
  const std::vector<PlainDraw> draws = DrawList(banner);
  QJBuiltin drawSpriteExt("draw_sprite_ext");
  const PlainDraw& selectedFrame = draws[2];
  const PlainDraw& selectedIcon = draws[3];
  long long news = 0, frames = 0;
  for (auto _ : state) {
    const long long before = g_rowsNews.load(std::memory_order_relaxed);
    for (int frame = 0; frame < kRowsFrames; ++frame) {
      for (const PlainDraw& d : draws) SendDraw(drawSpriteExt, banner, d);
      QJRValue sprite(selectedFrame.sprite), subimage(0.0), x(selectedFrame.x), y(selectedFrame.y),
          xs(selectedFrame.xscale), ys(selectedFrame.yscale), angle(0.0), white(kRowsWhite), alpha(1.0),
          outline(4233445.0), narrowest(8.0), widest(13.0), ignored;
      RValue* arguments[] = {&sprite, &subimage, &x,     &y,       &xs,        &ys,
                             &angle,  &white,    &alpha, &outline, &narrowest, &widest};
      kzl_Script_draw_sprite_ext_selected(banner, banner, ignored, 12, arguments);
      SendDraw(drawSpriteExt, banner, selectedIcon);
    }
    news += g_rowsNews.load(std::memory_order_relaxed) - before;
    frames += kRowsFrames;
  }
  state.counters["news_per_frame"] = frames > 0 ? double(news) / double(frames) : 0;
  state.counters["draws_per_frame"] = double(draws.size() + 2);
  state.counters["us_per_frame"] = benchmark::Counter(
      kRowsFrames * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BannerDrawBaseline)
    ->Name("banner_rows_draw_1e3/baseline")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
BENCHMARK(BannerDraw)
    ->Name("banner_rows_draw_1e3/draw_event")
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5);
