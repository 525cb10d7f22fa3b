// The camera and the localised texts in the started bundle, as a player
// sees them: the view fitted to the 1920 x 1080 window and following the
// characters room by room, texts in the language of the settings file drawn
// to fit their boxes, and the sheet import against a loopback https server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Graphics/Bitmap.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Surface/Surface.h"
#include "Files/Variable/GlobalVariables.h"
#include "game/code/presentation/LocalisationRules.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace {

using namespace game_bundle_test;

// Gives a readable placeholder for values of another kind, so a failed comparison prints a message
// instead of reading text that is not there.
std::string TextOf(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

constexpr int kCampRoom = 2, kBattleRoom = 3, kSpeedTestRoom = 4;

// Runs one frame to carry out the change that room_goto only asks for, then another inside the
// room. If the game is already there, only the second one runs. A failed ASSERT here leaves this
// helper only, not the calling test.
void GoToRoom(int room) {
  if (Current_Room != room) {
    Builtin("room_goto", {room});
    MainLoop_Process();
  }
  ASSERT_EQ(Current_Room, room);
  // This frame runs in either case, so a framing read afterwards comes from a frame processed in
  // the wanted room.
  MainLoop_Process();
}

// Looks up instance 0 of the object. The tests compare the result with nullptr before they read
// any member through it.
CInstance* FirstOf(const char* object) {
  const QJRValue id = Builtin("instance_find", {Object_Find(object), 0.0});
  return CInstance::Find(int(id.asReal()));
}
double MemberOf(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id()).asReal();
}
void SetMemberOf(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}

// What view 0 shows and what the camera publishes.
struct Framing {
  // The expected numbers follow from the centre and the view size. With the centre at x 4000 and a
  // width of 2560, left is 4000 - 1280 = 2720, and the borders lie three widths away, at 4000 -
  // 7680 = -3680 and 4000 + 7680 = 11680. The vertical values follow from the height in the same
  // way.
  double left, top, width, height, camX, camY, borderLeft, borderTop, borderRight, borderBottom;
};
// The first four values come from the camera of view 0, the rest from globals the game sets. They
// are filled in by position, so their order here must match the order of Framing's fields.
Framing Framed() {
  const QJRValue camera = Builtin("view_get_camera", {0.0});
  auto global = [](const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()).asReal(); };
  return {Builtin("camera_get_view_x", {camera}).asReal(),
          Builtin("camera_get_view_y", {camera}).asReal(),
          Builtin("camera_get_view_width", {camera}).asReal(),
          Builtin("camera_get_view_height", {camera}).asReal(),
          global("cam_x"),
          global("cam_y"),
          global("borda_seguranca_camera_left"),
          global("borda_seguranca_camera_top"),
          global("borda_seguranca_camera_right"),
          global("borda_seguranca_camera_bottom")};
}
// Exact comparison works because the framings expected here are whole numbers. EXPECT rather than
// ASSERT lets one run report each field that is off.
void ExpectFraming(const Framing& seen, const Framing& expected) {
  EXPECT_EQ(seen.left, expected.left);
  EXPECT_EQ(seen.top, expected.top);
  EXPECT_EQ(seen.width, expected.width);
  EXPECT_EQ(seen.height, expected.height);
  EXPECT_EQ(seen.camX, expected.camX);
  EXPECT_EQ(seen.camY, expected.camY);
  EXPECT_EQ(seen.borderLeft, expected.borderLeft);
  EXPECT_EQ(seen.borderTop, expected.borderTop);
  EXPECT_EQ(seen.borderRight, expected.borderRight);
  EXPECT_EQ(seen.borderBottom, expected.borderBottom);
}

