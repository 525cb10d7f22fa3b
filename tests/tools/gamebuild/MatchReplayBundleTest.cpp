// The match analytics in the started bundle: the log's step and event lines
// from the battle character and enemies, the log emptied as a room starts,
// and the replay view's room: its query to a loopback https endpoint, the
// markers built from the records, the arrow keys and space, the newest
// marker's end mark, and the markers' drawing read back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Files/Base/GameTimer.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "game/code/feedback/FeedbackForm.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"
#include "tests/tools/gamebuild/SteppedGame.h"

void kzl_Object_obj_data_analytics_view_auxiliar_Draw_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr char kDaQueryPath[] = "/REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php";
constexpr char kDaMarker[] = "obj_data_analytics_view_auxiliar";

QJRValue DaMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void DaSetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
QJRValue DaGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void DaSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
std::string DaText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
double DaObject(const char* name) { return double(Object_Find(name)); }
int DaCount(const char* object) { return Builtin("instance_number", {DaObject(object)}).asInt32(); }
CInstance* DaNth(const char* object, int n) {
  return CInstance::Find(Builtin("instance_find", {DaObject(object), double(n)}).asInt32());
}
CInstance* DaMake(double x, double y, const char* object) {
  return CInstance::Find(QJKZL_instance_create(x, y, int(DaObject(object))));
}
// The markers in creation order (instance_find keeps it).
std::vector<CInstance*> DaMarkers() {
  std::vector<CInstance*> markers;
  for (int i = 0; i < DaCount(kDaMarker); ++i) markers.push_back(DaNth(kDaMarker, i));
  return markers;
}
QJRValue DaRecords(std::initializer_list<const char*> records) {
  QJRValue array = Builtin("array_create", {0.0});
  for (const char* record : records) Builtin("array_push", {array, QJRValue(record)});
  return array;
}

// The view's room entered afresh, its endpoint unset unless a test sets one.
class DaRoom {
 public:
  DaRoom() { game.Enter(Room_Find("rm_data_analytics_view")); }
  CInstance* View() { return DaNth("obj_data_analytics_view", 0); }
  SteppedGame game;
};

// The log's step line: every player's position, the enemies nearer than
// 1000 to the player, the frame rates, each rounded to a whole number.
TEST_F(StartedBundle, MatchLogStepAndEventLines) {
  SteppedGame game;
  game.Enter(SteppedGame::kSpeedTestRoom);
  Builtin("instance_destroy", {DaObject("obj_player_peleja")});
  Builtin("instance_destroy", {DaObject("obj_inimigo")});
  DaSetGlobal("da_partida_dados", QJRValue(""));
  const auto logged = [] { return DaText(DaGlobal("da_partida_dados")); };
  const auto rates = [] {
    Fps = 60;
    g_curRoomFPS = 120.3f;
  };
  rates();
  CallGlobal("data_analytics_new_step_partida");
  CallGlobal("data_analytics_new_event", {QJRValue("morte")});
  EXPECT_EQ(logged(), "e0*morte*FPS|60|120*\n") << "no player: no step line, the event line whole";

  DaSetGlobal("da_partida_dados", QJRValue(""));
  CInstance* player = DaMake(10.4, 20.6, "obj_player_peleja");
  ASSERT_NE(player, nullptr);
  DaSetMember(player, "x", QJRValue(10.4));
  DaSetMember(player, "y", QJRValue(20.6));
  std::vector<CInstance*> enemies = {DaMake(0, 0, "obj_inimigo"), DaMake(0, 0, "obj_inimigo")};
  for (CInstance* enemy : enemies) ASSERT_NE(enemy, nullptr);
  DaSetMember(enemies[0], "x", QJRValue(10.4));
  DaSetMember(enemies[0], "y", QJRValue(20.6 + 999));
  DaSetMember(enemies[1], "x", QJRValue(10.4 + 600));
  DaSetMember(enemies[1], "y", QJRValue(20.6 + 800));
  rates();
  CallGlobal("data_analytics_new_step_partida");
  EXPECT_EQ(logged(), "s0*M|10|21*ITP1|10|1020*FPS|60|120*\n");
  CallGlobal("data_analytics_new_event", {QJRValue("morte")});
  EXPECT_EQ(logged(), "s0*M|10|21*ITP1|10|1020*FPS|60|120*\ne0*morte*M|10|21*FPS|60|120*\n");

  // Entering the replay view's room empties the log (its analytics object's
  // Room Start).
  DaSetGlobal("da_partida_step", QJRValue(7.0));
  Builtin("instance_destroy", {DaObject("obj_player_peleja")});
  Builtin("instance_destroy", {DaObject("obj_inimigo")});
  game.Enter(Room_Find("rm_data_analytics_view"));
  EXPECT_EQ(logged(), "");
  EXPECT_EQ(DaGlobal("da_partida_step").asReal(), 0);
}

