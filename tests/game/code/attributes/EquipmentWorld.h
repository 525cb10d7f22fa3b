// The equipment in the test world: the objects of weapons (23, no events),
// passive items (99) and modifiers (104) with their events bound to the
// game's compiled functions (the indices between are empty objects), fixture
// rows of the items' and modifiers' tables, and a fixture with every
// player's characters as structs, the backpack cleared and the stores reset.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/attributes/AttributeWorld.h"
#include "tools/gamedata/CodeWriter.h"
#include "tools/gamedata/ObjectWriter.h"

namespace equipment_world {

inline constexpr double kArmaObject = 23;
inline constexpr double kItemObject = 99;
inline constexpr double kModificadorObject = 104;

// Appends the objects up to index 104 (the world's own come first).
void AddEquipmentObjects(std::vector<gamedata::CodeRecordSpec>& code, gamedata::ObjectListSpec& objects);

// An items' row: name, improved attribute, value and class names (the
// material column; the other three class columns hold none).
struct ItemRow {
  const char* nome;
  int atributo;
  double valor;
  std::vector<const char*> classes;
  const char* ligar = "LIGAR_ATRIBUTO";
  const char* desligar = "DESLIGAR_ATRIBUTO";
};
// A modifiers' row: name, tipo, the numbers a and b, the attribute text, the
// class counted and the four functions (initial, update, turn, final).
struct ModificadorRow {
  const char* nome;
  double tipo;
  double a;
  double b;
  const char* atributo;
  const char* classe;
  const char* inicial;
  const char* troca_turno;
  const char* final_;
};

// The characters' personagem_id: "dia<player>" and "noite<player>".
std::string CharacterId(int player, bool night);

class EquipmentTest : public attribute_test::AttributeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void SetItems(std::initializer_list<ItemRow> rows);
  void SetModificadores(std::initializer_list<ModificadorRow> rows);

  // The game's calls, their debug lines kept off the test's output.
  QJRValue ItemEquipar(const QJRValue& id, const char* periodo, int player,
                       const QJRValue& force = QJRValue());
  QJRValue ModificadorEquipar(const QJRValue& id, const char* periodo, int player,
                              const QJRValue& force = QJRValue());
  void Limpar();
  void Destroy(const QJRValue& id);

 public:
  // A store's change-list cell and final value.
  static QJRValue Cell(const char* store, int player, int half, int attribute);
  static double Final(const char* store, int player, int half, int attribute);
  // A backpack list, mochila_equipados_<kind>[player][half].
  static QJRValue List(const char* kind, int player, int half);
  // piece.name, for the instance an id names.
  static QJRValue Member(const QJRValue& id, const char* name);
  static double Count(double object);

 private:
  std::vector<std::pair<const char*, QJRValue>> kept_;
};

}  // namespace equipment_world
