// The feedback viewer's Draw GUI in the started bundle: its passes drawn into
// a 1920 x 1080 surface and read back (the download message, the top bar
// over a scrolled entry, the preview's frame over 600 passes), and the
// pointer through the window at a GUI of the window's size (the header's
// status cycle and its report to a loopback endpoint, the zones' limit at
// x 1060, the thumb's drag, a short list held at the top).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"
#include "game/code/feedback/FeedbackForm.h"
#include "game/code/feedback/FeedbackViewer.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_ridizado_show_all_Draw_64(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr double kVdRed = 255, kVdGreen = 65280, kVdBlue = 16711680;
constexpr char kVdStatusPath[] = "/REZeDIDa/Quorimba/RidizAdo/UpdateStatusFeedback.php";
constexpr char kVdToken[] = "StatusToken0123456789abcdefghijk";

QJRValue VdMember(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void VdSet(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
double VdNumber(CInstance* instance, const char* name) { return VdMember(instance, name).asReal(); }
std::string VdText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

// A sprite of one colour, w x h.
QJRValue VdSprite(double colour, int w, int h) {
  const QJRValue surface = Builtin("surface_create", {double(w), double(h)});
  Builtin("surface_set_target", {surface});
  Builtin("draw_clear", {colour});
  Builtin("surface_reset_target");
  const QJRValue sprite = Builtin("sprite_create_from_surface",
                                  {surface, 0.0, 0.0, double(w), double(h), false, false, 0.0, 0.0});
  Builtin("surface_free", {surface});
  return sprite;
}

// An entry as the list gives it, with its frames.
QJRValue VdEntry(const std::string& id, const char* status, const char* tipo, const QJRValue& frames) {
  QJRValue entry = Builtin("array_create", {0.0});
  const std::string values[] = {"klt", "v1",  "agora", "rm_x",  id,   status,
                                "e@x", "d#1", "Nome",  "texto", tipo, "https://127.0.0.1/z.zip"};
  for (const std::string& value : values) Builtin("array_push", {entry, QJRValue(value.c_str())});
  Builtin("array_push", {entry, QJRValue(-1.0)});
  Builtin("array_push", {entry, frames});
  return entry;
}

QJRValue VdFrames(std::initializer_list<QJRValue> sprites) {
  QJRValue frames = Builtin("array_create", {0.0});
  for (const QJRValue& sprite : sprites) Builtin("array_push", {frames, sprite});
  return frames;
}

// The viewer's room with no endpoint: an empty list, shown after its alarm.
// The frames run on a test clock with the window's input source, the window
// and the GUI both 1920 x 1080, so a window pixel is a GUI pixel.
class VdViewer {
 public:
  VdViewer() : clientWidth_(g_ClientWidth), clientHeight_(g_ClientHeight) {
    unsetenv(game_code::kFeedbackEndpointVariable);
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    Timing_SetClock(&clock_);
    Timing_Init();
    SDLInputSource_Install();
    Builtin("room_goto", {double(Room_Find("rm_ridizado_show_all"))});
    Step(12);
    viewer = CInstance::Find(
        Builtin("instance_find", {double(Object_Find("obj_ridizado_show_all")), 0.0}).asInt32());
  }
  ~VdViewer() {
    for (const QJRValue& sprite : sprites) Builtin("sprite_delete", {sprite});
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
    g_ClientWidth = clientWidth_;
    g_ClientHeight = clientHeight_;
  }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.now += kStepMicroseconds;
      DoAStep();
      DoAStep_CheckRoomChange();
    }
  }
  void Pointer(int x, int y) {
    x_ = x;
    y_ = y;
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDLInputSource_Main().Take(event);
  }
  void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x_;
    event.button.y = y_;
    SDLInputSource_Main().Take(event);
  }
  void Click(int x, int y) {
    Pointer(x, y);
    Step();
    Button(true);
    Step();
    Button(false);
    Step();
  }
  QJRValue Sprite(double colour, int w, int h) {
    sprites.push_back(VdSprite(colour, w, h));
    return sprites.back();
  }
  // One pass of the Draw GUI into a cleared 1920 x 1080 surface, read back
  // by the test's check.
  template <class Check>
  void Drawn(Check check) {
    const QJRValue surface = Builtin("surface_create", {1920.0, 1080.0});
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {0.0, 1.0});
    kzl_Object_obj_ridizado_show_all_Draw_64(viewer, viewer);
    Builtin("draw_set_alpha", {1.0});
    Builtin("surface_reset_target");
    check([&surface](int x, int y) {
      return Builtin("surface_getpixel", {surface, double(x), double(y)}).asReal();
    });
    Builtin("surface_free", {surface});
  }
  // The header block's end for an entry at `top` with a preview.
  double HeaderEnd(double top, int position, const char* tipo, const char* status) {
    Builtin("draw_set_font", {1.0});
    const std::string header = "[" + std::to_string(position) + "] | Tipo: " + tipo + " | Status: " + status;
    return top + Builtin("string_height", {QJRValue(header.c_str())}).asReal() * 0.75 + 15;
  }

  GuiOfTheWindow gui;
  CInstance* viewer = nullptr;
  std::vector<QJRValue> sprites;

 private:
  StepClock clock_;
  int clientWidth_, clientHeight_;
  int x_ = 0, y_ = 0;
};

