#include "tests/tools/playthrough/PlaythroughDriver.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "Files/Base/QJRandom.h"
#include "Files/Code/CompiledCalls.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ObjectCasts.h"
#include "Files/Effects/EffectsManager.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/ImageWriters.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Files/TextureLoad/TextureLoadManager.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/GameCalls.h"

namespace playthrough {

namespace {

// The started game's built-ins and global functions, called from the
// global instance as the benchmarks call them.
using bench_game::CallBuiltin;
using bench_game::CallGlobalFunction;

QJRValue PtGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }

QJRValue PtGet(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
QJRValue PtGet(const QJRValue& id, const char* name) {
  CInstance* instance = CInstance::Find(id.asInt32());
  return instance != nullptr ? PtGet(instance, name) : QJRValue();
}

int PtLength(const QJRValue& value) { return value.Kind() == VALUE_ARRAY ? value.pRefArray->m_length : 0; }

std::string PtNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value + 0.0);  // -0 as 0
  return text;
}

std::string PtText(const QJRValue& value) {
  if (value.Kind() == VALUE_STRING) return RValue_StringText(&value);
  if (value.Kind() == VALUE_ARRAY) {
    std::string text = "[";
    for (int i = 0; i < PtLength(value); ++i) {
      if (i > 0) text += ' ';
      text += PtText(QJRValue(value.pRefArray->m_Array[i]));
    }
    return text + "]";
  }
  if (value.Kind() == VALUE_REAL || value.Kind() == VALUE_BOOL) return PtNumber(value.asReal());
  return "-";
}

// A card as its id reads ("CA003"); "?" for what is no live card.
std::string PtCard(const QJRValue& card) {
  const QJRValue id = PtGet(card, "carta_id");
  if (id.Kind() != VALUE_REAL) return "?";
  char text[16];
  std::snprintf(text, sizeof text, "CA%03d", id.asInt32());
  return text;
}

}  // namespace

CInstance* FirstOf(const char* object) {
  const int index = Object_Find(object);
  if (index < 0) return nullptr;
  return CInstance::Find(CallBuiltin("instance_find", {double(index), 0.0}).asInt32());
}

int CountOf(const char* object) {
  const int index = Object_Find(object);
  return index < 0 ? 0 : QJKZL_instance_number(nullptr, nullptr, index);
}

std::vector<CInstance*> InstancesOf(const char* object) {
  std::vector<CInstance*> instances;
  const int index = Object_Find(object);
  for (int i = 0, n = CountOf(object); i < n; ++i)
    if (CInstance* one = CInstance::Find(CallBuiltin("instance_find", {double(index), double(i)}).asInt32()))
      instances.push_back(one);
  return instances;
}

Driver::Driver(Options options) : m_options(std::move(options)), m_margin(Timing_GetSleepMargin()) {
  Timing_SetClock(&m_clock);
  Timing_Init();
  // The frame wait sleeps on the clock (which a sleep moves) rather than
  // spinning out a margin the clock never crosses by itself.
  Timing_SetSleepMargin(0);
  if (g_pTexLoadMan != nullptr) {
    m_asyncTextureLoads = g_pTexLoadMan->m_async;
    g_pTexLoadMan->m_async = false;
  }
  SDLInputSource_Install();
  // A headless start has no client area; the pointer maps over the window's
  // size as the desktop shell would give it.
  m_clientW = g_ClientWidth;
  m_clientH = g_ClientHeight;
  if (g_ClientWidth <= 0 || g_ClientHeight <= 0) {
    const QJRValue w = CallBuiltin("window_get_width"), h = CallBuiltin("window_get_height");
    g_ClientWidth = w.asReal() > 0 ? w.asInt32() : 1920;
    g_ClientHeight = h.asReal() > 0 ? h.asInt32() : 1080;
  }
  InitRandom(m_options.seed);
}

