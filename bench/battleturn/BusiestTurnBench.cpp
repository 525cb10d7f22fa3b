// The battle's busiest turn, frame by frame, as a player's run of the game
// shows it: the started bundle in a 1920 x 1080 window on Mesa's software
// renderer, booted through the clip to the feedback introduction, its play
// button pressed, and the battle played with no input on a fixed step clock
// (16667 us, the game's 60 frames per second) and a fixed seed. Unattended,
// the night character falls in the second turn and the battle ends there,
// so the battle has two turns; the second holds the most instances. The
// first is played with the full-view filters, the ground and the background
// hidden (they hold no instances: what the game does is the same, a frame
// is six times cheaper) and the second drawn whole: 60 frames to warm up,
// then each frame timed until the battle ends. A frame's step is what the
// frame costs apart from drawing (the runner's frame work, the game's
// events of every phase but Draw, the collector); its drawing is the draw
// phase, the frame's end and the wait for the renderer to finish. Printed:
// the mean and the 99th percentile of each, their ratios to the aims (ours:
// step 2 ms, drawing 8 ms, which only a GPU can meet), and the instance
// counts at the turn's peak. Beside them, what a drawn frame of the turn
// makes on average (whole-picture filter passes, framebuffer copies and
// clears), and, in the same
// process after the turn, the cost of one plain pass over the whole
// application surface and of the present: the software renderer's aim
// (ours) is a drawing mean within 1.5 x (that pass + the present), a floor
// no code can go below when a frame must fill the surface and show it.
//
// BATTLETURN_ART=1k or 2k sets the art the game loads (as its settings'
// texture size would); unset, the game's own settings choose. The renderer's
// threads follow LP_NUM_THREADS and the cores taskset gives the process.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/PlatformWindow.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/OpenGL/GLFunctions.h"
#include "Files/OpenGL/OpenGLBackEnd.h"
#include "Files/Runner/CommandLine.h"
#include "Files/Runner/Startup.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Files/Surface/SurfacePresent.h"
#include "Files/Surface/SurfaceTargets.h"
#include "Files/Variable/GlobalVariables.h"
#include "Files/Video/VideoPlayer.h"
#include "Platform/Timing.h"
#include "bench/common/GameCalls.h"
#include "bench/common/StartedGameBundle.h"
#include "tools/gamebuild/GameBuilder.h"

