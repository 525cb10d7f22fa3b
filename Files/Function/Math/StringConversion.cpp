// String built-ins that turn values into text and texts into arrays and
// back: "string" with placeholders, "string_ext", "string_format", splitting,
// joining and concatenating, and calling a function per character.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/QJRValue.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Code/TextForm.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/StringBuiltins.h"
#include "Files/Support/TextOps.h"
#include "Files/Support/UTF8.h"

namespace {

// 2^31 - 1, the limit SplitLimit gives when the call has fewer than four arguments.
constexpr double kNoSplitLimit = 2147483647.0;

// A real made into a whole number inside [low, high], truncated toward zero;
// NaN counts as 0.
int64_t TruncateInto(double value, int64_t low, int64_t high) {
  // NaN has to go first: it fails both comparisons below and would reach the cast, which is
  // undefined for it. With bounds 0 and 4, 7.9 gives 4, -3 gives 0 and 2.9 gives 2.
  if (std::isnan(value)) value = 0;
  if (value < static_cast<double>(low)) return low;
  if (value > static_cast<double>(high)) return high;
  return static_cast<int64_t>(value);
}

// The elements a range visits: first index, number and direction, by the
// iteration range rule (a negative offset counts from the end, a negative
// count walks backwards).
struct Range {
  // The defaults are an empty range. Callers loop on count, so first is not used as an index while
  // count is 0.
  int64_t first = 0;
  int64_t count = 0;
  int64_t step = 1;
};

// With length 5, offset 1 and count 3 visit 1, 2, 3; offset -2 and count -3 start at 3 and visit
// 3, 2, 1; offset 9 is cut to the last index, 4.
Range RangeOf(int64_t length, double offset, double count) {
  Range range;
  if (length <= 0) return range;
  if (offset >= 0) {
    range.first = TruncateInto(std::min(offset, static_cast<double>(length - 1)), 0, length - 1);
  } else {
    // An offset from before the start, such as -9 with length 5, is cut to 0. NaN also lands here
    // and becomes 0 in TruncateInto.
    range.first = TruncateInto(std::max(offset + static_cast<double>(length), 0.0), 0, length - 1);
  }
  // A NaN count passes neither test and leaves the range empty.
  if (count >= 0) {
    range.count = TruncateInto(std::min(count, static_cast<double>(length - range.first)), 0, length);
  } else if (count < 0) {
    // Walking backwards there are first + 1 elements left, from first down to 0.
    range.count = TruncateInto(std::min(-count, static_cast<double>(range.first + 1)), 0, length);
    range.step = -1;
  }
  return range;
}

// A new array value (owned by the current array owner) as the result.
RefDynamicArrayOfRValue* NewArrayResult(RValue& result) {
  // The array hangs on result from here on, so callers fill it in place and whatever they leave
  // unfilled is still what the script receives.
  RefDynamicArrayOfRValue* array = ARRAY_RefAlloc();
  array->m_Owner = g_CurrentArrayOwner;
  FREE_RValue(&result);
  RValue_SetArray(&result, array);
  return array;
}

// The array takes one string element per piece, sized once.
void FillWithPieces(RefDynamicArrayOfRValue* array, const std::vector<std::string_view>& pieces) {
  const size_t count = pieces.size();
  if (count == 0) return;  // removeEmpty on an empty text: no storage at all
  array->m_Array = static_cast<RValue*>(QJAlloc(sizeof(RValue) * count));
  // Zeroing gives each slot a defined state before m_length exposes it and SetStringResult writes
  // to it.
  std::memset(array->m_Array, 0, sizeof(RValue) * count);
  array->m_length = static_cast<int32_t>(count);
  // The slots are filled from last to first, but each piece keeps its index, so the array is in
  // text order. The pieces only borrow their characters: the text they were cut from must stay
  // alive until this loop ends.
  for (size_t i = count; i-- > 0;) {
    RValue& element = array->m_Array[i];
    SetStringResult(element, pieces[i].data(), pieces[i].size());
  }
}

// The split limit argument: a count of splits, or no limit.
int64_t SplitLimit(int argumentCount, RValue* arguments) {
  if (argumentCount < 4) return static_cast<int64_t>(kNoSplitLimit);
  const double limit = QJGetReal(arguments, 3);
  // NaN means no limit. It must be caught here, because TruncateInto would make it 0, which stops
  // all splitting.
  if (std::isnan(limit)) return INT64_MAX;
  // A fraction is rounded up: 1.2 allows 2 splits, while -0.5 becomes 0 and SplitInto keeps the
  // text whole.
  return TruncateInto(std::ceil(limit), INT64_MIN, INT64_MAX);
}

// Fills the array NewArrayResult made, in one of two ways. With a limit of 0 or less nothing is
// split and removeEmpty is not looked at, so even an empty text gives one element.
void SplitInto(RefDynamicArrayOfRValue* array, RValue* arguments, const char* text,
               const std::vector<std::string_view>& delimiters, bool removeEmpty, int64_t limit) {
  if (limit <= 0) {
    // The first argument as given: a number stays a number.
    array->m_Array = static_cast<RValue*>(QJAlloc(sizeof(RValue)));
    array->m_length = 1;
    COPY_RValue(&array->m_Array[0], &arguments[0]);
    return;
  }
  FillWithPieces(array, String_Split(text, delimiters, removeEmpty, limit));
}

// The texts of the range's elements, with the separator between them.
void JoinRange(RValue& result, RefDynamicArrayOfRValue* array, int argumentCount, RValue* arguments,
               int offsetIndex, const char* separator) {
  // offsetIndex is where the caller's optional offset stands, with the count right after it. Left
  // out, they mean the whole array from its start. For the elements a, b, c with separator "-",
  // offset -1 and count -2 give "c-b".
  const double offset = argumentCount > offsetIndex ? QJGetReal(arguments, offsetIndex) : 0;
  const double count =
      argumentCount > offsetIndex + 1 ? QJGetReal(arguments, offsetIndex + 1) : array->m_length;
  const Range range = RangeOf(array->m_length, offset, count);
  std::string out;
  for (int64_t i = 0, index = range.first; i < range.count; ++i, index += range.step) {
    // The separator goes before each piece but the first, so an empty range gives an empty text
    // and one element gives no separator.
    if (i > 0) out.append(separator);
    out.append(QJGetString(array->m_Array, static_cast<int>(index)));
  }
  SetStringResult(result, out.data(), out.size());
}

}  // namespace

