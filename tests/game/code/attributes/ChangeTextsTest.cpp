// The texts of attribute changes, one table: the percent of a factor (ties
// to the even whole number), the percent of a fraction (not made whole), the
// plain form, an attribute named by its text, and an unknown text.
#include <string>

#include "tests/common/ConsoleCapture.h"
#include "tests/game/code/GameWorld.h"

namespace change_texts_test {
namespace {

using game_world::Call;
using game_world::Show;

class ChangeTexts : public game_world::GameCodeTest {};

TEST_F(ChangeTexts, EachAttributeWritesItsChangeInItsForm) {
  const struct {
    double value;
    QJRValue attribute;
    const char* text;
  } cases[] = {
      {1.25, QJRValue(5.0), "25"},  {0.75, QJRValue(5.0), "25"},
      {1.1, QJRValue(4.0), "10"},   {1.125, QJRValue(4.0), "12"},
      {1.375, QJRValue(4.0), "38"}, {0.875, QJRValue(4.0), "12"},
      {0.1, QJRValue(3.0), "10"},   {0.07, QJRValue(3.0), "7.00"},
      {0.05, QJRValue(9.0), "5"},   {-2, QJRValue(6.0), "2"},
      {0.5, QJRValue(1.0), "0.50"}, {1, QJRValue(17.0), "1"},
      {1.2, QJRValue(0.0), "1.20"}, {1.2, QJRValue(""), "1.20"},
      {1.2, QJRValue(), "1.20"},    {1.3, QJRValue("Área dos ataques (VEXO/RUZU)"), "30"},
      {1.3, QJRValue(10.0), "30"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + Show(c.attribute));
    EXPECT_EQ(Show(Call("atributo_get_alteracao_valor_em_string", {c.value, c.attribute})),
              "\"" + std::string(c.text) + "\"");
  }
}

TEST_F(ChangeTexts, AnUnknownAttributeTextEndsTheGameNamingIt) {
  runner_test::ConsoleCapture quiet;
  const std::string error = game_world::ErrorOf("atributo_get_alteracao_valor_em_string", {1.0, "Força"});
  EXPECT_NE(error.find("Valor inválido para ATRIBUTO_TIPO: Força"), std::string::npos) << error;
}

}  // namespace
}  // namespace change_texts_test
