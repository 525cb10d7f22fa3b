// The collectibles, breakable props, temporary effects, enemies and playable
// characters getters in the started bundle, over the rows of the game's own
// content: each getter gives what game/data/content/<TABLE>.json holds in its
// column (the manifest the bundle was built from, read by the test), and the
// healer's general table and a character's healer data have their layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "game/code/attributes/ContributionStore.h"
#include "game/code/system/CodeValues.h"
#include "tests/game/code/content/BattleContentGetterTable.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tools/gamemanifest/AttributeTexts.h"

namespace {

using battle_content::Kind;
using battle_content::Table;
using game_bundle_test::Builtin;
using game_bundle_test::CallGlobal;
using game_bundle_test::StartedBundle;
using manifest::JsonValue;

// Whether the loaded value is the manifest's cell: numbers (and bools, which
// the content file may carry as numbers) by value, texts, lists cell by cell.
bool SameAsManifest(const RValue& loaded, const JsonValue& cell, std::string& why) {
  switch (cell.kind) {
    case JsonValue::Kind::Int:
    case JsonValue::Kind::Double:
    case JsonValue::Kind::Bool: {
      const double expected = cell.kind == JsonValue::Kind::Bool ? (cell.boolean ? 1 : 0) : cell.AsDouble();
      const bool number = loaded.Kind() == VALUE_REAL || loaded.Kind() == VALUE_INT64 ||
                          loaded.Kind() == VALUE_INT32 || loaded.Kind() == VALUE_BOOL;
      if (number && QJRValue(loaded).asReal() == expected) return true;
      why = "expected the number " + std::to_string(expected);
      return false;
    }
    case JsonValue::Kind::String:
      if (loaded.Kind() == VALUE_STRING && cell.text == RValue_StringText(&loaded)) return true;
      why = "expected the text \"" + cell.text + "\"";
      return false;
    case JsonValue::Kind::Array:
      if (loaded.Kind() != VALUE_ARRAY || game_code::Length(loaded) != int(cell.items.size())) {
        why = "expected a list of " + std::to_string(cell.items.size());
        return false;
      }
      for (size_t i = 0; i < cell.items.size(); ++i) {
        if (!SameAsManifest(loaded.pRefArray->m_Array[i], cell.items[i], why)) {
          why = "[" + std::to_string(i) + "]: " + why;
          return false;
        }
      }
      return true;
    default:
      why = "a cell of a kind the content tables do not use";
      return false;
  }
}

const manifest::ContentTable& ManifestTable(const manifest::Manifest& m, const std::string& name) {
  for (const manifest::ContentTable& t : m.content)
    if (t.name == name) return t;
  ADD_FAILURE() << "no content table " << name;
  static const manifest::ContentTable none;
  return none;
}

std::string IdText(const Table& table, size_t row) {
  char id[16];
  std::snprintf(id, sizeof id, "%s%03zu", table.prefix, row);
  return id;
}

void EachNumber(const RValue& value, const std::function<void(double)>& visit) {
  if (value.Kind() == VALUE_ARRAY) {
    for (int i = 0; i < value.pRefArray->m_length; ++i) EachNumber(value.pRefArray->m_Array[i], visit);
  } else {
    visit(QJRValue(value).asReal());
  }
}

TEST_F(StartedBundle, BattleContentGettersGiveTheManifestsCells) {
  for (const Table& table : battle_content::Tables()) {
    SCOPED_TRACE(table.global);
    const manifest::ContentTable& source = ManifestTable(*m, table.file);
    ASSERT_FALSE(source.rows.empty());
    for (size_t r = 0; r < source.rows.size(); ++r) {
      const JsonValue& row = source.rows[r];
      ASSERT_EQ(row.items.size(), size_t(table.width));
      for (const auto& getter : table.getters) {
        SCOPED_TRACE(std::string(getter.name) + " of " + IdText(table, r));
        const JsonValue& cell = row.items[size_t(getter.column)];
        const QJRValue byId = CallGlobal(getter.name, {IdText(table, r).c_str()});
        const QJRValue byNumber = CallGlobal(getter.name, {double(r)});
        std::string why;
        switch (getter.kind) {
          case Kind::kPlain:
            EXPECT_TRUE(SameAsManifest(byId, cell, why)) << why;
            EXPECT_TRUE(SameAsManifest(byNumber, cell, why)) << why;
            break;
          case Kind::kDuration:
            EXPECT_EQ(byId.asReal(), cell.AsDouble() * 1000000);
            break;
          case Kind::kAsset: {
            // The exact name's sprite, as the index map places it.
            const int index = assigned->spriteTable.Find(cell.text);
            EXPECT_GE(index, 0) << cell.text;
            EXPECT_EQ(byId.asReal(), index) << cell.text;
            break;
          }
          case Kind::kSpriteVariants:
          case Kind::kBattleSprite:
          case Kind::kBattleSpriteDay:
            // Sprites of the cell's name, every one found.
            EachNumber(byId, [&](double index) {
              ASSERT_GE(index, 0) << cell.text;
              const QJRValue name = Builtin("sprite_get_name", {index});
              EXPECT_EQ(std::string(RValue_StringText(&name)).rfind(cell.text, 0), 0u) << cell.text;
            });
            break;
          case Kind::kFunction: {
            // The temporary effects', the enemies' and the collectibles'
            // maps give every function their tables name.
            const std::string_view global(table.global);
            const bool mapped = global == "conteudo_efeitos_temp" || global == "conteudo_inimigos" ||
                                global == "conteudo_coletaveis";
            EXPECT_EQ(byId.Kind(), mapped ? VALUE_OBJECT : VALUE_UNDEFINED);
            break;
          }
        }
      }
    }
  }
}

// The cells the game computes with or compares as numbers are numbers of
// their range in every row, and an enemy spawns in each of the 30 turns.
TEST_F(StartedBundle, TypesAndSpawnCountsAreNumbersOfTheirRanges) {
  const auto rowsOf = [](const char* global) { return game_code::Length(Global(global)); };
  for (int r = 0; r < rowsOf("conteudo_coletaveis"); ++r) {
    const QJRValue type = CallGlobal("conteudo_coletaveis_get_tipo", {double(r)});
    EXPECT_TRUE(type.Kind() == VALUE_REAL || type.Kind() == VALUE_INT64) << r;
    EXPECT_GE(type.asReal(), 0);
    EXPECT_LE(type.asReal(), 8);
  }
  for (int r = 0; r < rowsOf("conteudo_efeitos_temp"); ++r) {
    const double type = CallGlobal("conteudo_efeitos_temp_get_efeito_tipo", {double(r)}).asReal();
    EXPECT_TRUE(type == 1 || type == -1) << r;
  }
  int common = 0;
  for (int r = 0; r < rowsOf("conteudo_inimigos"); ++r) {
    SCOPED_TRACE(r);
    const double type = CallGlobal("conteudo_inimigos_get_tipo", {double(r)}).asReal();
    EXPECT_TRUE(type == 0 || type == 1 || type == 2);
    const QJRValue map = CallGlobal("conteudo_inimigos_get_mapas", {double(r)});
    if (type == 0 && map.Kind() == VALUE_STRING && std::string(RValue_StringText(&map)) == "MAPA_CAATINGA")
      ++common;
    const QJRValue turns = CallGlobal("conteudo_inimigos_get_array_frequencia_por_turno", {double(r)});
    ASSERT_EQ(game_code::Length(turns), 30);
    for (int t = 0; t < 30; ++t) EXPECT_GE(QJRValue(turns[t]).asReal(), 0);
  }
  EXPECT_GT(common, 0) << "no common enemy of the battle's map: nothing would spawn";
}

TEST_F(StartedBundle, TheHealersGeneralTableHasFourteenRowsOfTheHealerLayout) {
  const QJRValue rows = Global("benzedeira_atributos_gerais");
  ASSERT_EQ(game_code::Length(rows), 14);
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    const QJRValue row(rows[i]);
    ASSERT_EQ(game_code::Length(row), 9);
    EXPECT_EQ(QJRValue(row[0]).asReal(), 1);
    const QJRValue levelOne(row[4]);
    ASSERT_EQ(game_code::Length(levelOne), 2);
    EXPECT_EQ(QJRValue(levelOne[0]).asReal(), 0);
    for (int level = 4; level <= 8; ++level) EXPECT_EQ(game_code::Length(row[level]), 2);
  }
  EXPECT_THROW((void)rows[14], QJKZLException);
}

