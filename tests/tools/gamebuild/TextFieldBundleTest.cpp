// The text field in the started bundle: fields made through the game's own
// global names, with the bundle's fonts, cursor sprite and selection shader,
// stepped by the runner's frame with keys and text arriving as SDL events
// through the window's input source.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/gamebuild/TextFieldHarness.h"

namespace {

using game_bundle_test::StartedBundle;
using namespace text_field_test;

}  // namespace

namespace {

TEST_F(StartedBundle, TextFieldsAreCreatedByTheFiveScripts) {
  Made made;
  QJMemberSet(g_pGlobal, QJMemberName("clipboard_local").Id(), QJRValue("kept"));
  Builtin("draw_set_font", {2.0});
  const double line0 = [] {
    Builtin("draw_set_font", {0.0});
    return Builtin("string_height", {" "}).asReal();
  }();
  Builtin("draw_set_font", {2.0});
  const QJRValue single = made(CallGlobal("input_text_create_singleline", {10.0, 20.0, 200.0, 0.0}));
  EXPECT_EQ(Builtin("draw_get_font").asReal(), 0);
  EXPECT_EQ(Text(QJMemberGet(g_pGlobal, QJMemberName("clipboard_local").Id())), "");
  const struct {
    const char* name;
    double value;
  } singles[] = {{"height", line0},
                 {"line_separation", line0},
                 {"char_height", line0},
                 {"origin_x", 0},
                 {"origin_y", 0},
                 {"color", 0},
                 {"alpha", 1},
                 {"selection_enabled", 1},
                 {"multiline", 0},
                 {"cursor_position", 1},
                 {"cursor_position_previous", 1},
                 {"action_previous", 8},
                 {"enabled", 0},
                 {"cursor_scale", line0 / 64},
                 {"key_pressed_timer", 380000},
                 {"cursor_time", 700000},
                 {"eoln_width", 6},
                 {"mouse_pressed_previous", -500000},
                 {"double_click_time", 500000},
                 {"selection_red_text", 1},
                 {"selection_red_background", 0},
                 {"sf_main", -1},
                 {"sf_selection", -1},
                 {"undo_redo_position", 0},
                 {"max_undo_redo_states", 32},
                 {"cursor", 405}};
  for (const auto& c : singles) EXPECT_DOUBLE_EQ(Number(single, c.name), c.value) << c.name;
  EXPECT_EQ(Builtin("variable_instance_get", {single, "depth"}).asReal(), -1100);
  EXPECT_EQ(TextMember(single, "text"), "");
  for (const char* list : {"undo_redo_text_list", "undo_redo_cursor_position_list"})
    EXPECT_TRUE(ListOf(Get(single, list)).empty()) << list;
  // The selection shader's handles are those of shader 0.
  EXPECT_GE(Number(single, "uniform_alpha"), 0);
  EXPECT_GE(Number(single, "uniform_sf_selection"), 0);

  // The anchor's place follows the alignment; halving drops the fraction.
  const struct { double hAlign, vAlign, originX; } aligned[] = {{0, 0, 0}, {1, 2, 50}, {2, 1, 101}};
  for (const auto& c : aligned) {
    SCOPED_TRACE(c.hAlign);
    const QJRValue field =
        made(CallGlobal("input_text_create_singleline_ext",
                        {0.0, 0.0, 101.0, 1.0, 255.0, 0.5, 10.0, c.hAlign, c.vAlign, false, 0.0}));
    EXPECT_EQ(Number(field, "origin_x"), c.originX);
    const double height = Number(field, "height");
    EXPECT_EQ(Number(field, "origin_y"), c.vAlign == 0   ? 0
                                         : c.vAlign == 2 ? height
                                                         : double(int64_t(height) >> 1));
    EXPECT_EQ(Number(field, "max_length"), 10);
    EXPECT_EQ(Number(field, "color"), 255);
    // Without selection the field has none of its members.
    EXPECT_FALSE(Builtin("variable_instance_exists", {field, "sf_selection"}).asBool());
    EXPECT_FALSE(Builtin("variable_instance_exists", {field, "double_click_time"}).asBool());
  }

  // A multi-line field keeps a height of -1 and owns the line list.
  const QJRValue multi = made(CallGlobal("input_text_create_multiline", {0.0, 0.0, 300.0, -1.0, 1.0, 250.0}));
  EXPECT_EQ(Number(multi, "height"), -1);
  EXPECT_EQ(Number(multi, "wrapping_width"), 250);
  EXPECT_EQ(Number(multi, "selection_enabled"), 1);
  EXPECT_EQ(LineStarts(multi), (std::vector<double>{0, 1}));
  EXPECT_EQ(Number(multi, "lines"), 1);
  EXPECT_FALSE(Builtin("variable_instance_exists", {single, "new_line_list"}).asBool());
  const QJRValue full = made(MessageField());
  EXPECT_EQ(Number(full, "max_length"), 1000);
  EXPECT_EQ(Number(full, "color"), kWhite);
  EXPECT_EQ(LineStarts(full), (std::vector<double>{0, 1}));

  // Making a field leaves the focus where it was.
  CallGlobal("input_text_set_enabled", {single, true});
  const QJRValue later = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 50.0, 0.0}));
  EXPECT_TRUE(Get(single, "enabled").asBool());
  EXPECT_FALSE(Get(later, "enabled").asBool());
}

