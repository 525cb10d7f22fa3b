// The feedback form in the started bundle: the ring of the last seconds of
// play, the ways into the form, its fields and input as a player's clicks
// and keys reach them, and the record, archive and upload against a
// loopback https server, with the replies that close, resend or show the
// error line.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/Http/HttpRequestHandler.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Run/JobManager.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Platform/Timing.h"
#include "game/code/feedback/FeedbackForm.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/common/http/LoopbackHttpServer.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_ridizado_controller_Alarm_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

int Length(const RValue& value) {
  return value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr ? value.pRefArray->m_length : 0;
}

constexpr char kFormToken[] = "TestUploadToken0123456789abcdefgh";
constexpr char kFormAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char kFormUploadTarget[] = "/REZeDIDa/Quorimba/RidizAdo/UploadFeedback.php";
const char* const kFormScreenObjects[] = {"obj_controle_tela_ridizado", "obj_botao_ridizado",
                                          "obj_botao_texto_ridizado"};

std::string FormText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}
QJRValue FormGet(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
void FormSet(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
void FormSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}
double FormObject(const char* name) { return Object_Find(name); }
int FormCount(const char* object) { return Builtin("instance_number", {FormObject(object)}).asInt32(); }
CInstance* FormFirst(const char* object) {
  return CInstance::Find(Builtin("instance_find", {FormObject(object), 0.0}).asInt32());
}
double FormAlarm(CInstance* instance) {
  QJRValue alarm, id(double(instance->i_id));
  QJKZL_Variable_GetValue(id, QJMemberName("alarm").Id(), 0, &alarm);
  return alarm.asReal();
}
QJRValue FormCallGlobal(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  try {
    return CallGlobal(name, arguments);
  } catch (const QJKZLException& error) {
    ADD_FAILURE() << name << ": " << error.message();
    return QJRValue();
  }
}

// The test's stretch of room 9: the screen's own objects asleep (they take
// the confirm and the clicks too), and no form, field or test instance left
// behind.
class FormRoom {
 public:
  FormRoom() {
    InputState_Reset();
    if (Current_Room != 9) {
      Builtin("room_goto", {9.0});
      MainLoop_Process();
    }
    for (const char* object : kFormScreenObjects) Builtin("instance_deactivate_object", {FormObject(object)});
  }
  ~FormRoom() {
    Builtin("instance_destroy", {FormObject("obj_ridizado_get")});
    Builtin("instance_destroy", {FormObject("obj_input_text")});
    for (const char* object : kFormScreenObjects) Builtin("instance_activate_object", {FormObject(object)});
    InputState_Reset();
  }
  FormRoom(const FormRoom&) = delete;
  FormRoom& operator=(const FormRoom&) = delete;
};

// The runner's frames on a clock the test moves, with the window's input
// source in place. The window's client area is 1920 x 1080, as the desktop
// shell reports it; the GUI is the application surface's 2560 x 1440, so a
// GUI pixel is reached from the window pixel three quarters of it, rounded
// up (the GUI position is floored), which hits every GUI pixel but those
// one short of a multiple of 4.
class FormFrames {
 public:
  FormFrames() : clientWidth_(g_ClientWidth), clientHeight_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    Timing_SetClock(&clock_);
    Timing_Init();
    SDLInputSource_Install();
    DoAStep();
  }
  ~FormFrames() {
    // Frames are drawn again after it, as before DrawOnlyForCaptures.
    if (ring_ != nullptr && StartedBundle::framesDropped) StartedBundle::DrawFrames();
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
    g_ClientWidth = clientWidth_;
    g_ClientHeight = clientHeight_;
  }
  FormFrames(const FormFrames&) = delete;
  FormFrames& operator=(const FormFrames&) = delete;
  // From here on only the steps the ring's captures read are drawn: the
  // step before its alarm fires (the capture copies the application surface
  // that step drew) and the step it fires in (the copy into the ring's slot
  // is a draw); the others are dropped. The ring's slots then hold drawn
  // frames of play, and the case pays for two drawn steps in twenty.
  void DrawOnlyForCaptures(CInstance* ring) { ring_ = ring; }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      if (ring_ != nullptr) {
        // The alarm counts down before the step's events: 1 fires in this
        // step, 2 in the next; a ring without its alarm set draws, to be safe.
        const bool draw = FormAlarm(ring_) <= 2;
        if (draw && StartedBundle::framesDropped) StartedBundle::DrawFrames();
        if (!draw && !StartedBundle::framesDropped) StartedBundle::DropFrames();
      }
      clock_.now += kStepMicroseconds;
      // The main-thread jobs the frame loop runs in a frame's spare time
      // (an archive's save ends in one).
      if (g_pJobMan != nullptr) g_pJobMan->Process(kStepMicroseconds);
      DoAStep();
      DoAStep_CheckRoomChange();
    }
  }
  // Steps with a moment of real time each (the zip and HTTP workers run on
  // their own) until done() or the limit.
  template <class Done>
  bool StepUntil(Done done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void Key(bool down, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDLInputSource_Main().Take(event);
  }
  void Press(SDL_Scancode scancode) {
    Key(true, scancode);
    Step();
    Key(false, scancode);
    Step();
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
    Button(true);
    Step();
    Button(false);
    Step();
  }
  // The pointer at a GUI pixel.
  void GuiPointer(int x, int y) {
    Pointer((x * 3 + 3) / 4, (y * 3 + 3) / 4);
    Step();
    EXPECT_EQ(Builtin("device_mouse_x_to_gui", {0.0}).asReal(), x);
    EXPECT_EQ(Builtin("device_mouse_y_to_gui", {0.0}).asReal(), y);
  }
  void GuiClick(int x, int y) {
    GuiPointer(x, y);
    Button(true);
    Step();
    Button(false);
    Step();
  }
  // Each character as the window's text input gives it.
  void Type(const std::vector<std::string>& characters) {
    for (const std::string& character : characters) {
      Key(true, SDL_SCANCODE_A);
      SDL_Event event{};
      event.type = SDL_TEXTINPUT;
      std::strncpy(event.text.text, character.c_str(), sizeof(event.text.text) - 1);
      SDLInputSource_Main().Take(event);
      Step();
      Key(false, SDL_SCANCODE_A);
      Step();
    }
  }

 private:
  StepClock clock_;
  int clientWidth_, clientHeight_;
  int x_ = 0, y_ = 0;
  CInstance* ring_ = nullptr;
};

