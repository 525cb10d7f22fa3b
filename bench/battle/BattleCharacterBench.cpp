// The battle character's Step in the bundle make_game builds from game/data,
// started headless in this process: the day character of the battle room
// with "right" held, 100k Steps (kzl_Object_obj_player_peleja_Step_0, the
// whole rule: three final values, the movement rule with its command checks
// over keys and pads and its wall tests, the sprite set, healing), against a
// C++ function doing the same reads and writes through the runner's variable
// layer and the same built-ins (the pad and key state, point_direction,
// place_free), with no script calls: what the Step costs over the work it
// has to do. Aim (ours): within 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Files/Base/MemoryManager.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/InstanceTarget.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/Variable/GlobalVariables.h"
#include "bench/common/StartedGameBundle.h"

void kzl_Object_obj_player_peleja_Step_0(CInstance* self, CInstance* other);

namespace {

constexpr int kSteps = 100000;
constexpr int kRightKey = 39;

const bool g_memoryReady = (MemoryManager::Init(), true);

// The battle room entered and its day character, or null.
CInstance* DayCharacter() {
  static CInstance* day = []() -> CInstance* {
    if (bench_game::StartGameBundle("bench_battle_") != nullptr) return nullptr;
    QJBuiltin go("room_goto");
    QJRValue room(3.0), ignored;
    go.Call(AsInstance(g_pGlobal), AsInstance(g_pGlobal), ignored, {&room});
    MainLoop_Process();
    MainLoop_Process();
    if (Current_Room != 3) return nullptr;
    const QJRValue players = QJMemberGet(g_pGlobal, QJMemberName("instance_players").Id());
    const QJRValue pair(players[0]);
    return CInstance::Find(QJRValue(pair[0]).asInt32());
  }();
  return day;
}

void HoldRight() { IO_StepState().keyDown[kRightKey] = 1; }

void StepEvent(benchmark::State& state) {
  CInstance* day = DayCharacter();
  if (day == nullptr) {
    state.SkipWithError("the battle room did not start");
    return;
  }
  HoldRight();
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) kzl_Object_obj_player_peleja_Step_0(day, day);
  }
  benchmark::DoNotOptimize(QJMemberGet(AsObject(day), QJMemberName("speed").Id()).asReal());
}

struct Names {
  QJMemberName room{"room"}, pause{"in_pause_any"}, cutscene{"pseudo_cutscene_ativo"},
      velocidade{"velocidade_base"}, piao{"virar_piao"}, speed{"speed"}, direction{"direction"},
      olhando{"direcao_olhando"}, inputPlayer{"input_player"}, dragging{"virtual_joystick_dragging"},
      curupira{"curupira_ativo"}, keyboard{"comandos_teclado_inteiro"}, x{"x"}, y{"y"}, hspeed{"hspeed"},
      vspeed{"vspeed"}, alpha{"image_alpha"}, andando{"spr_andando"}, set{"sprite_peleja"},
      turno{"sprite_peleja_turno_atual"}, spriteIndex{"sprite_index"}, textureSize{"ram_texture_size"},
      cura{"cura_base"}, vida{"vida"}, vidaBase{"vida_base"}, moved{"anima_moveu"}, playerN{"player_n"},
      periodo{"periodo_do_dia"}, healer{"atributos_benzedeira"}, feedbackOpen{"in_ridizado_get"};
  QJMemberName stores[3] = {QJMemberName("itens_atributos_valor_final"),
                            QJMemberName("efeitos_temp_atributos_valor_final"),
                            QJMemberName("modificadores_atributos_valor_final")};
  QJMemberName pads[4] = {QJMemberName("comandos_joystick_0"), QJMemberName("comandos_joystick_1"),
                          QJMemberName("comandos_joystick_2"), QJMemberName("comandos_joystick_3")};
};

struct Builtins {
  QJBuiltin placeFree{"place_free"}, connected{"gamepad_is_connected"}, deadzone{"gamepad_set_axis_deadzone"},
      axis{"gamepad_axis_value"}, button{"gamepad_button_check"}, pointDirection{"point_direction"};
  QJBuiltinVariable deltaTime{"delta_time"};
};

bool Flag(const QJRValue& value) { return value.Kind() != VALUE_UNDEFINED && value.asBool(); }

