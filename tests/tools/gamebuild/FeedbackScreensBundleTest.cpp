// The feedback introduction and thanks screens in the started bundle: the
// keyboard selection, the fade between pages and into the battle, the
// buttons' places, labels and actions, the rows of text each page lays out,
// and the three pages played through with real key and pointer events.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/NewRoom.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Function/Game/InstanceBuiltins.h"
#include "Files/Function/Quja/PlatformServices.h"
#include "Files/Graphics/DesktopWindow.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/InputStateData.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/MainLoop/FrameLoop.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/RoomList.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Step/Step.h"
#include "Files/Surface/Surface.h"
#include "Platform/Timing.h"
#include "game/code/feedback/FeedbackScreens.h"
#include "tests/common/ConsoleCapture.h"
#include "tests/tools/gamebuild/StartedBundle.h"

void kzl_Object_obj_controle_tela_ridizado_Step_0(CInstance* self, CInstance* other);
void kzl_Object_obj_controle_tela_ridizado_Draw_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_ridizado_Mouse_10(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_ridizado_Gesture_0(CInstance* self, CInstance* other);
void kzl_Object_obj_botao_ridizado_Draw_0(CInstance* self, CInstance* other);

namespace {

using namespace game_bundle_test;

constexpr int kQuibbIntro = 9, kQuibbThanks = 10, kQuibbBattle = 3;
constexpr double kQuibbInkPixel = 987415;      // #17110f as surface_getpixel answers it
constexpr double kQuibbPaperPixel = 0xe6eef5;  // #f5eee6
constexpr int kQuibbKeyLeft = 74, kQuibbKeyRight = 39, kQuibbKeyUp = 38, kQuibbKeyDown = 40,
              kQuibbKeySpace = 32;

std::string QuibbText(const RValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

// Enters the room afresh (a restart when the game is in it already).
void QuibbEnter(int room) {
  InputState_Reset();
  if (Current_Room == room) {
    Builtin("room_restart");
  } else {
    Builtin("room_goto", {room});
  }
  MainLoop_Process();
  ASSERT_EQ(Current_Room, room);
}

std::vector<CInstance*> QuibbAll(const char* object) {
  std::vector<CInstance*> found;
  const int index = Object_Find(object);
  const int count = QJKZL_instance_number(nullptr, nullptr, index);
  for (int i = 0; i < count; ++i)
    found.push_back(CInstance::Find(Builtin("instance_find", {double(index), double(i)}).asInt32()));
  return found;
}
CInstance* QuibbController() {
  const std::vector<CInstance*> all = QuibbAll("obj_controle_tela_ridizado");
  return all.size() == 1 ? all[0] : nullptr;
}
CInstance* QuibbButtonOfType(double tipo) {
  for (CInstance* button : QuibbAll("obj_botao_ridizado"))
    if (QJMemberGet(AsObject(button), QJMemberName("tipo").Id()).asReal() == tipo) return button;
  return nullptr;
}
QJRValue QuibbGet(CInstance* instance, const char* name) {
  return QJMemberGet(AsObject(instance), QJMemberName(name).Id());
}
double QuibbReal(CInstance* instance, const char* name) { return QuibbGet(instance, name).asReal(); }
void QuibbSet(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}
QJRValue QuibbGlobal(const char* name) { return QJMemberGet(g_pGlobal, QJMemberName(name).Id()); }
void QuibbSetGlobal(const char* name, const QJRValue& value) {
  QJMemberSet(g_pGlobal, QJMemberName(name).Id(), value);
}

// The language for the test's length; Portuguese, the fixture's, after.
class QuibbLanguage {
 public:
  explicit QuibbLanguage(const char* code) { CallGlobal("localizacao_set_idioma", {code}); }
  ~QuibbLanguage() { CallGlobal("localizacao_set_idioma", {"PT"}); }
  QuibbLanguage(const QuibbLanguage&) = delete;
  QuibbLanguage& operator=(const QuibbLanguage&) = delete;
};

// A global function replaced by a recorder while one lives: each call's
// arguments, in order.
class QuibbGlobalSpy {
 public:
  explicit QuibbGlobalSpy(const char* name) : name_(name), original_(QuibbGlobal(name)) {
    calls().clear();
    QJRValue recorder;
    QJSetScriptRef(&recorder, Record, nullptr);
    QuibbSetGlobal(name, recorder);
  }
  ~QuibbGlobalSpy() { QuibbSetGlobal(name_, original_); }
  QuibbGlobalSpy(const QuibbGlobalSpy&) = delete;
  QuibbGlobalSpy& operator=(const QuibbGlobalSpy&) = delete;
  static std::vector<std::vector<QJRValue>>& calls() {
    static std::vector<std::vector<QJRValue>> recorded;
    return recorded;
  }

 private:
  static RValue& Record(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
    std::vector<QJRValue> call;
    for (int i = 0; i < argc; ++i) call.emplace_back(*args[i]);
    calls().push_back(std::move(call));
    RValue_SetUndefined(&result);
    return result;
  }
  const char* name_;
  QJRValue original_;
};

// draw_text_ext_transformed replaced by a recorder while one lives.
class QuibbTextSpy {
 public:
  struct Row {
    std::string text;
    double x, y, width;
    double top, bottom;  // the text's lines as drawn, by the alignment in force
  };
  QuibbTextSpy() {
    rows().clear();
    int index = -1;
    EXPECT_TRUE(Code_Function_Find("draw_text_ext_transformed", &index));
    const char* known = nullptr;
    int count = 0;
    Code_Function_GET_the_function(index, &known, &original_, &count);
    Function_Replace("draw_text_ext_transformed", Record);
  }
  ~QuibbTextSpy() { Function_Replace("draw_text_ext_transformed", original_); }
  QuibbTextSpy(const QuibbTextSpy&) = delete;
  QuibbTextSpy& operator=(const QuibbTextSpy&) = delete;
  static std::vector<Row>& rows() {
    static std::vector<Row> recorded;
    return recorded;
  }

 private:
  static void Record(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {
    if (argc >= 7) {
      const double y = REAL_RValue_Ex(&args[1]);
      const double height =
          Builtin("string_height_ext", {QJRValue(args[2]), QJRValue(args[3]), QJRValue(args[4])}).asReal() *
          REAL_RValue_Ex(&args[6]);
      const double top = y - height * Builtin("draw_get_valign").asReal() / 2;
      rows().push_back(
          {QuibbText(args[2]), REAL_RValue_Ex(&args[0]), y, REAL_RValue_Ex(&args[4]), top, top + height});
    }
    RValue_SetUndefined(&result);
  }
  TRoutine original_ = nullptr;
};

// The URL hook replaced by a recorder while one lives.
class QuibbUrlSpy {
 public:
  QuibbUrlSpy() : original_(PlatformServices_Hooks().openUrl) {
    opened().clear();
    PlatformServices_Hooks().openUrl = [](const char* url) {
      opened().emplace_back(url);
      return true;
    };
  }
  ~QuibbUrlSpy() { PlatformServices_Hooks().openUrl = original_; }
  QuibbUrlSpy(const QuibbUrlSpy&) = delete;
  QuibbUrlSpy& operator=(const QuibbUrlSpy&) = delete;
  static std::vector<std::string>& opened() {
    static std::vector<std::string> urls;
    return urls;
  }

 private:
  bool (*original_)(const char*);
};

// What the other tests of the suite start from, given back at a test's end:
// the game in room 9, where the boot left it, and the selection pulse of the
// outlines at rest (selected buttons drawn in frames advance it).
class QuibbNeighbours {
 public:
  QuibbNeighbours() = default;
  ~QuibbNeighbours() {
    InputState_Reset();
    if (Current_Room != kQuibbIntro) {
      Builtin("room_goto", {double(kQuibbIntro)});
      MainLoop_Process();
    }
    QuibbSetGlobal("ui_clicou_nesse_step", false);
    const int effects = Object_Find("obj_efeitos_controle");
    for (int i = 0; i < QJKZL_instance_number(nullptr, nullptr, effects); ++i) {
      CInstance* controller =
          CInstance::Find(Builtin("instance_find", {double(effects), double(i)}).asInt32());
      QuibbSet(controller, "contorno_selecionado_step", 0.0);
      QuibbSet(controller, "contorno_selecionado_update_step", false);
    }
  }
  QuibbNeighbours(const QuibbNeighbours&) = delete;
  QuibbNeighbours& operator=(const QuibbNeighbours&) = delete;
};

// A label drawn by draw_text_stretched(x, y, text, w, h) (centred both
// ways): its point is the centre of the button's bounding box, and its box
// lies inside the button.
void QuibbExpectLabelCentred(CInstance* button, const std::vector<QJRValue>& call) {
  ASSERT_EQ(call.size(), 5u);
  const double left = QuibbReal(button, "bbox_left"), right = QuibbReal(button, "bbox_right") + 1,
               top = QuibbReal(button, "bbox_top"), bottom = QuibbReal(button, "bbox_bottom") + 1;
  ASSERT_GT(right - left, 10);
  EXPECT_NEAR(call[0].asReal(), (left + right) / 2, 1.0);
  EXPECT_NEAR(call[1].asReal(), (top + bottom) / 2, 1.0);
  EXPECT_GT(call[3].asReal(), 0);
  EXPECT_GT(call[4].asReal(), 0);
  EXPECT_LE(call[3].asReal(), right - left);
  EXPECT_LE(call[4].asReal(), bottom - top);
}

void QuibbStep(CInstance* controller) {
  kzl_Object_obj_controle_tela_ridizado_Step_0(controller, controller);
}

// The keyboard selection of one step, case by case: the commands released
// in the step (J is the fixture's left), the page, the selection and whether
// another element already took the step's input.
TEST_F(StartedBundle, QuibbKeysMoveTheSelectionByPageAndByTheStepsClaim) {
  QuibbNeighbours neighbours;
  enum : int { L = 1, R = 2, U = 4, D = 8, C = 16 };
  const struct {
    int room;
    double page, selected;
    int keys;
    bool claimed;
    double expected;
    bool claimedAfter;
    double fadeState;
  } cases[] = {
      // right and up move even when the step was claimed; left and down do not
      {kQuibbIntro, 1, 0, R, true, 1, true, 0},
      {kQuibbIntro, 1, 1, L, true, 1, true, 0},
      {kQuibbIntro, 1, 1, L, false, 0, true, 0},
      {kQuibbIntro, 2, 1, R, false, 2, true, 0},
      {kQuibbIntro, 1, 0, U, true, 4, true, 0},
      {kQuibbIntro, 1, 4, D, true, 4, true, 0},
      {kQuibbIntro, 1, 4, D, false, 0, true, 0},
      {kQuibbIntro, 2, 4, U, false, 2, true, 0},
      {kQuibbIntro, 0, 0, U, false, 7, true, 0},
      // right with confirm (or up with confirm): the move swallows the confirm
      {kQuibbIntro, 1, 0, R | C, false, 1, true, 0},
      {kQuibbIntro, 1, 0, U | C, false, 4, true, 0},
      {kQuibbIntro, 1, 0, C, false, 0, true, 1},
      {kQuibbIntro, 1, 0, C, true, 0, true, 0},
      // page 0 keeps next, page 2 keeps its buttons, both still claiming
      {kQuibbIntro, 0, 0, R, false, 0, true, 0},
      {kQuibbIntro, 0, 0, L, false, 0, true, 0},
      {kQuibbIntro, 2, 0, U, false, 0, true, 0},
      {kQuibbIntro, 2, 1, D, false, 1, true, 0},
      {kQuibbIntro, 2, 2, U, false, 2, true, 0},
      // the languages swap, and go to next on up or down
      {kQuibbIntro, 0, 7, R, false, 8, true, 0},
      {kQuibbIntro, 0, 8, L, false, 7, true, 0},
      {kQuibbIntro, 0, 7, U, false, 0, true, 0},
      {kQuibbIntro, 0, 8, D, false, 0, true, 0},
      // the thanks screen cycles chat, feedback, play again
      {kQuibbThanks, 0, 3, U, false, 5, true, 0},
      {kQuibbThanks, 0, 5, U, false, 6, true, 0},
      {kQuibbThanks, 0, 6, U, false, 3, true, 0},
      {kQuibbThanks, 0, 3, D, false, 6, true, 0},
      {kQuibbThanks, 0, 6, D, false, 5, true, 0},
      {kQuibbThanks, 0, 5, D, true, 3, true, 0},
      {kQuibbThanks, 0, 3, R, false, 3, true, 0},
      {kQuibbThanks, 0, 3, 0, false, 3, false, 0},
  };
  int room = -1;
  CInstance* controller = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << " page " << c.page << " selected " << c.selected
                                    << " keys " << c.keys << " claimed " << c.claimed);
    if (c.room != room) {
      QuibbEnter(c.room);
      room = c.room;
      controller = QuibbController();
      ASSERT_NE(controller, nullptr);
    }
    QuibbSet(controller, "pagina", c.page);
    QuibbSet(controller, "botao_selecionado", c.selected);
    QuibbSet(controller, "fade_state", 0.0);
    QuibbSet(controller, "fade_alpha", 0.0);
    QuibbSetGlobal("ui_clicou_nesse_step", c.claimed);
    InputState_Reset();
    const std::pair<int, int> keys[] = {
        {L, kQuibbKeyLeft}, {R, kQuibbKeyRight}, {U, kQuibbKeyUp}, {D, kQuibbKeyDown}, {C, kQuibbKeySpace}};
    for (const auto& [bit, key] : keys)
      if (c.keys & bit) IO_StepState().keyReleased[key] = 1;
    QuibbStep(controller);
    InputState_Reset();
    EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), c.expected);
    EXPECT_EQ(Global("ui_clicou_nesse_step").asBool(), c.claimedAfter);
    EXPECT_EQ(QuibbReal(controller, "fade_state"), c.fadeState);
  }
  QuibbSetGlobal("ui_clicou_nesse_step", false);
}