TEST_F(StartedBundle, FeedbackViewerDrawsItsMessageBarAndPreview) {
  DrawFrames();  // the viewer's surfaces, drawn across its passes, are read back
  VdViewer vd;
  ASSERT_NE(vd.viewer, nullptr);
  ASSERT_EQ(VdNumber(vd.viewer, "downloading"), 0);
  // While downloading, the message alone, centred.
  VdSet(vd.viewer, "downloading", QJRValue(true));
  vd.Drawn([](auto pixel) {
    int ink = 0, away = 0;
    for (int y = 520; y <= 560; y += 2)
      for (int x = 760; x <= 1160; x += 2) ink += pixel(x, y) != 0;
    for (int y = 0; y < 1080; y += 40)
      for (int x = 0; x < 1920; x += 40)
        away += (std::abs(y - 540) > 40 || std::abs(x - 960) > 220) && pixel(x, y) != 0;
    EXPECT_GT(ink, 20);
    EXPECT_EQ(away, 0);
  });
  // A red preview scrolled under the top bar: the bar covers it.
  VdSet(vd.viewer, "downloading", QJRValue(false));
  QJRValue entries = Builtin("array_create", {0.0});
  Builtin("array_push", {entries, VdEntry("1", "novo", "BUG", VdFrames({vd.Sprite(kVdRed, 200, 300)}))});
  VdSet(vd.viewer, "dados_feedbacks", entries);
  VdSet(vd.viewer, "max_frames", QJRValue(1.0));
  VdSet(vd.viewer, "y_scroll", QJRValue(50.0));
  vd.Drawn([](auto pixel) {
    EXPECT_EQ(pixel(5, 60), 2368548) << "the bar over the preview";
    EXPECT_EQ(pixel(2, 2), 2368548);
    EXPECT_EQ(pixel(1900, 98), 2368548);
    EXPECT_EQ(pixel(5, 150), kVdRed) << "the preview below the bar";
    EXPECT_EQ(pixel(195, 340), kVdRed);
  });
}

// With 50 frames the preview runs through them and is back at frame 0 on
// the 600th pass; frame 49 shows for the last hundred and ten.
TEST_F(StartedBundle, FeedbackViewerPreviewLoopsEverySixHundredPasses) {
  DrawFrames();  // the viewer's surfaces, drawn across its passes, are read back
  VdViewer vd;
  ASSERT_NE(vd.viewer, nullptr);
  const QJRValue red = vd.Sprite(kVdRed, 20, 20), green = vd.Sprite(kVdGreen, 20, 20),
                 blue = vd.Sprite(kVdBlue, 20, 20);
  QJRValue frames = Builtin("array_create", {0.0});
  for (int k = 0; k < 50; ++k) Builtin("array_push", {frames, k == 0 ? red : k == 49 ? blue : green});
  QJRValue entries = Builtin("array_create", {0.0});
  Builtin("array_push", {entries, VdEntry("1", "novo", "BUG", frames)});
  VdSet(vd.viewer, "dados_feedbacks", entries);
  VdSet(vd.viewer, "max_frames", QJRValue(50.0));
  VdSet(vd.viewer, "frame_img", QJRValue(0.0));
  VdSet(vd.viewer, "y_scroll", QJRValue(150.0));
  // The passes draw into one small surface; the preview's pixel is read at
  // the passes that matter.
  const QJRValue surface = Builtin("surface_create", {64.0, 400.0});
  std::vector<double> shown;
  for (int pass = 1; pass <= 600; ++pass) {
    Builtin("surface_set_target", {surface});
    Builtin("draw_clear_alpha", {0.0, 1.0});
    kzl_Object_obj_ridizado_show_all_Draw_64(vd.viewer, vd.viewer);
    Builtin("draw_set_alpha", {1.0});
    Builtin("surface_reset_target");
    const bool read = pass == 1 || pass == 11 || pass == 489 || pass == 490 || pass == 599 || pass == 600;
    shown.push_back(read ? Builtin("surface_getpixel", {surface, 10.0, 160.0}).asReal() : -1);
  }
  Builtin("surface_free", {surface});
  EXPECT_EQ(shown[0], kVdRed) << "frame 0 for the first ten passes";
  EXPECT_EQ(shown[10], kVdGreen);
  EXPECT_EQ(shown[488], kVdGreen);
  EXPECT_EQ(shown[489], kVdBlue) << "frame 49 from pass 490 (0.1 added 490 times reaches 49)";
  EXPECT_EQ(shown[598], kVdBlue);
  EXPECT_EQ(shown[599], kVdRed) << "back at frame 0 on the 600th pass";
  // A scrub left of the preview gives a negative position: frame 0 shows.
  VdSet(vd.viewer, "frame_img", QJRValue(-7.0));
  vd.Drawn([](auto pixel) { EXPECT_EQ(pixel(10, 160), kVdRed); });
}

