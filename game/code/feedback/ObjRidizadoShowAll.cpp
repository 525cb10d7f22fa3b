// obj_ridizado_show_all: the developers' feedback viewer. Create asks the
// endpoint for the list of feedbacks; the Async HTTP event reads the list
// (an ini text, one section a feedback), downloads each feedback's zip into
// "feedbacks/" and unpacks it into the entry's folder; once the list is read
// and every zip is in or failed, Alarm 0 loads every entry's frames as
// sprites. The wheel scrolls the list. The Draw GUI is in
// ObjRidizadoShowAllDraw.cpp.
//
// Reply-supplied names stay where they belong: an id outside
// [A-Za-z0-9_-]{1,64} or a zip address off the endpoint's origin skips its
// entry. A failed download counts as arrived, and nothing before the list's
// own reply (its progress reports, other objects' results) completes it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "Files/Instance/Instance.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/feedback/FeedbackViewer.h"
#include "game/code/system/CodeValues.h"

using namespace game_code;
using namespace feedback_viewer;

namespace {

// Runs the viewer as a small state machine held in kDownloading: 1 while the list and the zips are
// coming in, 2 while the alarm is pending, 0 once the sprites are loaded and the list can be
// drawn. Create starts the list request, or goes straight to 2 when none can be made. The Async
// event handles a list reply first, then a zip result, then tests whether anything is still
// outstanding. An entry's request slot doubles as its state: a request id while waiting, a
// negative marker afterwards. Its position in kEntries names its unzip folder, so positions must
// not shift before Alarm 0 has run.
constexpr double kShowAllDsMap = 1;
constexpr double kShowAllAlarmSteps = 10;
constexpr double kShowAllWheel = 10, kShowAllWheelShift = 20;
constexpr double kShowAllKeyShift = 16;
constexpr char kShowAllNone[] = "_noone_";
constexpr char kShowAllEnd[] = "_FIM_";
// The order is part of the entry layout: each text is stored at its key's index, and the Draw code
// reads by the same numbers (5 is the status, 10 the tipo). The kEntry constants must follow any
// change here. The twelve texts are followed by the request at 12 and the frames array at 13.
const char* const kShowAllKeys[] = {"id_klemt", "versao",  "horario", "level", "id_feedback", "status",
                                    "email",    "discord", "nome",    "msg",   "tipo",        "zip"};

QJBuiltin s_showAllHttpGet("http_get");
QJBuiltin s_showAllHttpGetFile("http_get_file");
QJBuiltin s_showAllWindowSetCursor("window_set_cursor");
QJBuiltin s_showAllMapExists("ds_exists");
QJBuiltin s_showAllMapFind("ds_map_find_value");
QJBuiltin s_showAllJsonEncode("json_encode");
QJBuiltin s_showAllIniFromString("ini_open_from_string");
QJBuiltin s_showAllIniRead("ini_read_string");
QJBuiltin s_showAllIniClose("ini_close");
QJBuiltin s_showAllZipUnzip("zip_unzip");
QJBuiltin s_showAllArrayPush("array_push");
QJBuiltin s_showAllArraySet("array_set");
QJBuiltin s_showAllSpriteAdd("sprite_add");
QJBuiltin s_showAllAlarmSet("alarm_set");
QJBuiltin s_showAllKeyboardCheck("keyboard_check");
QJBuiltin s_showAllInstanceNumber("instance_number");
QJBuiltin s_showAllInstanceFind("instance_find");
QJBuiltinVariable s_showAllAsyncLoad("async_load");

QJMemberName s_showAllErrorNet("error_net_conexao");

QJRValue ShowAllGet(CInstance* self, QJMemberName& name) { return QJMemberGet(AsObject(self), name.Id()); }
void ShowAllSet(CInstance* self, QJMemberName& name, const QJRValue& value) {
  QJMemberSet(AsObject(self), name.Id(), value);
}

void ShowAllArm(CInstance* self, CInstance* other) {
  QJRValue zero(0.0), steps(kShowAllAlarmSteps);
  Call(s_showAllAlarmSet, self, other, {&zero, &steps});
}

// The frames of a feedback, as the frame ring keeps them; no ring, none.
double ShowAllMaxFrames(CInstance* self, CInstance* other) {
  QJRValue ring(FeedbackRingObject(self, other));
  if (ring.asReal() < 0 || Call(s_showAllInstanceNumber, self, other, {&ring}).asReal() < 1) {
    DebugLine(self, other, "feedback viewer: no frame ring, no previews");
    return 0;
  }
  QJRValue first(0.0);
  CInstance* instance = CInstance::Find(Call(s_showAllInstanceFind, self, other, {&ring, &first}).asInt32());
  if (instance == nullptr) return 0;
  const QJRValue frames = QJMemberGet(AsObject(instance), feedback_form::kRingMaxFrames.Id());
  // The member may be undefined or hold another kind of value, so anything but a number counts as
  // 0 frames, and Alarm 0 then loads no sprites.
  const int kind = frames.Kind();
  return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 ? frames.asReal() : 0;
}

QJRValue ShowAllFind(CInstance* self, CInstance* other, QJRValue& map, const char* key) {
  QJRValue name(key);
  return Call(s_showAllMapFind, self, other, {&map, &name});
}

// Turns each five-character token into one newline, copying the text between tokens unchanged.
// With "a[|n|]b" the token is found at 1, "a" is copied, the search resumes at 6 and the tail "b"
// is appended, giving "a\nb".
std::string ShowAllLineBreaks(const std::string& text) {
  static constexpr std::string_view kToken = "[|n|]";
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, from)) {
    out.append(text, from, at - from);
    out += '\n';
    from = at + kToken.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Reads the list's sections from "0" on, to the first without "id_klemt"
// (or holding "_FIM_"), and starts each usable entry's download.
void ShowAllReadList(CInstance* self, CInstance* other, QJRValue& reply) {
  const std::string endpoint = FeedbackAddressOf(std::getenv(kFeedbackEndpointVariable), "").url;
  QJRValue entries = ShowAllGet(self, kEntries);
  // Every read below uses this one open ini. The loop ends only through the break on the end
  // marker, so the close after it is always reached; a new early return would have to close the
  // ini too.
  Call(s_showAllIniFromString, self, other, {&reply});
  for (int n = 0;; ++n) {
    QJRValue section = StringValue(std::to_string(n)), key(kShowAllKeys[0]), end(kShowAllEnd),
             none(kShowAllNone);
    // The end marker is also the default value, so a missing section and an explicit marker stop
    // the loop alike. The numbering must have no gaps: with sections 0, 1 and 3, the reading stops
    // at 2 and section 3 is not seen.
    if (Text(self, other, Call(s_showAllIniRead, self, other, {&section, &key, &end})) == kShowAllEnd) break;
    std::string values[std::size(kShowAllKeys)];
    for (size_t k = 0; k < std::size(kShowAllKeys); ++k) {
      QJRValue name(kShowAllKeys[k]);
      values[k] =
          ShowAllLineBreaks(Text(self, other, Call(s_showAllIniRead, self, other, {&section, &name, &none})));
    }
    // This has to come before the request, because the id becomes part of the local file name and
    // the zip text is the address that gets fetched. A missing key arrives here as "_noone_".
    if (!FeedbackIdUsable(values[kEntryId]) || !FeedbackZipUsable(values[kEntryZip], endpoint)) {
      DebugLine(self, other,
                std::string("feedback viewer: section ") + std::to_string(n) +
                    " skipped (its id or zip address is not usable)");
      continue;
    }
    // The position counts accepted entries, not sections. If section 1 of 0, 1, 2 is skipped,
    // section 2 gets position 1, and both its zip and its folder carry that 1.
    const int position = Length(entries);
    QJRValue zip = StringValue(values[kEntryZip]);
    QJRValue file =
        StringValue("feedbacks/feedback_" + std::to_string(position) + "_" + values[kEntryId] + "_.zip");
    QJRValue request = Call(s_showAllHttpGetFile, self, other, {&zip, &file});
    QJRValue entry = NewArray(self, other, 0);
    for (const std::string& value : values) {
      QJRValue text = StringValue(value);
      Call(s_showAllArrayPush, self, other, {&entry, &text});
    }
    QJRValue frames = NewArray(self, other, 0);
    Call(s_showAllArrayPush, self, other, {&entry, &request});
    Call(s_showAllArrayPush, self, other, {&entry, &frames});
    // Nothing is written back to kEntries afterwards, so this push must reach the very array the
    // member holds. The entry goes in complete, with its request id, because the Async event walks
    // the entries right after this function returns.
    Call(s_showAllArrayPush, self, other, {&entries, &entry});
  }
  Call(s_showAllIniClose, self, other);
}

}  // namespace

