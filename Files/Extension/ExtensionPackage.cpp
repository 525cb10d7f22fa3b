/*
 * Holds the extension packages and answers lookups by name, id or position. Searches run in
 * package, include file and function order and the first match wins, skipping null packages. The
 * functions that fill an RValue set it to undefined first and then overwrite it only if the
 * package or option exists, so failure needs no separate signal. Pointers handed out reach into
 * the list and last only until it is changed or emptied.
 */
#include "Files/Extension/ExtensionPackage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/QJRandom.h"
#include "Files/Buffer/Base64.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefString.h"
#include "Files/Code/StandardObjects.h"

// Slots the loader does not fill keep this kind: a function with two arguments leaves slots 2 to
// 15 as numbers.
CExtensionFunction::CExtensionFunction() {
  for (int& k : m_argumentKinds) k = kExtensionKindNumber;
}

// The range check lets callers loop past the slots: index 16 answers number instead of reading
// beyond the array.
int CExtensionFunction::GetArgType(int i) const {
  return i >= 0 && i < kExtensionArgumentSlots ? m_argumentKinds[i] : kExtensionKindNumber;
}

void CExtensionFunction::SetArgType(int i, int kind) {
  if (i >= 0 && i < kExtensionArgumentSlots) m_argumentKinds[i] = kind;
}

CExtensionPackage::CExtensionPackage() { Clear(); }

// The random draw happens on each call, so building a package advances the random sequence even
// though ReadPackage later replaces the folder.
void CExtensionPackage::Clear() {
  name.clear();
  version.clear();
  className.clear();
  char folderName[32];
  std::snprintf(folderName, sizeof folderName, "temp%u", unsigned(QJRandom(999)));
  folder = folderName;
  includes.clear();
  options.clear();
}

const CExtensionFunction* CExtensionPackage::FunctionFindName(const char* wanted) const {
  if (wanted == nullptr) return nullptr;
  for (const CExtensionFile& file : includes)
    for (const CExtensionFunction& function : file.functions)
      if (function.name == wanted) return &function;
  return nullptr;
}

const CExtensionFunction* CExtensionPackage::FunctionFindId(int wanted) const {
  for (const CExtensionFile& file : includes)
    for (const CExtensionFunction& function : file.functions)
      if (function.id == wanted) return &function;
  return nullptr;
}

const CExtensionOption* CExtensionPackage::OptionFindName(const char* wanted) const {
  if (wanted == nullptr) return nullptr;
  for (const CExtensionOption& option : options)
    if (option.name == wanted) return &option;
  return nullptr;
}

// The list is created on the first call, so it is ready no matter which code asks first. Callers
// get the list itself and can replace or clear it.
std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages() {
  static std::vector<std::unique_ptr<CExtensionPackage>> packages;
  return packages;
}

namespace {

// Null stands for both an index out of range and an entry that was left null, so callers need just
// one test. The sign is checked before the cast, which would turn -1 into a huge index.
const CExtensionPackage* PackageAt(int index) {
  const auto& packages = Extension_Packages();
  return index >= 0 && size_t(index) < packages.size() ? packages[size_t(index)].get() : nullptr;
}

// Releases the old value, so result must already hold a valid RValue when it comes in.
void SetUndefined(RValue& result) {
  FREE_RValue(&result);
  RValue_SetUndefined(&result);
}

// Decodes the Base64 text, then reads it by the option's kind; a kind outside the three leaves
// result undefined.
void SetTypedOptionValue(const CExtensionOption& option, RValue& result) {
  SetUndefined(result);
  // Four characters decode to at most three bytes, and the extra four leave room for the
  // terminator: 8 characters need up to 6 bytes and get 10.
  std::vector<unsigned char> decoded(option.value.size() * 3 / 4 + 4, 0);
  base64_decode(option.value.c_str(), decoded.size(), decoded.data(), true);
  decoded.back() = 0;
  const char* text = reinterpret_cast<const char*>(decoded.data());
  switch (option.kind) {
    case kExtensionOptionString:
      QJCreateString(&result, text);
      break;
    case kExtensionOptionNumber:
      // Text that does not start with a number gives 0.
      RValue_SetReal(&result, std::strtof(text, nullptr));
      break;
    case kExtensionOptionBool:
      // The comparison is exact, so "true" or "1" gives false.
      RValue_SetBool(&result, std::strcmp(text, "True") == 0);
      break;
    default:
      break;
  }
}

template <typename Visit>
const CExtensionFunction* FindFunction(Visit&& matches) {
  for (const auto& package : Extension_Packages()) {
    if (package == nullptr) continue;
    for (const CExtensionFile& file : package->includes)
      for (const CExtensionFunction& function : file.functions)
        if (matches(function)) return &function;
  }
  return nullptr;
}

}  // namespace