// The header of a "validado" entry cycles it to "novo" and reports it; the
// same press at x 1100 does nothing.
TEST_F(StartedBundle, FeedbackViewerHeaderPressCyclesAndReportsTheStatus) {
  loopback::HttpServer server(loopback::Transport::Tls);
  server.Route(kVdStatusPath, loopback::Reply{});
  VdViewer vd;
  ASSERT_NE(vd.viewer, nullptr);
  setenv(game_code::kFeedbackEndpointVariable, server.Url("/").c_str(), 1);
  setenv(game_code::kFeedbackStatusTokenVariable, kVdToken, 1);
  HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  QJRValue entries = Builtin("array_create", {0.0});
  Builtin("array_push", {entries, VdEntry("87", "validado", "BUG", VdFrames({vd.Sprite(kVdRed, 200, 300)}))});
  VdSet(vd.viewer, "dados_feedbacks", entries);
  VdSet(vd.viewer, "max_frames", QJRValue(1.0));
  const int y = int(vd.HeaderEnd(150, 0, "BUG", "validado")) - 20;
  const auto status = [&vd] {
    return VdText(VdMember(vd.viewer, "dados_feedbacks").pRefArray->m_Array[0].pRefArray->m_Array[5]);
  };
  vd.Click(1100, y);
  EXPECT_EQ(status(), "validado") << "right of the zones' limit";
  vd.Click(300, y);
  EXPECT_EQ(status(), "novo");
  bool sent = false;
  for (int i = 0; i < 1500 && !sent; ++i) {
    vd.Step();
    sent = !server.Requests().empty();
    if (!sent) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(sent);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "POST");
  EXPECT_EQ(server.Requests()[0].body, std::string("id=87&status=novo&t=") + kVdToken);
  unsetenv(game_code::kFeedbackEndpointVariable);
  unsetenv(game_code::kFeedbackStatusTokenVariable);
  HTTPRequestHandler::SetExtraCertificates("");
}

// The thumb dragged to its lowest point puts the list's end at y 500; a
// list shorter than 350 px stays at the top whatever the wheel did.
TEST_F(StartedBundle, FeedbackViewerScrollsByTheThumbAndHoldsAShortList) {
  VdViewer vd;
  ASSERT_NE(vd.viewer, nullptr);
  QJRValue entries = Builtin("array_create", {0.0});
  for (int i = 0; i < 6; ++i)
    Builtin("array_push",
            {entries, VdEntry(std::to_string(i), "novo", "BUG", VdFrames({vd.Sprite(kVdRed, 100, 400)}))});
  VdSet(vd.viewer, "dados_feedbacks", entries);
  VdSet(vd.viewer, "max_frames", QJRValue(1.0));
  vd.Step();
  const double scrollMax = VdNumber(vd.viewer, "y_scroll_max");  // 500 less the list's height
  EXPECT_LE(scrollMax, 500 - 6 * 450);
  vd.Pointer(1915, 500);
  vd.Step();
  vd.Button(true);
  vd.Step();
  vd.Pointer(1915, 1030);
  vd.Step(2);
  vd.Button(false);
  vd.Step();
  EXPECT_EQ(VdNumber(vd.viewer, "y_scroll"), scrollMax) << "the list's end at y 500";
  EXPECT_FALSE(VdMember(vd.viewer, "is_scroll").asBool());

  // One entry of 300 px: shorter than 350, held at 150.
  QJRValue one = Builtin("array_create", {0.0});
  Builtin("array_push", {one, VdEntry("9", "novo", "BUG", VdFrames({vd.Sprite(kVdRed, 100, 250)}))});
  VdSet(vd.viewer, "dados_feedbacks", one);
  VdSet(vd.viewer, "y_scroll", QJRValue(120.0));
  vd.Step();
  EXPECT_EQ(VdNumber(vd.viewer, "y_scroll"), 150);
}

