// The suite's native library (built beside it), calls of defined functions
// with script values, and the events the library posts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/AsyncEvent/AsyncDelivery.h"
#include "Files/AsyncEvent/HttpRequest.h"
#include "Files/Code/RefString.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/Extension/ExtensionBinding.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Extension/NativeLibrary.h"
#include "Files/IO/LoadSave.h"
#include "tests/Files/AsyncEvent/AsyncTestSupport.h"
#include "tests/Files/Code/ObjectTestSupport.h"

namespace extension_test {

namespace fs = std::filesystem;

// Gives the extension tests what they need to call native functions and inspect the outcome.
// Values builds the arguments and Result receives the answer, each releasing what it holds when it
// goes out of scope. DefineNumbers returns the index that Call and CallNumber take. DeliverEvents
// empties the async queue through RecordEvent, which copies each event into a shared list.
// NativeTest resets the global state these helpers touch.
inline std::string LibraryFolder() { return fs::path(EXTENSION_TEST_LIBRARY).parent_path().string(); }
inline std::string LibraryName() { return fs::path(EXTENSION_TEST_LIBRARY).filename().string(); }
inline std::string LibraryPath() { return LibraryFolder() + "/" + LibraryName(); }

// A value list that releases its values.
struct Values {
  Values() = default;
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  // The destructor releases each value in the list, including those added through Value; copying
  // is deleted so that no second list releases them again.
  ~Values() {
    for (RValue& v : list) FREE_RValue(&v);
  }
  Values& Number(double number) {
    list.emplace_back();
    RValue_SetReal(&list.back(), number);
    return *this;
  }
  Values& Text(const char* text) {
    list.emplace_back();
    // The new slot gets a defined kind before QJCreateString writes to it.
    RValue_SetUndefined(&list.back());
    QJCreateString(&list.back(), text);
    return *this;
  }
  Values& Value(const RValue& value) {
    list.push_back(value);
    return *this;
  }
  std::vector<RValue> list;
};

// A call's result, released when it goes.
struct Result {
  // Starting as undefined keeps the release in the destructor valid even when a call writes no
  // result.
  Result() { RValue_SetUndefined(&value); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  ~Result() { FREE_RValue(&value); }
  // Any kind other than real, a boolean included, gives -12345, so a missing result is not
  // mistaken for 0.
  double Number() const { return value.Kind() == VALUE_REAL ? value.val : -12345; }
  std::string Text() const {
    const char* text = RValue_StringText(&value);
    return value.Kind() != VALUE_STRING ? "<not a string>" : text != nullptr ? text : "";
  }
  RValue value;
};

inline void Call(int index, Values& arguments, Result& result) {
  DLL_Call(nullptr, nullptr, index, int(arguments.list.size()), arguments.list.data(), &result.value);
}

inline double CallNumber(int index, Values& arguments) {
  Result result;
  Call(index, arguments, result);
  return result.Number();
}
// The named parameter is an lvalue, so this picks the overload above and does not call itself. The
// temporary lives until the call is done.
inline double CallNumber(int index, Values&& arguments) { return CallNumber(index, arguments); }

inline double CallNumber(int index) { return CallNumber(index, Values()); }

inline int DefineNumbers(const char* function, int count) {
  const int kinds[kNativeMaxArguments] = {};
  return DLL_Define(LibraryName().c_str(), function, 0, count, kinds, false);
}

struct PostedEvent {
  int subtype;
  double value;
  std::string source;
  double from;
};

// RecordEvent is passed as a plain function and cannot carry a list along, so the events are kept
// in this static one.
inline std::vector<PostedEvent>& Posted() {
  static std::vector<PostedEvent> events;
  return events;
}

inline void RecordEvent(int subtype) {
  const int map = g_HTTP_AsyncLoad;
  Posted().push_back({subtype, async_test::MapNumber(map, "value"), async_test::MapText(map, "source"),
                      async_test::MapNumber(map, "from")});
}

// Clears the list first, so only events of this delivery are returned, and returns a copy that
// later deliveries leave alone.
inline std::vector<PostedEvent> DeliverEvents() {
  Posted().clear();
  AsyncQueue_Deliver(RecordEvent);
  return Posted();
}

// Libraries come from the suite's build folder; every case starts without
// defined functions, packages or pending events.
class NativeTest : public ObjectTest {
 protected:
  // The bundle directory is set so that the bare name from LibraryName can be found.
  void SetUp() override {
    ObjectTest::SetUp();
    HttpRequests_Clear(true);
    LoadSave::SetBundleDirectory(LibraryFolder());
  }
  void TearDown() override {
    FINALIZATION_Support_DLL();
    // A test may have switched extensions off; SetUp does not reset this flag, so it must be done
    // here.
    g_bExtensionsDisabled = false;
    HttpRequests_Clear(true);
    DataStructures_Reset();
    LoadSave::Reset();
    ObjectTest::TearDown();
  }
};

}  // namespace extension_test
