// The rooms' pre-create code, one row per piece: each sets one variable of
// its placed instance to its value, of its kind (tipo a 64-bit integer,
// meu_index a real, periodo_do_dia a string, layer_assets a new array of
// strings on every run). What a player sees of them is checked on the built
// game (tests/tools/gamebuild/WorldPlacementBundleTest.cpp).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/GameCodeApi.h"
#include "tests/game/code/GameWorld.h"

// These stand at file scope, outside the unnamed namespace below, so that each refers to a
// function defined elsewhere. Inside the namespace the same line would declare a separate,
// internal function with no body. Parameter types are part of a C++ function's linked name, so the
// signatures must match the definitions exactly. A new piece needs a declaration here, a row in
// kPlacedRows and a higher count in the test.
void kzl_RoomCC_rm_acampamento_0_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_1_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_2_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_3_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_4_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_5_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_6_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_7_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_8_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_9_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_10_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_11_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_12_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_13_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_14_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_15_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_16_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_17_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_18_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_19_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_20_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_21_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_22_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_23_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_24_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_25_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_26_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_27_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_28_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_29_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_30_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_31_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_acampamento_32_PreCreate(CInstance* self, CInstance* other);
// Numbering starts again at 0 for each room, so a piece is identified by its room and number
// together: peleja_0 and planejamento_0 set different variables.
void kzl_RoomCC_rm_peleja_0_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_peleja_1_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_tela_inicial_0_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_tela_inicial_1_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_planejamento_0_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_planejamento_1_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_tela_benzedeira_0_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_tela_benzedeira_1_PreCreate(CInstance* self, CInstance* other);
void kzl_RoomCC_rm_tela_benzedeira_2_PreCreate(CInstance* self, CInstance* other);

