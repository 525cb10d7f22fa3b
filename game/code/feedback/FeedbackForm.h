// What the feedback form, its frame ring and the ways into it share (not a
// script of the game): the upload's settings, the request's body and the
// reply's marker, the form's names, and the look-ups of its objects. The
// pure parts take no runtime, so tests and fuzz targets call them directly.
#pragma once

#include <string>
#include <string_view>

#include "Files/Code/GameCodeApi.h"

namespace game_code {

// The environment variables of the upload: the endpoint's address (https
// only, e.g. "https://example.org/") and the access token the endpoint
// checks. Neither has a default; the token is never logged.
inline constexpr char kFeedbackEndpointVariable[] = "RUNNER_FEEDBACK_ENDPOINT";
inline constexpr char kFeedbackTokenVariable[] = "RUNNER_FEEDBACK_TOKEN";

inline constexpr char kFeedbackUploadPath[] = "REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php";
inline constexpr char kFeedbackSuccessMarker[] = "[_][__SUCESSO__][_]";
inline constexpr char kFeedbackUserFile[] = "feedback_user.ini";
inline constexpr char kFeedbackRecordEntry[] = "feedback_dados.txt";
inline constexpr char kFeedbackPrintsFolder[] = "FEEEDBACKS_PRINTS/";
inline constexpr char kFeedbackArchiveFolder[] = "default/";
// Resends after replies without the marker, in a row; then the error stays.
inline constexpr int kFeedbackMaxResends = 3;

// Where the upload goes, from the settings: empty url when the endpoint or
// the token is missing, or the endpoint is not https (why says which).
struct FeedbackUpload {
  std::string url;   // endpoint + "/" when missing + the upload path
  std::string host;  // the endpoint's host[:port], for the Host header
  std::string token;
  std::string why;  // "" when url is set
};
FeedbackUpload FeedbackUploadOf(const char* endpoint, const char* token);
// The endpoint's address extended by a path (and query), without a token:
// the developer views' requests.
FeedbackUpload FeedbackAddressOf(const char* endpoint, std::string_view path);
FeedbackUpload FeedbackUploadSettings();  // from the environment

// "t=<token>&name=<name>&data=<base64>", each value percent-encoded.
std::string FeedbackUploadBody(std::string_view token, std::string_view name, std::string_view base64);

// What the form does with one Async HTTP event.
enum class FeedbackReply { kIgnore, kClose, kResend, kShowError };
// id and status as the event's map holds them; connectionFailure is
// error_net_conexao's answer; resends the resends made in a row so far. Only
// the form's own request changes anything; a progress report (status 1) never
// does.
FeedbackReply FeedbackReplyOf(double formRequest, double id, double status, std::string_view result,
                              bool connectionFailure, int resends);

// The platform's name for the record's "so:" line; "" for a code no
// platform has.
const char* FeedbackOsName(double code);

// The objects the feedback code addresses by name (their indices are the
// builder's), found once.
double FeedbackFormObject(CInstance* self, CInstance* other);
double FeedbackRingObject(CInstance* self, CInstance* other);
double FeedbackPlanningObject(CInstance* self, CInstance* other);

}  // namespace game_code

// The form's instance variables, shared by its events and its Draw GUI.
namespace feedback_form {
inline QJMemberName kCursorPrevious("cursor_previous");
inline QJMemberName kTipo("tipo_de_feedback");
inline QJMemberName kFeedbackId("feedback_id");
inline QJMemberName kFileZip("file_zip");
inline QJMemberName kEnviando("enviando_feedback");
inline QJMemberName kRequest("http_request_save_feedback");
inline QJMemberName kErroHttp("erro_http");
inline QJMemberName kShowTeclado("show_teclado");
inline QJMemberName kTecladoYOffset("teclado_y_offset");
inline QJMemberName kLayerBlur("layer_blur");
inline QJMemberName kTextoEmail("texto_email");
inline QJMemberName kTextoDiscord("texto_discord");
inline QJMemberName kTextoNome("texto_nome");
inline QJMemberName kTextoFeedback("texto_feedback");
inline QJMemberName kInstEmail("inst_texto_email");
inline QJMemberName kInstDiscord("inst_texto_discord");
inline QJMemberName kInstNome("inst_texto_nome");
inline QJMemberName kInstFeedback("inst_texto_feedback");
inline QJMemberName kEnviarFeedback("enviar_feedback");
// Ours: the id of the archive's zip_save (-1 before the first), its outcome
// (-2 while it runs, else the event's status), and the resends in a row.
inline QJMemberName kZipSave("zip_save_feedback");
inline QJMemberName kZipStatus("zip_status_feedback");
inline QJMemberName kResends("reenvios_feedback");
inline constexpr double kZipPending = -2;
// The ring's variables as the form reads them.
inline QJMemberName kRingSurfaces("array_surfaces");
inline QJMemberName kRingMaxFrames("max_frames");
inline QJMemberName kRingCount("count_frame");
inline QJMemberName kRingFps("get_fps");
inline QJMemberName kRingFpsReal("get_fps_real");
inline constexpr double kWhite = 16777215;
}  // namespace feedback_form