char* QJKZL_string(const RValue& value) {
  char* start = nullptr;
  char* position = nullptr;
  int capacity = 0;
  // The text is written to a growing block: start is its beginning and position the end of what
  // was written, so their difference is the length.
  STRING_RValue(&position, &start, &capacity, &value);
  const size_t length = static_cast<size_t>(position - start);
  // Makes room for the terminator and fits the block to the text. The block may move, so start
  // must not be used after this.
  char* text = static_cast<char*>(QJRealloc(start, length + 1));
  text[length] = '\0';
  return text;
}

void F_String(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) {
    SetStringResult(result, "", 0);
    return;
  }
  // Placeholders are expanded only when the first argument really is a string. For another kind
  // the further arguments are ignored: string(5, "a") gives "5".
  if (argumentCount >= 2 && arguments[0].Kind() == VALUE_STRING) {
    std::vector<const char*> texts;
    for (int i = 1; i < argumentCount; ++i) texts.push_back(QJGetString(arguments, i));
    const std::string expanded = StringExpandPlaceholders(QJGetString(arguments, 0), texts);
    SetStringResult(result, expanded.data(), expanded.size());
    return;
  }
  char* text = QJKZL_string(arguments[0]);
  // The block passes to the result, so it is not freed here.
  AdoptStringResult(result, text, std::strlen(text));
}

void F_StringFormat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<3> arguments(argumentCount, given);
  // A string is returned as it is, and the width and decimals are not read at all.
  if (arguments[0].kind == VALUE_STRING) {
    SetStringResult(result, QJGetString(arguments, 0));
    return;
  }
  const double value = QJGetReal(arguments, 0);
  const int32_t total = QJGetInt32(arguments, 1);
  const int32_t decimals = QJGetInt32(arguments, 2);
  const std::string text = String_FormatNumber(value, total, decimals);
  SetStringResult(result, text.data(), text.size());
}

void F_StringExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* given) {
  PaddedArguments<2> arguments(argumentCount, given);
  // Stricter than "string": a value that merely has a text form is refused here.
  if (arguments[0].Kind() != VALUE_STRING) {
    QJError("string_ext :: argument 0 is not a string");
    return;
  }
  if (arguments[1].Kind() != VALUE_ARRAY) {
    QJError("string_ext :: argument 1 is not an array");
    return;
  }
  RefDynamicArrayOfRValue* array = arguments[1].pRefArray;
  std::vector<const char*> texts;
  // A null array counts as one with no elements. The elements need not be strings, as QJGetString
  // takes their text form.
  for (int32_t i = 0; array != nullptr && i < array->m_length; ++i)
    texts.push_back(QJGetString(array->m_Array, i));
  const std::string expanded = StringExpandPlaceholders(QJGetString(arguments, 0), texts);
  SetStringResult(result, expanded.data(), expanded.size());
}

void F_StringSplit(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // The result is already an array before an argument is read, so a call with too few arguments
  // still returns an array.
  RefDynamicArrayOfRValue* array = NewArrayResult(result);
  if (argumentCount < 2) return;
  const char* text = QJGetString(arguments, 0);
  const std::string_view delimiter = QJGetString(arguments, 1);
  const bool removeEmpty = argumentCount >= 3 && QJGetBool(arguments, 2);
  int64_t limit = SplitLimit(argumentCount, arguments);
  // This overrides a limit the script gave. string_split(12, "") returns one element, the number
  // 12.
  if (delimiter.empty()) limit = 0;  // the first argument whole, as given
  SplitInto(array, arguments, text, {delimiter}, removeEmpty, limit);
}

