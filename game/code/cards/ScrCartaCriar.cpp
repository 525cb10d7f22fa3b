// scr_carta_criar: cards made from rows of the card table. carta_criar_instancia
// creates and fills one card (its row's fields, the class labels and value
// texts its kind shows, then its look); the two wrappers place the new card
// in a player's planning offer or hand. The file-level script binds the
// three functions to their global names.
#include <iterator>

#include "Files/Code/GameCodeApi.h"
#include "game/code/cards/Cards.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;

namespace {

// The duration getter answers microseconds; the card shows seconds.
constexpr double kCriarMicroseconds = 1000000;

QJBuiltin s_criarStringDigits("string_digits");
QJBuiltin s_criarReal("real");
QJBuiltin s_criarString("string");
QJBuiltin s_criarCreateDepth("instance_create_depth");

QJMemberName s_criarDepth("depth");
QJMemberName s_criarPlayer("player_n");
QJMemberName s_criarCartaId("carta_id");
QJMemberName s_criarTipo("tipo_de_carta");
QJMemberName s_criarClass("class");
QJMemberName s_criarArma("arma_id");
QJMemberName s_criarItem("item_id");
QJMemberName s_criarModificador("modificador_id");
QJMemberName s_criarEfeito("efeito_temp_id");
QJMemberName s_criarValorA("txt_valor_numerico_a");
QJMemberName s_criarValorB("txt_valor_numerico_b");
QJMemberName s_criarTempo("txt_tempo_efeitos_temp");
QJMemberName s_criarOnde("onde_esta_essa_carta");
QJMemberName s_criarConfigurar("configurar_carta");
QJMemberName s_criarChangeText("atributo_get_alteracao_valor_em_string");

// The row's fields, in the order they are written: field, getter.
struct CriarRowField {
  QJMemberName field;
  QJMemberName getter;
};
// The loop in carta_criar_instancia writes these from top to bottom. The type, the four link ids
// and the rarity are read back from the card by SetClasses, SetValueTexts or configurar_carta, so
// those rows cannot be dropped. One more plain field of the row needs just a line here.
CriarRowField s_criarRowFields[] = {
    {QJMemberName("nome"), QJMemberName("conteudo_cartas_get_nome")},
    {QJMemberName("tipo_de_carta"), QJMemberName("conteudo_cartas_get_tipo")},
    {QJMemberName("txt_titulo_id"), QJMemberName("conteudo_cartas_get_titulo_id")},
    {QJMemberName("txt_texto_id"), QJMemberName("conteudo_cartas_get_texto_id")},
    {QJMemberName("preco_base"), QJMemberName("conteudo_cartas_get_preco_base")},
    {QJMemberName("mult_preco_por_ciclo"), QJMemberName("conteudo_cartas_get_mult_preco_por_ciclo")},
    {QJMemberName("arma_id"), QJMemberName("conteudo_cartas_get_arma_id")},
    {QJMemberName("item_id"), QJMemberName("conteudo_cartas_get_item_id")},
    {QJMemberName("modificador_id"), QJMemberName("conteudo_cartas_get_modificador_id")},
    {QJMemberName("efeito_temp_id"), QJMemberName("conteudo_cartas_get_efeito_temporario_id")},
    {QJMemberName("class_raridade"), QJMemberName("conteudo_cartas_get_class_raridade")},
};

QJMemberName s_criarArmaClass("conteudo_armas_get_class");
QJMemberName s_criarItemClass("conteudo_itens_get_class");
QJMemberName s_criarItemValor("conteudo_itens_get_valor_da_melhoria");
QJMemberName s_criarItemAtributo("conteudo_itens_get_atributo_melhorado");
QJMemberName s_criarModValorA("conteudo_modificadores_get_efeito_valor_numerico_a");
QJMemberName s_criarModTextoA("conteudo_modificadores_get_efeito_valor_string_a");
QJMemberName s_criarModValorB("conteudo_modificadores_get_efeito_valor_numerico_b");
QJMemberName s_criarEfeitoRealA("conteudo_efeitos_temp_get_valor_auxiliar_real_a");
QJMemberName s_criarEfeitoTextoA("conteudo_efeitos_temp_get_valor_auxiliar_string_a");
QJMemberName s_criarEfeitoRealB("conteudo_efeitos_temp_get_valor_auxiliar_real_b");
QJMemberName s_criarEfeitoTextoB("conteudo_efeitos_temp_get_valor_auxiliar_string_b");
QJMemberName s_criarEfeitoDuracao("conteudo_efeitos_temp_get_efeito_duracao");

// The content getter `getter` of the id.
QJRValue CriarCell(CInstance* self, CInstance* other, QJMemberName& getter, const QJRValue& id) {
  // id is a const reference; the local copy gives the argument list a non-const value to point at.
  QJRValue argument(id);
  return CallGlobal(self, other, getter, {&argument});
}

// The attribute-change text of (value getter, attribute getter) of the id,
// the value read first.
QJRValue ChangeText(CInstance* self, CInstance* other, QJMemberName& value, QJMemberName& attribute,
                    const QJRValue& id) {
  QJRValue amount = CriarCell(self, other, value, id);
  QJRValue which = CriarCell(self, other, attribute, id);
  return CallGlobal(self, other, s_criarChangeText, {&amount, &which});
}

// A kind equal to none of the numbers gives false, which is how a kind outside 0 to 8 passes
// through SetClasses and SetValueTexts without a write.
bool CriarKindIs(const QJRValue& kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (Equal(kind, QJRValue(double(k)))) return true;
  return false;
}

// The class labels the kind shows: the linked weapon's or item's without
// the rarity, none for the other kinds.
void SetClasses(CInstance* self, CInstance* other, const QJRValue& card, const QJRValue& kind) {
  // The flag leaves the rarity out because DrawClasses puts class_raridade in front of this array
  // on its own; a rarity in the array as well would show twice on the card.
  QJRValue noRarity(false);
  if (CriarKindIs(kind, {kCardWeapon, kCardWeaponMaxLevel})) {
    QJRValue weapon = CardGet(card, s_criarArma);
    CardSet(card, s_criarClass, CallGlobal(self, other, s_criarArmaClass, {&weapon, &noRarity}));
  } else if (CriarKindIs(kind, {kCardItem})) {
    QJRValue item = CardGet(card, s_criarItem);
    CardSet(card, s_criarClass, CallGlobal(self, other, s_criarItemClass, {&item, &noRarity}));
  } else if (CriarKindIs(kind, {3, 4, 5, 6, 7, 8})) {
    // Writing an empty array lets DrawClasses take the field's length and loop zero times, so the
    // rarity is the one label left. A kind outside 0 to 8 keeps whatever Create put in class.
    CardSet(card, s_criarClass, NewArray(self, other, 0));
  }
}

// The value texts the kind shows; the other kinds keep Create's "0".
void SetValueTexts(CInstance* self, CInstance* other, const QJRValue& card, const QJRValue& kind) {
  // These fields feed the placeholders of carta_draw's body text: value A fills {#} and {#A},
  // value B fills {#B} and the time fills {#T}. An item sets A, a modifier A and B, a temporary
  // effect A, B and the time.
  if (CriarKindIs(kind, {kCardItem})) {
    const QJRValue item = CardGet(card, s_criarItem);
    CardSet(card, s_criarValorA, ChangeText(self, other, s_criarItemValor, s_criarItemAtributo, item));
  } else if (CriarKindIs(kind, {kCardGoodModifier, kCardBadModifier})) {
    const QJRValue modifier = CardGet(card, s_criarModificador);
    CardSet(card, s_criarValorA, ChangeText(self, other, s_criarModValorA, s_criarModTextoA, modifier));
    // A modifier's second value is read without an attribute to go with it, so string() writes it
    // as a bare number, while its first value goes through the attribute's change text.
    QJRValue second = CriarCell(self, other, s_criarModValorB, modifier);
    CardSet(card, s_criarValorB, Call(s_criarString, self, other, {&second}));
  } else if (CriarKindIs(kind, {kCardGoodEvent, kCardBadEvent})) {
    const QJRValue effect = CardGet(card, s_criarEfeito);
    CardSet(card, s_criarValorA, ChangeText(self, other, s_criarEfeitoRealA, s_criarEfeitoTextoA, effect));
    CardSet(card, s_criarValorB, ChangeText(self, other, s_criarEfeitoRealB, s_criarEfeitoTextoB, effect));
    // The quotient is stored as a number, not as text: a duration of 2500000 becomes 2.5.
    CardSet(card, s_criarTempo, CriarCell(self, other, s_criarEfeitoDuracao, effect) / kCriarMicroseconds);
  }
}

// The card of carta_criar_instancia, placed at `where` by the wrapper.
QJRValue CreateAt(CInstance* self, CInstance* other, int argc, RValue** args, double where) {
  // The wrapper's own arguments go through unchanged, so argument 0 must be the id and argument 1
  // the player. The place is written after the card is complete and before the wrapper adds it to
  // a list. A card made by carta_criar_instancia directly gets no place from this code.
  QJRValue card;
  kzl_Script_carta_criar_instancia(self, other, card, argc, args);
  CardSet(card, s_criarOnde, QJRValue(where));
  return card;
}

struct CriarDeclaration {
  QJMemberName name;
  PFUNC_QJC function;
};
// The file-level script binds exactly these rows; a new function of this script needs a row here
// to get its global name.
CriarDeclaration s_criarDeclarations[] = {
    {QJMemberName("carta_criar_para_mao"), kzl_Script_carta_criar_para_mao},
    {QJMemberName("carta_criar_para_oferta_planejamento"), kzl_Script_carta_criar_para_oferta_planejamento},
    {QJMemberName("carta_criar_instancia"), kzl_Script_carta_criar_instancia},
};

}  // namespace