int Extension_FindName(const char* name) {
  if (name == nullptr) return -1;
  const auto& packages = Extension_Packages();
  for (size_t i = 0; i < packages.size(); ++i)
    if (packages[i] != nullptr && packages[i]->name == name) return int(i);
  return -1;
}

void Extension_GetVersion(int index, RValue& result) {
  SetUndefined(result);
  if (const CExtensionPackage* package = PackageAt(index)) QJCreateString(&result, package->version.c_str());
}

void Extension_Option_GetCount(int index, RValue& result) {
  SetUndefined(result);
  if (const CExtensionPackage* package = PackageAt(index))
    RValue_SetReal(&result, double(package->options.size()));
}

void Extension_Option_GetOptions(int index, RValue& result) {
  SetUndefined(result);
  const CExtensionPackage* package = PackageAt(index);
  if (package == nullptr) return;
  JS_StandardBuiltInObjectConstructor(result, nullptr, nullptr, 0, nullptr);
  for (const CExtensionOption& option : package->options) {
    RValue value;
    // SetTypedOptionValue frees its target before writing, so value has to be valid beforehand.
    RValue_SetUndefined(&value);
    SetTypedOptionValue(option, value);
    result.pObj->Add(option.name.c_str(), value, MEMBER_DEFAULT);
    FREE_RValue(&value);
  }
}

void Extension_Option_GetNames(int index, RValue& result) {
  SetUndefined(result);
  const CExtensionPackage* package = PackageAt(index);
  if (package == nullptr) return;
  RefDynamicArrayOfRValue* names = ARRAY_RefAlloc(int32_t(package->options.size()));
  for (size_t i = 0; i < package->options.size(); ++i) {
    RValue_SetUndefined(&names->m_Array[i]);
    QJCreateString(&names->m_Array[i], package->options[i].name.c_str());
  }
  // Nothing is lost by writing the fields directly, because result was released and made undefined
  // at the top.
  result.kind = VALUE_ARRAY;
  result.flags = 0;
  result.pRefArray = names;
}

void Extension_Option_GetValue(int index, const char* name, RValue& result) {
  SetUndefined(result);
  const CExtensionPackage* package = PackageAt(index);
  if (package == nullptr) return;
  // A null name finds no option and so also leaves result undefined.
  if (const CExtensionOption* option = package->OptionFindName(name)) SetTypedOptionValue(*option, result);
}

int Extension_Function_FindId(const char* name) {
  if (name == nullptr) return -1;
  const CExtensionFunction* found = FindFunction([&](const CExtensionFunction& f) { return f.name == name; });
  return found != nullptr ? found->id : -1;
}

// A negative count does not match, and the search goes on: if two functions have id 7 with counts
// -1 and 3, the answer is 3. The -100 for no match cannot be confused with the default count of
// -1.
int Extension_Function_ArgumentCount(int id) {
  const CExtensionFunction* found =
      FindFunction([&](const CExtensionFunction& f) { return f.id == id && f.argumentCount >= 0; });
  return found != nullptr ? found->argumentCount : -100;
}

// Passes over functions with an empty name, so a later one with the same id can still answer. The
// text belongs to the package list and must not be kept past Extension_Free.
const char* Extension_Function_GetName(int id) {
  const CExtensionFunction* found =
      FindFunction([&](const CExtensionFunction& f) { return f.id == id && !f.name.empty(); });
  return found != nullptr ? found->name.c_str() : nullptr;
}
