// One step's input work in a room of 1000 instances whose object has
// keyboard, key press and release, mouse button, global mouse and enter and
// leave events, with one key and the left button held: the step start (the
// platform copy), the keyboard phase (keys 8-255 against the event lists)
// and the mouse phase (point tests of every instance, the mouse-over update).
// The baseline is the floor: a plain loop over the same instances that
// calls the same handler for the same events, with the same rectangle tests.
#include <SDL2/SDL_scancode.h>
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputState.h"
#include "Files/Input/InputDispatch.h"
#include "Files/Input/InputStep.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Script/CodeBinding.h"
#include "bench/common/BenchRoom.h"
#include "tools/gamedata/ObjectWriter.h"

namespace {

constexpr int kInstances = 1000;
constexpr int kColumns = 40;
constexpr float kCell = 20;
constexpr float kSize = 16;  // sprite box 0..15
constexpr int kHeldKey = 65;
// Every instance: keyboard 65, keyboard "any key", press and release "no
// key", global held; the one under the pointer its held event; one enter and
// one leave as the pointer moves on.
constexpr int kEventsPerStep = 5 * kInstances + 3;

int g_events = 0;
void CountEvent(CInstance*, CInstance*) { ++g_events; }
// The baseline calls the handler as the runner does, through a pointer it
// cannot see through.
void (*volatile g_handler)(CInstance*, CInstance*) = CountEvent;

void InputSteady(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->MinWarmUpTime(0.5)->MinTime(2.0);
}

// The pointer's spot, moved one instance along every step so enter and leave
// both happen.
float PointerX(int step) { return float(step % kColumns) * kCell + 4; }
constexpr float kPointerY = 4;

struct PlainInstance {
  float x, y;
  int mouseOver = 2;
};

void InputStepBaseline(benchmark::State& state) {
  std::vector<PlainInstance> instances;
  for (int i = 0; i < kInstances; ++i) instances.push_back({(i % kColumns) * kCell, (i / kColumns) * kCell});
  std::array<bool, 256> down{};
  std::array<bool, 256> pressed{};
  std::array<bool, 256> released{};
  down[kHeldKey] = true;
  auto oneStep = [&](int step) {
    const float px = PointerX(step), py = kPointerY;
    bool any = false;
    for (int key = 8; key < 256; ++key) {
      if (!down[key] && !pressed[key]) continue;
      any = true;
      for (size_t i = 0; i < instances.size(); ++i) g_handler(nullptr, nullptr);
    }
    for (int repeat = 0; repeat < 3; ++repeat)  // keyboard 1, press 0, release 0
      for (size_t i = 0; i < instances.size(); ++i) g_handler(nullptr, nullptr);
    benchmark::DoNotOptimize(any);
    benchmark::DoNotOptimize(released);
    auto hits = [&](const PlainInstance& p) {
      return px >= p.x && px < p.x + kSize && py >= p.y && py < p.y + kSize;
    };
    for (PlainInstance& p : instances)  // held button, with the point test
      if (hits(p)) g_handler(nullptr, nullptr);
    for (size_t i = 0; i < instances.size(); ++i) g_handler(nullptr, nullptr);  // global held
    for (PlainInstance& p : instances) {
      const int previous = p.mouseOver & 3, now = hits(p) ? 1 : 2;
      p.mouseOver = now + 4 * (previous ^ now);
    }
    for (PlainInstance& p : instances)
      if ((p.mouseOver & 5) == 5) g_handler(nullptr, nullptr);
    for (PlainInstance& p : instances)
      if ((p.mouseOver & 10) == 10) g_handler(nullptr, nullptr);
  };
  int step = 0;
  oneStep(step);
  g_events = 0;
  for (auto _ : state) oneStep(++step);
  if (g_events != kEventsPerStep * step) state.SkipWithError("wrong number of events");
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(InputStepBaseline)->Name("input_step/baseline")->Apply(InputSteady);

// One object with every keyboard and mouse event the step dispatches.
gamedata::ObjectListSpec Objects() {
  gamedata::ObjectSpec spec;
  spec.name = "obj_listener";
  spec.spriteIndex = 0;
  const int events[][2] = {{5, 0},  {5, 1}, {5, kHeldKey}, {9, 0},  {9, 1},  {10, 0},
                           {10, 1}, {6, 0}, {6, 3},        {6, 10}, {6, 11}, {6, 50}};
  for (const auto& e : events) {
    gamedata::EventSpec event;
    event.type = e[0];
    event.subtype = e[1];
    event.codeIndex = 0;
    spec.events.push_back(event);
  }
  gamedata::ObjectListSpec objects;
  objects.objects = {spec};
  return objects;
}

class InputRoom {
 public:
  InputRoom() : m_room(m_functions, 1, Objects(), int(kSize), kFirstInstanceId) {
    for (int i = 0; i < kInstances; ++i) {
      CInstance* instance = m_room.Room().AddInstance((i % kColumns) * kCell, (i / kColumns) * kCell, 0);
      instance->i_flags |= INSTANCE_CREATED;
    }
    // A window the room's size, so the pointer maps to the room one to one.
    g_ClientWidth = m_room.Room().m_width;
    g_ClientHeight = m_room.Room().m_height;
    IO_Init();
    InputSource_Set(&m_source);
    m_source.KeyDown(SDL_SCANCODE_A, 'a');
    m_source.ButtonDown(1);
  }
  ~InputRoom() {
    InputSource_Set(nullptr);
    IO_Quit();
  }

  void Step(int step) {
    m_source.MoveTo(int(PointerX(step)), int(kPointerY));
    IO_Start_Step();
    HandleKeyboard();
    HandleMouse();
  }

 private:
  QJCompiledFunction m_functions[1] = {{"kzl_Object_obj_listener_Input",
                                        reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(CountEvent)),
                                        nullptr}};
  BenchRoom m_room;
  FakeInputSource m_source;
};

void InputStepRunner(benchmark::State& state) {
  InputRoom room;
  int step = 0;
  room.Step(step);
  g_events = 0;
  for (auto _ : state) room.Step(++step);
  if (g_events != kEventsPerStep * step) state.SkipWithError("wrong number of events");
  benchmark::DoNotOptimize(g_events);
}
BENCHMARK(InputStepRunner)->Name("input_step/runner")->Apply(InputSteady);

const bool g_inputBenchMemoryReady = (MemoryManager::Init(), true);

}  // namespace
