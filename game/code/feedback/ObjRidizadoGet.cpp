// obj_ridizado_get: the feedback form. While it is open the game behind it is
// blurred and paused (in_ridizado_get). Its send routine, enviar_feedback,
// saves the ring's frames as PNG files, packs them with the record into one
// archive and posts it once the archive is written (the zip's own save event
// says so); a reply with the success marker deletes the archive and closes
// the form. A reply without it resends, at most kFeedbackMaxResends times in
// a row; a failed transfer, or a send that starts no archive's save (no
// frame ring), shows the error line. Escape always closes. The Draw GUI is
// in ObjRidizadoGetDraw.cpp.
#include <cmath>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/system/CodeValues.h"
#include "game/code/textfield/TextField.h"

using namespace game_code;
using namespace feedback_form;

namespace {

constexpr double kGetFont = 1;
constexpr double kGetBlurRadius = 20;
constexpr int kGetIdLength = 40;
constexpr char kGetIdAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr double kGetDsMap = 1;

QJBuiltin s_getWindowGetCursor("window_get_cursor");
QJBuiltin s_getWindowSetCursor("window_set_cursor");
QJBuiltin s_getLayerCreate("layer_create");
QJBuiltin s_getLayerDestroy("layer_destroy");
QJBuiltin s_getLayerSetFx("layer_set_fx");
QJBuiltin s_getLayerGetFx("layer_get_fx");
QJBuiltin s_getFxCreate("fx_create");
QJBuiltin s_getFxSingleLayer("fx_set_single_layer");
QJBuiltin s_getFxSetParameter("fx_set_parameter");
QJBuiltin s_getGuiWidth("display_get_gui_width");
QJBuiltin s_getGuiHeight("display_get_gui_height");
QJBuiltin s_getIniOpen("ini_open");
QJBuiltin s_getIniRead("ini_read_string");
QJBuiltin s_getIniClose("ini_close");
QJBuiltin s_getVariableSet("variable_instance_set");
QJBuiltin s_getInstanceDestroy("instance_destroy");
QJBuiltin s_getInstanceNumber("instance_number");
QJBuiltin s_getInstanceFind("instance_find");
QJBuiltin s_getKeyboardStatus("keyboard_virtual_status");
QJBuiltin s_getKeyboardShow("keyboard_virtual_show");
QJBuiltin s_getKeyboardHide("keyboard_virtual_hide");
QJBuiltin s_getGameSpeed("game_get_speed");
QJBuiltin s_getAlarmSet("alarm_set");
QJBuiltin s_getZipCreate("zip_create");
QJBuiltin s_getZipAddFile("zip_add_file");
QJBuiltin s_getZipSave("zip_save");
QJBuiltin s_getSurfaceSave("surface_save");
// This game reads pixels only through built-ins (this surface_save among
// them): headless, frames nobody reads need not be drawn.
[[maybe_unused]] const bool s_readsOnlyThroughBuiltins = (Code_NoteReadsOnlyThroughBuiltins(), true);
QJBuiltin s_getSurfaceExists("surface_exists");
QJBuiltin s_getFilenameName("filename_name");
QJBuiltin s_getFileDelete("file_delete");
QJBuiltin s_getBufferCreate("buffer_create");
QJBuiltin s_getBufferLoadExt("buffer_load_ext");
QJBuiltin s_getBufferSize("buffer_get_size");
QJBuiltin s_getBufferDelete("buffer_delete");
QJBuiltin s_getBase64("buffer_base64_encode");
QJBuiltin s_getMapCreate("ds_map_create");
QJBuiltin s_getMapAdd("ds_map_add");
QJBuiltin s_getMapFind("ds_map_find_value");
QJBuiltin s_getMapDestroy("ds_map_destroy");
QJBuiltin s_getMapExists("ds_exists");
QJBuiltin s_getHttpRequest("http_request");
QJBuiltinVariable s_getDepth("depth");
QJBuiltinVariable s_getAsyncLoad("async_load");

QJMemberName s_getInRidizado("in_ridizado_get");
QJMemberName s_getMobile("is_mobile_device");
QJMemberName s_getStringRandom("string_random");
QJMemberName s_getLerpDeltaTime("lerp_delta_time");
QJMemberName s_getErrorNet("error_net_conexao");
QJMemberName s_getCreateSingle("input_text_create_singleline_ext");
QJMemberName s_getCreateMulti("input_text_create_multiline_ext");
QJMemberName s_getSetText("input_text_set_text");
QJMemberName s_getSetEnabled("input_text_set_enabled");
QJMemberName s_getTitulo("titulo");

QJRValue GetVar(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void GetSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

// Where zip_save put the archive: an asynchronous save outside a buffer
// group writes into the save area's "default" folder, so the upload reads
// and deletes it there.
QJRValue GetArchiveWritten(CInstance* self, CInstance* other) {
  return StringValue(std::string(kFeedbackArchiveFolder) + Text(self, other, GetVar(self, kFileZip)));
}

void GetArm(CInstance* self, CInstance* other, double steps) {
  QJRValue zero(0.0), after(steps);
  Call(s_getAlarmSet, self, other, {&zero, &after});
}

// The field as Create makes it: a single-line one for e-mail, Discord and
// name, remembered from the user file; the message field empty.
struct GetField {
  QJMemberName* instance;
  QJMemberName* text;
  const char* key;  // in "user"; null for the message
  double dx, dy, width, maxLength;
  const char* titulo;
};
GetField s_getFields[] = {
    {&kInstEmail, &kTextoEmail, "email", -1060, -380, 1020, 100, "Email:"},
    {&kInstDiscord, &kTextoDiscord, "discord", 70, -380, 1020, 50, "Discord:"},
    {&kInstNome, &kTextoNome, "nome", -1060, -185, 2150, 40, "Seu nome:"},
    {&kInstFeedback, &kTextoFeedback, nullptr, -1060, -5, 2150, 1000, "Escreva seu feedback aqui:"},
};
constexpr double kGetMessageHeight = 400;

QJRValue GetMakeField(CInstance* self, CInstance* other, const GetField& field, double cx, double cy) {
  QJRValue x(cx + field.dx), y(cy + field.dy), width(field.width), font(kGetFont), colour(kWhite), alpha(1.0),
      length(field.maxLength), left(0.0), selection(true), fit(0.0);
  if (field.key != nullptr) {
    QJRValue middle(1.0);
    return CallGlobal(self, other, s_getCreateSingle,
                      {&x, &y, &width, &font, &colour, &alpha, &length, &left, &middle, &selection, &fit});
  }
  QJRValue height(kGetMessageHeight), none(-1.0), top(0.0);
  return CallGlobal(self, other, s_getCreateMulti,
                    {&x, &y, &width, &height, &font, &colour, &alpha, &width, &length, &none, &none, &left,
                     &top, &selection, &fit});
}

void GetCreateFields(CInstance* self, CInstance* other, double cx, double cy) {
  QJRValue file(kFeedbackUserFile), section("user"), empty("");
  Call(s_getIniOpen, self, other, {&file});
  for (const GetField& field : s_getFields) {
    QJRValue text("");
    if (field.key != nullptr) {
      QJRValue key(field.key);
      text = Call(s_getIniRead, self, other, {&section, &key, &empty});
    }
    GetSet(self, *field.text, text);
    QJRValue instance = GetMakeField(self, other, field, cx, cy);
    GetSet(self, *field.instance, instance);
    QJRValue name("titulo"), titulo(field.titulo);
    Call(s_getVariableSet, self, other, {&instance, &name, &titulo});
    CallGlobal(self, other, s_getSetText, {&instance, &text});
  }
  if (!Global(s_getMobile).asBool()) {
    QJRValue message = GetVar(self, kInstFeedback), on(true);
    CallGlobal(self, other, s_getSetEnabled, {&message, &on});
  }
  Call(s_getIniClose, self, other);
}

void GetCreateBlur(CInstance* self, CInstance* other) {
  QJRValue depth(s_getDepth.Get(self).asReal() - 1);
  QJRValue layer = Call(s_getLayerCreate, self, other, {&depth});
  GetSet(self, kLayerBlur, layer);
  QJRValue name("_filter_large_blur");
  QJRValue fx = Call(s_getFxCreate, self, other, {&name});
  QJRValue single(false), parameter("g_Radius"), radius(kGetBlurRadius);
  Call(s_getFxSingleLayer, self, other, {&fx, &single});
  Call(s_getFxSetParameter, self, other, {&fx, &parameter, &radius});
  Call(s_getLayerSetFx, self, other, {&layer, &fx});
}

// Saves the ring's frames oldest first (count_frame goes once round, back
// where it was) and starts the archive's save. A slot whose surface is gone
// leaves its file out, so the archive's save fails and the form says so.
// The frames and the record are named relative to the working directory:
// the archive's sources are read by the asynchronous loader, which finds a
// relative name's save-area copy but not a working_directory path's.
void GetPackRing(CInstance* self, CInstance* other, CInstance* ring) {
  QJRValue zip = Call(s_getZipCreate, self, other);
  QJRValue record(kFeedbackRecordEntry), recordPath(kFeedbackUserFile);
  Call(s_getZipAddFile, self, other, {&zip, &record, &recordPath});
  const int frames = static_cast<int>(QJMemberGet(AsObject(ring), kRingMaxFrames.Id()).asReal());
  const QJRValue surfaces = QJMemberGet(AsObject(ring), kRingSurfaces.Id());
  for (int k = 0; k < frames; ++k) {
    const int slot = static_cast<int>(QJMemberGet(AsObject(ring), kRingCount.Id()).asReal());
    QJRValue path = StringValue(std::string(kFeedbackPrintsFolder) + "Screen_" + std::to_string(k) + ".png");
    if (slot >= 0 && slot < Length(surfaces)) {
      QJRValue surface(surfaces.pRefArray->m_Array[slot]);
      if (Call(s_getSurfaceExists, self, other, {&surface}).asBool())
        Call(s_getSurfaceSave, self, other, {&surface, &path});
    }
    QJRValue entry = StringValue("gif_" + std::to_string(k + 1) + ".png");
    Call(s_getZipAddFile, self, other, {&zip, &entry, &path});
    QJMemberSet(AsObject(ring), kRingCount.Id(), QJRValue(slot + 1 >= frames ? 0.0 : double(slot + 1)));
  }
  QJRValue target = GetVar(self, kFileZip);
  const QJRValue save = Call(s_getZipSave, self, other, {&zip, &target});
  GetSet(self, kZipSave, save);
  if (save.asReal() >= 0) GetSet(self, kZipStatus, QJRValue(kZipPending));
}

// enviar_feedback, bound to the form.
RValue& GetEnviarFeedback(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  QJStackFrame frame("obj_ridizado_get enviar_feedback", 1);
  GetSet(self, kEnviando, QJRValue(true));
  // Failed until an archive's save starts: with no frame ring, or a save
  // that could not start, no save event would ever come.
  GetSet(self, kZipStatus, QJRValue(-1.0));
  QJRValue ringObject(FeedbackRingObject(self, other));
  const int rings = Call(s_getInstanceNumber, self, other, {&ringObject}).asInt32();
  for (int i = 0; i < rings; ++i) {
    QJRValue n(static_cast<double>(i));
    const QJRValue id = Call(s_getInstanceFind, self, other, {&ringObject, &n});
    if (CInstance* ring = text_field::FieldInstance(self, other, id)) GetPackRing(self, other, ring);
  }
  if (GetVar(self, kZipStatus).asReal() != kZipPending) GetSet(self, kErroHttp, QJRValue(true));
  frame.Line(3);
  QJRValue zero(0.0);
  GetArm(self, other, 20 + Call(s_getGameSpeed, self, other, {&zero}).asReal() / 2);
  return ReturnUndefined(result);
}

void GetSend(CInstance* self, CInstance* other) {
  QJRValue method = GetVar(self, kEnviarFeedback), ignored;
  QJKZL_CallMethod(self, other, ignored, 0, &method, nullptr);
}

// The request of Alarm 0: the archive's Base64 in the body of a form post.
void GetPost(CInstance* self, CInstance* other, const FeedbackUpload& upload) {
  QJRValue path = GetArchiveWritten(self, other), zipName = GetVar(self, kFileZip);
  const std::string name = Text(self, other, Call(s_getFilenameName, self, other, {&zipName}));
  QJRValue headers = Call(s_getMapCreate, self, other);
  const std::pair<const char*, std::string> lines[] = {{"Host", upload.host},
                                                       {"User-Agent", "davivevada"},
                                                       {"Content-Type", "application/x-www-form-urlencoded"},
                                                       {"Accept", "*/*"}};
  for (const auto& [key, value] : lines) {
    QJRValue header(key), text = StringValue(value);
    Call(s_getMapAdd, self, other, {&headers, &header, &text});
  }
  QJRValue one(1.0), grow(1.0);
  QJRValue buffer = Call(s_getBufferCreate, self, other, {&one, &grow, &one});
  QJRValue zero(0.0);
  Call(s_getBufferLoadExt, self, other, {&buffer, &path, &zero});
  QJRValue size = Call(s_getBufferSize, self, other, {&buffer});
  const QJRValue base64 = Call(s_getBase64, self, other, {&buffer, &zero, &size});
  QJRValue url = StringValue(upload.url), method("POST");
  QJRValue body = StringValue(FeedbackUploadBody(upload.token, name, Text(self, other, base64)));
  GetSet(self, kRequest, Call(s_getHttpRequest, self, other, {&url, &method, &headers, &body}));
  Call(s_getBufferDelete, self, other, {&buffer});
  Call(s_getMapDestroy, self, other, {&headers});
  DebugLine(self, other,
            "Quibb [" + Text(self, other, GetVar(self, kFeedbackId)) + "] sendo enviado para: " + upload.url);
}

QJRValue GetLoaded(CInstance* self, CInstance* other, const char* key) {
  QJRValue map = s_getAsyncLoad.Get(self), name(key);
  return Call(s_getMapFind, self, other, {&map, &name});
}

double GetLoadedReal(CInstance* self, CInstance* other, const char* key) {
  const QJRValue value = GetLoaded(self, other, key);
  return value.Kind() == VALUE_REAL || value.Kind() == VALUE_INT32 || value.Kind() == VALUE_INT64 ||
                 value.Kind() == VALUE_BOOL
             ? value.asReal()
             : -1;
}

void GetDestroyEveryField(CInstance* self, CInstance* other) {
  QJRValue fields(static_cast<double>(text_field::kFieldObject));
  Call(s_getInstanceDestroy, self, other, {&fields});
}

}  // namespace

void kzl_Object_obj_ridizado_get_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Create_0", 1);
  SetGlobal(s_getInRidizado, QJRValue(true));
  frame.Line(2);
  GetSet(self, kCursorPrevious, Call(s_getWindowGetCursor, self, other));
  QJRValue arrow(0.0);
  Call(s_getWindowSetCursor, self, other, {&arrow});
  frame.Line(3);
  GetSet(self, kTipo, QJRValue(0.0));
  QJRValue alphabet(kGetIdAlphabet), length(static_cast<double>(kGetIdLength));
  const QJRValue id = CallGlobal(self, other, s_getStringRandom, {&alphabet, &length});
  GetSet(self, kFeedbackId, id);
  GetSet(self, kFileZip, StringValue("feedback_" + Text(self, other, id) + ".zip"));
  frame.Line(4);
  GetSet(self, kEnviando, QJRValue(false));
  GetSet(self, kRequest, QJRValue(-1.0));
  GetSet(self, kErroHttp, QJRValue(false));
  GetSet(self, kShowTeclado, QJRValue(false));
  GetSet(self, kTecladoYOffset, QJRValue(0.0));
  GetSet(self, kZipSave, QJRValue(-1.0));
  GetSet(self, kZipStatus, QJRValue(kZipPending));
  GetSet(self, kResends, QJRValue(0.0));
  frame.Line(5);
  GetCreateBlur(self, other);
  frame.Line(6);
  const double cx = Call(s_getGuiWidth, self, other).asReal() / 2;
  const double cy = Call(s_getGuiHeight, self, other).asReal() / 2;
  DebugLine(self, other, "_x_meio: " + Text(self, other, QJRValue(cx)));
  DebugLine(self, other, "_y_meio: " + Text(self, other, QJRValue(cy)));
  frame.Line(7);
  GetCreateFields(self, other, cx, cy);
  frame.Line(10);
  QJRValue sender;
  QJSetScriptRef(&sender, GetEnviarFeedback, AsObject(self));
  GetSet(self, kEnviarFeedback, sender);
}