Driver::~Driver() {
  if (m_texture != nullptr) SDL_DestroyTexture(static_cast<SDL_Texture*>(m_texture));
  if (m_renderer != nullptr) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(m_renderer));
  if (m_window != nullptr) SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
  SDLInputSource_Main().Discard();
  InputSource_Set(nullptr);
  InputState_Reset();
  g_ClientWidth = m_clientW;
  g_ClientHeight = m_clientH;
  Timing_SetClock(nullptr);
  Timing_Init();
  Timing_SetSleepMargin(m_margin);
  if (g_pTexLoadMan != nullptr) g_pTexLoadMan->m_async = m_asyncTextureLoads;
}

void Driver::Step(int count) {
  for (int i = 0; i < count; ++i) {
    const double speed = CallBuiltin("game_get_speed", {1.0}).asReal();  // microseconds a step
    m_clock.now += speed > 0 ? int64_t(speed) : 16667;
    MainLoop_Process();
    ++m_drawn;
    if (m_options.window) ShowInWindow();
    if (m_options.afterStep) m_options.afterStep();
  }
}

void Driver::StepRead() {
  if (m_options.captureFrames && m_options.drawFrames) m_options.drawFrames();
  Step();
}

void Driver::StepUndrawn(int count) {
  for (int i = 0; i < count; ++i) {
    const double speed = CallBuiltin("game_get_speed", {1.0}).asReal();
    m_clock.now += speed > 0 ? int64_t(speed) : 16667;
    const bool automatic = Draw_Automatic;
    Draw_Automatic = false;
    DoAStep();
    Draw_Automatic = automatic;
    DoAStep_CheckRoomChange();
    if (m_options.afterStep) m_options.afterStep();
  }
}

void Driver::Key(SDL_Keycode key, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDLInputSource_Main().Take(event);
}

void Driver::Press(SDL_Keycode key) {
  Key(key, true);
  Step();
  Key(key, false);
  Step();
}

void Driver::PointAt(double roomX, double roomY) {
  // The first view's camera fills the window (the application surface
  // keeps the window's shape).
  const QJRValue camera = CallBuiltin("view_get_camera", {0.0});
  const double left = CallBuiltin("camera_get_view_x", {camera}).asReal();
  const double top = CallBuiltin("camera_get_view_y", {camera}).asReal();
  const double viewW = CallBuiltin("camera_get_view_width", {camera}).asReal();
  const double viewH = CallBuiltin("camera_get_view_height", {camera}).asReal();
  const int windowW = g_ClientWidth, windowH = g_ClientHeight;
  m_pointerX = int(std::lround((roomX - left) * windowW / viewW));
  m_pointerY = int(std::lround((roomY - top) * windowH / viewH));
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = m_pointerX;
  event.motion.y = m_pointerY;
  SDLInputSource_Main().Take(event);
}

void Driver::Click(CInstance* instance, double dx, double dy) {
  if (instance == nullptr) return;
  // The middle of the instance's box, where its mask surely is.
  const QJRValue id(double(instance->i_id));
  const auto edge = [&](const char* name) {
    return CallBuiltin("variable_instance_get", {id, name}).asReal();
  };
  PointAt((edge("bbox_left") + edge("bbox_right")) / 2 + dx,
          (edge("bbox_top") + edge("bbox_bottom")) / 2 + dy);
  Step();
  for (bool down : {true, false}) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = m_pointerX;
    event.button.y = m_pointerY;
    SDLInputSource_Main().Take(event);
    Step();
  }
}

void Driver::QuickClick(CInstance* instance) {
  if (instance == nullptr) return;
  const QJRValue id(double(instance->i_id));
  const auto edge = [&](const char* name) {
    return CallBuiltin("variable_instance_get", {id, name}).asReal();
  };
  PointAt((edge("bbox_left") + edge("bbox_right")) / 2, (edge("bbox_top") + edge("bbox_bottom")) / 2);
  Step();
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  for (bool down : {true, false}) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = m_pointerX;
    event.button.y = m_pointerY;
    SDL_PushEvent(&event);
  }
  // What the window's event loop does before the next frame.
  SDL_Event event;
  while (SDL_PollEvent(&event)) SDLInputSource_Main().Take(event);
  Step();
}

