/*
 * Keeps one slot per code index, holding the compiled function that answers it or null.
 * CodeBinding_Bind fills the slots by matching record names against the table, so g_CodeRecords
 * has to be filled before it runs; the lookups then only read the slots. They point into the
 * caller's table, which must stay in place while they are used.
 */
#include "Files/Script/CodeBinding.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Script/CodeChunks.h"

std::vector<SCodeRecord> g_CodeRecords;

namespace {
std::vector<QJCompiledFunction*>& Bound() {
  static std::vector<QJCompiledFunction*> bound;
  return bound;
}
}  // namespace

void CodeBinding_Bind(QJCompiledFunction* table, int count) {
  std::unordered_map<std::string_view, QJCompiledFunction*> byName;
  for (int i = 0; table != nullptr && i < count; ++i) {
    // emplace leaves an existing key alone, which is what makes the first of two equal names win.
    if (table[i].name != nullptr) byName.emplace(table[i].name, &table[i]);
  }
  std::vector<QJCompiledFunction*>& bound = Bound();
  bound.assign(g_CodeRecords.size(), nullptr);
  for (size_t i = 0; i < g_CodeRecords.size(); ++i) {
    if (g_CodeRecords[i].pName == nullptr) continue;
    auto found = byName.find(g_CodeRecords[i].pName);
    if (found != byName.end()) bound[i] = found->second;
  }
}

void CodeBinding_Reset() { Bound().clear(); }

int QJC_FunctionCount() { return int(Bound().size()); }

QJCompiledFunction* QJC_FunctionEntry(int codeIndex) {
  return codeIndex >= 0 && codeIndex < QJC_FunctionCount() ? Bound()[size_t(codeIndex)] : nullptr;
}

bool Code_RequireCompiled(uint32_t codeIndex, const char* user) {
  // With the flag bit dropped, 0x80000005 checks entry 5.
  const uint32_t index = codeIndex & 0x7FFFFFFFu;
  if (user == nullptr) user = "<unnamed>";
  // An index is out of range only when both lists end before it, because QJC_StubSetFunctionTable
  // fills slots without any records.
  if (index >= g_CodeRecords.size() && index >= Bound().size()) {
    rel_csol->Output("Error on load\n%s refers to code entry %u, which has no record\n", user, index);
    return false;
  }
  if (QJC_FunctionEntry(int(index)) == nullptr) {
    const char* name = index < g_CodeRecords.size() ? g_CodeRecords[index].pName : nullptr;
    rel_csol->Output("Error on load\n%s refers to code entry %u (%s), which no compiled function answers\n",
                     user, index, name != nullptr ? name : "<unnamed>");
    return false;
  }
  return true;
}

void QJC_StubSetFunctionTable(QJCompiledFunction* table, int count) {
  std::vector<QJCompiledFunction*>& bound = Bound();
  bound.assign(size_t(count > 0 ? count : 0), nullptr);
  for (int i = 0; i < count; ++i) bound[size_t(i)] = &table[i];
}