TEST_F(StartedBundle, TextFieldScriptsReadAndSetTheField) {
  Made made;
  const QJRValue a = made(MessageField());
  const QJRValue b = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 200.0, 0.0}));
  CallGlobal("input_text_set_text", {a, "say \"hi\"\nok"});
  EXPECT_EQ(Text(CallGlobal("input_text_get_text", {a})), "say `hi`[|n|]ok");
  EXPECT_EQ(Text(CallGlobal("input_text_get_text", {a, QJRValue()})), "say `hi`[|n|]ok");
  EXPECT_EQ(Text(CallGlobal("input_text_get_text", {a, false})), "say \"hi\"\nok");
  EXPECT_EQ(CallGlobal("input_text_get_text_width", {a}).asReal(), Number(a, "text_width"));
  EXPECT_EQ(CallGlobal("input_text_get_text_height", {a}).asReal(), 2 * Number(a, "char_height"));

  // Carriage returns never reach the text; a disabled field takes it too.
  CallGlobal("input_text_set_text", {b, "a\r\nb"});
  EXPECT_EQ(TextMember(b, "text"), "a\nb");
  EXPECT_EQ(Number(b, "cursor_position"), 4);
  EXPECT_FALSE(Get(b, "enabled").asBool());

  // The focus: enabling B takes it and the selection from A; enabling the
  // enabled field again changes nothing.
  CallGlobal("input_text_set_enabled", {a, true});
  SetMember(FieldOf(a), "selection_start", 3.0);
  const double step = Number(a, "enabled_step");
  SetKeyboardString("zz");
  CallGlobal("input_text_set_enabled", {a, true});
  EXPECT_EQ(KeyboardString(), "zz");
  EXPECT_EQ(Number(a, "selection_start"), 3);
  EXPECT_EQ(Number(a, "enabled_step"), step);
  SetMember(FieldOf(b), "selection_start", 2.0);
  CallGlobal("input_text_set_enabled", {b, true});
  EXPECT_FALSE(Get(a, "enabled").asBool());
  EXPECT_EQ(Number(a, "selection_start"), 0);
  EXPECT_TRUE(Get(b, "enabled").asBool());
  EXPECT_EQ(Number(b, "selection_start"), 0);
  EXPECT_EQ(Number(b, "enabled_step"), 1);
  EXPECT_EQ(Number(b, "key_down"), -1);
  EXPECT_EQ(KeyboardString(), "");
  // Disabling a field without the focus leaves its selection.
  SetMember(FieldOf(a), "selection_start", 5.0);
  CallGlobal("input_text_set_enabled", {a, false});
  EXPECT_EQ(Number(a, "selection_start"), 5);
  CallGlobal("input_text_set_enabled", {b, false});
  EXPECT_FALSE(Get(b, "enabled").asBool());

  // A new scale at the same place is no move; a move is taken by the next
  // Step, which lays out and handles no key.
  const double x = Builtin("variable_instance_get", {b, "xprevious"}).asReal();
  const double y = Builtin("variable_instance_get", {b, "yprevious"}).asReal();
  CallGlobal("input_text_set_transformation", {b, x, y, 2.0, 3.0, 0.0});
  EXPECT_FALSE(Get(b, "transformation_was_changed").asBool());
  EXPECT_EQ(Number(b, "image_xscale"), 2);
  EXPECT_EQ(Number(b, "image_yscale"), 3);
  CallGlobal("input_text_set_transformation", {b, x + 5, y, 1.0, 1.0, 0.0});
  EXPECT_TRUE(Get(b, "transformation_was_changed").asBool());
  SetMember(FieldOf(b), "update_surfaces", false);
  PerformStep(b);
  EXPECT_FALSE(Get(b, "transformation_was_changed").asBool());
  EXPECT_TRUE(Get(b, "update_surfaces").asBool());

  CallGlobal("input_text_set_offset", {b, -7.0, 3.0});
  EXPECT_EQ(Number(b, "offset_x"), -7);
  EXPECT_EQ(Number(b, "offset_y"), 3);
  CallGlobal("input_text_set_misc", {b, false, 405.0, 2.0, 5.0, 255.0, 0.5, 65280.0, 0.25, false});
  EXPECT_FALSE(Get(b, "clipboard_pasting_enabled").asBool());
  EXPECT_EQ(Number(b, "cursor_style"), 2);
  EXPECT_EQ(Number(b, "max_undo_redo_states"), 5);
  EXPECT_EQ(Number(b, "selection_red_background"), 1);
  EXPECT_EQ(Number(b, "selection_green_text"), 1);
  EXPECT_EQ(Number(b, "selection_red_text"), 0);
  EXPECT_TRUE(Get(b, "update_surfaces").asBool());
  EXPECT_FALSE(Get(b, "shaders").asBool());
  EXPECT_TRUE(Builtin("is_undefined", {CallGlobal("GUIDE")}).asBool());
  EXPECT_TRUE(Builtin("is_undefined", {CallGlobal("README")}).asBool());
}

}  // namespace