bool Driver::StepUntil(const std::function<bool()>& test, int limit, bool drawn) {
  for (int i = 0; i < limit; ++i) {
    if (test()) return true;
    drawn ? Step() : StepUndrawn();
  }
  return test();
}

std::string Driver::StateLine(const std::string& name) {
  std::string line = name + ": room " + std::to_string(Current_Room);
  line += " turn " + PtText(PtGlobal("linha_do_tempo_turno_atual"));
  line += " period " + PtText(CallGlobalFunction("linha_do_tempo_get_periodo_do_dia_agora"));
  line += " vida [";
  bool first = true;
  for (CInstance* player : InstancesOf("obj_player_peleja")) {
    if (!first) line += ' ';
    first = false;
    line += PtText(PtGet(player, "vida"));
  }
  line += "] enemies " + std::to_string(CountOf("obj_inimigo"));
  line += " projectiles " + std::to_string(CountOf("obj_arma_projetil_pai"));
  line += " collectibles " + std::to_string(CountOf("obj_coletavel"));
  line += " reis " + PtText(PtGlobal("reis"));
  const int local = PtGlobal("multiplayer_n_jogadores").asInt32();
  const QJRValue points = PtGlobal("pontos_de_bencao"), hands = PtGlobal("cartas_em_maos");
  line += " blessing [";
  for (int p = 0; p < local; ++p) {
    if (p > 0) line += ' ';
    line += PtText(QJRValue(points[p]));
  }
  line += "] hand [";
  for (int p = 0; p < local; ++p) {
    const QJRValue hand(hands[p]);
    if (p > 0) line += " |";
    for (int i = 0; i < PtLength(hand); ++i) {
      if (p > 0 || i > 0) line += ' ';
      line += PtCard(QJRValue(hand[i]));
    }
  }
  return line + "]";
}

void Driver::Checkpoint(const std::string& name, const char* frame, const std::string& detail) {
  m_checkpoints += StateLine(name) + (detail.empty() ? "" : " " + detail) + "\n";
  if (frame != nullptr && m_options.captureFrames) {
    CaptureFrame(frame);
    if (m_options.dropFrames) m_options.dropFrames();
  }
  if (m_options.onCheckpoint) m_options.onCheckpoint(name);
  if (name == m_options.stopAfter) throw StopRun{};
}

namespace {

// The application surface halved by 2 x 2 averages: a README-sized picture,
// and a comparison that a pixel's rounding does not decide. Empty when the
// surface cannot be read.
Frame PtGrabFrame() {
  Frame frame;
  const int w = GR_Surface_Get_Width(g_ApplicationSurface), h = GR_Surface_Get_Height(g_ApplicationSurface);
  IBitmap* bitmap = GR_Surface_Screenshot_Part(g_ApplicationSurface, 0, 0, w, h);
  if (bitmap == nullptr) return frame;
  int stride = 0;
  const auto* pixels = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  frame.width = w / 2;
  frame.height = h / 2;
  frame.rgba.resize(size_t(frame.width) * frame.height * 4);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) sum += pixels[size_t(2 * y + dy) * stride + (2 * x + dx) * 4 + c];
        frame.rgba[(size_t(y) * frame.width + x) * 4 + c] = uint8_t(c == 3 ? 255 : (sum + 2) / 4);
      }
  bitmap->UnlockBits();
  delete bitmap;
  return frame;
}

}  // namespace

void Driver::CaptureFrame(const std::string& name) {
  Frame frame = PtGrabFrame();
  if (frame.rgba.empty()) return;
  frame.name = name;
  if (!m_options.framesDir.empty()) WriteFramePng(frame, m_options.framesDir + "/" + name + ".png");
  m_frames.push_back(std::move(frame));
}

