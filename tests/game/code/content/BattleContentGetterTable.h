// The battle, character and healer content getters as the tests expect them:
// every getter's global name, the column it reads and what it makes of the
// cell, table by table. The fixture test and the bundle test both walk it.
#pragma once

#include <vector>

namespace battle_content {

// Expectation data that drives table-by-table checks: a test loops over Tables(), then over each
// table's getters, and works out the answer it should get from the getter's column and kind. The
// kind picks the conversion, and for function cells the conversion also needs the lookup name held
// by the owning table. The prefix and the width let a test build ids and whole rows of its own
// without reading real content. The list is built once, on the first call, and is read-only
// afterwards, so tests share it with no order between them.
enum class Kind {
  // Covers strings, numbers and arrays alike. An array cell comes back as the table's own array,
  // not as a copy of it.
  kPlain,            // the cell as stored
  // The getter computes with the cell, so a fixture must put a number in such a column: 2.5
  // becomes 2500000.
  kDuration,         // the cell (seconds) times 1000000
  // The cell is a sprite's base name, and the size variants are found by the called function, not
  // by the getter.
  kSpriteVariants,   // texture_size_get_sprites(cell)
  // The answer is an array of two entries, the day's at index 0 and then the night's, and the
  // getter hands over both.
  kBattleSprite,     // sprite_peleja_create(cell)
  // Entry 0 is taken whatever the getter's name says: the noite_planejamento getters read columns
  // of their own, 45 and 46, but still answer with the day entry of that cell.
  kBattleSpriteDay,  // sprite_peleja_create(cell)[0]
  // The name is looked up exactly as stored, with no size suffix tried: if only name_1k and
  // name_2k exist, the answer is -1.
  kAsset,            // asset_get_index(cell)
  // A name the lookup does not know gives undefined, not an error. A table with a getter of this
  // kind must have its lookup set, because the expected text is built from that pointer.
  kFunction,         // the table's lookup(cell)
};

// One row of expectations. It does not know its table, so whoever walks the list has to keep the
// Table at hand for the prefix, the width and the lookup.
struct Getter {
  // Used as it stands to call the global function, so it must match the bound name letter for
  // letter.
  const char* name;
  // Zero-based, and it must stay below the owning table's width, or the fixture's rows would have
  // no such cell. Column 0 is the content id in all five tables.
  int column;
  Kind kind;
};

// One content table with its getters. The pointers refer to string literals, so they stay valid
// for the whole run and nobody frees them.
struct Table {
  // Also the first part of the fixture's cell markers, which keeps the markers of two tables apart
  // even at the same row and column.
  const char* global;  // the table's global variable
  const char* file;    // the manifest's content file, game/data/content/<file>.json
  // Followed by the row number padded to three digits: ET and row 3 give ET003.
  const char* prefix;  // of the content ids
  // May be larger than the number of getters: the enemies have 28 cells a row but 24 getters, as
  // columns 23 to 26 have none here. A fixture fills those cells too, so that column 27 sits at
  // its real index.
  int width;           // cells a row
  // Null for a table without function getters, as with the breakable props and the playable
  // characters.
  const char* lookup;  // the function lookup of the table's function getters
  // Go by each entry's column, not by its position here: in the enemies' list the entry after
  // column 22 reads column 27.
  std::vector<Getter> getters;
};

// Being inline with a static inside, the function gives every source file that includes the header
// the same single list.
inline const std::vector<Table>& Tables() {
  // Adding or removing a getter here also changes the total that the fixture test checks: 9 + 8 +
  // 18 + 24 + 47 = 106. A new table needs its getter script run in that test's SetUp as well, or
  // its getters would not be bound there.
  static const std::vector<Table> tables = {
      {"conteudo_coletaveis",
       "COLETAVEIS",
       "CO",
       9,
       "coletaveis_get_funcao",
       {{"conteudo_coletaveis_get_id", 0, Kind::kPlain},
        {"conteudo_coletaveis_get_nome", 1, Kind::kPlain},
        {"conteudo_coletaveis_get_tipo", 2, Kind::kPlain},
        {"conteudo_coletaveis_get_is_destaque", 3, Kind::kPlain},
        {"conteudo_coletaveis_get_valor_real", 4, Kind::kPlain},
        {"conteudo_coletaveis_get_valor_string", 5, Kind::kPlain},
        {"conteudo_coletaveis_get_raridade", 6, Kind::kPlain},
        {"conteudo_coletaveis_get_funcao_coleta", 7, Kind::kFunction},
        {"conteudo_coletaveis_get_sprite_peleja", 8, Kind::kBattleSprite}}},
      {"conteudo_comp_quebraveis",
       "COMP_QUEBRAVEIS",
       "CQ",
       8,
       nullptr,
       {{"conteudo_comp_quebraveis_get_id", 0, Kind::kPlain},
        {"conteudo_comp_quebraveis_get_nome", 1, Kind::kPlain},
        {"conteudo_comp_quebraveis_get_mapas", 2, Kind::kPlain},
        {"conteudo_comp_quebraveis_get_raridade", 3, Kind::kPlain},
        {"conteudo_comp_quebraveis_get_raridade_dos_drops", 4, Kind::kPlain},
        {"conteudo_comp_quebraveis_get_sprite_fechado", 5, Kind::kBattleSprite},
        {"conteudo_comp_quebraveis_get_sprite_abrindo", 6, Kind::kBattleSprite},
        {"conteudo_comp_quebraveis_get_sprite_aberto", 7, Kind::kBattleSprite}}},
      {"conteudo_efeitos_temp",
       "EFEITOS_TEMP",
       "ET",
       18,
       "efeito_temp_get_funcao",
       {{"conteudo_efeitos_temp_get_id", 0, Kind::kPlain},
        {"conteudo_efeitos_temp_get_nome", 1, Kind::kPlain},
        {"conteudo_efeitos_temp_get_descricao_id", 2, Kind::kPlain},
        {"conteudo_efeitos_temp_get_relacao_carta_id", 3, Kind::kPlain},
        {"conteudo_efeitos_temp_get_class_raridade", 4, Kind::kPlain},
        {"conteudo_efeitos_temp_get_efeito_tipo", 5, Kind::kPlain},
        {"conteudo_efeitos_temp_get_efeito_duracao", 6, Kind::kDuration},
        {"conteudo_efeitos_temp_get_valor_auxiliar_real_a", 7, Kind::kPlain},
        {"conteudo_efeitos_temp_get_valor_auxiliar_real_b", 8, Kind::kPlain},
        {"conteudo_efeitos_temp_get_valor_auxiliar_real_c", 9, Kind::kPlain},
        {"conteudo_efeitos_temp_get_valor_auxiliar_string_a", 10, Kind::kPlain},
        {"conteudo_efeitos_temp_get_valor_auxiliar_string_b", 11, Kind::kPlain},
        {"conteudo_efeitos_temp_get_valor_auxiliar_string_c", 12, Kind::kPlain},
        {"conteudo_efeitos_temp_get_funcao_inicial", 13, Kind::kFunction},
        {"conteudo_efeitos_temp_get_funcao_update", 14, Kind::kFunction},
        {"conteudo_efeitos_temp_get_funcao_final", 15, Kind::kFunction},
        {"conteudo_efeitos_temp_get_sprite_carta", 16, Kind::kSpriteVariants},
        {"conteudo_efeitos_temp_get_sprite_icone_hud", 17, Kind::kSpriteVariants}}},
      {"conteudo_inimigos",
       "INIMIGOS",
       "IN",
       28,
       "inimigo_get_funcao_comportamento",
       {{"conteudo_inimigos_get_id", 0, Kind::kPlain},
        {"conteudo_inimigos_get_nome", 1, Kind::kPlain},
        {"conteudo_inimigos_get_wiki_id_descricao", 2, Kind::kPlain},
        {"conteudo_inimigos_get_tipo", 3, Kind::kPlain},
        {"conteudo_inimigos_get_mapas", 4, Kind::kPlain},
        {"conteudo_inimigos_get_dias", 5, Kind::kPlain},
        {"conteudo_inimigos_get_corpo_a_corpo", 6, Kind::kPlain},
        {"conteudo_inimigos_get_longa_distancia", 7, Kind::kPlain},
        {"conteudo_inimigos_get_drop_categoria", 8, Kind::kPlain},
        {"conteudo_inimigos_get_drop_chance", 9, Kind::kPlain},
        {"conteudo_inimigos_get_vida_max", 10, Kind::kPlain},
        {"conteudo_inimigos_get_velocidade_movimento", 11, Kind::kPlain},
        {"conteudo_inimigos_get_dano_por_segundo_melee", 12, Kind::kPlain},
        {"conteudo_inimigos_get_dano_por_projetil", 13, Kind::kPlain},
        {"conteudo_inimigos_get_recarga", 14, Kind::kPlain},
        {"conteudo_inimigos_get_atributo_n_projeteis", 15, Kind::kPlain},
        {"conteudo_inimigos_get_atributo_velocidade_projeteis", 16, Kind::kPlain},
        {"conteudo_inimigos_get_atributo_duracao_ataque", 17, Kind::kPlain},
        {"conteudo_inimigos_get_funcao_comportamento", 18, Kind::kFunction},
        {"conteudo_inimigos_get_spr_parado_dia", 19, Kind::kAsset},
        {"conteudo_inimigos_get_spr_andando_dia", 20, Kind::kAsset},
        {"conteudo_inimigos_get_spr_ataque_dia", 21, Kind::kAsset},
        {"conteudo_inimigos_get_spr_projetil_dia", 22, Kind::kAsset},
        {"conteudo_inimigos_get_array_frequencia_por_turno", 27, Kind::kPlain}}},
      {"conteudo_personagens_jogaveis",
       "PERSONAGENS_JOGAVEIS",
       "PE",
       47,
       nullptr,
       {{"conteudo_personagens_jogaveis_get_id", 0, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_nome", 1, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_vida", 2, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_cura", 3, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_velocidade_movimento", 4, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_armadura", 5, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_recarga_ataque", 6, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_dano", 7, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_numero_projeteis", 8, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_velocidade_projeteis", 9, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_area_ataque", 10, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_duracao_armas", 11, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_frequencia_criticos", 12, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_area_coleta", 13, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_dia_ganho_pontos_de_bencao", 14, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_vida", 15, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_cura", 16, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_velocidade_movimento", 17, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_armadura", 18, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_recarga_ataque", 19, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_dano", 20, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_numero_projeteis", 21, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_velocidade_projeteis", 22, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_area_ataque", 23, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_duracao_armas", 24, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_frequencia_criticos", 25, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_area_coleta", 26, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_atributo_noite_ganho_pontos_de_bencao", 27, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_dados_benzedeira", 28, Kind::kPlain},
        {"conteudo_personagens_jogaveis_get_spr_dia_parado", 29, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_dia_andando", 30, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_dia_correndo", 31, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_dia_mask_dano", 32, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_dia_mask_movimento", 33, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_noite_parado", 34, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_noite_andando", 35, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_noite_correndo", 36, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_noite_mask_dano", 37, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_noite_mask_movimento", 38, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_acamp_parado", 39, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_acamp_andando", 40, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_acamp_correndo", 41, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_acamp_mask_movimento", 42, Kind::kBattleSprite},
        {"conteudo_personagens_jogaveis_get_spr_dia_planejamento_avatar", 43, Kind::kBattleSpriteDay},
        {"conteudo_personagens_jogaveis_get_spr_dia_planejamento_identifica_slot", 44,
         Kind::kBattleSpriteDay},
        {"conteudo_personagens_jogaveis_get_spr_noite_planejamento_avatar", 45, Kind::kBattleSpriteDay},
        {"conteudo_personagens_jogaveis_get_spr_noite_planejamento_identifica_slot", 46,
         Kind::kBattleSpriteDay}}},
  };
  // The reference stays good until the program ends, so callers may keep pointers to the tables
  // and getters in it.
  return tables;
}

}  // namespace battle_content