void F_StringSplitExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  RefDynamicArrayOfRValue* array = NewArrayResult(result);
  if (argumentCount < 2) return;
  const char* text = QJGetString(arguments, 0);
  // The result is the new, unfilled array by now, and it stays so after this error.
  if (arguments[1].Kind() != VALUE_ARRAY) {
    QJError("string_split_ext :: argument 1 is not an array");
    return;
  }
  const bool removeEmpty = argumentCount >= 3 && QJGetBool(arguments, 2);
  const int64_t limit = SplitLimit(argumentCount, arguments);
  RefDynamicArrayOfRValue* delimiterArray = arguments[1].pRefArray;
  std::vector<std::string_view> delimiters;
  // An empty delimiter is not singled out as in string_split; it goes to String_Split with the
  // others.
  for (int32_t i = 0; delimiterArray != nullptr && i < delimiterArray->m_length; ++i)
    delimiters.emplace_back(QJGetString(delimiterArray->m_Array, i));
  SplitInto(array, arguments, text, delimiters, removeEmpty, limit);
}

// The separator comes first: string_join("-", 1, 2) gives "1-2". With a separator alone, or no
// argument, the result is an empty text.
void F_StringJoin(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  std::string out;
  if (argumentCount >= 2) {
    const char* separator = QJGetString(arguments, 0);
    for (int i = 1; i < argumentCount; ++i) {
      if (i > 1) out.append(separator);
      out.append(QJGetString(arguments, i));
    }
  }
  SetStringResult(result, out.data(), out.size());
}

void F_StringJoinExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 2) {
    SetStringResult(result, "", 0);
    return;
  }
  if (arguments[1].Kind() != VALUE_ARRAY) {
    QJError("string_join_ext :: argument 1 is not an array");
    return;
  }
  const char* separator = QJGetString(arguments, 0);
  // Here the offset and count are arguments 2 and 3, after the separator and the array.
  JoinRange(result, arguments[1].pRefArray, argumentCount, arguments, 2, separator);
}

void F_StringConcat(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  // Unlike string_join, a call without arguments is an error and the result is not written.
  if (argumentCount < 1) {
    QJError("string_concat :: needs at least 1 argument to operate on");
    return;
  }
  std::string out;
  for (int i = 0; i < argumentCount; ++i) out.append(QJGetString(arguments, i));
  SetStringResult(result, out.data(), out.size());
}

void F_StringConcatExt(RValue& result, CInstance*, CInstance*, int argumentCount, RValue* arguments) {
  if (argumentCount < 1) {
    SetStringResult(result, "", 0);
    return;
  }
  if (arguments[0].Kind() != VALUE_ARRAY) {
    QJError("string_concat_ext :: argument 0 is not an array");
    return;
  }
  // There is no separator argument, so the offset and count move up to arguments 1 and 2.
  JoinRange(result, arguments[0].pRefArray, argumentCount, arguments, 1, "");
}

void F_StringForEach(RValue& result, CInstance* self, CInstance* other, int argumentCount,
                     RValue* arguments) {
  // The result is settled before the callbacks run; what they return never reaches it.
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
  if (argumentCount < 2) return;
  const char* text = QJGetString(arguments, 0);
  QJObjectBase* method = QJGetMethod(arguments, 1, self, other);
  if (method == nullptr || *text == 0) return;
  const std::vector<size_t> starts = CharacterStarts(text);
  // The list ends with the text's end, so it has one entry more than there are characters.
  const int64_t n = static_cast<int64_t>(starts.size()) - 1;
  const double position = argumentCount >= 3 ? QJGetReal(arguments, 2) : 1;
  // For "abc", position -1 and length -2 visit "c" at 3, then "b" at 2. Position 0 starts at the
  // first character, as 1 does.
  const double length = argumentCount >= 4 ? QJGetReal(arguments, 3) : static_cast<double>(n);
  // Positions count from 1 here, so the offset is one less for positive ones.
  const Range range = RangeOf(n, position > 0 ? position - 1 : position, length);
  RValue callable;
  RValue_SetObject(&callable, method);
  for (int64_t i = 0, index = range.first; i < range.count; ++i, index += range.step) {
    const size_t at = starts[static_cast<size_t>(index)];
    // Released on every way out, also when the callback raises.
    QJRValue callArguments[2];
    // A character's bytes run up to the next start; for the last one that is the closing entry of
    // the list.
    SetStringResult(callArguments[0], text + at, starts[static_cast<size_t>(index) + 1] - at);
    // The callback gets the position counted from 1, the true one in the text also when walking
    // backwards.
    RValue_SetReal(&callArguments[1], static_cast<double>(index + 1));
    // Made anew for each call and not looked at, so a callback cannot end the loop by what it
    // returns.
    QJRValue called;
    CALL_RValue(self, other, called, callable, 2, callArguments);
  }
}
