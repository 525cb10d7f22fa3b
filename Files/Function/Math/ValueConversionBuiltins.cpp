// real, bool, int64 and ptr convert through the runtime's converters (which
// raise their own errors); handle_parse reads the text form of a handle.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/AssetLookup.h"
#include "Files/Code/Conversions.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Math/TypeBuiltins.h"

namespace {

constexpr char kHandlePrefix[] = "ref ";
constexpr int kNoone = -4;

void F_Real(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const RValue& value = static_cast<RValue*>(arguments)[0];
  SetRealResult(result, value.kind == VALUE_REAL ? value.val : REAL_RValue_Ex(&value));
}

void F_Bool(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  SetBoolResult(result, BOOL_RValue(&static_cast<RValue*>(arguments)[0]));
}

void F_Int64(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const int64_t number = INT64_RValue(&static_cast<RValue*>(arguments)[0]);
  FREE_RValue(&result);
  RValue_SetInt64(&result, number);
}

void F_Ptr(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const intptr_t pointer = PTR_RValue(&static_cast<RValue*>(arguments)[0]);
  FREE_RValue(&result);
  RValue_SetPtr(&result, reinterpret_cast<void*>(pointer));
}

// "ref <type> <index or asset name>": the handle, its index replaced by the
// "no target" index when nothing of that type and index exists. Malformed
// text leaves the result undefined.
void F_Handle(RValue& result, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<1> arguments(count, given);
  const char* text = QJGetString(arguments, 0);
  if (text == nullptr || std::strncmp(text, kHandlePrefix, sizeof kHandlePrefix - 1) != 0) return;
  const std::string rest(text + sizeof kHandlePrefix - 1);
  const size_t blank = rest.find(' ');
  if (blank == std::string::npos) return;
  const uint32_t tag = Name2Ref(rest.substr(0, blank).c_str());
  if (tag == 0xFFFFFFFFu) return;
  const size_t indexEnd = rest.find(' ', blank + 1);
  const std::string indexText =
      rest.substr(blank + 1, indexEnd == std::string::npos ? std::string::npos : indexEnd - blank - 1);
  int index = std::atoi(indexText.c_str());
  const char first = indexText.empty() ? '\0' : indexText[0];
  const bool numeric = (first >= '0' && first <= '9') || first == '+' || first == '-';
  if (index == 0 && !numeric && (tag & 0xFF000000) == REFTYPE_ASSET_GROUP) {
    int assetKind = -1;
    const int found = ResourceGetTypeIndex(indexText.c_str(), &assetKind);
    index = assetKind == static_cast<int>(tag & 0xFFFFFF) ? found : -1;  // a name of another kind is no match
  }
  if (!ValidateHandle(tag, index)) index = tag == REFTYPE_INSTANCE ? kNoone : -1;
  FREE_RValue(&result);
  RValue_SetRef(&result, tag, index);
}

}  // namespace

void AddRealBoolFunctions() {
  Function_Add("real", F_Real, 1, true);
  Function_Add("bool", F_Bool, 1, true);
}

void AddInt64PtrHandleFunctions() {
  Function_Add("int64", F_Int64, 1, true);
  Function_Add("ptr", F_Ptr, 1, true);
  Function_Add("handle_parse", F_Handle, 1, true);
}