// Steps the controller n times.
void QuibbSteps(CInstance* controller, int n) {
  for (int i = 0; i < n; ++i) QuibbStep(controller);
}

TEST_F(StartedBundle, QuibbTheFadeTurnsThePageAtItsTopAndIgnoresPagePressesWhileItRuns) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(QuibbReal(controller, "fade_speed"), 0.03);
  CallGlobal("acao_do_botao_ridizado", {0.0});
  EXPECT_EQ(QuibbReal(controller, "pagina_alvo"), 1);
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 1);
  for (int step = 1; step <= 33; ++step) {
    QuibbStep(controller);
    ASSERT_LT(QuibbReal(controller, "fade_alpha"), 1) << step;
    ASSERT_EQ(QuibbReal(controller, "pagina"), 0) << step;
    if (step == 10)
      for (const double press : {0.0, 1.0, 6.0}) CallGlobal("acao_do_botao_ridizado", {press});
  }
  EXPECT_EQ(QuibbReal(controller, "pagina_alvo"), 1);
  QuibbStep(controller);
  EXPECT_EQ(QuibbReal(controller, "fade_alpha"), 1);
  EXPECT_EQ(QuibbReal(controller, "pagina"), 1);
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 2);
  for (int step = 1; step <= 33; ++step) {
    QuibbStep(controller);
    ASSERT_GT(QuibbReal(controller, "fade_alpha"), 0) << step;
    if (step == 5) CallGlobal("acao_do_botao_ridizado", {0.0});
  }
  EXPECT_EQ(QuibbReal(controller, "pagina_alvo"), 1);
  QuibbStep(controller);
  EXPECT_EQ(QuibbReal(controller, "fade_alpha"), 0);
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);
  EXPECT_EQ(QuibbReal(controller, "pagina"), 1);

  // The page reached fixes the selection on pages 0 and 2; page 1 keeps it.
  const struct {
    double page, selected, press, page_after, selected_after;
  } turns[] = {{1, 4, 0, 2, 2}, {1, 1, 1, 0, 0}, {2, 1, 1, 1, 1}, {0, 7, 0, 1, 7}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.page);
    QuibbSet(controller, "pagina", t.page);
    QuibbSet(controller, "botao_selecionado", t.selected);
    CallGlobal("acao_do_botao_ridizado", {t.press});
    QuibbSteps(controller, 34);
    EXPECT_EQ(QuibbReal(controller, "pagina"), t.page_after);
    EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), t.selected_after);
    QuibbSteps(controller, 34);
    EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);
  }
}