void kzl_Object_obj_ridizado_show_all_Create_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Create_0", 1);
  ShowAllSet(self, kDownloading, QJRValue(true));
  const FeedbackUpload address = FeedbackAddressOf(std::getenv(kFeedbackEndpointVariable), kFeedbackListPath);
  // A negative request stands for "no list is coming": it is kept when there is no address, and
  // the Async event matches no reply against it.
  QJRValue request(-1.0);
  if (!address.url.empty()) {
    QJRValue url = StringValue(address.url);
    request = Call(s_showAllHttpGet, self, other, {&url});
  }
  ShowAllSet(self, kListRequest, request);
  frame.Line(3);
  ShowAllSet(self, kEntries, NewArray(self, other, 0));
  ShowAllSet(self, kFrameImg, QJRValue(0.0));
  ShowAllSet(self, kMaxFrames, QJRValue(ShowAllMaxFrames(self, other)));
  ShowAllSet(self, kYScroll, QJRValue(kListTop));
  ShowAllSet(self, kYScrollMax, QJRValue(500.0));
  ShowAllSet(self, kIsScroll, QJRValue(false));
  ShowAllSet(self, kIsScrollPlayer, QJRValue(-10.0));
  for (QJMemberName* filter :
       {&kFiltroBug, &kFiltroComentario, &kFiltroNovo, &kFiltroDescartado, &kFiltroValidado})
    ShowAllSet(self, *filter, QJRValue(true));
  // No list can come: the viewer shows an empty one, as after a failed list.
  ShowAllSet(self, kListDone, QJRValue(request.asReal() < 0));
  // Without a request no Async event would ever move the viewer on, so the finishing steps are
  // taken here. Alarm 0 then runs over zero entries and clears the downloading state. An empty
  // reason means that the address was fine but the request itself did not start.
  if (request.asReal() < 0) {
    DebugLine(
        self, other,
        std::string("feedback viewer: ") + (address.why.empty() ? "the list request failed" : address.why));
    ShowAllSet(self, kDownloading, QJRValue(2.0));
    ShowAllArm(self, other);
  }
  frame.Line(4);
  QJRValue cursor(0.0);
  Call(s_showAllWindowSetCursor, self, other, {&cursor});
}

