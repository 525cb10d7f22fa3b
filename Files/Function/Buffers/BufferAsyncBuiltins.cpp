// The asynchronous save and load built-ins and their groups: argument
// reading over the request queue of Files/BufferAsync.
#include <cstring>
#include <string>

#include "Files/Base/Console.h"
#include "Files/BufferAsync/AsyncSaveLoad.h"
#include "Files/Function/Buffers/BufferArguments.h"
#include "Files/Function/Buffers/BufferBuiltins.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/IO/WhiteList.h"

namespace {

// How an option reads its value and what it answers.
// A text option holds its text; the empty text leaves it unset.
enum class OptionValue { Text, Bool, Integer, IntegerAsBool, SaveLocation };

// One row of the option table. `value` decides both how the script's value is read and which type
// `target` is cast to: std::string for Text, bool for Bool and IntegerAsBool, int32_t for Integer.
// The compiler cannot check that pairing through the void pointer, so a wrong row would write with
// the wrong type.
struct GroupOption {
  const char* name;
  OptionValue value;
  // Null for SaveLocation, whose case adds to the whitelist and never reads this field.
  void* target;
  // What the script gets back once the option is applied. Several known options answer 0, the same
  // as an unknown name, so 0 does not tell a script that the option was refused.
  double answer;
};

// Searched from the top with an exact, case-sensitive comparison. The targets are globals, so
// setting an option twice keeps the later value.
const GroupOption kGroupOptions[] = {
    {"subtitle", OptionValue::Text, &g_SaveSubTitle, 1},
    {"ps4_titleid", OptionValue::Text, &g_PS4_TitleId, 1},
    {"ps4_fingerprint", OptionValue::Text, &g_PS4_Fingerprint, 1},
    {"ps5_titleid", OptionValue::Text, &g_PS5_TitleId, 1},
    {"ps5_fingerprint", OptionValue::Text, &g_PS5_Fingerprint, 1},
    {"slottitle", OptionValue::Text, &g_SaveSlotTitle, 1},
    {"showdialog", OptionValue::Bool, &g_ShowSaveDialogs, 1},
    {"temprloc", OptionValue::SaveLocation, nullptr, 0},
    {"savepadindex", OptionValue::Integer, &g_PadSaveIndex, 0},
    {"saveslotsize", OptionValue::Integer, &g_SaveSlotSize, 0},
    {"vita_outofspace_msg", OptionValue::Integer, &g_PSNOutofspaceMessage, 0},
    {"accountindex", OptionValue::Integer, &g_AccountId, 0},
    {"ps_create_backup", OptionValue::Integer, &g_PS_Create_Backup, 0},
    {"ps5_nospace_dialog", OptionValue::IntegerAsBool, &g_PS5NoSpaceDialog, 0},
    {"ps5_retrysavewhennospace", OptionValue::IntegerAsBool, &g_PS5RetrySaveWhenNoSpace, 0},
};

// Reads the value from the second argument; the first is the option name, which the caller has
// already matched.
void ApplyGroupOption(const GroupOption& option, RValue* arguments) {
  switch (option.value) {
    case OptionValue::Text: {
      // A null text becomes the empty string, because assigning a null pointer to a std::string is
      // undefined.
      const char* text = QJGetString(arguments, 1);
      *static_cast<std::string*>(option.target) = text != nullptr ? text : "";
      break;
    }
    case OptionValue::Bool:
      *static_cast<bool*>(option.target) = QJGetBool(arguments, 1);
      break;
    case OptionValue::Integer:
      *static_cast<int32_t*>(option.target) = QJGetInt32(arguments, 1);
      break;
    // Read as an integer and then tested against zero, so 2 and -1 both switch the option on. The
    // target is a bool, so it must not share the Integer case, which writes four bytes.
    case OptionValue::IntegerAsBool:
      *static_cast<bool*>(option.target) = QJGetInt32(arguments, 1) != 0;
      break;
    case OptionValue::SaveLocation: {
      // An empty folder would admit every path.
      const char* folder = QJGetString(arguments, 1);
      if (folder != nullptr && *folder != '\0') AddToWhiteList(g_pSaveWhitelist, folder, true);
      break;
    }
  }
}

using AsyncTransfer = int (*)(int, const char*, int, int, HttpProcessCallback, long, void*, bool, const char*,
                              bool);

// buffer, file name, offset, size: joined to the open group, or a request of
// the default group at once; -1 when the call raised.
void QueueAsyncTransfer(RValue& result, int argumentCount, RValue* given, AsyncTransfer transfer) {
  PaddedArguments<4> arguments(argumentCount, given);
  // Set before the arguments are read, so that a reader that raises leaves -1 behind.
  SetRealResult(result, -1);
  const char* name = QJGetString(arguments, 1);
  // The transfer takes a handle and not an IBuffer pointer, so the buffer itself is not looked up
  // here.
  const int handle = BufferHandleArgument(arguments, 0);
  const int offset = QJGetInt32(arguments, 2);
  const int size = QJGetInt32(arguments, 3);
  SetRealResult(result, transfer(handle, name, offset, size, nullptr, 0, nullptr, true, nullptr, false));
}

}  // namespace

// Shares its argument reading with the load built-in; the transfer function passed along is the
// one difference.
void F_BufferSaveAsync(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  QueueAsyncTransfer(result, argumentCount, given, BufferSaveAsync);
}

void F_BufferLoadAsync(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  QueueAsyncTransfer(result, argumentCount, given, BufferLoadAsync);
}

void F_BufferAsyncGroupBegin(RValue&, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<1> arguments(argumentCount, given);
  BufferAsyncGroup_Begin(QJGetString(arguments, 0));
}

// The -1 stands if ending the group raises; otherwise the group's own answer replaces it.
void F_BufferAsyncGroupEnd(RValue& result, CInstance*, CInstance*, int, RValue*) {
  SetRealResult(result, -1);
  SetRealResult(result, BufferAsyncGroup_End());
}

void F_BufferAsyncGroupOption(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  SetRealResult(result, 0);
  // A name without text ends the call quietly with 0, without the console message an unknown name
  // gets.
  const char* name = RValue_StringText(&static_cast<RValue*>(arguments)[0]);
  if (name == nullptr) return;
  for (const GroupOption& option : kGroupOptions) {
    if (std::strcmp(option.name, name) != 0) continue;
    ApplyGroupOption(option, arguments);
    SetRealResult(result, option.answer);
    return;
  }
  // An unknown name is logged and does not raise, so the script carries on with the answer 0.
  dbg_csol->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
}