namespace {

TEST_F(StartedBundle, TextFieldLinesFollowLineFeedsWrappingAndTheLimit) {
  Made made;
  const double word = WidthIn(1, "abcde");
  const double both = WidthIn(1, "abcde fghij");
  ASSERT_LT(word + 1, both);
  const struct {
    const char* text;
    double wrap, maxLines, hAlign;
    std::vector<double> starts;
    const char* drawn;
    const char* kept;  // the text after the layout, when it differs
  } cases[] = {
      {"", -1, -1, 0, {0, 1}, "", nullptr},
      {"ab\n", -1, -1, 0, {0, 3, 4}, "ab\n", nullptr},
      {"ab\ncd", 5000, -1, 0, {0, 3, 6}, "ab\ncd", nullptr},
      {"abcde fghij", word + 1, -1, 0, {0, 6, 12}, "abcde \nfghij", nullptr},
      {"abcde fghij", word + 1, -1, 2, {0, 5, 12}, "abcde\n fghij", nullptr},
      {"abcde fghij", word + 1, -1, 1, {0, 6, 12}, "abcde \nfghij", nullptr},
      // A word wider than the line breaks between characters, one at least.
      {"abcdefghij", 1, -1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, "a\nb\nc\nd\ne\nf\ng\nh\ni\nj", nullptr},
      {"a\nb\nc\nd\ne", -1, 2, 0, {0, 2, 4}, "a\nb", "a\nb"},
      {"a\nb\nc", -1, 0, 0, {0, 1}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" wrap " << c.wrap << " align " << c.hAlign);
    const QJRValue field = made(Multiline(5000, 400, c.wrap, c.maxLines, c.hAlign));
    CallGlobal("input_text_set_text", {field, c.text});
    EXPECT_EQ(LineStarts(field), c.starts);
    EXPECT_EQ(Number(field, "lines"), double(c.starts.size() - 1));
    EXPECT_EQ(TextMember(field, "text_draw"), c.drawn);
    EXPECT_EQ(TextMember(field, "text"), c.kept != nullptr ? c.kept : c.text);
  }

  // The cursor's line: before a line feed on its line, after it on the next.
  const QJRValue field = made(Multiline(500, 400, -1, -1, 0));
  CallGlobal("input_text_set_text", {field, "ab\n"});
  EXPECT_EQ(Number(field, "cursor_position"), 4);
  EXPECT_EQ(Number(field, "cursor_line"), 1);
  SetMember(FieldOf(field), "cursor_position", 3.0);
  LayOutAgain(field);
  EXPECT_EQ(Number(field, "cursor_line"), 0);

  // Over the limit with the cursor after the end, the text before the cursor
  // goes; with nothing before the cursor, the lines after the limit go.
  const QJRValue limited = made(Multiline(500, 400, -1, 2, 0));
  CallGlobal("input_text_set_text", {limited, "a\nb\nc\nd\ne"});
  EXPECT_EQ(TextMember(limited, "text"), "a\nb");
  EXPECT_EQ(Number(limited, "cursor_position"), 4);
  const struct {
    double maxLines;
    const char* text;
    const char* kept;
  } atStart[] = {
      {2, "a\nb\nc", "a\nb"}, {2, "ab\ncd\nef\ngh", "ab\ncd"}, {1, "abc\n", "abc"}, {0, "a\nb", ""}};
  for (const auto& c : atStart) {
    SCOPED_TRACE(c.text);
    SetMember(FieldOf(limited), "max_lines", c.maxLines);
    SetMember(FieldOf(limited), "text", c.text);
    SetMember(FieldOf(limited), "cursor_position", 1.0);
    LayOutAgain(limited);
    EXPECT_EQ(TextMember(limited, "text"), c.kept);
    EXPECT_EQ(Number(limited, "cursor_position"), 1);
    EXPECT_LE(Number(limited, "lines"), std::max(c.maxLines, 1.0));
  }
}

TEST_F(StartedBundle, TextFieldScrollsOrShrinksTheTextToTheBox) {
  Made made;
  const std::string text = "abcdefghijklmnopqrstuvwxyz";
  const double textWidth = WidthIn(1, text);
  // Left-aligned, 1.5 times the box: the end of the text at the right edge.
  const double box = textWidth / 1.5;
  const QJRValue wide = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, box, 1.0}));
  CallGlobal("input_text_set_text", {wide, text.c_str()});
  EXPECT_NEAR(Number(wide, "offset_x"), -box / 2, 1e-9);
  EXPECT_NEAR(Number(wide, "cursor_offset_x"), box, 1e-9);
  EXPECT_EQ(Number(wide, "text_width"), textWidth);
  SetMember(FieldOf(wide), "cursor_position", 1.0);
  LayOutAgain(wide);
  EXPECT_EQ(Number(wide, "offset_x"), 0);
  EXPECT_EQ(Number(wide, "cursor_offset_x"), 0);

  // A narrow text never scrolls; right-aligned, its end is at the anchor.
  const struct {
    double hAlign, cursorAtEnd;
  } narrow[] = {
      {0, WidthIn(1, "abc")}, {2, 0}, {1, WidthIn(1, "abc") - double(int64_t(WidthIn(1, "abc")) >> 1)}};
  for (const auto& c : narrow) {
    SCOPED_TRACE(c.hAlign);
    const QJRValue field = made(CallGlobal("input_text_create_singleline_ext",
                                           {0.0, 0.0, 300.0, 1.0, 0.0, 1.0, -1.0, c.hAlign, 0.0, true, 0.0}));
    SetMember(FieldOf(field), "offset_x", -40.0);
    CallGlobal("input_text_set_text", {field, "abc"});
    EXPECT_EQ(Number(field, "offset_x"), 0);
    EXPECT_EQ(Number(field, "cursor_offset_x"), c.cursorAtEnd);
  }

  // Fitting: a text twice as wide and half as high as the box.
  const double line = [] {
    Builtin("draw_set_font", {1.0});
    return Builtin("string_height", {" "}).asReal();
  }();
  const struct { double fit, scaleX, scaleY; } fits[] = {{1, 0.5, 0.5}, {2, 0.5, 1}, {7, 0.5, 1}};
  for (const auto& c : fits) {
    SCOPED_TRACE(c.fit);
    const QJRValue field = made(Multiline(textWidth / 2, 2 * line, -1, -1, 0, c.fit));
    const double x = Number(field, "x"), y = Number(field, "y");
    CallGlobal("input_text_set_transformation", {field, x, y, 3.0, 3.0, 0.0});
    CallGlobal("input_text_set_text", {field, text.c_str()});
    EXPECT_DOUBLE_EQ(Number(field, "local_scale_x"), c.scaleX);
    EXPECT_DOUBLE_EQ(Number(field, "local_scale_y"), c.scaleY);
    EXPECT_DOUBLE_EQ(Number(field, "image_xscale"), 3 * c.scaleX);
    EXPECT_EQ(Number(field, "offset_x"), 0);
    const QJRValue local = Get(field, "matrix_local");
    ASSERT_EQ(local.Kind(), VALUE_ARRAY);
    EXPECT_DOUBLE_EQ(REAL_RValue_Ex(&local.pRefArray->m_Array[0]), c.scaleX);
    CallGlobal("input_text_set_text", {field, "ab"});
    EXPECT_EQ(Number(field, "local_scale_x"), 1);
    EXPECT_EQ(Number(field, "local_scale_y"), 1);
    EXPECT_EQ(Number(field, "image_xscale"), 3);
    EXPECT_EQ(Number(field, "image_yscale"), 3);
  }
}

TEST_F(StartedBundle, TextFieldStepReadsKeysOnlyWithTheFocus) {
  Made made;
  const QJRValue field = made(MessageField());
  Frames frames;
  CallGlobal("input_text_set_enabled", {field, true});
  // A held key acts as it goes down, 23 frames later, then every second frame.
  std::vector<int> acted;
  frames.Key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  for (int frame = 0; frame < 30; ++frame) {
    frames.Step();
    if (Number(field, "key_pressed") == 39) acted.push_back(frame);
  }
  EXPECT_EQ(acted, (std::vector<int>{0, 23, 25, 27, 29}));
  frames.Key(false, SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  acted.clear();
  for (int frame = 0; frame < 10; ++frame) {
    frames.Step();
    if (Number(field, "key_pressed") != 0) acted.push_back(frame);
  }
  EXPECT_TRUE(acted.empty());

  // Two keys down in one frame: the last one acts.
  frames.Key(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
  frames.Key(true, SDL_SCANCODE_HOME, SDLK_HOME);
  frames.Step();
  EXPECT_EQ(Number(field, "key_pressed"), 36);
  frames.Key(false, SDL_SCANCODE_LEFT, SDLK_LEFT);
  frames.Key(false, SDL_SCANCODE_HOME, SDLK_HOME);
  frames.Step();

  // A character typed in the frame that takes a text from outside is lost.
  SetMember(FieldOf(field), "text_change_from_outside", "outside");
  frames.Type("x");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "outside");
  EXPECT_EQ(KeyboardString(), "");
  frames.Type("y");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "outsidey");

  // The blink counts down from cursor_time to minus it, then starts again.
  SetMember(FieldOf(field), "cursor_timer", 700000.0);
  std::vector<double> timers;
  for (int frame = 0; frame < 86; ++frame) {
    frames.Step();
    timers.push_back(Number(field, "cursor_timer"));
  }
  EXPECT_EQ(timers[0], 700000 - kFrame);
  EXPECT_EQ(timers[82], 700000 - 83 * kFrame);
  EXPECT_EQ(timers[83], 700000);
  EXPECT_EQ(timers[84], 700000 - kFrame);

  // Without the focus: outside text still lands, the counters stand still.
  CallGlobal("input_text_set_enabled", {field, false});
  const double step = Number(field, "enabled_step"), timer = Number(field, "cursor_timer");
  frames.Type("z");
  frames.Step();
  CallGlobal("input_text_set_text", {field, "later"});
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "later");
  EXPECT_EQ(Number(field, "cursor_position"), 6);
  EXPECT_EQ(Number(field, "enabled_step"), step);
  EXPECT_EQ(Number(field, "cursor_timer"), timer);
}

