/*
 * Turns event types, subtypes and key codes into readable text. Get_Event_Name switches on the
 * type and, where the subtype matters, formats it into its own static buffer, asking KeyToStr,
 * MouseToStr, OtherToStr or WebToStr for the part in words. Mouse, other and async names come from
 * sparse tables read through FromTable, while keys go through a switch and then through ranges of
 * codes. Numbers without a name give a fixed text rather than null, so the results can go straight
 * into a %s.
 */
#include "Files/Event/EventNames.h"

#include <cstdio>
#include <cstring>

#include "Files/Object/ObjectTable.h"

namespace {

constexpr const char* kUnknown = "<unknown>";

// A sparse table: names by number, null where the number has no name.
template <int N>
const char* FromTable(const char* const (&table)[N], int first, int number) {
  // N is deduced from the array, so the accepted range follows the table: kWebNames, with first 60
  // and 21 entries, takes 60 to 80. Testing before the subtraction below keeps negative and too
  // large numbers from indexing outside the table.
  if (number < first || number >= first + N) return kUnknown;
  const char* name = table[number - first];
  return name != nullptr ? name : kUnknown;
}

// The position is the mouse subtype, so the null entries have to stay: they keep Joystick 1 Left
// at 16, Glob Left Button at 50 and Mouse Wheel Up at 60. As the size is written out, a dropped
// entry would still compile, shift the names after it and leave a null at the end.
const char* const kMouseNames[62] = {
    "Left Button",
    "Right Button",
    "Middle Button",
    "No Button",
    "Left Pressed",
    "Right Pressed",
    "Middle Pressed",
    "Left Released",
    "Right Released",
    "Middle Released",
    "Mouse Enter",
    "Mouse Leave",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Joystick 1 Left",
    "Joystick 1 Right",
    "Joystick 1 Up",
    "Joystick 1 Down",
    nullptr,
    "Joystick 1 Button 1",
    "Joystick 1 Button 2",
    "Joystick 1 Button 3",
    "Joystick 1 Button 4",
    "Joystick 1 Button 5",
    "Joystick 1 Button 6",
    "Joystick 1 Button 7",
    "Joystick 1 Button 8",
    nullptr,
    nullptr,
    "Joystick 2 Left",
    "Joystick 2 Right",
    "Joystick 2 Up",
    "Joystick 2 Down",
    nullptr,
    "Joystick 2 Button 1",
    "Joystick 2 Button 2",
    "Joystick 2 Button 3",
    "Joystick 2 Button 4",
    "Joystick 2 Button 5",
    "Joystick 2 Button 6",
    "Joystick 2 Button 7",
    "Joystick 2 Button 8",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Glob Left Button",
    "Glob Right Button",
    "Glob Middle Button",
    "Glob Left Pressed",
    "Glob Right Pressed",
    "Glob Middle Pressed",
    "Glob Left Released",
    "Glob Right Released",
    "Glob Middle Released",
    nullptr,
    "Mouse Wheel Up",
    "Mouse Wheel Down",
};

// User Defined n sits at 10 + n, Outside View n at 40 + n and Boundary View n at 50 + n, so 25 is
// User Defined 15.
const char* const kOtherNames[59] = {
    "Outside Room",
    "Intersect Boundary",
    "Game Start",
    "Game End",
    "Room Start",
    "Room End",
    "No More Lives",
    "Animation End",
    "End Of Path",
    "No More Health",
    "User Defined 0",
    "User Defined 1",
    "User Defined 2",
    "User Defined 3",
    "User Defined 4",
    "User Defined 5",
    "User Defined 6",
    "User Defined 7",
    "User Defined 8",
    "User Defined 9",
    "User Defined 10",
    "User Defined 11",
    "User Defined 12",
    "User Defined 13",
    "User Defined 14",
    "User Defined 15",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Close Button",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Outside View 0",
    "Outside View 1",
    "Outside View 2",
    "Outside View 3",
    "Outside View 4",
    "Outside View 5",
    "Outside View 6",
    "Outside View 7",
    nullptr,
    nullptr,
    "Boundary View 0",
    "Boundary View 1",
    "Boundary View 2",
    "Boundary View 3",
    "Boundary View 4",
    "Boundary View 5",
    "Boundary View 6",
    "Boundary View 7",
    "Animation Update",
};

// Starts at subtype 60: 62 is HTTP, 67 is Cloud and 80, the last, is Audio Playback Ended.
const char* const kWebNames[21] = {
    "Image Loaded",   "Sound Loaded", "HTTP",  "Dialog", nullptr, nullptr,     nullptr,
    "Cloud",          "Networking",   "Steam", "Social", "Push",  "Save-Load", "Audio Recording",
    "Audio Playback", "System Event", nullptr, nullptr,  nullptr, nullptr,     "Audio Playback Ended",
};

// Holds the keys whose text follows no range; null sends KeyToStr on to its ranges.
const char* NamedKey(int code) {
  switch (code) {
    case 0:
      return "<no key>";
    case 1:
      return "<any key>";
    case 8:
      return "<Backspace>";
    case 9:
      return "<Tab>";
    case 13:
      return "<Enter>";
    case 16:
      return "<Shift>";
    case 17:
      return "<Ctrl>";
    case 18:
      return "<Alt>";
    case 27:
      return "<Escape>";
    case 32:
      return "<Space>";
    case 33:
      return "<Page Up>";
    case 34:
      return "<Page Down>";
    case 35:
      return "<End>";
    case 36:
      return "<Home>";
    case 37:
      return "<Left>";
    case 38:
      return "<Up>";
    case 39:
      return "<Right>";
    case 40:
      return "<Down>";
    case 45:
      return "<Insert>";
    case 46:
      return "<Delete>";
    case 106:
      return "Keypad *";
    case 107:
      return "Keypad +";
    case 109:
      return "Keypad -";
    case 110:
      return "Keypad .";
    case 111:
      return "Keypad /";
    default:
      return nullptr;
  }
}

}  // namespace

