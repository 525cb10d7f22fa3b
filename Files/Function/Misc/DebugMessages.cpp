// show_debug_message and show_debug_message_ext.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/DebugCollectors.h"
#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJMemory.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/TextForm.h"
#include "Files/Function/Misc/DebugBuiltins.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Support/TextOps.h"

namespace {

// A text up to this long goes out as one line; a longer one in pieces of
// one byte less, the last piece carrying the newline.
constexpr size_t kWholeLine = 1024;
// The piece size is 1023, so a text of 2500 bytes goes out as 1023, 1023 and then 454 bytes, with
// the newline after the last of them.
constexpr size_t kPiece = kWholeLine - 1;
constexpr int kFirstTextCapacity = 256;

void PrintDebugText(const char* text, size_t length) {
  if (length <= kWholeLine) {
    dbg_csol->Output("%s\n", text);
  } else {
    char piece[kPiece + 1];
    size_t done = 0;
    // The strict comparison leaves 1 to 1023 bytes for the closing call, so the last line is not
    // empty: 2046 bytes give one piece here and 1023 bytes after it.
    for (; length - done > kPiece; done += kPiece) {
      std::memcpy(piece, text + done, kPiece);
      piece[kPiece] = '\0';
      dbg_csol->Output("%s", piece);
    }
    dbg_csol->Output("%s\n", text + done);
  }
  // The tag gets the whole text, not the pieces, and passing it through %s keeps percent signs in
  // a message from being read as a format.
  if (g_DebugBuild == 0) Debug_AddTag(1, "%s", text);
}

void PrintFormatted(const char* format, const std::vector<const char*>& texts) {
  const std::string expanded = StringExpandPlaceholders(format, texts);
  PrintDebugText(expanded.c_str(), std::strlen(expanded.c_str()));
}

}  // namespace

void QJKZL_show_debug_message(const RValue& value) {
  if (value.Kind() == VALUE_STRING) {
    const char* text = RValue_StringText(&value);
    if (text == nullptr) text = "";
    PrintDebugText(text, std::strlen(text));
    return;
  }
  char* start = static_cast<char*>(QJAlloc(kFirstTextCapacity));
  QJScopedBlock startOwner(&start);  // released last, after printing
  char* position = start;
  int capacity = kFirstTextCapacity;
  // The addresses are passed, not the values, so that the block can move while the text grows;
  // position ends just past the text.
  STRING_RValue(&position, &start, &capacity, &value);
  // Taken before the realloc below, which may move the block and leave position pointing into the
  // old one.
  const size_t length = size_t(position - start);
  start = static_cast<char*>(QJRealloc(start, length + 1));
  start[length] = '\0';
  PrintDebugText(start, std::strlen(start));
}

void F_ShowDebugMessage(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1) return;  // nothing to print
  // A lone string is printed as it stands, without placeholder expansion. When the first argument
  // is no string, the later arguments are ignored.
  if (count == 1 || arguments[0].Kind() != VALUE_STRING) {
    QJKZL_show_debug_message(arguments[0]);
    return;
  }
  std::vector<const char*> texts;
  for (int i = 1; i < count; ++i) texts.push_back(QJGetString(arguments, i));
  PrintFormatted(QJGetString(arguments, 0), texts);
}

void F_ShowDebugMessageExt(RValue&, CInstance*, CInstance*, int count, RValue* arguments) {
  if (count < 1 || arguments[0].Kind() != VALUE_STRING) {
    QJError("show_debug_message_ext :: argument 0 is not a string");
    return;
  }
  if (count < 2 || arguments[1].Kind() != VALUE_ARRAY) {
    QJError("show_debug_message_ext :: argument 1 is not an array");
    return;
  }
  // A null array pointer counts as an empty array, so the format is still printed.
  const RefDynamicArrayOfRValue* values = arguments[1].pRefArray;
  std::vector<const char*> texts;
  for (int i = 0; values != nullptr && i < values->m_length; ++i)
    texts.push_back(QJGetString(values->m_Array, i));
  PrintFormatted(QJGetString(arguments, 0), texts);
}
