// What the attribute tests share in the test world: the three stores by
// prefix, contributions written into a store as its writers will write them
// (an entry list in a cell, then the player's recomputation), characters and
// weapons as structs carrying the variables the getters read, and doubles of
// global functions (the healer's two value getters, the period, the
// player's characters) that record their arguments.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Variable/GlobalVariables.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

namespace attribute_test {

inline constexpr const char* kStores[] = {"itens_atributos", "modificadores_atributos",
                                          "efeitos_temp_atributos"};

inline std::string Named(const char* prefix, const char* suffix) { return std::string(prefix) + suffix; }

// <prefix>_get(player, period, attribute).
inline QJRValue StoreRead(const char* prefix, int player, const QJRValue& period, int attribute) {
  return game_world::Call(Named(prefix, "_get").c_str(), {QJRValue(player), period, QJRValue(attribute)});
}

// Every store back to its battle-start state, its debug lines kept off the
// test's output.
inline void ResetStores() {
  runner_test::ConsoleCapture quiet;
  for (const char* prefix : kStores) game_world::Call(Named(prefix, "_reset").c_str());
}

// cell = [[source, value], ...] (or the value given whole), as the store's
// writers leave a cell, then <prefix>_valor_final_update(player) unless told not to.
inline void SetCell(const char* prefix, int player, int half, int attribute, const QJRValue& cell,
                    bool update = true) {
  const std::string name = Named(prefix, "_lista_alteracoes");
  QJMemberName global(name.c_str());
  QJRValue lists = QJMemberGet(g_pGlobal, global.Id());
  QJRValue ofPlayer(lists[player]);
  QJRValue ofHalf(ofPlayer[half]);
  QJArraySet(ofHalf, attribute, cell);
  QJArraySet(ofPlayer, half, ofHalf);
  QJArraySet(lists, player, ofPlayer);
  QJMemberSet(g_pGlobal, global.Id(), lists);
  if (!update) return;
  runner_test::ConsoleCapture quiet;
  game_world::Call(Named(prefix, "_valor_final_update").c_str(), {QJRValue(player)});
}
inline QJRValue Entries(std::initializer_list<double> values) {
  QJRValue list = game_world::Array({});
  int i = 0;
  for (double value : values) {
    QJArraySet(list, i, game_world::Array({QJRValue(100000.0 + i), QJRValue(value)}));
    ++i;
  }
  return list;
}
inline void Contribute(const char* prefix, int player, int half, int attribute,
                       std::initializer_list<double> values) {
  SetCell(prefix, player, half, attribute, Entries(values));
}

// A struct standing for a battle character or a weapon, with these members.
inline QJRValue Thing(std::initializer_list<std::pair<const char*, QJRValue>> members) {
  QJRValue thing;
  QJSetInstance(&thing);
  for (const auto& [name, value] : members) QJMemberSet(thing.pObj, QJMemberName(name).Id(), value);
  return thing;
}

// A global function replaced for the test's lifetime.
class ReplacedGlobal {
 public:
  ReplacedGlobal(const char* name, PFUNC_QJC function) : m_name(name) {
    m_original = game_world::Global(name);
    QJRValue method;
    QJSetScriptRef(&method, function, nullptr);
    game_world::SetGlobal(name, method);
  }
  ~ReplacedGlobal() { game_world::SetGlobal(m_name.c_str(), m_original); }
  ReplacedGlobal(const ReplacedGlobal&) = delete;
  ReplacedGlobal& operator=(const ReplacedGlobal&) = delete;

 private:
  std::string m_name;
  QJRValue m_original;
};

inline std::string Shown(const RValue& value) {
  if (value.Kind() == VALUE_OBJECT) return "struct";
  return game_world::Show(value);
}

// The healer's two value getters as doubles: each call is recorded as
// "personagem(data, attribute, period, default)" or "geral(index)" (with the
// default when one is passed). H answers what Healer::personagem holds for
// its attribute, else its default; G what Healer::geral holds for its index,
// else 1.
class Healer {
 public:
  Healer()
      : m_personagem("benzedeira_get_valor_atributo_personagem", Personagem),
        m_geral("benzedeira_get_valor_atributo_geral", Geral) {
    Calls().clear();
    PersonagemValues().clear();
    GeralValues().clear();
  }
  std::vector<std::string> Take() { return std::exchange(Calls(), {}); }
  static std::map<int, double>& PersonagemValues() {
    static std::map<int, double> values;
    return values;
  }
  static std::map<int, double>& GeralValues() {
    static std::map<int, double> values;
    return values;
  }

 private:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  static std::string Line(const char* name, int argc, RValue** args) {
    std::string line = std::string(name) + "(";
    for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + Shown(QJArgument(argc, args, i));
    return line + ")";
  }
  static RValue& Personagem(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    Calls().push_back(Line("personagem", argc, args));
    const auto found = PersonagemValues().find(QJRValue(QJArgument(argc, args, 1)).asInt32());
    const QJRValue answer =
        found != PersonagemValues().end() ? QJRValue(found->second) : QJRValue(QJArgument(argc, args, 3));
    RValue_Assign(&result, &answer);
    return result;
  }
  static RValue& Geral(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    Calls().push_back(Line("geral", argc, args));
    const auto found = GeralValues().find(QJRValue(QJArgument(argc, args, 0)).asInt32());
    const QJRValue answer(found != GeralValues().end() ? found->second : 1.0);
    RValue_Assign(&result, &answer);
    return result;
  }

  ReplacedGlobal m_personagem;
  ReplacedGlobal m_geral;
};

// The world with every store reset and a healer double in place; the number
// of local players is put back to what it was.
class AttributeTest : public game_world::GameCodeTest {
 protected:
  void SetUp() override {
    game_world::GameCodeTest::SetUp();
    m_players = game_world::Global("multiplayer_n_jogadores");
    ResetStores();
  }
  void TearDown() override {
    game_world::SetGlobal("multiplayer_n_jogadores", m_players);
    ResetStores();
    game_world::GameCodeTest::TearDown();
  }
  Healer healer;

 private:
  QJRValue m_players;
};

}  // namespace attribute_test
