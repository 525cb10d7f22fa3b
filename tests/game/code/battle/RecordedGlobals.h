// Global functions of the game wrapped for a test: each call is logged as
// "name(arg, ...)" in the order it came, then handed to the function the
// global held before (or answered undefined when told to stand alone). The
// wrappers run with the caller's self, as the originals would. Destroying
// the recorder puts every original back.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/GameCodeApi.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Variable/GlobalVariables.h"

namespace battle_test {

class RecordedGlobals {
 public:
  static constexpr int kSlots = 24;

  // passThrough: whether the original still runs after the call is logged.
  RecordedGlobals(std::initializer_list<const char*> names, bool passThrough) {
    Active() = this;
    m_passThrough = passThrough;
    for (const char* name : names) {
      const int slot = static_cast<int>(m_names.size());
      if (slot >= kSlots) break;
      m_names.push_back(name);
      m_originals.push_back(QJMemberGet(g_pGlobal, QJMemberName(name).Id()));
      QJRValue method;
      QJSetScriptRef(&method, Wrappers()[slot], nullptr);
      QJMemberSet(g_pGlobal, QJMemberName(name).Id(), method);
    }
  }
  ~RecordedGlobals() {
    for (size_t i = 0; i < m_names.size(); ++i)
      QJMemberSet(g_pGlobal, QJMemberName(m_names[i].c_str()).Id(), m_originals[i]);
    Active() = nullptr;
  }
  RecordedGlobals(const RecordedGlobals&) = delete;
  RecordedGlobals& operator=(const RecordedGlobals&) = delete;

  std::vector<std::string> Take() { return std::exchange(m_calls, {}); }

  static std::string Shown(const RValue& value) {
    if (value.Kind() == VALUE_STRING) return "\"" + std::string(RValue_StringText(&value)) + "\"";
    if (value.Kind() == VALUE_UNDEFINED) return "undefined";
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", REAL_RValue_Ex(&value));
    return text;
  }

 private:
  static RecordedGlobals*& Active() {
    static RecordedGlobals* active = nullptr;
    return active;
  }

  template <int kSlot>
  static RValue& Wrapper(CInstance* self, CInstance* other, RValue& result, int argc, RValue** args) {
    RecordedGlobals* me = Active();
    if (me == nullptr || kSlot >= static_cast<int>(me->m_names.size())) return result;
    std::string line = me->m_names[kSlot] + "(";
    for (int i = 0; i < argc; ++i) line += (i > 0 ? ", " : "") + Shown(QJArgument(argc, args, i));
    me->m_calls.push_back(line + ")");
    if (!me->m_passThrough || me->m_originals[kSlot].Kind() == VALUE_UNDEFINED) {
      const QJRValue undefined;
      RValue_Assign(&result, &undefined);
      return result;
    }
    QJRValue original = me->m_originals[kSlot];
    return QJKZL_CallMethod(self, other, result, argc, &original, args);
  }

  template <int... kSlot>
  static std::array<PFUNC_QJC, kSlots> MakeWrappers(std::integer_sequence<int, kSlot...>) {
    return {&Wrapper<kSlot>...};
  }
  static const std::array<PFUNC_QJC, kSlots>& Wrappers() {
    static const std::array<PFUNC_QJC, kSlots> wrappers =
        MakeWrappers(std::make_integer_sequence<int, kSlots>());
    return wrappers;
  }

  bool m_passThrough = true;
  std::vector<std::string> m_names;
  std::vector<QJRValue> m_originals;
  std::vector<std::string> m_calls;
};

}  // namespace battle_test
