/*
 * Gathers the names that contain a typed pattern from four registries in turn, the built-in
 * functions, the built-in variables, the objects and the constant strings, then sorts the whole
 * list by how well each fits. Each registry has its own filter, the constant strings the
 * strictest. A null pattern gives an empty list, while an empty pattern is contained in every
 * name.
 */
#include "Files/DebugOverlay/ConsoleCompletion.h"

#include <algorithm>
#include <cstring>

#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/VMConstants.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Variable/BuiltInVariables.h"

namespace {

bool Contains(const char* name, const char* pattern) {
  return name != nullptr && std::strstr(name, pattern) != nullptr;
}

// Internal built-ins begin with "@" in one of their first two characters.
bool IsInternal(const char* name) { return name[0] == '@' || (name[0] != '\0' && name[1] == '@'); }

// Constant strings can hold any text: one with a space, a line break or "@" anywhere, such as
// "draw me", is refused.
bool IsPlainWord(const char* text) { return std::strpbrk(text, " \r\n@") == nullptr; }

bool Listed(const std::vector<const char*>& candidates, const char* text) {
  for (const char* candidate : candidates)
    if (std::strcmp(candidate, text) == 0) return true;
  return false;
}

}  // namespace

bool Console_CandidateBefore(const char* a, const char* b, const char* pattern) {
  const size_t length = std::strlen(pattern);
  const bool aPrefix = std::strncmp(a, pattern, length) == 0;
  const bool bPrefix = std::strncmp(b, pattern, length) == 0;
  // The prefix test outranks the length: for "draw", "draw_text" comes before the shorter
  // "withdraw".
  if (aPrefix != bPrefix) return aPrefix;
  const size_t aLength = std::strlen(a);
  const size_t bLength = std::strlen(b);
  if (aLength != bLength) return aLength < bLength;
  return std::strcmp(a, b) < 0;
}

void Console_PopulateCandidates(std::vector<const char*>& candidates, const char* pattern) {
  candidates.clear();
  if (pattern == nullptr) return;
  for (int i = 0; i < the_numb; ++i) {
    const char* name = the_functions[i].f_name;
    if (name != nullptr && !IsInternal(name) && Contains(name, pattern)) candidates.push_back(name);
  }
  for (int i = 0; i < builtin_numb; ++i) {
    const char* name = builtin_variables[i].f_name;
    if (Contains(name, pattern)) candidates.push_back(name);
  }
  for (int i = 0; i < g_ObjectNumber; ++i) {
    const char* name = Object_Name(i);
    if (Contains(name, pattern)) candidates.push_back(name);
  }
  for (int i = 0; i < VM_ConstantStringCount(); ++i) {
    const char* text = VM_ConstantString(i);
    // Listed walks the whole list, so it runs last, after the cheaper tests have thrown out most
    // strings.
    if (Contains(text, pattern) && IsPlainWord(text) && !Listed(candidates, text)) candidates.push_back(text);
  }
  std::stable_sort(candidates.begin(), candidates.end(), [pattern](const char* a, const char* b) {
    return Console_CandidateBefore(a, b, pattern);
  });
}
