// The weapons, cards, items and modifiers getters in the started bundle,
// over the real tables the content loaders deciphered: what each answers is
// checked against game/data/content/<TABLE>.json as the manifest reader
// read it, and its sprites against the bundle's index map, so no value of
// the content is copied here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "tests/game/code/content/EquipmentGetterCases.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tools/gamemanifest/IndexMap.h"

// Named rather than anonymous: the suite's files compile in unity batches.
namespace equipment_bundle_test {
namespace {

using equipment_getters::Kind;
using game_bundle_test::CallGlobal;
using game_bundle_test::StartedBundle;

// Ten significant digits hide rounding noise and drop trailing zeros: 0.1 + 0.2 gives "0.3" and
// 3.0 gives "3", so a whole number reads the same whether it is held as an integer or a real.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Both sides written alike: strings quoted, bools as true/false, lists in [].
std::string ShowJson(const manifest::JsonValue& value) {
  // Strings keep their quotes so that the text "1" and the number 1 stay different in a
  // comparison.
  switch (value.kind) {
    case manifest::JsonValue::Kind::String:
      return "\"" + value.text + "\"";
    case manifest::JsonValue::Kind::Bool:
      return value.boolean ? "true" : "false";
    case manifest::JsonValue::Kind::Int:
    case manifest::JsonValue::Kind::Double:
      return Number(value.AsDouble());
    case manifest::JsonValue::Kind::Array: {
      std::string text = "[";
      for (size_t i = 0; i < value.items.size(); ++i) text += (i > 0 ? ", " : "") + ShowJson(value.items[i]);
      return text + "]";
    }
    default:
      return "(other)";
  }
}
// The texts must match those of ShowJson character for character, separators included, since the
// tests compare only the two strings. A format change in one function belongs in the other too.
std::string ShowValue(const RValue& value) {
  switch (value.Kind()) {
    case VALUE_STRING:
      return "\"" + std::string(RValue_StringText(&value)) + "\"";
    case VALUE_BOOL:
      // A bool gets words, not a digit, so a getter answering true does not pass for a cell
      // holding 1.
      return REAL_RValue_Ex(&value) != 0 ? "true" : "false";
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:  // a sprite: its index
      return Number(REAL_RValue_Ex(&value));
    case VALUE_ARRAY: {
      std::string text = "[";
      // The recursion covers lists within lists, such as the battle sprites' [[day pair], [night
      // pair]].
      for (int i = 0; i < value.pRefArray->m_length; ++i)
        text += (i > 0 ? ", " : "") + ShowValue(value.pRefArray->m_Array[i]);
      return text + "]";
    }
    // The function getters' test expects this exact word from tables that have no behaviour
    // lookup.
    case VALUE_UNDEFINED:
      return "undefined";
    default:
      return "(other)";
  }
}

// The result points into the manifest's own content and is valid only while that list lives
// unchanged. It is null when no table has the name, so callers assert on it first.
const manifest::ContentTable* ManifestTable(const manifest::Manifest& m, const char* file) {
  for (const manifest::ContentTable& table : m.content)
    if (table.name == file) return &table;
  return nullptr;
}

// The row's index from 0 is the id's number, padded to three digits: prefix "IT" and row 1 give
// "IT001". The text goes into the caller's buffer, cut to 15 characters if longer, and the
// returned pointer is that buffer.
char* RowId(char (&id)[16], const manifest::ContentTable& table, size_t row) {
  std::snprintf(id, sizeof id, "%s%03zu", table.idPrefix.c_str(), row);
  return id;
}

// Every getter of a kind, with the rows of its table as the manifest holds them.
template <typename Visit>
void EachGetterRow(const manifest::Manifest& m, Kind kind, Visit visit) {
  for (const equipment_getters::Getter& getter : equipment_getters::kGetters) {
    if (getter.kind != kind) continue;
    const manifest::ContentTable* table = ManifestTable(m, getter.file);
    ASSERT_NE(table, nullptr) << getter.file;
    // With an empty table the loop below would run no checks and the test would pass.
    ASSERT_FALSE(table->rows.empty()) << getter.file;
    for (size_t r = 0; r < table->rows.size(); ++r) {
      char id[16];
      // RowId fills id while this message is built, so the line has to run before visit reads id.
      SCOPED_TRACE(std::string(getter.name) + " of " + RowId(id, *table, r));
      // A failed ASSERT inside visit returns from that call only; the remaining rows are still
      // checked.
      visit(getter, table->rows[r], id);
    }
  }
}

TEST_F(StartedBundle, PlainEquipmentGettersAnswerTheContentFilesCells) {
  EachGetterRow(*m, Kind::kPlain,
                [](const equipment_getters::Getter& getter, const manifest::JsonValue& row, const char* id) {
                  // Checked before the cell is read, as a row shorter than the getter's column
                  // would be indexed past its end.
                  ASSERT_LT(size_t(getter.column), row.items.size());
                  EXPECT_EQ(ShowValue(CallGlobal(getter.name, {id})),
                            ShowJson(row.items[size_t(getter.column)]));
                });
}

TEST_F(StartedBundle, EveryCardHasAKindAndEveryModifierASign) {
  const manifest::ContentTable* cards = ManifestTable(*m, "CARTAS");
  ASSERT_NE(cards, nullptr);
  // The count is fixed here, so adding or removing a card in the table means changing this number.
  EXPECT_EQ(cards->rows.size(), 70u);
  for (size_t r = 0; r < cards->rows.size(); ++r) {
    // The row number is passed here, where the other tests pass an id such as "IT001".
    const QJRValue kind = CallGlobal("conteudo_cartas_get_tipo", {QJRValue(double(r))});
    SCOPED_TRACE(ShowValue(kind));
    EXPECT_GE(kind.asReal(), 0);
    EXPECT_LE(kind.asReal(), 8);
    // Rejects fractions within the range: 2.5 lies between 0 and 8, but its floor is 2.
    EXPECT_EQ(kind.asReal(), std::floor(kind.asReal()));
  }
  const manifest::ContentTable* modifiers = ManifestTable(*m, "MODIFICADORES");
  ASSERT_NE(modifiers, nullptr);
  for (size_t r = 0; r < modifiers->rows.size(); ++r) {
    // Compared as shown text, so the type counts too: a string "1" would show with its quotes and
    // fail.
    const std::string sign =
        ShowValue(CallGlobal("conteudo_modificadores_get_efeito_tipo", {QJRValue(double(r))}));
    EXPECT_TRUE(sign == "1" || sign == "-1") << "row " << r << ": " << sign;
  }
}

// The index map's number for a sprite name, -1 when the file has no such sprite.
class SpriteIndices {
 public:
  explicit SpriteIndices(const manifest::AssignedManifest& assigned)
      : map_(manifest::IndexMapJson(assigned)) {}
  int Of(const std::string& name) const {
    const manifest::JsonValue* sprites = map_.Find("sprites");
    const manifest::JsonValue* index = sprites != nullptr ? sprites->Find(name) : nullptr;
    return index != nullptr ? int(index->AsDouble()) : -1;
  }
  // Written as ShowValue writes a list of two numbers: indices 12 and 13 give "[12, 13]", and a
  // variant the map lacks shows as -1.
  std::string Pair(const std::string& name) const {
    return "[" + std::to_string(Of(name + "_1k")) + ", " + std::to_string(Of(name + "_2k")) + "]";
  }

