/*
 * Answers queries about extension packages from one list kept in memory, which
 * ExtensionPackages_StubSet replaces as a whole. A caller turns a name into an index with
 * Extension_FindName and passes that index to the other queries; the -1 of an unknown name leads
 * them to undefined, so the index needs no check in between. Option values are stored as Base64
 * text and are decoded and converted afresh whenever they are read.
 */
#include "Files/Function/Misc/ExtensionPackagesStub.h"

#include <cstdlib>
#include <cstring>

#include "Files/Buffer/Base64.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/StandardObjects.h"
#include "Files/Function/Common/BuiltinArguments.h"
#include "Files/Function/Common/BuiltinResult.h"

namespace {

std::vector<ExtensionPackageRecord>& Packages() {
  static std::vector<ExtensionPackageRecord> packages;
  return packages;
}

// The pointer goes into the list itself, so it holds until ExtensionPackages_StubSet replaces the
// list.
const ExtensionPackageRecord* PackageAt(int index) {
  const std::vector<ExtensionPackageRecord>& packages = Packages();
  return index >= 0 && size_t(index) < packages.size() ? &packages[size_t(index)] : nullptr;
}

void SetTypedOptionValue(const ExtensionOptionRecord& option, RValue& result) {
  SetUndefinedResult(result);
  // Four Base64 characters carry three bytes, and the 4 extra leave room for the end: 8 characters
  // give 8 * 3 / 4 + 4 = 10 bytes for at most 6 of data.
  std::vector<unsigned char> decoded(option.value.size() * 3 / 4 + 4, 0);
  base64_decode(option.value.c_str(), decoded.size(), decoded.data(), true);
  // Forces a terminator, which the conversions below rely on because they read the text as a C
  // string.
  decoded.back() = 0;
  const char* text = reinterpret_cast<const char*>(decoded.data());
  switch (option.kind) {
    case kExtensionOptionString:
      SetStringResult(result, text);
      break;
    case kExtensionOptionNumber:
      SetRealResult(result, std::strtof(text, nullptr));
      break;
    case kExtensionOptionBool:
      SetBoolResult(result, std::strcmp(text, "True") == 0);
      break;
    // An unknown kind keeps the undefined set at the start.
    default:
      break;
  }
}

}  // namespace

int Extension_FindName(const char* name) {
  if (name == nullptr) return -1;
  const std::vector<ExtensionPackageRecord>& packages = Packages();
  for (size_t i = 0; i < packages.size(); ++i)
    if (packages[i].name == name) return int(i);
  return -1;
}

void Extension_GetVersion(int index, RValue& result) {
  const ExtensionPackageRecord* package = PackageAt(index);
  if (package == nullptr) {
    SetUndefinedResult(result);
  } else {
    SetStringResult(result, package->version);
  }
}

void Extension_Option_GetCount(int index, RValue& result) {
  const ExtensionPackageRecord* package = PackageAt(index);
  if (package == nullptr) {
    SetUndefinedResult(result);
  } else {
    SetRealResult(result, double(package->options.size()));
  }
}

void Extension_Option_GetOptions(int index, RValue& result) {
  SetUndefinedResult(result);
  const ExtensionPackageRecord* package = PackageAt(index);
  if (package == nullptr) return;
  // Makes result a new struct, so result.pObj is there for the loop, and a package without options
  // gives an empty struct rather than undefined.
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  for (const ExtensionOptionRecord& option : package->options) {
    RValue value;
    RValue_SetUndefined(&value);
    SetTypedOptionValue(option, value);
    result.pObj->Add(option.name.c_str(), value, MEMBER_DEFAULT);
    FREE_RValue(&value);
  }
}

void Extension_Option_GetNames(int index, RValue& result) {
  SetUndefinedResult(result);
  const ExtensionPackageRecord* package = PackageAt(index);
  if (package == nullptr) return;
  RefDynamicArrayOfRValue* names = ARRAY_RefAlloc(int32_t(package->options.size()));
  for (size_t i = 0; i < package->options.size(); ++i) {
    RValue_SetUndefined(&names->m_Array[i]);
    SetStringResult(names->m_Array[i], package->options[i].name);
  }
  // The fields can be written directly because SetUndefinedResult has already let go of the old
  // value.
  result.kind = VALUE_ARRAY;
  result.flags = 0;
  result.pRefArray = names;
}

void Extension_Option_GetValue(int index, const char* name, RValue& result) {
  SetUndefinedResult(result);
  const ExtensionPackageRecord* package = PackageAt(index);
  if (package == nullptr || name == nullptr) return;
  for (const ExtensionOptionRecord& option : package->options) {
    if (option.name == name) {
      SetTypedOptionValue(option, result);
      return;
    }
  }
}

void ExtensionPackages_StubSet(std::vector<ExtensionPackageRecord> packages) {
  Packages() = std::move(packages);
}