const char* KeyToStr(int code) {
  // Kept apart from Get_Event_Name's buffer, because that one is written while this one is read as
  // a %s argument, and snprintf does not allow the two to overlap.
  static char buffer[64];
  if (const char* name = NamedKey(code)) return name;
  // Digits and capital letters have their ASCII values as codes, so %c prints them directly: 65
  // gives A-key.
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) {
    std::snprintf(buffer, sizeof buffer, "%c-key", code);
  } else if (code >= 96 && code <= 105) {
    // 101 gives Keypad-5.
    std::snprintf(buffer, sizeof buffer, "Keypad-%d", code - 96);
  } else if (code >= 112 && code <= 123) {
    // 112 gives F1 and 123 gives F12.
    std::snprintf(buffer, sizeof buffer, "F%d", code - 111);
  } else {
    return kUnknown;
  }
  return buffer;
}

const char* MouseToStr(int number) { return FromTable(kMouseNames, 0, number); }
const char* OtherToStr(int number) { return FromTable(kOtherNames, 0, number); }
const char* WebToStr(int number) { return FromTable(kWebNames, 60, number); }

const char* StepToStr(int number) {
  switch (number) {
    case 1:
      return "Begin";
    case 2:
      return "End";
    default:
      return "";
  }
}

const char* Get_Event_Name(int type, int subtype) {
  static char buffer[512];
  switch (type) {
    case 0:
      return "Create Event";
    case 1:
      return "Destroy Event";
    case 2:
      std::snprintf(buffer, sizeof buffer, "Alarm Event for alarm %d", subtype);
      break;
    case 3:
      std::snprintf(buffer, sizeof buffer, " Step Event%d", subtype);
      break;
    case 4: {
      // The subtype is an object index here. A null name becomes an empty text, since a null
      // argument for %s is undefined.
      const char* other = Object_Name(subtype);
      std::snprintf(buffer, sizeof buffer, " Step Event%s", other != nullptr ? other : "");
      break;
    }
    case 5:
      std::snprintf(buffer, sizeof buffer, "Keyboard Event for %s Key", KeyToStr(subtype));
      break;
    case 6:
      std::snprintf(buffer, sizeof buffer, "Mouse Event for %s", MouseToStr(subtype));
      break;
    case 7:
      // Type 7 holds two families split at 60: subtype 10 gives "Other Event: User Defined 0" and
      // 62 gives "Async Event: HTTP". A gap such as 59 still counts as other and reads <unknown>.
      if (subtype < 60)
        std::snprintf(buffer, sizeof buffer, "Other Event: %s", OtherToStr(subtype));
      else
        std::snprintf(buffer, sizeof buffer, "Async Event: %s",
                      subtype > 80 ? "<unknown>" : WebToStr(subtype));
      break;
    case 8:
      return "Draw Event";
    case 9:
      std::snprintf(buffer, sizeof buffer, "Key Press Event for %s Key", KeyToStr(subtype));
      break;
    case 10:
      std::snprintf(buffer, sizeof buffer, "Key Release Event for %s Key", KeyToStr(subtype));
      break;
    case 14:
      return "PreCreate Event";
    default:
      return "<Unknown Event>";
  }
  return buffer;
}