 private:
  manifest::JsonValue map_;
};

TEST_F(StartedBundle, EquipmentSpriteGettersAnswerTheVariantsOfTheCellsName) {
  const SpriteIndices sprites(*assigned);
  EachGetterRow(*m, Kind::kSprites,
                [&](const equipment_getters::Getter& getter, const manifest::JsonValue& row, const char* id) {
                  const std::string name = row.items[size_t(getter.column)].text;
                  // Without this, a missing sprite would make the expected text hold -1, which a
                  // getter answering -1 could match.
                  ASSERT_GE(sprites.Of(name + "_1k"), 0) << name;
                  EXPECT_EQ(ShowValue(CallGlobal(getter.name, {id})), sprites.Pair(name));
                });
  EachGetterRow(*m, Kind::kBattleSprite,
                [&](const equipment_getters::Getter& getter, const manifest::JsonValue& row, const char* id) {
                  const std::string name = row.items[size_t(getter.column)].text;
                  // A name with a "_dia_1k" sprite has separate day and night art; otherwise both
                  // halves of the expected answer are the same pair.
                  const bool periods = sprites.Of(name + "_dia_1k") >= 0;
                  const std::string day = sprites.Pair(periods ? name + "_dia" : name);
                  const std::string night = sprites.Pair(periods ? name + "_noite" : name);
                  // Found indices are not negative, so "-1" in the text means that one of the two
                  // variants is missing.
                  ASSERT_EQ(day.find("-1"), std::string::npos) << name;
                  EXPECT_EQ(ShowValue(CallGlobal(getter.name, {id})), "[" + day + ", " + night + "]");
                });
}

// The weapons', items' and modifiers' function getters answer the very
// function their table of behaviour functions holds under the cell's id.
TEST_F(StartedBundle, EquipmentFunctionGettersAnswerTheirTablesFunctions) {
  const std::map<std::string, const char*> lookups = {{"ARMAS", "arma_get_funcao"},
                                                      {"ITENS", "item_get_funcao"},
                                                      {"MODIFICADORES", "modificador_get_funcao"}};
  EachGetterRow(*m, Kind::kFunction,
                [&](const equipment_getters::Getter& getter, const manifest::JsonValue& row, const char* id) {
                  const QJRValue function = CallGlobal(getter.name, {id});
                  const auto lookup = lookups.find(getter.file);
                  // A getter whose table is not in lookups must answer undefined for each row.
                  if (lookup == lookups.end()) {
                    EXPECT_EQ(ShowValue(function), "undefined");
                    return;
                  }
                  const std::string name = row.items[size_t(getter.column)].text;
                  const QJRValue held = CallGlobal(lookup->second, {name.c_str()});
                  // The kind is settled before pObj is read, which has meaning only for an object.
                  ASSERT_EQ(held.Kind(), VALUE_OBJECT) << name;
                  EXPECT_EQ(function.Kind(), VALUE_OBJECT);
                  // Compares identity: both ways must lead to the same function object, not to two
                  // alike.
                  EXPECT_EQ(function.pObj, held.pObj) << name;
                });
}

TEST_F(StartedBundle, EquipmentClassGettersJoinTheRowsClassLists) {
  EachGetterRow(*m, Kind::kClasses,
                [](const equipment_getters::Getter& getter, const manifest::JsonValue& row, const char* id) {
                  // The row's own cell comes first, then each list in the getter's order,
                  // duplicates kept. A cell "A" with lists ["B", "-"] and ["C"] gives ["A", "B",
                  // "C"].
                  std::string expected = "[" + ShowJson(row.items[size_t(getter.column)]);
                  for (int list : getter.lists) {
                    for (const manifest::JsonValue& item : row.items[size_t(list)].items) {
                      // These entries stand for no class, so the getter is expected to leave them
                      // out.
                      if (item.text == "-" || item.text == "NÃO SE APLICA" || item.text.empty()) continue;
                      expected += ", " + ShowJson(item);
                    }
                  }
                  EXPECT_EQ(ShowValue(CallGlobal(getter.name, {id, true})), expected + "]");
                });
}

}  // namespace
}  // namespace equipment_bundle_test