// The records become one chain of markers each; short or malformed pieces
// are skipped without a script error.
TEST_F(StartedBundle, MatchReplayMarkersChainPerRecord) {
  DaRoom room;
  CInstance* view = room.View();
  ASSERT_NE(view, nullptr);
  DaSetGlobal(
      "da_view_array_dados",
      DaRecords(
          {"T_1*\nSIM*\ns1*M|10|20*FPS|60|60*\ns2*M|11|21*ITP1|0|0*FPS|60|60*\ne3*morte*M|12|22*FPS|1|1",
           "T_2*\nNAO*\ns1*M|100|200*M|101|201*FPS|60|60", "short", "T_3*\nSIM*\nsX*M|1|1*\ne2"}));
  CallGlobal("data_analytics_create_view_partida", {}, view);
  const std::vector<CInstance*> markers = DaMarkers();
  ASSERT_EQ(markers.size(), 5u);
  EXPECT_EQ(DaGlobal("da_player_last_step").asReal(), 4);
  const struct {
    const char* tipo;
    double step, x, y;
    int previous;  // index in markers, -1 for none
    const char* id;
  } want[] = {{"ZarvPos", 1, 10, 20, -1, "T_1"},
              {"ZarvPos", 2, 11, 21, 0, "T_1"},
              {"morte", 3, 12, 22, 1, "T_1"},
              {"ZarvPos", 1, 100, 200, -1, "T_2"},
              {"ZarvPos", 1, 101, 201, 3, "T_2"}};
  for (size_t i = 0; i < markers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DaText(DaMember(markers[i], "tipo")), want[i].tipo);
    EXPECT_EQ(DaMember(markers[i], "meu_step").asReal(), want[i].step);
    EXPECT_EQ(DaMember(markers[i], "x").asReal(), want[i].x);
    EXPECT_EQ(DaMember(markers[i], "y").asReal(), want[i].y);
    EXPECT_EQ(DaText(DaMember(markers[i], "player_klt_id")), want[i].id);
    const double previous = want[i].previous < 0 ? -4 : double(markers[want[i].previous]->i_id);
    EXPECT_EQ(DaMember(markers[i], "inst_anterior").asReal(), previous);
  }
  // A rebuild from nothing leaves no marker and the end at 0.
  DaSetGlobal("da_view_array_dados", DaRecords({}));
  CallGlobal("data_analytics_create_view_partida", {}, view);
  EXPECT_EQ(DaCount(kDaMarker), 0);
  EXPECT_EQ(DaGlobal("da_player_last_step").asReal(), 0);
}

// The room's view asks the endpoint for the level's records with the exact
// query, and its reply becomes the markers; a reply to another request or a
// failed one leaves them.
TEST_F(StartedBundle, MatchReplayAsksTheEndpointAndDrawsItsReply) {
  loopback::HttpServer server(loopback::Transport::Tls);
  loopback::Reply reply;
  reply.body =
      "T_1*\nSIM*\ns1*M|10|20*FPS|60|60*\ns2*M|11|21*FPS|60|60[#]T_2*\nNAO*\ne1*morte*M|5|5*FPS|60|60";
  server.Route(kDaQueryPath, reply);
  setenv(game_code::kFeedbackEndpointVariable, server.Url("/").c_str(), 1);
  HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  {
    DaRoom room;
    bool arrived = false;
    for (int i = 0; i < 1500 && !arrived; ++i) {
      room.game.Step();
      arrived = DaCount(kDaMarker) == 3;
      if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(arrived) << DaCount(kDaMarker);
    ASSERT_EQ(server.Targets().size(), 1u);
    EXPECT_EQ(
        server.Targets()[0],
        "/REZeDIDa/Quorimba/GetLogPartidasInPlaneta.php?versao=000.050.00x-INTERNO&win=SIM&loser=SIM&level=-1"
        "&b=any");
    EXPECT_EQ(DaGlobal("da_view_array_dados").pRefArray->m_length, 2);
    EXPECT_EQ(DaGlobal("da_player_last_step").asReal(), 2) << "1 moves it to 2, 2 is not greater";
  }
  unsetenv(game_code::kFeedbackEndpointVariable);
  HTTPRequestHandler::SetExtraCertificates("");
}

// Without an endpoint the view says so and asks nothing.
TEST_F(StartedBundle, MatchReplayWithoutAnEndpointAsksNothing) {
  unsetenv(game_code::kFeedbackEndpointVariable);
  DaRoom room;
  ASSERT_NE(room.View(), nullptr);
  EXPECT_EQ(DaMember(room.View(), "http_data_analytics_view").asReal(), -1);
  room.game.Step(2);
  EXPECT_EQ(DaCount(kDaMarker), 0);
}

// The view's Step: autoplay from step 1 by 2 a frame, the arrow keys and
// space, the wrap at both ends.
TEST_F(StartedBundle, MatchReplayKeysMoveTheStep) {
  DaRoom room;
  SteppedGame& game = room.game;
  DaSetGlobal("da_player_last_step", QJRValue(20.0));
  DaSetGlobal("da_autoplay", QJRValue(true));
  DaSetGlobal("da_player_step", QJRValue(1.0));
  game.Step();
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 3);
  const auto press = [&game](std::initializer_list<std::pair<SDL_Scancode, SDL_Keycode>> keys) {
    for (const auto& [scan, sym] : keys) game.Hold(scan, sym);
    game.Step();
    for (const auto& [scan, sym] : keys) game.Release(scan, sym);
  };
  press({{SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {SDL_SCANCODE_LEFT, SDLK_LEFT}});
  EXPECT_EQ(DaGlobal("da_autoplay").asReal(), 1);
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 5);
  press({{SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {SDL_SCANCODE_SPACE, SDLK_SPACE}});
  EXPECT_EQ(DaGlobal("da_autoplay").asReal(), 2);
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 5);
  game.Step(3);
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 5);
  press({{SDL_SCANCODE_UP, SDLK_UP}});
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 20);
  press({{SDL_SCANCODE_SPACE, SDLK_SPACE}});  // resumes forwards: 22, 24, 26, 28, 30, past 30 -> 1
  game.Step(5);
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 1);
  press({{SDL_SCANCODE_LEFT, SDLK_LEFT}});  // backwards from 1: -1 wraps to the end
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 20);
  press({{SDL_SCANCODE_DOWN, SDLK_DOWN}});  // to 1, then back 2: wraps
  EXPECT_EQ(DaGlobal("da_player_step").asReal(), 20);
}