// The top bar's toggles hide the entries of their type or status, and show
// them again; the texts' zone copies the entry's texts and the zone over
// the preview its zip's address; the frame bar held and dragged scrubs the
// preview and lets go on release.
TEST_F(StartedBundle, FeedbackViewerFiltersCopyZonesAndFrameBar) {
  DrawFrames();  // the viewer's surfaces, drawn across its passes, are read back
  VdViewer vd;
  ASSERT_NE(vd.viewer, nullptr);
  QJRValue entries = Builtin("array_create", {0.0});
  Builtin("array_push",
          {entries, VdEntry("1", "novo", "BUG",
                            VdFrames({vd.Sprite(kVdRed, 200, 300), vd.Sprite(kVdBlue, 200, 300)}))});
  Builtin("array_push",
          {entries, VdEntry("2", "validado", "Comentário",
                            VdFrames({vd.Sprite(kVdGreen, 200, 300), vd.Sprite(kVdGreen, 200, 300)}))});
  VdSet(vd.viewer, "dados_feedbacks", entries);
  VdSet(vd.viewer, "max_frames", QJRValue(2.0));
  VdSet(vd.viewer, "frame_img", QJRValue(0.0));
  const auto top = [&vd] {
    double colour = -1;
    VdSet(vd.viewer, "frame_img", QJRValue(0.0));
    vd.Drawn([&colour](auto pixel) { colour = pixel(5, 160); });
    return colour;
  };
  ASSERT_EQ(top(), kVdRed);

  // The toggles' places as the bar lays them out.
  Builtin("draw_set_font", {1.0});
  const auto width = [](const char* text) { return Builtin("string_width", {QJRValue(text)}).asReal(); };
  std::map<std::string, double> centre;
  double x = width("Filtrar:") + 100;
  for (const auto& [label, gap] : std::vector<std::pair<const char*, double>>{
           {"BUGs", 0}, {"Comentário", 50}, {"NOVO", 250}, {"DESCARTADO", 50}, {"VALIDADO", 50}}) {
    x += gap;
    centre[label] = x + width(label) / 2;
    x += width(label);
  }
  const struct {
    const char* toggle;
    const char* flag;
    bool on;          // the flag after the press
    double topShown;  // the first entry's preview colour then
  } presses[] = {
      {"BUGs", "filtro_bug", false, kVdGreen},
      {"BUGs", "filtro_bug", true, kVdRed},
      {"NOVO", "filtro_status_novo", false, kVdGreen},
      {"VALIDADO", "filtro_status_validado", false, -1},
      {"NOVO", "filtro_status_novo", true, kVdRed},
      {"VALIDADO", "filtro_status_validado", true, kVdRed},
      {"Comentário", "filtro_comentario", false, kVdRed},
      {"Comentário", "filtro_comentario", true, kVdRed},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(std::string(p.toggle) + (p.on ? " on" : " off"));
    vd.Click(int(centre[p.toggle]), 50);
    EXPECT_EQ(VdMember(vd.viewer, p.flag).asBool(), p.on);
    if (p.topShown >= 0) {
      EXPECT_EQ(top(), p.topShown);
    } else {
      vd.Drawn([](auto pixel) { EXPECT_EQ(pixel(5, 160), 0) << "nothing listed"; });
    }
  }

  // The copy zones of the first entry, below its header.
  const double below = vd.HeaderEnd(150, 0, "BUG", "novo") + 10;
  Builtin("clipboard_set_text", {QJRValue("")});
  vd.Click(600, int(below));
  EXPECT_EQ(VdText(Builtin("clipboard_get_text")),
            "[0] | Tipo: BUG | Status: novo\nQuem: Nome | e@x | discord: d#1\nVersao: v1 | horario: agora\n"
            "Level: rm_x\nFeedback:\ntexto");
  vd.Click(100, int(below));
  EXPECT_EQ(VdText(Builtin("clipboard_get_text")), "https://127.0.0.1/z.zip");
  vd.Click(1100, int(below) + 40);
  EXPECT_EQ(VdText(Builtin("clipboard_get_text")), "https://127.0.0.1/z.zip") << "right of the zones' limit";

  // The frame bar under the first preview (y 450), held at x 50 and dragged
  // to x 150: the preview follows, frame 1 past the middle.
  vd.Pointer(50, 455);
  vd.Step();
  vd.Button(true);
  vd.Step();
  EXPECT_EQ(VdNumber(vd.viewer, "is_scroll_player"), 0);
  EXPECT_NEAR(VdNumber(vd.viewer, "frame_img"), 0.5, 0.11);
  vd.Pointer(150, 460);
  vd.Step();
  EXPECT_NEAR(VdNumber(vd.viewer, "frame_img"), 1.5, 0.11);
  vd.Drawn([](auto pixel) {
    EXPECT_EQ(pixel(5, 160), kVdBlue) << "frame 1 shown";
    EXPECT_EQ(pixel(140, 462), 16777215) << "the bar filled to three quarters, thick while held";
    EXPECT_NE(pixel(170, 462), 16777215);
  });
  vd.Button(false);
  vd.Pointer(600, 700);
  vd.Step();
  EXPECT_EQ(VdNumber(vd.viewer, "is_scroll_player"), -10);
}

}  // namespace