// What a player sees in the feedback form's message field.
TEST_F(StartedBundle, TextFieldTypesWrapsAndKeepsItsLimit) {
  Made made;
  const QJRValue field = made(MessageField());
  Frames frames;
  CallGlobal("input_text_set_enabled", {field, true});
  const std::string typed = "Olá, mundo";
  for (size_t at = 0; at < typed.size();) {
    const size_t size = (static_cast<unsigned char>(typed[at]) & 0xe0) == 0xc0 ? 2 : 1;
    frames.Type(typed.substr(at, size));
    frames.Step();
    at += size;
  }
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), typed);
  EXPECT_EQ(Number(field, "cursor_position"), 11);
  EXPECT_EQ(LineStarts(field), (std::vector<double>{0, 11}));
  EXPECT_EQ(CallGlobal("input_text_get_text_width", {field}).asReal(), WidthIn(1, typed));

  std::string words;
  for (int i = 0; i < 60; ++i) words += "palavra ";
  CallGlobal("input_text_set_text", {field, words.c_str()});
  const std::vector<std::string> lines = SplitLines(TextMember(field, "text_draw"));
  EXPECT_GT(lines.size(), 2u);
  EXPECT_EQ(Number(field, "lines"), double(lines.size()));
  for (const std::string& line : lines) EXPECT_LE(WidthIn(1, line), 2150) << line;

  const std::string full(1000, 'k');
  CallGlobal("input_text_set_text", {field, full.c_str()});
  frames.Type("q");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), full);
  EXPECT_EQ(Number(field, "cursor_position"), 1001);

  // A limit lowered below the text: typing leaves the text within it and the
  // cursor inside the text.
  SetMember(FieldOf(field), "text", "abcdef");
  SetMember(FieldOf(field), "cursor_position", 1.0);
  SetMember(FieldOf(field), "max_length", 3.0);
  frames.Type("x");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "abc");
  EXPECT_EQ(Number(field, "cursor_position"), 1);
}

}  // namespace

namespace {

// Return, Delete and Backspace, and the cursor keys, in a multi-line field:
// (text, cursor, keys) -> (text, cursor).
TEST_F(StartedBundle, TextFieldKeysEditAndMoveTheCursor) {
  DrawFrames();  // the field's surfaces, drawn when it changes, are read back
  Made made;
  const QJRValue field = made(Multiline(5000, 400, -1, -1, 0));
  Frames frames;
  CallGlobal("input_text_set_enabled", {field, true});
  const std::initializer_list<SDL_Scancode> none = {}, control = {SDL_SCANCODE_LCTRL};
  const struct {
    const char* text;
    double cursor;
    std::initializer_list<SDL_Scancode> modifiers;
    SDL_Scancode key;
    const char* after;
    double cursorAfter;
    bool acted;
  } cases[] = {
      {"abc def", 3, control, SDL_SCANCODE_DELETE, "abdef", 3, true},
      {"abc def", 8, control, SDL_SCANCODE_BACKSPACE, "abc ", 5, true},
      {"abc def", 3, none, SDL_SCANCODE_DELETE, "ab def", 3, true},
      {"abc def", 3, none, SDL_SCANCODE_BACKSPACE, "ac def", 2, true},
      {"ab\ncd", 4, control, SDL_SCANCODE_DELETE, "ab\n", 4, true},
      {"ab\ncd", 4, control, SDL_SCANCODE_BACKSPACE, "abcd", 3, true},
      {"abc", 4, none, SDL_SCANCODE_DELETE, "abc", 4, false},
      {"abc", 1, none, SDL_SCANCODE_BACKSPACE, "abc", 1, false},
      {"ab", 2, none, SDL_SCANCODE_RETURN, "a\nb", 3, true},
      {"ab, cd", 1, control, SDL_SCANCODE_RIGHT, "ab, cd", 5, true},
      {"ab, cd", 7, control, SDL_SCANCODE_LEFT, "ab, cd", 5, true},
      {"ab\ncd", 4, control, SDL_SCANCODE_LEFT, "ab\ncd", 3, true},
      {"ab\ncd", 6, control, SDL_SCANCODE_LEFT, "ab\ncd", 4, true},
      {"ab", 3, none, SDL_SCANCODE_RIGHT, "ab", 3, true},
      {"ab", 1, none, SDL_SCANCODE_LEFT, "ab", 1, true},
      {"ab\ncd", 6, none, SDL_SCANCODE_HOME, "ab\ncd", 4, true},
      {"ab\ncd", 6, control, SDL_SCANCODE_HOME, "ab\ncd", 1, true},
      {"ab\ncd", 1, none, SDL_SCANCODE_END, "ab\ncd", 3, true},
      {"ab\ncd", 1, control, SDL_SCANCODE_END, "ab\ncd", 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.cursor << " key " << c.key);
    CallGlobal("input_text_set_text", {field, c.text});
    SetMember(FieldOf(field), "cursor_position", c.cursor);
    LayOutAgain(field);
    FillTextSurface(field);
    frames.Chord(c.modifiers, c.key);
    EXPECT_EQ(TextMember(field, "text"), c.after);
    EXPECT_EQ(Number(field, "cursor_position"), c.cursorAfter);
    EXPECT_EQ(TextSurfaceRedrawn(field), c.acted);
  }

  // Return at the line limit is laid out away again.
  SetMember(FieldOf(field), "max_lines", 2.0);
  CallGlobal("input_text_set_text", {field, "ab\ncd"});
  frames.Chord(none, SDL_SCANCODE_RETURN);
  EXPECT_EQ(TextMember(field, "text"), "ab\ncd");
  EXPECT_EQ(Number(field, "cursor_position"), 6);

  // End on a wrapped line stands after its last character, at its end.
  const double word = WidthIn(1, "abcde");
  const QJRValue wrapped = made(Multiline(5000, 400, word + 1, -1, 0));
  CallGlobal("input_text_set_enabled", {wrapped, true});
  CallGlobal("input_text_set_text", {wrapped, "abcde fghij"});
  SetMember(FieldOf(wrapped), "cursor_position", 1.0);
  LayOutAgain(wrapped);
  frames.Chord(none, SDL_SCANCODE_END);
  EXPECT_EQ(Number(wrapped, "cursor_position"), 7);
  EXPECT_EQ(Number(wrapped, "cursor_line"), 0);
  EXPECT_EQ(Number(wrapped, "cursor_offset_x"), WidthIn(1, "abcde "));

  // A delete character in the typed text is never inserted.
  SetKeyboardString(
      "a\x7f"
      "b");
  PerformStep(wrapped);
  EXPECT_EQ(TextMember(wrapped, "text"), "abcde abfghij");
}

TEST_F(StartedBundle, TextFieldUndoesAndRedoesGroupsOfEdits) {
  Made made;
  const QJRValue field = made(Multiline(5000, 400, -1, -1, 0));
  Frames frames;
  CallGlobal("input_text_set_enabled", {field, true});
  const std::initializer_list<SDL_Scancode> none = {}, control = {SDL_SCANCODE_LCTRL};
  for (const char* c : {"a", "b", "c"}) {
    frames.Type(c);
    frames.Step();
  }
  EXPECT_EQ(Texts(Get(field, "undo_redo_text_list")), (std::vector<std::string>{""}));
  EXPECT_EQ(ListOf(Get(field, "undo_redo_cursor_position_list")), (std::vector<double>{1}));
  EXPECT_EQ(Number(field, "undo_redo_position"), 1);
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "");
  EXPECT_EQ(Texts(Get(field, "undo_redo_text_list")), (std::vector<std::string>{"", "abc"}));
  EXPECT_EQ(Number(field, "undo_redo_position"), 0);
  frames.Chord(control, SDL_SCANCODE_Y);
  EXPECT_EQ(TextMember(field, "text"), "abc");
  EXPECT_EQ(Number(field, "cursor_position"), 4);
  frames.Chord(control, SDL_SCANCODE_Y);
  EXPECT_EQ(TextMember(field, "text"), "abc");
  EXPECT_EQ(Number(field, "undo_redo_position"), 1);