// The newest shown marker of a chain counts its frames of play and is the
// match's end from its 101st; a marker with a shown successor is not.
TEST_F(StartedBundle, MatchReplayNewestMarkerEndsAfterAHundredFrames) {
  DaRoom room;
  DaSetGlobal("da_view_array_dados", DaRecords({"T_1*\nSIM*\ns1*M|10|20*\ns1*M|30|40"}));
  CallGlobal("data_analytics_create_view_partida", {}, room.View());
  const std::vector<CInstance*> markers = DaMarkers();
  ASSERT_EQ(markers.size(), 2u);
  DaSetGlobal("da_autoplay", QJRValue(1.0));
  DaSetGlobal("da_autoplay_speed", QJRValue(0.0));  // the step stays at 1
  DaSetGlobal("da_player_step", QJRValue(1.0));
  room.game.Step(100);
  EXPECT_EQ(DaMember(markers[1], "timer_check_fim_da_partida").asReal(), 100);
  EXPECT_FALSE(DaMember(markers[1], "sou_o_ultimo_da_partida").asBool());
  room.game.Step();
  EXPECT_TRUE(DaMember(markers[1], "sou_o_ultimo_da_partida").asBool());
  EXPECT_FALSE(DaMember(markers[0], "sou_o_ultimo_no_player").asBool());
  EXPECT_EQ(DaMember(markers[0], "timer_check_fim_da_partida").asReal(), 0);
  // Paused, the count stands.
  DaSetGlobal("da_autoplay", QJRValue(2.0));
  room.game.Step(3);
  EXPECT_EQ(DaMember(markers[1], "timer_check_fim_da_partida").asReal(), 101);
  DaSetGlobal("da_autoplay_speed", QJRValue(2.0));
}

// Drawn into a cleared surface: green discs of radius 3 at the positions,
// a 1-px line between the chained ones, none back to a death marker.
TEST_F(StartedBundle, MatchReplayMarkersDrawDiscsAndLines) {
  DaRoom room;
  DaSetGlobal("da_view_array_dados",
              DaRecords({"T_1*\nSIM*\ns1*M|20|20*\ns1*M|60|20*\ne1*morte*M|60|60*\ns1*M|20|60"}));
  CallGlobal("data_analytics_create_view_partida", {}, room.View());
  const std::vector<CInstance*> markers = DaMarkers();
  ASSERT_EQ(markers.size(), 4u);
  DaSetGlobal("da_player_step", QJRValue(5.0));
  const QJRValue surface = Builtin("surface_create", {80.0, 80.0});
  Builtin("surface_set_target", {surface});
  Builtin("draw_set_alpha", {1.0});
  Builtin("draw_clear", {0.0});
  for (CInstance* marker : markers) kzl_Object_obj_data_analytics_view_auxiliar_Draw_0(marker, marker);
  Builtin("surface_reset_target");
  const auto green = [&surface](int x, int y) {
    const QJRValue pixel = Builtin("surface_getpixel", {surface, double(x), double(y)});
    return pixel.asReal() == double(0x008000);
  };
  for (const auto& [cx, cy] : {std::pair{20, 20}, std::pair{60, 20}, std::pair{20, 60}}) {
    EXPECT_TRUE(green(cx, cy)) << cx << "," << cy;
    EXPECT_TRUE(green(cx + 2, cy)) << cx << "," << cy;
    EXPECT_FALSE(green(cx + 5, cy + 5)) << cx << "," << cy;
  }
  EXPECT_TRUE(green(40, 20)) << "the line between the first two";
  EXPECT_FALSE(green(40, 21)) << "one pixel wide";
  EXPECT_FALSE(green(60, 60)) << "the death marker draws no disc";
  EXPECT_FALSE(green(40, 60)) << "no line back to a death marker";
  EXPECT_TRUE(green(60, 40)) << "the death marker's own line back";
  Builtin("surface_free", {surface});
}

}  // namespace
