// Arguments, constants, the room and game state and the current room's
// properties.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "Files/Base/Console.h"
#include "Files/Base/GameTimer.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/ArrayAccess.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/EventDispatch.h"
#include "Files/Function/Variables/BuiltInVariableTable.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/MainLoop/RunGlobals.h"
#include "Files/Object/Event.h"
#include "Files/Room/RoomList.h"
#include "Files/Variable/BuiltInVariableValues.h"
#include "Files/Variable/ScriptArguments.h"
#include "Files/Variable/VariableAccess.h"

namespace {

// Sub-event numbers sent with EVENT_OTHER by the lives and health setters.
enum : int { kOtherNoMoreLives = 6, kOtherNoMoreHealth = 9 };

bool GV_ArgumentRelative(CInstance*, int, RValue* value) {
  return BuiltInReal(value, Code_Main_GET_Argument_Relative() ? 1.0 : 0.0);
}

bool GV_Argument(CInstance*, int arrayIndex, RValue* value) {
  // Two upper limits apply: the number of arguments the script was given and the size of the
  // Argument array. With 3 given, index 3 is already an error. Returning false tells the caller
  // that the read failed.
  if (arrayIndex < 0 || arrayIndex >= g_ArgumentCount || arrayIndex >= kScriptArgumentCount) {
    QJError("illegal access of argument, argument is not provided to script");
    return false;
  }
  FREE_RValue(value);
  COPY_RValue(value, &Argument[arrayIndex]);
  return true;
}

bool SV_Argument(CInstance*, int arrayIndex, RValue* value) {
  // Unlike the getter, the setter raises no error: an index outside the array, such as -1, writes
  // slot 0. The number of arguments given is not consulted.
  const int slot = arrayIndex >= 0 && arrayIndex < kScriptArgumentCount ? arrayIndex : 0;
  // The subscript has been used up in choosing the slot, so the write replaces the whole argument
  // instead of one element of it.
  SET_RValue(&Argument[slot], value, nullptr, ARRAY_INDEX_NO_INDEX);
  return true;
}

// argument0 to argument15: the subscript, when given, reads or writes an
// element of the argument.
template <int N>
bool GV_ArgumentN(CInstance*, int arrayIndex, RValue* value) {
  // A missing argument reads as undefined without an error, unlike argument[N]. With 2 arguments
  // given, argument2 is the first to do so.
  if (g_ArgumentCount <= N) return BuiltInUndefined(value);
  FREE_RValue(value);
  // Gives value a defined content before the read, in case GET_RValue stores nothing.
  RValue_SetUndefined(value);
  GET_RValue(value, &Argument[N], nullptr, arrayIndex, false, false);
  return true;
}

// Writes the slot even when the script was given fewer arguments. g_ArgumentCount does not change,
// so GV_ArgumentN goes on reading such a slot as undefined.
template <int N>
bool SV_ArgumentN(CInstance*, int arrayIndex, RValue* value) {
  SET_RValue(&Argument[N], value, nullptr, arrayIndex);
  return true;
}

bool GV_ArgumentCount(CInstance*, int, RValue* value) { return BuiltInReal(value, g_ArgumentCount); }

bool GV_DebugMode(CInstance*, int, RValue* value) { return BuiltInFlag(value, (g_DebugBuild & 1) == 0); }

bool GV_PointerInvalid(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  // -1 is widened to pointer size before the cast, so all bits of the address are set.
  RValue_SetPtr(value, reinterpret_cast<void*>(intptr_t(-1)));
  return true;
}

bool GV_PointerNull(CInstance*, int, RValue* value) {
  FREE_RValue(value);
  RValue_SetPtr(value, nullptr);
  return true;
}

bool GV_Undefined(CInstance*, int, RValue* value) { return BuiltInUndefined(value); }

bool GV_NaN(CInstance*, int, RValue* value) {
  return BuiltInReal(value, std::numeric_limits<double>::quiet_NaN());
}

bool GV_Infinity(CInstance*, int, RValue* value) {
  return BuiltInReal(value, std::numeric_limits<double>::infinity());
}

bool GV_RoomFirst(CInstance*, int, RValue* value) { return BuiltInRef(value, REFTYPE_ROOM, Room_First()); }
bool GV_RoomLast(CInstance*, int, RValue* value) { return BuiltInRef(value, REFTYPE_ROOM, Room_Last()); }

bool GV_TransitionKind(CInstance*, int, RValue* value) { return BuiltInReal(value, Transition_Kind); }

// Transitions are not drawn: the kind is taken, reported and dropped.
bool SV_TransitionKind(CInstance*, int, RValue* value) {
  Transition_Kind = BuiltInRounded(value);
  dbg_csol->Output(
      "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
      "SV_TransitionKind() .\n");
  Transition_Kind = 0;
  return true;
}

bool GV_TransitionSteps(CInstance*, int, RValue* value) { return BuiltInReal(value, 0); }
// Accepts the assignment and drops it. Returning true keeps a script that sets transition_steps
// from failing.
bool SV_Ignored(CInstance*, int, RValue*) { return true; }

bool GV_Score(CInstance*, int, RValue* value) { return BuiltInReal(value, Score); }
bool SV_Score(CInstance*, int, RValue* value) {
  Score = BuiltInRounded(value);
  return true;
}

// Crossing to 0 or below (from above 0) sends the event once.
bool GV_Lives(CInstance*, int, RValue* value) { return BuiltInReal(value, Lives); }
bool SV_Lives(CInstance*, int, RValue* value) {
  // The old count is kept to detect the crossing: 3 to 0 sends the event, 0 to -1 does not, and
  // after a rise to 2 the next drop to 0 sends it again. Lives is stored before the event goes
  // out, so event code reads the new count.
  const int32_t old = Lives;
  Lives = BuiltInRounded(value);
  if (old > 0 && Lives <= 0) Perform_Event_All(EVENT_OTHER, kOtherNoMoreLives);
  return true;
}

bool GV_Health(CInstance*, int, RValue* value) { return BuiltInReal(value, Health); }
bool SV_Health(CInstance*, int, RValue* value) {
  const double old = Health;
  // Not rounded, unlike Lives, so 0.4 still counts as above 0 and sends nothing. A NaN fails the
  // comparison with 0 and sends nothing either.
  Health = BuiltInNumber(value);
  if (old > 0 && Health <= 0) Perform_Event_All(EVENT_OTHER, kOtherNoMoreHealth);
  return true;
}

bool GV_GameId(CInstance*, int, RValue* value) { return BuiltInReal(value, Game_Id); }
bool GV_GameDisplayName(CInstance*, int, RValue* value) {
  return BuiltInText(value, g_pGameDisplayName.c_str());
}
bool GV_GameProjectName(CInstance*, int, RValue* value) {
  return BuiltInText(value, g_pGameProjectName.c_str());
}

bool GV_InstanceCount(CInstance*, int, RValue* value) {
  // Counts the room's active list only; without a room the answer is -1, not 0.
  return BuiltInReal(value, Run_Room == nullptr ? -1 : Run_Room->m_Active.count());
}

bool GV_InstanceId(CInstance*, int arrayIndex, RValue* value) {
  int id = OWNER_NOONE;
  // An index out of range is not an error: without a room or past the end of the list, the answer
  // is a reference to OWNER_NOONE.
  if (Run_Room != nullptr && arrayIndex >= 0 && arrayIndex < Run_Room->m_Active.count()) {
    CInstance* instance = Run_Room->m_Active.first();
    // Steps along the linked list from its head, so index 2 takes two steps, and a script that
    // loops over the whole list costs quadratic time. The null test guards against a chain shorter
    // than its count.
    for (int i = 0; i < arrayIndex && instance != nullptr; ++i) instance = instance->m_pRoomNext;
    if (instance != nullptr) id = instance->i_id;
  }
  return BuiltInRef(value, REFTYPE_INSTANCE, id);
}

bool GV_CursorSprite(CInstance*, int, RValue* value) { return BuiltInReal(value, Cursor_Sprite); }
bool SV_CursorSprite(CInstance*, int, RValue* value) {
  Cursor_Sprite = BuiltInRounded(value);
  return true;
}

// The flag's address is a template argument, so one pair of routines serves the three caption
// flags and each instantiation is tied to its variable at compile time.
template <bool* flag>
bool GV_ShowFlag(CInstance*, int, RValue* value) {
  return BuiltInFlag(value, *flag);
}
// The value is rounded before it is compared with 0, so 0.4 switches the flag off.
template <bool* flag>
bool SV_ShowFlag(CInstance*, int, RValue* value) {
  *flag = BuiltInRounded(value) > 0;
  // Only the score's flag also records that it was assigned, whatever the value. The comparison is
  // between addresses, so the other two instantiations never get here.
  if (flag == &Score_ShowCaption) Score_ShowCaptionSet = true;
  return true;
}

// A caption, or the last error, that holds no text reads as the empty
// string; a value that is not a string leaves the text as it was.
bool ReadHeldText(RValue* value, RefString* text) {
  // Two cases count as no text: no string object at all, and one whose text pointer is null.
  if (text == nullptr || text->get() == nullptr) return BuiltInText(value, "");
  QJCreateString(value, text);
  return true;
}

void TakeHeldText(RefString** held, const RValue* value) {
  if (value->Kind() != VALUE_STRING || value->pRefString == nullptr) return;
  // The text is shared by reference count, not copied. The new string gains its reference before
  // the old one loses its own: when a caption is assigned to itself both are the same object, and
  // dropping first could free it.
  value->pRefString->inc();
  if (*held != nullptr) (*held)->dec();
  *held = value->pRefString;
}

// The parameter is the address of the holder, read anew on each call, so a string swapped in by
// TakeHeldText is seen at once.
template <RefString** held>
bool GV_HeldText(CInstance*, int, RValue* value) {
  return ReadHeldText(value, *held);
}
template <RefString** held>
bool SV_HeldText(CInstance*, int, RValue* value) {
  TakeHeldText(held, value);
  return true;
}

bool GV_ErrorOccurred(CInstance*, int, RValue* value) { return BuiltInFlag(value, Display_Error_Occurred); }
// The payload is taken as a real as it stands, whatever its kind.
bool SV_ErrorOccurred(CInstance*, int, RValue* value) {
  Display_Error_Occurred = value->val >= 0.5;
  return true;
}

// The current room's properties: -1 (the caption "") without a room, where
// assignments do nothing.
bool GV_RoomWidth(CInstance*, int, RValue* value) {
  return BuiltInReal(value, Run_Room == nullptr ? -1 : Run_Room->m_width);
}
bool SV_RoomWidth(CInstance*, int, RValue* value) {
  // Stores the rounded number in the room's field with no range check, so zero and negative sizes
  // are kept as given.
  if (Run_Room != nullptr) Run_Room->m_width = BuiltInRounded(value);
  return true;
}
bool GV_RoomHeight(CInstance*, int, RValue* value) {
  return BuiltInReal(value, Run_Room == nullptr ? -1 : Run_Room->m_height);
}
bool SV_RoomHeight(CInstance*, int, RValue* value) {
  if (Run_Room != nullptr) Run_Room->m_height = BuiltInRounded(value);
  return true;
}

bool GV_RoomCaption(CInstance*, int, RValue* value) {
  return BuiltInText(value, Run_Room == nullptr ? "" : Run_Room->m_pCaption);
}
bool SV_RoomCaption(CInstance*, int, RValue* value) {
  if (Run_Room == nullptr) return true;
  const char* text = RValue_StringText(value);
  // The room owns its caption, so the old text is freed and replaced by a copy of its own, and
  // anything else stored in m_pCaption must come from the same allocator. A value that is not a
  // string leaves the caption null; a string without text gives an empty copy.
  QJ_MEM_FREE(Run_Room->m_pCaption);
  Run_Room->m_pCaption = value->Kind() == VALUE_STRING ? qj_strdup(text != nullptr ? text : "") : nullptr;
  return true;
}

bool GV_RoomSpeed(CInstance*, int, RValue* value) {
  // The speed comes from the game timer, not from the room; the room only decides whether there is
  // an answer.
  return BuiltInReal(value, Run_Room == nullptr ? -1 : g_GameTimer.GetFPS());
}
bool SV_RoomSpeed(CInstance*, int, RValue* value) {
  if (Run_Room == nullptr) return true;
  // A speed without an int32 form (NaN, an infinity, past the range) rounds
  // to INT32_MIN and is refused too: the frame loop counts in int frames.
  const double speed = BuiltInNumber(value);
  // Rounding serves the test only, and the timer gets the number as given: 29.97 is passed on as
  // 29.97, and 0.4 is refused because it rounds to 0.
  if (BuiltInRounded(value) <= 0) {
    QJError("Trying to set the room speed to a value <= 0.");
    return false;
  }
  g_GameTimer.SetFrameRate(speed);
  return true;
}

bool GV_RoomPersistent(CInstance*, int, RValue* value) {
  // Without a room the answer is the real -1, otherwise a flag, so scripts can tell "no room" from
  // "not persistent".
  if (Run_Room == nullptr) return BuiltInReal(value, -1);
  return BuiltInFlag(value, Run_Room->m_persistent);
}
bool SV_RoomPersistent(CInstance*, int, RValue* value) {
  if (Run_Room != nullptr) Run_Room->m_persistent = BuiltInRounded(value) > 0;
  return true;
}

// Builds the name by turning n into text: ARGUMENT_ROUTINES(3) gives "argument3" with
// GV_ArgumentN<3> and SV_ArgumentN<3>. n must be a plain literal, as it is both text and template
// argument.
#define ARGUMENT_ROUTINES(n) \
  { "argument" #n, GV_ArgumentN<n>, SV_ArgumentN<n> }

// Each row holds a name, its getter and its setter; a null setter means the variable has no
// routine for assignment here. Names must match the registered ones letter for letter, as they are
// the lookup key.
const BuiltInVariableRoutines kGameStateVariables[] = {
    {"argument_relative", GV_ArgumentRelative, nullptr},
    {"argument", GV_Argument, SV_Argument},
    ARGUMENT_ROUTINES(0),
    ARGUMENT_ROUTINES(1),
    ARGUMENT_ROUTINES(2),
    ARGUMENT_ROUTINES(3),
    ARGUMENT_ROUTINES(4),
    ARGUMENT_ROUTINES(5),
    ARGUMENT_ROUTINES(6),
    ARGUMENT_ROUTINES(7),
    ARGUMENT_ROUTINES(8),
    ARGUMENT_ROUTINES(9),
    ARGUMENT_ROUTINES(10),
    ARGUMENT_ROUTINES(11),
    ARGUMENT_ROUTINES(12),
    ARGUMENT_ROUTINES(13),
    ARGUMENT_ROUTINES(14),
    ARGUMENT_ROUTINES(15),
    {"argument_count", GV_ArgumentCount, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"NaN", GV_NaN, nullptr},
    {"infinity", GV_Infinity, nullptr},
    {"room_first", GV_RoomFirst, nullptr},
    {"room_last", GV_RoomLast, nullptr},
    {"transition_kind", GV_TransitionKind, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_Ignored},
    {"score", GV_Score, SV_Score},
    {"lives", GV_Lives, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GV_RoomWidth, SV_RoomWidth},
    {"room_height", GV_RoomHeight, SV_RoomHeight},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomSpeed, SV_RoomSpeed},
    {"room_persistent", GV_RoomPersistent, SV_RoomPersistent},
    {"cursor_sprite", GV_CursorSprite, SV_CursorSprite},
    {"show_score", GV_ShowFlag<&Score_ShowCaption>, SV_ShowFlag<&Score_ShowCaption>},
    {"show_lives", GV_ShowFlag<&Lives_ShowCaption>, SV_ShowFlag<&Lives_ShowCaption>},
    {"show_health", GV_ShowFlag<&Health_ShowCaption>, SV_ShowFlag<&Health_ShowCaption>},
    {"caption_score", GV_HeldText<&Score_Caption>, SV_HeldText<&Score_Caption>},
    {"caption_lives", GV_HeldText<&Lives_Caption>, SV_HeldText<&Lives_Caption>},
    {"caption_health", GV_HeldText<&Health_Caption>, SV_HeldText<&Health_Caption>},
    {"error_occurred", GV_ErrorOccurred, SV_ErrorOccurred},
    {"error_last", GV_HeldText<&Display_Error_Message>, SV_HeldText<&Display_Error_Message>},
};

#undef ARGUMENT_ROUTINES

}  // namespace

// The table is passed as an array so that its length is deduced; a new row needs no count to be
// updated. An unregistered name turns the result false, but the rows after it are still installed.
bool GameStateVariables_Install() { return BuiltInVariableTable_Install(kGameStateVariables); }
