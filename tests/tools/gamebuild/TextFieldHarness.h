// What the text field's bundle tests share: fields made through the game's
// own global names, their members read and written by name, and the
// runner's frames stepped by hand with SDL events handed to the window's
// input source.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptException.h"
#include "Files/IO/InputSource.h"
#include "Files/IO/InputState.h"
#include "Files/IO/SDLInputSource.h"
#include "Files/Instance/Instance.h"
#include "Files/Step/Step.h"
#include "Platform/Timing.h"
#include "tests/tools/gamebuild/StartedBundle.h"

namespace text_field_test {

using game_bundle_test::Builtin;
using game_bundle_test::StartedBundle;

// A global function called as the game calls it; a script error fails the
// test with its message.
inline QJRValue CallGlobal(const char* name, std::initializer_list<QJRValue> arguments = {}) {
  try {
    return game_bundle_test::CallGlobal(name, arguments);
  } catch (const QJKZLException& error) {
    ADD_FAILURE() << name << ": " << error.message();
    return QJRValue();
  }
}

inline void SetMember(CInstance* instance, const char* name, const QJRValue& value) {
  QJMemberSet(AsObject(instance), QJMemberName(name).Id(), value);
}

// A clock the test moves by hand.
using game_bundle_test::GuiOfTheWindow;
using game_bundle_test::StepClock;

constexpr double kFrame = 16667;
constexpr double kWhite = 16777215;

inline std::string Text(const QJRValue& value) {
  return value.Kind() == VALUE_STRING ? RValue_StringText(&value) : "(not a string)";
}

inline CInstance* FieldOf(const QJRValue& id) { return CInstance::Find(id.asInt32()); }
inline QJRValue Get(const QJRValue& id, const char* name) {
  return QJMemberGet(AsObject(FieldOf(id)), QJMemberName(name).Id());
}
inline double Number(const QJRValue& id, const char* name) { return Get(id, name).asReal(); }
inline std::string TextMember(const QJRValue& id, const char* name) { return Text(Get(id, name)); }

inline void SetKeyboardString(const char* text) {
  QJRValue value(text);
  Variable_SetBuiltIn_Direct(AsInstance(g_pGlobal), Variable_BuiltIn_Find("keyboard_string"),
                             ARRAY_INDEX_NO_INDEX, &value);
}
inline std::string KeyboardString() {
  QJRValue value;
  Variable_GetBuiltIn_Direct(AsInstance(g_pGlobal), Variable_BuiltIn_Find("keyboard_string"),
                             ARRAY_INDEX_NO_INDEX, &value);
  return Text(value);
}

inline std::vector<double> ListOf(const QJRValue& list) {
  std::vector<double> values;
  const int size = Builtin("ds_list_size", {list}).asInt32();
  for (int i = 0; i < size; ++i) values.push_back(Builtin("ds_list_find_value", {list, double(i)}).asReal());
  return values;
}
inline std::vector<double> LineStarts(const QJRValue& id) { return ListOf(Get(id, "new_line_list")); }

inline double WidthIn(double font, const std::string& text) {
  Builtin("draw_set_font", {font});
  return Builtin("string_width", {text.c_str()}).asReal();
}

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

// The form's message field, and a multi-line field of any layout in font 1.
inline QJRValue MessageField() {
  return CallGlobal("input_text_create_multiline_ext", {100.0, 100.0, 2150.0, 400.0, 1.0, kWhite, 1.0, 2150.0,
                                                        1000.0, -1.0, -1.0, 0.0, 0.0, true, 0.0});
}
inline QJRValue Multiline(double width, double height, double wrap, double maxLines, double hAlign,
                          double fit = 0) {
  return CallGlobal("input_text_create_multiline_ext", {0.0, 0.0, width, height, 1.0, 0.0, 1.0, wrap, -1.0,
                                                        maxLines, -1.0, hAlign, 0.0, true, fit});
}

// Runs the field's Step with the kind-9 action of a move: the full layout
// and the metrics of whatever a test wrote into the field.
inline void PerformStep(const QJRValue& id) {
  int index = -1;
  ASSERT_TRUE(Code_Function_Find("event_perform", &index));
  QJRValue type(3.0), number(0.0), result;
  RValue* args[] = {&type, &number};
  QJKZL_CallLegacyFunction(FieldOf(id), FieldOf(id), result, 2, index, args);
}
inline void LayOutAgain(const QJRValue& id) {
  SetMember(FieldOf(id), "transformation_was_changed", true);
  PerformStep(id);
}

inline std::vector<std::string> Texts(const QJRValue& list) {
  std::vector<std::string> texts;
  const int size = Builtin("ds_list_size", {list}).asInt32();
  for (int i = 0; i < size; ++i) texts.push_back(Text(Builtin("ds_list_find_value", {list, double(i)})));
  return texts;
}

struct Selection {
  double start, end, startOrdered, endOrdered;
};
inline Selection SelectionOf(const QJRValue& id) {
  return {Number(id, "selection_start"), Number(id, "selection_end"), Number(id, "selection_start_ordered"),
          Number(id, "selection_end_ordered")};
}

// Whether a frame redrew the field's text surface, as the player would see
// it: the surface is filled with opaque red beforehand, and counted as up to
// date, and a redraw clears it.
inline void FillTextSurface(const QJRValue& id) {
  SetMember(FieldOf(id), "update_surfaces", false);
  const QJRValue surface = Get(id, "sf_main");
  ASSERT_TRUE(Builtin("surface_exists", {surface}).asBool());
  Builtin("surface_set_target", {surface});
  Builtin("draw_clear_alpha", {255.0, 1.0});
  Builtin("surface_reset_target");
}
inline bool TextSurfaceRedrawn(const QJRValue& id) {
  const QJRValue surface = Get(id, "sf_main");
  const double corner[] = {Builtin("surface_get_width", {surface}).asReal() - 1,
                           Builtin("surface_get_height", {surface}).asReal() - 1};
  return Builtin("surface_getpixel", {surface, corner[0], corner[1]}).asReal() != 255;
}

// The frames of the runner, one clock step each, with the window's input
// source in place and SDL events handed to it.
class Frames {
 public:
  Frames() {
    Timing_SetClock(&m_clock);
    Timing_Init();
    SDLInputSource_Install();
    DoAStep();  // the clock's first reading
  }
  ~Frames() {
    SDLInputSource_Main().Discard();
    InputSource_Set(nullptr);
    Timing_SetClock(nullptr);
    Timing_Init();
  }
  void Step() {
    m_clock.now += int64_t(kFrame);
    DoAStep();
  }
  void Key(bool down, SDL_Scancode scancode, SDL_Keycode symbol) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    SDLInputSource_Main().Take(event);
  }
  // The pointer moves to (x, y) in window pixels; with a button change the
  // left button goes down or up there.
  void Pointer(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    SDLInputSource_Main().Take(event);
  }
  void Button(int x, int y, bool down) {
    Pointer(x, y);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    SDLInputSource_Main().Take(event);
  }
  // A click: down in one frame, up in the next.
  void Click(int x, int y) {
    Button(x, y, true);
    Step();
    Button(x, y, false);
    Step();
  }
  // Modifiers and a key go down together for one frame, then come up in the
  // next.
  void Chord(std::initializer_list<SDL_Scancode> modifiers, SDL_Scancode key) {
    for (SDL_Scancode modifier : modifiers) Key(true, modifier, SDL_GetKeyFromScancode(modifier));
    Key(true, key, SDL_GetKeyFromScancode(key));
    Step();
    Key(false, key, SDL_GetKeyFromScancode(key));
    for (SDL_Scancode modifier : modifiers) Key(false, modifier, SDL_GetKeyFromScancode(modifier));
    Step();
  }
  // A key goes down, types one character (the runner takes a text only
  // after a key's first press) and comes up.
  void Type(const std::string& character) {
    Key(true, SDL_SCANCODE_A, SDLK_a);
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, character.c_str(), sizeof(event.text.text) - 1);
    SDLInputSource_Main().Take(event);
    Key(false, SDL_SCANCODE_A, SDLK_a);
  }

 private:
  StepClock m_clock;
};

// The fields a test made, destroyed at its end.
class Made {
 public:
  ~Made() {
    for (const QJRValue& id : m_ids) Builtin("instance_destroy", {id});
  }
  QJRValue operator()(const QJRValue& id) {
    m_ids.push_back(id);
    return id;
  }

 private:
  std::vector<QJRValue> m_ids;
};

}  // namespace text_field_test