TEST_F(StartedBundle, ACharactersHealerDataIsADayAndANightBlockOfTwelveRows) {
  const QJRValue data = CallGlobal("conteudo_personagens_jogaveis_get_dados_benzedeira", {"PE000"});
  ASSERT_EQ(game_code::Length(data), 2);
  const char* const periods[] = {"Dia", "Noite"};
  for (int b = 0; b < 2; ++b) {
    SCOPED_TRACE(periods[b]);
    const QJRValue block(data[b]);
    ASSERT_EQ(game_code::Length(block), 13);
    EXPECT_STREQ(RValue_StringText(&block[0]), periods[b]);
    for (int k = 1; k <= 12; ++k) {
      SCOPED_TRACE(k);
      const QJRValue row(block[k]);
      ASSERT_EQ(game_code::Length(row), 9);
      EXPECT_EQ(QJRValue(QJRValue(row[4])[0]).asReal(), 0);
      // Row k blesses attribute k. A multiplied attribute's blessing is a
      // factor: below 1 an upgrade bought from the healer would weaken the
      // character.
      if (game_code::AtributoRegraDe(k) != game_code::AtributoRegra::kProduto) continue;
      for (int level = 5; level <= 8; ++level)
        EXPECT_GT(QJRValue(QJRValue(row[level])[1]).asReal(), 1) << "level " << level - 3;
    }
  }
}

// The builder's attribute texts are the ones the game converts, in the order
// of their numbers.
TEST_F(StartedBundle, TheBuildersAttributeTextsAreTheGamesAttributeKind) {
  for (size_t i = 0; i < std::size(manifest::kAttributeTexts); ++i) {
    SCOPED_TRACE(manifest::kAttributeTexts[i]);
    const QJRValue number = CallGlobal("csv_data_to_tipo_de_atributo", {manifest::kAttributeTexts[i]});
    EXPECT_EQ(number.asReal(), double(i));
  }
  EXPECT_EQ(std::size(manifest::kAttributeTexts), 27u);
}

}  // namespace