void Driver::ShowInWindow() {
  const Frame frame = PtGrabFrame();
  if (frame.rgba.empty()) return;
  if (m_window == nullptr) {
    SDL_Window* window = SDL_CreateWindow("playthrough", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          frame.width, frame.height, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer != nullptr
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                                   SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height)
                               : nullptr;
    if (texture == nullptr) {
      std::fprintf(stderr, "playthrough: no window to show the run in: %s\n", SDL_GetError());
      if (renderer != nullptr) SDL_DestroyRenderer(renderer);
      if (window != nullptr) SDL_DestroyWindow(window);
      m_options.window = false;
      return;
    }
    m_window = window;
    m_renderer = renderer;
    m_texture = texture;
  }
  auto* renderer = static_cast<SDL_Renderer*>(m_renderer);
  auto* texture = static_cast<SDL_Texture*>(m_texture);
  SDL_UpdateTexture(texture, nullptr, frame.rgba.data(), frame.width * 4);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  // The window's own events (the pointer over it, a close) are dropped:
  // the game hears only the script's input.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool Driver::Fail(const std::string& why) {
  if (m_failure.empty()) m_failure = why + " (at " + StateLine("failure") + ")";
  return false;
}

double MeanChannelDifference(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty())
    return -1;
  double total = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
  return total / double(a.rgba.size());
}

bool WriteFramePng(const Frame& frame, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!PNG_Encode32(bytes, frame.rgba.data(), frame.width, frame.height)) return false;
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(file);
}

bool ReadFramePng(const std::string& path, Frame& frame) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (bytes.empty()) return false;
  int w = 0, h = 0;
  const unsigned char* pixels = ReadPNGFile(bytes.data(), int(bytes.size()), &w, &h, false);
  if (pixels == nullptr) return false;
  frame.width = w;
  frame.height = h;
  frame.rgba.assign(pixels, pixels + size_t(w) * h * 4);
  FreePNGFile();
  return true;
}

}  // namespace playthrough

