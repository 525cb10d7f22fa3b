// Struct members, array elements and method calls as compiled code performs
// them, against the plain C++ containers and calls they stand in for.
#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "Files/Code/CompiledCalls.h"
#include "Files/Code/GameCodeApi.h"
#include "Files/Code/QJObjectBase.h"
#include "Files/Code/ScriptRef.h"

namespace {

// A power of two, because the loops pick a member with i & (kMembers - 1): i = 17 gives 1, so id
// 100001. With a count such as 12 the mask would skip some members and repeat others.
constexpr int kMembers = 16;
constexpr int kFirstId = 100000;

void MemberReadBaseline(benchmark::State& state) {
  std::unordered_map<int, double> members;
  for (int i = 0; i < kMembers; ++i) members[kFirstId + i] = i;
  for (auto _ : state) {
    double sum = 0;
    // The iterator is dereferenced without a check against end(), which holds because the mask
    // yields only the ids stored above.
    for (int i = 0; i < 1000; ++i) sum += members.find(kFirstId + (i & (kMembers - 1)))->second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(MemberReadBaseline)->Name("struct_member_read/baseline");

void MemberReadObject(benchmark::State& state) {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  for (int i = 0; i < kMembers; ++i) object->Add(kFirstId + i, static_cast<double>(i), MEMBER_DEFAULT);
  for (auto _ : state) {
    double sum = 0;
    // The returned pointer is read unchecked, so each id asked for must have been added in the
    // set-up loop. Reading val directly also relies on the members being reals.
    for (int i = 0; i < 1000; ++i) sum += object->InternalReadQJVar(kFirstId + (i & (kMembers - 1)))->val;
    benchmark::DoNotOptimize(sum);
  }
  QJObjectBase::Free(object, false);
}
BENCHMARK(MemberReadObject)->Name("struct_member_read/struct_vars_map");

void MemberWriteBaseline(benchmark::State& state) {
  std::unordered_map<int, double> members;
  for (auto _ : state) {
    // The map starts empty and outlives the timed loop, so the first 16 stores insert and later
    // ones overwrite.
    for (int i = 0; i < 1000; ++i) members[kFirstId + (i & (kMembers - 1))] = i;
    benchmark::DoNotOptimize(members.size());
  }
}
BENCHMARK(MemberWriteBaseline)->Name("struct_member_write/baseline");

void MemberWriteObject(benchmark::State& state) {
  QJObjectBase* object = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // The object starts without members, so this lookup has to give a cell for an id not yet
      // present as well. The assignment then goes through the cell, as a pair of steps for each
      // store.
      RValue* cell = object->InternalGetQJVarRefL(kFirstId + (i & (kMembers - 1)));
      const QJRValue value(static_cast<double>(i));
      RValue_Assign(cell, &value);
    }
    benchmark::DoNotOptimize(object);
  }
  QJObjectBase::Free(object, false);
}
BENCHMARK(MemberWriteObject)->Name("struct_member_write/struct_vars_map");

void ElementReadBaseline(benchmark::State& state) {
  std::vector<double> elements(256, 1.0);
  for (auto _ : state) {
    double sum = 0;
    // The mask wraps the index at 256, so 1000 reads make three full passes (768) and 232 reads of
    // a fourth.
    for (int i = 0; i < 1000; ++i) sum += elements[static_cast<size_t>(i & 255)];
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(ElementReadBaseline)->Name("array_element_read/baseline");

void ElementReadArray(benchmark::State& state) {
  QJRValue array;
  for (int i = 0; i < 256; ++i) QJArraySet(array, i, QJRValue(1.0));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 1000; ++i) sum += array[i & 255].val;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(ElementReadArray)->Name("array_element_read/qjrvalue");

void ElementWriteBaseline(benchmark::State& state) {
  std::vector<double> elements(256, 0.0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) elements[static_cast<size_t>(i & 255)] = i;
    benchmark::DoNotOptimize(elements.data());
  }
}
BENCHMARK(ElementWriteBaseline)->Name("array_element_write/baseline");

void ElementWriteArray(benchmark::State& state) {
  QJRValue array;
  // Writing the highest index first brings the array to its full 256 elements before timing, so
  // the timed stores overwrite and don't grow it.
  QJArraySet(array, 255, QJRValue(0.0));
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) QJArraySet(array, i & 255, QJRValue(static_cast<double>(i)));
    benchmark::DoNotOptimize(array.pRefArray);
  }
}
BENCHMARK(ElementWriteArray)->Name("array_element_write/qjarrayset");

// The same function under a second name, so that its row stands beside the tagged baseline as well
// as the plain one.
BENCHMARK(ElementWriteArray)->Name("array_element_write_tagged/qjarrayset");

// Kept out of line and given an opaque use of its argument, so the compiler must keep the call and
// the test in front of it.
__attribute__((noinline)) void ReleaseElement(RValue& element) { benchmark::DoNotOptimize(element); }

// A fairer yardstick beside the plain doubles: the same stores into 16-byte
// tagged slots, each checked for a counted value to release first, as any
// store of a dynamically typed element must.
void ElementWriteTaggedBaseline(benchmark::State& state) {
  std::vector<RValue> elements(256);
  // Every slot begins as a real and is only overwritten with reals, so the reference test below
  // fails on each store: the row measures the check, not a release.
  for (RValue& element : elements) RValue_SetReal(&element, 0.0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      RValue& element = elements[static_cast<size_t>(i & 255)];
      if (KindIsReference(element.kind)) ReleaseElement(element);
      RValue_SetReal(&element, i);
    }
    benchmark::DoNotOptimize(elements.data());
  }
}
BENCHMARK(ElementWriteTaggedBaseline)->Name("array_element_write_tagged/baseline");

// Reads args[0] without looking at the count, so callers must pass at least one argument. The
// result is overwritten without releasing what it held, which fits callers that reuse one result
// holding only reals. An argument of 1 gives 2.
__attribute__((noinline)) RValue& kzl_Script_bump(CInstance*, CInstance*, RValue& result, int,
                                                  RValue** args) {
  result.kind = VALUE_REAL;
  result.val = args[0]->val + 1;
  return result;
}

void MethodCallBaseline(benchmark::State& state) {
  QJRValue result;
  QJRValue argument(1.0);
  RValue* arguments[] = {&argument};
  for (auto _ : state) {
    // The body ignores both instances, so null will do here.
    for (int i = 0; i < 1000; ++i) kzl_Script_bump(nullptr, nullptr, result, 1, arguments);
    benchmark::DoNotOptimize(result.val);
  }
}
BENCHMARK(MethodCallBaseline)->Name("method_call/baseline");

void MethodCallValue(benchmark::State& state) {
  QJObjectBase* self = QJObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  QJRValue method;
  QJSetScriptRef(&method, kzl_Script_bump, self);
  QJRValue result;
  QJRValue argument(1.0);
  RValue* arguments[] = {&argument};
  for (auto _ : state) {
    // Reaches the same function as the baseline, but through the method value, so the gap between
    // the two rows is the cost of that dispatch.
    for (int i = 0; i < 1000; ++i) QJKZL_CallMethod(nullptr, nullptr, result, 1, &method, arguments);
    benchmark::DoNotOptimize(result.val);
  }
}
BENCHMARK(MethodCallValue)->Name("method_call/method_value");

}  // namespace
