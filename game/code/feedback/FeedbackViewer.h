// What the developers' feedback viewer shares between its files (not a
// script of the game): the endpoint's paths, the status token's setting,
// the checks on reply-supplied names, the status cycle and body, and the
// viewer's variables. The pure parts take no runtime, so tests and fuzz
// targets call them directly.
#pragma once

#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

inline constexpr char kFeedbackListPath[] = "REZeDIDa/Quorimba/RidizAdo/GetAllFeedbacks.php";
inline constexpr char kFeedbackStatusPath[] = "REZeDIDa/Quorimba/RidizAdo/UpdateStatusFeedback.php";
// The access token the status change carries (32 letters and digits at the
// studio); no default, never logged.
inline constexpr char kFeedbackStatusTokenVariable[] = "RUNNER_FEEDBACK_STATUS_TOKEN";

// An id the reply gives may name a download file: 1 to 64 of [A-Za-z0-9_-].
bool FeedbackIdUsable(std::string_view id);
// "scheme://authority" of an absolute address, "" when it has none.
std::string FeedbackOrigin(std::string_view url);
// A zip address the viewer fetches: on the endpoint's own origin.
bool FeedbackZipUsable(std::string_view zip, std::string_view endpoint);
// novo -> descartado -> validado -> novo; any other status stays.
std::string FeedbackStatusNext(std::string_view status);
// "id=<id>&status=<status>&t=<token>", each value percent-encoded.
std::string FeedbackStatusBody(std::string_view id, std::string_view status, std::string_view token);

}  // namespace game_code

// The viewer's instance variables and an entry's elements.
namespace feedback_viewer {
inline QJMemberName kDownloading("downloading");
inline QJMemberName kListRequest("http_id_get_feedbacks");
inline QJMemberName kEntries("dados_feedbacks");
inline QJMemberName kFrameImg("frame_img");
inline QJMemberName kMaxFrames("max_frames");
inline QJMemberName kYScroll("y_scroll");
inline QJMemberName kYScrollMax("y_scroll_max");
inline QJMemberName kIsScroll("is_scroll");
inline QJMemberName kIsScrollPlayer("is_scroll_player");
inline QJMemberName kFiltroBug("filtro_bug");
inline QJMemberName kFiltroComentario("filtro_comentario");
inline QJMemberName kFiltroNovo("filtro_status_novo");
inline QJMemberName kFiltroDescartado("filtro_status_descartado");
inline QJMemberName kFiltroValidado("filtro_status_validado");
// Ours: whether the list's reply was read or its request failed; until
// then no result completes the downloads.
inline QJMemberName kListDone("lista_lida");

inline constexpr int kEntryId = 4, kEntryStatus = 5, kEntryTipo = 10, kEntryZip = 11, kEntryRequest = 12,
                     kEntryFrames = 13, kEntrySize = 14;
// Element 12 once the zip is in, or once its download failed.
inline constexpr double kZipArrived = -1, kZipFailed = -2;
inline constexpr double kListTop = 150;
}  // namespace feedback_viewer
