// Player 0's commands as a planning-screen test sets them: the (command,
// mode) pairs that hold and which player owns the mouse, in place of the
// game's comando_check and comando_player_clicked while one is alive.
#pragma once

#include <set>
#include <utility>

#include "Files/Code/CodeUnit.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/system/CodeValues.h"

namespace game_bundle_test {

class PlanningCommands {
 public:
  // The left mouse button (command 5) holds only for the player who owns the
  // mouse, as the real commands read it; with anyonesClick it holds for
  // player 0 whoever owns the mouse.
  explicit PlanningCommands(bool anyonesClick = false)
      : check_(Global("comando_check")), clicked_(Global("comando_player_clicked")) {
    Held().clear();
    Owner() = 0;
    AnyonesClick() = anyonesClick;
    Install("comando_check", Check);
    Install("comando_player_clicked", Clicked);
  }
  ~PlanningCommands() {
    SetGlobal("comando_check", check_);
    SetGlobal("comando_player_clicked", clicked_);
  }
  PlanningCommands(const PlanningCommands&) = delete;
  PlanningCommands& operator=(const PlanningCommands&) = delete;

  static std::set<std::pair<int, int>>& Held() {
    static std::set<std::pair<int, int>> held;
    return held;
  }
  static int& Owner() {
    static int owner = 0;
    return owner;
  }
  // Only this command in this mode.
  static void Only(int command, int mode) { Held() = {{command, mode}}; }
  static void Pressed(int command) { Only(command, 1); }

 private:
  static bool& AnyonesClick() {
    static bool anyones = false;
    return anyones;
  }
  static QJRValue Global(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
  static void SetGlobal(const char* name, const QJRValue& value) {
    QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
  }
  static void Install(const char* name, PFUNC_QJC function) {
    QJRValue method;
    QJSetScriptRef(&method, function, nullptr);
    SetGlobal(name, method);
  }
  static RValue& Check(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    const int player = QJRValue(QJArgument(argc, args, 0)).asInt32();
    const int command = QJRValue(QJArgument(argc, args, 1)).asInt32();
    const int mode = QJRValue(QJArgument(argc, args, 2)).asInt32();
    const bool mine = AnyonesClick() || command != 5 || Owner() == player;
    return game_code::Return(result, QJRValue(player == 0 && mine && Held().count({command, mode}) > 0));
  }
  static RValue& Clicked(CInstance*, CInstance*, RValue& result, int, RValue**) {
    return game_code::Return(result, QJRValue(double(Owner())));
  }
  QJRValue check_, clicked_;
};

}  // namespace game_bundle_test