namespace {

// What a piece should leave in its variable. The kind decides which of the other two fields the
// test reads: number for reals and 64-bit integers, texts for strings and arrays.
struct PlacedValue {
  // One of the four kinds the helpers below produce. The test's switch treats whatever is not a
  // real, integer or string as an array, so a further kind needs a case of its own there.
  uint32_t kind;
  // A double serves both numeric kinds, since the integers expected here are small and held
  // exactly. It is 0 and unread for strings and arrays.
  double number;
  std::vector<std::string> texts;  // one for a string, each element for an array
};
// PlacedReal(2) and PlacedInt(2) carry the same number and differ only in kind, so picking the
// wrong helper fails the test's kind check, not its number check.
PlacedValue PlacedReal(double value) { return {VALUE_REAL, value, {}}; }
PlacedValue PlacedInt(double value) { return {VALUE_INT64, value, {}}; }
// Stores exactly one element, which is what lets the string case read texts[0] without checking
// the size.
PlacedValue PlacedText(const char* text) { return {VALUE_STRING, 0, {text}}; }
// The names are copied into strings of the row's own, so nothing depends on the initializer list,
// whose backing array is gone once the call ends. Their order counts, because the test compares
// element by element.
PlacedValue PlacedLayers(std::initializer_list<const char*> layers) {
  return {VALUE_ARRAY, 0, {layers.begin(), layers.end()}};
}

// One piece of pre-create code with the single variable it is checked for.
struct PlacedRow {
  // Used only to label failures. Nothing compares it with the function beside it, so the two must
  // be kept in step by hand.
  const char* name;
  // Called directly through the pointer, without entering the room the piece belongs to.
  void (*code)(CInstance*, CInstance*);
  // The variable's name as the game code spells it; the test turns it into a member id before
  // reading.
  const char* variable;
  PlacedValue expected;
};
// Rows are independent, since each runs on a new instance, so their order matters only for
// reading. They follow the declarations above, room by room, which makes a missing piece easy to
// spot.
const PlacedRow kPlacedRows[] = {
    {"kzl_RoomCC_rm_acampamento_0_PreCreate", kzl_RoomCC_rm_acampamento_0_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_1_PreCreate", kzl_RoomCC_rm_acampamento_1_PreCreate, "meu_index",
     PlacedReal(7)},
    {"kzl_RoomCC_rm_acampamento_2_PreCreate", kzl_RoomCC_rm_acampamento_2_PreCreate, "meu_index",
     PlacedReal(5)},
    {"kzl_RoomCC_rm_acampamento_3_PreCreate", kzl_RoomCC_rm_acampamento_3_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_4_PreCreate", kzl_RoomCC_rm_acampamento_4_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_5_PreCreate", kzl_RoomCC_rm_acampamento_5_PreCreate, "meu_index",
     PlacedReal(5)},
    {"kzl_RoomCC_rm_acampamento_6_PreCreate", kzl_RoomCC_rm_acampamento_6_PreCreate, "meu_index",
     PlacedReal(7)},
    {"kzl_RoomCC_rm_acampamento_7_PreCreate", kzl_RoomCC_rm_acampamento_7_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_8_PreCreate", kzl_RoomCC_rm_acampamento_8_PreCreate, "meu_index",
     PlacedReal(4)},
    {"kzl_RoomCC_rm_acampamento_9_PreCreate", kzl_RoomCC_rm_acampamento_9_PreCreate, "meu_index",
     PlacedReal(5)},
    {"kzl_RoomCC_rm_acampamento_10_PreCreate", kzl_RoomCC_rm_acampamento_10_PreCreate, "meu_index",
     PlacedReal(7)},
    {"kzl_RoomCC_rm_acampamento_11_PreCreate", kzl_RoomCC_rm_acampamento_11_PreCreate, "meu_index",
     PlacedReal(4)},
    {"kzl_RoomCC_rm_acampamento_12_PreCreate", kzl_RoomCC_rm_acampamento_12_PreCreate, "meu_index",
     PlacedReal(1)},
    {"kzl_RoomCC_rm_acampamento_13_PreCreate", kzl_RoomCC_rm_acampamento_13_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_14_PreCreate", kzl_RoomCC_rm_acampamento_14_PreCreate, "meu_index",
     PlacedReal(19)},
    {"kzl_RoomCC_rm_acampamento_15_PreCreate", kzl_RoomCC_rm_acampamento_15_PreCreate, "meu_index",
     PlacedReal(6)},
    {"kzl_RoomCC_rm_acampamento_16_PreCreate", kzl_RoomCC_rm_acampamento_16_PreCreate, "meu_index",
     PlacedReal(20)},
    {"kzl_RoomCC_rm_acampamento_17_PreCreate", kzl_RoomCC_rm_acampamento_17_PreCreate, "meu_index",
     PlacedReal(18)},
    {"kzl_RoomCC_rm_acampamento_18_PreCreate", kzl_RoomCC_rm_acampamento_18_PreCreate, "meu_index",
     PlacedReal(18)},
    {"kzl_RoomCC_rm_acampamento_19_PreCreate", kzl_RoomCC_rm_acampamento_19_PreCreate, "meu_index",
     PlacedReal(15)},
    {"kzl_RoomCC_rm_acampamento_20_PreCreate", kzl_RoomCC_rm_acampamento_20_PreCreate, "meu_index",
     PlacedReal(3)},
    {"kzl_RoomCC_rm_acampamento_21_PreCreate", kzl_RoomCC_rm_acampamento_21_PreCreate, "meu_index",
     PlacedReal(13)},
    {"kzl_RoomCC_rm_acampamento_22_PreCreate", kzl_RoomCC_rm_acampamento_22_PreCreate, "meu_index",
     PlacedReal(21)},
    {"kzl_RoomCC_rm_acampamento_23_PreCreate", kzl_RoomCC_rm_acampamento_23_PreCreate, "meu_index",
     PlacedReal(3)},
    {"kzl_RoomCC_rm_acampamento_24_PreCreate", kzl_RoomCC_rm_acampamento_24_PreCreate, "meu_index",
     PlacedReal(11)},
    {"kzl_RoomCC_rm_acampamento_25_PreCreate", kzl_RoomCC_rm_acampamento_25_PreCreate, "meu_index",
     PlacedReal(1)},
    {"kzl_RoomCC_rm_acampamento_26_PreCreate", kzl_RoomCC_rm_acampamento_26_PreCreate, "meu_index",
     PlacedReal(18)},
    {"kzl_RoomCC_rm_acampamento_27_PreCreate", kzl_RoomCC_rm_acampamento_27_PreCreate, "meu_index",
     PlacedReal(3)},
    {"kzl_RoomCC_rm_acampamento_28_PreCreate", kzl_RoomCC_rm_acampamento_28_PreCreate, "meu_index",
     PlacedReal(20)},
    {"kzl_RoomCC_rm_acampamento_29_PreCreate", kzl_RoomCC_rm_acampamento_29_PreCreate, "meu_index",
     PlacedReal(18)},
    {"kzl_RoomCC_rm_acampamento_30_PreCreate", kzl_RoomCC_rm_acampamento_30_PreCreate, "meu_index",
     PlacedReal(17)},
    {"kzl_RoomCC_rm_acampamento_31_PreCreate", kzl_RoomCC_rm_acampamento_31_PreCreate, "meu_index",
     PlacedReal(7)},
    {"kzl_RoomCC_rm_acampamento_32_PreCreate", kzl_RoomCC_rm_acampamento_32_PreCreate, "layer_assets",
     PlacedLayers({"Chao"})},
    {"kzl_RoomCC_rm_peleja_0_PreCreate", kzl_RoomCC_rm_peleja_0_PreCreate, "tipo", PlacedInt(0)},
    {"kzl_RoomCC_rm_peleja_1_PreCreate", kzl_RoomCC_rm_peleja_1_PreCreate, "tipo", PlacedInt(1)},
    {"kzl_RoomCC_rm_tela_inicial_0_PreCreate", kzl_RoomCC_rm_tela_inicial_0_PreCreate, "layer_assets",
     PlacedLayers({"Cenario_frente", "Cenario_dia", "Cenario_noite"})},
    {"kzl_RoomCC_rm_tela_inicial_1_PreCreate", kzl_RoomCC_rm_tela_inicial_1_PreCreate, "tipo", PlacedInt(2)},
    {"kzl_RoomCC_rm_planejamento_0_PreCreate", kzl_RoomCC_rm_planejamento_0_PreCreate, "periodo_do_dia",
     PlacedText("Dia")},
    {"kzl_RoomCC_rm_planejamento_1_PreCreate", kzl_RoomCC_rm_planejamento_1_PreCreate, "periodo_do_dia",
     PlacedText("Noite")},
    {"kzl_RoomCC_rm_tela_benzedeira_0_PreCreate", kzl_RoomCC_rm_tela_benzedeira_0_PreCreate, "tipo",
     PlacedInt(4)},
    {"kzl_RoomCC_rm_tela_benzedeira_1_PreCreate", kzl_RoomCC_rm_tela_benzedeira_1_PreCreate, "tipo",
     PlacedInt(2)},
    {"kzl_RoomCC_rm_tela_benzedeira_2_PreCreate", kzl_RoomCC_rm_tela_benzedeira_2_PreCreate, "tipo",
     PlacedInt(3)},
};

// Checks the kind before touching the text, so a value of another kind shows up as a readable
// mismatch. That matters for array elements, whose kinds are not checked beforehand; a lone string
// has already passed the kind assertion.
std::string PlacedTextOf(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

// Adds nothing to the base fixture; it gives the suite its name and the shared world's set-up and
// tear-down.
class PlacedInstanceCode : public game_world::GameCodeTest {};

// Runs every row in one test. A failed EXPECT lets the loop go on to the next row, while a failed
// ASSERT ends the whole test, so rows after it go unchecked in that run.
TEST_F(PlacedInstanceCode, EachPieceSetsItsVariableToItsValueAndKind) {
  // 33 camp pieces, 2 each for rm_peleja, rm_tela_inicial and rm_planejamento, and 3 for
  // rm_tela_benzedeira: 33 + 6 + 3 = 42. The fixed count catches a row dropped by accident and has
  // to change along with the table.
  ASSERT_EQ(std::size(kPlacedRows), 42u);
  for (const PlacedRow& row : kPlacedRows) {
    // All rows share the same assertion lines, so without this label a failure would not say which
    // piece it came from.
    SCOPED_TRACE(row.name);
    // Declared inside the loop so that each row gets its own instance. A meu_index left by an
    // earlier row could otherwise satisfy a later row whose code set nothing.
    QJRValue placed;
    QJSetInstance(&placed);
    QJMemberName variable(row.variable);
    // The new instance plays both self and other, as no second instance takes part.
    row.code(AsInstance(placed.pObj), AsInstance(placed.pObj));
    // Kept as a separate value because the array case runs the code again and still needs the
    // first run's array to compare with.
    const QJRValue first = QJMemberGet(placed.pObj, variable.Id());
    // Has to stop the test, not just record a failure: the array case reads pRefArray, which means
    // nothing for another kind. It also tells an integer 2 from a real 2, which the comparison
    // through asReal below would accept as equal.
    ASSERT_EQ(first.Kind(), row.expected.kind);
    switch (row.expected.kind) {
      // Both numeric kinds share one comparison through asReal. Exact equality is fine because
      // every number in the table is a small whole one.
      case VALUE_REAL:
      case VALUE_INT64:
        EXPECT_EQ(first.asReal(), row.expected.number);
        break;
      case VALUE_STRING:
        EXPECT_EQ(PlacedTextOf(first), row.expected.texts[0]);
        break;
      // Reached only by VALUE_ARRAY, the one kind in the table without a case above. The braces
      // are there for the scope of the block.
      default: {
        // Stops before the loop indexes the elements, as a shorter array would be read past its
        // end. A longer one fails here too: rm_tela_inicial_0 must give exactly 3 names.
        ASSERT_EQ(first.pRefArray->m_length, int(row.expected.texts.size()));
        for (size_t i = 0; i < row.expected.texts.size(); ++i)
          EXPECT_EQ(PlacedTextOf(first.pRefArray->m_Array[i]), row.expected.texts[i]);
        // A second run gives the instance an array of its own.
        row.code(AsInstance(placed.pObj), AsInstance(placed.pObj));
        // Compares the array pointers, not the contents. Code that handed out one shared array
        // would pass the element checks above but give the same pointer twice here, and a change
        // made through one instance would then show in another.
        EXPECT_NE(QJMemberGet(placed.pObj, variable.Id()).pRefArray, first.pRefArray);
      }
    }
  }
}

}  // namespace
