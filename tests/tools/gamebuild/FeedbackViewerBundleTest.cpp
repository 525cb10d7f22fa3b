// The developers' feedback viewer in the started bundle, against a loopback
// https endpoint: the list's reading, the zip downloads into their entries'
// folders in any order, the alarm that loads the frames once every zip is
// in or failed, the entries skipped for unusable ids or addresses, the
// list's progress and other results that cannot complete it early, and the
// wheel.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "game/code/feedback/FeedbackForm.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/ZipWriter.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/gamebuild/SteppedGame.h"

void kzl_Object_obj_ridizado_show_all_Mouse_60(CInstance* self, CInstance* other);
void kzl_Object_obj_ridizado_show_all_Mouse_61(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr char kSvListPath[] = "/REZeDIDa/Quorimba/RidizAdo/GetAllFeedbacks.php";
const char* const kSvKeys[] = {"id_klemt", "versao",  "horario", "level", "id_feedback", "status",
                               "email",    "discord", "nome",    "msg",   "tipo",        "zip"};

QJRValue SvMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
std::string SvText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
double SvAlarm(CInstance* instance) {
  QJRValue alarm, id(double(instance->i_id));
  QJKZL_Variable_GetValue(id, QJMemberName("alarm").Id(), 0, &alarm);
  return alarm.asReal();
}
int SvLength(const RValue& value) {
  return value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr ? value.pRefArray->m_length : 0;
}
const RValue& SvAt(const RValue& array, int i) { return array.pRefArray->m_Array[i]; }

// The frames the viewer loaded, freed.
void SvFreeFrames(const RValue& entries) {
  for (int j = 0; j < SvLength(entries); ++j) {
    const RValue& frames = SvAt(SvAt(entries, j), 13);
    for (int k = 0; k < SvLength(frames); ++k)
      if (Builtin("sprite_exists", {QJRValue(SvAt(frames, k))}).asBool())
        Builtin("sprite_delete", {QJRValue(SvAt(frames, k))});
  }
}

using SvSection = std::map<std::string, std::string>;

// The started bundle's folder (its save area is "save"), set by each test.
fs::path& SvFolder() {
  static fs::path root;
  return root;
}

// The list as the endpoint writes it: sections by number, key="value".
std::string SvList(const std::vector<std::pair<int, SvSection>>& sections) {
  std::string ini;
  for (const auto& [number, keys] : sections) {
    ini += "[" + std::to_string(number) + "]\n";
    for (const auto& [key, value] : keys) ini += key + "=\"" + value + "\"\n";
  }
  return ini;
}

// A one-pixel-high PNG of the runner's own writing, as the form's frames are.
std::string SvPng(double colour) {
  const QJRValue surface = Builtin("surface_create", {4.0, 3.0});
  Builtin("surface_set_target", {surface});
  Builtin("draw_clear", {colour});
  Builtin("surface_reset_target");
  Builtin("surface_save", {surface, QJRValue("sv_frame.png")});
  Builtin("surface_free", {surface});
  return zip_test::damage::ReadBytes((SvFolder() / "save" / "sv_frame.png").string());
}

std::string SvZip(const std::string& which) {
  const std::string path = (SvFolder() / "sv_zip.zip").string();
  EXPECT_TRUE(zip_test::WriteZip(
      path,
      {{"feedback_dados.txt", "which=" + which}, {"gif_1.png", SvPng(255)}, {"gif_2.png", SvPng(65280)}}));
  return zip_test::damage::ReadBytes(path);
}

// The endpoint for the test's scope and the viewer's room entered afresh
// (its Create asks for the list); the downloads of earlier tests removed.
class SvViewer {
 public:
  explicit SvViewer(const fs::path& root) : server(loopback::Transport::Tls) {
    SvFolder() = root;
    fs::remove_all(root / "save" / "feedbacks");
    setenv(game_code::kFeedbackEndpointVariable, server.Url("/").c_str(), 1);
    HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  }
  ~SvViewer() {
    unsetenv(game_code::kFeedbackEndpointVariable);
    HTTPRequestHandler::SetExtraCertificates("");
    server.Stop();
  }
  void Enter() {
    game.Enter(Room_Find("rm_ridizado_show_all"));
    viewer = CInstance::Find(
        Builtin("instance_find", {double(Object_Find("obj_ridizado_show_all")), 0.0}).asInt32());
    ASSERT_NE(viewer, nullptr);
  }
  template <class Done>
  bool StepUntil(Done done, int limit = 2500) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      game.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  double Downloading() { return SvMember(viewer, "downloading").asReal(); }
  QJRValue Entries() { return SvMember(viewer, "dados_feedbacks"); }
  std::string Element(int entry, int element) { return SvText(SvAt(SvAt(Entries(), entry), element)); }
  double Request(int entry) { return QJRValue(SvAt(SvAt(Entries(), entry), 12)).asReal(); }
  std::string Url(const std::string& path) { return server.Url(path); }
  SvSection Section(const std::string& id, const std::string& zipPath) {
    SvSection s;
    for (const char* key : kSvKeys) s[key] = std::string(key) + "_" + id;
    s["id_feedback"] = id;
    s["status"] = "novo";
    s["tipo"] = "BUG";
    s["zip"] = Url(zipPath);
    return s;
  }

  loopback::HttpServer server;
  SteppedGame game;
  CInstance* viewer = nullptr;
};

// Which sections become entries: numbered from 0 until the first without
// id_klemt or holding "_FIM_"; line breaks and missing keys.
TEST_F(StartedBundle, FeedbackViewerReadsTheListsSections) {
  const struct {
    const char* name;
    std::vector<int> sections;  // section numbers served
    int fim;                    // a section whose id_klemt is "_FIM_", -1 for none
    std::vector<std::string> ids;
  } cases[] = {
      {"0 to 2 and 4", {0, 1, 2, 4}, -1, {"10", "11", "12"}},
      {"_FIM_ ends it", {0, 1, 3}, 1, {"10"}},
      {"entry 3 with id 87", {0, 1, 2, 3}, -1, {"10", "11", "12", "87"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SvViewer sv(*folder);
    std::vector<std::pair<int, SvSection>> sections;
    for (int n : c.sections) {
      const std::string id = n == 3 ? "87" : std::to_string(10 + n);
      SvSection s = sv.Section(id, "/zips/" + id + ".zip");
      if (n == c.fim) s["id_klemt"] = "_FIM_";
      if (n == 1) s["msg"] = "a[|n|]b";
      if (n == 2) s.erase("email");
      sections.emplace_back(n, s);
      loopback::Reply zip;
      zip.body = SvZip(id);
      sv.server.Route("/zips/" + id + ".zip", zip);
    }
    loopback::Reply list;
    list.body = SvList(sections);
    sv.server.Route(kSvListPath, list);
    sv.Enter();
    ASSERT_TRUE(sv.StepUntil([&] { return sv.Downloading() == 0; }));
    ASSERT_EQ(SvLength(sv.Entries()), int(c.ids.size()));
    for (int j = 0; j < int(c.ids.size()); ++j) {
      SCOPED_TRACE(j);
      EXPECT_EQ(sv.Element(j, 4), c.ids[j]);
      EXPECT_EQ(sv.Request(j), -1);
      const fs::path save = *folder / "save" / "feedbacks";
      EXPECT_TRUE(fs::exists(save / ("feedback_" + std::to_string(j) + "_" + c.ids[j] + "_.zip")));
      EXPECT_EQ(ReadText(save / ("unzip_" + std::to_string(j)) / "feedback_dados.txt"), "which=" + c.ids[j]);
      const RValue& frames = SvAt(SvAt(sv.Entries(), j), 13);
      EXPECT_EQ(SvLength(frames), SvMember(sv.viewer, "max_frames").asInt32());
      ASSERT_GE(SvLength(frames), 2);
      EXPECT_TRUE(Builtin("sprite_exists", {QJRValue(SvAt(frames, 0))}).asBool());
      EXPECT_EQ(Builtin("sprite_get_width", {QJRValue(SvAt(frames, 1))}).asReal(), 4);
      if (SvLength(frames) > 2) {
        EXPECT_FALSE(Builtin("sprite_exists", {QJRValue(SvAt(frames, 2))}).asBool());
      }
    }
    if (c.ids.size() > 2) {
      EXPECT_EQ(sv.Element(1, 9), "a\nb");
      EXPECT_EQ(sv.Element(2, 6), "_noone_");
      EXPECT_EQ(sv.Element(1, 6), "email_11");
    }
    SvFreeFrames(sv.Entries());
  }
}

// Zips arriving in reverse order land in their own entries' folders, and
// the last to arrive starts alarm 0 at 10 steps.
TEST_F(StartedBundle, FeedbackViewerZipsInReverseOrder) {
  SvViewer sv(*folder);
  loopback::Reply slow, fast, list;
  slow.body = SvZip("first");
  slow.stallMs = 600;
  fast.body = SvZip("second");
  sv.server.Route("/zips/a.zip", slow);
  sv.server.Route("/zips/b.zip", fast);
  list.body = SvList({{0, sv.Section("a", "/zips/a.zip")}, {1, sv.Section("b", "/zips/b.zip")}});
  sv.server.Route(kSvListPath, list);
  sv.Enter();
  ASSERT_TRUE(sv.StepUntil([&] { return SvLength(sv.Entries()) == 2 && sv.Request(1) == -1; }));
  EXPECT_GE(sv.Request(0), 0) << "the first zip is still on its way";
  EXPECT_EQ(sv.Downloading(), 1);
  const fs::path save = *folder / "save" / "feedbacks";
  EXPECT_EQ(ReadText(save / "unzip_1" / "feedback_dados.txt"), "which=second");
  ASSERT_TRUE(sv.StepUntil([&] { return sv.Downloading() == 2; }));
  EXPECT_EQ(sv.Request(0), -1);
  EXPECT_EQ(SvAlarm(sv.viewer), 10);
  EXPECT_EQ(ReadText(save / "unzip_0" / "feedback_dados.txt"), "which=first");
  sv.game.Step(9);
  EXPECT_EQ(sv.Downloading(), 2);
  sv.game.Step();
  EXPECT_EQ(sv.Downloading(), 0);
  SvFreeFrames(sv.Entries());
}

// An empty list: the reply's own event moves to the alarm, and the frames'
// line is logged ten steps later.
TEST_F(StartedBundle, FeedbackViewerEmptyList) {
  SvViewer sv(*folder);
  loopback::Reply list;
  list.body = "";
  sv.server.Route(kSvListPath, list);
  runner_test::ConsoleCapture console;
  sv.Enter();
  ASSERT_TRUE(sv.StepUntil([&] { return sv.Downloading() == 2; }));
  EXPECT_EQ(SvAlarm(sv.viewer), 10);
  EXPECT_FALSE(console.Has("Imagens recuperadas!"));
  sv.game.Step(10);
  EXPECT_TRUE(console.Has("Imagens recuperadas!"));
  EXPECT_EQ(sv.Downloading(), 0);
  EXPECT_EQ(SvLength(sv.Entries()), 0);
}

// An unusable id or a zip off the endpoint's origin skips its entry; a
// failed download marks its entry and still lets the list complete.
TEST_F(StartedBundle, FeedbackViewerSkipsUnusableEntriesAndCountsFailures) {
  SvViewer sv(*folder);
  loopback::Reply zip, list;
  zip.body = SvZip("ok");
  sv.server.Route("/zips/ok.zip", zip);
  SvSection climbing = sv.Section("../x", "/zips/ok.zip");
  SvSection away = sv.Section("away", "/zips/ok.zip");
  away["zip"] = "https://example.invalid/zips/ok.zip";
  list.body = SvList({{0, climbing},
                      {1, away},
                      {2, sv.Section("ok", "/zips/ok.zip")},
                      {3, sv.Section("gone", "/zips/missing.zip")}});
  sv.server.Route(kSvListPath, list);
  runner_test::ConsoleCapture console;
  sv.Enter();
  ASSERT_TRUE(sv.StepUntil([&] { return sv.Downloading() == 0; }));
  ASSERT_EQ(SvLength(sv.Entries()), 2);
  EXPECT_EQ(sv.Element(0, 4), "ok");
  EXPECT_EQ(sv.Element(1, 4), "gone");
  EXPECT_EQ(sv.Request(0), -1);
  EXPECT_EQ(sv.Request(1), -2) << "failed";
  EXPECT_TRUE(console.Has("section 0 skipped")) << console.Text();
  EXPECT_TRUE(console.Has("section 1 skipped"));
  EXPECT_FALSE(fs::exists(*folder / "save" / "x_.zip"));
  for (const std::string& target : sv.server.Targets())
    EXPECT_EQ(target.find("example.invalid"), std::string::npos);
  SvFreeFrames(sv.Entries());
}

// Neither the list's progress reports nor another object's result complete
// the downloads before the list is read.
TEST_F(StartedBundle, FeedbackViewerWaitsForItsList) {
  SvViewer sv(*folder);
  loopback::Reply list, other, zip;
  zip.body = SvZip("only");
  sv.server.Route("/zips/only.zip", zip);
  list.body = SvList({{0, sv.Section("only", "/zips/only.zip")}});
  list.pieceBytes = 16;
  list.pauseMsBetweenPieces = 40;
  list.chunked = true;
  other.body = "hello";
  sv.server.Route(kSvListPath, list);
  sv.server.Route("/other", other);
  sv.Enter();
  const QJRValue otherRequest = Builtin("http_get", {QJRValue(sv.Url("/other").c_str())});
  bool sawOther = false;
  ASSERT_TRUE(sv.StepUntil([&] {
    sawOther = sawOther || sv.server.Targets().size() >= 2;
    return SvLength(sv.Entries()) == 1;
  }));
  EXPECT_TRUE(sawOther);
  EXPECT_GE(otherRequest.asReal(), 0);
  EXPECT_EQ(sv.Downloading(), 1) << "the list read, its zip not yet in";
  ASSERT_TRUE(sv.StepUntil([&] { return sv.Downloading() == 0; }));
  EXPECT_EQ(SvLength(SvAt(SvAt(sv.Entries(), 0), 13)), SvMember(sv.viewer, "max_frames").asInt32());
  SvFreeFrames(sv.Entries());
}

// The wheel: 10 a notch, 30 with Shift held.
TEST_F(StartedBundle, FeedbackViewerWheelScrolls) {
  SvViewer sv(*folder);
  sv.server.Stop();
  sv.Enter();
  const auto scroll = [&sv] { return SvMember(sv.viewer, "y_scroll").asReal(); };
  const double start = scroll();
  EXPECT_EQ(start, 150);
  kzl_Object_obj_ridizado_show_all_Mouse_61(sv.viewer, sv.viewer);
  EXPECT_EQ(scroll(), start - 10);
  kzl_Object_obj_ridizado_show_all_Mouse_60(sv.viewer, sv.viewer);
  EXPECT_EQ(scroll(), start);
  sv.game.Hold(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  sv.game.Step();
  kzl_Object_obj_ridizado_show_all_Mouse_61(sv.viewer, sv.viewer);
  EXPECT_EQ(scroll(), start - 30);
  kzl_Object_obj_ridizado_show_all_Mouse_60(sv.viewer, sv.viewer);
  EXPECT_EQ(scroll(), start);
  sv.game.Release(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  sv.game.Step();
}

}  // namespace
