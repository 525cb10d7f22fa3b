// The array helpers of scr_utilitarios. A value that is not an array counts
// as an empty array everywhere here.
#include <string>

#include "Files/Code/GameCodeApi.h"
#include "game/code/system/CodeValues.h"
#include "game/code/system/Utilitarios.h"

using namespace game_code;

namespace {

// Searches, filters and converts script arrays. The two filters that return a new array share
// KeptElements and differ only in the test they hand it, while array_remove compacts the array it
// was given. The converters turn texts into assets or numbers one by one, through a built-in
// lookup or a global script found by name. Loops run up to Length, so an empty input falls through
// to each function's empty result.
QJBuiltin s_arrayEquals("array_equals");
QJBuiltin s_arrayResize("array_resize");
QJBuiltin s_arrayContains("array_contains");
QJBuiltin s_arrayPush("array_push");
QJBuiltin s_stringCount("string_count");
QJBuiltin s_assetGetIndex("asset_get_index");
QJBuiltin s_fillIn("string");
QJBuiltin s_showError("show_error");
QJBuiltin s_irandom("irandom");
QJMemberName s_csvDataToReal("csv_data_to_real");

// Sprites come in texture sizes and day and night variants; a name the
// content tables give without its suffix is looked up with each in turn.
const char* const kSpriteSuffixes[] = {"_1k", "_2k", "_dia_1k", "_dia_2k", "_noite_1k", "_noite_2k"};

// The element is copied because Call takes pointers to values it may change, while element is
// const. The array goes in as itself, so array_push extends the caller's variable.
void Push(CInstance* self, CInstance* other, QJRValue& array, const RValue& element) {
  QJRValue value(element);
  Call(s_arrayPush, self, other, {&array, &value});
}

// A new array of the elements of array (none when it is no array) for which
// keeps(element) holds, in order.
template <typename Keeps>
QJRValue KeptElements(CInstance* self, CInstance* other, const QJRValue& array, QJStackFrame& frame,
                      Keeps keeps) {
  // Starts empty and grows by Push, since the number of kept elements is not known beforehand; the
  // source array is only read.
  QJRValue kept = NewArray(self, other, 0);
  for (int i = 0; i < Length(array); ++i) {
    frame.Line(4);
    QJRValue element(array[i]);
    if (keeps(element)) Push(self, other, kept, element);
  }
  return kept;
}

// Undefined is ruled out before the comparison, so an undefined value answers false.
bool IsMinusOne(const QJRValue& value) { return value.Kind() != VALUE_UNDEFINED && value == -1.0; }

}  // namespace

RValue& kzl_Script_array_encontrar_indice_por_valor_do_subarray(CInstance*, CInstance*, RValue& result,
                                                                int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_array_encontrar_indice_por_valor_do_subarray", 1);
  const QJRValue array(QJArgument(argc, args, 0));
  const QJRValue position(QJArgument(argc, args, 1));
  const RValue& value = QJArgument(argc, args, 2);
  const double at = position.asReal();
  for (int i = 0; i < Length(array); ++i) {
    frame.Line(3);
    const QJRValue element(array[i]);
    // The length test comes first, so elements that are no arrays or are too short are skipped
    // rather than indexed. With position 1 and value 7, the rows ["a", 5], ["b"], ["c", 7] give 2:
    // the first differs, the second has no index 1.
    if (Length(element) > at && Equal(element[static_cast<int>(at)], value))
      return Return(result, QJRValue(i));
  }
  return Return(result, QJRValue(-1.0));
}

RValue& kzl_Script_array_remove(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_array_remove", 1);
  // The caller's array itself: compiled code shares arrays, so the stores
  // and the resize below change the caller's array in place.
  QJRValue array(QJArgument(argc, args, 0));
  QJRValue value(QJArgument(argc, args, 1));
  const int n = Length(array);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    frame.Line(5);
    QJRValue element(array[i]);
    bool stays;
    // Two arrays are compared by content through array_equals; every other pairing goes to Equal.
    if (value.Kind() == VALUE_ARRAY && element.Kind() == VALUE_ARRAY) {
      stays = !Call(s_arrayEquals, self, other, {&element, &value}).asBool();
    } else {
      stays = !Equal(element, value);
    }
    // kept never runs ahead of i, so a store only hits a slot already read. Removing 3 from [3, 5,
    // 3, 7] puts 5 in slot 0 and 7 in slot 1, and the resize to 2 cuts off the leftovers.
    if (stays) QJArraySet(array, kept++, element);
  }
  frame.Line(12);
  // A value that is no array went through no loop pass and must not reach array_resize.
  if (array.Kind() == VALUE_ARRAY) {
    QJRValue length(kept);
    Call(s_arrayResize, self, other, {&array, &length});
  }
  return ReturnUndefined(result);
}