TEST_F(StartedBundle, TheViewFitsTheWindowAndTheSurfaceFollowsIt) {
  GoToRoom(kSpeedTestRoom);
  EXPECT_EQ(Global("xMAX").asReal(), 2560);
  EXPECT_EQ(Global("yMAX").asReal(), 1440);
  EXPECT_EQ(Global("xMEIO").asReal(), 1280);
  EXPECT_EQ(Global("yMEIO").asReal(), 720);
  // The surface is measured after a Draw_Room, as in the size-change test below. Its expected size
  // is the view's 2560 x 1440, not the window's 1920 x 1080.
  Draw_Room();
  EXPECT_EQ(GR_Surface_Get_Width(g_ApplicationSurface), 2560);
  EXPECT_EQ(GR_Surface_Get_Height(g_ApplicationSurface), 1440);
  EXPECT_EQ(Global("cam_zoom").asReal(), 1);
  CInstance* camera = FirstOf("obj_camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(MemberOf(camera, "cam_angle"), 0);
  // -1 is the engine's value for having no sprite.
  EXPECT_EQ(MemberOf(camera, "sprite_index"), -1);
}

TEST_F(StartedBundle, TheCameraFollowsTheCampCharacter) {
  GoToRoom(kCampRoom);
  CInstance* character = FirstOf("obj_player_acampamento");
  ASSERT_NE(character, nullptr);
  // Placed at (4000, 2600); the camera was placed at (4000, 2500). It aims
  // at where the character is drawn, 80 pixels above its feet.
  ExpectFraming(Framed(), {2720, 1800, 2560, 1440, 4000, 2520, -3680, -1800, 11680, 6840});
  SetMemberOf(character, "x", 1000.0);
  SetMemberOf(character, "y", 500.0);
  MainLoop_Process();
  // The aim is (1000, 500 - 80). Taking off half the view gives 1000 - 1280 = -280 and 420 - 720 =
  // -300, so the view may reach past the room's left and top edges.
  ExpectFraming(Framed(), {-280, -300, 2560, 1440, 1000, 420, -6680, -3900, 8680, 4740});
}

TEST_F(StartedBundle, InTheBattleTheBattleCharacterWins) {
  GoToRoom(kBattleRoom);
  // The room's controller made player 0's day character at the marker; the
  // camera aims at where it is drawn, 70 pixels above its feet.
  CInstance* day = FirstOf("obj_player_peleja");
  ASSERT_NE(day, nullptr);
  // With both kinds of character present, the result shows which one is followed: the camp
  // character would put the camera at (300, 320), the day character puts it at (700, 900 - 70).
  const int camp = QJKZL_instance_create(300, 400, Object_Find("obj_player_acampamento"));
  SetMemberOf(day, "x", 700.0);
  SetMemberOf(day, "y", 900.0);
  MainLoop_Process();
  EXPECT_EQ(Framed().camX, 700);
  EXPECT_EQ(Framed().camY, 830);
  // The started game is shared by the suite, so the extra character is removed before the next
  // test looks for one.
  Builtin("instance_destroy", {camp});
  GoToRoom(kSpeedTestRoom);  // the depth controller's clean-up needs a running game
}

TEST_F(StartedBundle, ElsewhereTheCameraStaysButRecentresOnASizeChange) {
  GoToRoom(kSpeedTestRoom);
  // The camp character here is at (2000, 1600); the camera stays where it was placed.
  ASSERT_NE(FirstOf("obj_player_acampamento"), nullptr);
  // Only the vertical values tell staying from following here. The character's aim point would be
  // (2000, 1520), giving a top of 800 instead of 780.
  ExpectFraming(Framed(), {720, 780, 2560, 1440, 2000, 1500, -5680, -2820, 9680, 5820});
  // After this call the view is 1600 high at the same width. The centre stays at (2000, 1500), so
  // top becomes 1500 - 800 = 700 and the upper border 1500 - 4800 = -3300.
  CallGlobal("set_resolucao", {1007.0});
  MainLoop_Process();
  ExpectFraming(Framed(), {720, 700, 2560, 1600, 2000, 1500, -5680, -3300, 9680, 6300});
  Draw_Room();
  EXPECT_EQ(GR_Surface_Get_Height(g_ApplicationSurface), 1600);
  // The value is passed as text this time, and the call must still take effect. It also brings
  // back the height of 1440 that the other tests expect.
  CallGlobal("set_resolucao", {"1100"});
  MainLoop_Process();
  EXPECT_EQ(Framed().height, 1440);
  // Draws once more at the restored size, so the application surface is not left for later tests
  // as the 1600 high draw made it.
  Draw_Room();
}

// What animcurve_get_channel was asked, "curve index"; it answers 100 + index.
std::vector<std::string>& ChannelsAsked() {
  // The list lives as long as the program, so a test has to clear it before the calls it wants to
  // count.
  static std::vector<std::string> asked;
  return asked;
}
// Has the signature of a built-in routine, so Function_Replace can install it. The offset of 100
// sets an answer apart from a bare index: a field holding 100 can only have come from channel 0.
void ChannelStandIn(RValue& result, CInstance*, CInstance*, int, RValue* args) {
  ChannelsAsked().push_back(std::to_string(int(REAL_RValue_Ex(&args[0]))) + " " +
                            std::to_string(int(REAL_RValue_Ex(&args[1]))));
  RValue_SetReal(&result, 100 + REAL_RValue_Ex(&args[1]));
}

TEST_F(StartedBundle, APseudoCutsceneQueuesItsStepsBetweenTwoFramings) {
  GoToRoom(kSpeedTestRoom);
  CInstance* participant =
      CInstance::Find(QJKZL_instance_create(0, 0, Object_Find("obj_camera_ponto_de_zoom")));
  ASSERT_NE(participant, nullptr);
  CallGlobal("pseudo_cutscene_init", {}, participant);
  const QJRValue registered = Global("pseudo_cutscene_instancias");
  ASSERT_GE(registered.pRefArray->m_length, 1);
  // Initialising appends the participant's id to a global list, so the newest entry is the last
  // one. The length check above keeps this index from being -1.
  EXPECT_EQ(QJRValue(registered[registered.pRefArray->m_length - 1]).asReal(), MemberOf(participant, "id"));
  // The start reads channels 0 to 2 of the participant's curve and eases
  // both framings with channel 0: here a stand-in answers 100 + the index.
  SetMemberOf(participant, "ac_pseudo_cutscene", 5.0);
  int channelIndex = -1;
  ASSERT_TRUE(Code_Function_Find("animcurve_get_channel", &channelIndex));
  const char* known = nullptr;
  int count = 0;
  TRoutine channelRoutine = nullptr;
  Code_Function_GET_the_function(channelIndex, &known, &channelRoutine, &count);
  Function_Replace("animcurve_get_channel", ChannelStandIn);
  ChannelsAsked().clear();
  // The call log was cleared just before, and the check after the start finds three entries only,
  // so creating these two steps asks for no channel.
  const QJRValue first =
      CallGlobal("pseudo_cutscene_create_step", {1.0, 2.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0});
  const QJRValue second =
      CallGlobal("pseudo_cutscene_create_step", {3.0, 4.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0});
  QJRValue own;
  // Builds [first, second, first]. The value starts out undefined, so the first write goes to
  // index 0 and turns it into an array; each later write appends at the current length. The
  // repeated step is deliberate input for the queue check below.
  for (const QJRValue& step : {first, second, first})
    QJArraySet(own, own.Kind() == VALUE_ARRAY ? own.pRefArray->m_length : 0, step);
  SetMemberOf(participant, "pseudo_cutscene_array_minha", own);
  // The parallax's alarm 0 fires two steps after the start.
  CInstance* parallax = CInstance::Find(QJKZL_instance_create(0, 0, Object_Find("obj_paralaxe")));
  ASSERT_NE(parallax, nullptr);
  CallGlobal("pseudo_cutscene_start", {}, participant);
  Function_Replace("animcurve_get_channel", channelRoutine);
  EXPECT_EQ(ChannelsAsked(), (std::vector<std::string>{"5 0", "5 1", "5 2"}));
  const QJRValue queue = Global("pseudo_cutscene_array");
  ASSERT_EQ(queue.Kind(), VALUE_ARRAY);
  // Three steps went in, one of them twice. The queue holds framing, first, second, framing, so
  // the repeated step is queued once.
  ASSERT_EQ(queue.pRefArray->m_length, 4);
  // Compares object pointers: the queue refers to the very steps that were created, not to copies
  // of them.
  EXPECT_EQ(queue.pRefArray->m_Array[1].pObj, first.pObj);
  EXPECT_EQ(queue.pRefArray->m_Array[2].pObj, second.pObj);
  // Entries 0 and 3 both carry the camera's resting place in this room, (2000, 1500) at angle 0
  // and zoom 1, so the sequence sets out from the present framing and returns to it.
  for (const int framing : {0, 3}) {
    SCOPED_TRACE(framing);
    QJObjectBase* step = queue.pRefArray->m_Array[framing].pObj;
    auto field = [&](const char* name) { return QJMemberGet(step, QJMemberName(name).Id()).asReal(); };
    EXPECT_EQ(field("x_destino"), 2000);
    EXPECT_EQ(field("y_destino"), 1500);
    EXPECT_EQ(field("angle_destino"), 0);
    EXPECT_EQ(field("zoom_destino"), 1);
    EXPECT_EQ(field("timer_para_chegar"), 2);
    EXPECT_EQ(field("timer_no_destino"), 0.04);
    EXPECT_EQ(field("ac_para_chegar"), 100);
    EXPECT_EQ(field("ac_zoom_no_lugar"), 100);
  }
  EXPECT_TRUE(Global("pseudo_cutscene_ativo").asBool());
  EXPECT_EQ(Global("pseudo_cutscene_step").asReal(), 1);
  QJRValue alarm;
  // alarm is an array variable, so it is read with an element index, here 0, which MemberOf does
  // not take.
  Variable_GetValue_Direct(AsObject(parallax), QJMemberName("alarm").Id(), 0, &alarm, false, false);
  EXPECT_EQ(alarm.asReal(), 2);
  // No frame has run since the start, so the parallax goes while its alarm still has two steps to
  // count and the alarm cannot fire in a later test.
  Builtin("instance_destroy", {MemberOf(parallax, "id")});
  // A second start changes nothing.
  CallGlobal("pseudo_cutscene_start", {}, participant);
  // The same array object with the same length shows that the second start neither rebuilt the
  // queue nor added to it.
  EXPECT_EQ(Global("pseudo_cutscene_array").pRefArray, queue.pRefArray);
  EXPECT_EQ(queue.pRefArray->m_length, 4);
  Builtin("instance_destroy", {MemberOf(participant, "id")});
  // Ends the cutscene by hand, since the flag would otherwise stay true in the game that the
  // following tests share.
  QJMemberSet(g_pGlobal, QJMemberName("pseudo_cutscene_ativo").Id(), QJRValue(false));
}

std::string Txt(const char* id) { return TextOf(CallGlobal("txt", {id})); }

TEST_F(StartedBundle, TextsComeInTheLanguageOfTheSettings) {
  EXPECT_EQ(TextOf(Global("localizacao_idioma")), "PT");
  EXPECT_EQ(Txt("BT_JOGAR"), "Jogar");
  EXPECT_EQ(Txt("NO_SUCH_TEXT"), "[ ERRO : NO_SUCH_TEXT]");
  // The code is given in lower case, yet the settings file must hold it as EN. The file is read
  // back only after this call, so it shows what the change wrote.
  CallGlobal("localizacao_set_idioma", {"en", true});
  EXPECT_EQ(Txt("BT_JOGAR"), "Play");
  const fs::path settings = *folder / "save" / "config_vexo.ini";
  std::ifstream file(settings);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("[idioma]"), std::string::npos) << text;
  EXPECT_NE(text.find("idioma=\"EN\""), std::string::npos) << text;
  // The Chinese column is empty: an empty text, not the marker.
  CallGlobal("localizacao_set_idioma", {"CH"});
  EXPECT_EQ(Txt("BT_JOGAR"), "");
  // Returns the language to Portuguese with the same second argument as the English call, because
  // later tests expect texts such as "Jogar".
  CallGlobal("localizacao_set_idioma", {"pt", true});
  EXPECT_EQ(Txt("BT_JOGAR"), "Jogar");
}

