// The equipment tables' getters as the game's design lists them: the global
// name, the table, the column read and what is done with the cell. Written
// out here rather than taken from the code's own lists, so a column slipped
// in the code (16 for 17) fails the tests that walk this list: the fixture
// test of every getter and the bundle test over the real tables.
#pragma once

namespace equipment_getters {

// Lists, as compile-time data, what each equipment getter should read and how its cell should be
// turned into an answer. The helper functions fill in the parts that are fixed for one table, and
// the tests walk kGetters, call each name and work out the expected answer from its entry. A plain
// getter answers the cell itself, a sprite getter a pair of asset numbers, a battle sprite getter
// that pair twice, a function getter whatever the lookup returns for the cell, and a class getter
// the joined lists.
enum class Kind { kPlain, kSprites, kBattleSprite, kFunction, kClasses };

// An aggregate filled by position, so a new or moved field means changing the four helpers and the
// two class entries written out in full. The last two fields have meaning for one kind each:
// lookup is nullptr unless the kind is kFunction, and lists holds zeros unless it is kClasses.
// Check the kind before reading them, since a zero there is an unfilled slot and not column 0.
struct Getter {
  const char* name;
  const char* table;  // the table's global variable
  const char* file;   // its content file under game/data/content/, without ".json"
  int column;         // the cell; a class getter's rarity column
  Kind kind;
  const char* lookup;  // function getters: the lookup's global name
  int lists[4];        // class getters: material, essence, affection, entity
};

// The lookup follows from the kind: column 23 with kFunction gets "arma_get_funcao", while column
// 25 with kSprites gets nullptr. The lists are left at zero, so a class getter cannot be made
// through this helper and is written as a full entry instead.
constexpr Getter Armas(const char* name, int column, Kind kind = Kind::kPlain) {
  return {
      name, "conteudo_armas", "ARMAS", column, kind, kind == Kind::kFunction ? "arma_get_funcao" : nullptr,
      {}};
}
// Takes no kind, because each card getter listed answers its cell unchanged.
constexpr Getter Cartas(const char* name, int column) {
  return {name, "conteudo_cartas", "CARTAS", column, Kind::kPlain, nullptr, {}};
}
// Works as Armas does, with the items' own lookup: column 16 with kFunction names
// "item_get_funcao", and a call without a kind gives a plain getter.
constexpr Getter Itens(const char* name, int column, Kind kind = Kind::kPlain) {
  return {
      name, "conteudo_itens", "ITENS", column, kind, kind == Kind::kFunction ? "item_get_funcao" : nullptr,
      {}};
}
// The modifiers' form of the same helper. It has no class entry beside it, only a plain getter for
// the rarity in column 11.
constexpr Getter Modificadores(const char* name, int column, Kind kind = Kind::kPlain) {
  return {name,
          "conteudo_modificadores",
          "MODIFICADORES",
          column,
          kind,
          kind == Kind::kFunction ? "modificador_get_funcao" : nullptr,
          {}};
}

// Inline, so the source files that include this header share one array. Each table's entries
// follow the column order, and a class getter repeats the column of the plain rarity getter before
// it (17 for weapons, 11 for items) because it can put that cell in front of its lists. The
// highest column used is 27 for weapons, 11 for cards, 19 for items and 17 for modifiers; an entry
// beyond these also needs a wider fixture table in the test that walks the list.
inline constexpr Getter kGetters[] = {
    Armas("conteudo_armas_get_nome", 1),
    Armas("conteudo_armas_get_is_nivel_max", 2),
    Armas("conteudo_armas_get_nivel_max_original_id", 3),
    Armas("conteudo_armas_get_atributos_dano", 4),
    Armas("conteudo_armas_get_atributos_recarga", 5),
    Armas("conteudo_armas_get_atributos_projeteis", 6),
    Armas("conteudo_armas_get_atributos_velocidade_projeteis", 7),
    Armas("conteudo_armas_get_atributos_area", 8),
    Armas("conteudo_armas_get_atributos_duracao", 9),
    Armas("conteudo_armas_get_atributos_critico", 10),
    Armas("conteudo_armas_get_desbloqueio_inicial", 11),
    Armas("conteudo_armas_get_desbloqueio_mini_chefe", 12),
    Armas("conteudo_armas_get_desbloqueio_mini_chefe_id", 13),
    Armas("conteudo_armas_get_desbloqueio_cartomante", 14),
    Armas("conteudo_armas_get_desbloqueio_comp_quebravel", 15),
    Armas("conteudo_armas_get_desbloqueio_manha", 16),
    Armas("conteudo_armas_get_class_raridade", 17),
    {"conteudo_armas_get_class", "conteudo_armas", "ARMAS", 17, Kind::kClasses, nullptr, {18, 19, 20, 21}},
    Armas("conteudo_armas_get_relacao_carta_id", 22),
    Armas("conteudo_armas_get_funcao_ataque", 23, Kind::kFunction),
    Armas("conteudo_armas_get_funcao_dano_projetil", 24, Kind::kFunction),
    Armas("conteudo_armas_get_sprite_carta", 25, Kind::kSprites),
    Armas("conteudo_armas_get_sprite_planejamento", 26, Kind::kSprites),
    Armas("conteudo_armas_get_sprite_ataque", 27, Kind::kBattleSprite),

    Cartas("conteudo_cartas_get_id", 0),
    Cartas("conteudo_cartas_get_nome", 1),
    Cartas("conteudo_cartas_get_tipo", 2),
    Cartas("conteudo_cartas_get_titulo_id", 3),
    Cartas("conteudo_cartas_get_texto_id", 4),
    Cartas("conteudo_cartas_get_preco_base", 5),
    Cartas("conteudo_cartas_get_mult_preco_por_ciclo", 6),
    Cartas("conteudo_cartas_get_class_raridade", 7),
    Cartas("conteudo_cartas_get_arma_id", 8),
    Cartas("conteudo_cartas_get_item_id", 9),
    Cartas("conteudo_cartas_get_modificador_id", 10),
    Cartas("conteudo_cartas_get_efeito_temporario_id", 11),

    Itens("conteudo_itens_get_id", 0),
    Itens("conteudo_itens_get_nome", 1),
    Itens("conteudo_itens_get_atributo_melhorado", 2),
    Itens("conteudo_itens_get_valor_da_melhoria", 3),
    Itens("conteudo_itens_get_desbloqueio_inicial", 4),
    Itens("conteudo_itens_get_desbloqueio_mini_chefe", 5),
    Itens("conteudo_itens_get_desbloqueio_mini_chefe_id", 6),
    Itens("conteudo_itens_get_desbloqueio_cartomante", 7),
    Itens("conteudo_itens_get_desbloqueio_comp_quebravel", 8),
    Itens("conteudo_itens_get_desbloqueio_manha", 9),
    Itens("conteudo_itens_get_relacao_carta_id", 10),
    Itens("conteudo_itens_get_class_raridade", 11),
    {"conteudo_itens_get_class", "conteudo_itens", "ITENS", 11, Kind::kClasses, nullptr, {12, 13, 14, 15}},
    Itens("conteudo_itens_get_funcao_ligar", 16, Kind::kFunction),
    Itens("conteudo_itens_get_funcao_desligar", 17, Kind::kFunction),
    Itens("conteudo_itens_get_sprite_planejamento", 18, Kind::kSprites),
    Itens("conteudo_itens_get_sprite_carta", 19, Kind::kSprites),

    Modificadores("conteudo_modificadores_get_id", 0),
    Modificadores("conteudo_modificadores_get_nome", 1),
    Modificadores("conteudo_modificadores_get_descricao_id", 2),
    Modificadores("conteudo_modificadores_get_efeito_tipo", 3),
    Modificadores("conteudo_modificadores_get_efeito_valor_numerico_a", 4),
    Modificadores("conteudo_modificadores_get_efeito_valor_numerico_b", 5),
    Modificadores("conteudo_modificadores_get_efeito_valor_numerico_c", 6),
    Modificadores("conteudo_modificadores_get_efeito_valor_string_a", 7),
    Modificadores("conteudo_modificadores_get_efeito_valor_string_b", 8),
    Modificadores("conteudo_modificadores_get_efeito_valor_string_c", 9),
    Modificadores("conteudo_modificadores_get_relacao_carta_id", 10),
    Modificadores("conteudo_modificadores_get_class_raridade", 11),
    Modificadores("conteudo_modificadores_get_funcao_inicial", 12, Kind::kFunction),
    Modificadores("conteudo_modificadores_get_funcao_update", 13, Kind::kFunction),
    Modificadores("conteudo_modificadores_get_funcao_troca_turno", 14, Kind::kFunction),
    Modificadores("conteudo_modificadores_get_funcao_final", 15, Kind::kFunction),
    Modificadores("conteudo_modificadores_get_sprite_carta", 16, Kind::kSprites),
    Modificadores("conteudo_modificadores_get_sprite_para_planejamento", 17, Kind::kSprites),
};

}  // namespace equipment_getters