// carta_criar_instancia(id, player): "CA005" and 5 name the same row. Nothing
// is checked here: the getters answer for the id as they answer.
RValue& kzl_Script_carta_criar_instancia(CInstance* self, CInstance* other, RValue& result, int argc,
                                         RValue** args) {
  QJStackFrame frame("kzl_Script_carta_criar_instancia", 1);
  QJRValue id(QJArgument(argc, args, 0));
  const QJRValue player(QJArgument(argc, args, 1));
  // Text ids are cut down to their digits and read as a number: "CA005" gives "005", then 5. The
  // digits are joined wherever they stand, so "CA1B2" would give 12. The text must hold at least
  // one digit. A numeric id skips this step.
  if (id.Kind() == VALUE_STRING) {
    QJRValue digits = Call(s_criarStringDigits, self, other, {&id});
    id = Call(s_criarReal, self, other, {&digits});
  }
  frame.Line(2);
  // The position (0, 0) is a placeholder, since carta_draw is told where to draw on every call.
  // The depth is the calling instance's, so self must have one. instance_create_depth runs the
  // Create event before it returns, so Create's defaults are in place and the writes below replace
  // them.
  QJRValue x(0.0), y(0.0), object(kCardObject);
  QJRValue depth = QJMemberGet(AsObject(self), s_criarDepth.Id());
  const QJRValue card = Call(s_criarCreateDepth, self, other, {&x, &y, &depth, &object});
  frame.Line(3);
  CardSet(card, s_criarPlayer, player);
  // The id stored is the converted one, so a card asked for as "CA005" holds the number 5.
  CardSet(card, s_criarCartaId, id);
  for (CriarRowField& field : s_criarRowFields)
    CardSet(card, field.field, CriarCell(self, other, field.getter, id));
  frame.Line(4);
  // The kind comes from the field the loop has just written, as do the link ids that the next two
  // calls read; neither call may move above the loop.
  const QJRValue kind = CardGet(card, s_criarTipo);
  SetClasses(self, other, card, kind);
  frame.Line(5);
  SetValueTexts(self, other, card, kind);
  frame.Line(6);
  // The look comes last because it reads the kind, the rarity and the link ids written above. It
  // also sets y_boca_atual to y_boca_max, 560 for a weapon card, so a new card starts with its
  // mouth open.
  CardCall(self, other, card, s_criarConfigurar);
  return Return(result, card);
}