// The upload's settings for the test's scope: a loopback https server and
// the test token; the server's certificate trusted.
class FormUploadSettings {
 public:
  explicit FormUploadSettings(const std::string& endpoint) {
    setenv(game_code::kFeedbackEndpointVariable, endpoint.c_str(), 1);
    setenv(game_code::kFeedbackTokenVariable, kFormToken, 1);
    HTTPRequestHandler::SetExtraCertificates(loopback::TestCertificatePath());
  }
  ~FormUploadSettings() {
    unsetenv(game_code::kFeedbackEndpointVariable);
    unsetenv(game_code::kFeedbackTokenVariable);
    HTTPRequestHandler::SetExtraCertificates("");
  }
  FormUploadSettings(const FormUploadSettings&) = delete;
  FormUploadSettings& operator=(const FormUploadSettings&) = delete;
};

// A file the game wrote, wherever the file layer put it: a path in
// working_directory (the bundle's folder) lands in the save area, and the
// archive's name in the save area's "default" folder (zip_save writes it
// by an asynchronous save). Empty when there is none.
fs::path FormWritten(const fs::path& bundle, const std::string& written) {
  const fs::path given(written);
  const fs::path inside = given.is_absolute() ? given.lexically_relative(bundle) : given;
  for (const fs::path& candidate : {given, bundle / "save" / inside, bundle / "save" / "default" / inside})
    if (fs::exists(candidate)) return candidate;
  return {};
}

std::string FormBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string FormPercentDecoded(const std::string& value) {
  std::string decoded;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '%' && i + 2 < value.size()) {
      decoded += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += value[i] == '+' ? ' ' : value[i];
    }
  }
  return decoded;
}

std::string FormBase64Decoded(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const size_t at = kAlphabet.find(c);
    if (at == std::string::npos) return "(not base64)";
    bits = (bits << 6) | uint32_t(at);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += char((bits >> count) & 0xff);
    }
  }
  return bytes;
}

// The body's fields in their order, each decoded.
std::vector<std::pair<std::string, std::string>> FormFields(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t start = 0;
  while (start < body.size()) {
    const size_t end = std::min(body.find('&', start), body.size());
    const std::string pair = body.substr(start, end - start);
    const size_t equals = std::min(pair.find('='), pair.size());
    fields.emplace_back(pair.substr(0, equals),
                        FormPercentDecoded(pair.substr(std::min(equals + 1, pair.size()))));
    start = end + 1;
  }
  return fields;
}

struct FormEntry {
  std::string name, bytes;
};
std::vector<FormEntry> FormEntries(const std::string& archive) {
  std::vector<FormEntry> entries;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (zip == nullptr) {
    if (source != nullptr) zip_source_free(source);
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(zip, i, 0, &stat);
    std::string bytes(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, i, 0);
    zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    entries.push_back({stat.name, bytes});
  }
  zip_close(zip);
  return entries;
}