// Play leaves the introduction for the battle at once; play again leaves
// the thanks screen when its fade-out is complete, in that step.
TEST_F(StartedBundle, QuibbPlayAndPlayAgainGoToTheBattleRoom) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CallGlobal("acao_do_botao_ridizado", {2.0});
  EXPECT_EQ(New_Room, kQuibbBattle);
  MainLoop_Process();
  EXPECT_EQ(Current_Room, kQuibbBattle);

  QuibbEnter(kQuibbThanks);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  CallGlobal("acao_do_botao_ridizado", {6.0});
  EXPECT_EQ(QuibbReal(controller, "pagina_alvo"), kQuibbBattle);
  QuibbSteps(controller, 33);
  EXPECT_NE(New_Room, kQuibbBattle);
  QuibbStep(controller);
  EXPECT_EQ(QuibbReal(controller, "pagina"), kQuibbBattle);
  EXPECT_EQ(New_Room, kQuibbBattle);
  MainLoop_Process();
  EXPECT_EQ(Current_Room, kQuibbBattle);
  EXPECT_STREQ(Room_Name(Current_Room), "rm_peleja");
}

// The thanks screen starts with the feedback and play-again buttons, the
// chat invite selected, and the play-through's leftovers gone.
TEST_F(StartedBundle, QuibbTheThanksScreenClearsThePlayThrough) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  const char* leftovers[] = {"obj_player_acampamento", "obj_player_peleja", "obj_carta",      "obj_arma",
                             "obj_item_passivo",       "obj_efeito_temp",   "obj_modificador"};
  for (const char* object : leftovers) QJKZL_instance_create(0, 0, Object_Find(object));
  QuibbEnter(kQuibbThanks);
  for (const char* object : leftovers)
    EXPECT_EQ(QJKZL_instance_number(nullptr, nullptr, Object_Find(object)), 0) << object;
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 3);
  std::vector<double> types;
  for (CInstance* button : QuibbAll("obj_botao_ridizado")) types.push_back(QuibbReal(button, "tipo"));
  EXPECT_EQ(types, (std::vector<double>{5, 6}));
  // The feedback button keeps to the top of the view, 200 left of its right edge.
  CInstance* feedback = QuibbButtonOfType(5);
  ASSERT_NE(feedback, nullptr);
  kzl_Object_obj_botao_ridizado_Draw_0(feedback, feedback);
  EXPECT_EQ(QuibbReal(feedback, "x"), Global("cam_x").asReal() + Global("xMEIO").asReal() - 200);
  EXPECT_EQ(QuibbReal(feedback, "y"), Global("cam_y").asReal() - Global("yMEIO").asReal());
  EXPECT_EQ(QuibbReal(feedback, "sprite_index"), 339);
}