  // Typing, two Backspaces and typing again: three groups, three undos.
  CallGlobal("input_text_set_text", {field, ""});
  SetMember(FieldOf(field), "action_previous", 8.0);
  Builtin("ds_list_clear", {Get(field, "undo_redo_text_list")});
  Builtin("ds_list_clear", {Get(field, "undo_redo_cursor_position_list")});
  SetMember(FieldOf(field), "undo_redo_position", 0.0);
  for (const char* c : {"a", "b", "c"}) {
    frames.Type(c);
    frames.Step();
  }
  frames.Chord(none, SDL_SCANCODE_BACKSPACE);
  frames.Chord(none, SDL_SCANCODE_BACKSPACE);
  frames.Type("x");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "ax");
  const char* undone[] = {"a", "abc", ""};
  for (const char* expected : undone) {
    frames.Chord(control, SDL_SCANCODE_Z);
    EXPECT_EQ(TextMember(field, "text"), expected);
  }
  // An edit after undoing drops what redo could reach.
  frames.Type("q");
  frames.Step();
  frames.Chord(control, SDL_SCANCODE_Y);
  EXPECT_EQ(TextMember(field, "text"), "q");
  // A move after typing is undone first, then the text.
  frames.Chord(none, SDL_SCANCODE_LEFT);
  EXPECT_EQ(Number(field, "cursor_position"), 1);
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "q");
  EXPECT_EQ(Number(field, "cursor_position"), 2);
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "");

  // Without undo, Control and Z changes nothing.
  CallGlobal("input_text_set_text", {field, "kept"});
  SetMember(FieldOf(field), "max_undo_redo_states", 0.0);
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(field, "text"), "kept");

  // Two texts from outside in a row record once.
  const QJRValue other = made(Multiline(5000, 400, -1, -1, 0));
  CallGlobal("input_text_set_enabled", {other, true});
  frames.Type("z");
  frames.Step();
  CallGlobal("input_text_set_text", {other, "one"});
  CallGlobal("input_text_set_text", {other, "two"});
  EXPECT_EQ(Texts(Get(other, "undo_redo_text_list")), (std::vector<std::string>{"", "z"}));

  // Five groups with room for three states: the history holds the states
  // before the last three. The first undo records the shown text, which
  // pushes the oldest state out, so undo reaches back two groups, and redo
  // returns to the text shown before the first undo.
  const QJRValue limited = made(Multiline(5000, 400, -1, -1, 0));
  CallGlobal("input_text_set_misc", {limited, true, 405.0, 0.0, 3.0, 0.0, 0.6, kWhite, 1.0, true});
  CallGlobal("input_text_set_enabled", {limited, true});
  for (const char* c : {"a", "b", "c"}) {
    frames.Type(c);
    frames.Step();
    if (std::string(c) != "c") frames.Chord(none, SDL_SCANCODE_RETURN);
  }
  ASSERT_EQ(TextMember(limited, "text"), "a\nb\nc");
  EXPECT_EQ(Texts(Get(limited, "undo_redo_text_list")), (std::vector<std::string>{"a\n", "a\nb", "a\nb\n"}));
  EXPECT_EQ(Number(limited, "undo_redo_position"), 3);
  const char* undos[] = {"a\nb\n", "a\nb", "a\nb"};
  for (const char* expected : undos) {
    frames.Chord(control, SDL_SCANCODE_Z);
    EXPECT_EQ(TextMember(limited, "text"), expected);
  }
  EXPECT_EQ(Texts(Get(limited, "undo_redo_text_list")),
            (std::vector<std::string>{"a\nb", "a\nb\n", "a\nb\nc"}));
  const char* redos[] = {"a\nb\n", "a\nb\nc", "a\nb\nc"};
  for (const char* expected : redos) {
    frames.Chord(control, SDL_SCANCODE_Y);
    EXPECT_EQ(TextMember(limited, "text"), expected);
  }

  // With room for one state, an undo pushes the shown text out of the
  // history; an edit after it can still be undone.
  const QJRValue single = made(Multiline(5000, 400, -1, -1, 0));
  CallGlobal("input_text_set_misc", {single, true, 405.0, 0.0, 1.0, 0.0, 0.6, kWhite, 1.0, true});
  CallGlobal("input_text_set_enabled", {single, true});
  frames.Type("a");
  frames.Step();
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(single, "text"), "");
  frames.Type("b");
  frames.Step();
  EXPECT_EQ(Number(single, "undo_redo_position"), 1);
  frames.Chord(control, SDL_SCANCODE_Z);
  EXPECT_EQ(TextMember(single, "text"), "");
  frames.Chord(control, SDL_SCANCODE_Y);
  EXPECT_EQ(TextMember(single, "text"), "b");
}

}  // namespace

