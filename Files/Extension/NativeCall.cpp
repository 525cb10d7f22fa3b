// Calling a native function with script values. Functions of up to four
// parameters may mix numbers and texts: each of the 31 parameter lists
// (every number/text choice for 0 to 4 parameters) gets a call of its exact
// type, for a number and for a text result, generated below; five to sixteen
// parameters are numbers only.
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/RefString.h"
#include "Files/Extension/NativeLibrary.h"

namespace {

using CText = const char*;

// The type decides how an argument travels: common 64-bit calling conventions pass doubles and
// pointers in different registers, so the callee would read the wrong register if this choice did
// not match its real parameter.
template <unsigned IsText>
using Param = std::conditional_t<IsText != 0, CText, double>;

// if constexpr drops the branch not taken, which would not compile: a double does not convert to a
// CText, nor the reverse.
template <unsigned IsText>
Param<IsText> Pick(const double* numbers, const CText* texts, size_t i) {
  if constexpr (IsText != 0) {
    return texts[i];
  } else {
    return numbers[i];
  }
}

template <typename R>
using Caller = R (*)(void* function, const double* numbers, const CText* texts);

// Bit i of Mask set: parameter i is a text.
template <typename R, unsigned Mask, size_t... I>
R CallMixed(void* function, [[maybe_unused]] const double* numbers, [[maybe_unused]] const CText* texts,
            std::index_sequence<I...>) {
  using Function = R (*)(Param<(Mask >> I) & 1u>...);
  return reinterpret_cast<Function>(function)(Pick<(Mask >> I) & 1u>(numbers, texts, I)...);
}

template <typename R, size_t Count, unsigned Mask>
R Mixed(void* function, const double* numbers, const CText* texts) {
  return CallMixed<R, Mask>(function, numbers, texts, std::make_index_sequence<Count>{});
}

template <typename R, size_t Count, unsigned... Masks>
constexpr std::array<Caller<R>, sizeof...(Masks)> MixedRow(std::integer_sequence<unsigned, Masks...>) {
  return {&Mixed<R, Count, Masks>...};
}

// Entry m calls with mask m, so the row for three parameters has 1 << 3 = 8 entries.
template <typename R, size_t Count>
constexpr auto kMixedRow = MixedRow<R, Count>(std::make_integer_sequence<unsigned, (1u << Count)>{});

template <typename R>
R CallWithKinds(void* function, int count, unsigned mask, const double* numbers, const CText* texts) {
  // mask must be below 1 << count, which DLL_Call ensures by setting bits just for positions below
  // the count. The default case stands for 4, the highest count Invoke passes on.
  switch (count) {
    case 0:
      return kMixedRow<R, 0>[0](function, numbers, texts);
    case 1:
      return kMixedRow<R, 1>[mask](function, numbers, texts);
    case 2:
      return kMixedRow<R, 2>[mask](function, numbers, texts);
    case 3:
      return kMixedRow<R, 3>[mask](function, numbers, texts);
    default:
      return kMixedRow<R, 4>[mask](function, numbers, texts);
  }
}

// Ignores its index, so that Number<I>... repeats double once per index.
template <size_t>
using Number = double;

template <typename R, size_t... I>
R CallNumbers(void* function, const double* numbers, std::index_sequence<I...>) {
  using Function = R (*)(Number<I>...);
  return reinterpret_cast<Function>(function)(numbers[I]...);
}

template <typename R, size_t... Counts>
constexpr std::array<R (*)(void*, const double*), sizeof...(Counts)> NumberRow(
    std::index_sequence<Counts...>) {
  // A lambda without captures converts to the plain function pointer the array holds.
  return {[](void* function, const double* numbers) {
    return CallNumbers<R>(function, numbers, std::make_index_sequence<Counts>{});
  }...};
}

// Entry n calls with n numbers, 0 to 16.
template <typename R>
constexpr auto kNumberRow = NumberRow<R>(std::make_index_sequence<kNativeMaxArguments + 1>{});

template <typename R>
R Invoke(const DLL_RFunction& record, unsigned mask, const double* numbers, const CText* texts) {
  if (record.argumentCount <= 4)
    return CallWithKinds<R>(record.function, record.argumentCount, mask, numbers, texts);
  // mask and texts play no part here. The row has 17 entries, so the range check in DLL_Call keeps
  // this index inside it.
  return kNumberRow<R>[size_t(record.argumentCount)](record.function, numbers);
}

bool ReadsAsNumber(uint32_t kind) {
  switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return true;
    default:
      return false;
  }
}

}  // namespace

void DLL_Call(CInstance* self, CInstance* other, int index, int argumentCount, RValue* arguments,
              RValue* result) {
  // The result becomes 0 before the first check, so each early return below answers 0.
  FREE_RValue(result);
  RValue_SetReal(result, 0);
  const DLL_RFunction* record = DLL_GetFunc(index);
  // A record outlives its library and still holds the old function address; the null module is
  // what stops the call.
  if (record == nullptr || record->module == nullptr || g_bExtensionsDisabled) return;
  // Must come before the count check: these functions get argumentCount and the values as they
  // are.
  if (record->convention == kNativeConventionBuiltin) {
    using Builtin = void (*)(RValue&, CInstance*, CInstance*, int, RValue*);
    reinterpret_cast<Builtin>(record->function)(*result, self, other, argumentCount, arguments);
    return;
  }
  if (argumentCount != record->argumentCount || argumentCount < 0 || argumentCount > kNativeMaxArguments)
    return;
  // A value that is neither number nor text leaves 0 and null in its slots.
  double numbers[kNativeMaxArguments] = {};
  CText texts[kNativeMaxArguments] = {};
  unsigned mask = 0;
  for (int i = 0; i < argumentCount; ++i) {
    RValue& value = arguments[i];
    const uint32_t kind = value.Kind();
    if (ReadsAsNumber(kind)) numbers[i] = QJGetReal(arguments, i);
    if (kind == VALUE_PTR)
      texts[i] = static_cast<CText>(value.ptr);
    else if (kind == VALUE_STRING)
      texts[i] = RValue_StringText(&value);
    // The declared kind sets the bit, not the value's kind: a number given for a text parameter
    // leaves texts[i] null, and the function receives null.
    if (record->argumentKinds[i] != 0) mask |= 1u << i;
  }
  if (record->resultKind != 0) {
    const CText text = Invoke<CText>(*record, mask, numbers, texts);
    QJCreateString(result, text != nullptr ? text : "");
  } else {
    RValue_SetReal(result, Invoke<double>(*record, mask, numbers, texts));
  }
}