// Which sprite buttons show on which page; a hidden one waits at (-1000, -1000).
TEST_F(StartedBundle, QuibbThePageShowsItsButtonsAndHidesTheOthers) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  const struct {
    double tipo, x, y;
  } homes[] = {{0, 2272, 1728}, {1, 480, 1728}, {2, 2272, 1728}, {7, 2848, 704}, {8, 2624, 704}};
  const struct {
    double page;
    std::vector<double> shown;
  } pages[] = {{0, {0, 7, 8}}, {1, {0, 1}}, {2, {1, 2}}};
  for (const auto& p : pages) {
    QuibbSet(controller, "pagina", p.page);
    std::vector<CInstance*> shownButtons;
    for (const auto& home : homes) {
      SCOPED_TRACE(testing::Message() << "page " << p.page << " type " << home.tipo);
      CInstance* button = QuibbButtonOfType(home.tipo);
      ASSERT_NE(button, nullptr);
      kzl_Object_obj_botao_ridizado_Draw_0(button, button);
      const bool shown = std::find(p.shown.begin(), p.shown.end(), home.tipo) != p.shown.end();
      EXPECT_EQ(QuibbReal(button, "x"), shown ? home.x : -1000);
      EXPECT_EQ(QuibbReal(button, "y"), shown ? home.y : -1000);
      if (shown) shownButtons.push_back(button);
    }
    // No shown button covers another (a label under another button is lost).
    for (size_t i = 0; i < shownButtons.size(); ++i)
      for (size_t j = i + 1; j < shownButtons.size(); ++j) {
        CInstance *a = shownButtons[i], *b = shownButtons[j];
        const bool apart = QuibbReal(a, "bbox_right") < QuibbReal(b, "bbox_left") ||
                           QuibbReal(b, "bbox_right") < QuibbReal(a, "bbox_left") ||
                           QuibbReal(a, "bbox_bottom") < QuibbReal(b, "bbox_top") ||
                           QuibbReal(b, "bbox_bottom") < QuibbReal(a, "bbox_top");
        EXPECT_TRUE(apart) << "page " << p.page << ": types " << QuibbReal(a, "tipo") << " and "
                           << QuibbReal(b, "tipo");
      }
  }
  QuibbSet(controller, "pagina", 0.0);
}

// In English the labels are drawn stretched into a box centred on the
// button as drawn (its bounding box) and inside it, whatever the art's
// origin: the sprite buttons' art has its origin at the top left, the
// language buttons' at the centre.
TEST_F(StartedBundle, QuibbButtonLabelsAreDrawnInTheLanguageAtTheirPlaces) {
  QuibbNeighbours neighbours;
  QuibbLanguage english("EN");
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  // A sprite button of the chat's type, to see its label.
  QJRValue values;
  QJSetInstance(&values);
  QJMemberSet(values.pObj, QJMemberName("tipo").Id(), QJRValue(3.0));
  Builtin("instance_create_layer", {100.0, 200.0, "UI", 38.0, values});
  const struct {
    double tipo;
    const char* label;
  } labels[] = {{0, "Next"}, {1, "Back"}, {2, "Play"}, {3, "DISCORD"}, {7, "PT"}, {8, "EN"}};
  QuibbGlobalSpy stretched("draw_text_stretched");
  for (const auto& l : labels) {
    SCOPED_TRACE(l.label);
    // Each label on a page where its button shows.
    QuibbSet(controller, "pagina", l.tipo == 1 || l.tipo == 2 ? 2.0 : 0.0);
    CInstance* button = QuibbButtonOfType(l.tipo);
    ASSERT_NE(button, nullptr);
    QuibbGlobalSpy::calls().clear();
    kzl_Object_obj_botao_ridizado_Draw_0(button, button);
    ASSERT_EQ(QuibbGlobalSpy::calls().size(), 1u);
    const std::vector<QJRValue>& call = QuibbGlobalSpy::calls()[0];
    ASSERT_EQ(call.size(), 5u);
    QuibbExpectLabelCentred(button, call);
    EXPECT_EQ(QuibbText(call[2]), l.label);
  }
  Builtin("instance_destroy", {QuibbReal(QuibbButtonOfType(3), "id")});
  QuibbSet(controller, "pagina", 0.0);
  // On the thanks screen: play again labelled, the feedback button not.
  QuibbEnter(kQuibbThanks);
  QuibbGlobalSpy::calls().clear();
  CInstance* again = QuibbButtonOfType(6);
  CInstance* feedback = QuibbButtonOfType(5);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(feedback, nullptr);
  kzl_Object_obj_botao_ridizado_Draw_0(again, again);
  kzl_Object_obj_botao_ridizado_Draw_0(feedback, feedback);
  ASSERT_EQ(QuibbGlobalSpy::calls().size(), 1u);
  EXPECT_EQ(QuibbText(QuibbGlobalSpy::calls()[0][2]), "Play again");
  QuibbExpectLabelCentred(again, QuibbGlobalSpy::calls()[0]);
}

// Hovering selects; a tap selects and acts only for the player who owns
// the pointer. The Portuguese button logs, switches and stores the language.
TEST_F(StartedBundle, QuibbTheLanguageButtonsAnswerTheirOwnPlayersTap) {
  QuibbNeighbours neighbours;
  QuibbLanguage english("EN");
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  CInstance* portuguese = QuibbButtonOfType(7);
  ASSERT_NE(portuguese, nullptr);
  kzl_Object_obj_botao_ridizado_Mouse_10(portuguese, portuguese);
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 7);

  const QJRValue acting = Global("player_interacted");
  const double owner = CallGlobal("comando_player_clicked").asReal();
  QuibbSet(controller, "botao_selecionado", 0.0);
  QuibbSetGlobal("player_interacted", owner + 1);
  {
    runner_test::ConsoleCapture capture;
    kzl_Object_obj_botao_ridizado_Gesture_0(portuguese, portuguese);
    EXPECT_FALSE(capture.Has("PT")) << capture.Text();
  }
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 0);
  EXPECT_EQ(QuibbText(Global("localizacao_idioma")), "EN");

  QuibbSetGlobal("player_interacted", owner);
  {
    runner_test::ConsoleCapture capture;
    kzl_Object_obj_botao_ridizado_Gesture_0(portuguese, portuguese);
    EXPECT_TRUE(capture.Has("PT")) << capture.Text();
  }
  QuibbSetGlobal("player_interacted", acting);
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 7);
  EXPECT_EQ(QuibbText(Global("localizacao_idioma")), "PT");
  std::string settings = ReadText(*folder / "save" / "config_vexo.ini");
  EXPECT_NE(settings.find("idioma=\"PT\""), std::string::npos) << settings;
  // The next frame's labels are Portuguese.
  QuibbGlobalSpy stretched("draw_text_stretched");
  CInstance* next = QuibbButtonOfType(0);
  ASSERT_NE(next, nullptr);
  kzl_Object_obj_botao_ridizado_Draw_0(next, next);
  ASSERT_EQ(QuibbGlobalSpy::calls().size(), 1u);
  EXPECT_EQ(QuibbText(QuibbGlobalSpy::calls()[0][2]), "Seguir");
}

