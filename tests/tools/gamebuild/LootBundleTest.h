// What the collectibles' and the compartments' bundle tests share: drops
// made with a chosen caller, the collectibles table swapped for a marker
// table, a built-in answering queued values, and a pickup recorder.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Files/Code/FunctionRegistry.h"
#include "tests/tools/gamebuild/EnemiesBundleTest.h"

namespace loot_bundle_test {

using namespace enemies_bundle_test;

constexpr double kFlightObject = 57, kBeanObject = 58, kBlessingItemObject = 61, kOtherItemObject = 62,
                 kCompartmentObject = 64;

// The number of elements of an array; 0 for any other value.
inline int ArrayLength(const RValue& value) {
  return value.Kind() == VALUE_ARRAY && value.pRefArray != nullptr ? value.pRefArray->m_length : 0;
}

// coletavel_dropar(x, y, id) called with `caller` as self.
inline QJRValue DropAt(CInstance* caller, double x, double y, const QJRValue& id) {
  return CallGlobal("coletavel_dropar", {QJRValue(x), QJRValue(y), id}, caller);
}

inline std::string SpriteName(CInstance* instance) {
  return Str(Builtin("sprite_get_name", {Get(instance, "sprite_index")}));
}

inline std::string LayerName(CInstance* instance) {
  return Str(Builtin("layer_get_name", {Get(instance, "layer")}));
}

// The newest live instance of an object (its children too), or null.
inline CInstance* Newest(double object) {
  CInstance* newest = nullptr;
  for (int i = 0; i < CountOf(object); ++i) {
    const QJRValue id = Builtin("instance_find", {object, double(i)});
    if (!Builtin("instance_exists", {id}).asBool()) continue;
    CInstance* found = ById(id);
    if (found != nullptr && (newest == nullptr || Real(found, "id") > Real(newest, "id"))) newest = found;
  }
  return newest;
}

// The collectibles table replaced by the given rows while in scope.
class SwappedTable {
 public:
  SwappedTable(const char* global, const QJRValue& rows) : m_global(global), m_original(GlobalValue(global)) {
    PutGlobal(global, rows);
  }
  ~SwappedTable() { PutGlobal(m_global, m_original); }
  SwappedTable(const SwappedTable&) = delete;
  SwappedTable& operator=(const SwappedTable&) = delete;

 private:
  const char* m_global;
  QJRValue m_original;
};

// random_range answering the queued values in turn (then the real one)
// while in scope.
class QueuedRandomRange {
 public:
  explicit QueuedRandomRange(std::initializer_list<double> values) {
    Queue().assign(values.begin(), values.end());
    const char* known = nullptr;
    int count = 0;
    Code_Function_GET_the_function(Function_FindBuiltin("random_range"), &known, &Original(), &count);
    Function_Replace("random_range", Answer);
  }
  ~QueuedRandomRange() { Function_Replace("random_range", Original()); }
  QueuedRandomRange(const QueuedRandomRange&) = delete;
  QueuedRandomRange& operator=(const QueuedRandomRange&) = delete;
  static void Push(double value) { Queue().push_back(value); }

 private:
  static std::deque<double>& Queue() {
    static std::deque<double> queue;
    return queue;
  }
  static TRoutine& Original() {
    static TRoutine original = nullptr;
    return original;
  }
  static void Answer(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args) {
    if (Queue().empty()) return Original()(result, self, other, argc, args);
    const QJRValue value(Queue().front());
    Queue().pop_front();
    RValue_Assign(&result, &value);
  }
};

// The arguments a recording pickup function was called with, one entry a call.
inline std::vector<QJRValue>& PickupCalls() {
  static std::vector<QJRValue> calls;
  return calls;
}
inline RValue& RecordPickup(CInstance*, CInstance*, RValue& result, int argc, RValue** args) {
  PickupCalls().emplace_back(QJArgument(argc, args, 0));
  return result;
}
inline QJRValue PickupRecorder() {
  QJRValue method;
  QJSetScriptRef(&method, RecordPickup, nullptr);
  return method;
}

}  // namespace loot_bundle_test
