// Cards made from fixture rows: where each kind takes its class labels and
// value texts from, the look its kind and rarity give it, and the price and
// slot needs its methods answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/code/cards/CardWorld.h"

namespace card_creation_test {
namespace {

using card_world::CardRow;
using card_world::CardTest;
using game_world::Show;

// Written as the text Show gives for a number, so it compares directly with the shown c_titulo and
// c_texto. Kinds 0 to 4 take this colour.
constexpr const char* kLight = "13626879";
// Kinds 5 to 8 take this colour. It is also the value Create sets, which the unknown kind -1
// keeps.
constexpr const char* kDark = "987415";

// The card expected for one kind. Apart from the kind and the change texts, the members hold the
// exact text Show gives for a field, so quotes matter: a quoted 0 is a text, while 30 without
// quotes is a number. A pair such as [208, 209] is one sprite in two texture sizes; carta_draw
// takes the first when ram_texture_size is 0.
struct KindCase {
  double kind;
  // Labels that name no class drop out: AR001 holds Ferro, -, Fogo and NÃO SE APLICA, and the card
  // keeps Ferro and Fogo. The empty list of kinds 3 to 8 differs from the list with one empty text
  // that kind -1 keeps.
  const char* classes;
  // Compared with txt_valor_numerico_a. Kinds 2, 3, 4, 6 and 7 get a change text built from their
  // linked row; the others keep the text 0.
  const char* a;
  // Compared with txt_valor_numerico_b. For kinds 3 and 6 it is the modifier's second number with
  // two decimals, 2.5 becoming 2.50, and no change text is asked for it. For kinds 4 and 7 it is a
  // second change text.
  const char* b;
  // The 30 seconds of ET001 reach kinds 4 and 7 as a number; the other kinds keep the starting
  // text 0.
  const char* seconds;
  const char* upperJaw;
  const char* lowerJaw;
  const char* icon;
  const char* jaw;  // y_boca_max / y_boca_min / y_boca_atual
  const char* colour;
  // Follows the linked row, so kinds 0 and 1 share [700, 701], 3 and 6 share [704, 705], and 4 and
  // 7 share [706, 707]. Kinds 5 and 8, which show no values from a linked row, get [-1, -2].
  const char* illustration;
  // An empty list is still checked: creating that kind must ask for no change text at all.
  std::vector<std::string> changeTexts;  // the change texts asked, in order
};

// Fixture links: AR001 (classes Ferro, -, Fogo, NÃO SE APLICA), IT001 (5,
// 1.25, Couro), MO001 (0.1 of "Cura (VEXO/RUZU)", second number 2.5), ET001
// (30 s, 1.5 of "Dano (VEXO/RUZU)", 0.2 of "Sorte (GERAL)").
const KindCase kKinds[] = {
    {0,
     "[\"Ferro\", \"Fogo\"]",
     "\"0\"",
     "\"0\"",
     "\"0\"",
     "[208, 209]",
     "[206, 207]",
     "[280, 281]",
     "560/90/560",
     kLight,
     "[700, 701]",
     {}},
    {1,
     "[\"Ferro\", \"Fogo\"]",
     "\"0\"",
     "\"0\"",
     "\"0\"",
     "[208, 209]",
     "[206, 207]",
     "[282, 283]",
     "560/90/560",
     kLight,
     "[700, 701]",
     {}},
    {2,
     "[\"Couro\"]",
     "\"alt(1.25, 5)\"",
     "\"0\"",
     "\"0\"",
     "[208, 209]",
     "[206, 207]",
     "[284, 285]",
     "560/90/560",
     kLight,
     "[702, 703]",
     {"alt(1.25, 5)"}},
    {3,
     "[]",
     "\"alt(0.1, \"Cura (VEXO/RUZU)\")\"",
     "\"2.50\"",
     "\"0\"",
     "[208, 209]",
     "[206, 207]",
     "[288, 289]",
     "560/90/560",
     kLight,
     "[704, 705]",
     {"alt(0.1, \"Cura (VEXO/RUZU)\")"}},
    {4,
     "[]",
     "\"alt(1.5, \"Dano (VEXO/RUZU)\")\"",
     "\"alt(0.2, \"Sorte (GERAL)\")\"",
     "30",
     "[208, 209]",
     "[206, 207]",
     "[292, 293]",
     "560/90/560",
     kLight,
     "[706, 707]",
     {"alt(1.5, \"Dano (VEXO/RUZU)\")", "alt(0.2, \"Sorte (GERAL)\")"}},
    {5,
     "[]",
     "\"0\"",
     "\"0\"",
     "\"0\"",
     "[278, 279]",
     "[276, 277]",
     "[284, 285]",
     "530/70/530",
     kDark,
     "[-1, -2]",
     {}},
    {6,
     "[]",
     "\"alt(0.1, \"Cura (VEXO/RUZU)\")\"",
     "\"2.50\"",
     "\"0\"",
     "[278, 279]",
     "[276, 277]",
     "[290, 291]",
     "530/70/530",
     kDark,
     "[704, 705]",
     {"alt(0.1, \"Cura (VEXO/RUZU)\")"}},
    {7,
     "[]",
     "\"alt(1.5, \"Dano (VEXO/RUZU)\")\"",
     "\"alt(0.2, \"Sorte (GERAL)\")\"",
     "30",
     "[278, 279]",
     "[276, 277]",
     "[292, 293]",
     "530/70/530",
     kDark,
     "[706, 707]",
     {"alt(1.5, \"Dano (VEXO/RUZU)\")", "alt(0.2, \"Sorte (GERAL)\")"}},
    {8,
     "[]",
     "\"0\"",
     "\"0\"",
     "\"0\"",
     "[224, 225]",
     "[222, 223]",
     "[286, 287]",
     "530/90/530",
     kDark,
     "[-1, -2]",
     {}},
    // A kind outside 0 to 8 keeps Create's class, texts and look.
    {-1, "[\"\"]", "\"0\"", "\"0\"", "\"0\"", "[]", "[]", "[]", "560/90/560", kDark, "[]", {}},
};

// Puts the three mouth positions into one text, so a single comparison covers them. A new card
// starts with its mouth open, the current position at the maximum: 560/90/560 for kind 0.
std::string Jaw(const QJRValue& card) {
  return Show(CardTest::Field(card, "y_boca_max")) + "/" + Show(CardTest::Field(card, "y_boca_min")) + "/" +
         Show(CardTest::Field(card, "y_boca_atual"));
}

// The fixture card links to a weapon, an item, a modifier and an effect at once, so the kind alone
// decides which row supplies the texts. A mix-up shows as another row's values, for example the
// alt(1.25, 5) of IT001 on a modifier card.
TEST_F(CardTest, EachKindTakesItsClassesTextsAndLookFromItsLinkedRow) {
  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const KindCase& c = kKinds[i];
    SCOPED_TRACE(c.kind);
    // The row number is the loop index and not the kind, because the last case is kind -1 at index
    // 9. The expected name below uses the same index.
    SetCardRow(int(i), {c.kind, "Comum", 10, 0.1});
    // The list keeps growing from card to card, so without this the texts of kinds 2 and 3 would
    // still be in it when kind 4 is checked.
    ChangeTexts().clear();
    const QJRValue card = Call("carta_criar_instancia", {double(i), 2.0});
    EXPECT_EQ(ChangeTexts(), c.changeTexts);
    EXPECT_EQ(Show(Field(card, "class")), c.classes);
    EXPECT_EQ(Show(Field(card, "txt_valor_numerico_a")), c.a);
    EXPECT_EQ(Show(Field(card, "txt_valor_numerico_b")), c.b);
    // None of these kinds fills the third value.
    EXPECT_EQ(Show(Field(card, "txt_valor_numerico_c")), "\"0\"");
    EXPECT_EQ(Show(Field(card, "txt_tempo_efeitos_temp")), c.seconds);
    // The background and the banner come from the rarity, which is Comum in each of these rows, so
    // they don't vary with the kind.
    EXPECT_EQ(Show(Field(card, "spr_background")), "[228, 229]");
    EXPECT_EQ(Show(Field(card, "spr_bandeira_raridade")), "[196, 197]");
    EXPECT_EQ(Show(Field(card, "spr_boca_cima")), c.upperJaw);
    EXPECT_EQ(Show(Field(card, "spr_boca_baixo")), c.lowerJaw);
    EXPECT_EQ(Show(Field(card, "spr_icon_bandeira")), c.icon);
    EXPECT_EQ(Show(Field(card, "spr_moldura")), "[272, 273]");
    EXPECT_EQ(Jaw(card), c.jaw);
    EXPECT_EQ(Show(Field(card, "c_titulo")), c.colour);
    EXPECT_EQ(Show(Field(card, "c_texto")), c.colour);
    EXPECT_EQ(Show(Field(card, "spr_ilustracao")), c.illustration);
    // The row's own fields, the player, and the caller's depth.
    EXPECT_EQ(Show(Field(card, "nome")), "\"Carta " + std::to_string(i) + "\"");
    EXPECT_EQ(Show(Field(card, "tipo_de_carta")), Show(QJRValue(c.kind)));
    EXPECT_EQ(Show(Field(card, "player_n")), "2");
    // 0 until a wrapper places the card: the offer sets 2 and the hand sets 1.
    EXPECT_EQ(Show(Field(card, "onde_esta_essa_carta")), "0");
    EXPECT_EQ(Field(card, "depth").asReal(), kCallerDepth);
    // The four link ids are kept whatever the kind, even for -1, which reads none of the linked
    // rows.
    EXPECT_EQ(Show(Field(card, "arma_id")) + Show(Field(card, "item_id")) +
                  Show(Field(card, "modificador_id")) + Show(Field(card, "efeito_temp_id")),
              "\"AR001\"\"IT001\"\"MO001\"\"ET001\"");
  }
}

// The rarity texts compare whole: case and accents count.
TEST_F(CardTest, TheRarityChoosesBackgroundAndBanner) {
  // Of these, Lendário alone changes the background, while Épico and Raro change just the banner.
  // A text that matches no rarity, such as raro or Lendario, raises no error and gets the look of
  // Comum.
  const struct {
    const char* rarity;
    const char* background;
    const char* banner;
  } cases[] = {{"Lendário", "[230, 231]", "[200, 201]"}, {"Épico", "[228, 229]", "[198, 199]"},
               {"Raro", "[228, 229]", "[202, 203]"},     {"raro", "[228, 229]", "[196, 197]"},
               {"Lendario", "[228, 229]", "[196, 197]"}, {"Comum", "[228, 229]", "[196, 197]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rarity);
    SetCardRow(0, {0, c.rarity, 10, 0.1});
    const QJRValue card = Call("carta_criar_instancia", {0.0, 0.0});
    // The rarity is stored as written, even when it matched nothing and the default look was used.
    EXPECT_EQ(Show(Field(card, "class_raridade")), "\"" + std::string(c.rarity) + "\"");
    EXPECT_EQ(Show(Field(card, "spr_background")), c.background);
    EXPECT_EQ(Show(Field(card, "spr_bandeira_raridade")), c.banner);
    // The kind's jaws and text colour stay the kind's.
    EXPECT_EQ(Show(Field(card, "spr_boca_cima")), "[208, 209]");
    EXPECT_EQ(Show(Field(card, "c_texto")), kLight);
  }
}

TEST_F(CardTest, AnIdAndItsRowNumberMakeEqualCards) {
  SetCardRow(5, {3, "Épico", 35, 0.2});
  const QJRValue byText = Call("carta_criar_instancia", {"CA005", 1.0});
  const QJRValue byNumber = Call("carta_criar_instancia", {5.0, 1.0});
  // The text id is turned into its row number before it is stored, so carta_id is the number 5 and
  // not the text CA005.
  EXPECT_EQ(Show(Field(byText, "carta_id")), "5");
  // Compared through Show, so the type counts as well as the value: a text 5 and a number 5 would
  // differ.
  const char* const fields[] = {"carta_id",
                                "player_n",
                                "nome",
                                "tipo_de_carta",
                                "txt_titulo_id",
                                "txt_texto_id",
                                "txt_valor_numerico_a",
                                "txt_valor_numerico_b",
                                "preco_base",
                                "mult_preco_por_ciclo",
                                "class_raridade",
                                "class",
                                "spr_background",
                                "spr_bandeira_raridade",
                                "spr_ilustracao",
                                "spr_icon_bandeira"};
  for (const char* field : fields)
    EXPECT_EQ(Show(Field(byText, field)), Show(Field(byNumber, field))) << field;
  // Equal cards must still own separate surfaces. carta_draw renders the face into carta_surface,
  // so a shared one would hold whichever face was drawn last.
  EXPECT_NE(Field(byText, "carta_surface").asReal(), Field(byNumber, "carta_surface").asReal());
}

// The wrappers place the new card: last in the player's offer at location 2,
// or in the player's hand at location 1, the hand ordered at once.
TEST_F(CardTest, TheWrappersPlaceTheCardInTheOfferOrTheHand) {
  // The kind 8 card is made second in both places. The offer keeps the order of creation, while
  // the hand moves it ahead of kind 5.
  SetCardRow(1, {5, "Comum", 10, 0.1});
  SetCardRow(2, {8, "Comum", 10, 0.1});
  Call("carta_criar_para_oferta_planejamento", {1.0, 3.0});
  const QJRValue offered = Call("carta_criar_para_oferta_planejamento", {2.0, 3.0});
  EXPECT_EQ(Ids(Offer(3)), "[1, 2]");
  // The wrapper returns the card it placed, so a caller can go on with it without searching the
  // offer.
  EXPECT_EQ(Show(Offer(3)[1]), Show(offered));
  EXPECT_EQ(Field(offered, "onde_esta_essa_carta").asReal(), 2);
  Call("carta_criar_para_mao", {1.0, 3.0});
  const QJRValue held = Call("carta_criar_para_mao", {2.0, 3.0});
  EXPECT_EQ(Ids(Hand(3)), "[2, 1]") << "the special card first";
  EXPECT_EQ(Field(held, "onde_esta_essa_carta").asReal(), 1);
  // Filling the hand leaves the same player's offer as it was, order included.
  EXPECT_EQ(Ids(Offer(3)), "[1, 2]");
}

// floor(base + base * turn * multiplier), read anew at each call.
TEST_F(CardTest, ThePriceGrowsWithTheTurnAndRoundsDown) {
  // A base of 10 with 0.15 at turn 3 is 10 + 4.5 = 14.5, so 14. Rounding goes down and not toward
  // zero: -35 with 0.1 at turn 3 is -35 - 10.5 = -45.5, so -46.
  const struct {
    double base, multiplier, turn, price;
  } cases[] = {{10, 0.1, 0, 10},   {10, 0.1, 3, 13}, {10, 0.1, 10, 20}, {10, 0.15, 3, 14},
               {-2.5, 0.1, 0, -3}, {25, 0.1, 3, 32}, {35, 0.1, 3, 45},  {-35, 0.1, 3, -46}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " x " + std::to_string(c.multiplier) + " turn " +
                 std::to_string(c.turn));
    SetCardRow(0, {0, "Comum", c.base, c.multiplier});
    const QJRValue card = Call("carta_criar_instancia", {0.0, 0.0});
    // Set after the card exists, so a price worked out once at creation would fail here.
    game_world::SetGlobal("linha_do_tempo_turno_atual", c.turn);
    EXPECT_EQ(Method(card, "requer_mana").asReal(), c.price);
  }
}

// The need follows the kind and not the linked row: kind 1 reads the same AR001 as kind 0 but
// needs no weapon slot, and the temporary effects, kinds 4 and 7, need no slot either.
TEST_F(CardTest, OnlyTheKindsThatTakeABackpackSlotNeedOne) {
  // weapon, item, good modifier, bad modifier.
  const struct {
    double kind;
    // Four answers joined as digits, so 0010 means one good modifier slot and nothing else.
    const char* needs;
  } cases[] = {{0, "1000"}, {1, "0000"}, {2, "0100"}, {3, "0010"}, {4, "0000"},
               {5, "0000"}, {6, "0001"}, {7, "0000"}, {8, "0000"}, {-1, "0000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    SetCardRow(0, {c.kind, "Comum", 10, 0.1});
    const QJRValue card = Call("carta_criar_instancia", {0.0, 0.0});
    // The weapon method takes two arguments here and the other three none. The order of the calls
    // matters, since the digits are compared by position.
    std::string needs = Show(Method(card, "requer_slot_arma", {1.0, "Noite"}));
    for (const char* method :
         {"requer_slot_item", "requer_slot_modificadores_bons", "requer_slot_modificadores_ruins"})
      needs += Show(Method(card, method));
    EXPECT_EQ(needs, c.needs);
  }
}

}  // namespace
}  // namespace card_creation_test