namespace playthrough {

namespace {

constexpr int kIntroRoom = 9, kBattleRoom = 3, kPlanningRoom = 6, kAfterBattleRoom = 10;

// The feedback screens' button of the type (next 0, back 1, play 2), null
// when none shows.
CInstance* PtQuibbButton(double type) {
  for (CInstance* button : InstancesOf("obj_botao_ridizado"))
    if (PtGet(button, "tipo").asReal() == type && PtGet(button, "x").asReal() > -1000) return button;
  return nullptr;
}

}  // namespace

namespace {

// The planning screen's element of the object with the focus id; null when
// none.
CInstance* PtWithFocusId(const char* object, double focusId) {
  for (CInstance* one : InstancesOf(object))
    if (PtGet(one, "botao_id").asReal() == focusId) return one;
  return nullptr;
}

// The slot (or popup proxy) with the focus id.
CInstance* PtSlot(double focusId) { return PtWithFocusId("obj_planejamento_ativar_carta", focusId); }

// Seeking in the battle. The keys are rethought every kSeekEvery steps and
// the goal every kSeekRethink of those; a goal is given up after
// kSeekStuckSteps of them walking less than kSeekStuckMove pixels. Enemies
// and compartments are walked at to within kSeekStop (the claws' reach),
// enemies within kSeekFight come before loot, and loot is walked onto to
// within kSeekDeadZone. An axis key is held when its share of the way is
// above kSeekAxisShare (eight directions).
constexpr int kSeekEvery = 6, kSeekRethink = 6, kSeekStuckSteps = 4;
constexpr double kSeekStuckMove = 3;
constexpr double kSeekStop = 120, kSeekFight = 700, kSeekDeadZone = 12, kSeekAxisShare = 0.38;

bool PtIsCompartment(CInstance* instance) {
  return CallBuiltin("variable_instance_get", {double(instance->i_id), "object_index"}).asReal() ==
         Object_Find("obj_comp_quebravel");
}

// The nearest instance of the object that passes the test and is not
// listed as out of reach; null when none.
CInstance* PtNearest(const char* objectName, double x, double y, const std::vector<int>& unreachable,
                     const std::function<bool(CInstance*)>& test) {
  CInstance* nearest = nullptr;
  double best = 0;
  for (CInstance* one : InstancesOf(objectName)) {
    if (std::find(unreachable.begin(), unreachable.end(), one->i_id) != unreachable.end() || !test(one))
      continue;
    const double d = std::hypot(PtGet(one, "x").asReal() - x, PtGet(one, "y").asReal() - y);
    if (nearest == nullptr || d < best) {
      nearest = one;
      best = d;
    }
  }
  return nearest;
}

double PtFocus() { return PtGet(FirstOf("obj_planejamento_controller"), "botao_selecionado").asReal(); }

constexpr double kFocusNone = 0, kFocusNightBanner = 4, kFocusHand = 13, kFocusOffer = 15, kFocusAccept = 17,
                 kFocusDaySlot = 21, kFocusNightSlot = 22, kFocusDayProxy = 25, kFocusNightProxy = 26,
                 kFocusActivate = 24, kFocusBackToBattle = 29;

// The character banner that takes the focus id.
CInstance* PtBanner(double focusId) { return PtWithFocusId("obj_planejamento_banner_personagem", focusId); }

}  // namespace

bool Driver::Run() {
  try {
    return RunScript();
  } catch (const StopRun&) {
    return true;
  }
}

bool Driver::RunScript() {
  if (Current_Room != kIntroRoom) return Fail("the boot did not end in the feedback introduction");
  StepRead();
  Checkpoint("intro entered", "playthrough-intro");
  // Two pages turned by Space, then the third page's play button clicked.
  CInstance* controller = FirstOf("obj_controle_tela_ridizado");
  if (controller == nullptr) return Fail("no controller in the introduction");
  for (int page = 1; page <= 2; ++page) {
    Press(SDLK_SPACE);
    if (!StepUntil(
            [&] {
              return PtGet(controller, "pagina").asReal() == page &&
                     PtGet(controller, "fade_state").asReal() == 0;
            },
            200))
      return Fail("the introduction's page " + std::to_string(page) + " never settled");
  }
  Step();
  CInstance* play = PtQuibbButton(2);
  if (play == nullptr) return Fail("no play button on the introduction's last page");
  QuickClick(play);
  if (!StepUntil([] { return Current_Room == kBattleRoom; }, 10))
    return Fail("play did not start the battle");
  Checkpoint("battle entered");
  for (int turn = 0; turn < 3; ++turn) {
    if (!PlayPeriod(turn)) return false;
    if (turn < 2 && !PlanningBetweenTurns(turn)) return false;
  }
  // The third period is played on until the battle ends: its clock stands
  // still without drawing, so the players' defeat ends it.
  if (!StepUntil([] { return Current_Room != kBattleRoom; }, 40000)) return Fail("the battle did not end");
  StepRead();
  Checkpoint("battle ended", "playthrough-thanks");
  if (Current_Room != kAfterBattleRoom) return Fail("the battle's end did not lead to the thanks screen");
  return true;
}

CInstance* Driver::PlaceFromPopup(double proxyId, double slotId, int drawnAfter, bool pictured) {
  Press(SDLK_SPACE);
  if (CountOf("obj_planejamento_selecionar_carta_em_duas_etapas") != 1) {
    Fail("no card popup opened for slot " + PtNumber(slotId));
    return nullptr;
  }
  // The popup opens over steps; its places move to where they show as
  // they are drawn, so one drawn step before the click puts them there.
  // Drawn planning frames are the run's dearest steps: this one, with the
  // popup's blur running, is timed.
  StepUndrawn(29);
  if (m_options.drawFrames) m_options.drawFrames();
  const int64_t passesBefore = Effects_Manager().TempSurfacesTaken();
  const auto started = std::chrono::steady_clock::now();
  Step();
  PopupFrame timed;
  timed.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  timed.filterPasses = Effects_Manager().TempSurfacesTaken() - passesBefore;
  m_popupFrames.push_back(timed);
  if (m_options.dropFrames) m_options.dropFrames();
  CInstance* proxy = PtSlot(proxyId);
  if (proxy == nullptr) {
    Fail("the card popup has no place " + PtNumber(proxyId));
    return nullptr;
  }
  Click(proxy);
  StepUndrawn(10 - drawnAfter);
  if (pictured) {
    Step(drawnAfter - 1);
    StepRead();
  } else {
    Step(drawnAfter);
  }
  CInstance* slot = PtSlot(slotId);
  if (slot == nullptr || PtGet(slot, "carta_encaixada").asReal() == -4) {
    Fail("no card was placed in slot " + PtNumber(slotId));
    return nullptr;
  }
  return slot;
}

bool Driver::FocusWithKeys(double target) {
  // Down leads from a slot to the hand, from the hand and from the night
  // banner to the accept button (while the offer shows) or the
  // back-to-battle button (after it), and from the day banner to the night
  // banner. Right brings the focus from nowhere onto the offer or the hand,
  // and from the offer's last card onto the day banner; Down from the offer
  // would lose it when the hand is empty.
  for (int i = 0; i < 12 && Current_Room == kPlanningRoom && PtFocus() != target; ++i) {
    const double focus = PtFocus();
    const bool handEmpty = PtLength(QJRValue(PtGlobal("cartas_em_maos")[0])) == 0;
    if (focus == kFocusNone && handEmpty && target == kFocusBackToBattle) {
      // Once the offer is taken nothing takes the keys' focus from nowhere
      // but a non-empty hand; the pointer on the night banner does.
      CInstance* banner = PtBanner(kFocusNightBanner);
      if (banner == nullptr) return false;
      PointAt((PtGet(banner, "mask_left").asReal() + PtGet(banner, "mask_right").asReal()) / 2,
              (PtGet(banner, "mask_up").asReal() + PtGet(banner, "mask_down").asReal()) / 2);
      Step();
      continue;
    }
    Press(focus == kFocusNone || (focus == kFocusOffer && handEmpty) ? SDLK_RIGHT : SDLK_DOWN);
  }
  return Current_Room == kPlanningRoom && PtFocus() == target;
}

void Driver::HoldArrows(const bool (&held)[4]) {
  static constexpr SDL_Keycode kArrows[4] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN};
  for (int i = 0; i < 4; ++i)
    if (held[i] != m_arrows[i]) {
      Key(kArrows[i], held[i]);
      m_arrows[i] = held[i];
    }
}

