/*
 * Pins the text that event types, keys, mouse buttons and other subtypes turn into, by running
 * tables of numbers and expected strings through the lookup functions. Most lookups need nothing
 * but the number and run as bare tests; the collision name depends on a loaded object table, so it
 * runs on the EventGame fixture. The loops use EXPECT and print the number, so one wrong row does
 * not hide the rows after it.
 */
#include <string>

#include "Files/Event/EventNames.h"
#include "tests/Files/Event/EventTestSupport.h"

namespace event_test {
namespace {

struct Named {
  int type, subtype;
  const char* name;
};

// An unnamed subtype keeps the prefix of its type and loses only the tail: 7 with 64 gives "Async
// Event: <unknown>", while a type such as 11 or -1 replaces the whole text.
TEST(EventNames, EventNamesFollowTheTypeTable) {
  const Named cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 1, " Step Event1"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 37, "Keyboard Event for <Left> Key"},
      {6, 60, "Mouse Event for Mouse Wheel Up"},
      {7, 10, "Other Event: User Defined 0"},
      {7, 59, "Other Event: <unknown>"},
      {7, 62, "Async Event: HTTP"},
      {7, 64, "Async Event: <unknown>"},
      {7, 80, "Async Event: Audio Playback Ended"},
      {7, 81, "Async Event: <unknown>"},
      {8, 0, "Draw Event"},
      {9, 13, "Key Press Event for <Enter> Key"},
      {10, 112, "Key Release Event for F1 Key"},
      {11, 0, "<Unknown Event>"},
      {12, 0, "<Unknown Event>"},
      {13, 0, "<Unknown Event>"},
      {14, 0, "PreCreate Event"},
      {-1, 0, "<Unknown Event>"},
  };
  for (const Named& c : cases)
    EXPECT_STREQ(Get_Event_Name(c.type, c.subtype), c.name) << c.type << "," << c.subtype;
}

TEST(EventNames, KeyNames) {
  // Codes beside a run check its ends: 90 is Z-key and 91 is unknown. Keypad digits count up from
  // 96, so 105 is Keypad-9.
  const std::pair<int, const char*> cases[] = {
      {0, "<no key>"},   {1, "<any key>"},  {8, "<Backspace>"}, {27, "<Escape>"},   {46, "<Delete>"},
      {48, "0-key"},     {57, "9-key"},     {65, "A-key"},      {90, "Z-key"},      {96, "Keypad-0"},
      {105, "Keypad-9"}, {106, "Keypad *"}, {107, "Keypad +"},  {108, "<unknown>"}, {109, "Keypad -"},
      {110, "Keypad ."}, {111, "Keypad /"}, {112, "F1"},        {123, "F12"},       {124, "<unknown>"},
      {47, "<unknown>"}, {91, "<unknown>"}, {-5, "<unknown>"},  {2, "<unknown>"},
  };
  for (const auto& [code, name] : cases) EXPECT_STREQ(KeyToStr(code), name) << code;
}

TEST(EventNames, MouseOtherWebAndStepNames) {
  // The second joystick's numbers lie 15 above the first's: 16 and 31 for Left, 28 and 43 for
  // Button 8.
  const std::pair<int, const char*> mouse[] = {
      {0, "Left Button"},
      {11, "Mouse Leave"},
      {12, "<unknown>"},
      {16, "Joystick 1 Left"},
      {20, "<unknown>"},
      {21, "Joystick 1 Button 1"},
      {28, "Joystick 1 Button 8"},
      {29, "<unknown>"},
      {31, "Joystick 2 Left"},
      {35, "<unknown>"},
      {43, "Joystick 2 Button 8"},
      {50, "Glob Left Button"},
      {58, "Glob Middle Released"},
      {59, "<unknown>"},
      {61, "Mouse Wheel Down"},
      {62, "<unknown>"},
      {-1, "<unknown>"},
  };
  for (const auto& [n, name] : mouse) EXPECT_STREQ(MouseToStr(n), name) << n;
  // User events count from 10, so 25 is number 15; a view's number is the distance from 40 or 50.
  const std::pair<int, const char*> other[] = {
      {0, "Outside Room"},     {9, "No More Health"},   {25, "User Defined 15"},  {26, "<unknown>"},
      {30, "Close Button"},    {40, "Outside View 0"},  {47, "Outside View 7"},   {48, "<unknown>"},
      {50, "Boundary View 0"}, {57, "Boundary View 7"}, {58, "Animation Update"}, {59, "<unknown>"},
  };
  for (const auto& [n, name] : other) EXPECT_STREQ(OtherToStr(n), name) << n;
  const std::pair<int, const char*> web[] = {
      {59, "<unknown>"},    {60, "Image Loaded"}, {63, "Dialog"},
      {65, "<unknown>"},    {67, "Cloud"},        {72, "Save-Load"},
      {75, "System Event"}, {76, "<unknown>"},    {80, "Audio Playback Ended"},
      {81, "<unknown>"},
  };
  for (const auto& [n, name] : web) EXPECT_STREQ(WebToStr(n), name) << n;
  EXPECT_STREQ(StepToStr(1), "Begin");
  EXPECT_STREQ(StepToStr(2), "End");
  // A step subtype without a name gives an empty string, not <unknown>.
  EXPECT_STREQ(StepToStr(0), "");
  EXPECT_STREQ(StepToStr(3), "");
}

using EventNamesInGame = EventGame;

TEST_F(EventNamesInGame, CollisionEventsNameTheOtherObject) {
  // The subtype is the other object's index here; 99 lies past the last loaded object.
  EXPECT_STREQ(Get_Event_Name(4, kRecursive), " Step Eventobj_recursive");
  EXPECT_STREQ(Get_Event_Name(4, 99), " Step Event<undefined>");
}

}  // namespace
}  // namespace event_test
