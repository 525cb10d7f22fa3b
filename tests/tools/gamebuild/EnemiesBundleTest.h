// What the enemies' and the period clock's bundle tests share: the game
// stepped on a test clock of a chosen step, global functions replaced by
// recorders that keep their arguments, and the instance helpers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/gamebuild/SteppedGame.h"

namespace enemies_bundle_test {

using game_bundle_test::Builtin;
using game_bundle_test::CallGlobal;
using game_bundle_test::SteppedGame;

constexpr int kBattleRoomIndex = 3, kAfterBattleRoom = 10, kSpeedTestRoom = SteppedGame::kSpeedTestRoom;
constexpr double kEnemyObject = 96, kCharacterObject = 137, kSpawnerObject = 139;

inline QJRValue Get(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
inline double Real(CInstance* instance, const char* name) { return Get(instance, name).asReal(); }
inline void Put(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
inline QJRValue GlobalValue(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
inline void PutGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
inline std::string Str(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
// instance.method(arguments), with the instance as self.
inline QJRValue Invoke(CInstance* instance, const char* method,
                       std::initializer_list<QJRValue> arguments = {}) {
  QJRValue callee = Get(instance, method);
  std::vector<QJRValue> values(arguments);
  std::vector<RValue*> pointers;
  for (QJRValue& value : values) pointers.push_back(&value);
  QJRValue result;
  QJKZL_CallMethod(instance, instance, result, int(pointers.size()), &callee, pointers.data());
  return result;
}
inline CInstance* ById(const QJRValue& id) { return CInstance::Find(id.asInt32()); }
inline CInstance* FirstInstance(double object) { return ById(Builtin("instance_find", {object, 0.0})); }
inline int CountOf(double object) { return QJKZL_instance_number(nullptr, nullptr, int(object)); }
inline CInstance* PlayerCharacter(int slot) {
  const QJRValue players = GlobalValue("instance_players");
  const QJRValue pair(players[0]);
  return ById(QJRValue(pair[slot]));
}
inline QJRValue Row(std::initializer_list<QJRValue> elements) {
  QJRValue array = QJNewArray(0);
  int i = 0;
  for (const QJRValue& element : elements) QJArraySet(array, i++, element);
  return array;
}

// The battle room entered afresh with nothing left that would act on its
// own: no spawner, no enemies (nor the ground's breakable compartments), no
// weapons; the characters cannot die.
inline void EnterQuietBattle(SteppedGame& game) {
  game.Enter(kBattleRoomIndex);
  for (double object : {kSpawnerObject, kEnemyObject}) Builtin("instance_destroy", {object});
  // The ground's breakable compartments are enemies too (their object is
  // the enemy's child) and it makes them a few steps in, where its seed
  // puts them: a quiet battle's ground makes none.
  const double cells = Object_Find("obj_geracao_procedural_cell");
  for (int i = 0; i < CountOf(cells); ++i)
    Put(ById(Builtin("instance_find", {cells, double(i)})), "chance_de_cenario_ser_quebravel_em_inner_cells",
        QJRValue(0.0));
  Builtin("instance_destroy", {double(Object_Find("obj_arma"))});
  for (int slot : {0, 1}) {
    CInstance* character = PlayerCharacter(slot);
    Put(character, "vida_base", QJRValue(1e9));
    Put(character, "vida", QJRValue(1e9));
  }
}

// Global functions replaced by recorders that keep each call's arguments
// and answer what Answer gave their name (undefined by default); the
// originals come back at the end of the scope. One recorder at a time.
class Captured {
 public:
  static constexpr int kSlots = 8;
  explicit Captured(std::initializer_list<const char*> names) {
    Active() = this;
    for (const char* name : names) {
      const int slot = static_cast<int>(m_names.size());
      m_names.push_back(name);
      m_originals.push_back(GlobalValue(name));
      QJRValue method;
      QJSetScriptRef(&method, Recorders()[slot], nullptr);
      PutGlobal(name, method);
    }
  }
  ~Captured() {
    for (size_t i = 0; i < m_names.size(); ++i) PutGlobal(m_names[i].c_str(), m_originals[i]);
    Active() = nullptr;
  }
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  // The calls of one name, each its arguments.
  std::vector<std::vector<QJRValue>>& Of(const std::string& name) { return m_calls[name]; }
  void Clear() { m_calls.clear(); }
  void Answer(const std::string& name, const QJRValue& value) { m_answers[name] = value; }
  // Runs the original after recording, and answers what it answers.
  void PassThrough(const std::string& name) { m_passing.push_back(name); }
  // Runs at each recorded call, before the original.
  std::function<void(const std::string& name)> onCall;

 private:
  static Captured*& Active() {
    static Captured* active = nullptr;
    return active;
  }
  template <int kSlot>
  static RValue& Recorder(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    Captured* me = Active();
    if (me == nullptr) return result;
    std::vector<QJRValue> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(QJArgument(argc, args, i));
    const std::string& name = me->m_names[kSlot];
    me->m_calls[name].push_back(std::move(arguments));
    if (me->onCall) me->onCall(name);
    for (const std::string& passing : me->m_passing)
      if (passing == name) {
        QJRValue original = me->m_originals[kSlot];
        return QJKZL_CallMethod(self, other, result, argc, &original, args);
      }
    RValue_Assign(&result, &me->m_answers[name]);
    return result;
  }
  template <int... kSlot>
  static std::array<PFUNC_QJC, kSlots> Make(std::integer_sequence<int, kSlot...>) {
    return {&Recorder<kSlot>...};
  }
  static const std::array<PFUNC_QJC, kSlots>& Recorders() {
    static const std::array<PFUNC_QJC, kSlots> recorders = Make(std::make_integer_sequence<int, kSlots>());
    return recorders;
  }

  std::map<std::string, QJRValue> m_answers;
  std::vector<std::string> m_passing;
  std::vector<std::string> m_names;
  std::vector<QJRValue> m_originals;
  std::map<std::string, std::vector<std::vector<QJRValue>>> m_calls;
};

}  // namespace enemies_bundle_test