// A PNG's width and height from its header; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> FormPngSize(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&png](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  return {word(16), word(20)};
}

}  // namespace
namespace {

// The application surface painted one colour, as a frame of play.
void FormPaintPlay(double colour) {
  Builtin("surface_set_target", {double(g_ApplicationSurface)});
  Builtin("draw_clear", {colour});
  Builtin("surface_reset_target");
}
double FormColourOf(int capture) { return double(capture * 0x030201 + 0x010101); }
double FormSlotPixel(CInstance* ring, int slot) {
  const QJRValue surfaces = FormGet(ring, "array_surfaces");
  return Builtin("surface_getpixel", {QJRValue(surfaces.pRefArray->m_Array[slot]), 7.0, 5.0}).asReal();
}

// The large blur over a 2560 x 1440 surface costs the software renderer
// about a second a frame under the sanitizers: tests that step the form
// for long take it off once they have seen it.
void FormUnblurred(CInstance* form) { Builtin("layer_clear_fx", {FormGet(form, "layer_blur")}); }

// The ring fed 53 colour-coded frames of play by its own alarm: built once
// at the first capture, three captures a second, the last 50 kept oldest
// first from count_frame; frozen while the game is paused; a lost slot
// rebuilds the ring instead of becoming the target.
TEST_F(StartedBundle, FeedbackRingKeepsTheLastFiftyCapturesOldestFirst) {
  FormRoom room;
  DrawFrames();  // the frames of play it paints are read back from the ring
  const int width = GR_Surface_Get_Width(g_ApplicationSurface),
            height = GR_Surface_Get_Height(g_ApplicationSurface);
  ASSERT_EQ(width, 2560);
  ASSERT_EQ(height, 1440);
  const double speed = Builtin("game_get_speed", {0.0}).asReal();
  Builtin("game_set_speed", {60.0, 0.0});
  CInstance* ring = CInstance::Find(
      Builtin("instance_create_depth", {0.0, 0.0, 0.0, FormObject("obj_ridizado_controller")}).asInt32());
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(FormAlarm(ring), 6);  // a tenth of a second at 60 steps a second
  EXPECT_EQ(Length(FormGet(ring, "array_surfaces")), 1);
  FormSetGlobal("in_pause_any", false);
  std::string console;
  {
    runner_test::ConsoleCapture capture;
    for (int capture_ = 1; capture_ <= 53; ++capture_) {
      FormPaintPlay(FormColourOf(capture_));
      kzl_Object_obj_ridizado_controller_Alarm_0(ring, ring);
      if (capture_ == 1) {
        EXPECT_EQ(FormAlarm(ring), 20);
        EXPECT_EQ(FormGet(ring, "count_frame").asReal(), 1);
      }
    }
    console = capture.Text();
  }
  size_t rebuilds = 0;
  for (size_t at = console.find("obj_ridizado_controller >> reset surfaces gif"); at != std::string::npos;
       at = console.find("obj_ridizado_controller >> reset surfaces gif", at + 1))
    ++rebuilds;
  EXPECT_EQ(rebuilds, 1u);
  EXPECT_EQ(FormGet(ring, "count_frame").asReal(), 3);
  const QJRValue surfaces = FormGet(ring, "array_surfaces");
  ASSERT_EQ(Length(surfaces), 50);
  const QJRValue first(surfaces.pRefArray->m_Array[0]);
  EXPECT_EQ(Builtin("surface_get_width", {first}).asReal(), 853);
  EXPECT_EQ(Builtin("surface_get_height", {first}).asReal(), 480);
  for (int k = 0; k < 50; ++k)
    EXPECT_EQ(FormSlotPixel(ring, (3 + k) % 50), FormColourOf(4 + k)) << "entry " << k;

  // Paused: nothing taken, the alarm polls again a third of a second later.
  FormSetGlobal("in_pause_any", true);
  FormPaintPlay(FormColourOf(60));
  kzl_Object_obj_ridizado_controller_Alarm_0(ring, ring);
  FormSetGlobal("in_pause_any", false);
  EXPECT_EQ(FormGet(ring, "count_frame").asReal(), 3);
  EXPECT_EQ(FormAlarm(ring), 20);
  EXPECT_EQ(FormSlotPixel(ring, 3), FormColourOf(4));

  // The slot to write is gone: a new ring, black but for the new capture.
  Builtin("surface_free", {QJRValue(surfaces.pRefArray->m_Array[3])});
  FormPaintPlay(FormColourOf(61));
  kzl_Object_obj_ridizado_controller_Alarm_0(ring, ring);
  EXPECT_EQ(FormGet(ring, "count_frame").asReal(), 4);
  EXPECT_EQ(FormSlotPixel(ring, 3), FormColourOf(61));
  EXPECT_EQ(FormSlotPixel(ring, 10), 0);
  const QJRValue rebuilt = FormGet(ring, "array_surfaces");
  for (int i = 0; i < Length(rebuilt); ++i)
    Builtin("surface_free", {QJRValue(rebuilt.pRefArray->m_Array[i])});
  Builtin("instance_destroy", {double(ring->i_id)});
  Builtin("game_set_speed", {speed, 0.0});
}

// Relative luminance of a 0xRRGGBB colour, and the contrast of two of
// them, as readability guidelines for text measure them.
double FormLuminance(uint32_t rgb) {
  const auto channel = [](uint32_t value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16 & 0xff) + 0.7152 * channel(rgb >> 8 & 0xff) +
         0.0722 * channel(rgb & 0xff);
}
double FormContrast(uint32_t a, uint32_t b) {
  const double la = FormLuminance(a), lb = FormLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The form writes its labels in white; each surface they lie on is dark
// enough to read them (at least 4.5 : 1): the panel (field titles, the send
// type's title, the sending and error lines), the send type buttons, the
// send button and the title's header.
TEST_F(StartedBundle, FeedbackFormLabelsStandOutFromWhatTheyAreDrawnOn) {
  EXPECT_EQ(feedback_form::kWhite, 16777215);
  ASSERT_NEAR(FormContrast(0xffffff, 0x000000), 21, 1e-9);
  ASSERT_NEAR(FormContrast(0xffffff, 0xffffff), 1, 1e-9);
  const char* surfaces[] = {"spr_ridizado_painel", "spr_ridizado_bt_tipo", "spr_ridizado_bt_enviar",
                            "spr_ridizado_cabecalho"};
  for (const char* surface : surfaces) {
    SCOPED_TRACE(surface);
    const manifest::SpriteEntry* found = nullptr;
    for (const manifest::SpriteEntry& sprite : m->sprites)
      if (sprite.name == surface) found = &sprite;
    ASSERT_NE(found, nullptr);
    EXPECT_GE(FormContrast(0xffffff, found->art.colour), 4.5);
  }
}

// F opens one form and a second F none; the planning screen's button opens
// it on a press just inside its circle, not just outside, and hovering puts
// the planning screen's selection back to 0.
TEST_F(StartedBundle, FeedbackFormOpensOnceFromFAndThePlanningButton) {
  FormRoom room;
  EXPECT_EQ(FormText(FormCallGlobal("os_type_string")), "Linux");
  FormFrames frames;
  frames.Press(SDL_SCANCODE_F);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
  EXPECT_TRUE(Global("in_ridizado_get").asBool());
  frames.Press(SDL_SCANCODE_F);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
  EXPECT_EQ(FormCount("obj_input_text"), 4);
  frames.Press(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 0);
  EXPECT_EQ(FormCount("obj_input_text"), 0);
  EXPECT_FALSE(Global("in_ridizado_get").asBool());

  // The planning room's own button and controller.
  Builtin("room_goto", {6.0});
  frames.Step();
  DismissPlanningTutorial();
  CInstance* planning = FormFirst("obj_planejamento_controller");
  CInstance* button = FormFirst("obj_planejamento_ridizado");
  ASSERT_NE(planning, nullptr);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(FormGet(button, "botao_id").asReal(), 32);
  // Where a window pixel lands in the room: two samples of a straight line.
  frames.Pointer(0, 0);
  frames.Step();
  const double mx0 = QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)).asReal();
  const double my0 = QJBuiltinVariable("mouse_y").Get(AsInstance(g_pGlobal)).asReal();
  frames.Pointer(2400, 1200);
  frames.Step();
  const double sx = (QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)).asReal() - mx0) / 2400;
  const double sy = (QJBuiltinVariable("mouse_y").Get(AsInstance(g_pGlobal)).asReal() - my0) / 1200;
  const double centreX = FormGet(button, "x").asReal(), centreY = FormGet(button, "y").asReal() + 100;
  const struct {
    double distance;
    bool opens;
  } cases[] = {{119, true}, {121, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    FormSet(planning, "botao_selecionado", 5.0);
    const int wx = int(std::lround((centreX - mx0) / sx));
    const int wy = int(std::lround((centreY + c.distance - my0) / sy));
    frames.Pointer(wx, wy);
    frames.Step();
    const double dx = QJBuiltinVariable("mouse_x").Get(AsInstance(g_pGlobal)).asReal() - centreX;
    const double dy = QJBuiltinVariable("mouse_y").Get(AsInstance(g_pGlobal)).asReal() - centreY;
    ASSERT_EQ(std::hypot(dx, dy) <= 120, c.opens) << std::hypot(dx, dy);
    EXPECT_EQ(FormGet(planning, "botao_selecionado").asReal(), c.opens ? 0 : 5);
    frames.Click(wx, wy);
    EXPECT_EQ(FormCount("obj_ridizado_get"), c.opens ? 1 : 0);
    Builtin("instance_destroy", {FormObject("obj_ridizado_get")});
    frames.Step();
  }
  // Back in the form's room the persistent controller ends by itself. The
  // cards the planning screen offered persist, and so do the offer and hand
  // lists: they go, so that a later test's draw starts from nothing.
  Builtin("room_goto", {9.0});
  frames.Step(2);
  EXPECT_EQ(FormCount("obj_planejamento_controller"), 0);
  Builtin("instance_destroy", {FormObject("obj_carta")});
  for (const char* list : {"cartas_em_maos", "cartas_ofertadas_no_planejamento"})
    QJMemberSet(g_pGlobal, QJMemberName(list).Id(),
                Builtin("array_create", {4.0, Builtin("array_create", {0.0})}));
}

}  // namespace
namespace {

struct FormFieldSpec {
  const char* variable;
  double maxLength;
  const char* titulo;
  const char* remembered;
};
const FormFieldSpec kFormFieldSpecs[] = {
    {"inst_texto_email", 100, "Email:", "e@x.y"},
    {"inst_texto_discord", 50, "Discord:", "d#1"},
    {"inst_texto_nome", 40, "Seu nome:", "Nome"},
    {"inst_texto_feedback", 1000, "Escreva seu feedback aqui:", ""},
};

CInstance* FormField(CInstance* form, const char* variable) {
  return CInstance::Find(FormGet(form, variable).asInt32());
}
// The form's field that has the focus ("" for none).
std::string FormFocused(CInstance* form) {
  std::string focused;
  for (const FormFieldSpec& spec : kFormFieldSpecs)
    if (FormGet(FormField(form, spec.variable), "enabled").asBool()) focused += spec.variable;
  return focused;
}

CInstance* FormOpen() {
  FormCallGlobal("ridizado_start_quibb");
  return FormFirst("obj_ridizado_get");
}

// The form as Create leaves it: the pause flag, the id, the blurred layer,
// the four fields with their remembered texts and the message focused; then
// the boxes and the close circle as presses reach them, edges inside.
TEST_F(StartedBundle, FeedbackFormFieldsFocusOnPressesWithinTheirBoxes) {
  FormRoom room;
  std::ofstream(*folder / "save" / "feedback_user.ini")
      << "[user]\nemail=\"e@x.y\"\ndiscord=\"d#1\"\nnome=\"Nome\"\n";
  CInstance* form = FormOpen();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(Global("in_ridizado_get").asBool());
  const std::string id = FormText(FormGet(form, "feedback_id"));
  EXPECT_EQ(id.size(), 40u);
  EXPECT_EQ(id.find_first_not_of(kFormAlphabet), std::string::npos) << id;
  const std::string zip = FormText(FormGet(form, "file_zip"));
  EXPECT_EQ(fs::path(zip).filename(), "feedback_" + id + ".zip");
  const QJRValue fx = Builtin("layer_get_fx", {FormGet(form, "layer_blur")});
  EXPECT_EQ(FormText(Builtin("fx_get_name", {fx})), "_filter_large_blur");
  EXPECT_EQ(Builtin("fx_get_parameter", {fx, "g_Radius"}).asReal(), 20);
  FormUnblurred(form);
  for (const FormFieldSpec& spec : kFormFieldSpecs) {
    SCOPED_TRACE(spec.variable);
    CInstance* field = FormField(form, spec.variable);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(FormGet(field, "font").asReal(), 1);
    EXPECT_EQ(FormGet(field, "color").asReal(), 16777215);
    EXPECT_EQ(FormGet(field, "max_length").asReal(), spec.maxLength);
    EXPECT_EQ(FormText(FormGet(field, "titulo")), spec.titulo);
    EXPECT_EQ(FormText(FormGet(field, "text")), spec.remembered);
  }
  EXPECT_EQ(FormFocused(form), "inst_texto_feedback");

  FormFrames frames;
  frames.Step();
  ASSERT_EQ(Builtin("display_get_gui_width").asReal(), 2560);
  ASSERT_EQ(Builtin("display_get_gui_height").asReal(), 1440);
  // The Discord field stands at (1350, 340), one line high and centred; the
  // message field at (220, 705), 400 high from its top.
  CInstance* discord = FormField(form, "inst_texto_discord");
  EXPECT_EQ(FormGet(discord, "x").asReal(), 1350);
  EXPECT_EQ(FormGet(discord, "y").asReal(), 340);
  EXPECT_EQ(FormGet(FormField(form, "inst_texto_feedback"), "y").asReal(), 705);
  const struct {
    int x, y;
    const char* focused;
  } presses[] = {
      {1334, 340, "inst_texto_discord"},
      {1333, 340, ""},
      {2385, 340, "inst_texto_discord"},
      {2386, 340, ""},
      {204, 689, "inst_texto_feedback"},
      {204, 688, ""},
      {600, 1120, "inst_texto_feedback"},
      {600, 1121, ""},
      {202, 900, ""},
  };
  for (const auto& press : presses) {
    SCOPED_TRACE(std::to_string(press.x) + ", " + std::to_string(press.y));
    frames.GuiClick(press.x, press.y);
    EXPECT_EQ(FormFocused(form), press.focused);
  }
  // The type buttons (300 x 110 from (204, 1235), the bug one 20 to the right).
  frames.GuiClick(204 + 320 + 10, 1245);
  EXPECT_EQ(FormGet(form, "tipo_de_feedback").asReal(), 1);
  frames.GuiClick(204 + 10, 1245);
  EXPECT_EQ(FormGet(form, "tipo_de_feedback").asReal(), 0);
  // The close circle: radius 60 around (2398, 130), its edge inside.
  frames.GuiClick(2398, 130 + 62);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
  frames.GuiClick(2398 + 60, 130);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 0);
  EXPECT_EQ(FormCount("obj_input_text"), 0);
  EXPECT_FALSE(Global("in_ridizado_get").asBool());
  fs::remove(*folder / "save" / "feedback_user.ini");
}