constexpr int kSpeedAttribute = 11, kHealingAttribute = 2, kMaximumAttribute = 1;
constexpr int kHealerFirstLevel = 4;
constexpr double kNoValue = -314;

// A character's final value of an attribute: its base, the healer's value
// for the attribute at level 1 (where it has none, 0 for an added attribute,
// 1 for a multiplied one) and the three stores' cells, added or multiplied
// by the attribute's rule, read through the variable layer.
double FinalOf(QJObjectBase* me, Names& n, QJMemberName& base, int attribute, bool added) {
  const int player = QJMemberGet(me, n.playerN.Id()).asInt32();
  const QJRValue periodo = QJMemberGet(me, n.periodo.Id());
  const bool night =
      periodo.Kind() == VALUE_STRING && std::string_view(RValue_StringText(&periodo)) == "Noite";
  const QJRValue healer = QJMemberGet(me, n.healer.Id());
  const QJRValue row(QJRValue(healer[night ? 1 : 0])[attribute]);
  const QJRValue level{QJRValue(row[kHealerFirstLevel])[1]};
  const double healerValue = level.asReal() == kNoValue ? (added ? 0.0 : 1.0) : level.asReal();
  double value = QJMemberGet(me, base.Id()).asReal();
  value = added ? value + healerValue : value * healerValue;
  for (QJMemberName& store : n.stores) {
    const QJRValue halves(QJMemberGet(g_pGlobal, store.Id())[player]);
    const double cell = QJRValue(QJRValue(halves[night ? 1 : 0])[attribute]).asReal();
    value = added ? value + cell : value * cell;
  }
  return value;
}

// The pad slot a device code reads (1 to 4 their own, 10 the first), or -1.
int PadSlotOf(int device) { return device >= 1 && device <= 4 ? device - 1 : device == 10 ? 0 : -1; }

// Whether a command is held on the device's pads: its pad list (of the
// device's own slot, or of the first for 10) asked of each slot it covers.
bool PadHeld(CInstance* self, Names& n, Builtins& b, int device, int command) {
  const int own = PadSlotOf(device);
  if (own < 0) return false;
  const QJRValue list(QJMemberGet(g_pGlobal, n.pads[own].Id())[command]);
  const int first = device == 10 ? 0 : own, last = device == 10 ? 3 : own;
  for (int slot = first; slot <= last; ++slot) {
    QJRValue padSlot{double(slot)}, answer, half(0.5);
    b.connected.Call(self, self, answer, {&padSlot});
    if (!answer.asBool()) continue;
    b.deadzone.Call(self, self, answer, {&padSlot, &half});
    for (int k = 0; k < list.pRefArray->m_length; ++k) {
      QJRValue code(list[k]);
      b.button.Call(self, self, answer, {&padSlot, &code});
      if (answer.asBool()) return true;
    }
  }
  return false;
}