void kzl_Object_obj_ridizado_get_Destroy_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Destroy_0", 1);
  if (Call(s_getKeyboardStatus, self, other).asBool()) Call(s_getKeyboardHide, self, other);
  QJRValue cursor = GetVar(self, kCursorPrevious);
  Call(s_getWindowSetCursor, self, other, {&cursor});
  SetGlobal(s_getInRidizado, QJRValue(false));
  frame.Line(4);
  QJRValue layer = GetVar(self, kLayerBlur);
  QJRValue fx = Call(s_getLayerGetFx, self, other, {&layer});
  if (!Equal(fx, QJRValue(-1.0))) {
    QJRValue parameter("g_Radius"), none(0.0);
    Call(s_getFxSetParameter, self, other, {&fx, &parameter, &none});
  }
  GetDestroyEveryField(self, other);
  Call(s_getLayerDestroy, self, other, {&layer});
}

// On a mobile device: the form follows the focused field up out of the
// on-screen keyboard's way, and the keyboard follows the focus.
void kzl_Object_obj_ridizado_get_Step_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Step_0", 1);
  if (!Global(s_getMobile).asBool()) return;
  bool shown = false;
  double target = 0;
  QJRValue fields(static_cast<double>(text_field::kFieldObject));
  const int count = Call(s_getInstanceNumber, self, other, {&fields}).asInt32();
  for (int i = 0; i < count; ++i) {
    QJRValue n(static_cast<double>(i));
    CInstance* field =
        text_field::FieldInstance(self, other, Call(s_getInstanceFind, self, other, {&fields, &n}));
    if (field == nullptr || !QJMemberGet(AsObject(field), text_field::kEnabled.Id()).asBool()) continue;
    shown = true;
    target = QJMemberGet(AsObject(field), text_field::kTecladoYOffset.Id()).asReal();
  }
  GetSet(self, kShowTeclado, QJRValue(shown));
  QJRValue from = GetVar(self, kTecladoYOffset), to(target), amount(0.25);
  const double eased = CallGlobal(self, other, s_getLerpDeltaTime, {&from, &to, &amount}).asReal();
  GetSet(self, kTecladoYOffset, QJRValue(std::round(eased)));
  const bool keyboard = Call(s_getKeyboardStatus, self, other).asBool();
  if (shown && !keyboard) {
    QJRValue zero(0.0), off(false);
    Call(s_getKeyboardShow, self, other, {&zero, &zero, &zero, &off});
  }
  if (!shown && keyboard) Call(s_getKeyboardHide, self, other);
}