// Pressing the send button sends at once (no release needed); from then on
// only Escape acts. Without the upload's settings the record and archive
// are written, nothing is posted and the error line shows.
TEST_F(StartedBundle, FeedbackFormSendsOnThePressAndThenOnlyEscapeActs) {
  FormRoom room;
  DrawFrames();  // the pack holds the ring's frames
  unsetenv(game_code::kFeedbackEndpointVariable);
  CInstance* form = FormOpen();
  ASSERT_NE(form, nullptr);
  FormUnblurred(form);
  const std::string zip = FormText(FormGet(form, "file_zip"));
  FormFrames frames;
  frames.DrawOnlyForCaptures(FormFirst("obj_ridizado_controller"));
  frames.Step();
  // The send button: 340 x 110 from (1991, 1182).
  frames.GuiPointer(1991 + 170, 1182 + 56);
  frames.Button(true);
  frames.Step();
  EXPECT_TRUE(FormGet(form, "enviando_feedback").asBool());
  EXPECT_EQ(FormCount("obj_input_text"), 0);
  frames.Button(false);
  frames.Step();
  ASSERT_TRUE(frames.StepUntil([&] { return FormGet(form, "erro_http").asBool(); }));
  EXPECT_EQ(FormGet(form, "http_request_save_feedback").asReal(), -1);
  const fs::path archive = FormWritten(*folder, zip);
  EXPECT_FALSE(archive.empty()) << zip;
  frames.GuiClick(2398, 130);  // the close button, not drawn while sending
  EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
  frames.Press(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 0);
  if (!archive.empty()) fs::remove(archive);
}

}  // namespace
namespace {

loopback::Reply FormReply(int status, const std::string& body, int stallMs = 0) {
  loopback::Reply reply;
  reply.status = status;
  reply.body = body;
  reply.stallMs = stallMs;
  return reply;
}

// The send button pressed and released.
void FormPressSend(FormFrames& frames) { frames.GuiClick(1991 + 170, 1182 + 56); }

// A player's feedback from F to the server: typed into the fields, recorded
// in the user file, packed with the ring's 50 frames and posted once; the
// marker reply closes the form and deletes the archive.
TEST_F(StartedBundle, FeedbackIsRecordedPackedAndUploadedToTheEndpoint) {
  FormRoom room;
  DrawFrames();  // the pack holds the ring's frames (drawn below as they are captured)
  fs::remove(*folder / "save" / "feedback_user.ini");
  fs::remove(*folder / "feedback_user.ini");
  loopback::HttpServer server(loopback::Transport::Tls);
  server.Route(kFormUploadTarget, FormReply(200, "ok [_][__SUCESSO__][_]", 1500));
  FormUploadSettings settings(server.Url("/"));
  CInstance* ring = FormFirst("obj_ridizado_controller");
  ASSERT_NE(ring, nullptr);
  const double speed = Builtin("game_get_speed", {0.0}).asReal();
  Builtin("game_set_speed", {60.0, 0.0});
  FormFrames frames;
  frames.DrawOnlyForCaptures(ring);
  frames.Step(1100);  // 55 captures at 60 steps a second
  const double cursorBefore = Builtin("window_get_cursor").asReal();

  frames.Press(SDL_SCANCODE_F);
  CInstance* form = FormFirst("obj_ridizado_get");
  ASSERT_NE(form, nullptr);
  const QJRValue layer = FormGet(form, "layer_blur");
  EXPECT_TRUE(Builtin("layer_exists", {layer}).asBool());
  FormUnblurred(form);
  frames.Type({"O", "l", "á"});
  frames.GuiClick(220 + 12, 340);  // the e-mail box
  frames.Type({"a", "@", "b", ".", "c"});
  FormCallGlobal("input_text_set_text", {FormGet(form, "inst_texto_nome"), "Zé \"Z\""});
  frames.Step();
  const std::string id = FormText(FormGet(form, "feedback_id"));
  const std::string zip = FormText(FormGet(form, "file_zip"));
  const double countBefore = FormGet(ring, "count_frame").asReal();
  FormPressSend(frames);
  EXPECT_EQ(FormGet(ring, "count_frame").asReal(), countBefore);

  // The record, in a fresh file: sections and keys in the order written.
  const fs::path recordPath = FormWritten(*folder, (*folder / "feedback_user.ini").string());
  ASSERT_FALSE(recordPath.empty());
  const std::string record = FormBytes(recordPath);
  const std::string playerId = FormText(FormCallGlobal("Login_get_ID"));
  const std::string fps = FormText(Builtin("string", {FormGet(ring, "get_fps")}));
  const std::string fpsReal = FormText(Builtin("string", {FormGet(ring, "get_fps_real")}));
  const std::string level = FormText(FormCallGlobal("level_atual_string"));
  const std::string expected = "[user]\r\nid=\"" + playerId +
                               "\"\r\nemail=\"a@b.c\"\r\ndiscord=\"\"\r\nnome=\"Zé `Z`\"\r\n" +
                               "[build]\r\nv=\"1\"\r\n[feedback]\r\nlevel=\"" + level + "\"\r\nid=\"" + id +
                               "\"\r\nstatus=\"novo\"\r\nmsg=\"Olá[|n|][|n|]fps: " + fps +
                               ", fps_real: " + fpsReal + "[|n|]so: Linux\"\r\ntipo=\"Comentário\"\r\n";
  EXPECT_EQ(record, expected);

  ASSERT_TRUE(frames.StepUntil([&] { return server.Requests().size() == 1; }));
  const fs::path archivePath = FormWritten(*folder, zip);
  ASSERT_FALSE(archivePath.empty()) << zip;
  const std::string archive = FormBytes(archivePath);
  const loopback::Request request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, kFormUploadTarget);
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_EQ(request.Header("User-Agent"), "davivevada");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Accept"), "*/*");
  const auto fields = FormFields(request.body);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].first, "t");
  EXPECT_EQ(fields[0].second, kFormToken);
  EXPECT_EQ(fields[1].first, "name");
  EXPECT_EQ(fields[1].second, "feedback_" + id + ".zip");
  EXPECT_EQ(fields[2].first, "data");
  EXPECT_EQ(FormBase64Decoded(fields[2].second), archive);

  const std::vector<FormEntry> entries = FormEntries(archive);
  ASSERT_EQ(entries.size(), 51u);
  EXPECT_EQ(entries[0].name, "feedback_dados.txt");
  EXPECT_EQ(entries[0].bytes, record);
  for (int k = 1; k <= 50; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(entries[k].name, "gif_" + std::to_string(k) + ".png");
    EXPECT_EQ(FormPngSize(entries[k].bytes), (std::pair<uint32_t, uint32_t>{853, 480}));
    EXPECT_FALSE(
        FormWritten(*folder,
                    (*folder / ("FEEEDBACKS_PRINTS/Screen_" + std::to_string(k - 1) + ".png")).string())
            .empty());
  }

  ASSERT_TRUE(frames.StepUntil([&] { return FormCount("obj_ridizado_get") == 0; }));
  EXPECT_FALSE(fs::exists(archivePath));
  EXPECT_EQ(FormCount("obj_input_text"), 0);
  EXPECT_FALSE(Builtin("layer_exists", {layer}).asBool());
  EXPECT_EQ(Builtin("window_get_cursor").asReal(), cursorBefore);
  EXPECT_FALSE(Global("in_ridizado_get").asBool());
  EXPECT_EQ(server.Requests().size(), 1u);
  Builtin("game_set_speed", {speed, 0.0});
}

// What each reply does to a form that sent: a marker closes it whatever the
// status; a reply without one resends (at most three times in a row, then
// the error line stays); a failed connection shows the error line; a reply
// after Escape changes nothing.
TEST_F(StartedBundle, FeedbackRepliesCloseResendOrShowTheError) {
  DrawFrames();  // each pack holds the ring's frames
  const struct {
    const char* name;
    loopback::Reply reply;
    bool serverUp;
    bool escape;
    size_t requests;
    bool open, error;
  } cases[] = {
      {"marker in a 500", FormReply(500, "<p>[_][__SUCESSO__][_]</p>"), true, false, 1, false, false},
      {"no marker", FormReply(200, "erro"), true, false, 1 + game_code::kFeedbackMaxResends, true, true},
      {"no connection", FormReply(200, ""), false, false, 0, true, true},
      {"escape while pending", FormReply(200, "[_][__SUCESSO__][_]", 800), true, true, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FormRoom room;
    loopback::HttpServer server(loopback::Transport::Tls);
    server.Route(kFormUploadTarget, c.reply);
    FormUploadSettings settings(server.Url("/"));
    if (!c.serverUp) server.Stop();
    CInstance* form = FormOpen();
    ASSERT_NE(form, nullptr);
    FormUnblurred(form);
    const std::string zip = FormText(FormGet(form, "file_zip"));
    FormFrames frames;
    frames.DrawOnlyForCaptures(FormFirst("obj_ridizado_controller"));
    frames.Step();
    FormPressSend(frames);
    if (c.escape) {
      ASSERT_TRUE(frames.StepUntil([&] { return server.Requests().size() == 1; }));
      frames.Press(SDL_SCANCODE_ESCAPE);
      EXPECT_EQ(FormCount("obj_ridizado_get"), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));
      frames.Step(5);
      EXPECT_FALSE(FormWritten(*folder, zip).empty());  // no reply reaches a closed form
    } else if (c.open) {
      ASSERT_TRUE(frames.StepUntil([&] {
        return FormGet(form, "erro_http").asBool() && server.Requests().size() == c.requests &&
               FormGet(form, "reenvios_feedback").asReal() >= (c.requests > 0 ? c.requests - 1 : 0) &&
               FormGet(form, "zip_status_feedback").asReal() == 0;
      }));
      frames.Step(120);  // a resend would post within 50 steps
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      frames.Step(5);
      EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
    } else {
      ASSERT_TRUE(frames.StepUntil([&] { return FormCount("obj_ridizado_get") == 0; }));
      EXPECT_TRUE(FormWritten(*folder, zip).empty());
    }
    EXPECT_EQ(server.Requests().size(), c.requests);
    if (c.open) {
      EXPECT_EQ(FormGet(form, "erro_http").asBool(), c.error);
    }
    if (const fs::path left = FormWritten(*folder, zip); !left.empty()) fs::remove(left);
  }
}

// Without a frame ring no archive's save starts: the send shows the error
// line at once, its alarm stops polling and nothing is posted (before, the
// form waited for a save event that never came, polling every step).
TEST_F(StartedBundle, FeedbackSendWithoutAFrameRingShowsTheErrorAndPostsNothing) {
  FormRoom room;
  struct RingAsleep {
    RingAsleep() { Builtin("instance_deactivate_object", {FormObject("obj_ridizado_controller")}); }
    ~RingAsleep() { Builtin("instance_activate_object", {FormObject("obj_ridizado_controller")}); }
  } asleep;
  loopback::HttpServer server(loopback::Transport::Tls);
  server.Route(kFormUploadTarget, FormReply(200, "[_][__SUCESSO__][_]"));
  FormUploadSettings settings(server.Url("/"));
  CInstance* form = FormOpen();
  ASSERT_NE(form, nullptr);
  FormUnblurred(form);
  FormFrames frames;
  frames.Step();
  FormPressSend(frames);
  EXPECT_TRUE(FormGet(form, "enviando_feedback").asBool());
  EXPECT_TRUE(FormGet(form, "erro_http").asBool());
  frames.Step(120);  // the alarm comes 50 steps after the press
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  frames.Step(5);
  EXPECT_EQ(server.Requests().size(), 0u);
  EXPECT_EQ(FormCount("obj_ridizado_get"), 1);
  EXPECT_LE(FormAlarm(form), 0);  // not re-armed
  EXPECT_EQ(FormGet(form, "zip_status_feedback").asReal(), -1);
}

}  // namespace
namespace {

// On a mobile device no field has the focus at first; once one has it, the
// form eases up toward that field's offset in whole pixels and asks for
// the on-screen keyboard.
TEST_F(StartedBundle, FeedbackFormFollowsTheFocusedFieldOnAMobileDevice) {
  FormRoom room;
  FormSetGlobal("is_mobile_device", true);
  CInstance* form = FormOpen();
  ASSERT_NE(form, nullptr);
  FormUnblurred(form);
  EXPECT_EQ(FormFocused(form), "");
  FormFrames frames;
  frames.Step();
  EXPECT_EQ(FormGet(form, "teclado_y_offset").asReal(), 0);
  FormCallGlobal("input_text_set_enabled", {FormGet(form, "inst_texto_feedback"), true});
  const double target = 1440.0 / 2 - 140;  // the message field's
  double previous = 0;
  for (int i = 0; i < 6; ++i) {
    frames.Step();
    const double offset = FormGet(form, "teclado_y_offset").asReal();
    SCOPED_TRACE(i);
    EXPECT_EQ(offset, std::round(offset));
    EXPECT_GT(offset, previous);
    EXPECT_LE(offset, target);
    previous = offset;
  }
  EXPECT_EQ(FormGet(FormField(form, "inst_texto_feedback"), "teclado_y_offset").asReal(), target);
  EXPECT_TRUE(FormGet(form, "show_teclado").asBool());
  FormSetGlobal("is_mobile_device", false);
}

}  // namespace
