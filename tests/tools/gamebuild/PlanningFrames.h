// The started game on the suite's clock, 20 ms a step, with a fake keyboard
// and pointer, for planning-screen runs played through the input path. The
// room the test began in is entered again at the end with no planning left
// behind, and the suite's key bindings are back.
#pragma once

#include <SDL2/SDL.h>

#include <cmath>

#include "Files/IO/FakeInputSource.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "game/code/system/CodeValues.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace game_bundle_test {

class PlanningFrames {
 public:
  struct Options {
    // The suite's settings bind J alone to command 0 (left) of the whole
    // keyboard; a run that plays left with the game's own keys, the left
    // arrow and A, asks for them here. The other commands keep theirs.
    bool gameLeftKeys = false;
    // Equipment the run gave out is taken back with its attributes.
    bool clearEquipment = false;
  };

  explicit PlanningFrames(StepClock* clock) : PlanningFrames(clock, Options{}) {}
  PlanningFrames(StepClock* clock, Options options)
      : clock_(clock),
        options_(options),
        startRoom_(Current_Room),
        turn_(Global("linha_do_tempo_turno_atual")),
        period_(Global("cronometro_time_atual")),
        keyboard_(Global("comandos_teclado_inteiro")),
        width_(g_ClientWidth),
        height_(g_ClientHeight) {
    if (options_.gameLeftKeys) {
      const int commands = int(game_code::Length(keyboard_));
      QJRValue keys = QJNewArray(commands), left = QJNewArray(2);
      QJArraySet(left, 0, QJRValue(37.0));
      QJArraySet(left, 1, QJRValue(65.0));
      QJArraySet(keys, 0, left);
      for (int i = 1; i < commands; ++i) QJArraySet(keys, i, QJRValue(keyboard_[i]));
      SetGlobal("comandos_teclado_inteiro", keys);
    }
    // The window's client area, which the pointer's room position follows.
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    g_bRoomSpeedSync = false;
    InputState_Reset();
    InputSource_Set(&input);
  }
  ~PlanningFrames() {
    SetGlobal("in_planejamento", false);
    Builtin("instance_destroy", {Builtin("asset_get_index", {"obj_carta"})});
    Builtin("instance_destroy", {double(Object_Find("obj_planejamento_controller"))});
    for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
      SetGlobal(list, Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
    if (options_.clearEquipment) CallGlobal("mochila_limpar_todos_equipados");
    SetGlobal("linha_do_tempo_turno_atual", turn_);
    SetGlobal("cronometro_time_atual", period_);
    Builtin("layer_enable_fx", {"Blur_UI", true});
    Builtin("room_goto", {double(startRoom_)});
    Step();
    DropKeptBattleRoom(startRoom_, [this] { Step(); });
    InputSource_Set(nullptr);
    InputState_Reset();
    SetGlobal("comandos_teclado_inteiro", keyboard_);
    g_bRoomSpeedSync = true;
    g_ClientWidth = width_;
    g_ClientHeight = height_;
  }
  PlanningFrames(const PlanningFrames&) = delete;
  PlanningFrames& operator=(const PlanningFrames&) = delete;

  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock_->now += 20000;
      MainLoop_Process();
    }
  }
  // A key pressed in one step and released in the next.
  void Tap(SDL_Scancode key, SDL_Keycode symbol) {
    input.KeyDown(key, symbol);
    Step();
    input.KeyUp(key, symbol);
    Step();
  }
  // The pointer over a room point of the view (0, 560) to (2560, 2000), in
  // the 1920 x 1080 window.
  void PointAt(double x, double y) {
    input.MoveTo(int(std::lround(x * 3 / 4)), int(std::lround((y - 560) * 3 / 4)));
  }
  // Planning entered from the battle room at the end of the turn's period,
  // with the popup's blur off (it costs seconds a frame on the software
  // renderer and no check reads it).
  void EnterAtTurn(double turn) {
    Builtin("room_goto", {3.0});
    Step();
    SetGlobal("linha_do_tempo_turno_atual", turn);
    SetGlobal("cronometro_time_atual", 1e12);
    for (int i = 0; i < 5 && Current_Room != 6; ++i) Step();
    Builtin("layer_enable_fx", {"Blur_UI", false});
  }

  FakeInputSource input;

 private:
  static QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
  static void SetGlobal(const char* name, const QJRValue& value) {
    QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
  }

  StepClock* clock_;
  Options options_;
  int startRoom_;
  QJRValue turn_, period_, keyboard_;
  int width_, height_;
};

}  // namespace game_bundle_test