// The links open the addresses of their settings in a new window; unset,
// they say so and open nothing. Other types are no button.
TEST_F(StartedBundle, QuibbLinksOpenTheirSettingsAddresses) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  QuibbUrlSpy urls;
  ::unsetenv(game_code::kQuibbChatUrlVariable);
  ::unsetenv(game_code::kQuibbDocsUrlVariable);
  {
    runner_test::ConsoleCapture capture;
    CallGlobal("acao_do_botao_ridizado", {3.0});
    CallGlobal("acao_do_botao_ridizado", {4.0});
    EXPECT_TRUE(capture.Has(game_code::kQuibbChatUrlVariable)) << capture.Text();
    EXPECT_TRUE(capture.Has(game_code::kQuibbDocsUrlVariable)) << capture.Text();
  }
  EXPECT_TRUE(QuibbUrlSpy::opened().empty());
  ::setenv(game_code::kQuibbChatUrlVariable, "https://chat.example/invite/quibb", 1);
  ::setenv(game_code::kQuibbDocsUrlVariable, "https://studio.example/docs/", 1);
  CallGlobal("acao_do_botao_ridizado", {3.0});
  CallGlobal("acao_do_botao_ridizado", {4.0});
  EXPECT_EQ(QuibbUrlSpy::opened(),
            (std::vector<std::string>{"https://chat.example/invite/quibb", "https://studio.example/docs/"}));
  ::unsetenv(game_code::kQuibbChatUrlVariable);
  ::unsetenv(game_code::kQuibbDocsUrlVariable);

  const int room = New_Room;
  for (const QJRValue& other : {QJRValue(9.0), QJRValue(-1.0), QJRValue(0.5), QJRValue("next"), QJRValue()}) {
    CallGlobal("acao_do_botao_ridizado", {other});
    EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);
    EXPECT_EQ(New_Room, room);
  }
  CallGlobal("acao_do_botao_ridizado");
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);
}

// The rows a page lays out: (text, x, y), each below the last by the height
// of the text the screen measures there, wrapped as on screen.
struct QuibbExpectedRow {
  const char* variable;
  double x, y;
};

class QuibbLayout {
 public:
  explicit QuibbLayout(CInstance* controller) : controller_(controller) {
    camX = QuibbGlobal("cam_x").asReal();
    top = QuibbGlobal("cam_y").asReal() - 600;
  }
  // Gives each text its own number of lines, so every measure tells.
  void Lines(std::initializer_list<const char*> variables) {
    int lines = 1;
    for (const char* variable : variables) {
      std::string text = variable;
      for (int i = 1; i < lines; ++i) text += "\nline";
      QuibbSet(controller_, variable, text.c_str());
      lines = lines % 4 + 1;
    }
  }
  double Height(const char* variable, double font) {
    Builtin("draw_set_font", {font});
    const double sep = QuibbReal(controller_, "altura_linha");
    return Builtin("string_height_ext", {QuibbGet(controller_, variable), sep, 2300.0}).asReal() * 0.65;
  }
  // The text's height as drawn: wrapped at the row's width on screen.
  double Drawn(const char* variable, double font, double wrap = 2300) {
    Builtin("draw_set_font", {font});
    const double sep = QuibbReal(controller_, "altura_linha");
    return Builtin("string_height_ext", {QuibbGet(controller_, variable), sep, wrap / 0.65}).asReal() * 0.65;
  }
  // The next row: where the spacing puts it (`spaced`), moved down so that
  // its text starts no higher than the bottom of the text drawn before it.
  // `middle`: the text is centred on its row, else it hangs from it.
  double Next(double spaced, const char* variable, double font, bool middle = true, double wrap = 2300) {
    const double h = Drawn(variable, font, wrap), above = middle ? h / 2 : 0;
    const double y = std::max(spaced, bottom_ + above);
    bottom_ = y - above + h;
    return y;
  }
  void Reset() { bottom_ = -1e300; }
  // A link's row: its text hangs from 100 above the row.
  double NextLink(double spaced, const char* variable) {
    const double y = std::max(spaced, bottom_ + 100);
    bottom_ = y - 100 + Drawn(variable, 3);
    return y;
  }
  void Expect(const std::vector<QuibbExpectedRow>& expected, double wideFrom = 1e9) {
    const std::vector<QuibbTextSpy::Row>& rows = QuibbTextSpy::rows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(expected[i].variable);
      EXPECT_EQ(rows[i].text, QuibbText(QuibbGet(controller_, expected[i].variable)));
      EXPECT_EQ(rows[i].x, expected[i].x);
      EXPECT_NEAR(rows[i].y, expected[i].y, 1e-9);
      EXPECT_NEAR(rows[i].width, (i >= wideFrom && i < wideFrom + 2 ? 2400 : 2300) / 0.65, 1e-9);
    }
  }
  double camX = 0, top = 0;

 private:
  CInstance* controller_;
  double bottom_ = -1e300;
};

void QuibbDraw(CInstance* controller) {
  QuibbTextSpy spy;
  QuibbTextSpy::rows().clear();
  kzl_Object_obj_controle_tela_ridizado_Draw_0(controller, controller);
  // the spy ends here; its rows stay for the checks
}