namespace {

constexpr int kTurnWidth = 1920, kTurnHeight = 1080;
constexpr int64_t kTurnStepMicroseconds = 16667;
constexpr double kTurnSeed = 55;
constexpr int kTurnBattleRoom = 3, kTurnPlanningRoom = 6, kTurnIntroRoom = 9;
// acao_do_botao_ridizado's play button.
constexpr double kTurnPlayButton = 2;
constexpr int kTurnWarmUpFrames = 60;
// Ends the run should the battle outlast its turns (it cannot: 60 s a turn).
constexpr int kTurnMaxFrames = 3700;

// BATTLETURN_FRAMES=n times only the turn's first n frames: a quicker run
// while working on the drawing, whose figures are not the whole turn's.
int TurnFramesToTime() {
  const char* limit = std::getenv("BATTLETURN_FRAMES");
  const int frames = limit != nullptr ? std::atoi(limit) : 0;
  return frames > 0 ? std::min(frames, kTurnMaxFrames) : kTurnMaxFrames;
}
constexpr double kTurnStepAimMs = 2, kTurnDrawAimMs = 8;
// The software renderer's aim: the drawing mean over one whole pass and the
// present.
constexpr double kTurnFloorFactor = 1.5;

// BATTLETURN_ART: 0 for 1k art, 1 for 2k, -1 to leave the game's setting.
int TurnArtSize() {
  const char* art = std::getenv("BATTLETURN_ART");
  if (art == nullptr) return -1;
  const std::string text = art;
  return text == "1k" ? 0 : text == "2k" ? 1 : -1;
}

// What the drawing asks of the driver, counted through its entry points:
// clears and framebuffer copies.
struct TurnGLCounts {
  int64_t clears = 0, copies = 0;
};
TurnGLCounts s_turnGL;
void (*s_turnClear)(GLbitfield) = nullptr;
void (*s_turnBlit)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
void TurnCountedClear(GLbitfield mask) {
  ++s_turnGL.clears;
  s_turnClear(mask);
}
void TurnCountedBlit(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                     GLenum filter) {
  ++s_turnGL.copies;
  s_turnBlit(a, b, c, d, e, f, g, h, mask, filter);
}
void TurnInstallCounters() {
  s_turnClear = g_GL.Clear;
  g_GL.Clear = TurnCountedClear;
  s_turnBlit = g_GL.BlitFramebuffer;
  if (s_turnBlit != nullptr) g_GL.BlitFramebuffer = TurnCountedBlit;
}
constexpr const char* kTurnCostlyLayers[] = {"Efeito_Blur", "Efeito_Distorcao", "Cenarios_chao",
                                             "Background"};

const bool g_turnMemoryReady = (MemoryManager::Init(), true);

class TurnClock final : public ITimingClock {
 public:
  int64_t NowMicroseconds() override { return now; }
  void SleepMicroseconds(int64_t microseconds) override { now += microseconds; }
  int64_t now = 1000000;
};

// The desktop shell's window as the game asks it: the project's size.
class TurnWindow final : public IPlatformWindow {
 public:
  void SetSize(int, int) override {}
  void SetSizeLimits(int, int, int, int) override {}
  void SetPosition(int, int) override {}
  void Centre() override {}
  void Show() override {}
  void SetCaption(const char*) override {}
  void ShowCursor() override {}
  void HideCursor() override {}
  void WarpPointer(int, int) override {}
  void Minimise() override {}
  void Restore() override {}
  int X() override { return 0; }
  int Y() override { return 0; }
  double Width() override { return kTurnWidth; }
  double Height() override { return kTurnHeight; }
  int DisplayWidth() override { return kTurnWidth; }
  int DisplayHeight() override { return kTurnHeight; }
  int VisibleRects(double, double, double, double, std::vector<double>&) override { return 0; }
};

SDL_Window* s_turnWindow = nullptr;
TurnClock s_turnClock;
TurnWindow s_turnPlatformWindow;

using TurnTime = std::chrono::steady_clock::time_point;
TurnTime TurnNow() { return std::chrono::steady_clock::now(); }
double TurnMs(TurnTime from, TurnTime to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// The step function's marks for the frame under way: where the draw phase
// began and ended, and where the collection began and ended.
TurnTime s_drawStart, s_drawEnd, s_collectStart, s_collectEnd;

void TurnTimedStep(DefaultSteps& steps) {
  steps.Begin();
  steps.CheckLoadGame();
  steps.HandleIO();
  steps.Update();
  s_drawStart = TurnNow();
  steps.Draw();
  s_drawEnd = s_collectStart = TurnNow();
  steps.End();
  s_collectEnd = TurnNow();
}

const char* TurnStartGame() {
  namespace fs = std::filesystem;
  fs::path folder;
  if (const char* built = bench_game::BuildGameBundle("bench_battleturn_", folder)) return built;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return "SDL video could not start";
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  s_turnWindow =
      SDL_CreateWindow("battle", 0, 0, kTurnWidth, kTurnHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (s_turnWindow == nullptr) return "no window";
  SDL_GLContext context = SDL_GL_CreateContext(s_turnWindow);
  if (context == nullptr) return "no OpenGL context";
  SDL_GL_MakeCurrent(s_turnWindow, context);
  if (!GLFunctions_LoadFromSDL()) return "no OpenGL entry points";
  OpenGL_Reset();
  GraphicsBackEnd_Reset();
  OpenGL_Install();
  Graphics::OpenWindow(nullptr, kTurnWidth, kTurnHeight, 0);
  PlatformWindow_Set(&s_turnPlatformWindow);
  ProcessCommandLine(("-game \"" + (folder / "game.ios").string() + "\" -headless").c_str());
  if (!(Init() && BeginToEnd() && BeginToEnd())) return "the game did not start";
  fs::remove_all(folder);
  g_bRoomSpeedSync = false;
  Timing_SetClock(&s_turnClock);
  Timing_Init();
  Timing_SetSleepMargin(0);
  SetStepFunction(TurnTimedStep);
  TurnInstallCounters();
  return nullptr;
}

// One frame as the shell runs it, with the swap, and a pixel read back so
// that the software renderer has finished the frame. Answers the step's and
// the drawing's milliseconds.
struct TurnFrameTimes {
  double step = 0, draw = 0;
  // What the frame made: whole-picture filter passes (each a temporary
  // surface), clears, framebuffer copies.
  int64_t filterPasses = 0, clears = 0, copies = 0;
};
TurnFrameTimes TurnFrame() {
  s_turnClock.now += kTurnStepMicroseconds;
  const TurnGLCounts before = s_turnGL;
  const int64_t passesBefore = Effects_Manager().TempSurfacesTaken();
  const TurnTime start = TurnNow();
  s_drawStart = s_drawEnd = s_collectStart = s_collectEnd = start;
  MainLoop_Process();
  SDL_GL_SwapWindow(s_turnWindow);
  uint32_t pixel = 0;
  g_GL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  benchmark::DoNotOptimize(pixel);
  const TurnTime end = TurnNow();
  TurnFrameTimes times;
  times.draw = TurnMs(s_drawStart, s_drawEnd) + TurnMs(s_collectEnd, end);
  times.step = TurnMs(start, end) - times.draw;
  times.filterPasses = Effects_Manager().TempSurfacesTaken() - passesBefore;
  times.clears = s_turnGL.clears - before.clears;
  times.copies = s_turnGL.copies - before.copies;
  return times;
}

// The median of `runs` timings of one call, each waited out by reading a
// pixel back.
template <typename Work>
double TurnMedianMs(int runs, Work work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const TurnTime start = TurnNow();
    work();
    uint32_t pixel = 0;
    g_GL.ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    benchmark::DoNotOptimize(pixel);
    times.push_back(TurnMs(start, TurnNow()));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One plain pass over the whole application surface: its picture drawn
// unblended into a spare surface of its size, as a filter's pass draws.
double TurnSurfacePassMs() {
  const int w = GR_Surface_Get_Width(g_ApplicationSurface), h = GR_Surface_Get_Height(g_ApplicationSurface);
  const int spare = GR_Surface_Create(w, h, -1, eTextureFormat_RGBA8);
  if (spare < 0) return 0;
  const double ms = TurnMedianMs(15, [&] {
    QJKZL_surface_set_target(spare, -1);
    const uint32_t blend = g_States.GetRenderState(eRenderState_AlphaBlendEnable);
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 0);
    GR_Surface_Draw(g_ApplicationSurface, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
    Graphics::Flush();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, blend);
    QJKZL_surface_reset_target();
  });
  GR_Surface_Free(spare, false);
  return ms;
}

// The copy a whole-picture filter makes back over its target after its
// pass, as the filter host makes it when the states allow: one framebuffer
// copy of a spare surface of the application surface's size. 0 when the
// back end has no such copy.
double TurnCopyBackMs() {
  const int w = GR_Surface_Get_Width(g_ApplicationSurface), h = GR_Surface_Get_Height(g_ApplicationSurface);
  const int spare = GR_Surface_Create(w, h, -1, eTextureFormat_RGBA8);
  const int target = GR_Surface_Create(w, h, -1, eTextureFormat_RGBA8);
  bool copied = spare >= 0 && target >= 0;
  double ms = 0;
  if (copied) {
    ms = TurnMedianMs(15, [&] {
      QJKZL_surface_set_target(target, -1);
      Graphics::SetViewPort(0, 0, w, h);
      qjMatrix identity;
      qjMatrix::SetIdentity(&identity);
      Graphics::SetMatrices(identity.m, identity.m, identity.m);
      const float sign = float(g_RenderTargetActive);
      copied = Graphics::CopyTargetUnscaled(GR_Texture_Get_Surface(GR_Surface_Get_Texture(spare)), w, h,
                                            -1.0f, sign, 2.0f, -2.0f * sign) &&
               copied;
      QJKZL_surface_reset_target();
    });
  }
  if (spare >= 0) GR_Surface_Free(spare, false);
  if (target >= 0) GR_Surface_Free(target, false);
  return copied ? ms : 0;
}

// The present as the frame makes it: the application surface fitted into
// the window.
double TurnPresentMs() {
  return TurnMedianMs(15, [] {
    RenderSurface_AspectAdjusted(g_ApplicationSurface, 0, 0, kTurnWidth, kTurnHeight, true, false, true);
    Graphics::Flush();
  });
}

QJRValue TurnGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
int TurnCount(const char* object) { return QJKZL_instance_number(nullptr, nullptr, Object_Find(object)); }
int TurnTurn() { return TurnGlobal("linha_do_tempo_turno_atual").asInt32(); }

void TurnShowCostlyLayers(bool shown) {
  for (const char* layer : kTurnCostlyLayers)
    bench_game::CallBuiltin("layer_set_visible", {QJRValue(layer), QJRValue(shown)});
}

// The instances in the room, and the battle's own kinds among them.
struct TurnCounts {
  int instances = 0, enemies = 0, projectiles = 0, collectibles = 0;
};
TurnCounts TurnCountNow() {
  TurnCounts counts;
  counts.instances = Run_Room != nullptr ? Run_Room->m_Active.count() : 0;
  // The breakable props are enemies by their parent: only the enemies.
  counts.enemies = TurnCount("obj_inimigo") - TurnCount("obj_comp_quebravel");
  counts.projectiles = TurnCount("obj_arma_projetil_pai");
  for (const char* object :
       {"obj_coletavel", "obj_coletavel_mamona", "obj_coletavel_piao", "obj_coletavel_piao_fumaca"})
    counts.collectibles += TurnCount(object);
  return counts;
}

// Boots to the feedback introduction and presses its play button, the
// seed set as the battle room is entered. False when the introduction
// never came.
bool TurnEnterBattle() {
  for (int i = 0; i < 3000; ++i) {
    // The clip decodes on a thread of its own: leave it a moment.
    if (QJVideoGetStatus() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    TurnFrame();
    if (Current_Room == kTurnIntroRoom && TurnCount("obj_cutscene_retorno_suave") == 0 &&
        TurnCount("obj_cutscene_load") == 0) {
      bench_game::CallGlobalFunction("acao_do_botao_ridizado", {QJRValue(kTurnPlayButton)});
      bench_game::CallBuiltin("random_set_seed", {QJRValue(kTurnSeed)});
      TurnFrame();
      return Current_Room == kTurnBattleRoom;
    }
  }
  return false;
}

// Plays on until the turn is `turn` in the battle room, passing each
// planning phase by its back-to-battle action. Keeps each turn's peak
// instance count. False when the battle ended first.
bool TurnPlayUntil(int turn, std::vector<int>& peaks) {
  for (int i = 0; i < 100000; ++i) {
    if (Current_Room == kTurnPlanningRoom) {
      bench_game::CallGlobalFunction("planejamento_end");
    } else if (Current_Room != kTurnBattleRoom) {
      return false;
    } else {
      const int now = TurnTurn();
      if (now >= int(peaks.size())) peaks.resize(size_t(now) + 1, 0);
      peaks[size_t(now)] = std::max(peaks[size_t(now)], TurnCountNow().instances);
      if (now == turn) return true;
    }
    TurnFrame();
  }
  return false;
}

double TurnMean(const std::vector<double>& values) {
  double sum = 0;
  for (double value : values) sum += value;
  return values.empty() ? 0 : sum / double(values.size());
}
// The nearest-rank 99th percentile.
double TurnP99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t rank = (values.size() * 99 + 99) / 100;
  return values[std::min(values.size(), rank) - 1];
}

constexpr int kTurnBusiest = 1;

void BusiestTurn(benchmark::State& state) {
  static const char* failure = TurnStartGame();
  if (failure != nullptr) {
    state.SkipWithError(failure);
    return;
  }
  std::vector<double> steps, draws;
  TurnCounts peak;
  std::vector<int> peaks;
  int64_t filterPasses = 0, clears = 0, copies = 0;
  for (auto _ : state) {
    if (const int art = TurnArtSize(); art >= 0)
      bench_game::CallGlobalFunction("ram_texture_size_set", {QJRValue(double(art)), QJRValue(false)});
    if (!TurnEnterBattle()) {
      state.SkipWithError("the battle did not start");
      return;
    }
    TurnShowCostlyLayers(false);
    if (!TurnPlayUntil(kTurnBusiest, peaks)) {
      state.SkipWithError("the battle ended before its busiest turn");
      return;
    }
    TurnShowCostlyLayers(true);
    for (int i = 0; i < kTurnWarmUpFrames; ++i) TurnFrame();
    const int framesToTime = TurnFramesToTime();
    for (int i = 0; i < framesToTime && Current_Room == kTurnBattleRoom && TurnTurn() == kTurnBusiest; ++i) {
      const TurnFrameTimes times = TurnFrame();
      const TurnCounts counts = TurnCountNow();
      if (Current_Room != kTurnBattleRoom) break;
      steps.push_back(times.step);
      draws.push_back(times.draw);
      filterPasses += times.filterPasses;
      clears += times.clears;
      copies += times.copies;
      if (counts.instances > peak.instances) peak = counts;
      peaks[kTurnBusiest] = std::max(peaks[kTurnBusiest], counts.instances);
    }
  }
  if (steps.empty()) {
    state.SkipWithError("no frame of the busiest turn was timed");
    return;
  }
  for (size_t turn = 0; turn < peaks.size(); ++turn)
    std::printf("turn %zu: peak instance count %d\n", turn, peaks[turn]);
  const double stepMean = TurnMean(steps), stepP99 = TurnP99(steps);
  const double drawMean = TurnMean(draws), drawP99 = TurnP99(draws);
  const int surfaceW = GR_Surface_Get_Width(g_ApplicationSurface);
  const int surfaceH = GR_Surface_Get_Height(g_ApplicationSurface);
  const double frames = double(steps.size());
  const double passMs = TurnSurfacePassMs(), presentMs = TurnPresentMs();
  const double floorMs = kTurnFloorFactor * (passMs + presentMs);
  const double copyMs = TurnCopyBackMs();
  const char* threads = std::getenv("LP_NUM_THREADS");
  // The cores taskset left the process, not the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  std::printf("art %s, application surface %d x %d, window %d x %d, LP_NUM_THREADS=%s, %d cores\n",
              TurnGlobal("ram_texture_size").asReal() == 0 ? "1k" : "2k", surfaceW, surfaceH, kTurnWidth,
              kTurnHeight, threads != nullptr ? threads : "(unset)", cores);
  std::printf(
      "a drawn frame: %.2f filter passes (each with its copy back), %.2f framebuffer copies, %.2f "
      "clears\n",
      double(filterPasses) / frames, double(copies) / frames, double(clears) / frames);
  std::printf("a filter's copy back over the application surface (a framebuffer copy) %.2f ms\n", copyMs);
  std::printf(
      "one application-surface pass %.2f ms, the present %.2f ms: drawing aim %.2f ms, drawing mean "
      "%.2f ms (%.2f x the aim)\n",
      passMs, presentMs, floorMs, drawMean, floorMs > 0 ? drawMean / floorMs : 0.0);
  state.counters["frames"] = double(steps.size());
  state.counters["step_mean_ms"] = stepMean;
  state.counters["step_p99_ms"] = stepP99;
  state.counters["draw_mean_ms"] = drawMean;
  state.counters["draw_p99_ms"] = drawP99;
  state.counters["peak_instances"] = peak.instances;
  state.counters["enemies"] = peak.enemies;
  state.counters["projectiles"] = peak.projectiles;
  state.counters["collectibles"] = peak.collectibles;
  state.counters["step_mean_ms_aim"] = kTurnStepAimMs;
  state.counters["step_p99_ms_aim"] = kTurnStepAimMs;
  state.counters["draw_mean_ms_aim"] = kTurnDrawAimMs;
  state.counters["draw_p99_ms_aim"] = kTurnDrawAimMs;
  state.counters["surface_pass_ms"] = passMs;
  state.counters["present_ms"] = presentMs;
  state.counters["copy_back_ms"] = copyMs;
  // The software renderer's row: the same mean against its own aim.
  state.counters["draw_mean_sw_ms"] = drawMean;
  state.counters["draw_mean_sw_ms_aim"] = floorMs;
  state.counters["filter_passes"] = double(filterPasses) / frames;
  state.counters["copies"] = double(copies) / frames;
  state.counters["clears"] = double(clears) / frames;
}

}  // namespace

BENCHMARK(BusiestTurn)->Name("battle_busiest_turn/frames")->Iterations(1)->Unit(benchmark::kMillisecond);