namespace {

TEST_F(StartedBundle, TextFieldSelectsCopiesCutsAndPastes) {
  Made made;
  const QJRValue field = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 900.0, 1.0}));
  Frames frames;
  CallGlobal("input_text_set_enabled", {field, true});
  const std::initializer_list<SDL_Scancode> none = {}, control = {SDL_SCANCODE_LCTRL},
                                            shift = {SDL_SCANCODE_LSHIFT};
  CallGlobal("input_text_set_text", {field, "abcdef"});
  SetMember(FieldOf(field), "cursor_position", 2.0);
  LayOutAgain(field);
  for (int i = 0; i < 3; ++i) frames.Chord(shift, SDL_SCANCODE_RIGHT);
  Selection s = SelectionOf(field);
  EXPECT_EQ(s.start, 2);
  EXPECT_EQ(s.end, 5);
  for (int i = 0; i < 3; ++i) frames.Chord(shift, SDL_SCANCODE_LEFT);
  EXPECT_EQ(Number(field, "selection_start"), 0);
  frames.Chord(shift, SDL_SCANCODE_LEFT);
  s = SelectionOf(field);
  EXPECT_EQ(s.start, 2);
  EXPECT_EQ(s.end, 1);
  EXPECT_EQ(s.startOrdered, 1);
  EXPECT_EQ(s.endOrdered, 2);
  // A plain move ends the selection.
  frames.Chord(none, SDL_SCANCODE_RIGHT);
  EXPECT_EQ(Number(field, "selection_start"), 0);

  // Select all, copy (no action, no redraw), then typing over the selection.
  frames.Chord(control, SDL_SCANCODE_A);
  s = SelectionOf(field);
  EXPECT_EQ(s.startOrdered, 1);
  EXPECT_EQ(s.endOrdered, 7);
  FillTextSurface(field);
  frames.Chord(control, SDL_SCANCODE_C);
  EXPECT_EQ(Text(QJMemberGet(g_pGlobal, QJMemberName("clipboard_local").Id())), "abcdef");
  EXPECT_FALSE(TextSurfaceRedrawn(field));
  EXPECT_EQ(Number(field, "selection_start"), 1);
  frames.Type("z");
  frames.Step();
  EXPECT_EQ(TextMember(field, "text"), "z");
  EXPECT_EQ(Number(field, "cursor_position"), 2);
  EXPECT_EQ(Number(field, "selection_start"), 0);

  // Backspace with a selection removes only the selection.
  CallGlobal("input_text_set_text", {field, "abcdef"});
  for (int i = 0; i < 2; ++i) frames.Chord(shift, SDL_SCANCODE_LEFT);
  frames.Chord(none, SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(TextMember(field, "text"), "abcd");

  // Cut, then paste into another field.
  frames.Chord(control, SDL_SCANCODE_A);
  frames.Chord(control, SDL_SCANCODE_X);
  EXPECT_EQ(TextMember(field, "text"), "");
  const QJRValue other = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 900.0, 1.0}));
  EXPECT_EQ(Text(QJMemberGet(g_pGlobal, QJMemberName("clipboard_local").Id())),
            "");  // a new field empties it
  QJMemberSet(g_pGlobal, QJMemberName("clipboard_local").Id(), QJRValue("abcd"));
  CallGlobal("input_text_set_enabled", {other, true});
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(other, "text"), "abcd");
  // Line ends pasted into a single-line field leave one line.
  QJMemberSet(g_pGlobal, QJMemberName("clipboard_local").Id(), QJRValue("x\r\ny"));
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(other, "text"), "abcdxy");
  // With an empty game clipboard the system clipboard's text is pasted.
  QJMemberSet(g_pGlobal, QJMemberName("clipboard_local").Id(), QJRValue(""));
  Builtin("clipboard_set_text", {"sys"});
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(other, "text"), "abcdxysys");
  // Bytes of no UTF-8 character come in as U+FFFD, so the text's positions
  // stay in step with its characters.
  Builtin("clipboard_set_text", {"\xff\xc3(z"});
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(other, "text"), "abcdxysys\xEF\xBF\xBD\xEF\xBF\xBD(z");
  EXPECT_EQ(Number(other, "cursor_position"), 14);
  CallGlobal("input_text_set_text", {other, "abcdxysys"});
  // Pasting switched off.
  CallGlobal("input_text_set_misc", {other, false, 405.0, 0.0, 32.0, 0.0, 0.6, kWhite, 1.0, true});
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(other, "text"), "abcdxysys");

  // Select all in an empty field selects nothing.
  CallGlobal("input_text_set_enabled", {field, true});
  frames.Chord(control, SDL_SCANCODE_A);
  EXPECT_EQ(Number(field, "selection_start"), 0);

  // Ten characters pasted where three fit keep the first three.
  SetMember(FieldOf(field), "max_length", 3.0);
  QJMemberSet(g_pGlobal, QJMemberName("clipboard_local").Id(), QJRValue("0123456789"));
  frames.Chord(control, SDL_SCANCODE_V);
  EXPECT_EQ(TextMember(field, "text"), "012");
  EXPECT_EQ(Number(field, "cursor_position"), 4);
}

}  // namespace

namespace {

TEST_F(StartedBundle, TextFieldPointerAndVerticalKeysPlaceTheCursor) {
  GuiOfTheWindow gui;
  Made made;
  Frames frames;
  const std::initializer_list<SDL_Scancode> none = {};
  frames.Pointer(300, 200);
  frames.Step();
  // The GUI is the window here, so window pixels are field pixels.
  ASSERT_EQ(Builtin("device_mouse_x_to_gui", {0.0}).asReal(), 300);
  ASSERT_EQ(Builtin("device_mouse_y_to_gui", {0.0}).asReal(), 200);

  const QJRValue lines = made(Multiline(2000, 100, -1, -1, 0));
  CallGlobal("input_text_set_enabled", {lines, true});
  const double separation = Number(lines, "line_separation");
  const struct {
    const char* text;
    double cursor;
    SDL_Scancode key;
    double after;
  } keys[] = {
      {"ab\ncd\nef", 9, SDL_SCANCODE_UP, 6},
      {"ab\ncd\nef", 2, SDL_SCANCODE_UP, 2},
      {"ab\ncd\nef", 2, SDL_SCANCODE_DOWN, 5},
      {"ab\ncd\nef", 8, SDL_SCANCODE_DOWN, 8},
      {"0\n1\n2\n3\n4\n5\n6\n7\n8\n9", 1, SDL_SCANCODE_PAGEDOWN, 1 + 2 * std::floor(100 / separation)},
  };
  for (const auto& c : keys) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.cursor << " key " << c.key);
    CallGlobal("input_text_set_text", {lines, c.text});
    SetMember(FieldOf(lines), "cursor_position", c.cursor);
    LayOutAgain(lines);
    frames.Chord(none, c.key);
    EXPECT_EQ(Number(lines, "cursor_position"), c.after);
  }

  // Clicks: within a character's later half after it, right of a line's end
  // before its line feed, above the box on line 0, below it on the last line.
  const double a = WidthIn(1, "a"), ab = WidthIn(1, "ab");
  CallGlobal("input_text_set_text", {lines, "ab\ncd\nef"});
  const struct {
    double x, y, after;
  } clicks[] = {{ab - 2, 5, 3},   {a + 1, 5, 2},   {1500, 5, 3}, {1500, separation + 5, 6},
                {a + 1, -300, 2}, {a + 1, 3000, 8}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    frames.Click(int(c.x), int(c.y));
    EXPECT_EQ(Number(lines, "cursor_position"), c.after);
    EXPECT_EQ(Number(lines, "selection_start"), 0);
  }
  // A field squeezed to no width reads the pointer at its left edge (x 0),
  // not at a division by zero.
  SetMember(FieldOf(lines), "image_xscale", 0.0);
  frames.Click(1500, 5);
  EXPECT_EQ(Number(lines, "cursor_position"), 1);
  SetMember(FieldOf(lines), "image_xscale", 1.0);

  // A second press at the same place soon after selects the word.
  const QJRValue single = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 2000.0, 1.0}));
  CallGlobal("input_text_set_enabled", {single, true});
  CallGlobal("input_text_set_text", {single, "hello world"});
  const int inHello = int(WidthIn(1, "he"));
  frames.Click(inHello, 5);
  EXPECT_EQ(Number(single, "selection_start"), 0);
  frames.Click(inHello, 5);
  Selection s = SelectionOf(single);
  EXPECT_EQ(s.startOrdered, 1);
  EXPECT_EQ(s.endOrdered, 6);
  // A drag selects from the press to where the pointer is.
  frames.Button(1, 5, true);
  frames.Step();
  frames.Pointer(int(WidthIn(1, "hello wo")), 5);
  frames.Step();
  s = SelectionOf(single);
  EXPECT_EQ(s.startOrdered, 1);
  EXPECT_EQ(s.endOrdered, 9);
  frames.Button(int(WidthIn(1, "hello wo")), 5, false);
  frames.Step();
}

}  // namespace