TEST_F(StartedBundle, QuibbEachPageLaysItsRowsOutFromTheCameraCentre) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  QuibbLayout layout(controller);
  const double x = layout.camX, t = layout.top;

  layout.Lines(
      {"txt_t1_titulo", "txt_t1_boas_vindas", "txt_t1_antes", "txt_t1_press_f", "txt_t1_compartilhar"});
  QuibbSet(controller, "pagina", 0.0);
  QuibbDraw(controller);
  {
    layout.Reset();
    double y = layout.Next(t, "txt_t1_titulo", 4);
    std::vector<QuibbExpectedRow> rows;
    rows.push_back({"txt_t1_titulo", x, y});
    y = layout.Next(y + layout.Height("txt_t1_titulo", 4) + 70, "txt_t1_boas_vindas", 3);
    rows.push_back({"txt_t1_boas_vindas", x - 1150, y});
    // the next paragraph's height
    y = layout.Next(y + layout.Height("txt_t1_antes", 3) + 30, "txt_t1_antes", 3);
    rows.push_back({"txt_t1_antes", x - 1150, y});
    y = layout.Next(y + layout.Height("txt_t1_antes", 3) + 100, "txt_t1_press_f", 3);
    rows.push_back({"txt_t1_press_f", x - 1000, y});
    y = layout.Next(y + layout.Height("txt_t1_press_f", 3) - 30, "txt_t1_compartilhar", 3);
    rows.push_back({"txt_t1_compartilhar", x - 1000, y});
    layout.Expect(rows);
  }

  layout.Lines({"txt_t2_titulo", "txt_t2_termos", "txt_t2_funciona", "txt_t2_mouse", "txt_t2_toque",
                "txt_t2_teclado", "txt_t2_joystick"});
  QuibbSet(controller, "pagina", 1.0);
  QuibbDraw(controller);
  {
    layout.Reset();
    double y = layout.Next(t, "txt_t2_titulo", 4);
    std::vector<QuibbExpectedRow> rows;
    rows.push_back({"txt_t2_titulo", x, y});
    y = layout.NextLink(y + layout.Height("txt_t2_titulo", 4), "txt_t2_termos");
    const std::vector<CInstance*> links = QuibbAll("obj_botao_texto_ridizado");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(QuibbReal(links[0], "tipo"), 4);
    EXPECT_EQ(QuibbReal(links[0], "x"), x - 1150);
    EXPECT_NEAR(QuibbReal(links[0], "y"), y, 1e-3);  // instances keep positions in single precision
    EXPECT_EQ(QuibbText(QuibbGet(links[0], "texto")), QuibbText(QuibbGet(controller, "txt_t2_termos")));
    y = layout.Next(y + layout.Height("txt_t2_termos", 3), "txt_t2_funciona", 3);
    rows.push_back({"txt_t2_funciona", x - 1150, y});
    const char* above = "txt_t2_funciona";
    for (const char* control : {"txt_t2_mouse", "txt_t2_toque", "txt_t2_teclado", "txt_t2_joystick"}) {
      y = layout.Next(y + layout.Height(above, 3), control, 3);
      rows.push_back({control, x - 1000, y});
      above = control;
    }
    layout.Expect(rows);
  }

  layout.Lines(
      {"txt_t3_titulo", "txt_t3_saber", "txt_t3_entender", "txt_t3_dia_noite", "txt_t2_agradecimento"});
  QuibbSet(controller, "pagina", 2.0);
  QuibbDraw(controller);
  EXPECT_TRUE(QuibbAll("obj_botao_texto_ridizado").empty());
  {
    layout.Reset();
    double y = layout.Next(t, "txt_t3_titulo", 4);
    std::vector<QuibbExpectedRow> rows;
    rows.push_back({"txt_t3_titulo", x, y});
    // the previous page's title
    y = layout.Next(y + layout.Height("txt_t2_titulo", 4) - 10, "txt_t3_saber", 3);
    rows.push_back({"txt_t3_saber", x - 1150, y});
    y = layout.Next(y + layout.Height("txt_t3_saber", 3) + 30, "txt_t3_entender", 3);
    rows.push_back({"txt_t3_entender", x - 1000, y});
    y = layout.Next(y + layout.Height("txt_t3_entender", 3), "txt_t3_dia_noite", 3);
    rows.push_back({"txt_t3_dia_noite", x - 1000, y});
    y = layout.Next(y + layout.Height("txt_t3_dia_noite", 3) + 30, "txt_t2_agradecimento", 3);
    rows.push_back({"txt_t2_agradecimento", x - 1150, y});
    layout.Expect(rows);
  }
  QuibbSet(controller, "pagina", 5.0);
  QuibbDraw(controller);
  EXPECT_TRUE(QuibbTextSpy::rows().empty());
  QuibbSet(controller, "pagina", 0.0);
}

TEST_F(StartedBundle, QuibbTheThanksScreenLaysOutItsRowsAndTheChatIcon) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbThanks);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  QuibbLayout layout(controller);
  const double x = layout.camX, t = layout.top;
  layout.Lines({"txt_fim_titulo", "txt_fim_agradecimento", "txt_fim_build", "txt_fim_discord",
                "txt_fim_respondeu", "txt_fim_entendeu", "txt_fim_ate_proxima"});
  for (const double selected : {3.0, 6.0}) {
    SCOPED_TRACE(selected);
    QuibbSet(controller, "botao_selecionado", selected);
    QuibbGlobalSpy icon(selected == 3 ? "draw_sprite_ext_selected" : "draw_sprite_ext_with_outline");
    QuibbDraw(controller);
    layout.Reset();
    double y = layout.Next(t, "txt_fim_titulo", 4);
    std::vector<QuibbExpectedRow> rows;
    rows.push_back({"txt_fim_titulo", x, y});
    y = layout.Next(y + layout.Height("txt_fim_titulo", 4) - 20, "txt_fim_agradecimento", 3);
    rows.push_back({"txt_fim_agradecimento", x, y});
    y = layout.Next(y + layout.Height("txt_fim_agradecimento", 3), "txt_fim_build", 3);
    rows.push_back({"txt_fim_build", x, y});
    // The chat icon beside the link's text.
    y = layout.NextLink(y + layout.Height("txt_fim_build", 3) + 70, "txt_fim_discord");
    ASSERT_EQ(QuibbGlobalSpy::calls().size(), 1u);
    const std::vector<QJRValue>& call = QuibbGlobalSpy::calls()[0];
    const std::vector<double> expected =
        selected == 3
            ? std::vector<double>{296, 0, x - 320, y - 50, 0.2, 0.2, 0, 16777215, 1, 987415, 2, 7, 15}
            : std::vector<double>{296, 0, x - 320, y - 50, 0.2, 0.2, 0, 16777215, 1, 987415, 2};
    ASSERT_EQ(call.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(call[i].asReal(), expected[i], 1e-9) << i;
    const std::vector<CInstance*> links = QuibbAll("obj_botao_texto_ridizado");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(QuibbReal(links[0], "tipo"), 3);
    EXPECT_EQ(QuibbReal(links[0], "x"), x - 1150);
    y = layout.Next(y + layout.Height("txt_fim_discord", 3) - 70, "txt_fim_respondeu", 3, false, 2400);
    rows.push_back({"txt_fim_respondeu", x - 1150, y});
    y = layout.Next(y + layout.Height("txt_fim_respondeu", 3) - 70, "txt_fim_entendeu", 3, false, 2400);
    rows.push_back({"txt_fim_entendeu", x - 1000, y});
    // the height of the row above that one
    y = layout.Next(y + layout.Height("txt_fim_respondeu", 3) - 150, "txt_fim_ate_proxima", 3, false);
    rows.push_back({"txt_fim_ate_proxima", x - 1150, y});
    layout.Expect(rows, 3);
  }
}