// The columns of the surface's pixels that hold ink: red above half, so
// the faint edge of antialiasing does not count.
std::pair<int, int> InkedColumns(int surface, int width, int height) {
  // Scans each pixel and widens a range that starts out inverted. With no ink the result is
  // {width, -1}, which the caller's check of last against first rejects; without a bitmap it is
  // {-1, -1}.
  IBitmap* bitmap = GR_Surface_Screenshot_Part(surface, 0, 0, width, height);
  if (bitmap == nullptr) return {-1, -1};
  int stride = 0;
  const auto* rows = static_cast<const uint8_t*>(bitmap->LockBits(0, nullptr, &stride));
  int first = width, last = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      // Rows are found through the stride, which may be larger than width * 4. Copying the four
      // bytes avoids reading a 32-bit value through a byte pointer; the low byte of the result is
      // red.
      std::memcpy(&pixel, rows + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
      if ((pixel & 0xFF) < 128) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  // The lock is released before the bitmap is deleted; the screenshot belongs to the caller.
  bitmap->UnlockBits();
  delete bitmap;
  return {first, last};
}

TEST_F(StartedBundle, StretchedTextsFitTheirBoxesAsDrawn) {
  constexpr int kWidth = 400, kHeight = 120;
  // The surface is far larger than the box, so text that is not shrunk leaves ink beyond the box,
  // where it can be measured, instead of being cut off at the surface's edge.
  constexpr double kBoxWidth = 100, kBoxHeight = 50, kX = 20, kY = 20, kFntTexto = 3;
  const QJRValue surface = Builtin("surface_create", {double(kWidth), double(kHeight)});
  Builtin("draw_set_font", {kFntTexto});
  Builtin("draw_set_halign", {0.0});
  Builtin("draw_set_valign", {0.0});
  // White has full red, the channel that InkedColumns tests.
  Builtin("draw_set_colour", {16777215.0});
  for (const char* id : {"BT_JOGAR", "BT_JOGAR_NOVAMENTE"}) {
    SCOPED_TRACE(id);
    const QJRValue text = CallGlobal("txt", {id});
    const double width = Builtin("string_width", {text}).asReal();
    const double height = Builtin("string_height", {text}).asReal();
    // One factor serves both directions, and the 1.0 keeps small texts from being enlarged. A text
    // 250 wide and 40 high would get min(0.4, 1.25, 1) = 0.4 and so cover 100 columns.
    const double scale = std::min({kBoxWidth / width, kBoxHeight / height, 1.0});
    // Makes sure both samples really are too large for the box; a text that already fits would be
    // drawn unscaled and prove nothing about shrinking.
    EXPECT_LT(scale, 1);
    Builtin("surface_set_target", {surface});
    // Clears to opaque black in each round, so the second text is not measured together with the
    // ink of the first.
    Builtin("draw_clear_alpha", {0.0, 1.0});
    CallGlobal("draw_text_stretched", {kX, kY, text, kBoxWidth, kBoxHeight});
    Builtin("surface_reset_target", {});
    const auto [first, last] = InkedColumns(int(surface.asReal()), kWidth, kHeight);
    ASSERT_GE(last, first);
    // Two pixels of slack cover rounding and the blank margins of the outer glyphs. The limit
    // below is the box's right edge, 20 + 100, plus one pixel.
    EXPECT_NEAR(last - first + 1, width * scale, 2);
    EXPECT_LE(last, kX + kBoxWidth + 1);
  }
  Builtin("draw_set_colour", {16777215.0});
  // Surfaces are not garbage collected, so this one has to be freed by hand.
  Builtin("surface_free", {surface});
}

// The import against a loopback https server: the reply of the request the
// instance started becomes the table file, which the loader reads back.
// While one lives, show_message and game_end are recorders and the import's
// settings name the server. (The tests stay in StartedBundle's suite, so the
// game is built and started once.)
class SheetImport {
 public:
  // Static because the recorders are installed as plain function pointers and have no SheetImport
  // to write to. The constructor empties both records, so each test counts from zero.
  static inline std::vector<std::string> s_messages;
  static inline int s_gameEnds = 0;
  static void RecordMessage(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    s_messages.push_back(argc > 0 && args[0].Kind() == VALUE_STRING ? RValue_StringText(&args[0]) : "?");
    RValue_SetUndefined(&result);
  }
  // Counts the request instead of carrying it out, which would end the game the rest of the suite
  // still needs.
  static void RecordGameEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
    ++s_gameEnds;
    RValue_SetUndefined(&result);
  }
  explicit SheetImport(const fs::path& save) : save_(save) {
    s_messages.clear();
    s_gameEnds = 0;
    // Each original is looked up before its replacement goes in and is kept with its name, which
    // is all the destructor needs to undo the change.
    for (const auto& [name, routine] :
         {std::pair{"show_message", &RecordMessage}, {"game_end", &RecordGameEnd}}) {
      int index = -1;
      EXPECT_TRUE(Code_Function_Find(name, &index)) << name;
      const char* known = nullptr;
      int count = 0;
      TRoutine original = nullptr;
      Code_Function_GET_the_function(index, &known, &original, &count);
      originals_.emplace_back(name, original);
      Function_Replace(name, routine);
    }
    // Lets the client accept the loopback server's test certificate. The server is a member and so
    // already constructed when this body asks it for its address.
    HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
    ::setenv(game_code::kSheetHostVariable, server.Url("").c_str(), 1);
    ::setenv(game_code::kSheetDocumentVariable, "doc 1", 1);
    ::setenv(game_code::kSheetIdVariable, "7", 1);
    ::setenv(game_code::kSheetFileVariable, "import_test.array", 1);
  }
  // Undoes everything the constructor set, for the benefit of the tests that follow. Removing the
  // file is no error when the import wrote none.
  ~SheetImport() {
    for (const auto& [name, original] : originals_) Function_Replace(name.c_str(), original);
    for (const char* variable : {game_code::kSheetHostVariable, game_code::kSheetDocumentVariable,
                                 game_code::kSheetIdVariable, game_code::kSheetFileVariable})
      ::unsetenv(variable);
    HTTPRequestHandler::SetExtraCertificates("");
    fs::remove(save_ / "import_test.array");
    server.Stop();
  }
  SheetImport(const SheetImport&) = delete;
  SheetImport& operator=(const SheetImport&) = delete;
  // Starts the importer and runs frames until it showed a message (a minute at most).
  void RunImport() {
    // Relies on the message list being empty, as the constructor leaves it; with a message already
    // recorded the loop would not run a single frame.
    const int id = QJKZL_instance_create(0, 0, Object_Find("obj_localizacao_update_dados"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s_messages.empty() && std::chrono::steady_clock::now() < end) {
      MainLoop_Process();
      // The short pause gives the download and the server time to progress between frames. If the
      // minute runs out, the list is still empty and the test's comparison of messages fails.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The importer may have destroyed itself by now, so it is destroyed here only if it still
    // exists.
    if (Builtin("instance_exists", {id}).asBool()) Builtin("instance_destroy", {id});
  }
  bool WroteFile() const { return fs::exists(save_ / "import_test.array"); }
  // Reads the whole file. A missing file gives an empty string, so WroteFile is the way to tell
  // the two apart.
  std::string Written() const {
    std::ifstream file(save_ / "import_test.array");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  loopback::HttpServer server{loopback::Transport::Tls};

 private:
  fs::path save_;
  std::vector<std::pair<std::string, TRoutine>> originals_;
};

TEST_F(StartedBundle, ASheetBecomesTheTableFileAndTheGameEnds) {
  SheetImport import(*folder / "save");
  // No importer may be left over from an earlier test, since it could send requests or show
  // messages of its own.
  EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, Object_Find("obj_localizacao_update_dados")), 0);
  loopback::Reply sheet;
  // One sheet covers several cases: columns in another order, an unused one, padding around a
  // heading and a cell, a row without an id, a quoted cell with a comma and doubled quotes, and
  // both kinds of line ending.
  sheet.body = "NOTA,PT, ID ,EN\r\nx,  Jogar ,T1,Play\r\n,sem id,,\r\ny,\"a, \"\"b\"\"\",T2,\n";
  import.server.Route("/spreadsheets/d/doc%201/export", sheet);
  import.RunImport();
  // The document id "doc 1" must arrive with its space percent-encoded, and the sheet id 7 as gid.
  EXPECT_EQ(import.server.Targets(),
            std::vector<std::string>{"/spreadsheets/d/doc%201/export?format=csv&gid=7"});
  EXPECT_EQ(SheetImport::s_messages,
            std::vector<std::string>{"Arquivo .array salvo com sucesso:\nimport_test.array"});
  EXPECT_EQ(SheetImport::s_gameEnds, 1);
  // Columns come out in a fixed order, with "" for those the sheet lacks, and the row without an
  // id is dropped. The last row, y,"a, ""b""",T2, becomes id T2, an empty EN and the PT text a,
  // "b".
  EXPECT_EQ(
      import.Written(),
      R"([["ID","EN","PT","PT-BA","ES","CH"],["T1","Play","Jogar","","",""],["T2","","a, \"b\"","","",""]])");
  // Loading a file replaces the whole table rather than adding to it, which is why BT_JOGAR then
  // gives the error marker.
  CallGlobal("localizacao_create_ds_map", {"import_test.array"});
  EXPECT_EQ(Txt("T2"), "a, \"b\"");
  EXPECT_EQ(Txt("BT_JOGAR"), "[ ERRO : BT_JOGAR]");
  // Brings the game's own texts back for the other tests, and the next line checks that they are
  // there.
  CallGlobal("localizacao_create_ds_map", {"strings.array"});
  EXPECT_EQ(Txt("BT_JOGAR"), "Jogar");
}