namespace {

// A field whose lines are 24 pixels apart in a box 100 pixels high.
QJRValue SpacedLines(double hAlign) {
  return CallGlobal("input_text_create_multiline_ext",
                    {0.0, 0.0, 2000.0, 100.0, 1.0, 0.0, 1.0, -1.0, -1.0, -1.0, 24.0, hAlign, 0.0, true, 0.0});
}

TEST_F(StartedBundle, TextFieldMovesByParagraphPageAndAlignedColumn) {
  Made made;
  Frames frames;
  const std::initializer_list<SDL_Scancode> none = {}, control = {SDL_SCANCODE_LCTRL};
  const QJRValue left = made(SpacedLines(0)), right = made(SpacedLines(2));
  // Paragraphs are runs of lines between empty lines.
  const char* paragraphs = "ab\ncd\n\nef\ngh";
  const struct {
    QJRValue field;
    const char* text;
    double cursor;
    std::initializer_list<SDL_Scancode> modifiers;
    SDL_Scancode key;
    double after;
  } cases[] = {
      {left, paragraphs, 12, control, SDL_SCANCODE_UP, 8},   // to its paragraph's first line
      {left, paragraphs, 8, control, SDL_SCANCODE_UP, 1},    // to the previous paragraph's first line
      {left, paragraphs, 5, control, SDL_SCANCODE_UP, 1},    // no paragraph break above: line 0
      {left, paragraphs, 2, control, SDL_SCANCODE_DOWN, 8},  // to the next paragraph's first line
      // Right-aligned lines keep the column from their right ends.
      {right, "abcd\nzzzzcd", 4, none, SDL_SCANCODE_DOWN, 11},
      {right, "abcd\nzzzzcd", 11, none, SDL_SCANCODE_UP, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.cursor << " key " << c.key);
    CallGlobal("input_text_set_enabled", {c.field, true});
    CallGlobal("input_text_set_text", {c.field, c.text});
    SetMember(FieldOf(c.field), "cursor_position", c.cursor);
    LayOutAgain(c.field);
    frames.Chord(c.modifiers, c.key);
    EXPECT_EQ(Number(c.field, "cursor_position"), c.after);
  }

  // Page Down in a box of 100 with lines 24 apart: four lines, and the text
  // scrolls by the four lines' 96 pixels, which keeps the cursor in the box.
  CallGlobal("input_text_set_enabled", {left, true});
  CallGlobal("input_text_set_text", {left, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9"});
  SetMember(FieldOf(left), "cursor_position", 1.0);
  LayOutAgain(left);
  ASSERT_EQ(Number(left, "offset_y"), 0);
  frames.Chord(none, SDL_SCANCODE_PAGEDOWN);
  EXPECT_EQ(Number(left, "cursor_line"), 4);
  EXPECT_EQ(Number(left, "cursor_position"), 9);
  EXPECT_EQ(Number(left, "offset_y"), -96);
}

TEST_F(StartedBundle, TextFieldTellsADoubleClickFromTwoClicks) {
  GuiOfTheWindow gui;
  Made made;
  Frames frames;
  const QJRValue field = made(CallGlobal("input_text_create_singleline", {0.0, 0.0, 2000.0, 1.0}));
  CallGlobal("input_text_set_enabled", {field, true});

  // A click exactly in the middle of a character lands after it (a letter of
  // even width makes the middle a whole pixel).
  std::string even;
  for (char letter = 'b'; letter <= 'z' && even.empty(); ++letter) {
    if (int(WidthIn(1, std::string(1, letter))) % 2 == 0) even = std::string(1, letter);
  }
  ASSERT_FALSE(even.empty());
  CallGlobal("input_text_set_text", {field, ("a" + even + "z").c_str()});
  frames.Click(int(WidthIn(1, "a") + WidthIn(1, even) / 2), 5);
  EXPECT_EQ(Number(field, "cursor_position"), 3);
  frames.Click(int(WidthIn(1, "a") + WidthIn(1, even) / 2) - 1, 5);
  EXPECT_EQ(Number(field, "cursor_position"), 2);

  // Shift and a click select from where the cursor stood; a plain click ends it.
  CallGlobal("input_text_set_text", {field, "hello world"});
  SetMember(FieldOf(field), "cursor_position", 2.0);
  LayOutAgain(field);
  frames.Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  frames.Click(int(WidthIn(1, "hello w")), 5);
  frames.Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  Selection s = SelectionOf(field);
  EXPECT_EQ(s.startOrdered, 2);
  EXPECT_EQ(s.endOrdered, 8);
  frames.Click(int(WidthIn(1, "hel")), 5);
  EXPECT_EQ(Number(field, "selection_start"), 0);
  EXPECT_EQ(Number(field, "cursor_position"), 4);

  // Second presses: (text, x of both presses, x of the second if elsewhere,
  // idle frames between, re-enabled before the second) -> selection.
  const std::string spaced = "ab  cd";
  const struct {
    const char* name;
    std::string text;
    double x, secondX;
    int idle;
    bool reenable;
    double start, end;  // ordered; 0, 0: none
  } cases[] = {
      {"right after a word", "hello world", WidthIn(1, "hello"), -1, 0, false, 1, 6},
      {"inside a word", "hello world", WidthIn(1, "hello wo"), -1, 0, false, 7, 12},
      {"between two spaces", spaced, WidthIn(1, "ab "), -1, 0, false, 0, 0},
      {"elsewhere", "hello world", WidthIn(1, "he"), WidthIn(1, "hello wo"), 0, false, 0, 0},
      {"just in time", "hello world", WidthIn(1, "he"), -1, 26, false, 1, 6},
      {"500000 us later", "hello world", WidthIn(1, "he"), -1, 28, false, 0, 0},
      {"first step after enabling", "hello world", WidthIn(1, "he"), -1, 0, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallGlobal("input_text_set_text", {field, c.text.c_str()});
    SetMember(FieldOf(field), "mouse_pressed_previous", -1e9);  // no double click with what came before
    frames.Click(int(c.x), 5);
    ASSERT_EQ(Number(field, "selection_start"), 0);
    for (int i = 0; i < c.idle; ++i) frames.Step();
    if (c.reenable) {
      CallGlobal("input_text_set_enabled", {field, false});
      CallGlobal("input_text_set_enabled", {field, true});
    }
    frames.Click(int(c.secondX >= 0 ? c.secondX : c.x), 5);
    if (c.start == 0) {
      EXPECT_EQ(Number(field, "selection_start"), 0);
      continue;
    }
    s = SelectionOf(field);
    EXPECT_EQ(s.startOrdered, c.start);
    EXPECT_EQ(s.endOrdered, c.end);
  }
}

}  // namespace

namespace {

// What the layout and the metrics leave in a field: every member a player
// sees through (lines, drawn text, sizes, cursor place, scroll) and the wrap
// search's last distance.
struct Laid {
  std::string text, drawn;
  std::vector<double> starts;
  std::vector<double> numbers;
  bool operator==(const Laid&) const = default;
};
constexpr const char* kLaidNumbers[] = {"lines",       "cursor_line",     "cursor_position", "text_width",
                                        "text_height", "cursor_offset_x", "cursor_offset_y", "offset_x",
                                        "offset_y",    "v_align_offset",  "delta_position_1"};
// Without the scroll: the members that do not depend on the offsets before.
Laid LaidOut(const QJRValue& id, bool withScroll = true) {
  Laid laid{TextMember(id, "text"), TextMember(id, "text_draw"), LineStarts(id), {}};
  for (const char* name : kLaidNumbers) {
    const bool scroll = std::string(name).find("offset_") != std::string::npos;
    laid.numbers.push_back(scroll && !withScroll ? 0 : Number(id, name));
  }
  return laid;
}
void PrintTo(const Laid& laid, std::ostream* out) {
  *out << "text \"" << laid.text << "\" drawn \"" << laid.drawn << "\" starts";
  for (double start : laid.starts) *out << ' ' << start;
  for (size_t i = 0; i < laid.numbers.size(); ++i) *out << ' ' << kLaidNumbers[i] << ' ' << laid.numbers[i];
}

// The text and cursor written into a field, laid out from the same scroll
// and search distance each time.
void LayOutWith(const QJRValue& id, const std::string& text, double cursor) {
  SetMember(FieldOf(id), "text", text.c_str());
  SetMember(FieldOf(id), "cursor_position", cursor);
  SetMember(FieldOf(id), "offset_x", 0.0);
  SetMember(FieldOf(id), "offset_y", 0.0);
  SetMember(FieldOf(id), "delta_position_1", -7.0);
  LayOutAgain(id);
}

std::string Words(int count, int seed) {
  const char* words[] = {"palavra", "mensagem", "jogo", "carta", "ótimo", "não", "batalha", "dia"};
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(words[(i * 5 + seed) % 8]) + " ";
  return text;
}

// A field that lays its text out over the paragraphs it kept from its last
// layout gives what a new field gives laying the same text out afresh, for
// edits anywhere in the text, each alignment, and a width, alignment or font
// changed between the two layouts.
TEST_F(StartedBundle, TextFieldKeptLayoutMatchesAFreshLayout) {
  Made made;
  constexpr double kWrap = 900;
  const std::string longWord(120, 'W');
  const std::string base = Words(40, 0) + "\n" + Words(30, 3) + "\n\n" + Words(25, 1) + longWord + " fim\n" +
                           Words(40, 0) + "\n" + Words(12, 2);
  const size_t second = base.find('\n') + 1;  // byte offsets of the second and last paragraphs
  const size_t last = base.rfind('\n') + 1;
  // A wrap point of the first paragraph, from a fresh layout of the base text.
  const double wrapAt = [&] {
    const QJRValue probe = made(Multiline(5000, 400, kWrap, -1, 0));
    LayOutWith(probe, base, 1);
    const std::vector<double> starts = LineStarts(probe);
    EXPECT_GT(starts.size(), 8u);
    return starts[1];
  }();
  const auto inserted = [&](size_t at, const std::string& what) {
    return base.substr(0, at) + what + base.substr(at);
  };
  const auto removed = [&](size_t at, size_t count) { return base.substr(0, at) + base.substr(at + count); };
  const struct {
    const char* name;
    std::string text;
    double cursor;
  } edits[] = {
      {"typed at the end", base + "x", 0},
      {"typed in the middle", inserted(second + 20, "zz"), 0},
      {"typed at a paragraph's start", inserted(last, "k"), 0},
      {"deleted across a wrap point", removed(size_t(wrapAt) - 4, 8), 0},
      {"a long word pasted", inserted(second + 30, std::string(300, 'q')), 0},
      {"a line feed splits a paragraph", inserted(second + 40, "\n"), 0},
      {"a line feed joins two", removed(second - 1, 1), 0},
      {"a paragraph repeated", base + "\n" + Words(40, 0), 0},
      {"a blank line added", inserted(last, "\n"), 0},
      {"all removed", "", 1},
      {"only line feeds", "\n\n\n", 2},
      {"nothing changed", base, 10},
  };
  for (double hAlign : {0.0, 2.0, 1.0}) {
    for (const auto& edit : edits) {
      SCOPED_TRACE(testing::Message() << edit.name << ", align " << hAlign);
      const double cursor = edit.cursor != 0 ? edit.cursor : 1 + double(edit.text.size()) / 3;
      const QJRValue kept = made(Multiline(5000, 400, kWrap, -1, hAlign));
      LayOutWith(kept, base, 5);
      LayOutWith(kept, edit.text, cursor);
      const QJRValue fresh = made(Multiline(5000, 400, kWrap, -1, hAlign));
      LayOutWith(fresh, edit.text, cursor);
      EXPECT_EQ(LaidOut(kept), LaidOut(fresh));
    }
  }

  // What the kept paragraphs were laid out with changes between layouts.
  const struct {
    const char* name;
    const char* member;
    double value;
  } changes[] = {{"narrower", "wrapping_width", 600},
                 {"no wrapping", "wrapping_width", -1},
                 {"right-aligned", "h_align", 2},
                 {"another font", "font", 0},
                 {"no such font", "font", 99}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    const QJRValue kept = made(Multiline(5000, 400, kWrap, -1, 0));
    LayOutWith(kept, base, 5);
    SetMember(FieldOf(kept), change.member, change.value);
    LayOutWith(kept, base + "y", 5);
    const QJRValue fresh = made(Multiline(5000, 400, kWrap, -1, 0));
    SetMember(FieldOf(fresh), change.member, change.value);
    LayOutWith(fresh, base + "y", 5);
    EXPECT_EQ(LaidOut(kept), LaidOut(fresh));
  }

  // Typed key by key through the runner's frames at the end of a wrapped
  // paragraph and in the middle of the text.
  const QJRValue typed = made(Multiline(5000, 400, kWrap, -1, 0));
  Frames frames;
  CallGlobal("input_text_set_enabled", {typed, true});
  LayOutWith(typed, base, Builtin("string_length", {base.c_str()}).asReal() + 1);
  std::string expected = base;
  for (int i = 0; i < 40; ++i) {
    frames.Type(i % 9 == 8 ? " " : "t");
    frames.Step();
    expected += i % 9 == 8 ? " " : "t";
  }
  ASSERT_EQ(TextMember(typed, "text"), expected);
  const QJRValue fresh = made(Multiline(5000, 400, kWrap, -1, 0));
  SetMember(FieldOf(fresh), "delta_position_1", Number(typed, "delta_position_1"));
  SetMember(FieldOf(fresh), "text", expected.c_str());
  SetMember(FieldOf(fresh), "cursor_position", Number(typed, "cursor_position"));
  LayOutAgain(fresh);
  EXPECT_EQ(LaidOut(typed, false), LaidOut(fresh, false));
}

}  // namespace