RValue& kzl_Script_carta_criar_para_oferta_planejamento(CInstance* self, CInstance* other, RValue& result,
                                                        int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_carta_criar_para_oferta_planejamento", 1);
  // The list function's answer is dropped and the caller gets the new card. The player is read
  // from argument 1 again for the list, the same value the card holds in player_n.
  QJRValue card = CreateAt(self, other, argc, args, kCardOffered);
  QJRValue player(QJArgument(argc, args, 1));
  QJRValue ignored;
  RValue* arguments[] = {&card, &player};
  kzl_Script_cartas_ofertadas_no_planejamento_add_inst(self, other, ignored, 2, arguments);
  return Return(result, card);
}

RValue& kzl_Script_carta_criar_para_mao(CInstance* self, CInstance* other, RValue& result, int argc,
                                        RValue** args) {
  QJStackFrame frame("kzl_Script_carta_criar_para_mao", 1);
  QJRValue card = CreateAt(self, other, argc, args, kCardInHand);
  // The order flag left undefined: the hand orders itself.
  QJRValue player(QJArgument(argc, args, 1)), order;
  QJRValue ignored;
  RValue* arguments[] = {&card, &player, &order};
  kzl_Script_cartas_em_maos_add_inst(self, other, ignored, 3, arguments);
  return Return(result, card);
}

RValue& kzl_GlobalScript_scr_carta_criar(CInstance* self, CInstance*, RValue& result, int, RValue**) {
  QJStackFrame frame("kzl_GlobalScript_scr_carta_criar", 1);
  // Each name is bound to its native function, so the global names work once this script has run;
  // result is handed back untouched.
  for (CriarDeclaration& declaration : s_criarDeclarations)
    BindGlobalFunction(self, declaration.name, declaration.function);
  return result;
}