TEST_F(StartedBundle, ASheetWithoutIdsWritesNothingAndTheGameGoesOn) {
  SheetImport import(*folder / "save");
  loopback::Reply sheet;
  // The first column is headed CHAVE, not ID, so the importer has no id column to build the table
  // from.
  sheet.body = "CHAVE,EN\nT1,Play\n";
  import.server.Route("/spreadsheets/d/doc%201/export", sheet);
  import.RunImport();
  EXPECT_EQ(SheetImport::s_messages, std::vector<std::string>{"Coluna 'ID' não encontrada!"});
  EXPECT_EQ(SheetImport::s_gameEnds, 0);
  EXPECT_FALSE(import.WroteFile());
}

TEST_F(StartedBundle, AFailedDownloadEndsTheGameWithoutAFile) {
  SheetImport import(*folder / "save");
  // Starting a server and stopping it yields a well-formed https address at which nothing listens
  // any more, so the connection itself fails. The address is taken while the server still runs.
  loopback::HttpServer closed(loopback::Transport::Tls);
  const std::string host = closed.Url("");
  closed.Stop();
  ::setenv(game_code::kSheetHostVariable, host.c_str(), 1);
  import.RunImport();
  EXPECT_EQ(SheetImport::s_messages,
            std::vector<std::string>{"ERRO AO BAIXAR PLANILHA DE LOCALIZAÇÃO / TRADUÇÃO."});
  EXPECT_EQ(SheetImport::s_gameEnds, 1);
  EXPECT_FALSE(import.WroteFile());
}

TEST_F(StartedBundle, OnlyAnHttpsHostIsAskedAndOnlyWhenTheIdsAreSet) {
  SheetImport import(*folder / "save");
  ::setenv(game_code::kSheetHostVariable,
           ("http://127.0.0.1:" + std::to_string(import.server.Port())).c_str(), 1);
  const int object = Object_Find("obj_localizacao_update_dados");
  QJKZL_instance_create(0, 0, object);
  // No frame runs between creation and this count, so the importer must already have given up
  // while being created. The address names the running server's port, which leaves the http scheme
  // as the reason.
  EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, object), 0);
  ::setenv(game_code::kSheetHostVariable, import.server.Url("").c_str(), 1);
  ::unsetenv(game_code::kSheetIdVariable);
  // The https host is valid again here, so the missing sheet id is the only thing left to stop the
  // import.
  QJKZL_instance_create(0, 0, object);
  EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, object), 0);
  // Checked after both attempts: neither of them may have reached the server.
  EXPECT_TRUE(import.server.Targets().empty());
}

}  // namespace