RValue& kzl_Script_array_remove_substring(CInstance* self, CInstance* other, RValue& result, int argc,
                                          RValue** args) {
  QJStackFrame frame("kzl_Script_array_remove_substring", 1);
  QJRValue text(QJArgument(argc, args, 1));
  return Return(result,
                KeptElements(self, other, QJRValue(QJArgument(argc, args, 0)), frame, [&](QJRValue& element) {
                  // string_count takes the substring first, then the text searched; an element
                  // stays when the count is 0.
                  return Call(s_stringCount, self, other, {&text, &element}) == 0.0;
                }));
}

RValue& kzl_Script_array_strings_to_array_assets(CInstance* self, CInstance* other, RValue& result, int argc,
                                                 RValue** args) {
  QJStackFrame frame("kzl_Script_array_strings_to_array_assets", 1);
  const QJRValue names(QJArgument(argc, args, 0));
  QJRValue assets = NewArray(self, other, 0);
  for (int i = 0; i < Length(names); ++i) {
    frame.Line(4);
    QJRValue name(names[i]);
    QJRValue asset = Call(s_assetGetIndex, self, other, {&name});
    const std::string plain = Text(self, other, name);
    // The plain name was tried first, and the suffixes follow in table order until one is found.
    // If both "_1k" and "_2k" exist for a name, the "_1k" asset is taken.
    for (const char* suffix : kSpriteSuffixes) {
      if (!IsMinusOne(asset)) break;
      QJRValue suffixed = StringValue(plain + suffix);
      asset = Call(s_assetGetIndex, self, other, {&suffixed});
    }
    frame.Line(12);
    if (IsMinusOne(asset)) {
      QJRValue format("Asset '{0}' solicidado, mas não encontrado no projeto.");
      QJRValue message = Call(s_fillIn, self, other, {&format, &name});
      QJRValue fatal(true);
      // The true flag asks show_error to end the game. The continue keeps -1 out of the result,
      // which drawing code could otherwise take for an asset.
      Call(s_showError, self, other, {&message, &fatal});
      continue;
    }
    Push(self, other, assets, asset);
  }
  return Return(result, assets);
}

RValue& kzl_Script_array_strings_to_array_real(CInstance* self, CInstance* other, RValue& result, int argc,
                                               RValue** args) {
  QJStackFrame frame("kzl_Script_array_strings_to_array_real", 1);
  const QJRValue texts(QJArgument(argc, args, 0));
  // Sized up front so that number i belongs to text i.
  QJRValue numbers = NewArray(self, other, Length(texts));
  for (int i = 0; i < Length(texts); ++i) {
    frame.Line(4);
    QJRValue text(texts[i]);
    QJRValue noDefault;
    // The script is looked up by its global name, so it must be bound before this runs; the
    // undefined second argument stands for no default.
    QJArraySet(numbers, i, CallGlobal(self, other, s_csvDataToReal, {&text, &noDefault}));
  }
  return Return(result, numbers);
}

RValue& kzl_Script_array_subtract(CInstance* self, CInstance* other, RValue& result, int argc,
                                  RValue** args) {
  QJStackFrame frame("kzl_Script_array_subtract", 1);
  QJRValue taken(QJArgument(argc, args, 1));
  return Return(
      result, KeptElements(self, other, QJRValue(QJArgument(argc, args, 0)), frame, [&](QJRValue& element) {
        // With nothing to take away every element stays, and array_contains is not called on a
        // value that may be no array.
        return Length(taken) == 0 || !Call(s_arrayContains, self, other, {&taken, &element}).asBool();
      }));
}

RValue& kzl_Script_array_choose(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
  QJStackFrame frame("kzl_Script_array_choose", 1);
  const QJRValue array(QJArgument(argc, args, 0));
  const int length = Length(array);
  if (length == 0) return ReturnUndefined(result);
  // irandom includes its upper bound, so four elements need 3 to give an index from 0 to 3. The
  // empty case had to return earlier, as it would ask for -1.
  QJRValue last(length - 1);
  const QJRValue index = Call(s_irandom, self, other, {&last});
  return Return(result, array[index.asInt32()]);
}