// With the game's own texts, in both languages, no two text lines of a
// screen overlap: on each page of the introduction and on the thanks screen
// every row (and the link's text, which hangs from 100 above its row)
// starts at or below the bottom of the one above it.
TEST_F(StartedBundle, QuibbNoTwoTextLinesOfAScreenOverlap) {
  QuibbNeighbours neighbours;
  const struct {
    int room;
    double page;
  } screens[] = {{kQuibbIntro, 0}, {kQuibbIntro, 1}, {kQuibbIntro, 2}, {kQuibbThanks, 0}};
  for (const char* language : {"EN", "PT"}) {
    QuibbLanguage chosen(language);
    for (const auto& screen : screens) {
      SCOPED_TRACE(testing::Message() << language << " room " << screen.room << " page " << screen.page);
      QuibbEnter(screen.room);
      CInstance* controller = QuibbController();
      ASSERT_NE(controller, nullptr);
      QuibbSet(controller, "pagina", screen.page);
      QuibbDraw(controller);
      struct Line {
        double top, bottom;
        std::string text;
      };
      std::vector<Line> lines;
      for (const QuibbTextSpy::Row& row : QuibbTextSpy::rows()) {
        EXPECT_FALSE(row.text.empty());
        lines.push_back({row.top, row.bottom, row.text});
      }
      EXPECT_GE(lines.size(), 4u);
      for (CInstance* link : QuibbAll("obj_botao_texto_ridizado")) {
        Builtin("draw_set_font", {3.0});
        const QJRValue text = QuibbGet(link, "texto");
        const double height =
            Builtin("string_height_ext", {text, QuibbGet(controller, "altura_linha"), 2300 / 0.65}).asReal() *
            0.65;
        const double top = QuibbReal(link, "y") - 100;
        lines.push_back({top, top + height, QuibbText(text)});
      }
      std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
      for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_GE(lines[i].top, lines[i - 1].bottom - 1e-3)
            << "\"" << lines[i].text << "\" starts inside \"" << lines[i - 1].text << "\"";
    }
  }
}

// The runner's frames on the step clock, with the window's input source in
// place: keys and the pointer as SDL events. The window's client area is
// the window's size while it lives, as the desktop shell reports it (the
// pointer's room position is measured in it).
class QuibbFrames {
 public:
  QuibbFrames() : clientWidth_(g_ClientWidth), clientHeight_(g_ClientHeight) {
    g_ClientWidth = 1920;
    g_ClientHeight = 1080;
    Timing_SetClock(&clock_);
    Timing_Init();
    SDLInputSource_Install();
    DoAStep();  // the clock's first reading
  }
  ~QuibbFrames() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
    InputState_Reset();
    g_ClientWidth = clientWidth_;
    g_ClientHeight = clientHeight_;
  }
  QuibbFrames(const QuibbFrames&) = delete;
  QuibbFrames& operator=(const QuibbFrames&) = delete;
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock_.now += 16667;
      DoAStep();
      DoAStep_CheckRoomChange();
    }
  }
  void Key(bool down, SDL_Scancode scancode) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDLInputSource_Main().Take(event);
  }
  // Space goes down in one frame and comes up in the next (the release step).
  void Space() {
    Key(true, SDL_SCANCODE_SPACE);
    Step();
    Key(false, SDL_SCANCODE_SPACE);
    Step();
  }
  // The pointer to a room position (the view from (440, 560) at 0.75).
  void Pointer(double roomX, double roomY) {
    x_ = int((roomX - 440) * 0.75);
    y_ = int((roomY - 560) * 0.75);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x_;
    event.motion.y = y_;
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

 private:
  StepClock clock_;
  int clientWidth_, clientHeight_;
  int x_ = 0, y_ = 0;
};

double QuibbPixel(int x, int y) {
  return Builtin("surface_getpixel", {double(g_ApplicationSurface), double(x), double(y)}).asReal();
}

// Whether any pixel of the box (application-surface pixels) is the ink.
bool QuibbInkIn(int left, int top, int right, int bottom) {
  for (int y = top; y <= bottom; y += 2)
    for (int x = left; x <= right; x += 2)
      if (QuibbPixel(x, y) == kQuibbInkPixel) return true;
  return false;
}

// The introduction played through as a player does: three pages by Space,
// then the battle.
TEST_F(StartedBundle, QuibbTheIntroductionIsPlayedThroughIntoTheBattle) {
  QuibbNeighbours neighbours;
  QuibbLanguage english("EN");
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  std::vector<double> types;
  for (CInstance* button : QuibbAll("obj_botao_ridizado")) {
    types.push_back(QuibbReal(button, "tipo"));
    EXPECT_EQ(QuibbText(Builtin("layer_get_name", {QuibbGet(button, "layer")})), "UI");
  }
  EXPECT_EQ(types, (std::vector<double>{0, 1, 2, 7, 8}));
  QuibbFrames frames;
  DrawFrames();  // the frame read below
  frames.Step();
  EXPECT_EQ(Global("cam_x").asReal(), 1720);
  EXPECT_EQ(Global("cam_y").asReal(), 1280);
  // The title: ink in its box around window (960, 90), surface (1280, 120);
  // the paper elsewhere.
  EXPECT_TRUE(QuibbInkIn(1080, 90, 1480, 150));
  EXPECT_EQ(QuibbPixel(1280, 720), kQuibbPaperPixel);
  DropFrames();

  frames.Space();  // step s
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 1);
  frames.Step(32);
  EXPECT_EQ(QuibbReal(controller, "pagina"), 0);
  DrawFrames();   // the frame read below
  frames.Step();  // s + 33
  EXPECT_EQ(QuibbReal(controller, "pagina"), 1);
  EXPECT_EQ(QuibbPixel(1280, 720), kQuibbInkPixel);  // the overlay at alpha 1
  DropFrames();
  frames.Step(33);
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 2);
  frames.Step();  // s + 67
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);
  const std::vector<CInstance*> links = QuibbAll("obj_botao_texto_ridizado");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(QuibbReal(links[0], "tipo"), 4);

  frames.Space();
  frames.Step(34);
  EXPECT_EQ(QuibbReal(controller, "pagina"), 2);
  EXPECT_TRUE(QuibbAll("obj_botao_texto_ridizado").empty());
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 2);
  frames.Step(34);
  EXPECT_EQ(QuibbReal(controller, "fade_state"), 0);

  frames.Key(true, SDL_SCANCODE_SPACE);
  frames.Step();
  frames.Key(false, SDL_SCANCODE_SPACE);
  frames.Step();
  EXPECT_EQ(Current_Room, kQuibbBattle);
}

