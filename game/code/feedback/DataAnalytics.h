// What the match analytics' files share (not a script of the game): the
// globals of scr_data_analytics, the markers' variables, and the objects
// the log and the replay stand on.
#pragma once

#include "Files/Code/GameCodeApi.h"

namespace data_analytics {

inline QJMemberName kPartidaDados("da_partida_dados");
inline QJMemberName kPartidaStep("da_partida_step");
inline QJMemberName kAutoplay("da_autoplay");
inline QJMemberName kAutoplaySpeed("da_autoplay_speed");
inline QJMemberName kPlayerStep("da_player_step");
inline QJMemberName kPlayerLastStep("da_player_last_step");
inline QJMemberName kViewArrayDados("da_view_array_dados");

// The view's request and the markers' variables.
inline QJMemberName kViewRequest("http_data_analytics_view");
inline QJMemberName kTipo("tipo");
inline QJMemberName kMeuStep("meu_step");
inline QJMemberName kPlayerKltId("player_klt_id");
inline QJMemberName kPlayerWin("player_win");
inline QJMemberName kInstAnterior("inst_anterior");
inline QJMemberName kUltimoNoPlayer("sou_o_ultimo_no_player");
inline QJMemberName kUltimoDaPartida("sou_o_ultimo_da_partida");
inline QJMemberName kTimerFim("timer_check_fim_da_partida");
inline QJMemberName kSpriteMorte("spr_data_analytics_morte");
inline QJMemberName kSpritePlayer("spr_4p_parado_a_p1");

inline constexpr char kPlayerObject[] = "obj_player_peleja";
inline constexpr char kEnemyObject[] = "obj_inimigo";
inline constexpr char kMarkerObject[] = "obj_data_analytics_view_auxiliar";
inline constexpr char kDeathEvent[] = "morte";
inline constexpr char kStepPosition[] = "ZarvPos";

}  // namespace data_analytics

// The script functions of scr_data_analytics in its other files, bound by
// its file-level script.
RValue& kzl_Script_data_analytics_new_step_partida(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_data_analytics_new_event(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_data_analytics_save_new_partida(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_data_analytics_partida_upload(CInstance*, CInstance*, RValue&, int, RValue**);
RValue& kzl_Script_data_analytics_create_view_partida(CInstance*, CInstance*, RValue&, int, RValue**);