void kzl_Object_obj_ridizado_show_all_Other_62(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Other_62", 1);
  QJRValue map = s_showAllAsyncLoad.Get(self), mapType(kShowAllDsMap);
  if (!Call(s_showAllMapExists, self, other, {&map, &mapType}).asBool()) return;
  DebugLine(self, other, "http_update: " + Text(self, other, Call(s_showAllJsonEncode, self, other, {&map})));
  frame.Line(2);
  const QJRValue id = ShowAllFind(self, other, map, "id");
  // Zero is a finished request, a negative value a failed one and a positive value a progress
  // report, which must change nothing below.
  const double status = ShowAllFind(self, other, map, "status").asReal();
  QJRValue result = ShowAllFind(self, other, map, "result");
  if (status == 0) DebugLine(self, other, "HTTP: " + Text(self, other, result));
  frame.Line(3);
  const double listRequest = ShowAllGet(self, kListRequest).asReal();
  if (listRequest >= 0 && id.asReal() == listRequest && status <= 0) {
    const bool failure = status < 0 || CallGlobal(self, other, s_showAllErrorNet).asBool();
    // kListDone keeps a repeated reply from appending the entries a second time. A failure also
    // sets it, leaving an empty list rather than an endless wait.
    if (!failure && !ShowAllGet(self, kListDone).asBool()) ShowAllReadList(self, other, result);
    ShowAllSet(self, kListDone, QJRValue(true));
  }
  frame.Line(4);
  QJRValue entries = ShowAllGet(self, kEntries);
  for (int j = 0; j < Length(entries); ++j) {
    QJRValue entry(entries.pRefArray->m_Array[j]);
    const QJRValue waiting(entry.pRefArray->m_Array[kEntryRequest]);
    // A negative slot has already been settled, so a late or repeated result cannot unpack the
    // same zip twice. The slot is overwritten before the unzip for that reason.
    if (waiting.asReal() < 0 || waiting.asReal() != id.asReal() || status > 0) continue;
    QJRValue index{double(kEntryRequest)};
    if (status == 0) {
      QJRValue arrived(kZipArrived);
      Call(s_showAllArraySet, self, other, {&entry, &index, &arrived});
      // For a file download the result is the path of the saved file. The folder uses the entry's
      // index j, the same number Alarm 0 uses to look for the frames.
      QJRValue folder = StringValue("feedbacks/unzip_" + std::to_string(j) + "/");
      Call(s_showAllZipUnzip, self, other, {&result, &folder});
      DebugLine(self, other, "Zip baixado!");
    } else {
      QJRValue failed(kZipFailed);
      Call(s_showAllArraySet, self, other, {&entry, &index, &failed});
      DebugLine(
          self, other,
          std::string("feedback viewer: the zip of entry ") + std::to_string(j) + " failed to download");
    }
  }
  frame.Line(5);
  // Reached on every event, the list's own included, because a list without usable entries brings
  // no zip result that could finish the job. Once the state is 2 or 0, later results, such as that
  // of a status post, stop here and cannot arm the alarm again.
  if (ShowAllGet(self, kDownloading).asReal() != 1 || !ShowAllGet(self, kListDone).asBool()) return;
  for (int j = 0; j < Length(entries); ++j) {
    const RValue& entry = entries.pRefArray->m_Array[j];
    // One slot still holding a request id postpones completion. The arrived and failed markers
    // must therefore both be negative, or the viewer would stay on its download message.
    if (QJRValue(entry.pRefArray->m_Array[kEntryRequest]).asReal() >= 0) return;
  }
  ShowAllSet(self, kDownloading, QJRValue(2.0));
  ShowAllArm(self, other);
}