void Driver::StepSeeking() {
  // The keys are rethought every few steps, as a hand would; in between
  // they stay held.
  if (++m_seekStep % kSeekEvery != 0) {
    StepUndrawn();
    return;
  }
  CInstance* player = FirstOf("obj_player_peleja");
  if (player == nullptr) {
    HoldArrows({});
    StepUndrawn();
    return;
  }
  const double px = PtGet(player, "x").asReal(), py = PtGet(player, "y").asReal();
  // A goal the character has walked at without moving lies behind a wall.
  const bool walking = m_arrows[0] || m_arrows[1] || m_arrows[2] || m_arrows[3];
  m_stuckSteps = walking && std::hypot(px - m_lastX, py - m_lastY) < kSeekStuckMove ? m_stuckSteps + 1 : 0;
  m_lastX = px;
  m_lastY = py;
  CInstance* goal = CInstance::Find(m_goalId);
  if (goal != nullptr && m_stuckSteps >= kSeekStuckSteps) {
    m_unreachable.push_back(m_goalId);
    goal = nullptr;
  }
  // The goal is chosen anew a few times a second, or when it is gone: an
  // enemy close by, else loot, else any enemy, else a closed compartment.
  if (goal == nullptr || ++m_goalAge >= kSeekRethink) {
    m_goalAge = 0;
    m_stuckSteps = 0;
    const auto enemy = [](CInstance* one) { return !PtIsCompartment(one); };
    m_goalKind = kGoalEnemy;
    goal = PtNearest("obj_inimigo", px, py, m_unreachable, enemy);
    if (goal != nullptr &&
        std::hypot(PtGet(goal, "x").asReal() - px, PtGet(goal, "y").asReal() - py) > kSeekFight)
      goal = nullptr;
    if (goal == nullptr) {
      m_goalKind = kGoalLoot;
      goal = PtNearest("obj_coletavel", px, py, m_unreachable, [](CInstance*) { return true; });
    }
    if (goal == nullptr) {
      m_goalKind = kGoalEnemy;
      goal = PtNearest("obj_inimigo", px, py, m_unreachable, enemy);
    }
    if (goal == nullptr) {
      m_goalKind = kGoalCompartment;
      goal = PtNearest("obj_comp_quebravel", px, py, m_unreachable,
                       [](CInstance* box) { return !PtGet(box, "compartimento_aberto").asBool(); });
    }
    m_goalId = goal != nullptr ? goal->i_id : -4;
  }
  bool held[4] = {};
  if (goal != nullptr) {
    const double dx = PtGet(goal, "x").asReal() - px, dy = PtGet(goal, "y").asReal() - py;
    const double distance = std::hypot(dx, dy);
    // Walking at an enemy leaves the character facing it.
    const double stop = m_goalKind == kGoalLoot ? kSeekDeadZone : kSeekStop;
    if (distance > stop) {
      held[0] = dx < -distance * kSeekAxisShare;
      held[1] = dx > distance * kSeekAxisShare;
      held[2] = dy < -distance * kSeekAxisShare;
      held[3] = dy > distance * kSeekAxisShare;
    }
  }
  HoldArrows(held);
  StepUndrawn();
}