// The Step's rule for a character of the keyboard with nothing but the
// commands to read, written once in C++.
void HandWrittenStep(CInstance* self, Names& n, Builtins& b) {
  QJObjectBase* me = AsObject(self);
  if (Current_Room != 3) return;
  if (Flag(QJMemberGet(g_pGlobal, n.pause.Id()))) return;
  const double velocidade = FinalOf(me, n, n.velocidade, kSpeedAttribute, false);
  const bool spinning = Flag(QJMemberGet(me, n.piao.Id()));
  if (!spinning) QJMemberSet(me, n.speed.Id(), QJRValue(0.0));
  if (Flag(QJMemberGet(g_pGlobal, n.cutscene.Id())) || Flag(QJMemberGet(g_pGlobal, n.pause.Id()))) return;
  const double vel = velocidade / 1000000 * b.deltaTime.Get(self).asReal();
  const QJRValue codes = QJMemberGet(g_pGlobal, n.inputPlayer.Id());
  const int device = QJRValue(codes[QJMemberGet(me, n.playerN.Id()).asInt32()]).asInt32();
  QJRValue stickH(0.0), stickV(0.0);
  if (const int slot = PadSlotOf(device); slot >= 0) {
    QJRValue padSlot{double(slot)}, answer, half(0.5), axisH(32785.0), axisV(32786.0);
    b.connected.Call(self, self, answer, {&padSlot});
    if (answer.asBool()) b.deadzone.Call(self, self, answer, {&padSlot, &half});
    b.axis.Call(self, self, stickH, {&padSlot, &axisH});
    b.axis.Call(self, self, stickV, {&padSlot, &axisV});
  }
  benchmark::DoNotOptimize(Flag(QJMemberGet(g_pGlobal, n.dragging.Id())));
  QJObjectBase* feet = InstanceTarget_Find(self, self, 27);
  const bool curupira = feet != nullptr && Flag(QJMemberGet(feet, n.curupira.Id()));
  QJRValue zero(0.0), direction;
  b.pointDirection.Call(self, self, direction, {&zero, &zero, &stickH, &stickV});
  QJMemberSet(me, n.direction.Id(), direction);
  QJMemberSet(me, n.speed.Id(), QJRValue(0.0));
  QJMemberSet(me, n.direction.Id(), QJMemberGet(me, n.olhando.Id()));
  const QJRValue lists = QJMemberGet(g_pGlobal, n.keyboard.Id());
  bool held[4] = {};
  for (int command = 0; command < 4; ++command) {
    if (Flag(QJMemberGet(g_pGlobal, n.feedbackOpen.Id()))) continue;
    const QJRValue list(lists[command]);
    for (int k = 0; k < list.pRefArray->m_length; ++k)
      held[command] |= IO_Key_Down(QJRValue(list[k]).asInt32());
    held[command] |= PadHeld(self, n, b, device, command);
  }
  if (curupira) {
    std::swap(held[0], held[1]);
    std::swap(held[2], held[3]);
  }
  const bool moving = held[1] && !held[0] && !held[2] && !held[3];
  if (moving) {
    QJMemberSet(me, n.speed.Id(), QJRValue(vel));
    QJMemberSet(me, n.direction.Id(), QJRValue(0.0));
    QJMemberSet(me, n.olhando.Id(), QJRValue(0.0));
    const QJRValue x = QJMemberGet(me, n.x.Id()), y = QJMemberGet(me, n.y.Id());
    QJRValue aheadX = x + QJMemberGet(me, n.hspeed.Id()), sameY(y), free;
    b.placeFree.Call(self, self, free, {&aheadX, &sameY});
    if (!free.asBool()) QJMemberSet(me, n.hspeed.Id(), QJRValue(0.0));
    QJRValue sameX(x), aheadY = y + QJMemberGet(me, n.vspeed.Id());
    b.placeFree.Call(self, self, free, {&sameX, &aheadY});
    if (!free.asBool()) QJMemberSet(me, n.vspeed.Id(), QJRValue(0.0));
  }
  const bool moved = moving && QJMemberGet(me, n.speed.Id()).asReal() != 0;
  QJMemberSet(me, n.moved.Id(), QJRValue(moved));
  QJMemberSet(me, n.alpha.Id(), QJRValue(spinning ? 0.0 : 1.0));
  const QJRValue set = QJMemberGet(me, n.andando.Id());
  QJMemberSet(me, n.set.Id(), set);
  const QJRValue pair(set[0]);
  QJMemberSet(me, n.spriteIndex.Id(), pair[QJMemberGet(g_pGlobal, n.textureSize.Id()).asInt32()]);
  QJMemberSet(me, n.turno.Id(), QJRValue("Dia"));
  const double healing =
      FinalOf(me, n, n.cura, kHealingAttribute, true) / 1000000 * b.deltaTime.Get(self).asReal();
  const double vida = QJMemberGet(me, n.vida.Id()).asReal() + healing;
  QJMemberSet(me, n.vida.Id(), QJRValue(std::min(vida, FinalOf(me, n, n.vidaBase, kMaximumAttribute, true))));
}

void Baseline(benchmark::State& state) {
  CInstance* day = DayCharacter();
  if (day == nullptr) {
    state.SkipWithError("the battle room did not start");
    return;
  }
  HoldRight();
  Names names;
  Builtins builtins;
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) HandWrittenStep(day, names, builtins);
  }
  benchmark::DoNotOptimize(QJMemberGet(AsObject(day), names.speed.Id()).asReal());
}

}  // namespace

BENCHMARK(Baseline)->Name("player_step_1e5/baseline")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(StepEvent)->Name("player_step_1e5/step_event")->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