// The documentation link: hovering selects it and a click then opens it; a
// click on it while another button is selected does nothing; moving off it
// gives the selection back to next, so a confirm still turns a page.
TEST_F(StartedBundle, QuibbTheLinkActsOnlyWhenSelected) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  CInstance* controller = QuibbController();
  ASSERT_NE(controller, nullptr);
  QuibbSet(controller, "pagina", 1.0);
  QuibbFrames frames;
  frames.Step(2);
  const std::vector<CInstance*> links = QuibbAll("obj_botao_texto_ridizado");
  ASSERT_EQ(links.size(), 1u);
  const double linkX = QuibbReal(links[0], "x") + 40, linkY = QuibbReal(links[0], "y") - 100 + 20;
  QuibbUrlSpy urls;
  ::setenv(game_code::kQuibbDocsUrlVariable, "https://studio.example/docs/", 1);

  QuibbSet(controller, "botao_selecionado", 1.0);
  frames.Pointer(1500, 1500);  // off the link: another button's selection stays
  frames.Step();
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 1);
  frames.Pointer(linkX, linkY);
  frames.Step();
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 4);
  QuibbSet(controller, "botao_selecionado", 0.0);
  frames.Button(true);  // no move: the link stays unselected
  frames.Step();
  frames.Button(false);
  frames.Step();
  EXPECT_TRUE(QuibbUrlSpy::opened().empty());
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 0);

  frames.Pointer(linkX + 2, linkY);
  frames.Step();
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 4);
  frames.Button(true);
  frames.Step();
  frames.Button(false);
  frames.Step();
  EXPECT_EQ(QuibbUrlSpy::opened(), std::vector<std::string>{"https://studio.example/docs/"});
  ::unsetenv(game_code::kQuibbDocsUrlVariable);

  frames.Pointer(1500, 1500);
  frames.Step();
  EXPECT_EQ(QuibbReal(controller, "botao_selecionado"), 0);
  frames.Space();
  frames.Step(34);
  const double page = QuibbReal(controller, "pagina");
  EXPECT_TRUE(page >= 0 && page <= 2) << page;
  EXPECT_EQ(page, 2);
}

// The player id, the level as text and the connection test.
TEST_F(StartedBundle, QuibbThePlayerIdIsMadeOnceAndKept) {
  QuibbNeighbours neighbours;
  const fs::path file = *folder / "save" / "ID.klt";
  fs::remove(file);
  const std::string first = QuibbText(CallGlobal("Login_get_ID"));
  ASSERT_EQ(first.size(), 11u) << first;
  EXPECT_EQ(first.substr(0, 2), "T_");
  EXPECT_EQ(first.find_first_not_of("0123456789", 2), std::string::npos) << first;
  EXPECT_NE(ReadText(file).find(first), std::string::npos) << ReadText(file);
  EXPECT_NE(ReadText(file).find("[Klemt]"), std::string::npos) << ReadText(file);
  EXPECT_EQ(QuibbText(CallGlobal("Login_get_ID")), first);
  std::ofstream(file) << "[Klemt]\nID=\"_ERRO_\"\n";
  const std::string fresh = QuibbText(CallGlobal("Login_get_ID"));
  EXPECT_NE(fresh, "_ERRO_");
  EXPECT_EQ(fresh.size(), 11u);
  std::ofstream(file) << "[Klemt]\nID=\"someone else\"\n";
  EXPECT_EQ(QuibbText(CallGlobal("Login_get_ID")), "someone else");
  fs::remove(file);
}

TEST_F(StartedBundle, QuibbTheLevelTextNamesTheRoomAndTheBattlesTurn) {
  QuibbNeighbours neighbours;
  QuibbEnter(kQuibbIntro);
  EXPECT_EQ(QuibbText(CallGlobal("level_atual_string")), "quibb_intro");
  EXPECT_EQ(CallGlobal("level_atual").asReal(), -1);
  QuibbEnter(kQuibbBattle);
  QuibbSetGlobal("linha_do_tempo_turno_atual", 7.0);
  EXPECT_EQ(QuibbText(CallGlobal("level_atual_string")), "peleja_turno_7");
  QuibbSetGlobal("rm_planeta_1", double(kQuibbBattle));
  EXPECT_EQ(CallGlobal("level_atual").asReal(), 1);
  QuibbSetGlobal("rm_planeta_1", QJRValue());
}

TEST_F(StartedBundle, QuibbOnlyTheFourConnectionFailuresCount) {
  QuibbNeighbours neighbours;
  const QJRValue map = Builtin("ds_map_create");
  const int before = g_HTTP_AsyncLoad;
  g_HTTP_AsyncLoad = map.asInt32();
  const struct {
    QJRValue result;
    bool failure;
  } cases[] = {{QJRValue("IOException"), true},
               {QJRValue("IO exception"), true},
               {QJRValue("unknown error"), true},
               {QJRValue("A connection failure occurred"), true},
               {QJRValue(" IOException"), false},
               {QJRValue("unknown error."), false},
               {QJRValue("ioexception"), false},
               {QJRValue("OK"), false},
               {QJRValue(0.0), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QuibbText(c.result));
    Builtin("ds_map_replace", {map, "result", c.result});
    EXPECT_EQ(CallGlobal("error_net_conexao").asBool(), c.failure);
  }
  Builtin("ds_map_delete", {map, "result"});
  EXPECT_FALSE(CallGlobal("error_net_conexao").asBool());
  g_HTTP_AsyncLoad = -1;
  EXPECT_FALSE(CallGlobal("error_net_conexao").asBool());
  g_HTTP_AsyncLoad = before;
  Builtin("ds_map_destroy", {map});
}

}  // namespace
