// The feedback viewer's Async HTTP event over its list reply: any text as
// the reply to its list request, then each listed entry's download reported
// finished or failed. The viewer runs on a plain instance of the world;
// http_get_file is a recorder that hands out ids, so no transfer starts.
//
// After the events: no script error; every entry has its 14 elements, an id
// of 1 to 64 of [A-Za-z0-9_-], a zip address on the endpoint's origin, and
// the download file its position and id name; no more entries than the
// reply has sections; the downloads stay outstanding until each is
// reported, and then the viewer waits for its alarm (state 2). A second
// reply to the list changes nothing.
//
// Input: the reply text, then a byte per entry (odd: its download failed).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/DataStructures/DsPools.h"
#include "fuzz/gamecode/FeedbackFormWorld.h"
#include "game/code/feedback/FeedbackViewer.h"

void kzl_Object_obj_ridizado_show_all_Create_0(CInstance*, CInstance*);
void kzl_Object_obj_ridizado_show_all_Other_62(CInstance*, CInstance*);

namespace {

using namespace fuzz_feedback;

constexpr char kEndpoint[] = "https://127.0.0.1:9/";
constexpr double kListRequestId = 5;

std::vector<std::string>& Files() {
  static std::vector<std::string> files;
  return files;
}
double& NextRequest() {
  static double next = 100;
  return next;
}
void RecordGetFile(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  if (count >= 2 && given[1].Kind() == VALUE_STRING) Files().push_back(RValue_StringText(&given[1]));
  RValue_SetReal(&result, NextRequest()++);
}

QJRValue Get(CInstance* viewer, QJMemberName& name) { return QJMemberGet(AsObject(viewer), name.Id()); }

void Deliver(CInstance* viewer, double id, double status, const std::string& result) {
  const QJRValue map = Builtin("ds_map_create");
  Builtin("ds_map_add", {map, QJRValue("id"), QJRValue(id)});
  Builtin("ds_map_add", {map, QJRValue("status"), QJRValue(status)});
  Builtin("ds_map_add", {map, QJRValue("result"), QJRValue(result.c_str())});
  g_HTTP_AsyncLoad = map.asInt32();
  kzl_Object_obj_ridizado_show_all_Other_62(viewer, viewer);
  g_HTTP_AsyncLoad = -1;
  Builtin("ds_map_destroy", {map});
}

size_t Sections(const std::string& text) {
  size_t count = 0;
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (!StartWorld("fuzz_feedback_viewer_list")) return false;
    setenv(game_code::kFeedbackEndpointVariable, kEndpoint, 1);
    Function_Replace("http_get_file", RecordGetFile);
    Function_Replace("http_get", NoEffect);
    Function_Replace("window_set_cursor", NoEffect);
    return true;
  }();
  if (!ready) return 0;
  using namespace feedback_viewer;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t end = bytes.find('\0');
  const std::string reply = bytes.substr(0, end);
  const std::string outcomes = end == std::string::npos ? "" : bytes.substr(end + 1);
  Files().clear();
  try {
    const QJRValue id = Builtin("instance_create_depth",
                                {QJRValue(0.0), QJRValue(0.0), QJRValue(0.0), QJRValue(double(kRingObject))});
    CInstance* viewer = CInstance::Find(id.asInt32());
    if (viewer == nullptr) Fail("no instance");
    kzl_Object_obj_ridizado_show_all_Create_0(viewer, viewer);
    // As after a sent list request.
    QJMemberSet(AsObject(viewer), kListRequest.Id(), QJRValue(kListRequestId));
    QJMemberSet(AsObject(viewer), kListDone.Id(), QJRValue(false));
    QJMemberSet(AsObject(viewer), kDownloading.Id(), QJRValue(true));
    Deliver(viewer, kListRequestId, 0, reply);
    const QJRValue entries = Get(viewer, kEntries);
    const int count = game_code::Length(entries);
    if (size_t(count) > Sections(reply)) Fail("more entries than sections");
    if (Files().size() != size_t(count)) Fail("a download per entry");
    for (int j = 0; j < count; ++j) {
      const RValue& entry = entries.pRefArray->m_Array[j];
      if (game_code::Length(entry) != kEntrySize) Fail("an entry without its 14 elements");
      const QJRValue idText(entry.pRefArray->m_Array[kEntryId]), zip(entry.pRefArray->m_Array[kEntryZip]);
      const std::string feedbackId = RValue_StringText(&idText);
      if (!game_code::FeedbackIdUsable(feedbackId)) Fail("an unusable id was kept");
      if (!game_code::FeedbackZipUsable(RValue_StringText(&zip), kEndpoint))
        Fail("a zip off the origin was kept");
      if (Files()[j] != "feedbacks/feedback_" + std::to_string(j) + "_" + feedbackId + "_.zip")
        Fail("the download file is not the entry's");
    }
    Deliver(viewer, kListRequestId, 0, reply + "\n[0]\nid_klemt=\"x\"\n");
    if (game_code::Length(Get(viewer, kEntries)) != count) Fail("a second list reply changed the entries");
    for (int j = 0; j < count; ++j) {
      if (Get(viewer, kDownloading).asReal() != (count > 0 ? 1 : 2)) Fail("the downloads ended early");
      const double request =
          QJRValue(entries.pRefArray->m_Array[j].pRefArray->m_Array[kEntryRequest]).asReal();
      const bool failed = size_t(j) < outcomes.size() && (outcomes[j] & 1);
      Deliver(viewer, request, failed ? -1 : 0, "feedbacks/none.zip");
    }
    if (Get(viewer, kDownloading).asReal() != 2)
      Fail("every download reported, and the viewer does not wait");
    Builtin("instance_destroy", {QJRValue(double(viewer->i_id))});
    Run_Room->RemoveMarked(true);
  } catch (const QJKZLException& error) {
    Fail(error.message());
  }
  SweepUnreachableForTest();
  return 0;
}