void Driver::CountShots() {
  for (CInstance* shot : InstancesOf("obj_arma_projetil_pai")) {
    const auto at = std::lower_bound(m_shots.begin(), m_shots.end(), shot->i_id);
    if (at == m_shots.end() || *at != shot->i_id) m_shots.insert(at, shot->i_id);
  }
}

bool Driver::PlayPeriod(int turn) {
  if (Current_Room != kBattleRoom) return Fail("not in the battle at turn " + std::to_string(turn));
  m_shots.clear();
  for (int i = 0; i < m_options.periodSteps; ++i) {
    StepSeeking();
    CountShots();
  }
  HoldArrows({});
  if (Current_Room != kBattleRoom) return Fail("the battle ended early in turn " + std::to_string(turn));
  turn == 0 ? StepRead() : Step();
  Checkpoint("turn " + std::to_string(turn) + " played", turn == 0 ? "playthrough-battle" : nullptr,
             "shots " + std::to_string(m_shots.size()));
  if (turn == 2) return true;
  // The period's clock advances as its dial is drawn; it is moved to the
  // period's end, which its next drawing ends.
  const double length = PtGlobal("cronometro_duracao_dia_e_noite").asReal() *
                        QJRValue(PtGlobal("cronometro_proporcao")[turn % 2]).asReal();
  QJMemberSet(g_pGlobal, QJMemberName("cronometro_time_atual").Id(), QJRValue(length));
  if (!StepUntil([] { return Current_Room == kPlanningRoom; }, 3, true))
    return Fail("the period's end did not lead to planning");
  return true;
}