void kzl_Object_obj_ridizado_show_all_Alarm_0(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Alarm_0", 1);
  QJRValue entries = ShowAllGet(self, kEntries);
  const double frames = std::trunc(ShowAllGet(self, kMaxFrames).asReal());
  for (int i = 0; i < Length(entries); ++i) {
    QJRValue sprites(entries.pRefArray->m_Array[i].pRefArray->m_Array[kEntryFrames]);
    // File names count from 1 and array slots from 0, so gif_1.png lands in slot 0. The result is
    // pushed even when the image did not load, which keeps the later frames in their slots; the
    // drawing code checks that a sprite exists before using it.
    for (int k = 1; k <= frames; ++k) {
      QJRValue path =
          StringValue("feedbacks/unzip_" + std::to_string(i) + "/gif_" + std::to_string(k) + ".png");
      QJRValue images(1.0), no(false), origin(0.0);
      QJRValue sprite = Call(s_showAllSpriteAdd, self, other, {&path, &images, &no, &no, &origin, &origin});
      Call(s_showAllArrayPush, self, other, {&sprites, &sprite});
    }
  }
  frame.Line(2);
  DebugLine(self, other, "Imagens recuperadas!");
  ShowAllSet(self, kDownloading, QJRValue(false));
}

namespace {
// Moves the list by 10 px, or by 10 + 20 = 30 px with Shift held. The position may leave its range
// here; the scroll bar code clamps it on the next drawn pass. A positive sign moves the entries
// down, towards the start of the list.
void ShowAllWheel(CInstance* self, CInstance* other, double sign) {
  QJRValue shift(kShowAllKeyShift);
  double by = kShowAllWheel;
  if (Call(s_showAllKeyboardCheck, self, other, {&shift}).asBool()) by += kShowAllWheelShift;
  ShowAllSet(self, kYScroll, QJRValue(ShowAllGet(self, kYScroll).asReal() + sign * by));
}
}  // namespace

void kzl_Object_obj_ridizado_show_all_Mouse_60(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Mouse_60", 1);
  ShowAllWheel(self, other, 1);
}

void kzl_Object_obj_ridizado_show_all_Mouse_61(CInstance* self, CInstance* other) {
  QJStackFrame frame("kzl_Object_obj_ridizado_show_all_Mouse_61", 1);
  ShowAllWheel(self, other, -1);
}