// The upload, once the archive is written; until then it looks again next
// step. A failed archive posts nothing (its event showed the error line).
void kzl_Object_obj_ridizado_get_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Alarm_0", 1);
  const double status = GetVar(self, kZipStatus).asReal();
  if (status == kZipPending) {
    GetArm(self, other, 1);
    return;
  }
  if (status != 0) return;
  const FeedbackUpload upload = FeedbackUploadSettings();
  if (upload.url.empty()) {
    DebugLine(self, other,
              "Quibb [" + Text(self, other, GetVar(self, kFeedbackId)) + "] not sent: " + upload.why);
    GetSet(self, kErroHttp, QJRValue(true));
    return;
  }
  GetPost(self, other, upload);
}

// Async HTTP: every request's result comes here; only the form's own
// finished request counts.
void kzl_Object_obj_ridizado_get_Other_62(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Other_62", 1);
  QJRValue map = s_getAsyncLoad.Get(self), mapType(kGetDsMap);
  if (!Call(s_getMapExists, self, other, {&map, &mapType}).asBool()) return;
  const QJRValue result = GetLoaded(self, other, "result");
  const std::string text = result.Kind() == VALUE_STRING ? Text(self, other, result) : "";
  const int resends = static_cast<int>(GetVar(self, kResends).asReal());
  const FeedbackReply reply = FeedbackReplyOf(
      GetVar(self, kRequest).asReal(), GetLoadedReal(self, other, "id"), GetLoadedReal(self, other, "status"),
      text, CallGlobal(self, other, s_getErrorNet).asBool(), resends);
  if (reply == FeedbackReply::kIgnore) return;
  frame.Line(2);
  DebugLine(self, other, "http_request_save_feedback:");
  DebugLine(self, other, text);
  switch (reply) {
    case FeedbackReply::kClose: {
      QJRValue path = GetArchiveWritten(self, other);
      Call(s_getFileDelete, self, other, {&path});
      Call(s_getInstanceDestroy, self, other);
      return;
    }
    case FeedbackReply::kResend:
      GetSet(self, kErroHttp, QJRValue(true));
      GetSet(self, kResends, QJRValue(double(resends + 1)));
      GetSet(self, kRequest, QJRValue(-1.0));
      GetSend(self, other);
      return;
    default:
      GetSet(self, kErroHttp, QJRValue(true));
      return;
  }
}

// Async Save/Load: the archive's own save says whether it was written.
void kzl_Object_obj_ridizado_get_Other_72(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_Other_72", 1);
  const double save = GetVar(self, kZipSave).asReal();
  if (save < 0 || GetLoadedReal(self, other, "id") != save) return;
  const double status = GetLoadedReal(self, other, "status");
  GetSet(self, kZipStatus, QJRValue(status == 0 ? 0.0 : -1.0));
  if (status != 0) GetSet(self, kErroHttp, QJRValue(true));
}

void kzl_Object_obj_ridizado_get_KeyPress_27(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_get_KeyPress_27", 1);
  Call(s_getInstanceDestroy, self, other);
}