bool Driver::PlanningBetweenTurns(int turn) {
  Step();
  Checkpoint("planning entered");
  if (turn == 0) {
    // The tutorial holds the screen for its first 2 s, then a Space closes
    // it onto the accept button, and a Space there takes the offer.
    if (!StepUntil([] { return CountOf("obj_tutorial_planejamento_inicio") == 1 && PtFocus() == 30; }, 1000))
      return Fail("the planning tutorial never offered its button");
    Press(SDLK_SPACE);
    if (PtFocus() != kFocusAccept) return Fail("the tutorial did not hand over to the accept button");
    Press(SDLK_SPACE);
    Checkpoint("offer taken");
    // The hand's first card picked (Right, Space), then its popup's day
    // place clicked; the placed card settles over drawn steps for the
    // screen's picture.
    Press(SDLK_RIGHT);
    CInstance* daySlot = PlaceFromPopup(kFocusDayProxy, kFocusDaySlot, 10, true);
    if (daySlot == nullptr) return false;
    Checkpoint("card placed", "playthrough-planning");
    // A play is a good card by day and a bad one by night: the hand now
    // offers only the bad card, already selected, and its popup opens on
    // the night place.
    CInstance* nightSlot = PlaceFromPopup(kFocusNightProxy, kFocusNightSlot, 1, false);
    if (nightSlot == nullptr) return false;
    // The full play hands the focus to the activation button, which prices
    // it; a confirm there tests the price against the blessing points.
    CInstance* activate = FirstOf("obj_planejamento_botao_ativar_cartas");
    if (activate == nullptr || PtFocus() != kFocusActivate || !PtGet(activate, "aparecer").asBool())
      return Fail("the play did not bring up the activation button");
    const QJRValue points = PtGlobal("pontos_de_bencao");
    const double before = QJRValue(points[0]).asReal();
    const double price = PtGet(activate, "gastar_mana").asReal();
    Checkpoint("play placed, price " + PtNumber(price));
    Press(SDLK_SPACE);
    // Affordable: the price is taken and both cards end; otherwise nothing
    // changes.
    const bool affordable = price <= before;
    const double after = QJRValue(PtGlobal("pontos_de_bencao")[0]).asReal();
    const bool kept = PtGet(daySlot, "carta_encaixada").asReal() != -4 &&
                      PtGet(nightSlot, "carta_encaixada").asReal() != -4;
    if (affordable && (after != before - price || kept)) return Fail("an affordable play was not paid");
    if (!affordable && (after != before || !kept))
      return Fail("a play dearer than the blessing points was carried out");
    Checkpoint(affordable ? "play paid" : "play refused");
    // A refused play's cards go back to the hand by clicks on their slots:
    // the back button asks for an empty play.
    if (!affordable) {
      for (CInstance* slot : {daySlot, nightSlot}) {
        Click(slot);
        StepUndrawn(5);
        if (PtGet(slot, "carta_encaixada").asReal() != -4) return Fail("a slotted card was not taken back");
      }
      Checkpoint("cards taken back");
    }
  }
  CInstance* controller = FirstOf("obj_planejamento_controller");
  if (PtGet(controller, "planejamento_subetapa").asReal() == 0) {
    // A later offer is taken with the keys once the accept button is armed
    // (2 s of steps): Right onto the offer, Down twice (over the hand) to
    // the accept button, Space. The button glides into view only over drawn frames, where a
    // click would have to wait for it.
    CInstance* accept = FirstOf("obj_planejamento_botao_aceitar_cartas_ofertadas");
    StepUntil([&] { return PtGet(accept, "evitando_pular_direto_timer").asReal() <= 0; }, 1000);
    if (FocusWithKeys(kFocusAccept)) Press(SDLK_SPACE);
    if (PtGet(controller, "planejamento_subetapa").asReal() != 1) {
      PointAt(2500, PtGet(accept, "y").asReal() - 600);
      StepUntil([&] { return std::abs(PtGet(accept, "x").asReal() - 1860) < 20; }, 400, true);
      Click(accept);
    }
    if (PtGet(controller, "planejamento_subetapa").asReal() != 1) return Fail("the offer was not taken");
    Checkpoint("offer taken");
  }
  // The keys need not wait for the back-to-battle button's glide into view.
  if (FocusWithKeys(kFocusBackToBattle)) Press(SDLK_SPACE);
  if (Current_Room == kPlanningRoom) {
    // Otherwise the button is clicked once it has glided into the view.
    CInstance* back = FirstOf("obj_planejamento_botao_voltar_a_peleja");
    if (back == nullptr) return Fail("no back-to-battle button");
    const QJRValue camera = CallBuiltin("view_get_camera", {0.0});
    const double right = CallBuiltin("camera_get_view_x", {camera}).asReal() +
                         CallBuiltin("camera_get_view_width", {camera}).asReal();
    if (!StepUntil([&] { return PtGet(back, "x").asReal() < right - 400; }, 400, true))
      return Fail("the back-to-battle button never came into view");
    Click(back);
  }
  if (!StepUntil([] { return Current_Room == kBattleRoom; }, 100, true))
    return Fail("planning did not go back to the battle");
  StepUndrawn();
  Checkpoint("turn " + std::to_string(turn + 1) + " begun");
  return true;
}

}  // namespace playthrough
