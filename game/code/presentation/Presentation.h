// The presentation scripts other folders call directly: the sprite variants
// of the texture sizes and the periods of the day, the outlines, the camera
// and the localised texts. The game
// calls them through the global names their file-level scripts bind; code in
// C++ may call these declarations instead.
#pragma once

#include <string_view>

#include "Files/Code/CompiledCode.h"

#define PRESENTATION_SCRIPT(name) \
  RValue& name(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args)

// scr_draws_com_texture_size
PRESENTATION_SCRIPT(kzl_Script_texture_size_get_sprites);
PRESENTATION_SCRIPT(kzl_Script_texture_size_init);
PRESENTATION_SCRIPT(kzl_Script_texture_size_set_sprite);
PRESENTATION_SCRIPT(kzl_Script_texture_size_update);
PRESENTATION_SCRIPT(kzl_Script_texture_size_layer_assets_controller);

// scr_draws_peleja
PRESENTATION_SCRIPT(kzl_Script_sprite_peleja_create);
PRESENTATION_SCRIPT(kzl_Script_sprite_peleja_init);
PRESENTATION_SCRIPT(kzl_Script_sprite_peleja_set_sprite);
PRESENTATION_SCRIPT(kzl_Script_sprite_peleja_update);
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_peleja);
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_peleja_init);

// scr_efeito_outline
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_ext_with_outline);
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_with_outline);
PRESENTATION_SCRIPT(kzl_Script_draw_self_with_outline);
PRESENTATION_SCRIPT(kzl_Script_draw_text_stretched_with_outline);
PRESENTATION_SCRIPT(kzl_Script_draw_text_ext_transformed_with_outline);

// scr_efeito_outline_selecionado
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_ext_selected);
PRESENTATION_SCRIPT(kzl_Script_draw_sprite_selected);
PRESENTATION_SCRIPT(kzl_Script_draw_self_selected);
PRESENTATION_SCRIPT(kzl_Script_draw_text_ext_transformed_selected);

// The three draw-state scripts of their own names.
PRESENTATION_SCRIPT(kzl_Script_draw_enable_alphablend);
PRESENTATION_SCRIPT(kzl_Script_draw_set_alpha_test_ref_value);
PRESENTATION_SCRIPT(kzl_Script_draw_set_alpha_test);

// scr_camera
PRESENTATION_SCRIPT(kzl_Script_pseudo_cutscene_create_step);
PRESENTATION_SCRIPT(kzl_Script_pseudo_cutscene_create_step_path);
PRESENTATION_SCRIPT(kzl_Script_pseudo_cutscene_init);
PRESENTATION_SCRIPT(kzl_Script_pseudo_cutscene_start);
PRESENTATION_SCRIPT(kzl_Script_camera_set_responsividade_de_tela);
PRESENTATION_SCRIPT(kzl_Script_camera_update);
PRESENTATION_SCRIPT(kzl_Script_set_resolucao);
PRESENTATION_SCRIPT(kzl_Script_zoom_camera);
PRESENTATION_SCRIPT(kzl_Script_CalcularGradiente);
PRESENTATION_SCRIPT(kzl_Script_CalcularGradienteMetodo2);
PRESENTATION_SCRIPT(kzl_Script_CalcularGradienteMetodo1);
PRESENTATION_SCRIPT(kzl_Script_angle_180);

// scr_localizacao
PRESENTATION_SCRIPT(kzl_Script_localizacao_get_csv);
PRESENTATION_SCRIPT(kzl_Script_txt);
PRESENTATION_SCRIPT(kzl_Script_localizacao_create_ds_map);
PRESENTATION_SCRIPT(kzl_Script_localizacao_set_idioma);
PRESENTATION_SCRIPT(kzl_Script_draw_text_stretched);

// The period of the day now ("Dia", "Noite", "Planejamento", "Acampamento"):
// the timeline's (world/ScrLinhaDoTempo.cpp), which every sprite set asks.
PRESENTATION_SCRIPT(kzl_Script_linha_do_tempo_get_periodo_do_dia_agora);

namespace game_code {

// A sprite name without one final size suffix: "_1k", "_2k", "_1K" or
// "_2K" (case-sensitive, exactly these four), as both variant schemes cut it.
inline std::string_view WithoutSizeSuffix(std::string_view name) {
  for (std::string_view suffix : {"_1k", "_2k", "_1K", "_2K"})
    if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  return name;
}

}  // namespace game_code
